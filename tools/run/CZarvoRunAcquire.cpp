/*
 * Sets up the acquisition of the given wells, follows their samples and stores the data sets.
 * PrepareEngine hands the engine a worklist and starts it. NewSession then opens the session that
 * SamplingRunComplete appends each sample to and Finish closes. In between, SampleInfo and
 * StartSampling leave the target count and the protocol handle that Poll works from: Poll compares
 * the engine's counts with them and moves the protocol to its next step. Finish needs the session
 * still open, as the CSV is exported from it.
 */
#include "CZarvoRunAcquire.h"

#include "CZarvoRun.h"

#include "sim/instruments/CZarvoRunWellSource.h"

#include "platform/ZarvoSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

CZarvoRunAcquire::CZarvoRunAcquire(CZarvoRun& run, const Options& options) : m_run(run), m_options(options) {}

bool CZarvoRunAcquire::ParseWell(const QString& name, int& row, int& column)
{
    return CZarvoRunWellSource::ParseWell(name, row, column);
}

// Gives the refusal text when the session or the CSV file already exists, and an empty text when
// the run may go on. Appending or an explicit mode, 0 included, skips the test, and an empty path
// is passed over.
QString CZarvoRunAcquire::ReplacesWithout(const Options& options)
{
    if (options.append || options.mode >= 0)
        return QString();
    for (const QString& path : {options.session, options.csv})
        if (!path.isEmpty() && QFileInfo::exists(path))
            return QStringLiteral("%1 exists: --append adds to the session, or name a new file").arg(path);
    return QString();
}

QString CZarvoRunAcquire::PrepareEngine()
{
    // Refused before the engine is touched, so nothing is acquired that could not be stored.
    // NewSession asks again, because it is the place that opens the file.
    if (const QString refused = ReplacesWithout(m_options); !refused.isEmpty())
        return refused;
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    // A negative channel leaves the engine's own setting alone; the call is then not made at all.
    if (m_options.areaWidthChannel >= 0 &&
        f.ZarvoAssayEngine_SetChannelForAreaWidthCalc(engine, m_options.areaWidthChannel) != 0)
        return QStringLiteral("the area/width channel %1 was refused").arg(m_options.areaWidthChannel);
    if (f.CreateWorklist(engine) != 0)
        return QStringLiteral("no worklist could be made");
    ZarvoWorklistProperties properties;
    std::memset(&properties, 0, sizeof properties);
    std::strcpy(properties.worklistName, "zarvo_run wells");
    properties.docVersion = 2;
    properties.maxAllowedTimeAfterMix = 500;
    if (f.SetWorklistProperties(engine, &properties) != 0)
        return QStringLiteral("the worklist properties were refused");
    for (const QString& name : m_options.wells)
    {
        int row = 0;
        int column = 0;
        if (!ParseWell(name, row, column))
            return QStringLiteral("%1 is no well").arg(name);
        // Zeroed first, so fields not set below go to the engine as 0 rather than as stack
        // contents.
        ZarvoContainerProperties well;
        std::memset(&well, 0, sizeof well);
        well.row = static_cast<int16_t>(row);
        well.column = static_cast<int16_t>(column);
        const QByteArray id = QStringLiteral("Well %1").arg(name.trimmed().toUpper()).toLatin1();
        // At most size - 1 bytes are copied into the zeroed field, so the ID stays terminated
        // however long the name is. A name typed as " a1 " becomes "Well A1".
        std::strncpy(well.sampleID, id.constData(), sizeof well.sampleID - 1);
        well.acquisitionState = 1;
        well.numReplicates = 1;
        well.eventsToAcquire = m_options.eventsToAcquire;
        well.dilutionFactor = 1.0f;
        well.originalVolume = 1.0f;
        if (f.SetContainerProperties(engine, &well) != 0)
            return QStringLiteral("well %1 was refused").arg(name);
    }
    // Comes after the loop, so the worklist is marked loaded and started only once every well has
    // been accepted.
    if (f.SetWorklistLoaded(engine, true) != 0 || f.StartLoadedWorklist(engine) != 0)
        return QStringLiteral("the worklist could not be started");
    return QString();
}

// Gives false when no session is wanted, when a file would be replaced, or when the open fails.
// Both out pointers may be null. The CSV handle is answered with 0, since Finish writes that file
// itself.
bool CZarvoRunAcquire::NewSession(intptr_t* session, intptr_t* csv)
{
    if (m_options.session.isEmpty())
        return false;
    if (!ReplacesWithout(m_options).isEmpty())
        return false;
    // An explicit mode wins over --append: mode 1 with --append opens with 1, --append alone with
    // 3, neither with 0.
    const int mode = m_options.mode >= 0 ? m_options.mode : m_options.append ? 3 : 0;
    m_session = m_run.Api().ZarvoAssayEngine_OpenFCSSession(m_run.Engine(), QFile::encodeName(m_options.session).constData(),
                                                            mode, false, false);
    if (m_session == 0 || m_session == -1)
    {
        // Both failure values become 0, because the other methods test the handle as a truth value
        // and -1 would pass for an open session.
        m_session = 0;
        if (QFileInfo::exists(m_options.session))
            m_strOpenError =
                QStringLiteral("the session %1 could not be opened: it is not a session of this assay").arg(m_options.session);
        return false;
    }
    // The data sets already there, from which sample numbers go on and which Finish subtracts. A
    // negative answer counts as none.
    m_nDatasetsAtOpen = std::max(0, int(m_run.Api().ZarvoFCSSession_GetNumDatasets(m_session)));
    if (session)
        *session = m_session;
    if (csv)
        *csv = 0;
    return true;
}

void CZarvoRunAcquire::SampleInfo(long sample, const char* id, long events, float originalVolume, float dilution)
{
    // The module program's order: the counter first, then the ID of the sample it counts. An appended
    // session's samples go on from its last.
    const ZarvoLoader::Functions& f = m_run.Api();
    // m_nSamples counts finished samples, so it is one behind here: with 5 data sets at open and
    // one sample done, the next is 5 + 1 + 1 = 7. A session that opened empty uses the engine's
    // number.
    const long counter = m_nDatasetsAtOpen > 0 ? m_nDatasetsAtOpen + m_nSamples + 1 : sample;
    f.ZarvoAssayEngine_SetSampleCounter(m_run.Engine(), static_cast<int32_t>(counter));
    f.ZarvoAssayEngine_SetSampleID(m_run.Engine(), id ? id : "");
    f.ZarvoAssayEngine_SetDilutionFactor(m_run.Engine(), dilution);
    f.ZarvoAssayEngine_SetOriginalVolume(m_run.Engine(), originalVolume);
    // Stored even when 0, so that an earlier sample's target does not carry over; Poll ignores a
    // target of 0.
    m_lnTarget = events;
    if (events > 0)
        f.ZarvoAssayEngine_SetTerminationCountOnly(m_run.Engine(), static_cast<int32_t>(events));
}

void CZarvoRunAcquire::StartSampling(intptr_t protocol)
{
    m_sampling = protocol;
    m_run.Api().ZarvoAssayEngine_ClearEventRepository(m_run.Engine());
}

void CZarvoRunAcquire::StartAdjustSettings(intptr_t protocol)
{
    m_adjusting = protocol;
}

namespace
{
// Empty unless the protocol's status is 1 and its description can be read, so a comparison with a
// step name fails in those cases.
QString StepOf(const ZarvoLoader::Functions& f, intptr_t protocol)
{
    char text[256] = "";
    if (f.ZarvoProtocol_GetStatus(protocol) != 1 || f.ZarvoProtocol_GetStepDescription(protocol, text, sizeof text) != 0)
        return QString();
    return QString::fromLatin1(text);
}
} // namespace

void CZarvoRunAcquire::Poll()
{
    const ZarvoLoader::Functions& f = m_run.Api();
    // As a technician would, settings are taken once the control sample shows events: the detection's
    // baseline is tracked while the adjust-settings protocol acquires.
    constexpr int kEventsToAdjust = 200;
    if (m_adjusting && StepOf(f, m_adjusting) == QLatin1String("Adjust Settings...") &&
        f.Zarvo13_GetNumEvents(m_run.Engine()) >= kEventsToAdjust)
    {
        m_run.Line(QStringLiteral("settings adjusted: next step %1").arg(f.ZarvoProtocol_NextStep(m_adjusting)));
        // Dropping the handle makes sure the protocol is stepped on once, though Poll runs
        // repeatedly. The sampling branches do the same, and the first to act keeps the second
        // from stepping again.
        m_adjusting = 0;
    }
    if (m_sampling && m_lnTarget > 0 && StepOf(f, m_sampling) == QLatin1String("Acquiring...") &&
        f.Zarvo13_GetNumEvents(m_run.Engine()) >= m_lnTarget)
    {
        m_run.Line(QStringLiteral("events acquired: next step %1").arg(f.ZarvoProtocol_NextStep(m_sampling)));
        m_sampling = 0;
    }
    // A sample that has played the whole recording holds every pulse of it once; only its quiet end follows.
    if (m_sampling && m_llRecordingFrames > 0 && StepOf(f, m_sampling) == QLatin1String("Acquiring..."))
    {
        const qint64 readings = f.ZarvoAssayEngine_GetNumOfReadings(m_run.Engine());
        if (readings >= m_llRecordingFrames)
        {
            m_run.Line(QStringLiteral("recording played: readings %1, next step %2")
                           .arg(readings)
                           .arg(f.ZarvoProtocol_NextStep(m_sampling)));
            m_sampling = 0;
        }
    }
}

void CZarvoRunAcquire::SamplingRunComplete()
{
    const ZarvoLoader::Functions& f = m_run.Api();
    const int events = f.Zarvo13_GetNumEvents(m_run.Engine());
    // With no session open, -1 is printed as the append result; the sample is still counted and
    // its concentration reported.
    const int appended = m_session ? f.ZarvoAssayEngine_AppendFCSDataset(m_run.Engine(), m_session) : -1;
    ++m_nSamples;
    m_run.Line(QStringLiteral("sample %1 events %2 append %3").arg(m_nSamples).arg(events).arg(appended));
    m_run.ReportConcentration(m_nSamples, events);
}

void CZarvoRunAcquire::PauseResume(bool running)
{
    if (!running)
        m_bResumePending = true;
}

// Gives the first error met, in the order export, close, data set count; later steps still run
// after an earlier one has failed.
QString CZarvoRunAcquire::Finish()
{
    if (!m_session)
        return m_options.session.isEmpty()     ? QString()
               : m_strOpenError.isEmpty() ? QStringLiteral("no session was opened")
                                          : m_strOpenError;
    const ZarvoLoader::Functions& f = m_run.Api();
    const intptr_t engine = m_run.Engine();
    const int datasets = f.ZarvoFCSSession_GetNumDatasets(m_session);
    // The run's warnings and errors, for whoever reads a failure.
    char* problems = nullptr;
    f.ZarvoAssayEngine_GetAllLogEntries(engine, 4 | 8, &problems);
    if (problems)
    {
        for (const QString& line : QString::fromLatin1(problems).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            m_run.Line(QStringLiteral("logged %1").arg(line.trimmed()));
        f.FreeLogBuffer(problems);
    }
    m_run.Line(QStringLiteral("session %1 data sets %2").arg(m_options.session).arg(datasets));
    QString error;
    if (!m_options.csv.isEmpty())
    {
        // Exported beside the result file and renamed over it only when written: the session's rows, the
        // earlier ones of an appended session among them, replace the file an earlier run exported.
        // The suite's own shape for a file written beside its target (ZarvoSystem::kTemporaryInfix).
        QTemporaryFile beside(m_options.csv + QLatin1String(ZarvoSystem::kTemporaryInfix) +
                              QString(ZarvoSystem::kTemporaryUnique, QLatin1Char('X')));
        QString exportedTo;
        if (beside.open())
        {
            // The temporary file serves only to obtain an unused name; it is removed so that the
            // export creates the file itself. If it cannot be opened, the name stays empty and the
            // export counts as -1.
            exportedTo = beside.fileName();
            beside.close();
            beside.remove();
        }
        const int exported =
            exportedTo.isEmpty() ? -1
                                 : f.ZarvoAssayEngine_ExportToCSVFile(engine, m_session,
                                                                      QFile::encodeName(exportedTo).constData(), 0, nullptr);
        const bool placed =
            exported == 0 && std::rename(QFile::encodeName(exportedTo).constData(),
                                         QFile::encodeName(m_options.csv).constData()) == 0;
        if (!placed && !exportedTo.isEmpty())
            QFile::remove(exportedTo);
        // Prints 0 when the file is in place, -1 when the export worked but the rename did not,
        // and otherwise the export's own code.
        m_run.Line(QStringLiteral("csv %1 export %2").arg(m_options.csv).arg(placed ? 0 : exported == 0 ? -1 : exported));
        if (!placed)
            error = QStringLiteral("the CSV file was not exported (%1)")
                        .arg(exported != 0 ? QString::number(exported) : ZarvoSystem::WriteFailureReason(m_options.csv));
    }
    const int closed = f.ZarvoAssayEngine_CloseFCSSession(engine, m_session, QFile::encodeName(m_options.session).constData());
    m_session = 0;
    if (closed != 0 && error.isEmpty())
        error = QStringLiteral("the session was not closed (%1)").arg(closed);
    // Only this run's data sets are compared: 3 at open and 5 now match 2 wells.
    if (!m_options.wells.isEmpty() && datasets - m_nDatasetsAtOpen != m_options.wells.size() && error.isEmpty())
        error = QStringLiteral("%1 data sets for %2 wells").arg(datasets - m_nDatasetsAtOpen).arg(m_options.wells.size());
    return error;
}
