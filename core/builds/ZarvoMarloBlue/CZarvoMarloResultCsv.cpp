// The DNA-fragmentation result row of this build: the shared writer over this engine's gates, statistics,
// regions and texts.
#include "CZarvoMarloAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "generations/blue/ZarvoMarloResultRow.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <vector>

using namespace ZarvoBlueResultText;
using ZarvoMarloResultRow::EChannel;

namespace
{
// Adapts one engine to the shared row writer. It keeps references to the engine, the gating and
// the repository, so it must not outlive the WriteCSV call that creates it.
class CBlueSource : public ZarvoMarloResultRow::CSource
{
public:
    CBlueSource(CZarvoMarloAssayEngine& engine, CZarvoRegionGatingEngine& gating, CZarvoEventRepository& repository,
                QString worklist)
        : m_engine(engine), m_gating(gating), m_repository(repository), m_worklist(std::move(worklist))
    {
    }

    // A name without a gate reads as off, just like a gate that exists but is inactive.
    bool GateOn(const char* name) override
    {
        CZarvoGate* gate = Find(name);
        return gate && gate->IsActive();
    }
    // Activity is not tested here: an inactive gate is still counted, and only a missing one gives
    // 0. A caller that cares has to ask GateOn as well.
    double GateCount(const char* name) override
    {
        CZarvoGate* gate = Find(name);
        return gate ? static_cast<double>(m_engine.GetEventCount(gate)) : 0.0;
    }
    // Every channel but ForwardScatter is read from the PM1 peak, FL1-P. The result is judged by
    // whether the vector was filled, so a calculation that leaves it empty gives default
    // statistics.
    ZarvoMarloResultRow::Statistics GateStatistics(EChannel channel, const char* name) override
    {
        std::vector<CZarvoAssayEngine::ParameterStatistics> stats;
        m_engine.CalculateStatistics({channel == EChannel::ForwardScatter ? QStringLiteral("FS-P")
                                                                          : QStringLiteral("FL1-P")},
                                     Find(name), stats);
        if (stats.empty())
            return {};
        return {stats[0].mean, stats[0].median, stats[0].stdev};
    }
    // The rectangle is looked up by position, so the order in which the regions are added matters.
    // A missing region or one of another kind gives false and leaves the output untouched.
    bool EventsOfInterest(ZarvoMarloResultRow::Rectangle& out) override
    {
        auto* rect = dynamic_cast<CZarvoRectRegion*>(Region(4));
        if (!rect)
            return false;
        rect->GetRect(out.x1, out.y1, out.x2, out.y2);
        int linear = 1;
        int kind = 0;
        CZarvoEventRepository2011* pairs = CZarvoEventRepository2011::Of(&m_repository);
        // X counts as linear unless the 2011 repository answers with 0 and sets linear to 0.
        // Without such a repository, or when the query fails, the axis stays linear.
        out.xLinear = !pairs || pairs->GetParamType(rect->GetXParameter(), linear, kind) != 0 || linear != 0;
        return true;
    }
    // The marker number is used directly as the region index, with no offset. The bounds are
    // written only when that region is a histogram marker.
    bool MarkerBounds(int marker, double& lower, double& upper) override
    {
        auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(Region(marker));
        if (!histogram)
            return false;
        lower = histogram->GetLowerBound();
        upper = histogram->GetUpperBound();
        return true;
    }
    double TotalEvents() override { return m_repository.GetNumEvents(); }
    double FlowVolume() override { return m_engine.CalculateFlowVolume(); }
    double AcquiredVolume() override { return m_engine.AcquiredVolume(); }
    double AcquisitionSeconds() override { return m_engine.AcquisitionSeconds(); }
    double FlowDurationMs() override { return static_cast<double>(m_engine.CalculateFlowDuration()); }
    double FlowRate() override { return m_engine.CalculateFlowRate(); }
    long long SampleCounter() override { return m_engine.GetSampleCounter(); }
    // Date and time come from one stamp, read once, so the two halves describe the same moment.
    QString AcquisitionWhen() override
    {
        const qint64 stamp = AcquisitionStamp(m_engine);
        return DateText(stamp) + QStringLiteral("  ") + TimeText(stamp);
    }
    QString AnalysisWhen() override
    {
        return DateText(m_engine.GetAnalysisTime()) + QStringLiteral("  ") + TimeText(m_engine.GetAnalysisTime());
    }
    long long Pm1Voltage() override { return HighVoltage(m_engine, 0); }
    long long FscGain() override { return ForwardScatterGain(m_engine); }
    // The namespace has to be spelled out: inside the class the bare name finds this member, which
    // takes no argument, and the call would not compile.
    long long MasterThreshold() override { return ZarvoBlueResultText::MasterThreshold(m_engine); }
    QString SampleID() override
    {
        QString id;
        m_engine.GetSampleID(id);
        return Clean(id);
    }
    QString UserLogin() override { return Users().first; }
    QString UserFullName() override { return Users().second; }
    QString Worklist() override { return Clean(m_worklist); }

private:
    // Turns the lookup's return code into a pointer: anything but 0 becomes null, which the
    // callers test or pass on.
    CZarvoGate* Find(const char* name)
    {
        CZarvoGate* gate = nullptr;
        return m_gating.FindGate(QString::fromLatin1(name), gate) == 0 ? gate : nullptr;
    }
    CZarvoRegion* Region(int index)
    {
        CZarvoRegion* region = nullptr;
        return m_gating.GetRegionAt(index, region) == 0 ? region : nullptr;
    }
    // Fetches and cleans both names in one call; UserLogin and UserFullName each run it again and
    // keep one half.
    std::pair<QString, QString> Users()
    {
        QString login;
        QString fullName;
        m_engine.GetCurrentUserInfo(login, fullName);
        return {Clean(login), Clean(fullName)};
    }

    CZarvoMarloAssayEngine& m_engine;
    CZarvoRegionGatingEngine& m_gating;
    CZarvoEventRepository& m_repository;
    QString m_worklist;
};
} // namespace

// Returns 1 before touching the file when the file, the gating engine or the repository is
// missing, otherwise 0 once the row is handed over.
int CZarvoMarloAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!file || !gating || !repository)
        return 1;
    const QString worklist = WorklistName(*this);
    // Only an empty file gets the header block and column lines; a later sample appended to the
    // same file adds just its row.
    if (file->GetLength() == 0)
        file->WriteString(HeaderBlock(*this, {false, true}) + ZarvoMarloResultRow::ColumnLines(worklist));
    CBlueSource source(*this, *gating, *repository, worklist);
    file->WriteString(ZarvoMarloResultRow::Row(source));
    return 0;
}
