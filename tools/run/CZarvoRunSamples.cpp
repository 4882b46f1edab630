/*
 * Reads the sample options from the command line and takes an engine through a series of
 * acquisitions into one session file and, when asked, one CSV file. Starts lists the protocols.
 * Open comes before the first of them; BeforeStart and AfterEnd stand on either side of each, with
 * Poll in between while it runs; Finish closes what Open opened. These steps share the session and
 * CSV handles, where 0 means not open, the running sample number, and the flag that a step has
 * been forced.
 */
#include "CZarvoRunSamples.h"

#include "CZarvoRun.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace
{
// Starts hands out this name, and BeforeStart and AfterEnd compare theirs with it: a protocol
// counts as a sample only when the text is exactly this.
const QString kSampling = QStringLiteral("Sampling Protocol");
const QString kAdjust = QStringLiteral("Adjust Settings Protocol");
// Free space the operator is asked for before a sample, as the module programs test it.
constexpr int kMinimumMB = 10;
} // namespace

void CZarvoRunSamples::AddOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("samples"),
                      QStringLiteral("Blue-laser builds: acquire this many samples with the \"Sampling Protocol\" into "
                                     "--session and --csv, each until the recording has played."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("adjust"), QStringLiteral("With --samples: run the \"Adjust Settings Protocol\" first.")});
    parser.addOption({QStringLiteral("speed"), QStringLiteral("With --samples: the capillary run speed."),
                      QStringLiteral("n")});
    // The default lets ReadOptions check the answer without first asking whether the option was
    // given.
    parser.addOption({QStringLiteral("file-error"),
                      QStringLiteral("The operator's answer to a file-write error: retry (after freeing the disk) or "
                                     "close."),
                      QStringLiteral("retry|close"), QStringLiteral("close")});
    parser.addOption({QStringLiteral("cluster"),
                      QStringLiteral("With --samples: the viability build's automatic analysis after each sample, "
                                     "before its result row.")});
    parser.addOption({QStringLiteral("lot"), QStringLiteral("With --samples: the viability build's reagent lot."),
                      QStringLiteral("text")});
    parser.addOption({QStringLiteral("expiry"),
                      QStringLiteral("With --samples: the viability build's reagent expiration date."),
                      QStringLiteral("text")});
}

// Stops at the first bad option, so the options may be partly filled when a text comes back.
// Without --samples the count keeps the value it came with, which the last check relies on.
QString CZarvoRunSamples::ReadOptions(const QCommandLineParser& parser, Options& options)
{
    bool ok = true;
    if (parser.isSet(QStringLiteral("samples")))
    {
        options.samples = parser.value(QStringLiteral("samples")).toInt(&ok);
        // toInt gives 0 for a text that is no number, so "abc", "0" and "-2" all end here.
        if (!ok || options.samples < 1)
            return QStringLiteral("--samples needs a count");
        if (!parser.isSet(QStringLiteral("session")))
            return QStringLiteral("--samples needs --session");
        // The path is made absolute so that a later change of the working directory does not move
        // the file; BeforeStart also takes the folder for its disk test from it.
        options.session = QFileInfo(parser.value(QStringLiteral("session"))).absoluteFilePath();
        if (parser.isSet(QStringLiteral("csv")))
            options.csv = QFileInfo(parser.value(QStringLiteral("csv"))).absoluteFilePath();
    }
    options.adjust = parser.isSet(QStringLiteral("adjust"));
    if (parser.isSet(QStringLiteral("speed")))
    {
        // A speed of 0 reads well but acts like a missing option, since Open only sets a speed
        // that is not 0.
        options.speed = parser.value(QStringLiteral("speed")).toInt(&ok);
        if (!ok)
            return QStringLiteral("--speed needs a number");
    }
    const QString answer = parser.value(QStringLiteral("file-error"));
    if (answer != QLatin1String("retry") && answer != QLatin1String("close"))
        return QStringLiteral("--file-error is retry or close");
    options.retryFileErrors = answer == QLatin1String("retry");
    options.cluster = parser.isSet(QStringLiteral("cluster"));
    // Whether the lot was given is kept apart from its text, so that an empty lot given on purpose
    // still reaches the engine. The expiry works the same way.
    options.lotGiven = parser.isSet(QStringLiteral("lot"));
    options.lot = parser.value(QStringLiteral("lot"));
    options.expiryGiven = parser.isSet(QStringLiteral("expiry"));
    options.expiry = parser.value(QStringLiteral("expiry"));
    if ((options.cluster || options.lotGiven || options.expiryGiven) && options.samples == 0)
        return QStringLiteral("--cluster, --lot and --expiry need --samples");
    return QString();
}

CZarvoRunSamples::CZarvoRunSamples(CZarvoRun& run, const Options& options, qint64 recordingFrames)
    : m_run(run), m_options(options), m_llRecordingFrames(recordingFrames)
{
}

// With --adjust and --samples 3 the list has four entries: the adjust protocol once, then the
// sampling protocol three times.
QStringList CZarvoRunSamples::Starts() const
{
    QStringList starts;
    if (m_options.adjust)
        starts << kAdjust;
    for (int i = 0; i < m_options.samples; ++i)
        starts << kSampling;
    return starts;
}

// Returns at the first failure and leaves open what was opened before it: when the CSV file fails,
// the session is still held in m_session and Finish has to close it.
QString CZarvoRunSamples::Open()
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    // The engine's answer is only printed; the run goes on whatever it is.
    if (m_options.speed != 0)
        m_run.Line(QStringLiteral("capillary run speed %1: %2")
                       .arg(m_options.speed)
                       .arg(f.ZarvoAssayEngine_SetCapillaryRunSpeed(engine, m_options.speed)));
    // Mode 3 appends, creating the file: its close rewrites it with the session's log in front. A file that
    // is not a session of this assay is refused by the library and left as it is.
    m_session = f.ZarvoAssayEngine_OpenFCSSession(engine, QFile::encodeName(m_options.session).constData(), 3, false, false);
    if (m_session == 0 || m_session == -1)
    {
        // Finish takes every handle but 0 for an open session, so a -1 must not stay here.
        m_session = 0;
        return QFileInfo::exists(m_options.session)
                   ? QStringLiteral("the session %1 could not be opened: it is not a session of this assay")
                         .arg(m_options.session)
                   : QStringLiteral("the session %1 could not be opened").arg(m_options.session);
    }
    // Samples added to a session go on from its last: their numbers and IDs follow the data sets it holds.
    m_nSample = std::max(0, int(f.ZarvoFCSSession_GetNumDatasets(m_session)));
    m_run.Line(QStringLiteral("session %1 opened, recording of %2 frames").arg(m_options.session).arg(m_llRecordingFrames));
    if (!m_options.csv.isEmpty())
    {
        // An existing result file gets the new rows after its own (update), a new one is made.
        const int mode = QFileInfo::exists(m_options.csv) ? 2 : 0;
        m_csv = f.ZarvoAssayEngine_OpenCSVFile(engine, QFile::encodeName(m_options.csv).constData(), mode);
        if (m_csv == 0 || m_csv == -1)
        {
            m_csv = 0;
            return QStringLiteral("the CSV file %1 could not be opened").arg(m_options.csv);
        }
        m_run.Line(QStringLiteral("csv %1 opened").arg(m_options.csv));
    }
    // These functions are null in the table when the build lacks them. The test comes before their
    // first use, and AfterEnd relies on it when it calls the clustering without asking again.
    if ((m_options.cluster && !f.ZarvoFerrowinClusteringAssayEngine_PerformClustering) ||
        ((m_options.lotGiven || m_options.expiryGiven) && !f.ZarvoFerrowinAssayEngine_SetReagentLotNumber))
        return QStringLiteral("the build has no automatic analysis or reagent data (--cluster, --lot, --expiry)");
    if (m_options.lotGiven)
        m_run.Line(QStringLiteral("reagent lot \"%1\": %2")
                       .arg(m_options.lot)
                       .arg(f.ZarvoFerrowinAssayEngine_SetReagentLotNumber(engine, m_options.lot.toLatin1().constData())));
    if (m_options.expiryGiven)
        m_run.Line(QStringLiteral("reagent expiry \"%1\": %2")
                       .arg(m_options.expiry)
                       .arg(f.ZarvoFerrowinAssayEngine_SetReagentExpirationDate(engine, m_options.expiry.toLatin1().constData())));
    return QString();
}

// The adjust protocol passes through here too, but uses up no sample number: it only gets the flag
// reset and the event repository cleared.
void CZarvoRunSamples::BeforeStart(const QString& protocol)
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    // Without this reset Poll would return at once in every acquisition after the first forced
    // one.
    m_bForced = false;
    if (protocol == kSampling)
    {
        // Counted up before use: a session that held 5 data sets when opened gives "Sample 6"
        // next, an empty one "Sample 1".
        ++m_nSample;
        const QByteArray id = QStringLiteral("Sample %1").arg(m_nSample).toLatin1();
        f.ZarvoAssayEngine_SetSampleID(engine, id.constData());
        f.ZarvoAssayEngine_SetSampleCounter(engine, m_nSample);
        int32_t freeMB = 0;
        // Space is measured where the session file lies. The result goes into the printed line
        // only and does not hold the start back.
        const QByteArray folder = QFile::encodeName(QFileInfo(m_options.session).absolutePath());
        const bool space = f.ZarvoUtility_IsMinimumDiskSpaceAvailable(folder.constData(), kMinimumMB, &freeMB);
        m_run.Line(QStringLiteral("sample %1 id \"%2\" disk space %3").arg(m_nSample).arg(QString::fromLatin1(id)).arg(space ? 1 : 0));
    }
    f.ZarvoAssayEngine_ClearEventRepository(engine);
}

// Can be called as often as the caller likes, since the flag lets one step through for each start.
// Without a recording length or a protocol handle nothing is forced.
void CZarvoRunSamples::Poll(intptr_t protocol)
{
    if (m_bForced || m_llRecordingFrames <= 0 || !protocol)
        return;
    const ZarvoLoader::Functions& f = m_run.Api();
    const qint64 readings = f.ZarvoAssayEngine_GetNumOfReadings(m_run.Engine());
    // A recording played anew by each acquisition is whole once all its frames are read (then only its quiet
    // tail follows). One that plays on from where the last acquisition stopped and loops (playback) holds
    // every cell once in as many frames, from wherever it stands.
    const bool whole = readings >= m_llRecordingFrames;
    // With a recording of 5000 frames, 4999 readings still wait and 5000 are enough, provided the
    // status is 1. With any other status the flag stays unset, so a later call tests again.
    if (!whole || f.ZarvoProtocol_GetStatus(protocol) != 1)
        return;
    // Set whatever NextStep answers, so the step is asked for once per start.
    m_bForced = true;
    m_run.Line(QStringLiteral("recording played: readings %1, next step %2").arg(readings).arg(f.ZarvoProtocol_NextStep(protocol)));
}

void CZarvoRunSamples::AfterEnd(const QString& protocol)
{
    if (protocol != kSampling)
        return;
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    // Both counts are taken before the append and the analysis, so the printed line gives them as
    // the acquisition left them.
    const int events = f.Zarvo13_GetNumEvents(engine);
    const int readings = f.ZarvoAssayEngine_GetNumOfReadings(engine);
    const int appended = f.ZarvoAssayEngine_AppendFCSDataset(engine, m_session);
    // The analysis has to run before the CSV row is appended for the row to hold its results.
    // Since C++17 the chained calls are evaluated from left to right, so the status is read after
    // the clustering.
    if (m_options.cluster)
        m_run.Line(QStringLiteral("sample %1 clustering %2 status %3")
                       .arg(m_nSample)
                       .arg(f.ZarvoFerrowinClusteringAssayEngine_PerformClustering(engine))
                       .arg(f.ZarvoFerrowinClusteringAssayEngine_GetRCSAnalysisStatus(engine)));
    // Without a CSV file the engine is not asked, and the row is printed as -1.
    const int row = m_csv ? f.ZarvoAssayEngine_AppendCSVDataset(engine, m_csv) : -1;
    m_run.Line(QStringLiteral("sample %1 events %2 readings %3 append %4 csv %5")
                   .arg(m_nSample)
                   .arg(events)
                   .arg(readings)
                   .arg(appended)
                   .arg(row));
    m_run.ReportConcentration(m_nSample, events);
}

// The status of the CSV file's close is only printed, while that of the session decides the
// result. Both handles end as 0, so a second call closes nothing and returns the text that no
// session was opened.
QString CZarvoRunSamples::Finish()
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    if (m_csv)
        m_run.Line(QStringLiteral("csv closed: %1").arg(f.ZarvoAssayEngine_CloseCSVFile(engine, m_csv)));
    m_csv = 0;
    if (!m_session)
        return QStringLiteral("no session was opened");
    // Asked before the close, because the handle is not to be used after it.
    const int datasets = f.ZarvoFCSSession_GetNumDatasets(m_session);
    const int closed = f.ZarvoAssayEngine_CloseFCSSession(engine, m_session, nullptr);
    m_session = 0;
    m_run.Line(QStringLiteral("session %1 data sets %2 closed: %3").arg(m_options.session).arg(datasets).arg(closed));
    return closed == 0 ? QString() : QStringLiteral("the session was not closed (%1)").arg(closed);
}

// The retries are counted over the object's whole life, not per sample: with "retry" the first
// three errors free the disk and return true, the fourth returns false. The disk is freed before
// the answer, so that the repeated write can find room.
bool CZarvoRunSamples::AnswerFileWriteError()
{
    if (!m_options.retryFileErrors || m_nRetries >= kRetries)
        return false;
    ++m_nRetries;
    m_run.FreeDisk();
    return true;
}
