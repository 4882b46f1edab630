// The dye-tracking result row: the four quadrants of the first dye against the second, counted and
// measured on both dyes over all events and inside the gating rectangle in use, then gate and marker
// positions, volume, times and detector settings.
#include "CZarvoQuenmorAssayEngine.h"

#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <array>

using namespace ZarvoBlueResultText;

namespace
{
constexpr const char* kDash = "---";

// Quadrant gates in column order: double negative (LL), first dye positive (LR), double positive (UR),
// second dye positive (UL).
using Quadrants = std::array<int, 4>;
constexpr Quadrants kTotal{5, 7, 3, 1};
constexpr Quadrants kGatedFirst{6, 8, 4, 2};
constexpr Quadrants kGatedSecond{16, 17, 15, 14};

bool ThreeChannels(short dataInstrumentType)
{
    return dataInstrumentType == 1;
}

QString Caption(const CZarvoQuenmorAssayEngine::Dyes& dyes, short type)
{
    QString text = QStringLiteral(
        ",,,, Total Cell Count By Region,,,,Total Cell Concentration By Region,,,,"
        " Total Population (Percent of Total),,,,"
        " Mean Fluorescence for %1 Signal (Total Population),,,,"
        " Median Fluorescence for %1 Signal (Total Population),,,,"
        "%CV Fluorescence for %1 Signal (Total Population),,,,"
        " Mean Fluorescence for %2 Signal (Total Population),,,,"
        " Median Fluorescence for %2 Signal (Total Population),,,,"
        " %CV Fluorescence for %2 Signal (Total Population),,,,"
        " Gated Cell Count By Region,,,, Gated Cell Concentration By Region,,,,"
        " Gated Population (Percent of Gated),,,,, Gated Population (Percent of Total),,,,,"
        " Mean Fluorescence for %1 Signal (Gated Population),,,,"
        " Median Fluorescence for %1 Signal (Gated Population),,,,"
        " %CV Fluorescence for %1 Signal (Gated Population),,,,"
        " Mean Fluorescence for %2 Signal (Gated Population),,,,"
        " Median Fluorescence for %2 Signal (Gated Population),,,,"
        " %CV Fluorescence for %2 Signal (Gated Population),,,,,,"
        " Dot Plot Gate Position,,,, Quadrant Marker Position,, Quadrant Marker Position,,,,,,,,,, Voltages,,");
    text.replace(QLatin1String("%1"), QLatin1String(dyes.first.colourLabel));
    text.replace(QLatin1String("%2"), QLatin1String(dyes.second.colourLabel));
    // Every instrument but the three-channel one has the compensation columns under this caption.
    return text + (ThreeChannels(type) ? QStringLiteral(",,\r\n") : QStringLiteral(" Compensation,,\r\n"));
}

QString ColumnNames(const CZarvoQuenmorAssayEngine::Dyes& dyes, short type, const QString& worklist)
{
    const QString quadrants = QStringLiteral(" Double Negative, %1 Positive, Double Positive, %2 Positive,")
                                  .arg(QLatin1String(dyes.first.colour), QLatin1String(dyes.second.colour));
    QString text = QStringLiteral(" Sample No., Sample ID, No. of Events, Gated,") + quadrants;
    for (int i = 0; i < 10; ++i)
        text += quadrants;
    text += QStringLiteral(" Cell Count(Gated),") + quadrants + QStringLiteral(" Cell Count(Total),") + quadrants;
    for (int i = 0; i < 6; ++i)
        text += quadrants;
    text += QStringLiteral("  % Inside Gate, % Outside Gate, X1, Y1, X2, Y2, X, Y, Angle X, Angle Y,");
    text += QString::fromUtf8(" Total Cells/µL, Gated Cells/µL, Total Volume (µL), Acquisition Time (s),"
                              " Date of Acquisition, Time of Acquisition, Date of Analysis, Time of Analysis,");
    text += ThreeChannels(type) ? QStringLiteral(" PM1, PM2,") : QStringLiteral(" PM3, PM1, PM1 - %PM3, PM3 - %PM1,");
    text += QStringLiteral(" FSC Gain, FSC Threshold,") + QString::fromUtf8(" Flow Rate (µL/s),");
    text += QStringLiteral(" User Login Name, User Full Name,");
    if (!worklist.isEmpty())
        text += QStringLiteral("WorkList");
    return text + QStringLiteral("\r\n");
}
} // namespace

int CZarvoQuenmorAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    CZarvoEventDetection* detection = GetEventDetectionEngine();
    if (!file || !gating || !repository || !detection)
        return 1;
    std::array<CZarvoGate*, 18> gates{};
    for (int g = 0; g < 18; ++g)
        if (gating->GetGateAt(g, gates[g]) != 0 || !gates[g])
            return 1;
    std::array<CZarvoRegion*, 4> regions{};
    for (int r = 0; r < 4; ++r)
        if ((gating->GetRegionAt(r, regions[r]) != 0 || !regions[r]) && r < 3)
            return 1;

    const short type = GetInstrumentType();
    const Dyes& dyes = CurrentDyes();
    const QString worklist = WorklistName(*this);
    if (file->GetLength() == 0)
        file->WriteString(HeaderBlock(*this, {true, false}) + Caption(dyes, type) + ColumnNames(dyes, type, worklist));

    const bool firstGating = gates[0]->IsActive();
    const bool secondGating = gates[13]->IsActive();
    const bool anyGating = firstGating || secondGating;
    const bool bySecond = !firstGating && secondGating;
    const Quadrants& gated = bySecond ? kGatedSecond : kGatedFirst;
    CZarvoGate* gatingGate = gates[bySecond ? 13 : 0];
    const bool quadrantsOn = gates[gated[0]]->IsActive() && gates[gated[1]]->IsActive() &&
                             gates[gated[2]]->IsActive() && gates[gated[3]]->IsActive();

    const double N = repository->GetNumEvents();
    const double all = GetEventCount(nullptr);
    const double G = GetEventCount(gatingGate);
    const double V = CalculateFlowVolume();
    auto counts = [&](const Quadrants& q)
    {
        std::array<double, 4> c{};
        for (int i = 0; i < 4; ++i)
            c[i] = GetEventCount(gates[q[i]]);
        return c;
    };

    CRow row;
    QString sampleID;
    GetSampleID(sampleID);
    row.Int(GetSampleCounter()).Text(Clean(sampleID)).Int(static_cast<long long>(N));
    if (firstGating)
        row.Raw(QStringLiteral("FSC vs %1 gated,").arg(QLatin1String(dyes.first.pm)));
    else if (secondGating)
        row.Raw(QStringLiteral("FSC vs %1 gated,").arg(QLatin1String(dyes.second.pm)));
    else
        row.Raw(QStringLiteral("No,"));

    auto whole = [&](const std::array<double, 4>& c)
    {
        for (double n : c)
            row.Int(static_cast<long long>(n));
    };
    auto shares = [&](const std::array<double, 4>& c, double of, double scale)
    {
        for (double n : c)
            row.Fixed(Ratio(n, of, scale), 2);
    };
    // Mean, median and %CV of the first dye, then of the second, each over the four quadrants.
    const QStringList parameters{QLatin1String(dyes.first.channel) + QStringLiteral("-P"),
                                 QLatin1String(dyes.second.channel) + QStringLiteral("-P")};
    auto statistics = [&](const Quadrants& q)
    {
        std::array<std::vector<ParameterStatistics>, 4> stats;
        for (int i = 0; i < 4; ++i)
            CalculateStatistics(parameters, gates[q[i]], stats[i]);
        for (size_t p = 0; p < 2; ++p)
        {
            for (int i = 0; i < 4; ++i)
                row.Fixed(stats[i][p].mean, 2);
            for (int i = 0; i < 4; ++i)
                row.Fixed(stats[i][p].median, 2);
            for (int i = 0; i < 4; ++i)
                row.Fixed(PercentCV(stats[i][p].mean, stats[i][p].stdev), 2);
        }
    };

    const std::array<double, 4> total = counts(kTotal);
    whole(total);
    shares(total, V, 1000.0);
    shares(total, all, 100.0);
    statistics(kTotal);

    const std::array<double, 4> inGate = counts(gated);
    if (quadrantsOn)
    {
        whole(inGate);
        shares(inGate, V, 1000.0);
    }
    else
        row.Dashes(8, kDash);
    if (anyGating)
        row.Int(static_cast<long long>(G));
    else
        row.Dashes(1, kDash);
    if (quadrantsOn)
        shares(inGate, G, 100.0);
    else
        row.Dashes(4, kDash);
    row.Int(static_cast<long long>(all));
    if (quadrantsOn)
        shares(inGate, all, 100.0);
    else
        row.Dashes(4, kDash);
    // Both dyes' gated groups follow the gating alone.
    if (anyGating)
    {
        statistics(gated);
        const double inside = Ratio(G, N, 100.0);
        row.Fixed(inside, 2).Fixed(N == 0.0 ? 0.0 : 100.0 - inside, 2);
    }
    else
        row.Dashes(24, kDash).Dashes(2, kDash);

    GatingCorners(row, *this, gatingGate->IsActive() ? regions[bySecond ? 3 : 0] : nullptr);
    auto* first = dynamic_cast<CZarvoDotPlotMarker*>(regions[1]);
    auto* second = dynamic_cast<CZarvoDotPlotMarker*>(regions[2]);
    MarkerCross(row, first, second, AngleRule::Truncate);
    TimesAndVolume(row, *this, anyGating ? &G : nullptr);

    if (ThreeChannels(type))
        row.Int(HighVoltage(*this, 0)).Int(HighVoltage(*this, 1));
    else
        row.Int(HighVoltage(*this, 2))
            .Int(HighVoltage(*this, 0))
            .Fixed(-100.0 * detection->GetColorCorrectionMatrixElement(2, 0), 1)
            .Fixed(-100.0 * detection->GetColorCorrectionMatrixElement(0, 2), 1);
    row.Int(ForwardScatterGain(*this)).Int(MasterThreshold(*this)).Fixed(CalculateFlowRate(), 2);
    UsersAndWorklist(row, *this, worklist);
    file->WriteString(row.Line());
    return 0;
}
