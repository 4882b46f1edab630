/*
 * Supplies the values of a dye assay's result row by asking the engine, the gating engine and the
 * event repository at the moment of each call. Gates and regions are addressed by index through
 * two small lookups that turn a failed search into null. The worklist text is held by value, but
 * the other three members are references, so those objects must outlive this one. Complete tells
 * beforehand whether the gates and regions that a row refers to exist.
 */
#include "generations/blue/CZarvoBlueDyeResultSource.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <vector>

using namespace ZarvoBlueResultText;

CZarvoBlueDyeResultSource::CZarvoBlueDyeResultSource(CZarvoAssayEngine& engine, CZarvoRegionGatingEngine& gating,
                                                     CZarvoEventRepository& repository, QString worklist)
    : m_engine(engine), m_gating(gating), m_repository(repository), m_worklist(std::move(worklist))
{
}

namespace
{
CZarvoGate* Gate(CZarvoRegionGatingEngine& gating, int index)
{
    CZarvoGate* gate = nullptr;
    // A negative index is turned away before the gating engine is asked, and a failed lookup also
    // ends as null.
    return index >= 0 && gating.GetGateAt(index, gate) == 0 ? gate : nullptr;
}

CZarvoRegion* Region(CZarvoRegionGatingEngine& gating, int index)
{
    CZarvoRegion* region = nullptr;
    return gating.GetRegionAt(index, region) == 0 ? region : nullptr;
}
} // namespace

bool CZarvoBlueDyeResultSource::Complete(int gates) const
{
    // Gate numbers run from 0 to gates - 1 and regions from 0 to 2, so Complete(4) asks for up to
    // seven objects and stops at the first one absent. With gates at 0 only the regions are
    // checked.
    for (int g = 0; g < gates; ++g)
        if (!Gate(m_gating, g))
            return false;
    for (int r = 0; r < 3; ++r)
        if (!Region(m_gating, r))
            return false;
    return true;
}

bool CZarvoBlueDyeResultSource::GateOn(int gate)
{
    CZarvoGate* found = Gate(m_gating, gate);
    return found && found->IsActive();
}

double CZarvoBlueDyeResultSource::GateCount(int gate)
{
    // A negative number asks the engine for a count with no gate; a gate not found is passed on as
    // null in the same way.
    return m_engine.GetEventCount(gate < 0 ? nullptr : Gate(m_gating, gate));
}

double CZarvoBlueDyeResultSource::TotalEvents()
{
    return m_repository.GetNumEvents();
}

ZarvoDyeResultRow::Statistics CZarvoBlueDyeResultSource::GateStatistics(const char* shortName, int gate)
{
    std::vector<CZarvoAssayEngine::ParameterStatistics> stats;
    m_engine.CalculateStatistics({QLatin1String(shortName)}, Gate(m_gating, gate), stats);
    // This keeps stats[0] from being read out of an empty vector when the engine has no statistics
    // for the name.
    if (stats.empty())
        return {};
    return {stats[0].mean, stats[0].median, stats[0].stdev};
}

bool CZarvoBlueDyeResultSource::GatingRectangle(int region, ZarvoDyeResultRow::Rectangle& out)
{
    // The cast gives null both for a missing region and for one that is no rectangle, and out is
    // then untouched.
    auto* rect = dynamic_cast<CZarvoRectRegion*>(Region(m_gating, region));
    if (!rect)
        return false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rect->GetRect(x1, y1, x2, y2);
    int linear = 0;
    int kind = 0;
    CZarvoEventRepository2011* blue = CZarvoEventRepository2011::Of(&m_repository);
    // The last field is true only when the repository is of the 2011 kind, knows the type of the
    // rectangle's X parameter and reports linear as 1; the Y parameter is not asked.
    out = {x1, y1, x2, y2,
           blue && blue->GetParamType(rect->GetXParameter(), linear, kind) == 0 && linear == 1};
    return true;
}

bool CZarvoBlueDyeResultSource::MarkerLine(int region, ZarvoDyeResultRow::Line& line)
{
    auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(Region(m_gating, region));
    if (!marker)
        return false;
    line.intercept = marker->GetIntercept();
    line.angle = marker->GetAngle();
    line.tangent = CZarvoDotPlotMarker::Tangent(marker->GetAngle());
    return true;
}

double CZarvoBlueDyeResultSource::FlowVolume()
{
    return m_engine.CalculateFlowVolume();
}

double CZarvoBlueDyeResultSource::FlowRate()
{
    return m_engine.CalculateFlowRate();
}

double CZarvoBlueDyeResultSource::FlowDurationMs()
{
    return static_cast<double>(m_engine.CalculateFlowDuration());
}

QString CZarvoBlueDyeResultSource::AcquisitionDate()
{
    return DateText(AcquisitionStamp(m_engine));
}

QString CZarvoBlueDyeResultSource::AcquisitionTime()
{
    return TimeText(AcquisitionStamp(m_engine));
}

QString CZarvoBlueDyeResultSource::AnalysisDate()
{
    return DateText(m_engine.GetAnalysisTime());
}

QString CZarvoBlueDyeResultSource::AnalysisTime()
{
    return TimeText(m_engine.GetAnalysisTime());
}

long long CZarvoBlueDyeResultSource::HighVoltage(int pmt)
{
    // The qualifier is needed: inside this class the plain name finds the member, which does not
    // take an engine.
    return ZarvoBlueResultText::HighVoltage(m_engine, pmt);
}

long long CZarvoBlueDyeResultSource::FscGain()
{
    return ForwardScatterGain(m_engine);
}

long long CZarvoBlueDyeResultSource::MasterThreshold()
{
    return ZarvoBlueResultText::MasterThreshold(m_engine);
}

double CZarvoBlueDyeResultSource::ColorCorrection(int row, int column)
{
    CZarvoEventDetection* detection = m_engine.GetEventDetectionEngine();
    // Without event detection an element reads as 0.0, on the diagonal too.
    return detection ? detection->GetColorCorrectionMatrixElement(row, column) : 0.0;
}

long long CZarvoBlueDyeResultSource::SampleCounter()
{
    return m_engine.GetSampleCounter();
}

QString CZarvoBlueDyeResultSource::SampleID()
{
    QString id;
    m_engine.GetSampleID(id);
    return Clean(id);
}

QString CZarvoBlueDyeResultSource::UserLogin()
{
    QString login, fullName;
    m_engine.GetCurrentUserInfo(login, fullName);
    return Clean(login);
}

QString CZarvoBlueDyeResultSource::UserFullName()
{
    QString login, fullName;
    m_engine.GetCurrentUserInfo(login, fullName);
    return Clean(fullName);
}

QString CZarvoBlueDyeResultSource::Worklist()
{
    return Clean(m_worklist);
}
