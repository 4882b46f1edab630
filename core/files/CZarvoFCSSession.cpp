#include "files/CZarvoFCSSession.h"

#include "base/ZarvoAccessRights.h"
#include "files/ZarvoFcsFormat.h"
#include "files/ZarvoWorkingCopies.h"
#include "files/ZarvoWriteSteps.h"
#include "platform/ZarvoSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

// The user's file is never edited in place. Appends go to a working copy in the "Samples" folder and
// rewrites to a temporary file; a close builds a complete new file from them and copies it over the
// user's file through a file beside it that is renamed into place, so the user's file is whole at every
// moment. Until that copy has succeeded, the samples of an appending session exist only in the working
// copy: every failure keeps it and reports it as the place the data are in (result 13).
//
// Step failures inside Close are thrown as int codes and caught by Close, like the file layer's
// CZarvoFileException.

using namespace ZarvoFcsFormat;

namespace
{
// Every session file's first data set begins its TEXT with the log pointers, so that their values sit at
// fixed absolute offsets: d ZRV$BEGINLOG d <10> d ZRV$ENDLOG d <10> d, starting at byte 58.
constexpr qint64 kBeginLogAt = 72;
constexpr qint64 kEndLogAt = 94;
constexpr int kPointerWidth = 10;
constexpr int kLogPrefixSize = 46;
constexpr int kFixedPointersSize = kLogPrefixSize + 1;
constexpr qint64 kCopyChunk = qint64(4) << 20;

const QFileDevice::Permissions kLocalPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther;

QByteArray LogPrefix(char d)
{
    return d + QByteArray("ZRV$BEGINLOG") + d + "0000000000" + d + "ZRV$ENDLOG" + d + "0000000000";
}

// bytes: the data set from its first byte, at least through the fixed pointers.
bool HasLogPointers(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize + kFixedPointersSize)
        return false;
    qint64 textBegin = 0;
    if (!ParseNumber(QByteArrayView(bytes).sliced(10, 8), textBegin) || textBegin != kHeaderSize)
        return false;
    const char d = bytes[kHeaderSize];
    return bytes.mid(kHeaderSize, 14) == d + QByteArray("ZRV$BEGINLOG") + d &&
           bytes.mid(kEndLogAt - 12, 12) == d + QByteArray("ZRV$ENDLOG") + d &&
           bytes[kEndLogAt + kPointerWidth] == d;
}

QByteArray Fixed(qint64 value, int width)
{
    QByteArray text;
    if (!FormatFixedWidth(value, width, text))
        throw 1;
    return text;
}


// "Fennoxar" and the time, as the local files were always named, plus a unique part: names made from the
// clock alone meet when two sessions close in the same millisecond. A parent with two extensions
// (run.tmp.FCS) lends both.
QString LocalFilePattern(const QString& parent)
{
    const QString name = QFileInfo(parent).fileName();
    QString extension = QStringLiteral(".FCS");
    const qsizetype last = name.lastIndexOf(QLatin1Char('.'));
    if (last > 0)
    {
        const qsizetype before = name.lastIndexOf(QLatin1Char('.'), last - 1);
        if (before >= 0)
            extension = name.mid(before);
    }
    const QDateTime now = QDateTime::currentDateTime();
    return ZarvoSystem::SamplesFolder() + QStringLiteral("/Fennoxar") + now.toString(QStringLiteral("ddMMyyyyhhmmss")) +
           QString::number(now.time().msec()) + QStringLiteral("_XXXXXX") + extension;
}

// Creates a new file of its own with a unique name from the pattern; the name, or empty.
QString CreateUniqueFile(const QString& pattern, QFileDevice::Permissions permissions)
{
    QDir().mkpath(QFileInfo(pattern).absolutePath());
    QTemporaryFile file(pattern);
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const QString name = file.fileName();
    if (permissions)
        file.setPermissions(permissions);
    return name;
}

// A role holding both access-right attributes 1 and 2 protects what it writes.
bool ProtectWrittenFiles()
{
    const int role = GetAccessRights();
    return GetUserAttributePermission(role, 1) && GetUserAttributePermission(role, 2);
}

// Copies the finished file over the target. A protected target is unprotected for it and protected again
// when the copy fails; the copy keeps the target's permissions.
bool CopyOver(const QString& source, const QString& target)
{
    const bool existed = QFileInfo::exists(target);
    const bool wasReadOnly = CZarvoFile::IsReadOnly(target);
    QFile::setPermissions(source, existed ? QFile::permissions(target) | QFileDevice::WriteOwner |
                                                QFileDevice::WriteUser
                                          : kLocalPermissions);
    if (wasReadOnly)
        ZarvoSystem::SetReadOnly(target, false);
    if (CZarvoFile::CopyFile(source, target, false))
        return true;
    if (wasReadOnly)
        ZarvoSystem::SetReadOnly(target, true);
    return false;
}

void CopyRange(CZarvoFile& source, qint64 from, qint64 length, CZarvoFile& target)
{
    if (length <= 0)
        return;
    QByteArray chunk(int(std::min(kCopyChunk, length)), Qt::Uninitialized);
    source.Seek(from, 0);
    for (qint64 done = 0; done < length;)
    {
        const quint32 n = quint32(std::min<qint64>(chunk.size(), length - done));
        source.ReadBlock(chunk.data(), n);
        target.WriteBlock(chunk.constData(), n);
        done += n;
    }
}

// Where a fixed-width value sits: its absolute position and width.
struct ValueSlot
{
    qint64 at = -1;
    int width = 0;
    bool Found() const { return at >= 0; }
};

void PatchSlot(CZarvoFile& file, const ValueSlot& slot, qint64 value)
{
    const QByteArray text = Fixed(value, slot.width);
    file.Seek(slot.at, 0);
    file.WriteBlock(text.constData(), quint32(text.size()));
}

// A data set's HEADER and TEXT in memory, where the values that move with the data set are patched.
struct DatasetHead
{
    QByteArray bytes; // the data set's first byte through its TEXT end
    Header header;
    char delimiter = '/';
    std::vector<TextPair> pairs;

    void Split() { SplitText(bytes.mid(header.textBegin + 1), delimiter, true, pairs); }

    // Relative to the data set's first byte.
    ValueSlot Slot(QByteArrayView keyword) const
    {
        const TextPair* pair = FindPair(pairs, keyword);
        if (pair == nullptr)
            return {};
        return {header.textBegin + 1 + pair->value.begin, pair->value.end - pair->value.begin};
    }

    bool Number(QByteArrayView keyword, qint64& value) const
    {
        const TextPair* pair = FindPair(pairs, keyword);
        return pair != nullptr && ParseNumber(pair->value.text, value);
    }

    void Patch(const ValueSlot& slot, qint64 value)
    {
        bytes.replace(slot.at, slot.width, Fixed(value, slot.width));
    }
};

DatasetHead ReadHead(CZarvoFCSFile& file, const DatasetLayout& layout)
{
    DatasetHead head;
    head.header = layout.header;
    head.delimiter = layout.delimiter;
    head.bytes.resize(layout.text.end + 1);
    file.Seek(layout.offset, 0);
    file.ReadBlock(head.bytes.data(), quint32(head.bytes.size()));
    head.Split();
    return head;
}

// Puts the log pointers of the first data set in their fixed places. A TEXT without them gets the 46
// characters in front; one that begins with a lone ZRV$BEGINLOG has those 24 characters replaced. Every
// offset at or after the TEXT moves with it, the ANALYSIS pair included (the TEXT's copy of it is what a
// reader takes once the HEADER's is blank); a TEXT that did not begin at byte 58 is moved there.
void EnsureLogPointers(DatasetHead& head, const DatasetLayout& layout)
{
    if (HasLogPointers(head.bytes))
        return;
    const char d = head.delimiter;
    const qint64 textBegin = head.header.textBegin;
    qint64 cut = textBegin;
    const QByteArray lone = d + QByteArray("ZRV$BEGINLOG") + d;
    if (head.bytes.mid(textBegin, lone.size()) == lone && head.bytes.size() > textBegin + 24 &&
        head.bytes[textBegin + 24] == d)
        cut = textBegin + 24;
    for (const Segment* segment : {&layout.data, &layout.analysis})
    {
        if (segment->IsPresent() && segment->begin < cut)
            throw 1; // a segment before the TEXT would be cut through
    }
    const qint64 delta = kLogPrefixSize - (cut - kHeaderSize);
    const auto moved = [&](qint64 offset) { return offset >= textBegin ? offset + delta : offset; };

    const Header old = head.header;
    head.bytes = head.bytes.left(kHeaderSize) + LogPrefix(d) + head.bytes.mid(cut);
    head.header.textBegin = kHeaderSize;
    head.header.textEnd = old.textEnd + delta;
    if (head.header.textEnd > kMaxHeaderOffset)
        throw 1;
    const QByteArray blank(8, ' ');
    head.bytes.replace(10, 8, FormatHeaderField(head.header.textBegin));
    head.bytes.replace(18, 8, FormatHeaderField(head.header.textEnd));
    head.bytes.replace(26, 8, FormatHeaderField(old.dataBegin ? moved(old.dataBegin) : 0));
    head.bytes.replace(34, 8, FormatHeaderField(old.dataEnd ? moved(old.dataEnd) : 0));
    head.bytes.replace(42, 8, old.analysisBegin ? FormatHeaderField(moved(old.analysisBegin)) : blank);
    head.bytes.replace(50, 8, old.analysisEnd ? FormatHeaderField(moved(old.analysisEnd)) : blank);

    head.Split();
    for (const char* keyword :
         {"$BEGINDATA", "$ENDDATA", "$BEGINANALYSIS", "$ENDANALYSIS", "$BEGINSTEXT", "$ENDSTEXT"})
    {
        qint64 value = 0;
        if (head.Number(keyword, value) && value != 0 && value >= textBegin)
            head.Patch(head.Slot(keyword), value + delta);
    }
}

// The analysis-setup block (when there is text and a place to point at it) and the log block behind the
// last data set. The blocks are written before the pointers to them, so that a pointer never names bytes
// that are not there; pointers to the block of an earlier close, which the appended data sets overwrote,
// become 0 when no new block is written.
void WriteTrailingBlocks(CZarvoFile& file, qint64 end, const ValueSlot& setupBegin, const ValueSlot& setupEnd,
                         const QByteArray& setupText, const QByteArray& logText)
{
    const bool setupPointers = setupBegin.Found() && setupEnd.Found();
    qint64 setupFirst = 0;
    qint64 setupLast = 0;
    file.Seek(end, 0);
    if (setupPointers && !setupText.isEmpty())
    {
        file.WriteBlock(setupText.constData(), quint32(setupText.size()));
        setupFirst = end;
        setupLast = end + setupText.size();
        end = setupLast;
    }
    file.WriteBlock(logText.constData(), quint32(logText.size()));
    const qint64 logEnd = end + logText.size();
    if (file.GetLength() > logEnd)
        file.SetLength(logEnd);
    if (setupPointers)
    {
        PatchSlot(file, setupBegin, setupFirst);
        PatchSlot(file, setupEnd, setupLast);
    }
    PatchSlot(file, {kBeginLogAt, kPointerWidth}, end);
    PatchSlot(file, {kEndLogAt, kPointerWidth}, logEnd);
}

void ResetLogPointers(CZarvoFCSFile& file)
{
    if (file.GetNumDatasets() == 0 || file.GetLength() < kHeaderSize + kFixedPointersSize)
        return;
    QByteArray head(kHeaderSize + kFixedPointersSize, Qt::Uninitialized);
    file.Seek(0, 0);
    file.ReadBlock(head.data(), quint32(head.size()));
    if (!HasLogPointers(head))
        return;
    PatchSlot(file, {kBeginLogAt, kPointerWidth}, 0);
    PatchSlot(file, {kEndLogAt, kPointerWidth}, 0);
}
} // namespace

CZarvoFCSSession::CZarvoFCSSession() = default;

CZarvoFCSSession::~CZarvoFCSSession()
{
    DropUpdateFile();
    DropReadCopy();
}

// An update session's working copy is a copy of its data file and nothing more (its rewrites are in the
// temporary file): however the session ends, nobody needs it, and nothing would ever offer it back.
void CZarvoFCSSession::DropReadCopy()
{
    if (m_nMode != ZarvoUpdate || m_strWorkingCopy.isEmpty())
        return;
    m_pWorkingFile.reset();
    QFile::remove(m_strWorkingCopy);
    ZarvoWorkingCopies::Release(m_strWorkingCopy);
    m_strWorkingCopy.clear();
}

int CZarvoFCSSession::Open(const QString& path, ZarvoAccessMode mode)
{
    // Opening again would leave the first files open and their copies behind.
    if (m_pWorkingFile)
        throw 1;
    m_strParentFileName.clear();
    switch (mode)
    {
    case ZarvoCreate:
        OpenCreatedFile(path);
        break;
    case ZarvoRead:
    {
        auto file = std::make_unique<CZarvoFCSFile>();
        const int opened = file->Open(path, mode, m_bSettingsSession);
        if (opened != 0)
            throw opened;
        m_pWorkingFile = std::move(file);
        break;
    }
    case ZarvoUpdate:
    case ZarvoAppend:
        OpenWorkingCopy(path, mode);
        break;
    default:
        throw 1;
    }
    m_nMode = mode;
    m_strParentFileName = path;
    return 0;
}

// A new session's file is written beside the target (the same folder, so that a rename puts it in place)
// until its first data set is whole; see DatasetComplete. A read-only target is refused as before.
void CZarvoFCSSession::OpenCreatedFile(const QString& path)
{
    if (path.isEmpty() || CZarvoFile::IsReadOnly(path))
        throw 1;
    const QString pending = CreateUniqueFile(path + QStringLiteral(".XXXXXX"), {});
    if (pending.isEmpty())
        throw 1;
    auto file = std::make_unique<CZarvoFCSFile>();
    const int opened = file->Open(pending, ZarvoCreate, m_bSettingsSession);
    if (opened != 0)
    {
        QFile::remove(pending);
        throw opened;
    }
    m_strPendingFile = pending;
    m_nCompleteDatasets = 0;
    m_pWorkingFile = std::move(file);
    ZarvoWriteSteps::Reached("session-created");
}

// Renames the pending file over the target (flushed to disk first); it keeps the target's permissions, or
// gets the usual ones. With reopen the working file goes on in the renamed file. False when the rename
// failed: the data stay in the pending file.
bool CZarvoFCSSession::PlaceCreatedFile(bool reopen)
{
    const QString target = m_strParentFileName;
    m_pWorkingFile->close();
    QFile::setPermissions(m_strPendingFile, QFileInfo::exists(target) ? QFile::permissions(target) |
                                                                            QFileDevice::WriteOwner |
                                                                            QFileDevice::WriteUser
                                                                      : kLocalPermissions);
    const bool placed = CZarvoFile::ReplaceFile(m_strPendingFile, target);
    const QString now = placed ? target : m_strPendingFile;
    if (placed)
        m_strPendingFile.clear();
    if (reopen)
    {
        const int opened = m_pWorkingFile->Open(now, ZarvoAppend, m_bSettingsSession);
        if (opened != 0)
            throw opened;
    }
    return placed;
}

int CZarvoFCSSession::DatasetComplete()
{
    if (m_nMode != ZarvoCreate || !m_pWorkingFile)
        return 0;
    ++m_nCompleteDatasets;
    if (m_strPendingFile.isEmpty())
        return 0;
    try
    {
        return PlaceCreatedFile(true) ? 0 : 1;
    }
    catch (...)
    {
        return 1;
    }
}

void CZarvoFCSSession::OpenWorkingCopy(const QString& path, ZarvoAccessMode mode)
{
    const QString copy = CreateUniqueFile(LocalFilePattern(path), kLocalPermissions);
    if (copy.isEmpty())
        throw 1;
    // Noted before it gets content: a process killed while it copies leaves nothing nobody records.
    ZarvoWorkingCopies::ClaimCopyOf(copy, path);
    auto working = std::make_unique<CZarvoFCSFile>();
    try
    {
        if (mode == ZarvoUpdate || QFileInfo::exists(path))
        {
            if (!CZarvoFile::CopyFile(path, copy, false))
                throw 1;
            // The copy of a protected session file is protected too, and could not be appended to.
            ZarvoSystem::SetReadOnly(copy, false);
        }
        const int opened = working->Open(copy, mode == ZarvoUpdate ? ZarvoRead : ZarvoAppend, m_bSettingsSession);
        if (opened != 0)
            throw opened;
        // The old log block is dropped; the close writes a new one.
        if (mode == ZarvoAppend)
            ResetLogPointers(*working);
    }
    catch (...)
    {
        working.reset();
        QFile::remove(copy);
        ZarvoWorkingCopies::Release(copy);
        throw;
    }
    m_strWorkingCopy = copy;
    m_pWorkingFile = std::move(working);
}

CZarvoFCSFile* CZarvoFCSSession::UpdateFile()
{
    if (m_pUpdateFile)
        return m_pUpdateFile.get();
    const QString temporary = CreateUniqueFile(QDir::tempPath() + QStringLiteral("/FCSTemp_XXXXXX"), {});
    if (temporary.isEmpty())
        return nullptr;
    auto update = std::make_unique<CZarvoFCSFile>();
    if (update->Open(temporary, ZarvoCreate, m_bSettingsSession) != 0)
    {
        update.reset();
        QFile::remove(temporary);
        return nullptr;
    }
    m_strTempName = temporary;
    m_pUpdateFile = std::move(update);
    return m_pUpdateFile.get();
}

int CZarvoFCSSession::GetNumDatasets() const
{
    return m_pWorkingFile ? m_pWorkingFile->GetNumDatasets() : 0;
}

bool CZarvoFCSSession::NewestCopy(int index, CZarvoFCSFile*& file, int& fileIndex) const
{
    if (!m_pWorkingFile || index < 0 || index >= m_pWorkingFile->GetNumDatasets())
        return false;
    const auto found = m_UpdateMap.find(index);
    if ((m_nMode == ZarvoUpdate || m_nMode == ZarvoAppend) && found != m_UpdateMap.end())
    {
        if (!m_pUpdateFile || found->second < 0 || found->second >= m_pUpdateFile->GetNumDatasets())
            return false;
        file = m_pUpdateFile.get();
        fileIndex = found->second;
        return true;
    }
    file = m_pWorkingFile.get();
    fileIndex = index;
    return true;
}

int CZarvoFCSSession::PrepareToRead(int index, CZarvoFCSFile*& file)
{
    file = nullptr;
    CZarvoFCSFile* source = nullptr;
    int at = 0;
    if (!NewestCopy(index, source, at))
        return 1;
    int result = source->SeekToDataset(at);
    if (result == 0)
        result = source->ParseDataset(at);
    if (result == 0)
        result = source->SeekToDataset(at);
    if (result == 0)
        file = source;
    return result;
}

int CZarvoFCSSession::PrepareToUpdate(int index, CZarvoFCSFile*& file)
{
    file = nullptr;
    if (m_nMode != ZarvoUpdate && m_nMode != ZarvoAppend)
        return 1;
    if (!m_pWorkingFile || index < 0 || index >= m_pWorkingFile->GetNumDatasets() || !UpdateFile())
        return 1;
    const int prepared = m_pUpdateFile->PrepareToAppendDataset();
    if (prepared != 0)
        return prepared;
    m_UpdateMap[index] = m_pUpdateFile->GetNumDatasets() - 1;
    file = m_pUpdateFile.get();
    return 0;
}

int CZarvoFCSSession::PrepareToAppend(CZarvoFCSFile*& file)
{
    file = nullptr;
    CZarvoFCSFile* target = nullptr;
    if (m_nMode == ZarvoCreate || m_nMode == ZarvoAppend)
        target = m_pWorkingFile.get();
    else if (m_nMode == ZarvoUpdate)
        target = UpdateFile();
    if (target == nullptr)
        return 1;
    const int prepared = target->PrepareToAppendDataset();
    if (prepared == 0)
        file = target;
    return prepared;
}

int CZarvoFCSSession::GetKeywordValue(int index, const QString& keyword, QString& value)
{
    CZarvoFCSFile* file = nullptr;
    const int prepared = PrepareToRead(index, file);
    return prepared != 0 ? prepared : file->GetKeywordValue(keyword, value);
}

int CZarvoFCSSession::ExportFCS20(int index, const QString& baseName, int leaveOutParameter)
{
    if (index < 0 || index >= GetNumDatasets())
        return 6;
    CZarvoFCSFile* file = nullptr;
    int at = 0;
    if (!NewestCopy(index, file, at))
        return 1;
    return file->ExportFCS20(at, baseName, leaveOutParameter) == 0 ? 0 : 1;
}

void CZarvoFCSSession::ClearUpdateMapEntry(int index)
{
    m_UpdateMap.erase(index);
}

int CZarvoFCSSession::GetParentFileName(QString& name) const
{
    if (!m_pWorkingFile)
        return 1;
    name = m_strParentFileName;
    return 0;
}

int CZarvoFCSSession::GetParentFilePath(QString& name) const
{
    return GetParentFileName(name);
}

qint64 CZarvoFCSSession::GetParentFileSize() const
{
    return m_pWorkingFile && m_pWorkingFile->isOpen() ? m_pWorkingFile->size() : 0;
}

void CZarvoFCSSession::CloseOnError()
{
    // A new session's file that never took the target's name holds no whole data set, unless the rename
    // itself failed: then it is the only place its data sets are in.
    if (m_nMode == ZarvoCreate && !m_strPendingFile.isEmpty())
    {
        m_pWorkingFile.reset();
        if (m_nCompleteDatasets == 0)
            QFile::remove(m_strPendingFile);
        else
            m_strLocalFileName = m_strPendingFile;
        m_strPendingFile.clear();
    }
    m_pWorkingFile.reset();
    DropUpdateFile();
    DropReadCopy();
}

int CZarvoFCSSession::Close(const QString& newName, const QString& logText, const QString& analysisSetupText,
                            bool keepWorkingCopy)
{
    if (!m_pWorkingFile)
        return 1;
    bool keep = false;
    int result = 0;
    try
    {
        if (keepWorkingCopy)
            result = CloseKeepingWorkingCopy(newName, logText, analysisSetupText, keep);
        else if (m_nMode == ZarvoAppend || (m_nMode == ZarvoUpdate && !newName.isEmpty()))
            result = CloseRebuilding(newName, logText, analysisSetupText, keep);
    }
    catch (...)
    {
        result = 1;
        if (m_nMode == ZarvoAppend && !m_strWorkingCopy.isEmpty())
        {
            keep = true;
            m_strLocalFileName = m_strWorkingCopy;
            result = 13;
        }
    }
    // A new session's file that still has its own name takes the target's now, when it holds data sets
    // (their writer did not say they were complete, or the rename failed then); otherwise it goes.
    if (m_nMode == ZarvoCreate && !m_strPendingFile.isEmpty() && m_pWorkingFile->GetNumDatasets() > 0)
    {
        try
        {
            if (!PlaceCreatedFile(false))
            {
                keep = true;
                m_strLocalFileName = m_strPendingFile;
                result = 13;
            }
        }
        catch (...)
        {
            result = 1;
        }
    }
    FinalCleanUp(keep);
    return result;
}

int CZarvoFCSSession::CloseRebuilding(const QString& newName, const QString& logText,
                                      const QString& analysisSetupText, bool& keepWorkingCopy)
{
    if (m_pWorkingFile->GetNumDatasets() == 0)
        return 0;
    m_strLocalFileName = CreateUniqueFile(LocalFilePattern(m_strParentFileName), kLocalPermissions);
    if (m_strLocalFileName.isEmpty())
        throw 1;
    // Recorded before it gets content: killed once it is whole, the next start finishes from it.
    ZarvoWorkingCopies::NoteRebuilt(m_strWorkingCopy, m_strLocalFileName);
    try
    {
        CZarvoFCSFile built;
        const int opened = built.Open(m_strLocalFileName, ZarvoCreate, m_bSettingsSession);
        if (opened != 0)
            throw opened;
        BuildFile(built, logText.toLatin1(), analysisSetupText.toLatin1());
        built.close();
        ZarvoWriteSteps::Reached("close-rebuilt");
    }
    catch (...)
    {
        QFile::remove(m_strLocalFileName);
        throw;
    }
    m_pWorkingFile->close();
    const QString target = newName.isEmpty() ? m_strParentFileName : newName;
    // The finished file holds everything, so the working copy may go even when the copy fails.
    keepWorkingCopy = false;
    if (!CopyOver(m_strLocalFileName, target))
        return 13;
    if (ProtectWrittenFiles())
        ZarvoSystem::SetReadOnly(target, true);
    QFile::remove(m_strLocalFileName);
    return 0;
}

void CZarvoFCSSession::BuildFile(CZarvoFCSFile& target, const QByteArray& logText,
                                 const QByteArray& analysisSetupText)
{
    const int count = m_pWorkingFile->GetNumDatasets();
    qint64 total = 0;
    ValueSlot setupBegin, setupEnd;
    for (int i = 0; i < count; ++i)
    {
        CZarvoFCSFile* source = nullptr;
        int at = 0;
        if (!NewestCopy(i, source, at))
            throw 1;
        DatasetLayout layout;
        const int read = source->GetDatasetLayout(at, layout);
        if (read != 0)
            throw read;
        DatasetHead head = ReadHead(*source, layout);
        if (i == 0)
            EnsureLogPointers(head, layout);
        const qint64 rest = layout.size - (layout.text.end + 1);
        const qint64 size = head.bytes.size() + rest;
        // Every link is set again: the data sets now follow each other without gaps, and rewritten copies
        // and the first data set may have changed size.
        const ValueSlot next = head.Slot("$NEXTDATA");
        if (next.Found())
            head.Patch(next, i + 1 < count ? size : 0);
        else if (i + 1 < count)
            throw 1;
        if (i == 0)
        {
            setupBegin = head.Slot("ZRV$ANALYSISSETUPBEGIN");
            setupEnd = head.Slot("ZRV$ANALYSISSETUPEND");
        }
        target.Seek(total, 0);
        target.WriteBlock(head.bytes.constData(), quint32(head.bytes.size()));
        CopyRange(*source, layout.offset + layout.text.end + 1, rest, target);
        total += size;
    }
    WriteTrailingBlocks(target, total, setupBegin, setupEnd, analysisSetupText, logText);
}

// Used when the disk has no room for a rebuild: the working copy, with the appended data sets and the
// blocks written behind them, becomes the result; rewrites are dropped. Nothing beside the session is
// touched (a ".CSV" file of the new name stays).
int CZarvoFCSSession::CloseKeepingWorkingCopy(const QString& newName, const QString& logText,
                                              const QString& analysisSetupText, bool& keepWorkingCopy)
{
    CZarvoFCSFile& working = *m_pWorkingFile;
    const int count = working.GetNumDatasets();
    if (count > 0 && newName.isEmpty() && (m_nMode == ZarvoAppend || m_nMode == ZarvoCreate))
    {
        DatasetLayout first;
        int read = working.GetDatasetLayout(0, first);
        if (read != 0)
            throw read;
        const DatasetHead head = ReadHead(working, first);
        if (HasLogPointers(head.bytes))
        {
            m_strLocalFileName = working.fileName();
            DatasetLayout last;
            read = working.GetDatasetLayout(count - 1, last);
            if (read != 0)
                throw read;
            WriteTrailingBlocks(working, last.offset + last.size, head.Slot("ZRV$ANALYSISSETUPBEGIN"),
                                head.Slot("ZRV$ANALYSISSETUPEND"), analysisSetupText.toLatin1(),
                                logText.toLatin1());
        }
    }
    working.close();
    if (m_nMode == ZarvoAppend && count > 0 && !CopyOver(m_strWorkingCopy, m_strParentFileName))
    {
        keepWorkingCopy = true;
        m_strLocalFileName = m_strWorkingCopy;
        return 13;
    }
    return 0;
}

// The file of rewritten data sets is temporary: it goes with the session's close.
void CZarvoFCSSession::DropUpdateFile()
{
    m_pUpdateFile.reset();
    if (!m_strTempName.isEmpty())
        QFile::remove(m_strTempName);
    m_strTempName.clear();
}

void CZarvoFCSSession::FinalCleanUp(bool keepWorkingCopy)
{
    if (m_pWorkingFile)
        m_pWorkingFile->close();
    // The copy goes with its note: a note without its copy is nobody's.
    if ((m_nMode == ZarvoUpdate || m_nMode == ZarvoAppend) && !keepWorkingCopy && !m_strWorkingCopy.isEmpty())
    {
        QFile::remove(m_strWorkingCopy);
        ZarvoWorkingCopies::Release(m_strWorkingCopy);
    }
    m_pWorkingFile.reset();
    m_strParentFileName.clear();
    DropUpdateFile();
    m_strWorkingCopy.clear();
    if (m_nMode == ZarvoCreate && !keepWorkingCopy && !m_strPendingFile.isEmpty())
        QFile::remove(m_strPendingFile);
    m_strPendingFile.clear();
    m_UpdateMap.clear();
}
