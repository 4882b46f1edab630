/*
 * Keeps a chain of FCS data sets in one session file and can append to it, replace single data
 * sets and close it with a log. Open scans the chain into m_starts; AppendDataset writes behind
 * the last entry and then links to it. UpdateDataset leaves the session file alone: it writes the
 * changed copy to a second file and notes it in m_rewritten, which reads and DatasetSource consult
 * first. Close merges both files through Rewrite, which puts the log at the end and its place in a
 * fixed block at the front, where ExtractLog finds it.
 */
#include "generations/blue/CZarvoBlueFcsSession.h"

#include "base/CZarvoUtility.h"

#include "files/CZarvoFileException.h"
#include "files/ZarvoFcsFormat.h"
#include "files/ZarvoWriteSteps.h"
#include "generations/blue/ZarvoBlueFcsLayout.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace ZarvoFcsFormat;
namespace Layout = ZarvoBlueFcsLayout;

namespace
{
constexpr qint64 kCopyChunk = 8 << 20;
// Places of the block's two numbers from the start of the file: 58 bytes of HEADER and the 14 of
// kBeginLog give 72; the 10-character number there and the 12 of kEndLog give 94.
constexpr int kLogBeginAt = 72;
constexpr int kLogEndAt = 94;
const QByteArray kBeginLog = "/ZRV$BEGINLOG/";
const QByteArray kEndLog = "/ZRV$ENDLOG/";

QByteArray Fixed(qint64 value, int width)
{
    // Pads on the left, so Fixed(4000, 10) is six blanks and 4000. A longer number is not cut, so
    // callers that write exactly ten bytes rely on values below 10000000000.
    return QByteArray::number(value).rightJustified(width, ' ');
}

// HEADER and TEXT of a data set, parsed: where its values lie (offsets into the head bytes).
struct Head
{
    QByteArray bytes; // HEADER and TEXT, up to and including TEXT end
    Header header;
    std::vector<TextPair> pairs;
    qint64 dataBegin = 0;
    // Ends are inclusive. With -1 for no DATA the size is decided by TEXT alone: textEnd 1023
    // gives 1024 bytes, and dataEnd 5023 gives 5024.
    qint64 dataEnd = -1;
    qint64 nextData = 0;

    // The data set's size: up to its last TEXT or DATA byte.
    qint64 Size() const { return std::max(header.textEnd, dataEnd) + 1; }
    const TextPair* Pair(const char* keyword) const { return FindPair(pairs, keyword); }
    // The value's position in bytes and its width.
    bool ValueAt(const char* keyword, int& at, int& width) const
    {
        const TextPair* pair = Pair(keyword);
        if (!pair)
            return false;
        // SplitText gets the TEXT without its leading '/', so a position counts from the byte
        // behind it; the 1 makes up for that byte.
        at = Layout::kHeaderSize + 1 + pair->value.begin;
        width = pair->value.end - pair->value.begin;
        return true;
    }
    bool Patch(const char* keyword, qint64 value)
    {
        int at = 0;
        int width = 0;
        if (!ValueAt(keyword, at, width))
            return false;
        QByteArray text;
        // The number is formatted to the width already there, so nothing behind it moves; a
        // keyword not found or a number that cannot be formatted leaves bytes unchanged.
        if (!FormatFixedWidth(value, width, text))
            return false;
        bytes.replace(at, width, text);
        return true;
    }
};

// 0, or 10 for bytes that are not a data set of ours.
int ReadHead(CZarvoFile& file, qint64 start, Head& head)
{
    // Offsets in a data set count from its own start, so each limit is compared with size - start
    // and not with the file size.
    const qint64 size = file.size();
    if (start < 0 || size - start < Layout::kHeaderSize || !file.seek(start))
        return 10;
    const QByteArray header = file.read(Layout::kHeaderSize);
    QString reason;
    ReadOptions options;
    options.acceptLaterVersions = false;
    if (header.size() != Layout::kHeaderSize || ParseHeader(header, options, head.header, reason) != 0 ||
        head.header.textBegin != Layout::kHeaderSize || head.header.textEnd >= size - start)
        return 10;
    const QByteArray text = file.read(head.header.textEnd - Layout::kHeaderSize + 1);
    if (text.size() != head.header.textEnd - Layout::kHeaderSize + 1 || text.at(0) != '/' ||
        !SplitText(text.mid(1), '/', true, head.pairs))
        return 10;
    head.bytes = header + text;
    head.dataBegin = head.header.dataBegin;
    head.dataEnd = head.header.dataEnd;
    qint64 value = 0;
    // A zero in the HEADER means that the offset stands in TEXT instead, as FCS does when it needs
    // more than eight digits.
    if (head.dataBegin == 0 && head.Pair("$BEGINDATA") && ParseNumber(head.Pair("$BEGINDATA")->value.text, value))
        head.dataBegin = value;
    if (head.dataEnd == 0 && head.Pair("$ENDDATA") && ParseNumber(head.Pair("$ENDDATA")->value.text, value))
        head.dataEnd = value;
    // Still no begin after both places: the data set has no DATA, and -1 takes the end out of
    // Size().
    if (head.dataBegin == 0)
        head.dataEnd = -1;
    if (head.dataEnd >= size - start)
        return 10;
    // A data set without a readable link is refused, since ScanChain could not go on from it.
    const TextPair* next = head.Pair("$NEXTDATA");
    if (!next || !ParseNumber(next->value.text, head.nextData))
        return 10;
    return 0;
}

void PatchHeaderField(QByteArray& bytes, int at, qint64 value)
{
    bytes.replace(at, 8, FormatHeaderField(value));
}

// The log block a data set already carries: 46 bytes, the older 24, or none.
int ExistingLogBlock(const Head& head)
{
    // The older block is the first mark and its number only, 14 + 10 = 24 bytes, so a second mark
    // right behind it tells the 46-byte form.
    if (head.bytes.mid(Layout::kHeaderSize, kBeginLog.size()) != kBeginLog)
        return 0;
    return head.bytes.mid(Layout::kHeaderSize + 24, kEndLog.size()) == kEndLog ? Layout::kLogBlockSize
                                                                              : Layout::kOldLogBlockSize;
}

// The first data set's head with the log block in front of its prefix (any older block replaced), every
// offset behind it moved with it. The block's two numbers are written once the log's place is known.
// Values are patched before the block goes in: their places are those the TEXT was split at.
void InsertLogBlock(Head& head)
{
    const int existing = ExistingLogBlock(head);
    // The data set grows by 46 bytes without a block, by 22 with the older one and by 0 when the
    // block is already whole. Only bytes changes here: header and pairs keep describing the
    // source, which Rewrite still needs to copy the rest.
    const qint64 shift = Layout::kLogBlockSize - existing;
    if (head.dataBegin > 0)
    {
        head.Patch("$BEGINDATA", head.dataBegin + shift);
        head.Patch("$ENDDATA", head.dataEnd + shift);
    }
    PatchHeaderField(head.bytes, 18, head.header.textEnd + shift);
    // A zero is left at zero, as it sends the reader to $BEGINDATA and $ENDDATA; adding the shift
    // would turn it into a false offset.
    if (head.header.dataBegin > 0)
        PatchHeaderField(head.bytes, 26, head.header.dataBegin + shift);
    if (head.header.dataEnd > 0)
        PatchHeaderField(head.bytes, 34, head.header.dataEnd + shift);
    // ANALYSIS begin stays "       0": the data set has no ANALYSIS segment.
    head.bytes.replace(Layout::kHeaderSize, existing, kBeginLog + Fixed(0, 10) + kEndLog + Fixed(0, 10));
}

void CopyRange(CZarvoFile& from, qint64 start, qint64 count, CZarvoFile& to)
{
    if (!from.seek(start))
        throw CZarvoFileException(0, QStringLiteral("Cannot set file position"));
    while (count > 0)
    {
        // A read may return less than asked, so the count drops by what came. An empty chunk
        // throws, otherwise a source that ends early would keep the loop running forever.
        const QByteArray chunk = from.read(std::min(count, kCopyChunk));
        if (chunk.isEmpty())
            throw CZarvoFileException(int(from.error()), QStringLiteral("Could not read data"));
        to.WriteBlock(chunk.constData(), quint32(chunk.size()));
        count -= chunk.size();
    }
}
} // namespace

CZarvoBlueFcsSession::CZarvoBlueFcsSession() = default;

CZarvoBlueFcsSession::~CZarvoBlueFcsSession()
{
    // The second file is closed but stays on disk here; the exits of Close are the ones that
    // delete it.
    CloseFiles(false);
}

bool CZarvoBlueFcsSession::IsSettingsFile(const QString& path)
{
    return path.endsWith(QLatin1String(".zst")) || path.endsWith(QLatin1String(".ZST"));
}

bool CZarvoBlueFcsSession::Ask(const QString& message, const QString& first, const QString& second) const
{
    // With no dialog set the answer is the second choice, so AppendDataset does not retry and
    // CloseChecked closes without log and changes.
    return m_dialog ? m_dialog(message, first, second) : false;
}

void CZarvoBlueFcsSession::Write(EZarvoLogType type, const QString& text) const
{
    if (m_log)
        m_log(type, text);
}

int CZarvoBlueFcsSession::Open(const QString& path, int mode)
{
    // One session holds one file at a time: a second Open is refused until the first is closed.
    // Modes 1 and 2 need a file that exists, while 0 and 3 are not held to that.
    if (mode < 0 || mode > 3 || path.isEmpty() || m_file)
        return 1;
    const bool exists = QFileInfo::exists(path);
    if ((mode == 1 || mode == 2) && !exists)
        return 1;
    auto file = std::make_unique<CZarvoFile>();
    // Mode 0 creates; the others append, but fall back to reading when the file is read-only, and
    // AppendDataset then returns 0 without writing.
    const ZarvoAccessMode access = mode == 0 ? ZarvoCreate : (CZarvoFile::IsReadOnly(path) ? ZarvoRead : ZarvoAppend);
    if (file->Open(path, access) != 0)
        return 1;
    m_file = std::move(file);
    m_path = path;
    m_mode = mode;
    const int result = ScanChain();
    if (result != 0)
        CloseFiles(false);
    return result;
}

int CZarvoBlueFcsSession::ScanChain()
{
    m_starts.clear();
    const qint64 size = m_file->size();
    qint64 start = 0;
    while (start < size)
    {
        Head head;
        // Only an unreadable first data set in a file with content is an error. A later one ends
        // the chain, and those found before it remain usable.
        if (ReadHead(*m_file, start, head) != 0)
            return m_starts.empty() && start == 0 && size > 0 ? 10 : 0;
        m_starts.push_back({start, head.Size(), head.header.textEnd});
        if (head.nextData == 0)
            break;
        // A link must move past the data set; anything else ends the chain here.
        if (head.nextData < head.Size())
            break;
        // The link is a distance from this data set: at 5024 a link of 3000 leads to 8024.
        start += head.nextData;
    }
    return 0;
}

void CZarvoBlueFcsSession::CloseFiles(bool removeSecond)
{
    if (m_file)
        m_file->close();
    m_file.reset();
    if (m_second)
        m_second->close();
    m_second.reset();
    m_secondLast = 0;
    m_secondLink = -1;
    if (removeSecond && !m_path.isEmpty())
        QFile::remove(SecondPath());
}

int CZarvoBlueFcsSession::AppendDataset(const QByteArray& keywords, CZarvoEventRepository& repository, bool events,
                                        bool fcs30)
{
    if (!m_file || !m_file->isWritable())
        return 0;
    // Built once before the loop, so a retry writes the same bytes even if the repository has
    // changed since.
    const QByteArray dataset =
        Layout::BuildDataset(fcs30 ? "FCS3.0" : "FCS2.0", m_path, keywords, repository, events);
    for (;;)
    {
        bool retry = false;
        const int result = AppendOnce(dataset, retry);
        if (!retry)
            return result;
    }
}

int CZarvoBlueFcsSession::AppendOnce(const QByteArray& dataset, bool& retry)
{
    retry = false;
    // The new data set goes right behind the last one, for example at 5024 + 3000 = 8024, or at 0
    // in an empty chain.
    const qint64 start = m_starts.empty() ? 0 : m_starts.back().start + m_starts.back().size;
    // Stays -1 until the link's place is known, so the handler can tell whether there is a link to
    // undo.
    qint64 linkAt = -1;
    try
    {
        // Whatever lay behind the last data set (a stored log) goes; so do the bytes of an earlier try.
        if (!m_file->SetLength(start))
            throw CZarvoFileException(int(m_file->error()), m_file->errorString());
        ZarvoWriteSteps::Reached("dataset-begun");
        m_file->Seek(start, 0);
        m_file->WriteBlock(dataset.constData(), quint32(dataset.size()));
        ZarvoWriteSteps::Reached("dataset-written");
        // The link to the new data set comes last: until the data set is whole, the chain ends before it.
        if (!m_starts.empty())
        {
            Head previous;
            int at = 0;
            int width = 0;
            if (ReadHead(*m_file, m_starts.back().start, previous) != 0 || !previous.ValueAt("$NEXTDATA", at, width) ||
                width != 10)
                throw CZarvoFileException(0, QStringLiteral("The previous data set has no link"));
            linkAt = m_starts.back().start + at;
            m_file->Seek(linkAt, 0);
            const QByteArray link = Fixed(start - m_starts.back().start, 10);
            m_file->WriteBlock(link.constData(), 10);
        }
        ZarvoWriteSteps::Reached("dataset-linked");
    }
    catch (const CZarvoFileException& e)
    {
        // Only a full disk offers a retry; any other file error is just reported. The handler goes
        // on to restore the file in both cases, so that a next try starts from the same state.
        if (e.GetErrorNumber() == int(QFileDevice::ResourceError))
        {
            Write(ZarvoLogError, QStringLiteral("FCS dataset could not be written to the file due to insufficient "
                                                "disk space. Requesting user to free some disk space."));
            retry = Ask(QStringLiteral("ERROR:: FCS dataset could not be written to the file due to insufficient "
                                       "disk space. Please free some disk space to save the last acquired "
                                       "dataset.\nClick 'Retry' to save the data.\nClick 'Close File' to close "
                                       "the FCS file without the last dataset.\n\nWarning: If you choose to close "
                                       "the file, last dataset would be completely lost."),
                        QStringLiteral("Retry"), QStringLiteral("Close File"));
        }
        else
        {
            Write(ZarvoLogError, QStringLiteral("FCS dataset could not be written to the file due to file error: %1.")
                                     .arg(e.GetErrorText()));
            Ask(QStringLiteral("ERROR:: %1.\nFCS dataset could not be written to the file. System would try to "
                               "close the FCS file without the last dataset.\n\nWarning: Last dataset would be "
                               "completely lost.")
                    .arg(e.GetErrorText()),
                QStringLiteral("OK"), QString());
        }
        // Give the file back its state before the append.
        try
        {
            // The old link goes back to 0 before the file is cut, so that it does not point at
            // bytes that are gone. A failure here is swallowed so that SetLength is still reached.
            if (linkAt >= 0)
            {
                m_file->Seek(linkAt, 0);
                m_file->WriteBlock(Fixed(0, 10).constData(), 10);
            }
        }
        catch (const CZarvoFileException&)
        {
        }
        m_file->SetLength(start);
        return 11;
    }
    // TEXT end is read back from what was written. The entry is made only now, so a failed append
    // leaves m_starts as it was.
    Head written;
    qint64 textEnd = 0;
    if (ReadHead(*m_file, start, written) == 0)
        textEnd = written.header.textEnd;
    m_starts.push_back({start, dataset.size(), textEnd});
    ZarvoWriteSteps::Reached("dataset-complete");
    return 0;
}

int CZarvoBlueFcsSession::UpdateDataset(int index, const QByteArray& keywords, CZarvoEventRepository& repository)
{
    if (!m_file || index < 0 || index >= GetNumDatasets())
        return 1;
    QByteArray dataset = Layout::BuildDataset("FCS3.0", m_path, keywords, repository, true);
    try
    {
        if (!m_second)
        {
            auto second = std::make_unique<CZarvoFile>();
            if (second->Open(SecondPath(), ZarvoCreate) != 0)
                throw CZarvoFileException(0, QStringLiteral("Could not create the file of changed data sets"));
            m_second = std::move(second);
        }
        const qint64 start = m_second->SeekToEnd();
        const qint64 textEnd = dataset.mid(18, 8).trimmed().toLongLong();
        const int at = dataset.indexOf("$NEXTDATA/") + 10;
        // The copies form a chain that ends at the newest, so that the file reader finds each of them.
        dataset.replace(at, 10, Fixed(0, 10));
        m_second->WriteBlock(dataset.constData(), quint32(dataset.size()));
        // The previous copy is linked only after the new one is written. With copies at 0 and 4000
        // the first gets 4000, and the second keeps its 0.
        if (m_secondLink >= 0)
        {
            m_second->Seek(m_secondLink, 0);
            m_second->WriteBlock(Fixed(start - m_secondLast, 10).constData(), 10);
        }
        // Flushed because DatasetSource may give this file's path to a reader that opens it on its
        // own.
        m_second->flush();
        m_secondLast = start;
        m_secondLink = start + at;
        // A later change to the same index replaces this entry: the older copy stays in the second
        // file but is no longer looked up.
        m_rewritten[index] = {start, dataset.size(), textEnd};
    }
    catch (const CZarvoFileException& e)
    {
        Write(ZarvoLogError,
              QStringLiteral("FCS dataset could not be written to the file due to file error: %1.").arg(e.GetErrorText()));
        return 11;
    }
    Write(ZarvoLogAction, QStringLiteral("Sample settings were changed for sample# %1").arg(index + 1));
    return 0;
}

int CZarvoBlueFcsSession::ReadDataset(int index, CZarvoEventRepository& repository, bool events)
{
    if (!m_file || index < 0 || index >= GetNumDatasets())
        return 3;
    const auto it = m_rewritten.find(index);
    // An entry in m_rewritten is made only after m_second was opened, and its start counts in that
    // file, so file and start must be chosen together.
    CZarvoFile& file = it != m_rewritten.end() ? *m_second : *m_file;
    const qint64 start = it != m_rewritten.end() ? it->second.start : m_starts[size_t(index)].start;
    return events ? Layout::ReadEvents(file, start, repository) : Layout::ReadParameters(file, start, repository);
}

bool CZarvoBlueFcsSession::DatasetSource(int index, QString& path, qint64& start) const
{
    if (!m_file || index < 0 || index >= GetNumDatasets())
        return false;
    const auto it = m_rewritten.find(index);
    path = it != m_rewritten.end() ? SecondPath() : m_path;
    start = it != m_rewritten.end() ? it->second.start : m_starts[size_t(index)].start;
    return true;
}

int CZarvoBlueFcsSession::CloseChecked(const QString& newName, const QByteArray& logText)
{
    const QString target = newName.isEmpty() ? m_path : newName;
    const QString folder = QFileInfo(target).absolutePath();
    const qint64 required = RequiredMiB(m_file ? m_file->size() : 0);
    bool without = false;
    for (;;)
    {
        // The platform's one check, which the suite's disk switch reaches; a volume it cannot tell about
        // shows the required amount as free.
        long freeMiB = 0;
        // The space is measured again after each retry, on the target's folder, which may be on
        // another volume than the session file.
        if (CZarvoUtility::IsMinimumDiskSpaceAvailable(folder, long(required), freeMiB) == 1)
            break;
        const QString message =
            QStringLiteral("Only %1 MB of free disk space left. System requires minimum of %2 MB free space to update "
                           "datasets and append log messages.\nClick 'Retry' after clearing required disk space.\n"
                           "Click 'Close File' to close the data files without log and latest changes.")
                .arg(freeMiB)
                .arg(required);
        if (!Ask(message, QStringLiteral("Retry"), QStringLiteral("Close File")))
        {
            without = true;
            break;
        }
    }
    return Close(newName, logText, without);
}

bool CZarvoBlueFcsSession::WritesAtClose(const QString& newName) const
{
    // A file opened for analysis is saved only under a name the operator gave: its changes are dropped
    // otherwise. An appending session always writes; a new file only when a data set of it was rewritten.
    switch (m_mode)
    {
    case 3:
        return true;
    case 1:
    case 2:
        return !newName.isEmpty();
    default:
        return !m_rewritten.empty();
    }
}

int CZarvoBlueFcsSession::Close(const QString& newName, const QByteArray& logText, bool withoutLogAndChanges)
{
    if (!m_file)
        return 1;
    // The files are given up as they are: the session file keeps its content, the changed copies
    // are deleted, and 11 tells the caller that log and changes were not saved.
    if (withoutLogAndChanges)
    {
        CloseFiles(true);
        return 11;
    }
    const bool renamed = !newName.isEmpty() && newName != m_path;
    if (!WritesAtClose(newName))
    {
        CloseFiles(true);
        return 0;
    }
    const QString target = renamed ? newName : m_path;
    if (!renamed && m_mode == 3 && m_starts.empty())
    {
        // A session that received no data set leaves no file behind.
        CloseFiles(true);
        QFile::remove(m_path);
        return 0;
    }
    const int result = Rewrite(target, logText);
    CloseFiles(true);
    return result;
}

int CZarvoBlueFcsSession::Rewrite(const QString& target, const QByteArray& logText)
{
    // The new file is made beside its target and replaces it in one step once it is whole and on disk, so
    // a failure at any point leaves the session file (and any older target) as it was.
    const QString temporary = target + QStringLiteral(".closing");
    CZarvoFile out;
    try
    {
        if (out.Open(temporary, ZarvoCreate) != 0)
            throw CZarvoFileException(int(out.error()), out.errorString());
        const int count = GetNumDatasets();
        for (int i = 0; i < count; ++i)
        {
            const auto it = m_rewritten.find(i);
            CZarvoFile& from = it != m_rewritten.end() ? *m_second : *m_file;
            const qint64 start = it != m_rewritten.end() ? it->second.start : m_starts[size_t(i)].start;
            Head head;
            if (ReadHead(from, start, head) != 0)
                throw CZarvoFileException(0, QStringLiteral("Data set %1 cannot be read").arg(i + 1));
            const qint64 size = head.Size();
            const qint64 grown = i == 0 ? Layout::kLogBlockSize - ExistingLogBlock(head) : 0;
            // Links are computed anew: 5024 bytes with a 46-byte block added give 5070, and the
            // last data set gets 0. This must precede InsertLogBlock, which moves the places that
            // Patch relies on.
            head.Patch("$NEXTDATA", i + 1 < count ? size + grown : 0);
            if (i == 0)
                InsertLogBlock(head);
            out.WriteBlock(head.bytes.constData(), quint32(head.bytes.size()));
            // header.textEnd still counts in the source, so the copy begins at its first byte
            // behind TEXT: with size 5024 and textEnd 1023 that is 4000 bytes.
            CopyRange(from, start + head.header.textEnd + 1, size - (head.header.textEnd + 1), out);
        }
        if (count > 0)
        {
            // The log follows the last data set, outside the chain, and its place is known only
            // now. Both numbers replace the zeros InsertLogBlock left; the end is the position
            // behind the last log byte. With no data sets there is no block, and the log is not
            // written.
            const qint64 logBegin = out.GetPosition();
            out.WriteBlock(logText.constData(), quint32(logText.size()));
            const qint64 logEnd = out.GetPosition();
            out.Seek(kLogBeginAt, 0);
            out.WriteBlock(Fixed(logBegin, 10).constData(), 10);
            out.Seek(kLogEndAt, 0);
            out.WriteBlock(Fixed(logEnd, 10).constData(), 10);
        }
        // Closed before the replacement, so that buffered bytes go out first and no open handle
        // stands in its way.
        out.close();
        if (!CZarvoFile::ReplaceFile(temporary, target))
            throw CZarvoFileException(0, QStringLiteral("The closed file could not replace %1").arg(target));
    }
    catch (const CZarvoFileException& e)
    {
        out.close();
        QFile::remove(temporary);
        Write(ZarvoLogError, QStringLiteral("FCS file could not be closed due to file error: %1.").arg(e.GetErrorText()));
        return 11;
    }
    return 0;
}

int CZarvoBlueFcsSession::ExtractLog(const QString& path, QByteArray& log)
{
    log.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray head = file.read(104);
    // A file with no block or only the older one yields 0 and an empty log.
    if (head.size() < 104 || head.mid(Layout::kHeaderSize, kBeginLog.size()) != kBeginLog ||
        head.mid(Layout::kHeaderSize + 24, kEndLog.size()) != kEndLog)
        return 0;
    qint64 begin = 0;
    qint64 end = 0;
    // The log must lie behind the block, which ends at 58 + 46 = 104, and within the file. Equal
    // numbers are allowed and mean an empty log; begin 8024 and end 8524 read 500 bytes.
    if (!ParseNumber(head.mid(kLogBeginAt, 10), begin) || !ParseNumber(head.mid(kLogEndAt, 10), end) || begin > end ||
        end > file.size() || begin < 104)
        return 10;
    file.seek(begin);
    log = file.read(end - begin);
    return log.size() == end - begin ? 0 : 10;
}

int CZarvoBlueFcsSession::AppendCSV(CZarvoFile& file, const std::function<int(CZarvoFile&)>& write,
                                    const Dialog& dialog, const Log& log)
{
    if (!file.isOpen() || !file.isWritable() || CZarvoFile::IsReadOnly(file.fileName()) || !write)
        return 1;
    const qint64 length = file.SeekToEnd();
    try
    {
        // The writer's own result is passed on, and only a file exception leads to the cut below;
        // a non-zero result leaves the rows in place.
        return write(file);
    }
    catch (const CZarvoFileException& e)
    {
        const QString text = e.GetErrorText();
        if (dialog)
            dialog(QStringLiteral("ERROR:: CSV dataset could not be updated with the changed settings due to following "
                                  "file error: '%1'. You may re-generate CSV file from Analysis mode.")
                       .arg(text),
                   QStringLiteral("OK"), QString());
        if (log)
            log(ZarvoLogError,
                QStringLiteral("CSV dataset could not be updated with the changed settings due to following file "
                               "error: '%1'.")
                    .arg(text));
        // Half-written rows go, and the position is set to the old end so that the next write
        // starts there.
        file.SetLength(length);
        file.Seek(length, 0);
        return 11;
    }
}
