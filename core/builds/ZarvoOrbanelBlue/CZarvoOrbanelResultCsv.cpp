// The DNA-content result row: four PM2 markers inside the events-of-interest gate (or over all events
// while gating is off) and over all events, counts, volume and time, the gate and marker positions, cells
// per microlitre, dates, settings and the user.
#include "CZarvoOrbanelAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <array>

using namespace ZarvoBlueResultText;

namespace
{
// Fills columns whose gate or region is not reported, which keeps them distinct from a measured 0.
constexpr const char* kDash = "---";

// Builds the line once and reuses it. It names 70 columns: 3 for the sample, 40 for the markers, 4
// for totals, 12 for positions and 11 for the rest. WriteCSV must emit its values in exactly this
// order, dashes included.
const QString& ColumnNames()
{
    static const QString names = []
    {
        QString text = QStringLiteral(" Sample No, Sample ID, No. of Events,");
        for (const char* block : {"Gated", "Total"})
            for (int m = 1; m <= 4; ++m)
            {
                const QString prefix = QStringLiteral(" PM2 M%1 %2").arg(m).arg(QLatin1String(block));
                for (const char* statistic : {" Events Mean", " Events Median", " Events Std Dev", " Events %CV"})
                    text += prefix + QLatin1String(statistic) + QLatin1Char(',');
                text += prefix + QStringLiteral(" % Positive,");
            }
        text += QString::fromUtf8(" Total FSC Count, FSC p/ml, Total Volume (µl), Acquired Time (sec),");
        for (const char* corner : {"X1", "Y1", "X2", "Y2"})
            text += QStringLiteral(" %1 Dotplot Cursor Position,").arg(QLatin1String(corner));
        // One arg() call replaces both %1 marks, so each marker gets its X1 and X2 titles
        // together.
        for (int m = 1; m <= 4; ++m)
            text += QStringLiteral(" M%1 Marker Position X1, M%1 Marker Position X2,").arg(m);
        text += QString::fromUtf8(" Cells/µL, Acquisition Date, Acquisition Time, Analysis Date, Analysis Time,"
                                  " PM2 Voltage, FSC Gain, FSC Threshold, Flow Rate (µL/s), User Login Name,"
                                  " User Full Name,");
        return text + QStringLiteral("\r\n");
    }();
    return names;
}

// A gate that was not found counts as off, so callers can pass a lookup result directly.
bool IsOn(const CZarvoGate* gate)
{
    return gate && gate->IsActive();
}
} // namespace

// The row is collected in memory and written in one piece at the end. Whatever is switched off is
// replaced by as many dashes as it has columns, so later values stay under their titles.
int CZarvoOrbanelAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    // Without these parts the row would be figures of nothing: none is written.
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!file || !gating || !repository || !GetEventDetectionEngine())
        return 1;
    auto gate = [gating](const QString& name)
    {
        CZarvoGate* found = nullptr;
        return gating->FindGate(name, found) == 0 ? found : nullptr;
    };
    auto region = [gating](const QString& name)
    {
        CZarvoRegion* found = nullptr;
        return gating->FindRegion(name, found) == 0 ? found : nullptr;
    };

    if (file->GetLength() == 0)
        file->WriteString(HeaderBlock(*this, {true, false}) + ColumnNames());

    const int N = repository->GetNumEvents();
    const float V = CalculateFlowVolume();
    CZarvoGate* interest = gate(QStringLiteral("Events of Interest"));
    CZarvoGate* marker1 = gate(QStringLiteral("Marker 1"));
    // Marker 1 alone decides for all four: when it is on, the first block uses the gated markers,
    // otherwise the ungated ones.
    const bool gated = IsOn(marker1);
    // D is the base of the first block's percentages. With 2000 events, 1000 of them in the gate,
    // a gated marker holding 250 shows 25.00; with gating off the base is all 2000.
    const int D = gated && interest ? GetEventCount(interest) : N;

    CRow row;
    QString sampleID;
    GetSampleID(sampleID);
    row.Int(GetSampleCounter()).Text(Clean(sampleID)).Int(N);
    // Adds exactly five values. When the calculation fails, one default entry stands in for its
    // result, so the row keeps its width.
    auto statistics = [&](CZarvoGate* g, int whole)
    {
        std::vector<ParameterStatistics> stats;
        if (CalculateStatistics({QStringLiteral("FL2-P")}, g, stats) != 0)
            stats.assign(1, ParameterStatistics{});
        const ParameterStatistics& s = stats[0];
        // An empty base gives 0 percent instead of a division by zero.
        const float percent = whole == 0 ? 0.0f : static_cast<float>(s.count) * 100.0f / static_cast<float>(whole);
        row.Fixed(s.mean, 2).Fixed(s.median, 2).Fixed(s.stdev, 2).Fixed(PercentCV(s.mean, s.stdev), 2).Fixed(percent, 2);
    };

    // Remembers which markers the first block reported; the second block and the marker positions
    // below depend on it.
    std::array<bool, 4> written{};
    for (int m = 0; m < 4; ++m)
    {
        CZarvoGate* g = gate((gated ? QStringLiteral("Marker %1") : QStringLiteral("Ungated Marker %1")).arg(m + 1));
        written[m] = IsOn(g);
        if (written[m])
            statistics(g, D);
        else
            row.Dashes(5, kDash);
    }
    // Here the base is always N, whatever the gating. An inactive ungated gate is evaluated only
    // if the gated marker of the same number was reported; otherwise its five columns are dashes.
    for (int m = 0; m < 4; ++m)
    {
        CZarvoGate* g = gate(QStringLiteral("Ungated Marker %1").arg(m + 1));
        // An ungated marker that is off is worked out here when its gated twin was reported.
        const bool shown = g && (g->IsActive() || (gated && written[m] && gating->EvaluateGate(g) == 0));
        if (shown)
            statistics(g, N);
        else
            row.Dashes(5, kDash);
    }

    // The factor 1000 turns events per microlitre into events per millilitre: 500 events in 25 µl
    // give 20000.00 here and 20.00 in the cells column below. A volume of 0 gives 0 in both.
    row.Int(N).Fixed(V == 0.0f ? 0.0f : static_cast<float>(N) * 1000.0f / V, 2).Fixed(V, 2);
    // The duration is in milliseconds, so 90500 is written as 90.50 seconds.
    row.Fixed(static_cast<float>(CalculateFlowDuration()) * 0.001f, 2);

    auto* rect = dynamic_cast<CZarvoRectRegion*>(region(QStringLiteral("Events of Interest")));
    // The gate and the region share a name but are separate objects; the corners need the gate
    // switched on and the region to be a rectangle.
    if (IsOn(interest) && rect)
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        rect->GetRect(x1, y1, x2, y2);
        int linear = 1;
        int kind = 0;
        CZarvoEventRepository2011* pairs = CZarvoEventRepository2011::Of(repository);
        const bool xLinear = !pairs || pairs->GetParamType(rect->GetXParameter(), linear, kind) != 0 || linear != 0;
        // Only the X corners pass through Decades, which is told whether that axis is linear; the
        // Y corners are rounded as they are.
        row.Int(RoundHalfDown(Decades(x1, xLinear))).Int(RoundHalfDown(y1));
        row.Int(RoundHalfDown(Decades(x2, xLinear))).Int(RoundHalfDown(y2));
    }
    else
        row.Dashes(4, kDash);
    // Marker regions start at R2, so markers 1 to 4 read "PM2 R2" to "PM2 R5". Positions appear
    // only for markers reported in the first block.
    for (int m = 0; m < 4; ++m)
    {
        auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region(QStringLiteral("PM2 R%1").arg(m + 2)));
        if (written[m] && marker)
            row.Fixed(marker->GetLowerBound(), 2).Fixed(marker->GetUpperBound(), 2);
        else
            row.Dashes(2, kDash);
    }

    const qint64 stamp = AcquisitionStamp(*this);
    row.Fixed(V == 0.0f ? 0.0f : static_cast<float>(N) / V, 2);
    row.Text(DateText(stamp)).Text(TimeText(stamp)).Text(DateText(GetAnalysisTime())).Text(TimeText(GetAnalysisTime()));
    // Index 1 is PM2, matching its entry in the detector maps set by PrepareEventDetection.
    row.Int(HighVoltage(*this, 1)).Int(ForwardScatterGain(*this)).Int(MasterThreshold(*this));
    row.Fixed(CalculateFlowRate(), 2);
    row.Text(Clean(m_strUserName)).Text(Clean(m_strFullUserName)).Raw(QStringLiteral(" \r\n"));
    file->WriteString(row.Line());
    return 0;
}
