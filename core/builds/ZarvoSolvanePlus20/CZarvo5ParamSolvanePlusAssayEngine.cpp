#include "CZarvo5ParamSolvanePlusAssayEngine.h"
#include "ZarvoSolvanePlusGates.h"

#include "CZarvoSolvanePlusProtocols.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/older/CZarvoPumpResetProtocol.h"
#include "generations/older/ZarvoOlderForm.h"
#include "generations/older/ZarvoOlderPlateProtocols.h"
#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "base/ZarvoGeneration.h"
#include "runner/ZarvoProtocolNames.h"
#include "worklist/CZarvoWorklist.h"

#include <algorithm>
#include <memory>

namespace Tables = Zarvo2011EngineTables;

namespace
{
// The build's form of the older generation, set when the library is loaded.
const bool kFormSet = [] {
    SetZarvoOlderForm(EZarvoOlderForm::FiveParameter);
    return true;
}();

int LayoutConfiguration(int configuration)
{
    return configuration >= 1 && configuration <= 3 ? configuration : 4;
}

// Without a worklist, the high-concentration triggers of capillary speeds 1, 2 and 5.
constexpr long kDefaultTriggers[3] = {1200, 800, 500};

short BlockWord(const short* block, int byteOffset)
{
    return block[byteOffset / 2];
}

// The default regions: name, keyword type word, plot (1 to 3) and kind of binding.
enum class Binding
{
    Rect,      // the plot's rectangle parameters
    Histogram, // the plot's histogram parameter
    QuadX,     // the plot's X and Y
    QuadY,     // the same two swapped
};

struct RegionRow
{
    const char* name;
    const char* type;
    int plot;
    Binding binding;
};

constexpr RegionRow kRegions[CZarvo5ParamSolvanePlusAssayEngine::kRegionCount] = {
    {"Plot 1: Rectangular Region", "RECTREGION", 1, Binding::Rect},
    {"Plot 1: Histogram", "HISTMARKER", 1, Binding::Histogram},
    {"Plot 2: Rectangular Region", "RECTREGION", 2, Binding::Rect},
    {"Plot 2: Histogram Marker 1", "HISTMARKER", 2, Binding::Histogram},
    {"Plot 2: Histogram Marker 2", "HISTMARKER", 2, Binding::Histogram},
    {"Plot 2: Histogram Marker 3", "HISTMARKER", 2, Binding::Histogram},
    {"Plot 2: Quadrant Marker X Axis", "DOTMARKER", 2, Binding::QuadX},
    {"Plot 2: Quadrant Marker Y Axis", "DOTMARKER", 2, Binding::QuadY},
    {"Plot 3: Rectangular Region", "RECTREGION", 3, Binding::Rect},
    {"Plot 3: Histogram Marker 1", "HISTMARKER", 3, Binding::Histogram},
    {"Plot 3: Histogram Marker 2", "HISTMARKER", 3, Binding::Histogram},
    {"Plot 3: Histogram Marker 3", "HISTMARKER", 3, Binding::Histogram},
    {"Plot 3: Quadrant Marker X Axis", "DOTMARKER", 3, Binding::QuadX},
    {"Plot 3: Quadrant Marker Y Axis", "DOTMARKER", 3, Binding::QuadY},
    {"Plot 1: Elliptical Region", "ELLIPSEREGION", 1, Binding::Rect},
    {"Plot 2: Elliptical Region", "ELLIPSEREGION", 2, Binding::Rect},
    {"Plot 3: Elliptical Region", "ELLIPSEREGION", 3, Binding::Rect},
};
constexpr int kFirstEllipse = 14;

// Each plot's (X, Y) of its rectangle and ellipse and its histogram parameter, by configuration.
struct PlotParameters
{
    const char* x;
    const char* y;
    const char* histogram;
};

const PlotParameters& PlotOf(int configuration, int plot)
{
    static const PlotParameters kPlots[4][3] = {
        {{"FSC-HLog", "YLW-HLog", "FSC-HLog"}, {"YLW-HLog", "RED-HLog", "YLW-HLog"}, {"FSC-HLog", "RED-HLog", "RED-HLog"}},
        {{"FSC-HLog", "GRN-HLog", "YLW-HLog"}, {"YLW-HLog", "GRN-HLog", "RED-HLog"}, {"YLW-HLog", "RED-HLog", "GRN-HLog"}},
        {{"FSC-HLin", "SSC-HLin", "YLW-HLog"}, {"YLW-HLog", "SSC-HLog", "RED-HLog"}, {"YLW-HLog", "RED-HLog", "GRN-HLog"}},
        {{"FSC-HLin", "SSC-HLin", "YLW-HLog"}, {"YLW-HLog", "GRN-HLog", "RED-HLog"}, {"YLW-HLog", "RED-HLog", "GRN-HLog"}},
    };
    return kPlots[LayoutConfiguration(configuration) - 1][plot - 1];
}

// The assay's gate table, shared with the legacy four-parameter engine.
static_assert(ZarvoSolvanePlusGates::kGates.size() == CZarvo5ParamSolvanePlusAssayEngine::kGateCount);

void Bind(CZarvoRegion* region, const RegionRow& row, CZarvoRegionGatingEngine* gating, int configuration)
{
    const PlotParameters& p = PlotOf(configuration, row.plot);
    const QString x = QLatin1String(p.x);
    const QString y = QLatin1String(p.y);
    if (auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(region))
        histogram->SetEngineAndParameters(gating, QLatin1String(p.histogram));
    else if (auto* twoParameter = dynamic_cast<CZarvoTwoParameterRegion*>(region))
    {
        if (row.binding == Binding::QuadY)
            twoParameter->SetEngineAndParameters(gating, y, x);
        else
            twoParameter->SetEngineAndParameters(gating, x, y);
    }
}

bool HasRegion(CZarvoRegionGatingEngine* gating, const QString& name)
{
    CZarvoRegion* region = nullptr;
    return gating->FindRegion(name, region) == 0 && region;
}

// Adds a new region of the table's row; false when the list refuses it (the region is freed).
CZarvoRegion* AddNewRegion(CZarvoRegionGatingEngine* gating, const RegionRow& row)
{
    std::unique_ptr<CZarvoRegion> region(CZarvoRegionGateLists::NewRegionOfType(row.type));
    if (!region)
        return nullptr;
    region->SetName(QLatin1String(row.name));
    region->SetEngine(gating);
    if (gating->AddRegion(region.get()) != 0)
        return nullptr;
    return region.release();
}
} // namespace

CZarvo5ParamSolvanePlusAssayEngine::CZarvo5ParamSolvanePlusAssayEngine()
{
    m_lnMaxTimeToAcquire = 300000;
    m_bCustomTimeToAcquireAllowed = true;
    m_nCapillaryRunSpeed = 5;
    m_lnHighConcentrationTrigger = 500;
}

int CZarvo5ParamSolvanePlusAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("SolvanePlus");
    return 0;
}

int CZarvo5ParamSolvanePlusAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("SP5");
    return 0;
}

int CZarvo5ParamSolvanePlusAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    UpdateInstrumentDriver(driver, GetInstrumentType());
    CZarvoRunDriver* run = GetRunDriver();
    if (CZarvoEventDetection* detection = GetEventDetectionEngine())
    {
        const bool sixteen = run && run->GetNumBitsPerSample() == 16;
        detection->EnableUpsampling(sixteen);
        if (sixteen)
            detection->SetUpsamplingCutoffFrequency(1);
    }
    ApplyAssaySettings();
    if (CZarvoEventDetection* detection = GetEventDetectionEngine())
        detection->SetMasterChannel(driver && driver->GetSupportedNumChannels() == 5 ? 4 : 3);
    return 0;
}

// ---- layout and events ------------------------------------------------------------------------------

Tables::Layout CZarvo5ParamSolvanePlusAssayEngine::LayoutOf(int configuration, bool converted)
{
    const int c = LayoutConfiguration(configuration);
    Tables::Layout layout;
    Tables::BuildLayout(c, -1, Tables::Spelling::YLW, layout);
    const auto width = [&](const char* code, const char* word) {
        const QString shortName = QLatin1String(code) + QStringLiteral("-W");
        layout.parameters.push_back({shortName, QLatin1String(word) + QStringLiteral(" (") + shortName + ')', true, true});
    };
    if (c != 4)
        width("FSC", "Forward Scatter");
    if (c == 1)
    {
        width("YLW", "Yellow Fluorescence");
        width("RED", "Red Fluorescence");
    }
    if (converted)
        for (Tables::Parameter& p : layout.parameters)
            if (p.shortName == QLatin1String("SSC-HLin"))
                p.longName = QStringLiteral("Side Scatter(SSC-HLin)");
    layout.count = static_cast<int>(layout.parameters.size());
    return layout;
}

int CZarvo5ParamSolvanePlusAssayEngine::PrepareEventDetection()
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!repository)
        return 1;
    m_fill.Invalidate();
    return Tables::ApplyLayout(*repository, LayoutOf(GetInstrumentType()));
}

void CZarvo5ParamSolvanePlusAssayEngine::MapChannels()
{
    auto* repository = CZarvoEventRepository2011::Of(GetActiveEventRepository());
    if (!repository)
        return;
    const Tables::Layout layout = LayoutOf(GetInstrumentType());
    for (auto it = layout.channels.rbegin(); it != layout.channels.rend(); ++it)
        repository->MapChannelToParam(it->first, it->second.first, it->second.second);
}

void CZarvo5ParamSolvanePlusAssayEngine::SetEventParameters(float* linear, float* logarithmic, int channels, float width,
                                                            float /*area*/, float time, float* values)
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!repository || !values)
        return;
    // Side scatter is channel 3 and forward scatter 4 only in the five-channel layout.
    const int channelsOf = GetInstrumentType() == 4 ? 4 : 1;
    if (!m_fill.IsResolvedFor(repository, repository->GetNumParameters(), channelsOf))
        m_fill.Resolve(*repository, channelsOf);
    CZarvoRunDriver* run = GetRunDriver();
    m_fill.Fill(linear, logarithmic, channels, width, 0.0f, time, run && run->GetNumBitsPerSample() == 16, values,
                false);
}

void CZarvo5ParamSolvanePlusAssayEngine::UpdateInstrumentDriver(CZarvoInstrumentDriver* driver, int configuration)
{
    Tables::DriverMap map;
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    if (!run || configuration < 1 || configuration > 4 || !Tables::DriverMapOf(configuration, true, map))
        return;
    if (CZarvoDriverSettings2011::Of(driver))
    {
        Tables::UpdateInstrumentDriver(driver, configuration, true);
        return;
    }
    // The core's settings keep one parameter per detector: its linear one.
    run->SetPMTstoUse(map.pmtMask);
    for (const Tables::DetectorPair& pmt : map.pmts)
        driver->SetPMTParamNo(pmt.detector, pmt.linear);
    run->SetPDstoUse(map.pdMask);
    for (const Tables::DetectorPair& pd : map.photodiodes)
        driver->SetPDParamNo(pd.detector, pd.linear);
}

void CZarvo5ParamSolvanePlusAssayEngine::ResetAssayParams()
{
    const short connected = GetConnectedInstrumentType();
    if (m_shInstrumentType == connected)
        return;
    m_shInstrumentType = connected;
    PrepareEventDetection();
    if (CZarvoRegionGatingEngine* gating = GetRegionGatingEngine())
        gating->SetEventRepository(GetActiveEventRepository());
    UpdateInstrumentDriver(GetInstrumentDriver(), connected);
    PrepareRegions();
    if (ZarvoUpdateDisplayForInstTypeCallback display = CallUpdateDisplayForInstType())
        display(GetHostContext(), connected);
    CZarvoAssayEngine::ResetAssayParams();
}

// ---- application record, times, counts ----------------------------------------------------------------

int CZarvo5ParamSolvanePlusAssayEngine::GetApplicationParams()
{
    std::fill(std::begin(m_AppParams), std::end(m_AppParams), short(0));
    const short* block = GetEEPROMParams();
    CZarvoInstrumentDriver* driver = GetInstrumentDriver();
    CZarvoRunDriver* run = GetRunDriver();
    const short correction = !IsSingleTube() && run ? run->GetPDGainCorrectionFactor() : 0;
    m_AppParams[0] = static_cast<short>(BlockWord(block, 80) + correction);
    m_AppParams[2] = BlockWord(block, 82);
    m_AppParams[3] = BlockWord(block, 84);
    if (!IsSingleTube())
    {
        m_AppParams[4] = BlockWord(block, 44);
        m_AppParams[5] = BlockWord(block, 42);
    }
    m_AppParams[6] = !IsSingleTube() && driver && driver->GetSupportedNumChannels() == 5 ? 4 : 3;
    m_AppParams[7] = 100;
    return 0;
}

// The eight words of GetApplicationParams: the core's longer record keeps master and threshold elsewhere,
// and applying this one through it left the detection at threshold 0, every noise blip an event.
int CZarvo5ParamSolvanePlusAssayEngine::ApplyAssaySettings()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!GetInstrumentDriver() || !run)
        return 8;
    for (int pd = 0; pd < 2; ++pd)
        if (m_AppParams[pd] > 0)
            run->SetPDGain(pd, m_AppParams[pd]);
    for (int pmt = 0; pmt < 4; ++pmt)
        if (m_AppParams[2 + pmt] > 0)
            run->SetPMHighVoltage(pmt, m_AppParams[2 + pmt]);
    CZarvoEventDetection* detection = GetEventDetectionEngine();
    if (!detection)
        return 8;
    if (m_AppParams[6] < detection->GetNumChannels())
    {
        detection->SetMasterChannel(m_AppParams[6]);
        detection->SetMasterThreshold(m_AppParams[7]);
    }
    return 0;
}

long CZarvo5ParamSolvanePlusAssayEngine::GetMaxTimeToAcquire(bool, bool)
{
    int speed = 0;
    GetCapillaryRunSpeed(speed);
    m_lnMaxTimeToAcquire = speed < 2 ? 600000 : speed < 5 ? 420000 : 210000;
    return m_lnMaxTimeToAcquire;
}

long CZarvo5ParamSolvanePlusAssayEngine::GetHighConcentrationTrigger()
{
    int speed = 0;
    GetCapillaryRunSpeed(speed);
    long trigger = 500;
    const int index = speed == 1 ? 0 : speed == 2 ? 1 : speed == 5 ? 2 : -1;
    if (index >= 0)
    {
        if (CZarvoWorklist* worklist = GetActiveWorklist())
            trigger = worklist->GetHighConcentrationTrigger(index);
        else
            trigger = kDefaultTriggers[index];
    }
    m_lnHighConcentrationTrigger = trigger;
    return trigger;
}

int CZarvo5ParamSolvanePlusAssayEngine::SetCapillaryRunSpeed(int speed)
{
    m_nCapillaryRunSpeed = speed <= 0 ? 5 : speed;
    RefreshAdjustSettingsProtocol();
    return 0;
}

void CZarvo5ParamSolvanePlusAssayEngine::SetESFStepTime(long ms)
{
    m_lnESFStepTime = ms;
    RefreshAdjustSettingsProtocol();
}

void CZarvo5ParamSolvanePlusAssayEngine::RefreshAdjustSettingsProtocol()
{
    CZarvoProtocol* protocol = nullptr;
    if (FindProtocol(ZarvoProtocolNames::kAdjustSettings, protocol) != 0)
        return;
    if (auto* plate = dynamic_cast<CZarvo5ParamSolvanePlusAdjustSettingsProtocol*>(protocol))
        plate->ApplyCapillarySpeed();
    else if (auto* tube = dynamic_cast<CZarvoSolvanePlusAdjustSettingsProtocolTivan*>(protocol))
        tube->ApplyCapillarySpeed();
}

int CZarvo5ParamSolvanePlusAssayEngine::ErrorWarningEntries()
{
    return GetNumLogEntriesBySeverity(ZarvoLogWarning) + GetNumLogEntriesBySeverity(ZarvoLogError);
}

void CZarvo5ParamSolvanePlusAssayEngine::UpdateLastNumErrWarnings()
{
    m_lnErrWarnAtStart = ErrorWarningEntries();
    m_lnErrWarnCount = -1;
    m_bCountValid = true;
    if (CZarvoEventDetection* detection = GetEventDetectionEngine())
        for (int channel = 0; channel < std::min(kStoredBaselines, detection->GetNumChannels()); ++channel)
            m_baselines[channel] = detection->GetBaselineValue(channel);
}

void CZarvo5ParamSolvanePlusAssayEngine::GetNumErrorWarnings(bool& valid, long& count)
{
    if (m_lnErrWarnCount < 0)
    {
        m_lnErrWarnCount = ErrorWarningEntries() - m_lnErrWarnAtStart;
        m_bCountValid = true;
    }
    valid = m_bCountValid;
    count = m_lnErrWarnCount;
}

long CZarvo5ParamSolvanePlusAssayEngine::GetStoredBaseline(int channel) const
{
    return channel >= 0 && channel < kStoredBaselines ? m_baselines[channel] : 0;
}

int CZarvo5ParamSolvanePlusAssayEngine::GetLiveBaseline(int channel)
{
    CZarvoEventDetection* detection = GetEventDetectionEngine();
    return detection ? detection->GetBaselineValue(channel) : 0;
}

// ---- protocols -------------------------------------------------------------------------------------------

int CZarvo5ParamSolvanePlusAssayEngine::PrepareProtocols()
{
    ZarvoOlderPlateProtocols::Prepare(*this, m_vecProtocols, std::make_unique<CZarvo5ParamSolvanePlusAdjustSettingsProtocol>(),
                                      std::make_unique<CZarvo5ParamSolvanePlusSamplingProtocol>());
    return 0;
}

int CZarvo5ParamSolvanePlusAssayEngineTivan::PrepareProtocols()
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    protocols.push_back(std::make_unique<CZarvoPumpResetProtocol>());
    protocols.push_back(std::make_unique<CZarvoSolvanePlusAdjustSettingsProtocolTivan>());
    protocols.push_back(std::make_unique<CZarvoSolvanePlusSamplingProtocolTivan>());
    protocols.push_back(std::make_unique<CZarvoQuickCleanProtocol>());
    protocols.push_back(std::make_unique<CZarvoBackFlushProtocol>());
    for (auto& protocol : protocols)
    {
        protocol->Create(this);
        m_vecProtocols.push_back(protocol.release());
    }
    return 0;
}

// ---- regions and gates -------------------------------------------------------------------------------

int CZarvo5ParamSolvanePlusAssayEngine::PrepareRegions()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 1;
    CZarvoRegion* regions[kRegionCount] = {};
    const auto findOrCreate = [&](int first, int last) {
        if (HasRegion(gating, QLatin1String(kRegions[first].name)))
        {
            for (int r = first; r < last; ++r)
                gating->FindRegion(QLatin1String(kRegions[r].name), regions[r]);
        }
        else
        {
            for (int r = first; r < last; ++r)
                regions[r] = AddNewRegion(gating, kRegions[r]);
        }
    };
    findOrCreate(0, kFirstEllipse);
    findOrCreate(kFirstEllipse, kRegionCount);
    const int configuration = GetConnectedInstrumentType();
    for (int r = 0; r < kRegionCount; ++r)
        if (regions[r])
            Bind(regions[r], kRegions[r], gating, configuration);
    return 0;
}

int CZarvo5ParamSolvanePlusAssayEngine::PrepareGates()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 1;
    for (const auto& row : ZarvoSolvanePlusGates::kGates)
    {
        std::unique_ptr<CZarvoGate> gate(CZarvoRegionGateLists::NewGate());
        gate->SetName(QLatin1String(row.name));
        gate->SetEngine(gating);
        gate->SetDefinition(QLatin1String(row.definition));
        if (gating->AddGate(gate.get()) == 0)
            gate.release();
    }
    return 0;
}

// Files written before the ellipses existed get three inactive ones, bound as the plot's rectangle or, for a
// plot without one, as the plot before it.
void CZarvo5ParamSolvanePlusAssayEngine::CompleteEllipticalRegions()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating || HasRegion(gating, QLatin1String(kRegions[kFirstEllipse].name)))
        return;
    QString x = QStringLiteral("FSC-HLog");
    QString y = QStringLiteral("YLW-HLog");
    const int rectangles[3] = {0, 2, 8};
    for (int plot = 0; plot < 3; ++plot)
    {
        CZarvoRegion* ellipse = AddNewRegion(gating, kRegions[kFirstEllipse + plot]);
        CZarvoRegion* found = nullptr;
        if (gating->FindRegion(QLatin1String(kRegions[rectangles[plot]].name), found) == 0)
            if (auto* rect = dynamic_cast<CZarvoTwoParameterRegion*>(found))
                rect->GetParamNames(x, y);
        if (auto* twoParameter = dynamic_cast<CZarvoTwoParameterRegion*>(ellipse))
        {
            twoParameter->SetEngineAndParameters(gating, x, y);
            twoParameter->SetState(false);
        }
    }
}

// ---- data sets ------------------------------------------------------------------------------------------

int CZarvo5ParamSolvanePlusAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool sameConfiguration,
                                                                       bool sameInstrument)
{
    if (!IsAssayCompatible(file, QStringLiteral("ZRV$ASSAYTYPE"), kAssayType, sameConfiguration))
        return false;
    const bool converted = IsAssayCompatible(file, QStringLiteral("ZRV$CONVERTED"), QStringLiteral("1"), sameConfiguration);
    if (converted && sameConfiguration)
        return false;
    const short type = DetermineFCSInstrumentType(file);
    if (type != 0 && type != GetConnectedInstrumentType())
        return sameConfiguration ? false : !sameInstrument;
    if (!sameInstrument)
        return true;
    CZarvoInstrumentDriver* driver = GetInstrumentDriver();
    QString serial;
    if (!driver || driver->GetSerialNumber(serial) != 0)
        return false;
    if (serial.isEmpty() || serial == QLatin1String("N/A"))
        return true;
    return IsAssayCompatible(file, QStringLiteral("$CYTSN"), serial, false);
}

int CZarvo5ParamSolvanePlusAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), kAssayType);
    if (m_lnErrWarnCount < 0)
    {
        m_lnErrWarnCount = ErrorWarningEntries() - m_lnErrWarnAtStart;
        m_bCountValid = true;
    }
    if (m_bCountValid)
        WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ERRORCOUNT"), QString::number(m_lnErrWarnCount));
    // "ZRV$HIGHCONCTRIGGER" with the stored trigger is among the base's keywords.
    WriteCompensationMatrixFCS(file);
    CZarvoEventDetection* detection = GetEventDetectionEngine();
    const int channels = detection ? detection->GetNumChannels() : 0;
    for (int channel = 0; channel < channels; ++channel)
        WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$Channel%1Baseline").arg(channel),
                                 QString::number(GetStoredBaseline(channel)));
    return 0;
}

int CZarvo5ParamSolvanePlusAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    QString text;
    if (file->GetKeywordValue(QStringLiteral("ZRV$INSTRUMENTTYPE"), text) == 0)
        m_shInstrumentType = static_cast<short>(text.trimmed().toInt());
    else if (file->GetKeywordValue(QStringLiteral("ZRV$ASSAYTYPE"), text) != 0)
        return 1;
    else
        m_shInstrumentType = text.trimmed() == QLatin1String("4PARAMSOLVANEPLUS") ? 2 : 4;
    const int result = CZarvoAssayEngine::BeginReadFCS(file);
    ReadCompensationMatrixFCS(file);
    UpdateInstrumentDriver(GetInstrumentDriver(), GetInstrumentType());
    if (file->GetKeywordValue(QStringLiteral("ZRV$ERRORCOUNT"), text) == 0)
    {
        m_lnErrWarnCount = text.trimmed().toLong();
        m_bCountValid = true;
    }
    else
    {
        m_lnErrWarnCount = 0;
        m_bCountValid = false;
    }
    m_lnHighConcentrationTrigger = file->GetKeywordValue(QStringLiteral("ZRV$HIGHCONCTRIGGER"), text) == 0
                                       ? text.trimmed().toLong()
                                       : 500;
    CZarvoEventDetection* detection = GetEventDetectionEngine();
    const int channels = detection ? detection->GetNumChannels() : 0;
    for (int channel = 0; channel < std::min(channels, kStoredBaselines); ++channel)
        if (file->GetKeywordValue(QStringLiteral("ZRV$Channel%1Baseline").arg(channel), text) == 0)
            m_baselines[channel] = text.trimmed().toLong();
    m_fill.Invalidate();
    return result;
}

int CZarvo5ParamSolvanePlusAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::EndReadFCS(file);
    MapChannels();
    CompleteEllipticalRegions();
    return 0;
}
