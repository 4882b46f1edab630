// The engine's log: a temporary file of entries, one a line, each ending " \r\n".
#include "legacy/engine/CZarvoAssayEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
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
    m_pLogFile = std::move(file);
    return 0;
}

int CZarvoAssayEngine::AddLogEntry(int type, const std::string& text)
{
    const int slot = TypeSlot(type);
    const char* keyword = slot >= 0 ? kLogTypes[slot].keyword : "";
    if (m_bAutomationMode)
        if (ZarvoEngineCallback callback = CallDisplayFCSLogMsg())
        {
            const std::string message = std::string("> ") + keyword + " : " + text;
            reinterpret_cast<void (*)(intptr_t, const char*)>(callback)(
                CZarvoLibraryContext::Instance().GetHostContext(), message.c_str());
        }
    if (!m_pLogFile)
        return 0;
    if (slot >= 0)
        ++m_nLogEntries[slot];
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
    m_pLogFile->seek(m_pLogFile->size());
    m_pLogFile->write(line.data(), static_cast<qint64>(line.size()));
    m_pLogFile->flush();
    return 0;
}

std::string CZarvoAssayEngine::ReadLog()
{
    if (!m_pLogFile)
        return {};
    m_pLogFile->seek(0);
    const QByteArray all = m_pLogFile->readAll();
    m_pLogFile->seek(m_pLogFile->size());
    return std::string(all.constData(), static_cast<size_t>(all.size()));
}

int CZarvoAssayEngine::GetAllLogEntries(int mask, std::string& text)
{
    text.clear();
    if (!m_pLogFile)
        return 0;
    const std::string log = ReadLog();
    if (mask == 15)
    {
        text = log;
        return 0;
    }
    for (const std::string& line : Lines(log))
        for (const LogType& kind : kLogTypes)
            if ((mask & kind.type) && line.find(kind.keyword) != std::string::npos)
            {
                text += line;
                break;
            }
    return 0;
}

int CZarvoAssayEngine::ExportLog(const std::string& path)
{
    if (!m_pLogFile)
        return 0;
    QFile target(QString::fromStdString(path));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    const std::string log = ReadLog();
    std::string out;
    out.reserve(log.size() + log.size() / 16);
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (log[i] == '\n' && (i == 0 || log[i - 1] != '\r'))
            out += '\r';
        out += log[i];
    }
    const bool written = target.write(out.data(), static_cast<qint64>(out.size())) == qint64(out.size());
    return written ? 0 : 1;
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
    if (!m_pLogFile)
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
} // namespace ZarvoLegacy
