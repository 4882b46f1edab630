#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"
#include "legacy/engines/solvanezod/CZarvoSolvaneZODProtocols.h"

#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/solvanezod/ZarvoSolvaneZODAssay.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <new>

namespace ZarvoLegacy
{
namespace
{
const ZarvoSolvaneZOD::Edition& Tables()
{
    return ZarvoSolvaneZOD::SecondEdition();
}

// The frame's first channel is PM3 (PM3, PM2, PM1, FSC); its peak and log peak go where the base puts PM2's.
constexpr int kPm3Channel = 0;
constexpr int kPm3Slot = 4;
constexpr int kPm3LogSlot = 9;
} // namespace

CZarvoSolvanePlusv2AssayEngineTivan96::~CZarvoSolvanePlusv2AssayEngineTivan96() = default;

int CZarvoSolvanePlusv2AssayEngineTivan96::GetName(std::string& name) const
{
    name = "SolvaneZOD";
    return 0;
}

int CZarvoSolvanePlusv2AssayEngineTivan96::GetExtName(std::string& name) const
{
    name = "ZOD";
    return 0;
}

int CZarvoSolvanePlusv2AssayEngineTivan96::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int base = CZarvoAssayEngine::Initialize(driver))
        return base;
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPMTstoUse(5);
    SetPM3InUse(true);
    return 0;
}

bool CZarvoSolvanePlusv2AssayEngineTivan96::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "SOLVANEAFP", checkVersion);
}

int CZarvoSolvanePlusv2AssayEngineTivan96::BeginReadFCS(CZarvoFCSFile* file)
{
    const int base = CZarvoAssayEngine::BeginReadFCS(file);
    ZarvoSolvaneZODEngine::WarnOtherEdition(*this, file, Tables());
    ZarvoSolvaneZODEngine::ReadDotPlotAxis(*this, file);
    return base;
}

int CZarvoSolvanePlusv2AssayEngineTivan96::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    const qint64 start = file->pos();
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoSolvaneZODEngine::WriteKeywords(*this, file, start);
}

int CZarvoSolvanePlusv2AssayEngineTivan96::WriteCSV(CZarvoCSVFile* file)
{
    return ZarvoSolvaneZODEngine::WriteCSV(*this, Tables(), file, m_strAnalysisDate, m_strAnalysisTime);
}

int CZarvoSolvanePlusv2AssayEngineTivan96::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    ZarvoSolvaneZODEngine::ReadDotPlotAxis(*this, file);
    return 0;
}

void CZarvoSolvanePlusv2AssayEngineTivan96::SetEventParameters(const float* linear, const float* logarithm, int channels,
                                                             float width, float reserved, float time,
                                                             CZarvoEvent* event)
{
    CZarvoAssayEngine::SetEventParameters(linear, logarithm, channels, width, reserved, time, event);
    if (!event || channels <= kPm3Channel)
        return;
    event->SetParamValue(kPm3Slot, linear[kPm3Channel]);
    event->SetParamValue(kPm3LogSlot, logarithm[kPm3Channel]);
}

int CZarvoSolvanePlusv2AssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoSequencerProtocol, new (std::nothrow) CZarvoSolvaneZODAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoSolvaneZODSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}

int CZarvoSolvanePlusv2AssayEngineTivan96::PrepareEventDetection()
{
    return ZarvoSolvaneZODEngine::PrepareEventDetection(*this, Tables());
}

int CZarvoSolvanePlusv2AssayEngineTivan96::PrepareRegions()
{
    return ZarvoSolvaneZODEngine::PrepareRegions(*this, Tables());
}

int CZarvoSolvanePlusv2AssayEngineTivan96::PrepareGates()
{
    return ZarvoSolvaneZODEngine::PrepareGates(*this, Tables());
}
} // namespace ZarvoLegacy
