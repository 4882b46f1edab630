/*
 * Plays the operator and the host for an instrument check of three replicates. The call-backs note
 * event counts and requests, Poll turns them into protocol steps and acquisition times, and Finish
 * uses both for the time windows, the history row and the printed summary. PrepareInstrument comes
 * before the engine exists, PrepareEngine after it, and Finish last, since it needs the history
 * handle and path that PrepareEngine stored. Replicates count from 0 in the arrays and from 1 in
 * file names and messages.
 */
#include "CZarvoRunCheck.h"

#include "CZarvoRun.h"

#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// Steps of the check's sampling protocol that open and close each replicate's acquisition.
constexpr int kAcquiringSteps[3] = {5, 14, 23};
// Both step arrays and kTimeWindows share the replicate as index: the first replicate acquires
// from step 5 to step 6, the second from 14 to 15. A change to the protocol's steps has to be
// followed here, or the windows keep their initial 0.
constexpr int kAcquiredSteps[3] = {6, 15, 24};
// These names are how the engine finds the regions in Finish, so they must match its own spelling.
const char* const kTimeWindows[3] = {"Replicate 1 Time Window", "Replicate 2 Time Window",
                                     "Replicate 3 Time Window"};
} // namespace

CZarvoRunCheck::CZarvoRunCheck(CZarvoRun& run, const Options& options) : m_run(run), m_options(options) {}

void CZarvoRunCheck::Callback(const char* name)
{
    m_Callbacks << QLatin1String(name);
}

QString CZarvoRunCheck::PrepareInstrument(QString& recording)
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const QString samples = ZarvoSystem::SamplesFolder();
    if (!QDir().mkpath(samples))
        return QStringLiteral("cannot create %1").arg(samples);
    // A calibrated instrument, unless the Samples folder brings its own settings.
    const QString settings = samples + QStringLiteral("/EEPROM.txt");
    // Settings already in the folder are kept. They have to exist before the bead heights are read
    // from them below.
    if (!QFileInfo::exists(settings) &&
        f.ZarvoCheck_WritePlaybackSettings(QFile::encodeName(settings).constData()) != 0)
        return QStringLiteral("cannot write %1").arg(settings);
    if (recording.isEmpty())
        recording = samples + QStringLiteral("/Beads.RAW");
    // An existing recording is played as it is; only a missing one is generated.
    if (QFileInfo::exists(recording))
        return QString();
    float heights[14] = {};
    if (f.ZarvoCheck_GetBeadHeights(QFile::encodeName(settings).constData(), heights, 14) != 0)
        return QStringLiteral("the build gives no bead heights");
    ZarvoRawGenerator::Population beads;
    beads.name = QStringLiteral("Beads");
    const QStringList names = ZarvoRawFormat::ChannelNames(9);
    // A channel whose height is 0 or less gets no entry in the bead population.
    for (int raw = 0; raw < 14; ++raw)
        if (heights[raw] > 0.0f)
            beads.medianHeights.insert(names.value(raw), heights[raw]);
    ZarvoRawGenerator::Options options;
    options.channels = 14;
    options.rate = 40000;
    options.pulses = 2000;
    options.eventRate = 100.0;
    options.populations = {beads};
    QString error;
    if (!ZarvoRawGenerator::WriteFiles(options, recording, QString(), nullptr, &error))
        return error;
    return QString();
}

void CZarvoRunCheck::AddBeadOptions(QCommandLineParser& parser)
{
    // The defaults come from a default-made Options, so the help text and the struct cannot drift
    // apart. The parser returns them for an option that is not given.
    const Options defaults;
    parser.addOptions({{QStringLiteral("bead-lot"), QStringLiteral("Check: bead lot number."), QStringLiteral("text"),
                        defaults.beadLot},
                       {QStringLiteral("bead-expiry"), QStringLiteral("Check: bead expiration date."),
                        QStringLiteral("text"), defaults.beadExpirationDate},
                       {QStringLiteral("expected"), QStringLiteral("Check: expected particles/mL."), QStringLiteral("n"),
                        QString::number(defaults.expectedParticles)}});
}

QString CZarvoRunCheck::ReadBeadOptions(const QCommandLineParser& parser, Options& options)
{
    options.beadLot = parser.value(QStringLiteral("bead-lot"));
    options.beadExpirationDate = parser.value(QStringLiteral("bead-expiry"));
    bool ok = false;
    options.expectedParticles = parser.value(QStringLiteral("expected")).toInt(&ok);
    // 0 is accepted; "-5" and "many" are refused. By then the options already hold the values
    // read, so a caller must not use them after an error.
    if (!ok || options.expectedParticles < 0)
        return QStringLiteral("--expected needs a count");
    return QString();
}

QString CZarvoRunCheck::PrepareEngine()
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    char path[4096] = "";
    f.ZarvoCheckAssayEngine_GetHistoryFilePath(engine, path, sizeof path);
    // Kept before the file is opened, because the error below names it and ReplicateFile derives
    // its folder from it.
    m_strHistoryPath = QString::fromLocal8Bit(path);
    bool refused = false;
    m_history = f.ZarvoCheckAssayEngine_GetHistoryCSVFile(engine, &refused);
    if (!m_history)
        return QStringLiteral("The check history %1 cannot be opened.").arg(m_strHistoryPath);
    f.ZarvoCheckAssayEngine_SetBeadLotNumber(engine, m_options.beadLot.toLatin1().constData());
    f.ZarvoCheckAssayEngine_SetBeadExpirationDate(engine, m_options.beadExpirationDate.toLatin1().constData());
    f.ZarvoCheckAssayEngine_SetExpectedParticles(engine, m_options.expectedParticles);
    return QString();
}

// Answers at once through the references: the row is 0 and the column the one from the options.
void CZarvoRunCheck::PromptTubes(long& row, long& column)
{
    Callback("PromptZarvoCheckTubes");
    row = 0;
    column = m_options.tubeColumn;
}

void CZarvoRunCheck::StartSampling(intptr_t protocol)
{
    Callback("StartSampling");
    m_sampling = protocol;
    // Emptied so that the event counts and acquisition times noted later start from this run
    // alone.
    m_run.Api().ZarvoAssayEngine_ClearEventRepository(m_run.Engine());
}

void CZarvoRunCheck::StartingNextReplicate()
{
    Callback("StartingNextReplicate");
    // Stores the running total of events, not the replicate's own count; Finish takes the
    // differences. The bound keeps a further call-back from writing past the three entries.
    if (m_nReplicatesEnded < 3)
        m_anReplicateEnds[static_cast<size_t>(m_nReplicatesEnded++)] =
            m_run.Api().Zarvo13_GetNumEvents(m_run.Engine());
    // The next tube is on the tray: the operator goes on.
    m_bNextStepRequested = true;
}

// The last replicate has no next one to announce it, so its running total is taken here.
void CZarvoRunCheck::SamplingRunComplete()
{
    Callback("SamplingRunComplete");
    if (m_nReplicatesEnded < 3)
        m_anReplicateEnds[static_cast<size_t>(m_nReplicatesEnded++)] =
            m_run.Api().Zarvo13_GetNumEvents(m_run.Engine());
}

double CZarvoRunCheck::RepositoryTime() const
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const double readings = f.ZarvoAssayEngine_GetNumOfReadings(m_run.Engine());
    const int rate = f.ZarvoRunDriverDriverTivan_GetRawDataRate(m_run.Driver());
    // Gives seconds when the engine's time axis is in seconds, else plain readings, so that the
    // windows use the same unit as the axis. 400000 readings at a rate of 40000 give 10 s. A rate
    // of 0 falls back to readings instead of dividing by it.
    return f.ZarvoCheckAssayEngine_IsTimeInSeconds(m_run.Engine()) && rate > 0 ? readings / rate : readings;
}

// The host shows each replicate's acquisition as its time window: where "Acquiring..." began and ended.
void CZarvoRunCheck::Poll()
{
    if (!m_sampling)
        return;
    const ZarvoLoader::Functions& f = m_run.Api();
    const int step = f.ZarvoProtocol_GetStepNumber(m_sampling);
    // Times are taken only on the pass that first sees a step, so a step that lasts many passes
    // does not move its window. Poll has to run often enough to see the acquiring and acquired
    // steps while they are current.
    if (step != m_nLastSamplingStep)
    {
        m_nLastSamplingStep = step;
        for (int r = 0; r < 3; ++r)
        {
            if (step == kAcquiringSteps[r])
                m_adWindowStart[static_cast<size_t>(r)] = RepositoryTime();
            if (step == kAcquiredSteps[r])
                m_adWindowEnd[static_cast<size_t>(r)] = RepositoryTime();
        }
    }
    if (m_bNextStepRequested)
    {
        // Cleared before the call, so a request raised while NextStep runs is kept for the next
        // pass. Going on from here also keeps NextStep out of the call-back that asked for it.
        m_bNextStepRequested = false;
        f.ZarvoProtocol_NextStep(m_sampling);
    }
}

QString CZarvoRunCheck::ReplicateFile(int replicate) const
{
    // Empty until PrepareEngine has stored the path. The replicates lie beside the history file:
    // /data/History.csv gives /data/Replicate1.CHK.FCS.
    if (m_strHistoryPath.isEmpty())
        return QString();
    return QFileInfo(m_strHistoryPath).absolutePath() + QStringLiteral("/Replicate%1.CHK.FCS").arg(replicate);
}

// Why a file was not written, in the words the tool prints: "disk full" when the disk had no room.
QString CZarvoRunCheck::Reason(const QString& reported) const
{
    const qint64 free = ZarvoSystem::FreeBytes(QFileInfo(m_strHistoryPath).absolutePath());
    // Less than 1 MiB free counts as full, even if the reported text does not mention the disk. A
    // negative figure is not taken as a full disk.
    if (reported.contains(QLatin1String("disk"), Qt::CaseInsensitive) || (free >= 0 && free < (qint64(1) << 20)))
        return QStringLiteral("disk full");
    // Only the first line is kept, without its marker: "ERROR::Cannot write" followed by more
    // lines becomes "Cannot write".
    const QString logged = reported.section(QLatin1Char('\n'), 0, 0).remove(QLatin1String("ERROR::")).trimmed();
    return logged.isEmpty() ? QStringLiteral("the file could not be written") : logged;
}

// Checks the replicate files before completed, so that a failed save is reported with its reason
// rather than as an unfinished check. After that the order matters: windows, gates, history row,
// closing the history, service log.
QString CZarvoRunCheck::Finish(bool completed)
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    // Each replicate's data set was written during the run; one that is missing was not saved.
    for (int r = 1; r <= 3; ++r)
    {
        const QString file = ReplicateFile(r);
        if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
            return QStringLiteral("Replicate %1 was not saved to %2: %3").arg(r).arg(file, Reason(m_strWriteError));
    }
    if (!completed)
        return QStringLiteral("the check did not complete (call-backs: %1)").arg(m_Callbacks.join(QStringLiteral(", ")));
    // The upper bound goes before the lower one in this call, hence the end of the window before
    // its start.
    for (int r = 0; r < 3; ++r)
        if (f.ChangeRegion_SetUpperLowerBound(engine, kTimeWindows[r], static_cast<float>(m_adWindowEnd[static_cast<size_t>(r)]),
                                              static_cast<float>(m_adWindowStart[static_cast<size_t>(r)])) != 0)
            return QStringLiteral("The time window of replicate %1 is missing.").arg(r + 1);
    // The gates are evaluated again after the windows have moved and before the row is appended,
    // so the row does not rest on the old windows.
    f.ReEvaluateAllActiveGates(engine);
    // An earlier message must not be given as the reason for a failed history row.
    m_strWriteError.clear();
    if (const int result = f.ZarvoAssayEngine_AppendCSVDataset(engine, m_history); result != 0)
        return QStringLiteral("The history row was not written to %1 (%2): %3")
            .arg(m_strHistoryPath)
            .arg(result)
            .arg(Reason(m_strWriteError));
    f.ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, m_history);
    m_history = 0;
    if (!m_options.serviceLogPath.isEmpty())
        if (const int result = f.ZarvoCheckAssayEngine_ExportServiceLog(engine, QFile::encodeName(m_options.serviceLogPath).constData());
            result != 0)
            return QStringLiteral("The service log was not exported (%1).").arg(result);
    // Turns running totals into counts per replicate: totals of 2000, 4100 and 6000 print as 2000,
    // 2100 and 1900 events.
    int previous = 0;
    for (int r = 1; r <= 3; ++r)
    {
        const int end = m_anReplicateEnds[static_cast<size_t>(r - 1)];
        m_run.Line(QStringLiteral("Replicate %1: %2 (%3 events)").arg(r).arg(ReplicateFile(r)).arg(end - previous));
        previous = end;
    }
    m_run.Line(QStringLiteral("Events in the repository: %1").arg(f.Zarvo13_GetNumEvents(engine)));
    m_run.Line(QStringLiteral("Call-backs: %1").arg(m_Callbacks.join(QStringLiteral(", "))));
    m_run.Line(QStringLiteral("History file: %1").arg(m_strHistoryPath));
    m_run.Line(QStringLiteral("Service log: %1").arg(m_options.serviceLogPath));
    return QString();
}
