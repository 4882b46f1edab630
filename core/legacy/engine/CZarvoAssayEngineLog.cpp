// The engine's log: a temporary file of entries, one a line, each ending " \r\n".
#include "legacy/engine/CZarvoAssayEngine.h"

#include "base/ZarvoLibrary.h"
#include "legacy/base/CZarvoLegacyInstance.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ZarvoLegacy
{
namespace
{
// Types 1, 2, 4, 8 and their keywords, in the order lines are tested.
struct LogType
{
    int type;
    const char* keyword;
};
constexpr LogType kLogTypes[] = {{1, "ACTION"}, {2, "STATUS"}, {4, "WARNING"}, {8, "ERROR"}};

int TypeSlot(int type)
{
    for (int i = 0; i < 4; ++i)
        if (kLogTypes[i].type == type)
            return i;
    return -1;
}

// The type of an entry line "<time>  TYPE : text": the word before the first " : " (the time has none), 0
// for a line that is no entry. A text that mentions a type does not count.
int LineType(const std::string& line)
{
    const size_t colon = line.find(" : ");
    if (colon == std::string::npos)
        return 0;
    const size_t space = line.rfind(' ', colon - 1);
    const size_t start = space == std::string::npos ? 0 : space + 1;
    for (const LogType& kind : kLogTypes)
        if (line.compare(start, colon - start, kind.keyword) == 0)
            return kind.type;
    return 0;
}

// The lines of a log, each with its "\r\n"; a tail without one is not a line.
std::vector<std::string> Lines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start))
    {
        lines.push_back(log.substr(start, end + 2 - start));
        start = end + 2;
    }
    return lines;
}
} // namespace

std::string CZarvoAssayEngine::GetTime()
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = static_cast<std::time_t>(ZarvoClock::WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d %02d:%02d:%02d", local.tm_mday, kMonths[local.tm_mon],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string CZarvoAssayEngine::GetLogFileName() const
{
    return m_pLogFile ? m_pLogFile->fileName().toStdString() : std::string();
}

int CZarvoAssayEngine::ResetLogFile()
{
    for (int& count : m_nLogEntries)
        count = 0;
    if (m_pLogFile)
        return m_pLogFile->resize(0) && m_pLogFile->seek(0) ? 0 : 1;
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FCSTemp_XXXXXX.log"));
    if (!file->open())
        return 1;
    // The entries made before the file existed come first, and count as its own.
    if (!m_strPendingLog.empty())
    {
        const qint64 size = qint64(m_strPendingLog.size());
        if (file->write(m_strPendingLog.data(), size) != size || !file->flush())
            return 1;
        for (const std::string& line : Lines(m_strPendingLog))
            if (const int slot = TypeSlot(LineType(line)); slot >= 0)
                ++m_nLogEntries[slot];
        m_strPendingLog.clear();
    }
    m_pLogFile = std::move(file);
    return 0;
}

int CZarvoAssayEngine::AddLogEntry(int type, const std::string& text)
{
    // Only the four types exist: any other is refused rather than written as an entry of no type.
    const int slot = TypeSlot(type);
    if (slot < 0)
        return 1;
    const char* keyword = kLogTypes[slot].keyword;
    if (m_bAutomationMode && CZarvoLegacyClasses::Current().Traits().automation)
        if (ZarvoEngineCallback callback = CallDisplayFCSLogMsg())
        {
            const std::string message = std::string("> ") + keyword + " : " + text;
            reinterpret_cast<void (*)(intptr_t, const char*)>(callback)(
                CZarvoLibraryContext::Instance().GetHostContext(), message.c_str());
        }
    if (type == 4 || type == 8)
        m_bWorkListErrorLogAvailable = true;
    std::string line;
    std::string body = text;
    if (!body.empty() && body[0] == '\n')
    {
        line = "\n";
        body.erase(0, 1);
    }
    line += GetTime() + "  " + keyword + " : " + body + " \r\n";
    ++m_nLogEntries[slot];
    if (!m_pLogFile)
    {
        m_strPendingLog += line;
        return 0;
    }
    m_pLogFile->seek(m_pLogFile->size());
    const bool written =
        m_pLogFile->write(line.data(), static_cast<qint64>(line.size())) == qint64(line.size()) && m_pLogFile->flush();
    return written ? 0 : 1;
}

std::string CZarvoAssayEngine::ReadLog()
{
    if (!m_pLogFile)
        return m_strPendingLog;
    m_pLogFile->seek(0);
    const QByteArray all = m_pLogFile->readAll();
    m_pLogFile->seek(m_pLogFile->size());
    return std::string(all.constData(), static_cast<size_t>(all.size()));
}

int CZarvoAssayEngine::GetAllLogEntries(int mask, std::string& text)
{
    text.clear();
    const std::string log = ReadLog();
    if (mask == 15)
    {
        text = log;
        return 0;
    }
    for (const std::string& line : Lines(log))
        if (mask & LineType(line))
            text += line;
    return 0;
}

int CZarvoAssayEngine::ExportLog(const std::string& path)
{
    if (!m_pLogFile && m_strPendingLog.empty())
        return 0;
    const std::string log = ReadLog();
    std::string out;
    out.reserve(log.size() + log.size() / 16);
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (log[i] == '\n' && (i == 0 || log[i - 1] != '\r'))
            out += '\r';
        out += log[i];
    }
    const QString name = QString::fromStdString(path);
    const auto size = static_cast<qint64>(out.size());
    // A file is written through a copy that replaces it only when whole, so that a failed export leaves an
    // earlier log of that name as it was. A device (a full disk's stand-in) is written in place: it is no
    // file to replace.
    if (const QFileInfo info(name); !info.exists() || info.isFile())
    {
        QSaveFile target(name);
        const bool written = target.open(QIODevice::WriteOnly) && target.write(out.data(), size) == size;
        return written && ZarvoSystem::CommitWhole(target) ? 0 : 1;
    }
    QFile target(name);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // Written means on disk: the buffered write, its flush and the close all succeeded (a full disk fails
    // only at the flush).
    bool written = target.write(out.data(), size) == size;
    written = target.flush() && written;
    target.close();
    return written && target.error() == QFileDevice::NoError ? 0 : 1;
}

int CZarvoAssayEngine::GetNumLogEntries() const
{
    return m_nLogEntries[0] + m_nLogEntries[1] + m_nLogEntries[2] + m_nLogEntries[3];
}

int CZarvoAssayEngine::GetNumLogEntriesBySeverity(int type) const
{
    const int slot = TypeSlot(type);
    return slot >= 0 ? m_nLogEntries[slot] : 0;
}

int CZarvoAssayEngine::GetLogEntry(int index, int& type, std::string& text)
{
    if (!m_pLogFile && m_strPendingLog.empty())
    {
        text.clear();
        return 0;
    }
    const std::vector<std::string> lines = Lines(ReadLog());
    if (lines.empty() || index < 0 || index >= static_cast<int>(lines.size()))
        return 1;
    text = lines[static_cast<size_t>(index)];
    for (const LogType& kind : kLogTypes)
        if (text.find(kind.keyword) != std::string::npos)
        {
            type = kind.type;
            break;
        }
    return 0;
}

namespace
{
// The decimal offset written in width characters after the keyword and its delimiter; -1 when the
// keyword is absent or its value is no offset.
long long OffsetAfter(const std::string& head, const char* keyword, size_t skip, size_t width)
{
    const size_t at = head.find(keyword);
    if (at == std::string::npos || at + skip + width > head.size())
        return -1;
    const std::string field = head.substr(at + skip, width);
    char* end = nullptr;
    const long long value = std::strtoll(field.c_str(), &end, 10);
    if (end == field.c_str())
        return -1;
    return value;
}

size_t Occurrences(const std::string& text, const char* word)
{
    size_t count = 0;
    const size_t length = std::char_traits<char>::length(word);
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + length))
        ++count;
    return count;
}
} // namespace

int CZarvoAssayEngine::ExtractLog(const std::string& path)
{
    if (const int r = ResetLogFile())
        return r;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray first = file.read(104);
    const std::string head(first.constData(), static_cast<size_t>(first.size()));
    const qint64 size = file.size();
    const long long begin = OffsetAfter(head, "ZRV$BEGINLOG", 13, 10);
    long long end = OffsetAfter(head, "ZRV$ENDLOG", 11, 10);
    if (end < 0 || end > size)
        end = size;
    // A block the session close never wrote holds offset 0; the system copied from there, HEADER and all.
    if (begin <= 0 || begin >= end)
    {
        AddLogEntry(2, "File opened for Analysis does not contain any previous Event Log.");
        return 0;
    }
    if (!file.seek(begin))
        return 1;
    const QByteArray block = file.read(end - begin);
    m_pLogFile->seek(m_pLogFile->size());
    m_pLogFile->write(block);
    m_pLogFile->flush();
    const std::string text(block.constData(), static_cast<size_t>(block.size()));
    m_nLogEntries[0] += static_cast<int>(Occurrences(text, "ACTION :"));
    m_nLogEntries[1] += static_cast<int>(Occurrences(text, "STATUS :"));
    m_nLogEntries[2] += static_cast<int>(Occurrences(text, "WARNING :"));
    m_nLogEntries[3] += static_cast<int>(Occurrences(text, "ERROR :"));
    return 0;
}

int CZarvoAssayEngine::GetAccessRights()
{
    std::string base;
    if (const char* root = std::getenv("ZARVO_ROOT"); root && *root)
        base = root;
    else
    {
        const std::unique_ptr<char[]> folder = GetExecutableFolder();
        if (!folder)
            return 0;
        const std::string program(folder.get());
        const size_t up = program.rfind('/');
        base = up == std::string::npos ? std::string(".") : program.substr(0, up);
    }
    const std::string rights = base + "/AccessRights/";
    if (QFile::exists(QString::fromStdString(rights + "Administrator.txt")))
        return 3;
    if (QFile::exists(QString::fromStdString(rights + "Supervisor.txt")))
        return 2;
    if (QFile::exists(QString::fromStdString(rights + "Operator.txt")))
        return 1;
    return 0;
}

int CZarvoAssayEngine::LogSessionInfo(bool analysis)
{
    const char* started = analysis ? "Analysis Session Started" : "Acquisition Session Started";
    AddLogEntry(2, GetNumLogEntries() > 0 ? std::string("\n") + started : std::string(started));
    GetCurrentUserInfo(m_strUserLoginName, m_strUserFullName);
    static const char* const kRights[] = {"None", "User", "Supervisor", "Administrator"};
    const int role = GetAccessRights();
    char text[1024];
    std::snprintf(text, sizeof text, "User: %s, Fullname: %s, Access Rights: %s", m_strUserLoginName.c_str(),
                  m_strUserFullName.c_str(), kRights[role >= 0 && role <= 3 ? role : 0]);
    AddLogEntry(2, text);
    std::string name, version;
    GetName(name);
    GetVersion(version);
    std::snprintf(text, sizeof text, "Assay Name: %s, Version: %s", name.c_str(), version.c_str());
    AddLogEntry(2, text);
    return 0;
}
} // namespace ZarvoLegacy
