/*
 * Takes an instrument check through its three replicates, from the bead data to a history row that
 * is written and read back. Prepare resets the shared state and opens the history log, so it has
 * to come first. Poll, called repeatedly while a protocol runs, notes the ends of the first two
 * replicates and moves the sampling protocol on; AfterProtocol notes the third, turns the three
 * ends into time windows and records the run. Finish closes the log. The state is file-wide, so
 * one check can be followed at a time.
 */
#include "legacy/CZarvoLegacyCheckRun.h"

#include "CZarvoRunHost.h"
#include "Zarvo30Loader.h"

#include <QStringList>

#include <array>
#include <cstring>
#include <initializer_list>

namespace ZarvoLegacyCheckRun
{
namespace
{
using ZarvoRunHost::Print;

const ZarvoLegacyLoader::Functions* g_api = nullptr;
Options g_options;
// Handle of the open history log, 0 when none is open; set by Prepare, cleared by Finish.
intptr_t g_history = 0;
// The replicates' window ends in readings (the newest event's time at each acquisition's end).
std::array<float, 3> g_ends = {};
// Replicates taken so far, and so the index of the next one in g_ends. Acquired does not check it:
// its callers call at 0, 1 and 2 only, which keeps the index within the array.
int g_acquisitions = 0;
// Sampling step seen at the last poll, -1 while the protocol is not running.
int g_lastStep = -1;

// The newest event's time (readings); 0 without events.
float NewestTime(const ZarvoLegacyLoader::Functions& api, intptr_t engine)
{
    // The time column is looked up by name, and a missing column gives 0 just as an empty
    // repository does.
    const int events = api.Zarvo13_GetNumEvents(engine);
    const int time = api.Zarvo13_FindParameterNum(engine, "TimeMax");
    if (events <= 0 || time < 0)
        return 0.0f;
    const float* values = api.Zarvo13_GetEvent(engine, events - 1);
    return values ? values[time] : 0.0f;
}
void Acquired(const ZarvoLegacyLoader::Functions& api, intptr_t engine)
{
    // Stored before the counter moves on; the printed replicate number is the index plus 1.
    g_ends[size_t(g_acquisitions)] = NewestTime(api, engine);
    Print(QStringLiteral("replicate %1 acquired: %2 events, window end %3")
              .arg(g_acquisitions + 1)
              .arg(api.Zarvo13_GetNumEvents(engine))
              .arg(double(g_ends[size_t(g_acquisitions)]), 0, 'f', 1));
    ++g_acquisitions;
}

// A run record as printed: its leading floats, then its whole numbers in the record's order.
template <class Record>
QStringList RecordFields(const Record& record, int floats, std::initializer_list<int32_t> numbers)
{
    QStringList fields;
    // Reads the record as a float array, so its first members must be at least this many floats
    // without a gap. The whole numbers are passed by the caller instead.
    const float* values = reinterpret_cast<const float*>(&record);
    for (int i = 0; i < floats; ++i)
        fields << QString::number(double(values[i]), 'g', 9);
    for (int32_t v : numbers)
        fields << QString::number(v);
    return fields;
}
} // namespace

bool IsCheckFactory(const QString& factory)
{
    return factory.startsWith(QLatin1String("CreateZarvoCheck"));
}

QString Prepare(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const Options& options)
{
    g_api = &api;
    g_options = options;
    g_ends = {};
    g_acquisitions = 0;
    g_lastStep = -1;
    // Named copies keep the text alive for the calls that take its pointers.
    const QByteArray lot = options.beads.beadLot.toLatin1(), expiry = options.beads.beadExpirationDate.toLatin1();
    api.ZarvoCheckAssayEngine_SetBeadLotNumber(engine, lot.constData());
    api.ZarvoCheckAssayEngine_SetBeadExpirationDate(engine, expiry.constData());
    api.ZarvoCheckAssayEngine_SetExpectedParticles(engine, options.beads.expectedParticles);
    g_history = api.ZarvoCheckAssayEngine_OpenHistoryCSVFile(engine);
    Print(QStringLiteral("history log open %1, %2 runs")
              .arg(QLatin1String(g_history ? "made" : "failed"))
              .arg(g_history ? api.ZarvoCheckCSVFile_GetNumRuns(g_history) : -1));
    return g_history ? QString() : QStringLiteral("the history log did not open");
}

void Poll(const ZarvoLegacyLoader::Functions& api, intptr_t engine)
{
    intptr_t sampling = 0;
    if (api.ZarvoAssayEngine_FindProtocol(engine, "Sampling Protocol", &sampling) != 0 || !sampling)
        return;
    const int status = api.ZarvoProtocol_GetStatus(sampling);
    if (status != 1 && status != 2)
    {
        // Forgotten between runs, so that a new run reaching the same step number is still seen as
        // a change.
        g_lastStep = -1;
        return;
    }
    const int step = api.ZarvoProtocol_GetStepNumber(sampling);
    // A pause lasts over several polls; acting on a change of step alone takes each replicate
    // once.
    if (step == g_lastStep)
        return;
    g_lastStep = step;
    // The replicate pauses hold until the operator goes on: the replicate before is all in (detection went
    // off at its "Acquisition Complete"), the next one has not begun.
    if ((step == 7 && g_acquisitions == 0) || (step == 14 && g_acquisitions == 1))
    {
        // The end is read before the protocol goes on, since the newest event would afterwards
        // belong to the next replicate.
        Acquired(api, engine);
        api.ZarvoProtocol_NextStep(sampling);
        Print(QStringLiteral("next replicate"));
    }
}

int AfterProtocol(const ZarvoLegacyLoader::Functions& api, intptr_t engine, intptr_t session)
{
    // The third replicate ends with the run.
    if (g_acquisitions == 2)
        Acquired(api, engine);
    // Protocols that acquired no replicates, such as a cleaning, end here with nothing recorded.
    if (g_acquisitions < 3)
        return 0;
    // Reset for the next run; the ends themselves are still needed below.
    g_acquisitions = 0;
    const char* const windows[3] = {"Replicate 1 Time Window", "Replicate 2 Time Window", "Replicate 3 Time Window"};
    float lower = 0.0f;
    for (int r = 0; r < 3; ++r)
    {
        // The upper bound is passed before the lower. Ends of 1200, 2500 and 3900 give the windows
        // 0 to 1200, 1200.5 to 2500 and 2500.5 to 3900.
        const int set = api.ChangeRegion_SetUpperLowerBound(engine, windows[r], g_ends[size_t(r)], lower);
        Print(QStringLiteral("window %1 %2 %3: %4").arg(r + 1).arg(double(lower), 0, 'f', 1)
                  .arg(double(g_ends[size_t(r)]), 0, 'f', 1).arg(set));
        // Event times are whole readings: the next window starts behind the last event of this one.
        lower = g_ends[size_t(r)] + 0.5f;
    }
    for (const char* marker : {"FSC Events", "PM1 Events", "PM3 Events"})
    {
        float intercept = 0.0f, rotation = 0.0f;
        if (api.ZarvoRegion_GetDotPlotParam(engine, marker, &intercept, &rotation) == 0)
            Print(QStringLiteral("marker \"%1\" x %2 rotation %3").arg(QLatin1String(marker))
                      .arg(double(intercept), 0, 'g', 9).arg(double(rotation)));
    }
    Print(QStringLiteral("flow rate %1 raw data rate %2")
              .arg(double(api.ZarvoAssayEngine_CalculateFlowRate(engine)), 0, 'g', 9)
              .arg(api.ZarvoAssayEngine_GetRawDataRate(engine)));
    int status = 0;
    if (session)
    {
        const int appended = api.ZarvoAssayEngine_AppendFCSDataset(engine, session, true);
        Print(QStringLiteral("dataset appended %1").arg(appended));
        // A data set that fails makes the result 1 but does not keep the history row from being
        // written.
        status |= appended != 0;
    }
    const int row = api.ZarvoAssayEngine_AppendCSVDataset(engine, g_history);
    // Counted after the append, so that runs - 1 is the row just written: with 5 runs, index 4.
    const int runs = api.ZarvoCheckCSVFile_GetNumRuns(g_history);
    Print(QStringLiteral("check row %1, %2 runs").arg(row).arg(runs));
    // Without a new row, the last index would read back an older run.
    if (row != 0)
        return 1;
    char expiry[256] = {};
    QStringList fields;
    int read = 0;
    // The two editions differ in record layout: 25 floats and 9 whole numbers make 34 fields, 20
    // and 7 make 27.
    if (g_options.thirdPmt)
    {
        ZarvoCheckQuarnelRunStatistics s{};
        read = api.ZarvoCheckQuarnelCSVFile_GetRunStatistics(g_history, runs - 1, &s, expiry, sizeof expiry);
        fields = RecordFields(s, 25, {s.fscGain, s.pm1Voltage, s.pm2Voltage, s.pm3Voltage, s.fscThreshold,
                                      s.pm1Threshold, s.pm2Threshold, s.pm3Threshold, s.expectedParticles});
    }
    else
    {
        ZarvoCheckRunStatistics s{};
        read = api.ZarvoCheckCSVFile_GetRunStatistics(g_history, runs - 1, &s, expiry, sizeof expiry);
        fields = RecordFields(s, 20, {s.fscGain, s.pm1Voltage, s.pm2Voltage, s.fscThreshold, s.pm1Threshold,
                                      s.pm2Threshold, s.expectedParticles});
    }
    Print(QStringLiteral("read back %1: %2 expiry %3").arg(read).arg(fields.join(QLatin1Char(' ')), QLatin1String(expiry)));
    Print(QStringLiteral("log version %1").arg(double(api.ZarvoCheckQuarnelCSVFile_GetLogVersion(g_history)), 0, 'g', 6));
    return status | (read != 0);
}

int Finish(const ZarvoLegacyLoader::Functions& api, intptr_t engine)
{
    if (!g_history)
        return 0;
    const int closed = api.ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, g_history);
    // The second close is only printed; the returned result rests on the first.
    const int again = api.ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, g_history);
    Print(QStringLiteral("history log close %1, again %2").arg(closed).arg(again));
    // Makes a further Finish return 0 without touching the closed handle.
    g_history = 0;
    return closed != 0;
}
} // namespace ZarvoLegacyCheckRun
