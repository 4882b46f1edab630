#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"

#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/solvanezod/ZarvoSolvaneZODAssay.h"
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
    return ZarvoSolvaneZOD::FirstEdition();
}
} // namespace

CZarvoSolvanePlusAssayEngineTivan96::~CZarvoSolvanePlusAssayEngineTivan96() = default;

int CZarvoSolvanePlusAssayEngineTivan96::GetName(std::string& name) const
{
    name = "SolvaneZOD";
    return 0;
}

int CZarvoSolvanePlusAssayEngineTivan96::GetExtName(std::string& name) const
{
    name = "ZOD";
    return 0;
}

bool CZarvoSolvanePlusAssayEngineTivan96::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, "ZRV$ASSAYTYPE", "SOLVANEAFP", checkVersion);
}

int CZarvoSolvanePlusAssayEngineTivan96::BeginReadFCS(CZarvoFCSFile* file)
{
    const int base = CZarvoAssayEngine::BeginReadFCS(file);
    ZarvoSolvaneZODEngine::WarnOtherEdition(*this, file, Tables());
    ZarvoSolvaneZODEngine::ReadDotPlotAxis(*this, file);
    return base;
}

int CZarvoSolvanePlusAssayEngineTivan96::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    const qint64 start = file->pos();
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoSolvaneZODEngine::WriteKeywords(*this, file, start);
}

int CZarvoSolvanePlusAssayEngineTivan96::WriteCSV(CZarvoCSVFile* file)
{
    return ZarvoSolvaneZODEngine::WriteCSV(*this, Tables(), file, m_strAnalysisDate, m_strAnalysisTime);
}

int CZarvoSolvanePlusAssayEngineTivan96::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    ZarvoSolvaneZODEngine::ReadDotPlotAxis(*this, file);
    return 0;
}

void CZarvoSolvanePlusAssayEngineTivan96::SetEventParameters(const float* linear, const float* logarithm, int channels,
                                                             float width, float reserved, float time,
                                                             CZarvoEvent* event)
{
    CZarvoAssayEngine::SetEventParameters(linear, logarithm, channels, width, reserved, time, event);
}

int CZarvoSolvanePlusAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoSequencerProtocol, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {1, 3});
}

int CZarvoSolvanePlusAssayEngineTivan96::PrepareEventDetection()
{
    return ZarvoSolvaneZODEngine::PrepareEventDetection(*this, Tables());
}

int CZarvoSolvanePlusAssayEngineTivan96::PrepareRegions()
{
    return ZarvoSolvaneZODEngine::PrepareRegions(*this, Tables());
}

int CZarvoSolvanePlusAssayEngineTivan96::PrepareGates()
{
    return ZarvoSolvaneZODEngine::PrepareGates(*this, Tables());
}
} // namespace ZarvoLegacy
