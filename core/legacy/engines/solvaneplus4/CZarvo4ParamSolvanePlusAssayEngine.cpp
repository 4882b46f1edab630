/*
 * Sets up the four-channel assay on top of CZarvoAssayEngine: detection, parameter names, regions,
 * gates and protocols, and the keywords that carry its plot settings and compensation matrix
 * through FCS files. Detected heights reach the repository through SetEventParameters, which fills
 * the same slots that PrepareEventDetection names from the parameter table, so the two must stay
 * in step. The plot settings are shared state: reading a file sets them, writing stores them and
 * PrepareRegions resets them. A gate is handed to the gating engine only after it has been named,
 * bound and defined.
 */
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusAssayEngine.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusProtocols.h"
#include "legacy/engines/solvaneplus4/ZarvoSolvanePlus4Assay.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <array>
#include <new>

namespace ZarvoLegacy
{
CZarvo4ParamSolvanePlusAssayEngine::~CZarvo4ParamSolvanePlusAssayEngine() = default;

int CZarvo4ParamSolvanePlusAssayEngine::GetName(std::string& name) const
{
    name = "SolvanePlus";
    return 0;
}

int CZarvo4ParamSolvanePlusAssayEngine::GetExtName(std::string& name) const
{
    name = "ZSP";
    return 0;
}

int CZarvo4ParamSolvanePlusAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int base = CZarvoAssayEngine::Initialize(driver); base != 0)
        return base;
    CZarvoRunDriver* run = GetRunDriver();
    // Without a run driver there is no detection to widen: the engine serves for analysis only.
    if (!run || !m_pEventDetection)
        return 0;
    run->SetPMTstoUse(7);
    SetPM3InUse(true);
    // The base has already set the detection up, so it is shut down before the second Initialize
    // gives it four channels.
    m_pEventDetection->Shutdown();
    if (m_pEventDetection->Initialize(m_pActiveEventRepository, 4, 4, 5000, run->GetNumBitsPerSample(),
                                      GetDetectionListener()) != 0)
    {
        // A failed second set-up takes the whole engine down, so the caller is not left with a
        // base that runs without detection.
        Shutdown();
        return 1;
    }
    // Has to follow the detection's new set-up, because it puts the forward-scatter trigger on
    // that detection.
    PrepareEventDetection();
    return 0;
}

bool CZarvo4ParamSolvanePlusAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS", checkVersion);
}

int CZarvo4ParamSolvanePlusAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    QString value;
    // An absent keyword resets the settings to 0, so a value from a data set read earlier does not
    // linger.
    if (file && file->GetKeywordValue(QStringLiteral("ZRV$6ParamPlotSetting"), value) == 0)
        m_nPlotSettings = CZarvoSolvaneAssayEngine::ParseDotPlotAxis(value.toStdString());
    else
        m_nPlotSettings = 0;
    ReadCompensationMatrixFCS(file);
    return 0;
}

int CZarvo4ParamSolvanePlusAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base writes, as the file position moves with the writing and
    // AddAssayKeywords is given the place where this data set began.
    const qint64 start = file->pos();
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    if (const int keywords = ZarvoLegacyAssayLayout::AddAssayKeywords(
            file, start,
            {{"ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS"},
             {"ZRV$6ParamPlotSetting", ZarvoLegacyText::Format("%d", m_nPlotSettings)}});
        keywords != 0)
        return keywords;
    return WriteCompensationMatrixFCS(file);
}

int CZarvo4ParamSolvanePlusAssayEngine::GetTerminationCountGateName(std::string& name, bool) const
{
    return CZarvoAssayEngine::GetTerminationCountGateName(name, false);
}

void CZarvo4ParamSolvanePlusAssayEngine::SetEventParameters(const float* linear, const float* logarithm,
                                                           int channels, float width, float, float time,
                                                           CZarvoEvent* event)
{
    // Only the forward-scatter index is tested, so the check covers the PM channels just as long
    // as their indices are lower than kFscChannel.
    if (!event || channels <= kFscChannel)
        return;
    // The position in this array is the parameter number: 0 to 3 the linear heights, 4 the width,
    // 5 the time, 6 to 9 the logarithmic heights. A change of order here needs the same change in
    // kParameters, or values are stored under the wrong names.
    const float values[ZarvoSolvanePlus4Assay::kParameterCount] = {
        linear[kFscChannel],     linear[kPm1Channel],     linear[kPm2Channel],     linear[kPm3Channel],
        width,                   time,                    logarithm[kFscChannel],  logarithm[kPm1Channel],
        logarithm[kPm2Channel],  logarithm[kPm3Channel]};
    for (int n = 0; n < ZarvoSolvanePlus4Assay::kParameterCount; ++n)
        event->SetParamValue(n, values[n]);
}

int CZarvo4ParamSolvanePlusAssayEngine::PrepareEventDetection()
{
    if (!m_pActiveEventRepository)
        return 1;
    for (int n = 0; n < ZarvoSolvanePlus4Assay::kParameterCount; ++n)
        m_pActiveEventRepository->SetParameterName(n, ZarvoSolvanePlus4Assay::kParameters[n].name,
                                                   ZarvoSolvanePlus4Assay::kParameters[n].shortName);
    // Left at channel 0 with no threshold, detection would count the baseline noise of PM3; forward scatter
    // triggers, as the data sets' "$TR" says.
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvo4ParamSolvanePlusAssayEngine::PrepareRegions()
{
    if (!m_pRegionGatingEngine)
        return 1;
    const int result = ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, ZarvoSolvanePlus4Assay::kRegions);
    // Reset even when adding a region failed. Settings meant to last must therefore be set after
    // this call, not before it.
    m_nPlotSettings = 0;
    return result;
}

// All gates are named and bound first, then defined, then added, each pass in table order.
int CZarvo4ParamSolvanePlusAssayEngine::PrepareGates()
{
    if (!m_pRegionGatingEngine)
        return 1;
    const auto& rows = ZarvoSolvanePlus4Assay::kGates;
    // Filled with null first, so the clean-up after a failed allocation can delete every slot,
    // made or not. The loops run over the table's rows, which must not outnumber kGateCount.
    std::array<CZarvoGate*, ZarvoSolvanePlus4Assay::kGateCount> gates{};
    for (size_t g = 0; g < rows.size(); ++g)
    {
        gates[g] = new (std::nothrow) CZarvoGate;
        if (!gates[g])
        {
            for (CZarvoGate* made : gates)
                delete made;
            return 1;
        }
        gates[g]->SetName(rows[g].name);
        gates[g]->Create(m_pRegionGatingEngine);
    }
    int result = 0;
    // A definition that is refused turns the answer to 1 but does not stop the pass: the other
    // gates are still defined and added.
    for (size_t g = 0; g < rows.size(); ++g)
        if (gates[g]->SetDefinition(rows[g].definition) != 0)
            result = 1;
    for (CZarvoGate* gate : gates)
        if (m_pRegionGatingEngine->AddGate(gate) != 0)
        {
            // A gate the gating engine did not take still belongs to this method and is deleted
            // here; one it took is left to the engine.
            delete gate;
            result = 1;
        }
    return result;
}

int CZarvo4ParamSolvanePlusAssayEngine::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvo4ParamSolvanePlusAdjustSettingsProtocol,
         new (std::nothrow) CZarvo4ParamSolvanePlusSamplingProtocol, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 4});
}
} // namespace ZarvoLegacy
