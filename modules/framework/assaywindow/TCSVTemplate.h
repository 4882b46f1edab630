// The CSV statistics template: which statistics of each plot and of each of its markers the engine's
// results CSV file carries, the file's columns as a tree, their count by one rule, and the check-box grid
// of one plot with its toggles.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace EightPlot
{
// The 9-bit selection: bit 0 Count ... bit 8 %Gated.
enum TCSVFlag : uint16_t
{
    csvCount = 0x001,
    csvCellsPerMl = 0x002,
    csvMean = 0x004,
    csvGeoMean = 0x008,
    csvMedian = 0x010,
    csvCV = 0x020,
    csvCoordinates = 0x040,
    csvTotal = 0x080,
    csvGated = 0x100,
};
inline constexpr uint16_t kPlotCSVMask = 0x1BF;   // a plot's flags never carry the coordinates
inline constexpr uint16_t kMarkerCSVMask = 0x1FF;
inline constexpr int kCSVColumnLimit = 256;
// Stored values read back: above the mask's value they are masked.
uint16_t ReadPlotCSVFlags(uint16_t stored);
uint16_t ReadMarkerCSVFlags(uint16_t stored);

struct TCSVMarker
{
    bool exists = false;
    QString name;
    int kind = 0; // TMarkerKind
    uint16_t flags = 0;
};

struct TCSVPlot
{
    bool inUse = false;
    bool histogram = false;
    uint16_t flags = 0;
    std::vector<TCSVMarker> markers; // by slot
};

struct TCSVNode
{
    QString text;
    std::vector<TCSVNode> children;
    bool Leaf() const { return children.empty(); }
};

// What a program's results file names or leaves out differently from the protein-expression program's.
struct TCSVTerms
{
    QString Particles = QStringLiteral("Cells");  // "Cells/mL", "Cells/\u00b5L"
    bool SampleVolumeEntries = true;                // "Dilution Factor" and "Original Volume"
    bool FineGainEntry = false;                     // "FSC Fine Gain" after "FSC Gain"
    QString ChannelGroup = QStringLiteral("Gains");
    QString Yellow = QStringLiteral("YEL");
    bool SecondRedAndNearInfrared = true;           // type 7's channels
    int PlotCount = 8;                              // plots 1.. that have entries
    bool HiddenMarkerEntries = true;                // a marker whose cursor is hidden keeps its entries
};

// The grid's row names (rows 1-10) and the flag bit of rows 2-10 (row 1 "All Stats" has none).
const std::array<const char*, 10>& CSVGridRowNames();
QString CSVGridRowName(int row, const TCSVTerms& terms);
uint16_t CSVRowFlag(int row);
// The coordinate columns of a marker kind.
QStringList CSVCoordinateColumns(int kind);
// The template's tree entries of an instrument type.
QStringList CSVGainColumns(int instrumentType, const TCSVTerms& terms = {});
QStringList CSVCompensationColumns(int instrumentType, const TCSVTerms& terms = {});

// The column-count rule, used by the tree build and by every toggle.
int CSVStatisticColumns(uint16_t flags, bool dotPlot);
int CSVMarkerColumns(const TCSVMarker& marker, bool dotPlot);
int CSVPlotColumns(const TCSVPlot& plot);

class TCSVTemplate
{
public:
    int InstrumentType = 7;
    TCSVTerms Terms;
    std::array<TCSVPlot, 9> Plots; // 1..8

    std::vector<TCSVNode> BuildTree() const;
    int ColumnCount() const;
    bool WithinLimit() const { return ColumnCount() <= kCSVColumnLimit; }

    // The grid of one plot: column 0 "All Events", then one column per existing marker; rows 1-10.
    struct TGridColumn
    {
        QString header;
        int slot = -1; // -1 for "All Events"
        std::array<QString, 11> cells; // [1..10]
    };
    std::vector<TGridColumn> LoadGrid(int plot) const;
    void StoreGrid(int plot, const std::vector<TGridColumn>& grid);
    // A toggle of one cell (column from 0, row 1-10): false when the cell takes none.
    static bool Toggle(std::vector<TGridColumn>& grid, int column, int row);
};
} // namespace EightPlot
