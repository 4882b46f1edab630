// The DNA-fragmentation result row: the three PM1 markers' counts, shares, concentrations and statistics,
// ungated or inside the events-of-interest rectangle, positions, volume, time and detector settings.
#include "CZarvoMarloAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <array>
#include <functional>

using namespace ZarvoBlueResultText;

namespace
{
constexpr const char* kDash = "-";
constexpr int kEventsOfInterest = 0;
constexpr int kFirstUngatedMarker = 1;
constexpr int kFirstGatedMarker = 4;

QString HeaderRows(const QString& worklist)
{
    QString text = QStringLiteral(",,,, % of Total,,, Total Cells/mL,,, % of Gated,,, Gated Cells/mL,,, FSC Mean,,,"
                                  " PM1 MFI,,, FSC Median,,, PM1 Median,,, FSC %CV,,, PM1 %CV,,,,,,\r\n");
    text += QStringLiteral("Sample No, sample ID, No. of Events, Gated?,");
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral(" Non-Apoptotic (M1), Apoptotic 1 (M2), Apoptotic 2 (M3),");
    text += QStringLiteral(" M1 Events, M2 Events, M3 Events,");
    text += QStringLiteral(" Total Events Acquired FSC, Total Events Acquired in PM1, FSC Gated Events,"
                           " PM1 Gated Events,");
    text += QStringLiteral(" Total Cell Concentration (cells/mL), Gated Cell Concentration (cells/mL),");
    text += QString::fromUtf8(" Total volume (µL), Acq. Time, Gating Dot Plot Cursor Position X1,"
                              " Gating Dot Plot Cursor Position Y1,");
    text += QStringLiteral(" Gating Dot Plot Cursor Position X2, Gating Dot Plot Cursor Position Y2,");
    text += QStringLiteral(" M1 Cursor Position X1, M1 Cursor Position X2, M2 Cursor Position X1,"
                           " M2 Cursor Position X2, M3 Cursor Position X1, M3 Cursor Position X2,");
    text += QString::fromUtf8(" Cells/µL, Acquisition Time (s), Date and time of Acquisition,"
                              " Date and time of Analysis, PM1 Voltage, FSC Gain, FSC Threshold,"
                              " Flow Rate (µL/sec),");
    text += QStringLiteral(" User Login Name, User Full Name,");
    if (!worklist.isEmpty())
        text += QStringLiteral("WorkList");
    return text + QStringLiteral("\r\n");
}

bool IsOn(CZarvoGate* gate)
{
    return gate && gate->IsActive();
}
} // namespace

int CZarvoMarloAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!file || !gating || !repository)
        return 1;
    std::array<CZarvoGate*, 11> gates{};
    for (int g = 0; g < 11; ++g)
        if (gating->GetGateAt(g, gates[g]) != 0)
            gates[g] = nullptr;
    std::array<CZarvoRegion*, 5> regions{};
    for (int r = 0; r < 5; ++r)
        if (gating->GetRegionAt(r, regions[r]) != 0)
            regions[r] = nullptr;

    const QString worklist = WorklistName(*this);
    if (file->GetLength() == 0)
        file->WriteString(HeaderBlock(*this, {false, true}) + HeaderRows(worklist));

    const double T = repository->GetNumEvents();
    const double V = CalculateFlowVolume();
    const bool gated = IsOn(gates[kEventsOfInterest]);
    const double G = gated ? GetEventCount(gates[kEventsOfInterest]) : 0.0;
    auto count = [this](CZarvoGate* gate) { return gate ? static_cast<double>(GetEventCount(gate)) : 0.0; };

    // Marker k's gate: the ungated one when it is on, else the gated one.
    std::array<CZarvoGate*, 3> marker{};
    std::array<bool, 3> on{};
    std::array<double, 3> c{};
    for (int k = 0; k < 3; ++k)
    {
        CZarvoGate* ungated = gates[kFirstUngatedMarker + k];
        marker[k] = IsOn(ungated) ? ungated : gates[kFirstGatedMarker + k];
        on[k] = IsOn(marker[k]);
        c[k] = on[k] ? count(marker[k]) : 0.0;
    }
    // A marker's cells are written while it and every marker before it are on.
    std::array<bool, 3> shown{on[0], on[0] && on[1], on[0] && on[1] && on[2]};

    // Forward scatter and PM1 in each marker that is on.
    std::array<std::vector<ParameterStatistics>, 3> stats;
    for (int k = 0; k < 3; ++k)
        if (on[k])
            CalculateStatistics({QStringLiteral("FS-P"), QStringLiteral("FL1-P")}, marker[k], stats[k]);
    auto stat = [&](int k, int parameter) { return stats[k].empty() ? ParameterStatistics{} : stats[k][parameter]; };
    using Value = std::function<double(int)>;
    const std::array<Value, 10> values = {
        [&](int k) { return Ratio(c[k], T, 100.0); },
        [&](int k) { return Ratio(c[k], V, 1000.0); },
        [&](int k) { return gated ? Ratio(c[k], G, 100.0) : 0.0; },
        [&](int k) { return gated ? Ratio(count(gates[kFirstGatedMarker + k]), V, 1000.0) : 0.0; },
        [&](int k) { return stat(k, 0).mean; },
        [&](int k) { return stat(k, 1).mean; },
        [&](int k) { return stat(k, 0).median; },
        [&](int k) { return stat(k, 1).median; },
        [&](int k) { return PercentCV(stat(k, 0).mean, stat(k, 0).stdev); },
        [&](int k) { return PercentCV(stat(k, 1).mean, stat(k, 1).stdev); },
    };

    CRow row;
    QString sampleID;
    GetSampleID(sampleID);
    row.Int(GetSampleCounter()).Text(Clean(sampleID)).Int(static_cast<long long>(T));
    row.Text(gated ? QStringLiteral("Yes") : QStringLiteral("No"));
    for (const Value& value : values)
        for (int k = 0; k < 3; ++k)
        {
            if (shown[k])
                row.Fixed(on[k] ? value(k) : 0.0, 2);
            else
                row.Dashes(1, kDash);
        }
    for (int k = 0; k < 3; ++k)
    {
        if (shown[k])
            row.Int(static_cast<long long>(c[k]));
        else
            row.Dashes(1, kDash);
    }

    row.Int(static_cast<long long>(T)).Dashes(1, kDash).Int(static_cast<long long>(G)).Dashes(1, kDash);
    row.Fixed(Ratio(T, V, 1000.0), 2).Fixed(Ratio(G, V, 1000.0), 2);
    row.Fixed(AcquiredVolume(), 2).Fixed(AcquisitionSeconds(), 1);

    auto* rect = dynamic_cast<CZarvoRectRegion*>(regions[4]);
    if (rect && gated)
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        rect->GetRect(x1, y1, x2, y2);
        int linear = 1;
        int kind = 0;
        CZarvoEventRepository2011* pairs = CZarvoEventRepository2011::Of(repository);
        const bool xLinear = !pairs || pairs->GetParamType(rect->GetXParameter(), linear, kind) != 0 || linear != 0;
        row.Int(RoundHalfDown(Decades(x1, xLinear))).Int(RoundHalfDown(Decades(y1, false)));
        row.Int(RoundHalfDown(Decades(x2, xLinear))).Int(RoundHalfDown(Decades(y2, false)));
    }
    else
        row.Dashes(4, kDash);
    for (int k = 0; k < 3; ++k)
    {
        auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(regions[k]);
        if (on[k] && histogram)
            row.Fixed(histogram->GetLowerBound(), 2).Fixed(histogram->GetUpperBound(), 2);
        else
            row.Dashes(2, kDash);
    }
    row.Fixed(Ratio(T, V), 1).Fixed(static_cast<double>(CalculateFlowDuration()) * 0.001, 1);

    const qint64 stamp = AcquisitionStamp(*this);
    row.Text(DateText(stamp) + QStringLiteral("  ") + TimeText(stamp));
    row.Text(DateText(GetAnalysisTime()) + QStringLiteral("  ") + TimeText(GetAnalysisTime()));
    row.Int(HighVoltage(*this, 0)).Int(ForwardScatterGain(*this));
    // The threshold is a whole number; "%.2f" needs it as a double.
    row.Fixed(static_cast<double>(MasterThreshold(*this)), 2).Fixed(CalculateFlowRate(), 2);
    QString login;
    QString fullName;
    GetCurrentUserInfo(login, fullName);
    row.Text(Clean(login)).Text(Clean(fullName));
    row.Raw(Clean(worklist)).Raw(QStringLiteral("\r\n"));
    file->WriteString(row.Line());
    return 0;
}
