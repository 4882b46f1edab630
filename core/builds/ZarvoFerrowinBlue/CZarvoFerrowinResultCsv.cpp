// The viability result row: the manual counts, concentrations and statistics of the three counting gates
// (with or without the apoptosis marker), totals, markers, volume and detector settings, then the
// automatic analysis's counts and the manual debris count.
#include "CZarvoFerrowinClusteringAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <array>
#include <cmath>

using namespace ZarvoBlueResultText;

namespace
{
// Stands for a value that does not exist for this sample, as opposed to a real 0.
constexpr const char* kDash = "---";
// Each row has to come to this many fields: 5 for the sample, 36 in twelve blocks of three, and 44
// after them. A new column changes this number, the title positions after it, the headings and the
// row in WriteCSV together.
constexpr int kColumns = 85;

// Row-1 titles by column (1-based).
const std::array<std::pair<int, const char*>, 18> kTitles = {{
    {6, "Cell Count Information"},
    {9, "Cell Concentration Information(cells/mL)"},
    {12, "% of Total Information"},
    {15, "Mean Fluorescence (PM1) Information"},
    {18, "Median Fluorescence (PM1) Information"},
    {21, "%CV Fluorescence (PM1) Information"},
    {24, "Mean Fluorescence (PM2) Information"},
    {27, "Median Fluorescence (PM2) Information"},
    {30, "%CV Fluorescence (PM2) Information"},
    {33, "Mean (FSC) Information"},
    {36, "Median (FSC) Information"},
    {39, "%CV (FSC) Information"},
    {52, "Viability Marker"},
    {54, "Apoptosis Marker"},
    {74, "Quellmar Cell Count"},
    {77, "Quellmar % of Total"},
    {82, "Quellmar Concentration (Cells / mL)"},
    {84, "Quellmar Cells in Original Sample"},
}};

QString HeaderRows()
{
    QString row1;
    // A title goes in front of the comma that closes its column, so the title of column 6 follows
    // five commas. Row 1 has 85 commas, as many as the headings row with its 84 separators and the
    // trailing one.
    for (int column = 1; column <= kColumns; ++column)
    {
        for (const auto& [at, title] : kTitles)
            if (at == column)
                row1 += QLatin1String(title);
        row1 += QLatin1Char(',');
    }
    QStringList headings{QStringLiteral(" Sample No."), QStringLiteral(" Sample ID"), QStringLiteral(" Number of Events"),
                         QStringLiteral(" Dilution Factor"), QStringLiteral(" Original Volume")};
    // The twelve blocks are count, concentration and percentage, then mean, median and CV for each
    // of three parameters. They fill columns 6 to 41, and the perGate calls in WriteCSV must keep
    // that order.
    for (int block = 0; block < 12; ++block)
        headings << QStringLiteral(" Viable") << QStringLiteral(" MidApoptotic") << QStringLiteral(" Dead");
    headings << QStringLiteral(" Total Cell Concentration (cells/mL)")
             << QStringLiteral(" Total Viable Cells in Original Sample")
             << QStringLiteral(" Total Apoptotic Cells in Original Sample")
             << QStringLiteral(" Total Dead Cells in Original Sample") << QStringLiteral(" Total Cells in Original Sample")
             << QStringLiteral(" FSC Count") << QStringLiteral(" PM2 Count") << QStringLiteral(" Viable Cell Count")
             << QStringLiteral(" Nucleated Cell Count") << QStringLiteral(" Dead Cell Count") << QStringLiteral(" X1")
             << QStringLiteral(" Angle 1") << QStringLiteral(" X2") << QStringLiteral(" Angle 2")
             << QString::fromUtf8(" Cells/µL") << QString::fromUtf8(" Total Volume Acquired (µL)")
             << QStringLiteral(" Acquisition Time (s)") << QStringLiteral(" Date of Acquisition")
             << QStringLiteral(" Time of Acquisition") << QStringLiteral(" Date of Analysis")
             << QStringLiteral(" Time of Analysis") << QStringLiteral(" Reagent Lot #")
             << QStringLiteral(" Reagent Expiration Date") << QStringLiteral(" PM1 Voltage")
             << QStringLiteral(" PM2 Voltage") << QStringLiteral(" FSC Gain") << QStringLiteral(" FSC Threshold")
             << QStringLiteral(" PM1 Threshold") << QStringLiteral(" PM2 Threshold")
             << QString::fromUtf8(" Flow Rate (µL/sec)") << QStringLiteral(" User Login Name")
             << QStringLiteral(" User Full Name") << QStringLiteral(" Viable") << QStringLiteral(" Dead")
             << QStringLiteral(" Debris") << QStringLiteral(" Viable") << QStringLiteral(" Dead")
             << QStringLiteral(" Debris Index") << QStringLiteral(" Manual Debris Count")
             << QStringLiteral(" Manual Analysis Debris Index (%)") << QStringLiteral(" Viable")
             << QStringLiteral(" Total") << QStringLiteral(" Viable") << QStringLiteral(" Total");
    // Checked in debug builds only; a heading added without a change of kColumns stops here.
    Q_ASSERT(headings.size() == kColumns);
    return row1 + QStringLiteral("\r\n") + headings.join(QLatin1Char(',')) + QStringLiteral(",\r\n");
}

// A missing gating engine and an unknown name both give null, so WriteCSV can look names up freely
// and turn a gap into dashes or 0.
CZarvoGate* Gate(CZarvoRegionGatingEngine* gating, const char* name)
{
    CZarvoGate* gate = nullptr;
    if (!gating || gating->FindGate(QLatin1String(name), gate) != 0)
        return nullptr;
    return gate;
}

CZarvoRegion* Region(CZarvoRegionGatingEngine* gating, const char* name)
{
    CZarvoRegion* region = nullptr;
    if (!gating || gating->FindRegion(QLatin1String(name), region) != 0)
        return nullptr;
    return region;
}

CZarvoDotPlotMarker* Marker(CZarvoRegionGatingEngine* gating, const char* name)
{
    // The cast gives null for a null region as well as for one of another kind, so callers need a
    // single test.
    return dynamic_cast<CZarvoDotPlotMarker*>(Region(gating, name));
}

// 10 to the marker's intercept, rounded with an exact half going down; 0 without the marker.
long long Threshold(CZarvoRegionGatingEngine* gating, const char* name)
{
    CZarvoDotPlotMarker* marker = Marker(gating, name);
    return marker ? RoundHalfDown(std::pow(10.0, static_cast<double>(marker->GetIntercept()))) : 0;
}
} // namespace

// Builds one line from left to right in the order of HeaderRows. The gate counts are gathered
// first, because most later figures are worked out from them together with the volume, dilution
// and original volume.
int CZarvoFerrowinClusteringAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file)
        return 1;
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    // The headings go in only while the file is empty, so several samples can be added under one
    // header.
    if (file->GetLength() == 0)
        file->WriteString(HeaderBlock(*this, {true, false}) + HeaderRows());

    CZarvoGate* nucleated = Gate(gating, "Nucleated Cells");
    // N counts the nucleated gate, T the events of the whole repository. Both are doubles, so the
    // figures below are not worked out in integers.
    const double N = nucleated ? GetEventCount(nucleated) : 0.0;
    const double T = repository ? repository->GetNumEvents() : 0.0;
    const double V = CalculateFlowVolume();
    const double DF = GetDilutionFactor();
    const double OV = GetOriginalVolume();

    CZarvoRegion* apoptotic = Region(gating, "Apoptotic");
    // With the apoptosis marker active, the cells are split in three by the discrimination gates.
    // Without it there is no middle gate: its slot stays null, prints dashes in the per-gate
    // blocks and adds 0 to the sums.
    const bool discriminate = apoptotic && apoptotic->IsActive();
    const std::array<CZarvoGate*, 3> gates =
        discriminate ? std::array<CZarvoGate*, 3>{Gate(gating, "Viable Cells with Apoptotic Discrimination"),
                                                  Gate(gating, "Apoptotic Cells"),
                                                  Gate(gating, "Dead Cells with Apoptotic Discrimination")}
                     : std::array<CZarvoGate*, 3>{Gate(gating, "Viable Cells"), nullptr, Gate(gating, "Dead Cells")};
    std::array<double, 3> c{};
    for (int g = 0; g < 3; ++g)
        c[g] = gates[g] ? GetEventCount(gates[g]) : 0.0;

    CRow row;
    QString sampleID;
    GetSampleID(sampleID);
    row.Int(GetSampleCounter()).Text(Clean(sampleID)).Int(static_cast<long long>(N)).Fixed(DF, 2).Fixed(OV, 2);
    // Writes one block of three fields. A missing gate still takes its field, as dashes, or the
    // columns after it would shift.
    auto perGate = [&](auto value, bool fixed)
    {
        for (int g = 0; g < 3; ++g)
        {
            if (!gates[g])
                row.Dashes(1, kDash);
            else if (fixed)
                row.Fixed(value(g), 2);
            else
                row.Int(static_cast<long long>(value(g)));
        }
    };
    perGate([&](int g) { return c[g]; }, false);
    // The volume is in µL and the heading asks for cells/mL, hence the factor 1000: 500 cells at
    // dilution 10 in 50 µL are 100 per µL, or 100000.00.
    perGate([&](int g) { return Ratio(DF * c[g], V, 1000.0); }, true);
    perGate([&](int g) { return Ratio(c[g], N, 100.0); }, true);
    std::array<std::vector<ParameterStatistics>, 3> stats;
    const QStringList parameters{QStringLiteral("FL1-P"), QStringLiteral("FL2-P"), QStringLiteral("FS-P")};
    for (int g = 0; g < 3; ++g)
        if (gates[g])
            CalculateStatistics(parameters, gates[g], stats[g]);
    // A gate with no statistics, or fewer than asked for, gives a default record, so the index
    // never runs past the vector.
    auto stat = [&](int g, int p) { return stats[g].size() > static_cast<size_t>(p) ? stats[g][p] : ParameterStatistics{}; };
    // The order of the parameters list must match the title groups PM1, PM2 and FSC, or the
    // figures land under the wrong title.
    for (int p = 0; p < 3; ++p)
    {
        perGate([&](int g) { return static_cast<double>(stat(g, p).mean); }, true);
        perGate([&](int g) { return static_cast<double>(stat(g, p).median); }, true);
        perGate([&](int g) { return PercentCV(stat(g, p).mean, stat(g, p).stdev); }, true);
    }

    // Adds up the three gates and does not use N, so an event outside all three is not part of
    // this total.
    const double total = Ratio(DF * (c[0] + c[1] + c[2]), V, 1000.0);
    row.Fixed(total, 2);
    for (int g = 0; g < 3; ++g)
        row.Fixed(Ratio(OV * DF * c[g], V, 1000.0), 2);
    row.Fixed(OV * total, 2);
    row.Int(static_cast<long long>(N)).Int(static_cast<long long>(T)).Int(static_cast<long long>(c[0]));
    // The dead count takes in the apoptotic cells: 40 apoptotic and 60 dead give 100.
    row.Int(static_cast<long long>(N)).Int(static_cast<long long>(c[1] + c[2]));
    for (const char* name : {"Non Viability", "Apoptotic"})
    {
        // The intercept is a power of ten, so 2 is written as 100.0000. An absent or switched-off
        // marker fills both of its fields with dashes.
        CZarvoDotPlotMarker* marker = Marker(gating, name);
        if (marker && marker->IsActive())
            row.Fixed(std::pow(10.0, static_cast<double>(marker->GetIntercept())), 4).Fixed(marker->GetAngle(), 2);
        else
            row.Dashes(2, kDash);
    }
    // The first figure is per µL, so no factor applies. The duration comes in milliseconds and is
    // written in seconds: 12500 becomes 12.50.
    row.Fixed(Ratio(T, V), 2).Fixed(V, 2).Fixed(static_cast<double>(CalculateFlowDuration()) * 0.001, 2);
    const qint64 stamp = AcquisitionStamp(*this);
    row.Text(DateText(stamp)).Text(TimeText(stamp));
    row.Text(DateText(GetAnalysisTime())).Text(TimeText(GetAnalysisTime()));
    QString lot;
    QString expiry;
    GetReagentLotNumber(lot);
    GetReagentExpirationDate(expiry);
    row.Text(Clean(lot)).Text(Clean(expiry));
    row.Int(HighVoltage(*this, 0)).Int(HighVoltage(*this, 1)).Int(ForwardScatterGain(*this));
    // The FSC and PM1 thresholds are read from two markers; PM2 is the trigger, so its column
    // takes the master threshold.
    row.Int(Threshold(gating, "Nucleated Cells")).Int(Threshold(gating, "Non Viability")).Int(MasterThreshold(*this));
    row.Fixed(CalculateFlowRate(), 2);
    QString login;
    QString fullName;
    GetCurrentUserInfo(login, fullName);
    row.Text(Clean(login)).Text(Clean(fullName));

    // The automatic analysis's columns, while its live gate is on and its last run succeeded.
    const double A = repository ? repository->GetNumEvents() : 0.0;
    CZarvoGate* live = Gate(gating, "Live via Clustering");
    // Without this test, a switched-off or failed analysis would print zeros that read like
    // measured counts; dashes are written instead.
    const bool valid = live && live->IsActive() && GetRCSAnalysisStatus();
    const std::array<CZarvoGate*, 3> clusters{live, Gate(gating, "Dead via Clustering"), Gate(gating, "Debris via Clustering")};
    std::array<double, 3> q{};
    for (int k = 0; k < 3; ++k)
        q[k] = valid && clusters[k] ? GetEventCount(clusters[k]) : 0.0;
    const bool all = valid && clusters[1] && clusters[2];
    for (int k = 0; k < 3; ++k)
    {
        if (valid && clusters[k])
            row.Int(static_cast<long long>(q[k]));
        else
            row.Dashes(1, kDash);
    }
    // Viable and dead are shares of their own sum, debris is a share of all events: 600 viable,
    // 200 dead and 150 debris out of 1000 events give 75.00, 25.00 and 15.00.
    if (all)
        row.Fixed(Ratio(q[0], q[0] + q[1], 100.0), 2).Fixed(Ratio(q[1], q[0] + q[1], 100.0), 2).Fixed(Ratio(q[2], A, 100.0), 2);
    else
        row.Dashes(3, kDash);
    // Manual debris is what the nucleated gate leaves over: 1000 events with 850 nucleated give
    // 150 and 15.00. It does not depend on the automatic analysis, so it is written in either
    // case.
    row.Int(static_cast<long long>(A - N)).Fixed(Ratio(A - N, A, 100.0), 2);
    if (valid)
    {
        const double viable = Ratio(DF * q[0], V, 1000.0);
        const double both = Ratio(DF * (q[0] + q[1]), V, 1000.0);
        row.Fixed(viable, 2).Fixed(both, 2).Fixed(OV * viable, 2).Fixed(OV * both, 2);
    }
    else
        row.Dashes(4, kDash);
    row.Raw(QStringLiteral(" \r\n"));
    file->WriteString(row.Line());
    return 0;
}
