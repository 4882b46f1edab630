#include "legacy/files/CZarvoFCSSession.h"

#include "base/ZarvoAccessRights.h"
#include "files/CZarvoFileException.h"
#include "files/ZarvoFcsFormat.h"
#include "files/ZarvoWriteSteps.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace ZarvoFcsFormat;

namespace ZarvoLegacy
{
namespace
{
constexpr int kHeader = ZarvoLegacyDataset::kHeaderSize;
// "ZRV$BEGINLOG/%10d/ZRV$ENDLOG/%10d/" right behind the TEXT's delimiter: the log reader looks at the
// file's first 104 bytes only.
constexpr int kLogBlock = 46;

qint64 Field(const QByteArray& buffer, int at)
{
    qint64 value = 0;
    ParseNumber(QByteArrayView(buffer.constData() + at, 8), value, true);
    return value;
}

void PutField(QByteArray& buffer, int at, qint64 value)
{
    std::memcpy(buffer.data() + at, FormatHeaderField(value).constData(), 8);
}

bool Split(const QByteArray& buffer, std::vector<TextPair>& pairs)
{
    const qint64 textEnd = Field(buffer, 18);
    if (textEnd < kHeader || textEnd >= buffer.size() || buffer[kHeader] != '/')
        return false;
    pairs.clear();
    SplitText(buffer.mid(kHeader + 1, textEnd - kHeader), '/', true, pairs);
    return true;
}

const TextPair* Exact(const std::vector<TextPair>& pairs, QByteArrayView keyword)
{
    for (const TextPair& pair : pairs)
        if (pair.keyword.text == keyword)
            return &pair;
    return nullptr;
}

bool PutValue(QByteArray& buffer, const TextPair* pair, int width, qint64 value)
{
    QByteArray text;
    if (!pair || pair->value.end - pair->value.begin != width || !FormatFixedWidth(value, width, text))
        return false;
    std::memcpy(buffer.data() + kHeader + 1 + pair->value.begin, text.constData(), size_t(width));
    return true;
}

// One data set as it goes into the finished file: the first gets the log block where it has none, each
// its "$NEXTDATA", "$BEGINDATA"/"$ENDDATA" and HEADER offsets made to agree with where it now lies.
bool Finish(QByteArray& buffer, bool first, qint64 next, qint64 logBegin, qint64 logEnd)
{
    std::vector<TextPair> pairs;
    if (!Split(buffer, pairs))
        return false;
    qint64 shift = 0;
    if (first && !Exact(pairs, "ZRV$BEGINLOG"))
    {
        buffer.insert(kHeader + 1, QByteArray("ZRV$BEGINLOG/         0/ZRV$ENDLOG/         0/"));
        shift = kLogBlock;
        PutField(buffer, 18, Field(buffer, 18) + shift);
        if (!Split(buffer, pairs))
            return false;
    }
    if (!PutValue(buffer, Exact(pairs, "$NEXTDATA"), 10, next))
        return false;
    if (first && (!PutValue(buffer, Exact(pairs, "ZRV$BEGINLOG"), 10, logBegin) ||
                  !PutValue(buffer, Exact(pairs, "ZRV$ENDLOG"), 10, logEnd)))
        return false;
    const TextPair* begin = Exact(pairs, "$BEGINDATA");
    const TextPair* end = Exact(pairs, "$ENDDATA");
    qint64 dataBegin = 0, dataEnd = 0;
    if (begin && end && ParseNumber(begin->value.text, dataBegin) && ParseNumber(end->value.text, dataEnd) &&
        dataBegin > 0)
    {
        dataBegin += shift;
        dataEnd += shift;
        if (!PutValue(buffer, begin, 9, dataBegin) || !PutValue(buffer, end, 9, dataEnd))
            return false;
    }
    PutField(buffer, 26, dataBegin);
    PutField(buffer, 34, dataEnd);
    return true;
}

// A role holding both access-right attributes 1 and 2 protects what it writes; no role protects nothing.
bool ProtectWrittenFiles()
{
    const int role = GetAccessRights();
    return role != 0 && GetUserAttributePermission(role, 1) && GetUserAttributePermission(role, 2);
}

struct Source
{
    CZarvoFCSFile* file;
    int index;
};
} // namespace

CZarvoFCSSession::CZarvoFCSSession() = default;

CZarvoFCSSession::~CZarvoFCSSession()
{
    Release(m_bKeepWorkingFile);
}

void CZarvoFCSSession::Release(bool keepWorkingFile)
{
    if (m_pDataFile)
        m_pDataFile->close();
    if (m_pWorkingFile)
        m_pWorkingFile->close();
    m_pDataFile.reset();
    m_pWorkingFile.reset();
    if (m_pWorkingName)
        m_pWorkingName->setAutoRemove(!keepWorkingFile);
    m_pWorkingName.reset();
    if (!keepWorkingFile)
        m_strWorkingFileName.clear();
    m_Map.clear();
    m_Appended.clear();
    m_nMode = -1;
}

int CZarvoFCSSession::Open(const QString& fileName, int mode)
{
    Release(false);
    if (mode < 0 || mode > 3)
        return 1;
    auto data = std::make_unique<CZarvoFCSFile>();
    const int opened = data->Open(fileName, mode == 2 ? 0 : mode);
    if (opened != 0)
        return opened;
    m_pDataFile = std::move(data);
    m_nMode = mode;
    return 0;
}

// The working file is made by the first change that needs it: a session that changes nothing, or is killed
// before a change, leaves no empty file in the temporary folder.
bool CZarvoFCSSession::MakeWorkingFile()
{
    if (m_pWorkingFile)
        return true;
    auto name = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FCSTemp_XXXXXX"));
    if (!name->open())
        return false;
    name->close();
    auto working = std::make_unique<CZarvoFCSFile>();
    if (working->Open(name->fileName(), 1) != 0)
        return false;
    m_strWorkingFileName = name->fileName();
    m_pWorkingName = std::move(name);
    m_pWorkingFile = std::move(working);
    return true;
}

int CZarvoFCSSession::GetNumDatasets() const
{
    return m_pDataFile ? m_pDataFile->GetNumDatasets() : 0;
}

int CZarvoFCSSession::PrepareToRead(int index, CZarvoFCSFile*& file)
{
    if (!m_pDataFile)
        return 1;
    CZarvoFCSFile* chosen = m_pDataFile.get();
    int at = index;
    if (m_nMode >= 2)
    {
        if (const auto found = m_Map.find(index); found != m_Map.end())
        {
            chosen = m_pWorkingFile.get();
            at = found->second;
        }
    }
    if (!chosen)
        return 1;
    if (const int r = chosen->SeekToDataset(at))
        return r;
    if (const int r = chosen->ParseDataset(at))
        return r;
    if (const int r = chosen->SeekToDataset(at))
        return r;
    file = chosen;
    return 0;
}

int CZarvoFCSSession::PrepareToUpdate(int index, CZarvoFCSFile*& file)
{
    if (m_nMode < 2 || !m_pDataFile || index < 0 || index >= m_pDataFile->GetNumDatasets() || !MakeWorkingFile())
        return 1;
    m_pWorkingFile->PrepareToAppendDataset();
    m_Map[index] = m_pWorkingFile->GetNumDatasets() - 1;
    file = m_pWorkingFile.get();
    return 0;
}

int CZarvoFCSSession::PrepareToAppend(CZarvoFCSFile*& file)
{
    CZarvoFCSFile* chosen = nullptr;
    if (m_nMode == 1 || m_nMode == 3)
        chosen = m_pDataFile.get();
    else if (m_nMode == 2 && MakeWorkingFile())
        chosen = m_pWorkingFile.get();
    if (!chosen)
        return 1;
    file = chosen;
    const int prepared = chosen->PrepareToAppendDataset();
    if (m_nMode == 2)
        m_Appended.push_back(chosen->GetNumDatasets() - 1);
    return prepared;
}

int CZarvoFCSSession::GetKeywordValue(int index, const QString& keyword, QString& value)
{
    CZarvoFCSFile* file = nullptr;
    if (const int r = PrepareToRead(index, file))
        return r;
    const int found = file->GetKeywordValue(keyword, value);
    if (found == 1)
    {
        value.clear();
        return 3;
    }
    return found;
}

int CZarvoFCSSession::GetFileName(QString& name) const
{
    if (!m_pDataFile)
        return 1;
    name = QFileInfo(m_pDataFile->fileName()).fileName();
    return 0;
}

int CZarvoFCSSession::GetFilePath(QString& path) const
{
    if (!m_pDataFile)
        return 1;
    path = QFileInfo(m_pDataFile->fileName()).absoluteFilePath();
    return 0;
}

int CZarvoFCSSession::ExportFCS20(int index, const QString& targetName)
{
    if (!m_pDataFile || index < 0 || index >= m_pDataFile->GetNumDatasets())
        return 6;
    if (m_nMode >= 2 && m_pWorkingFile)
        if (const auto found = m_Map.find(index); found != m_Map.end())
            return m_pWorkingFile->ExportFCS20(found->second, targetName);
    return m_pDataFile->ExportFCS20(index, targetName);
}

int CZarvoFCSSession::Close(const QString& newName, const std::string& logText)
{
    if (!m_pDataFile)
        return 1;
    if (m_nMode == 0)
    {
        Release(false);
        return 0;
    }
    const QString target = newName.isEmpty() ? QFileInfo(m_pDataFile->fileName()).absoluteFilePath() : newName;
    // A protected file is never replaced: unchanged, the session just closes; with changes the close fails
    // and the working copy stays.
    const QFileInfo existing(target);
    if (existing.exists() &&
        !(existing.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
    {
        const bool changed = !m_Map.empty() || !m_Appended.empty();
        m_bKeepWorkingFile = changed && m_pWorkingFile != nullptr;
        Release(m_bKeepWorkingFile);
        return changed ? 1 : 0;
    }
    // A session that ends without a data set leaves no file: an empty data file (made by this session, or
    // left empty by an earlier one that ended) goes, and nothing is written under another name.
    if (m_pDataFile->GetNumDatasets() == 0 && m_Appended.empty())
    {
        const QString own = QFileInfo(m_pDataFile->fileName()).absoluteFilePath();
        const bool empty = m_pDataFile->size() == 0;
        Release(false);
        if (empty)
            QFile::remove(own);
        return 0;
    }
    int result = 1;
    try
    {
        result = Fold(target, logText);
    }
    catch (const CZarvoFileException&)
    {
        result = 1;
    }
    // A failed close keeps the working file only for the changes in it; one without any would be left in the
    // temporary folder for nobody.
    m_bKeepWorkingFile = result != 0 && m_pWorkingFile != nullptr && (!m_Map.empty() || !m_Appended.empty());
    Release(m_bKeepWorkingFile);
    return result;
}

// Everything goes into a file beside the target first; only a complete, synced file is renamed over it.
int CZarvoFCSSession::Fold(const QString& target, const std::string& logText)
{
    std::vector<Source> sources;
    const int count = m_pDataFile->GetNumDatasets();
    for (int i = 0; i < count; ++i)
    {
        const auto found = m_Map.find(i);
        if (found != m_Map.end() && m_pWorkingFile)
        {
            sources.push_back({m_pWorkingFile.get(), found->second});
        }
        else
            sources.push_back({m_pDataFile.get(), i});
    }
    // In mode 2 the working file's own appends follow, in the order they were written.
    for (const int appended : m_Appended)
        sources.push_back({m_pWorkingFile.get(), appended});

    std::vector<QByteArray> buffers;
    buffers.reserve(sources.size());
    for (const Source& source : sources)
    {
        qint64 offset = 0;
        if (source.file->GetDatasetOffset(source.index, offset) != 0)
            return 1;
        qint64 extent = ZarvoLegacyDataset::Extent(*source.file, offset);
        if (extent <= 0)
            return 1;
        QByteArray buffer(extent, Qt::Uninitialized);
        source.file->Seek(offset, 0);
        if (source.file->ReadBlock(buffer.data(), quint32(extent)) != quint32(extent))
            return 1;
        buffers.push_back(std::move(buffer));
    }
    // The first data set grows by the log block when it has none yet.
    qint64 total = 0;
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        std::vector<TextPair> pairs;
        const bool grows = i == 0 && Split(buffers[i], pairs) && !Exact(pairs, "ZRV$BEGINLOG");
        total += buffers[i].size() + (grows ? kLogBlock : 0);
    }
    const qint64 logBegin = buffers.empty() ? 0 : total;
    const qint64 logEnd = logBegin + qint64(logText.size());
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        QByteArray& buffer = buffers[i];
        // The distance is known once the first has its log block.
        if (!Finish(buffer, i == 0, 0, logBegin, logEnd))
            return 1;
        if (i + 1 < buffers.size() && !Finish(buffer, i == 0, buffer.size(), logBegin, logEnd))
            return 1;
    }

    const QFileInfo info(target);
    QTemporaryFile out(info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return 1;
    for (const QByteArray& buffer : buffers)
    {
        if (out.write(buffer) != buffer.size())
            return 1;
        ZarvoWriteSteps::Reached("legacy-close-dataset");
    }
    if (!buffers.empty() && out.write(logText.data(), qint64(logText.size())) != qint64(logText.size()))
        return 1;
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return 1;
    ZarvoWriteSteps::Reached("legacy-close-written");
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    // The open files go before the rename: the data file may be the target itself.
    m_pDataFile->close();
    if (m_pWorkingFile)
        m_pWorkingFile->close();
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return 1;
    out.setAutoRemove(false);
    ZarvoWriteSteps::Reached("legacy-close-renamed");
    if (ProtectWrittenFiles())
        ZarvoSystem::SetReadOnly(target, true);
    return 0;
}
} // namespace ZarvoLegacy
