/*
 * Runs the clean-and-shutdown program as an assay engine, with a clean log and a CSV history of
 * its runs. Initialize sets the log paths, opens the log, records user and version and switches
 * the lasers off. PrepareProtocols then chooses the protocols by the connected instrument. The
 * history is opened afresh for each append, export or read, so it does not depend on the log being
 * open, only on the path that Initialize sets.
 */
#include "CZarvoCleanShutdownAssayEngine.h"

#include "CZarvoBackflushOnly.h"
#include "CZarvoCleanShutdownSequencerProtocol.h"
#include "CZarvoCleanShutdownVimo2Protocol.h"
#include "CZarvoCleaningCycleProtocol.h"
#include "CZarvoCleaningProtocol.h"
#include "CZarvoCleaningSubProtocol.h"
#include "CZarvoSuperCleanProtocol.h"

#include "base/ZarvoAccessRights.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cstdio>
#include <memory>

CZarvoCleanShutdownAssayEngine::CZarvoCleanShutdownAssayEngine() = default;
CZarvoCleanShutdownAssayEngine::~CZarvoCleanShutdownAssayEngine() = default;

int CZarvoCleanShutdownAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Clean and Shutdown");
    return 0;
}

// An empty extension name: this engine gives none of its own.
int CZarvoCleanShutdownAssayEngine::GetExtName(QString& name)
{
    name.clear();
    return 0;
}

void CZarvoCleanShutdownAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

// A failing base ends the call at once. A log that cannot be opened only sets the result to 1, so
// the lasers are still switched off before the caller hears of it.
int CZarvoCleanShutdownAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    // A fresh installation has no Log folder yet: the cleaning program must still start and log.
    const QString folder = ZarvoSystem::LogFolder();
    QDir().mkpath(folder);
    m_strCleanLogPath = folder + QStringLiteral("/ZarvoCleanLog.txt");
    m_strHistoryPath = folder + QStringLiteral("/ZarvoCleanHistoryLog.csv");

    int result = 0;
    auto log = std::make_unique<QFile>(m_strCleanLogPath);
    if (log->open(QIODevice::ReadWrite))
    {
        log->seek(0);
        // Handed over before the first entry, so that AddLogEntry finds an open file.
        m_pLogFile = std::move(log);
        AddLogEntry(ZarvoLogStatus, QStringLiteral("Zarvo Clean assay module launched"));
        const int right = GetAccessRights();
        const char* rightName = right == 1 ? "User" : right == 2 ? "Supervisor" : right == 3 ? "Administrator" : "None";
        QString login;
        QString fullName;
        GetCurrentUserInfo(login, fullName);
        // The three-argument form of arg fills the places in one pass, so a percent sign in a user
        // name is not taken for a placeholder. The line is cut to 255 characters.
        AddLogEntry(ZarvoLogStatus, QStringLiteral("User: %1, Fullname: %2, Access Rights: %3")
                                        .arg(login, fullName, QLatin1String(rightName))
                                        .left(255));
        QString display;
        QString version;
        GetDisplayName(display);
        GetVersion(version);
        AddLogEntry(ZarvoLogStatus, QStringLiteral("Assay Name: %1, Version: %2").arg(display, version));
    }
    else
    {
        // The log itself is what failed, so the reason goes to the error stream.
        std::fprintf(stderr, "ERROR : the clean log %s cannot be opened: %s\n", qPrintable(m_strCleanLogPath),
                     qPrintable(log->errorString()));
        result = 1;
    }
    if (CZarvoRunDriver* run = driver->GetRunDriver())
    {
        if (run->IsRedLaserAvailable())
            run->SetLaserLineState(1, false);
        if (run->IsVioletLaserAvailable())
            run->SetLaserLineState(2, false);
        run->SetLaserLineState(0, false);
    }
    return result;
}

int CZarvoCleanShutdownAssayEngine::Shutdown()
{
    if (m_pLogFile)
        m_pLogFile->close();
    m_pLogFile.reset();
    return CZarvoAssayEngine::Shutdown();
}

// A line the base could not write is repeated on the error stream with the log's path, and the
// base's result is passed on.
int CZarvoCleanShutdownAssayEngine::AddLogEntry(EZarvoLogType type, const QString& text)
{
    const int result = CZarvoAssayEngine::AddLogEntry(type, text);
    if (result != 0)
        std::fprintf(stderr, "ERROR : the clean log line \"%s\" was not written to %s\n", qPrintable(text),
                     qPrintable(m_strCleanLogPath));
    return result;
}

int CZarvoCleanShutdownAssayEngine::PrepareProtocols()
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    CZarvoRunDriver* run = GetRunDriver();
    // A Vimo2 instrument gets a single protocol. Any other instrument, or no run driver at all,
    // gets the sequencer and the six cleaning protocols.
    if (run && run->IsConnectedToVimo2Instrument())
    {
        protocols.push_back(std::make_unique<CZarvoCleanShutdownVimo2Protocol>());
    }
    else
    {
        protocols.push_back(std::make_unique<CZarvoCleanShutdownSequencerProtocol>());
        protocols.push_back(std::make_unique<CZarvoQuickCleanProtocolTivan96>());
        protocols.push_back(std::make_unique<CZarvoCleaningCycleProtocol>());
        protocols.push_back(std::make_unique<CZarvoBackflushOnly>());
        protocols.push_back(std::make_unique<CZarvoCleaningProtocol>());
        protocols.push_back(std::make_unique<CZarvoCleaningSubProtocol>());
        protocols.push_back(std::make_unique<CZarvoSuperCleanProtocol>());
    }
    for (std::unique_ptr<CZarvoProtocol>& protocol : protocols)
    {
        protocol->Create(this);
        // From here m_vecProtocols holds the object as a raw pointer, and the local list no longer
        // frees it.
        m_vecProtocols.push_back(protocol.release());
    }
    m_bLasersOff = false;
    return 0;
}

void CZarvoCleanShutdownAssayEngine::SetParkingLocation(int row, int column)
{
    m_nParkingRow = row;
    m_nParkingColumn = column;
}

// Adds one line to the history and returns whether it was written in full; a failure is also put
// in the clean log.
bool CZarvoCleanShutdownAssayEngine::AppendHistory(const QString& status)
{
    QString login;
    QString fullName;
    GetCurrentUserInfo(login, fullName);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(ZarvoClock::WallSeconds());
    // The C locale keeps month names English on every system. The stamp contains a comma of its
    // own, so three values fill the four columns User, Date, Time and Status.
    const QString stamp = QLocale::c().toString(now, QStringLiteral("dd-MMM-yyyy, hh:mm:ss")).toUpper();
    QFile file(m_strHistoryPath);
    QByteArray text;
    bool written = !m_strHistoryPath.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (written)
    {
        // The heading is written only into an empty file, together with its first line.
        if (file.size() == 0)
            text = "User, Date, Time, Status\r\n";
        text += QStringLiteral("%1, %2, %3\r\n").arg(login, stamp, status).toLatin1();
        written = file.write(text) == text.size() && file.flush();
    }
    if (!written)
        AddLogEntry(ZarvoLogError, QStringLiteral("The clean history line \"%1\" was not written to %2: %3")
                                       .arg(status, m_strHistoryPath, file.errorString()));
    return written;
}

// Returns 1 for an empty target name, an unreadable history or a failed write. An empty history is
// still exported, as an empty file with result 0.
int CZarvoCleanShutdownAssayEngine::ExportHistoryLog(const QString& fileName)
{
    QFile history(m_strHistoryPath);
    if (m_strHistoryPath.isEmpty() || fileName.isEmpty() || !history.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray content = history.readAll();
    // The copy replaces the user's file only once it is whole.
    QSaveFile copy(fileName);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(content) != content.size())
        return 1;
    return ZarvoSystem::CommitWhole(copy) ? 0 : 1;
}

// Returns false for an empty history as well as an unreadable one. The content stays untouched
// when the file cannot be opened but is replaced when it is empty.
bool CZarvoCleanShutdownAssayEngine::GetHistoryContent(QByteArray& content) const
{
    QFile history(m_strHistoryPath);
    if (m_strHistoryPath.isEmpty() || !history.open(QIODevice::ReadOnly))
        return false;
    content = history.readAll();
    return !content.isEmpty();
}
