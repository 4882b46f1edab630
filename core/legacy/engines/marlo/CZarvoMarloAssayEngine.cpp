#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"

#include "generations/blue/ZarvoMarloAssay.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/marlo/CZarvoMarloProtocols.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <new>

namespace ZarvoLegacy
{
int CZarvoMarloAssayEngine::GetName(std::string& name) const
{
    name = "MARLO";
    return 0;
}

int CZarvoMarloAssayEngine::GetExtName(std::string& name) const
{
    name = "MRL";
    return 0;
}

bool CZarvoMarloAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "MARLO", checkVersion);
}

int CZarvoMarloAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    const qint64 start = file->pos();
    CZarvoAssayEngine::BeginWriteFCS(file);
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "MARLO");
}

int CZarvoMarloAssayEngine::PrepareEventDetection()
{
    if (const int result = ZarvoLegacyAssayLayout::SetParameters(m_pActiveEventRepository))
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

int CZarvoMarloAssayEngine::PrepareRegions()
{
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, ZarvoMarloAssay::kRegions);
}

int CZarvoMarloAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoMarloAssay::kGates);
}

int CZarvoMarloAssayEngine::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoMarloAdjustSettingsProtocol, new (std::nothrow) CZarvoMarloSamplingProtocol,
         new (std::nothrow) CZarvoQuickCleanProtocol, new (std::nothrow) CZarvoPumpResetProtocol,
         new (std::nothrow) CZarvoBackFlushProtocol});
}

int CZarvoMarloAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoSequencerProtocol, new (std::nothrow) CZarvoMarloAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoMarloSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}
} // namespace ZarvoLegacy
