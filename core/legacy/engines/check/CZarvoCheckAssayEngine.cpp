/*
 * Runs the bead check: it prepares parameters, regions, gates and protocols, and turns one sample
 * with three replicate time windows into a row of the history log. The preparation tables fix the
 * numbers by which ComputeRun later finds gates and regions, so tables, order and ComputeRun must
 * change together. OpenHistoryCSVFile makes the kind of file WriteCSV accepts, WriteCSV has
 * ComputeRun fill the row, and CloseHistoryCSVFile ends the file's life. Bead lot, expiration date
 * and expected count must be set before the row is written. The Kemwa class has its own protocol
 * list; the Quarnel class adds the PM3 measure.
 */
#include "legacy/engines/check/CZarvoCheckAssayEngine.h"

#include "drivers/ZarvoDriverCallbacks.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/check/CZarvoCheckCSVFile.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/check/CZarvoCheckSequencerProtocol.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <ctime>
#include <limits>
#include <new>

namespace ZarvoLegacy
{
namespace
{
struct ParameterRow
{
    const char* name;
    const char* shortName;
};
// The position in the table is the parameter number in the repository, so rows must not be moved
// or left out.
const ParameterRow kParameters[10] = {{"FSCMax", "FS-P"},     {"FSCWidth", "FS-W"},  {"PM1Max", "FL1-P"},
                                      {"PM1Width", "FL1-W"},  {"PM2Max", "FL2-P"},   {"PM2Width", "FL2-W"},
                                      {"TimeMax", "TIME"},    {"FSCLogMax", "FS-PL"}, {"PM1LogMax", "FL1-PL"},
                                      {"PM2LogMax", "FL2-PL"}};
// Differs from the plain table in two places only: number 3 holds PM3Max instead of PM1Width, and
// number 5 holds PM3LogMax instead of PM2Width. The other parameters keep their numbers.
const ParameterRow kQuarnelParameters[10] = {{"FSCMax", "FS-P"},     {"FSCWidth", "FS-W"},    {"PM1Max", "FL1-P"},
                                             {"PM3Max", "FL3-P"},    {"PM2Max", "FL2-P"},     {"PM3LogMax", "FL3-LP"},
                                             {"TimeMax", "TIME"},    {"FSCLogMax", "FS-PL"},  {"PM1LogMax", "FL1-PL"},
                                             {"PM2LogMax", "FL2-PL"}};
// Entry i fills measure i + 1 of the run, as measure 0 is the concentration. PM3Max stands last,
// so a layout with three intensities never reaches it.
const char* const kMeans[4] = {"FSCMax", "PM1Max", "PM2Max", "PM3Max"};

struct GateRow
{
    const char* name;
    const char* definition;
};
// R0 to R5 are the regions in the order PrepareRegions adds them: three time windows, then the
// event markers. ComputeRun reads gates 0 to 2 as the replicates and gate 3 as the total, so the
// first four rows must keep their places.
const GateRow kGates[6] = {{"Replicate 1", "R0 AND (R3 AND R4)"}, {"Replicate 2", "R1 AND (R3 AND R4)"},
                           {"Replicate 3", "R2 AND (R3 AND R4)"}, {"Events of Interest", "R3 AND R4"},
                           {"FSC Events", "R3"},                  {"PM1 Events", "R4"}};
// The first four gates have the names and places of the plain table, which lets the base's
// ComputeRun serve both editions; here an event must also lie in R5.
const GateRow kQuarnelGates[7] = {{"Replicate 1", "R0 AND (R3 AND R4 AND R5)"},
                                  {"Replicate 2", "R1 AND (R3 AND R4 AND R5)"},
                                  {"Replicate 3", "R2 AND (R3 AND R4 AND R5)"},
                                  {"Events of Interest", "R3 AND R4 AND R5"},
                                  {"FSC Events", "R3"},
                                  {"PM1 Events", "R4"},
                                  {"PM3 Events", "R5"}};

void SetParameters(CZarvoEventRepository* repository, const ParameterRow (&rows)[10])
{
    if (!repository)
        return;
    for (int n = 0; n < 10; ++n)
        repository->SetParameterName(n, rows[n].name, rows[n].shortName);
}

// Takes over the region: one the gating engine refuses is deleted here, an accepted one is left to
// the engine. Null is passed over, which lets Histogram and DotPlot return a failed allocation as
// it is.
void AddRegion(CZarvoRegionGatingEngine* gating, CZarvoRegion* region, const char* name)
{
    if (!region)
        return;
    region->SetName(name);
    if (gating->AddRegion(region) != 0)
        delete region;
}

CZarvoRegion* Histogram(CZarvoRegionGatingEngine* gating, const char* parameter)
{
    auto* marker = new (std::nothrow) CZarvoHistogramMarker;
    if (marker)
        marker->Create(gating, parameter);
    return marker;
}

CZarvoRegion* DotPlot(CZarvoRegionGatingEngine* gating, const char* x, const char* y)
{
    auto* marker = new (std::nothrow) CZarvoDotPlotMarker;
    if (marker)
        marker->Create(gating, x, y);
    return marker;
}

// Creates the gates, then sets their definitions, then adds them. A gate that could not be
// allocated is skipped in each pass, and one that the engine refuses is deleted here.
template <size_t N> void AddGates(CZarvoRegionGatingEngine* gating, const GateRow (&rows)[N])
{
    CZarvoGate* gates[N] = {};
    for (size_t i = 0; i < N; ++i)
    {
        gates[i] = new (std::nothrow) CZarvoGate;
        if (!gates[i])
            continue;
        gates[i]->SetName(rows[i].name);
        gates[i]->Create(gating);
    }
    for (size_t i = 0; i < N; ++i)
        if (gates[i])
            gates[i]->SetDefinition(rows[i].definition);
    for (size_t i = 0; i < N; ++i)
        if (gates[i] && gating->AddGate(gates[i]) != 0)
            delete gates[i];
}

// Create runs before the protocol enters the list, so the list holds no protocol without its
// engine. A failed allocation is skipped and makes the list one shorter.
void Append(std::vector<CZarvoProtocol*>& list, CZarvoAssayEngine* engine, CZarvoProtocol* protocol)
{
    if (!protocol)
        return;
    protocol->Create(engine);
    list.push_back(protocol);
}
} // namespace

// ---- the check's arithmetic ----

namespace ZarvoCheckMaths
{
// Rounds to the nearest whole number, with an exact half going down: 2.5 gives 2, 2.6 gives 3 and
// -2.5 gives -3. NaN gives 0, and values outside the range of int stop at its ends, because
// casting them would be undefined.
int Round(double value)
{
    if (std::isnan(value))
        return 0;
    const double below = std::floor(value);
    const double rounded = value - below > 0.5 ? below + 1.0 : below;
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

float Average(const float x[3])
{
    return (x[0] + x[1] + x[2]) / 3.0f;
}

// The coefficient of variation in percent, with the sample deviation (divided by 3 - 1 = 2). For
// 90, 100 and 110 the average is 100, the squares add up to 200, the deviation is 10 and the
// result 10. An average of 0 gives 0 and avoids the division.
float Cv(const float x[3], float average)
{
    if (average == 0.0f)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (x[i] - average) * (x[i] - average);
    return std::sqrt(sum / 2.0f) * 100.0f / average;
}

// Setting 1 gives 1 and setting 4 gives 8. Setting 0 would be 0.5, which Round takes down to 0.
int FscGain(int setting)
{
    return Round(std::pow(2.0, double(setting - 1)));
}
} // namespace ZarvoCheckMaths

// ---- identity, keywords, log ----

int CZarvoCheckAssayEngine::GetName(std::string& name) const
{
    name = "Check";
    return 0;
}

int CZarvoCheckAssayEngine::GetExtName(std::string& name) const
{
    name = "ZCK";
    return 0;
}

bool CZarvoCheckAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "CHECK", checkVersion);
}

int CZarvoCheckAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base writes, so that it marks the start of the data set.
    const qint64 start = file->pos();
    // A data set whose base keywords are missing is no data set of this assay.
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "CHECK");
}

int CZarvoCheckAssayEngine::GetTerminationCountGateName(std::string& name, bool skip) const
{
    if (!skip)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, skip);
    // The text must match the fourth row of both gate tables. The name is given without looking
    // whether the gate exists.
    name = "Events of Interest";
    return 0;
}

// This engine keeps no log: this call and the log calls after it do nothing and return 0. Output
// arguments are not written, so a caller must give them a value beforehand.
int CZarvoCheckAssayEngine::AddLogEntry(int, const std::string&)
{
    return 0;
}
int CZarvoCheckAssayEngine::GetAllLogEntries(int, std::string&)
{
    return 0;
}
int CZarvoCheckAssayEngine::ExportLog(const std::string&)
{
    return 0;
}
int CZarvoCheckAssayEngine::ResetLogFile()
{
    return 0;
}
int CZarvoCheckAssayEngine::GetNumLogEntries() const
{
    return 0;
}
int CZarvoCheckAssayEngine::GetLogEntry(int, int&, std::string&)
{
    return 0;
}
int CZarvoCheckAssayEngine::ExtractLog(const std::string&)
{
    return 0;
}

// ---- bead data and the history log ----

int CZarvoCheckAssayEngine::SetBeadLotNumber(const std::string& lot)
{
    m_strBeadLotNumber = lot;
    return 0;
}
int CZarvoCheckAssayEngine::SetBeadExpirationDate(const std::string& date)
{
    m_strBeadExpirationDate = date;
    return 0;
}
int CZarvoCheckAssayEngine::SetExpectedParticles(long particles)
{
    // Kept in 32 bits, so the count has to fit into that range even where long is wider.
    m_nExpectedParticles = static_cast<int32_t>(particles);
    return 0;
}
int CZarvoCheckAssayEngine::GetBeadLotNumber(std::string& lot) const
{
    lot = m_strBeadLotNumber;
    return 0;
}
int CZarvoCheckAssayEngine::GetBeadExpirationDate(std::string& date) const
{
    date = m_strBeadExpirationDate;
    return 0;
}
int CZarvoCheckAssayEngine::GetExpectedParticles(long& particles) const
{
    particles = m_nExpectedParticles;
    return 0;
}

// A given root is used directly; otherwise the log goes beside the program folder. With no root,
// "/app/bin" gives "/app/Log/ZarvoCheckLog.csv". An empty program folder, or a file system root
// that has no parent, gives 3 and leaves the path unset.
int CZarvoCheckAssayEngine::HistoryLogPath(const QString& root, const QString& programFolder, QString& path)
{
    if (root.isEmpty())
    {
        // Cleaning removes a trailing slash; with it, the parent of "/app/bin/" would come out as
        // "/app/bin" itself.
        const QString folder = QDir::cleanPath(programFolder);
        if (folder.isEmpty() || QDir(folder).isRoot())
            return 3;
        path = QDir::cleanPath(QFileInfo(folder).absolutePath() + QStringLiteral("/Log/ZarvoCheckLog.csv"));
        return 0;
    }
    path = QDir::cleanPath(root + QStringLiteral("/Log/ZarvoCheckLog.csv"));
    return 0;
}

// On success the caller owns the file and returns it through CloseHistoryCSVFile. On failure the
// caller's pointer is not changed. A folder that could not be made shows itself when the file is
// opened.
int CZarvoCheckAssayEngine::OpenHistoryCSVFile(CZarvoCheckCSVFile*& file)
{
    QString path;
    if (const int r = HistoryLogPath(qEnvironmentVariable("ZARVO_ROOT"), ZarvoSystem::ProgramFolder(), path))
        return r;
    // A fresh installation has no "Log" folder yet: the first check makes it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto* log = new (std::nothrow) CZarvoCheckCSVFile;
    if (!log)
        return 1;
    const std::string name = path.toLocal8Bit().toStdString();
    // Mode 1 is tried only after mode 2 has failed, and the caller gets the code of that second
    // attempt.
    if (log->OpenAndLoad(name, 2) != 0)
    {
        if (const int r = log->OpenAndLoad(name, 1))
        {
            delete log;
            return r;
        }
    }
    file = log;
    return 0;
}

// Deletes the file and clears the caller's pointer, so a second call returns 1 and does not delete
// twice. A file that is not open also gives 1 and stays with the caller.
int CZarvoCheckAssayEngine::CloseHistoryCSVFile(CZarvoCheckCSVFile*& file)
{
    if (!file || !file->isOpen())
        return 1;
    file->close();
    delete file;
    file = nullptr;
    return 0;
}

// ---- the run row ----

const ZarvoCheckLayout& CZarvoCheckAssayEngine::Layout() const
{
    return ZarvoCheckLayout::Plain();
}

// Gates, regions and their kinds are all checked before the run is touched, so a false from these
// checks leaves it unchanged. After that nothing fails: a missing driver or event detection gives
// zeros or empty texts.
bool CZarvoCheckAssayEngine::ComputeRun(ZarvoCheckRun& run) const
{
    using namespace ZarvoCheckMaths;
    if (!m_pRegionGatingEngine || !m_pActiveEventRepository)
        return false;
    CZarvoGate* gates[4] = {};
    for (int i = 0; i < 4; ++i)
        if (m_pRegionGatingEngine->GetGate(i, gates[i]) != 0 || !gates[i])
            return false;
    // The arrays hold six regions, three windows and up to three markers; RegionCount must not
    // exceed that. At least five are needed, because the first two markers are read without a
    // further check.
    CZarvoRegion* regions[6] = {};
    for (int i = 0; i < RegionCount(); ++i)
        if (m_pRegionGatingEngine->GetRegion(i, regions[i]) != 0 || !regions[i])
            return false;
    CZarvoHistogramMarker* windows[3];
    for (int i = 0; i < 3; ++i)
        if (!(windows[i] = dynamic_cast<CZarvoHistogramMarker*>(regions[i])))
            return false;
    CZarvoDotPlotMarker* markers[3] = {};
    for (int i = 3; i < RegionCount(); ++i)
        if (!(markers[i - 3] = dynamic_cast<CZarvoDotPlotMarker*>(regions[i])))
            return false;
    const ZarvoCheckLayout& layout = Layout();
    const int intensities = layout.Intensities();

    std::tm stamp{};
    const std::time_t when = m_pActiveEventRepository->GetTimeStamp();
    localtime_r(&when, &stamp);
    run.date = ZarvoLegacyText::UpperDate(stamp);
    run.time = ZarvoLegacyText::Format("%02d:%02d:%02d", stamp.tm_hour, stamp.tm_min, stamp.tm_sec);
    run.lot = m_strBeadLotNumber;
    run.expiration = m_strBeadExpirationDate;
    // Cleared first, so that without an instrument driver the row has an empty serial number and
    // not one from an earlier use of the run.
    run.serial.clear();
    if (m_pInstrumentDriver)
        m_pInstrumentDriver->GetSerialNumber(run.serial);
    GetName(run.software);
    run.version.clear();
    GetVersion(run.version);
    run.totalEvents = GetEventCount(gates[3]);
    run.sampleNumber = GetSampleCounter();
    run.expected = m_nExpectedParticles;

    // The volume of a raw-data sample; without a run driver or a raw-data rate none is known and the
    // concentrations are 0.
    CZarvoRunDriver* driver = GetRunDriver();
    const int rate = driver ? driver->GetRawDataRate() : 0;
    const float factor = rate != 0 ? CalculateFlowRate() / float(rate) : 0.0f;
    float values[5][3] = {}; // measure, replicate
    float previous = 0.0f;
    for (int r = 0; r < 3; ++r)
    {
        const float upper = windows[r]->GetUpperBound();
        // The windows are taken to follow each other from time 0, so only upper bounds are read.
        // With bounds 20, 40 and 60 and a factor of 0.5, each replicate has a volume of 10.
        const float volume = (upper - previous) * factor;
        previous = upper;
        // Widened to 64 bits before multiplying, since from 2,147,484 events on the product no
        // longer fits into 32 bits. With 50 events and a volume of 10 the concentration is 50,000
        // / 10 = 5,000.
        const int64_t count = int64_t(GetEventCount(gates[r])) * 1000;
        values[0][r] = volume != 0.0f ? float(count) / volume : 0.0f;
        // Where MeansOnlyWithConcentration holds, a replicate without a concentration gets
        // intensities of 0 and CalculateMean is not called for it.
        const bool means = !MeansOnlyWithConcentration() || values[0][r] != 0.0f;
        for (int i = 0; i < intensities; ++i)
            values[i + 1][r] = means ? CalculateMean(kMeans[i], gates[r]) : 0.0f;
    }
    for (int m = 0; m < layout.measures; ++m)
    {
        // Average and variation come from the unrounded values. Replicates of 10.4, 10.4 and 10.6
        // are shown as 10, 10 and 11, yet their average of about 10.47 is shown as 10.
        const float average = Average(values[m]);
        run.average[m] = Round(average);
        run.cv[m] = Cv(values[m], average);
        for (int r = 0; r < 3; ++r)
            run.replicate[r][m] = Round(values[m][r]);
    }
    // Starts at 1, so a driver that leaves the setting alone gives a gain of 1; without a driver
    // the gain is 0.
    int setting = 1;
    for (int v = 0; v < layout.Voltages(); ++v)
    {
        run.voltage[v] = 0;
        if (driver)
            driver->GetPMHighVoltage(v, run.voltage[v]);
    }
    if (driver)
        driver->GetPDGain(0, setting);
    run.gain = driver ? FscGain(setting) : 0;
    run.threshold[0] = Round(markers[0]->GetXIntercept());
    run.threshold[1] = Round(markers[1]->GetXIntercept());
    // The master threshold has the third place in both layouts, which is why the PM3 marker goes
    // into the fourth. That marker exists only with a sixth region, so a layout with four
    // intensities needs a RegionCount of 6.
    run.threshold[2] = m_pEventDetection ? m_pEventDetection->GetMasterThreshold() : 0;
    if (intensities > 3)
        run.threshold[3] = Round(markers[2]->GetXIntercept());
    return true;
}

int CZarvoCheckAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    // The cast also turns a null file into null, so a missing file and one of another kind both
    // give 1.
    auto* log = dynamic_cast<CZarvoCheckCSVFile*>(file);
    if (!log)
        return 1;
    ZarvoCheckRun run;
    if (!ComputeRun(run))
        return 1;
    // A run without events measured nothing: its zeros would stand in the QC history as a result.
    if (!m_pActiveEventRepository || m_pActiveEventRepository->GetNumEvents() == 0)
    {
        // This engine keeps no log of its own: the host is told through its message call-back.
        ZarvoDriverCallbacks::ShowProtocolStatusMsg(kNoEventsText, 0, 0);
        return 1;
    }
    return log->AppendRun(Layout(), run);
}

// ---- preparation ----

int CZarvoCheckAssayEngine::PrepareProtocols()
{
    Append(m_Protocols, this, new (std::nothrow) CZarvoCheckAdjustSettingsProtocol);
    Append(m_Protocols, this, new (std::nothrow) CZarvoCheckSamplingProtocol);
    Append(m_Protocols, this, new (std::nothrow) CZarvoQuickCleanProtocol);
    Append(m_Protocols, this, new (std::nothrow) CZarvoPumpResetProtocol);
    Append(m_Protocols, this, new (std::nothrow) CZarvoBackFlushProtocol);
    return 0;
}

int CZarvoCheckAssayEngine::PrepareEventDetection()
{
    SetParameters(m_pActiveEventRepository, kParameters);
    return 0;
}

// The order gives the regions the numbers R0 to R4 used in the gate tables. ComputeRun also
// expects histogram markers in the first three places and dot-plot markers after them.
int CZarvoCheckAssayEngine::PrepareRegions()
{
    CZarvoRegionGatingEngine* gating = m_pRegionGatingEngine;
    if (!gating)
        return 1;
    AddRegion(gating, Histogram(gating, "TimeMax"), "Replicate 1 Time Window");
    AddRegion(gating, Histogram(gating, "TimeMax"), "Replicate 2 Time Window");
    AddRegion(gating, Histogram(gating, "TimeMax"), "Replicate 3 Time Window");
    AddRegion(gating, DotPlot(gating, "FSCMax", "PM2Max"), "FSC Events");
    AddRegion(gating, DotPlot(gating, "PM1Max", "PM2Max"), "PM1 Events");
    return 0;
}

int CZarvoCheckAssayEngine::PrepareGates()
{
    if (!m_pRegionGatingEngine)
        return 1;
    AddGates(m_pRegionGatingEngine, kGates);
    return 0;
}

int CZarvoCheckAssayEngineKemwa::PrepareProtocols()
{
    // The sequencer comes first: the host finds it as "Zarvo Sequencer".
    Append(m_Protocols, this, new (std::nothrow) CZarvoCheckSequencerProtocol);
    Append(m_Protocols, this, new (std::nothrow) CZarvoCheckAdjustSettingsProtocolKemwa);
    Append(m_Protocols, this, new (std::nothrow) CZarvoCheckSamplingProtocolKemwa);
    auto* quickClean = new (std::nothrow) CZarvoQuickCleanProtocolTivan96;
    Append(m_Protocols, this, quickClean);
    Append(m_Protocols, this, new (std::nothrow) CZarvoPumpResetProtocol);
    auto* backFlush = new (std::nothrow) CZarvoBackFlushProtocolKemwa;
    Append(m_Protocols, this, backFlush);
    // Append has already called Create on both protocols. The pointers are checked again because
    // Append passes over a failed allocation without reporting it.
    if (quickClean)
        quickClean->ChangeStepDescription(0, "");
    if (backFlush)
        backFlush->ChangeStepDescription(0, "");
    return 0;
}

// ---- third-PMT edition ----

int CZarvoCheckAssayEngineQuarnel::Initialize(CZarvoInstrumentDriver* driver)
{
    // The base must succeed first, and its error is passed on. A missing run driver is no error
    // here: the PMT choice is left out and the result is 0.
    if (const int r = CZarvoCheckAssayEngine::Initialize(driver))
        return r;
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPMTstoUse(7);
    return 0;
}

int CZarvoCheckAssayEngineQuarnel::PrepareEventDetection()
{
    SetParameters(m_pActiveEventRepository, kQuarnelParameters);
    return 0;
}

int CZarvoCheckAssayEngineQuarnel::PrepareRegions()
{
    if (!m_pRegionGatingEngine)
        return 1;
    // The base adds R0 to R4, so the marker added after it becomes R5, as the gate table expects.
    // The base fails only without a gating engine, which was checked above, so its result is not
    // needed.
    CZarvoCheckAssayEngine::PrepareRegions();
    AddRegion(m_pRegionGatingEngine, DotPlot(m_pRegionGatingEngine, "PM3Max", "PM2Max"), "PM3 Events");
    return 0;
}

int CZarvoCheckAssayEngineQuarnel::PrepareGates()
{
    if (!m_pRegionGatingEngine)
        return 1;
    AddGates(m_pRegionGatingEngine, kQuarnelGates);
    return 0;
}

const ZarvoCheckLayout& CZarvoCheckAssayEngineQuarnel::Layout() const
{
    return ZarvoCheckLayout::ThirdPmt();
}

bool CZarvoCheckAssayEngineQuarnel::ComputeRun(ZarvoCheckRun& run) const
{
    if (!CZarvoCheckAssayEngine::ComputeRun(run))
        return false;
    // The hosts of the 1.x line write this edition's rows as version 3.0.
    if (run.version.rfind("1.", 0) == 0)
        run.version = "3.0";
    return true;
}
} // namespace ZarvoLegacy
