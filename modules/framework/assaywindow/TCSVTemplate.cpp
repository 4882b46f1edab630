/*
 * Turns the flag words of plots and markers into three views: a tree of CSV entries, a column
 * count and an editable grid of one plot. The tree and the count draw on the same lists of gain,
 * compensation and coordinate names, so a change to one of those lists reaches both. For editing,
 * LoadGrid expands the flags into text cells, Toggle changes only those cells, and StoreGrid folds
 * them back into flags; until that last call the template is unchanged. Plots and grid rows count
 * from 1, marker slots from 0.
 */
#include "TCSVTemplate.h"
#include "TEightPlotMarkers.h"

#include <algorithm>

namespace EightPlot
{
uint16_t ReadPlotCSVFlags(uint16_t stored) { return stored > kPlotCSVMask ? stored & kPlotCSVMask : stored; }
// The marker mask covers all nine low bits, so values up to 0x1FF pass unchanged and larger ones
// lose their upper bits: 0x3FF becomes 0x1FF, 0x200 becomes 0.
uint16_t ReadMarkerCSVFlags(uint16_t stored) { return stored > kMarkerCSVMask ? stored & kMarkerCSVMask : stored; }

const std::array<const char*, 10>& CSVGridRowNames()
{
    // The order is tied to CSVRowFlag: row r is the name at index r - 1, so a name moved here must
    // move there too.
    static const std::array<const char*, 10> names{"All Stats", "Count",  "%Total", "%Gated",   "Geometric Mean",
                                                   "Arithmetic Mean", "Median", "%CV", "Cells/mL", "Coordinates"};
    return names;
}

QString CSVGridRowName(int row, const TCSVTerms& terms)
{
    // Row 9 bypasses the table because its name depends on the program's word for particles. A row
    // outside 1-10 gives an empty string.
    if (row == 9)
        return terms.Particles + QStringLiteral("/mL");
    return row >= 1 && row <= 10 ? QLatin1String(CSVGridRowNames()[size_t(row - 1)]) : QString();
}

// Grid rows do not follow bit order: row 3, %Total, is bit 7, while row 9 is bit 1. Going through
// this function keeps the stored bits independent of the display order. Row 1 and unknown rows
// give 0, which sets nothing when combined into flags.
uint16_t CSVRowFlag(int row)
{
    switch (row)
    {
    case 2: return csvCount;
    case 3: return csvTotal;
    case 4: return csvGated;
    case 5: return csvGeoMean;
    case 6: return csvMean;
    case 7: return csvMedian;
    case 8: return csvCV;
    case 9: return csvCellsPerMl;
    case 10: return csvCoordinates;
    default: return 0;
    }
}

// CSVMarkerColumns takes the size of this list as the number of position columns, so a name added
// here also raises the count. An unknown kind has no columns.
QStringList CSVCoordinateColumns(int kind)
{
    switch (kind)
    {
    case mkHistogram: return {QStringLiteral("Lower Bound"), QStringLiteral("Upper Bound")};
    case mkRectangle: return {QStringLiteral("X1"), QStringLiteral("X2"), QStringLiteral("Y1"), QStringLiteral("Y2")};
    case mkQuadrant: return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Angle 1"), QStringLiteral("Angle 2")};
    case mkEllipse:
        return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Major Axis"), QStringLiteral("Minor Axis"),
                QStringLiteral("Angle")};
    case mkOctagon:
    {
        QStringList v;
        for (int i = 1; i <= 8; ++i)
            v << QStringLiteral("Vertex %1").arg(i);
        return v;
    }
    default: return {};
    }
}

// The order of the appends is the order of the columns. Type 4 gives SSC, GRN, yellow, RED; type 7
// gives seven names with the second red and near infrared, but without them only GRN, yellow, RED,
// NIR.
QStringList CSVGainColumns(int t, const TCSVTerms& terms)
{
    const bool eight = t == 7 && terms.SecondRedAndNearInfrared;
    QStringList v;
    // The eight-channel instrument has side scatter too, and the engine's file writes its gain.
    if (t == 3 || t == 4 || t == 5 || eight)
        v << QStringLiteral("SSC");
    if (t == 2 || t >= 4)
        v << QStringLiteral("GRN");
    v << terms.Yellow << QStringLiteral("RED");
    if (t >= 5)
        v << QStringLiteral("NIR");
    if (eight)
        v << QStringLiteral("RED2") << QStringLiteral("NIR2");
    return v;
}

// Lists both directions of every pair of colours the type has: 2 entries below type 4, 6 for type
// 4, 12 from type 5 on, and 30 for type 7 with the second red and near infrared.
QStringList CSVCompensationColumns(int t, const TCSVTerms& terms)
{
    QStringList v;
    const QString& y = terms.Yellow;
    if (t >= 4)
        v << QStringLiteral("GRN - %") + y << y + QStringLiteral(" - %GRN");
    v << QStringLiteral("RED - %") + y << y + QStringLiteral(" - %RED");
    if (t >= 5)
        v << QStringLiteral("RED - %NIR") << QStringLiteral("NIR - %RED") << y + QStringLiteral(" - %NIR")
          << QStringLiteral("NIR - %") + y;
    // The same condition as at the top is tested again because these entries have to come after
    // the NIR ones; merging the two blocks would reorder the columns.
    if (t >= 4)
        v << QStringLiteral("GRN - %RED") << QStringLiteral("RED - %GRN");
    if (t >= 5)
        v << QStringLiteral("GRN - %NIR") << QStringLiteral("NIR - %GRN");
    if (t == 7 && terms.SecondRedAndNearInfrared)
        for (const char* term : {"RED2 - %YEL", "YEL - %RED2", "RED2 - %RED", "RED - %RED2", "RED2 - %GRN",
                                 "GRN - %RED2", "RED2 - %NIR", "NIR - %RED2", "RED2 - %NIR2", "NIR2 - %RED2",
                                 "NIR2 - %YEL", "YEL - %NIR2", "NIR2 - %RED", "RED - %NIR2", "NIR2 - %GRN",
                                 "GRN - %NIR2", "NIR2 - %NIR", "NIR - %NIR2"})
            v << QString::fromLatin1(term).replace(QLatin1String("YEL"), y);
    return v;
}

int CSVStatisticColumns(uint16_t flags, bool dotPlot)
{
    int n = 0;
    for (uint16_t single : {csvCount, csvTotal, csvGated, csvCellsPerMl})
        n += (flags & single) ? 1 : 0;
    // Count, %Total, %Gated and the concentration are one number per population, but these four
    // are taken per axis, so a dot plot needs X and Y. All eight statistics give 4 + 4 = 8 columns
    // on a histogram and 4 + 8 = 12 on a dot plot. The coordinates bit is not counted here.
    for (uint16_t pair : {csvGeoMean, csvMean, csvMedian, csvCV})
        n += (flags & pair) ? (dotPlot ? 2 : 1) : 0;
    return n;
}

int CSVMarkerColumns(const TCSVMarker& m, bool dotPlot)
{
    if (!m.exists || m.flags == 0)
        return 0;
    // A quadrant marker repeats its statistics for each of the four regions, but its coordinates
    // are added once. With every flag set on a dot plot that is 12 * 4 + 4 = 52 columns.
    int n = CSVStatisticColumns(m.flags, dotPlot) * (m.kind == mkQuadrant ? 4 : 1);
    if (m.flags & csvCoordinates)
        n += int(CSVCoordinateColumns(m.kind).size());
    return n;
}

namespace
{
// A plot with no statistics of its own still counts when one of its existing markers has some,
// because the plot's type, parameters and gate entries are then written as well.
bool HasEntry(const TCSVPlot& p)
{
    if (p.flags != 0)
        return true;
    for (const TCSVMarker& m : p.markers)
        if (m.exists && m.flags != 0)
            return true;
    return false;
}

std::vector<TCSVNode> StatisticNodes(uint16_t flags, bool dotPlot, const QString& particles)
{
    std::vector<TCSVNode> v;
    auto add = [&](const char* text) { v.push_back({QLatin1String(text), {}}); };
    if (flags & csvCount)
        add("Count");
    if (flags & csvTotal)
        add("%Total");
    if (flags & csvGated)
        add("%Gated");
    const std::pair<uint16_t, const char*> pairs[] = {
        {csvGeoMean, "Geometric Mean"}, {csvMean, "Arithmetic Mean"}, {csvMedian, "Median"}, {csvCV, "%CV"}};
    for (const auto& [bit, text] : pairs)
        if (flags & bit)
        {
            // The X- prefix is used for histograms too; only the Y- entry depends on the plot
            // being a dot plot.
            v.push_back({QStringLiteral("X-") + QLatin1String(text), {}});
            if (dotPlot)
                v.push_back({QStringLiteral("Y-") + QLatin1String(text), {}});
        }
    if (flags & csvCellsPerMl)
        v.push_back({particles + QStringLiteral("/mL"), {}});
    return v;
}

// The sample's entries before the plots'.
QStringList LeadEntries(const TCSVTerms& terms)
{
    QStringList v{QStringLiteral("Sample Number"), QStringLiteral("Sample ID"), QStringLiteral("Number of Events"),
                  QStringLiteral("Termination Count"), QStringLiteral("Count Gate")};
    if (terms.SampleVolumeEntries)
        v << QStringLiteral("Dilution Factor") << QStringLiteral("Original Volume");
    return v;
}

// The entries between the plots' and the instrument's groups.
QStringList GeneralEntries(const TCSVTerms& terms)
{
    // The micro sign is outside ASCII, so the text is decoded as UTF-8; read as Latin-1 it would
    // turn into two characters.
    QStringList v{terms.Particles + QString::fromUtf8("/µL")};
    for (const char* text : {"Total Volume (µL)", "Acquisition Time (s)", "Date of Acquisition", "Time of Acquisition",
                             "Date of Analysis", "Time of Analysis", "FSC Gain"})
        v << QString::fromUtf8(text);
    if (terms.FineGainEntry)
        v << QStringLiteral("FSC Fine Gain");
    return v;
}

std::vector<TCSVNode> Leaves(const QStringList& texts)
{
    std::vector<TCSVNode> v;
    for (const QString& t : texts)
        v.push_back({t, {}});
    return v;
}
} // namespace

int CSVPlotColumns(const TCSVPlot& p)
{
    if (!p.inUse || !HasEntry(p))
        return 0;
    // The 3 stands for Type, Params and Gated On. A dot plot without own flags, holding one
    // rectangle with Count and Coordinates, gives 3 + 0 + (1 + 4) = 8.
    int n = 3 + CSVStatisticColumns(p.flags, !p.histogram);
    for (const TCSVMarker& m : p.markers)
        n += CSVMarkerColumns(m, !p.histogram);
    return n;
}

std::vector<TCSVNode> TCSVTemplate::BuildTree() const
{
    std::vector<TCSVNode> tree = Leaves(LeadEntries(Terms));
    // Plots has indexes 0 to 8 with 0 left out, so the limit of 8 keeps a larger PlotCount from
    // reading past the array.
    for (int p = 1; p <= std::min(8, Terms.PlotCount); ++p)
    {
        const TCSVPlot& plot = Plots[size_t(p)];
        if (!plot.inUse || !HasEntry(plot))
            continue;
        const bool dot = !plot.histogram;
        TCSVNode entry{QStringLiteral("Plot %1").arg(p), Leaves({QStringLiteral("Type"), QStringLiteral("Params"),
                                                                 QStringLiteral("Gated On")})};
        for (TCSVNode& n : StatisticNodes(plot.flags, dot, Terms.Particles))
            entry.children.push_back(std::move(n));
        // The plot's node goes in before those of its markers, which are siblings at the top level
        // and not its children; the plot number in their suffix is what ties them to it.
        tree.push_back(std::move(entry));
        for (const TCSVMarker& m : plot.markers)
        {
            if (!m.exists || m.flags == 0)
                continue;
            const QString suffix = QStringLiteral(" (Plot %1)").arg(p);
            const std::vector<TCSVNode> stats = StatisticNodes(m.flags, dot, Terms.Particles);
            if (m.kind == mkQuadrant)
            {
                if (!stats.empty())
                    for (const char* q : {" - LL", " - LR", " - UL", " - UR"})
                        tree.push_back({m.name + QLatin1String(q) + suffix, stats});
            }
            else
                tree.push_back({m.name + suffix, stats});
            if (m.flags & csvCoordinates)
                tree.push_back({m.name + QStringLiteral(" Position") + suffix, Leaves(CSVCoordinateColumns(m.kind))});
        }
    }
    for (TCSVNode& n : Leaves(GeneralEntries(Terms)))
        tree.push_back(std::move(n));
    tree.push_back({Terms.ChannelGroup, Leaves(CSVGainColumns(InstrumentType, Terms))});
    tree.push_back({QStringLiteral("Compensation"), Leaves(CSVCompensationColumns(InstrumentType, Terms))});
    for (TCSVNode& n : Leaves({QStringLiteral("Threshold Parameter"), QStringLiteral("Threshold Value"),
                               QString::fromUtf8("Flow Rate (µL/s)"), QStringLiteral("High Concentration Warning Trigger"),
                               QStringLiteral("# of Errors & Warnings"), QStringLiteral("User Login Name"),
                               QStringLiteral("User Full Name"), QStringLiteral("WorkList")}))
        tree.push_back(std::move(n));
    return tree;
}

int TCSVTemplate::ColumnCount() const
{
    // The 8 is the number of closing entries that BuildTree adds from Threshold Parameter to
    // WorkList; an entry added there must be added here by hand. With default terms, type 7 and no
    // plot in use, the sum is 7 + 8 + 8 + 7 + 30 = 60.
    int n = int(LeadEntries(Terms).size()) + int(GeneralEntries(Terms).size()) + 8 +
            int(CSVGainColumns(InstrumentType, Terms).size()) + int(CSVCompensationColumns(InstrumentType, Terms).size());
    for (int p = 1; p <= std::min(8, Terms.PlotCount); ++p)
        n += CSVPlotColumns(Plots[size_t(p)]);
    return n;
}

namespace
{
// Sums up a column for row 1: Y for a full selection, M for a partial one, N for none. With the
// plot mask 0x1BF, flags of 0x001 give M.
QString AllStatsCell(uint16_t flags, uint16_t full)
{
    if (flags >= full)
        return QStringLiteral("Y");
    return flags ? QStringLiteral("M") : QStringLiteral("N");
}
} // namespace

std::vector<TCSVTemplate::TGridColumn> TCSVTemplate::LoadGrid(int plot) const
{
    std::vector<TGridColumn> grid;
    if (plot < 1 || plot > 8)
        return grid;
    const TCSVPlot& p = Plots[size_t(plot)];
    auto fill = [](TGridColumn& c, uint16_t flags) {
        for (int r = 2; r <= 10; ++r)
            c.cells[size_t(r)] = (flags & CSVRowFlag(r)) ? QStringLiteral("Y") : QStringLiteral("N");
    };
    TGridColumn all;
    all.header = QStringLiteral("All Events");
    fill(all, p.flags);
    all.cells[1] = AllStatsCell(p.flags, kPlotCSVMask);
    // Has to follow the fill, which writes Y or N into every row from 2 on. The dash marks a cell
    // that cannot be chosen, and Toggle refuses it.
    all.cells[10] = QStringLiteral("-");
    grid.push_back(all);
    for (int s = 0; s < int(p.markers.size()); ++s)
    {
        const TCSVMarker& m = p.markers[size_t(s)];
        if (!m.exists)
            continue;
        TGridColumn c;
        c.header = QStringLiteral("M%1").arg(s + 1);
        // The slot ties the column to its marker even where slots are skipped: if only slots 0 and
        // 2 exist, the columns are M1 and M3, and StoreGrid still writes to the right markers.
        c.slot = s;
        fill(c, m.flags);
        c.cells[1] = m.flags == kMarkerCSVMask ? QStringLiteral("Y") : m.flags ? QStringLiteral("M") : QStringLiteral("N");
        grid.push_back(c);
    }
    return grid;
}

void TCSVTemplate::StoreGrid(int plot, const std::vector<TGridColumn>& grid)
{
    if (plot < 1 || plot > 8)
        return;
    TCSVPlot& p = Plots[size_t(plot)];
    for (const TGridColumn& c : grid)
    {
        uint16_t flags = 0;
        // Row 1 is not read back, being only a summary of the others. Any text other than Y, the
        // dash included, leaves its bit clear.
        for (int r = 2; r <= 10; ++r)
            if (c.cells[size_t(r)] == QLatin1String("Y"))
                flags |= CSVRowFlag(r);
        // The column's slot decides the target: negative is the plot itself, a slot beyond the
        // marker list is ignored. Markers without a column in the grid keep their flags.
        if (c.slot < 0)
            p.flags = flags & kPlotCSVMask;
        else if (c.slot < int(p.markers.size()))
            p.markers[size_t(c.slot)].flags = flags;
    }
}

bool TCSVTemplate::Toggle(std::vector<TGridColumn>& grid, int column, int row)
{
    if (column < 0 || column >= int(grid.size()) || row < 1 || row > 10)
        return false;
    TGridColumn& c = grid[size_t(column)];
    const QString v = c.cells[size_t(row)];
    // Refuses the dash and empty cells, so the caller can tell that nothing changed.
    if (v != QLatin1String("Y") && v != QLatin1String("N") && v != QLatin1String("M"))
        return false;
    // A mixed M counts as selected, so a click on it first clears the whole column and a second
    // click selects everything.
    const QString now = v == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N");
    const QString opposite = now == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
    if (row == 1)
    {
        for (int r = 2; r <= 10; ++r)
            if (c.cells[size_t(r)] == opposite)
                c.cells[size_t(r)] = now;
        c.cells[1] = now;
        return true;
    }
    c.cells[size_t(row)] = now;
    bool mixed = false;
    for (int r = 2; r <= 10; ++r)
        mixed = mixed || c.cells[size_t(r)] == opposite;
    // The summary is M as long as some row differs from the new value. Clearing Count in a full
    // column leaves other rows at Y and gives M; clearing the last Y leaves no opposite, so row 1
    // becomes N.
    c.cells[1] = mixed ? QStringLiteral("M") : now;
    return true;
}
} // namespace EightPlot
