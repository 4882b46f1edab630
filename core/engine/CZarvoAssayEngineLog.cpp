// The event log: a working file in the temporary folder, one "time  SEVERITY : text \r\n" line per entry,
// written and read as UTF-8 (sessions store it in their log block).
#include "engine/CZarvoAssayEngine.h"

#include "base/CZarvoUtility.h"
#include "base/ZarvoAccessRights.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{
const char* severityName(int type)
{
    switch (type)
    {
    case ZarvoLogAction:
        return "ACTION";
    case ZarvoLogStatus:
        return "STATUS";
    case ZarvoLogWarning:
        return "WARNING";
    default:
        return "ERROR";
    }
}

int severityIndex(int type)
{
    switch (type)
    {
    case ZarvoLogAction:
        return 0;
    case ZarvoLogStatus:
        return 1;
    case ZarvoLogWarning:
        return 2;
    default:
        return 3;
    }
}

const int kSeverities[4] = {ZarvoLogAction, ZarvoLogStatus, ZarvoLogWarning, ZarvoLogError};

// "6-Dec-2026 09:05:07": English month names whatever the locale.
QString logTimeStamp()
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime now = QDateTime::fromSecsSinceEpoch(ZarvoClock::WallSeconds());
    const QDate d = now.date();
    return QStringLiteral("%1-%2-%3 %4")
        .arg(d.day())
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.year())
        .arg(now.time().toString(QStringLiteral("hh:mm:ss")));
}

// The log's lines, each with its "\r\n"; what follows the last "\r\n" is not a line.
QList<QByteArray> logLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (;;)
    {
        const qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0)
            break;
        lines << bytes.mid(start, end + 2 - start);
        start = end + 2;
    }
    return lines;
}
} // namespace

QByteArray CZarvoAssayEngine::ReadWholeLog()
{
    if (!m_pLogFile || !m_pLogFile->seek(0))
        return QByteArray();
    const QByteArray bytes = m_pLogFile->readAll();
    m_pLogFile->seek(m_pLogFile->size());
    return bytes;
}

int CZarvoAssayEngine::AddLogEntry(EZarvoLogType type, const QString& text)
{
    QString entry = text;
    while (entry.startsWith(QLatin1Char('\n')))
        entry.remove(0, 1);
    if (m_bAutomationMode && m_callbacks.DisplayFCSLogMsg)
    {
        QByteArray message = QStringLiteral("> %1 : %2").arg(QLatin1String(severityName(type)), entry).toUtf8();
        m_callbacks.DisplayFCSLogMsg(GetHostContext(), message.data());
    }
    if (!m_pLogFile)
        return 0;
    ++m_alnLogCounts[severityIndex(type)];
    if (severityIndex(type) >= 2)
        m_bWorkListErrorLogAvailable = true;
    if (entry.isEmpty())
        return 0;
    const QByteArray line =
        QStringLiteral("%1  %2 : %3 \r\n").arg(logTimeStamp(), QLatin1String(severityName(type)), entry).toUtf8();
    // 1 tells a caller that the line did not reach the file.
    const bool written = m_pLogFile->seek(m_pLogFile->size()) && m_pLogFile->write(line) == line.size();
    return written && m_pLogFile->flush() ? 0 : 1;
}

int CZarvoAssayEngine::GetAllLogEntries(int severityMask, QString& text)
{
    if (!m_pLogFile)
    {
        text.clear();
        return 0;
    }
    const QByteArray bytes = ReadWholeLog();
    if (severityMask == 0xF)
    {
        text = QString::fromUtf8(bytes);
        return 0;
    }
    for (const QByteArray& line : logLines(bytes))
    {
        for (int severity : kSeverities)
        {
            if ((severityMask & severity) && line.contains(severityName(severity)))
            {
                text += QString::fromUtf8(line);
                break;
            }
        }
    }
    return 0;
}

int CZarvoAssayEngine::GetLogEntry(int index, int& severity, QString& text)
{
    if (!m_pLogFile)
    {
        text.clear();
        return 0;
    }
    const QList<QByteArray> lines = logLines(ReadWholeLog());
    if (index < 0 || index >= lines.size())
        return 1;
    const QByteArray& line = lines[index];
    text = QString::fromUtf8(line);
    for (int s : kSeverities)
    {
        if (line.contains(severityName(s)))
        {
            severity = s;
            break;
        }
    }
    return 0;
}

int CZarvoAssayEngine::GetNumLogEntries()
{
    return static_cast<int>(m_alnLogCounts[0] + m_alnLogCounts[1] + m_alnLogCounts[2] + m_alnLogCounts[3]);
}

int CZarvoAssayEngine::GetNumLogEntriesBySeverity(int severity)
{
    switch (severity)
    {
    case ZarvoLogAction:
    case ZarvoLogStatus:
    case ZarvoLogWarning:
    case ZarvoLogError:
        return static_cast<int>(m_alnLogCounts[severityIndex(severity)]);
    default:
        return 0;
    }
}

int CZarvoAssayEngine::ExportLog(const QString& fileName)
{
    QSaveFile target(fileName);
    if (!target.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray bytes = ReadWholeLog();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (qsizetype i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    if (target.write(out) != out.size() || !ZarvoSystem::CommitWhole(target))
        return 1;
    return 0;
}

int CZarvoAssayEngine::ResetLogFile()
{
    if (m_pLogFile)
    {
        if (!m_pLogFile->resize(0) || !m_pLogFile->seek(0))
        {
            m_pLogFile.reset();
            return 1;
        }
    }
    else
    {
        // A unique name of our own, never one another engine or process could pick as well.
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FCSTemp_XXXXXX.log"));
        file->setAutoRemove(false);
        if (!file->open())
            return 1;
        m_pLogFile = std::move(file);
    }
    std::fill(std::begin(m_alnLogCounts), std::end(m_alnLogCounts), 0);
    return 0;
}

int CZarvoAssayEngine::ExtractLog(const QString& sessionFile)
{
    if (int r = ResetLogFile())
        return r;
    QFile file(sessionFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(104);
    auto offsetAfter = [&head](const char* keyword, qint64& value) {
        const qsizetype at = head.indexOf(keyword);
        if (at < 0)
            return false;
        const qsizetype digits = at + static_cast<qsizetype>(std::strlen(keyword)) + 1;
        bool ok = false;
        value = head.mid(digits, 10).trimmed().toLongLong(&ok);
        return ok && value >= 0;
    };
    qint64 begin = 0;
    qint64 end = file.size();
    bool present = offsetAfter("ZRV$BEGINLOG", begin);
    qint64 stored = 0;
    if (present && offsetAfter("ZRV$ENDLOG", stored))
        end = stored;
    // Offsets that do not describe a block inside the file are treated as no log at all.
    if (present && (begin > file.size() || end > file.size() || end < begin))
        present = false;
    if (!present)
    {
        AddLogEntry(ZarvoLogStatus,
                    QStringLiteral("File opened for Analysis does not contain any previous Event Log."));
        return 0;
    }
    if (!file.seek(begin))
        return 1;
    const QByteArray block = file.read(end - begin);
    if (block.size() != end - begin)
        return 1;
    m_pLogFile->seek(m_pLogFile->size());
    m_pLogFile->write(block);
    m_pLogFile->flush();
    const QString text = QString::fromUtf8(block);
    for (int s : kSeverities)
        m_alnLogCounts[severityIndex(s)] += text.count(QLatin1String(severityName(s)) + QLatin1String(" :"));
    return 0;
}

int CZarvoAssayEngine::LogSessionInfo(bool analysis)
{
    AddLogEntry(ZarvoLogStatus,
                analysis ? QStringLiteral("Analysis Session Started") : QStringLiteral("Acquisition Session Started"));
    const int role = GetAccessRights();
    const char* roleName = role == 1 ? "User" : role == 2 ? "Supervisor" : role == 3 ? "Administrator" : "None";
    CZarvoUtility::GetUserInfo(m_strUserName, m_strFullUserName);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("User: %1, Fullname: %2, Access Rights: %3")
                                    .arg(m_strUserName, m_strFullUserName, QLatin1String(roleName)));
    QString name;
    QString version;
    GetDisplayName(name);
    GetVersion(version);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Assay Name: %1, Version: %2").arg(name, version));
    return 0;
}
