// One result CSV row per sample: the sample columns, an engine's own columns and the instrument trailer.
#include "engine/CZarvoAssayEngine.h"

#include "base/CZarvoUtility.h"
#include "engine/IZarvoEngineForm.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/IZarvoEngineForm.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/ZarvoGatingStats.h"
#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoClock.h"
#include "worklist/CZarvoWorklist.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>

namespace
{
using ZarvoFcsFormat::DateText;
using ZarvoFcsFormat::TimeText;

// printf in the C locale, which the test main and the programs set.
template <typename... Args>
QString Format(const char* pattern, Args... args)
{
    // The buffer takes at most 511 characters and snprintf cuts the rest, closing comma included.
    // The callers pass only numbers; text of free length goes through Cell or Text instead.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return QString::fromLatin1(buffer);
}

// A cell holding free text: commas become semicolons; what still needs it (a quote, a line break) is
// quoted as a whole, leading blank included, so that the row keeps its cells.
QString Cell(QString text)
{
    // The commas go first, so a comma alone never leads to quoting. For example a,b "c" becomes
    // a;b "c" and then, because of its quotes, "a;b ""c""".
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return text;
}

// Colour-correction matrix index of a colour for the instrument type; -1 when the type has none.
int ColourIndex(int type, const QString& colour)
{
    // The three tables below run parallel to this list: entry i of a table is the matrix index of
    // colour i. A colour added here needs an entry in each table and a larger loop bound.
    static const char* const kColours[] = {"GRN", "YEL", "RED", "NIR", "RED2", "NIR2"};
    static const int kSmall[] = {0, 2, 1, -1, -1, -1};
    static const int kSix[] = {1, 3, 2, 0, -1, -1};
    static const int kEight[] = {3, 5, 4, 2, 1, 0};
    // Types outside 1 to 7 get no table, so every colour ends in -1. For example YEL is index 2
    // for types 1 to 4, 3 for types 5 and 6, and 5 for type 7.
    const int* table = type >= 1 && type <= 4 ? kSmall : type == 5 || type == 6 ? kSix : type == 7 ? kEight : nullptr;
    for (int i = 0; i < 6; ++i)
        if (table && colour == QLatin1String(kColours[i]))
            return table[i];
    return -1;
}

// What the fixed columns of one row show: figures gathered once, and what a column's cell asks itself.
struct RowFigures
{
    // The cells use this pointer without a check, so it must be set. The run driver, detection and
    // repository may be null, and the cells that need them then print a substitute.
    CZarvoAssayEngine* engine = nullptr;
    CZarvoRunDriver* run = nullptr;
    CZarvoEventDetection* detection = nullptr;
    CZarvoEventRepository* repository = nullptr;
    int type = 0;
    int sampleCounter = 0;
    QString sampleID;
    int events = 0;
    long count = 0;
    QString gateName;
    double dilution = 0.0;
    double originalVolume = 0.0;
    // In microlitres. WriteCSV fills this and the figures the trailer needs only after the sample
    // columns are written, so a sample column must not read them.
    float volume = 0.0f;
    // In milliseconds; the acquisition time column divides by 1000.
    long duration = 0;
    qint64 stamp = 0;
    qint64 analysisTime = 0;
    int fscGain = 0;
    int fscFine = 0;
    long highConcentrationTrigger = 0;
    QString userName;
    QString fullUserName;
};

// One column: group title, column title, its cell (value and separator) and for gain columns the run
// driver's PMT index.
struct Column
{
    // Every fixed column adds a group cell, even an empty one, so that the group line keeps as
    // many cells as the title line. Only the first column of a block names the group.
    const char* group;
    const char* title;
    // A plain function pointer, so the lambdas in the tables must not capture anything. The
    // returned text has to end with its own comma, because Lines::Add appends it as it is.
    QString (*cell)(const RowFigures&, const Column&);
    // -1 in columns whose cell does not read it.
    int pmt;
};

// A free-text cell after its blank.
QString Text(const QString& text)
{
    // The blank is put in front before Cell runs, so that it lands inside the quotes when the text
    // has to be quoted. The separating comma is added afterwards, as Cell would turn it into a
    // semicolon.
    return Cell(QLatin1Char(' ') + text) + QLatin1Char(',');
}

QString FscGainCell(const RowFigures& f, const Column&)
{
    // Type 7 holds the gain in sixteenths of a power of two: a setting of 40 gives 2^2.5 and
    // prints 5.7. The other types print the setting itself.
    return f.type == 7 ? Format(" %.1f,", std::pow(2.0, f.fscGain / 16.0)) : Format(" %d,", f.fscGain);
}

QString SscGainCell(const RowFigures& f, const Column&)
{
    int gain = 0;
    if (f.run)
        f.run->GetPDGain(1, gain);
    // The setting counts in doublings from 1: setting 1 prints 1 and setting 4 prints 8. A setting
    // of 0 gives 0.5, which the conversion to int cuts to 0, the same as without a run driver.
    return Format(" %d,", f.run ? int(std::pow(2.0, gain - 1)) : 0);
}

QString PmtGainCell(const RowFigures& f, const Column& c)
{
    int gain = 0;
    if (f.run)
        f.run->GetPMGain(c.pmt, gain);
    // Sixteen steps double the gain: a setting of 24 gives 2^1.5 and prints 2.8. A setting of 0
    // prints 1.0, while a missing run driver prints 0.0.
    return Format(" %.1f,", f.run ? std::pow(2.0, gain / 16.0) : 0.0);
}

// "A - %B" shows element (A, B) of the colour-correction matrix.
QString CompensationCell(const RowFigures& f, const Column& c)
{
    // The column title is also the key of the lookup, so changing its wording changes which
    // element is shown. In "GRN - %YEL" the separator is found at 3, the row colour is the text
    // before it and the column colour starts at 3 + 4 = 7.
    const QString title = QLatin1String(c.title);
    const int separator = title.indexOf(QLatin1String(" - %"));
    const int rowIndex = ColourIndex(f.type, title.left(separator));
    const int columnIndex = ColourIndex(f.type, title.mid(separator + 4));
    // A colour the instrument type does not have gives index -1, which must not reach the matrix;
    // the element then counts as 0. For type 7, "GRN - %YEL" reads element (3, 5).
    const float element = f.detection && rowIndex >= 0 && columnIndex >= 0
                              ? f.detection->GetColorCorrectionMatrixElement(rowIndex, columnIndex)
                              : 0.0f;
    // The matrix element is shown as a percentage with its sign turned: -0.125 prints as 12.5.
    return Format(" %2.1f,", -100.0 * double(element));
}

// The short name of the master channel's parameter.
QString ThresholdParameterCell(const RowFigures& f, const Column&)
{
    // This text stays when detection or repository is missing, or when the master channel has no
    // parameter. A parameter that is found but whose name cannot be read shows -ERR- instead, so
    // the two cases can be told apart in the file.
    QString threshold = QStringLiteral("-?~");
    int parameter = -1;
    if (f.detection && f.repository &&
        f.repository->GetParamsForChannel(f.detection->GetMasterChannel(), parameter) == 0 && parameter >= 0)
    {
        QString longName;
        QString shortName;
        threshold = f.repository->GetParameterName(parameter, longName, shortName) == 0 ? shortName
                                                                                          : QStringLiteral("-ERR-");
    }
    return Text(threshold);
}

QString ErrorsCell(const RowFigures& f, const Column&)
{
    // The flag the engine gives back decides, not the count: while it is false the cell shows ---
    // even if a count was filled in.
    bool available = false;
    long errors = 0;
    f.engine->GetNumErrorWarnings(available, errors);
    return available ? Format(" %ld,", errors) : QStringLiteral(" ---,");
}

// The dilution factor and the original volume have to stay the last two entries, since WriteCSV
// leaves them out by stopping after the first five.
const Column kSampleColumns[] = {
    {"", "Sample Number", [](const RowFigures& f, const Column&) { return Format(" %d,", f.sampleCounter); }, -1},
    {"", "Sample ID", [](const RowFigures& f, const Column&) { return Text(f.sampleID); }, -1},
    {"", "Number of Events", [](const RowFigures& f, const Column&) { return Format(" %d,", f.events); }, -1},
    {"", "Termination Count", [](const RowFigures& f, const Column&) { return Format(" %ld,", f.count); }, -1},
    {"", "Count Gate", [](const RowFigures& f, const Column&) { return Text(f.gateName); }, -1},
    {"", "Dilution Factor", [](const RowFigures& f, const Column&) { return Format(" %.2f,", f.dilution); }, -1},
    {"", "Original Volume", [](const RowFigures& f, const Column&) { return Format(" %.2f,", f.originalVolume); },
     -1},
};

// LeftOut and kLastCompensationColumn refer to these entries by position, so inserting, removing
// or moving one means renumbering both. In the titles the escape \xB5 ends at the L because L is
// no hexadecimal digit; a letter from A to F right after it would be read as part of the escape.
const Column kTrailer[37] = {
    {"", "Cells/\xB5L",
     [](const RowFigures& f, const Column&) {
         // Events per microlitre: 5000 events in 25 microlitres print 200.00. A volume of zero
         // prints 0.00 instead of dividing by it.
         return Format(" %.2f,", f.volume != 0.0f ? double(f.events) / double(f.volume) : 0.0);
     },
     -1},
    {"", "Total Volume (\xB5L)", [](const RowFigures& f, const Column&) { return Format(" %.2f,", double(f.volume)); },
     -1},
    {"", "Acquisition Time (s)",
     [](const RowFigures& f, const Column&) { return Format(" %.1f,", double(f.duration) / 1000.0); }, -1},
    {"", "Date of Acquisition", [](const RowFigures& f, const Column&) { return Text(DateText(f.stamp)); }, -1},
    {"", "Time of Acquisition", [](const RowFigures& f, const Column&) { return Text(TimeText(f.stamp)); }, -1},
    {"", "Date of Analysis", [](const RowFigures& f, const Column&) { return Text(DateText(f.analysisTime)); }, -1},
    {"", "Time of Analysis", [](const RowFigures& f, const Column&) { return Text(TimeText(f.analysisTime)); }, -1},
    {"", "FSC Gain", FscGainCell, -1},
    {"", "FSC Fine Gain", [](const RowFigures& f, const Column&) { return Format(" %d%%,", f.fscFine); }, -1},
    {"", "SSC Gain", SscGainCell, -1},
    {"", "SSC Fine Gain",
     [](const RowFigures& f, const Column&) {
         return Format(" %d%%,", f.detection ? f.detection->GetSoftwareFineGain(0) : 0);
     },
     -1},
    {"Gains", "SSC", PmtGainCell, 3},
    {"", "GRN", PmtGainCell, 2},
    {"", "YEL", PmtGainCell, 0},
    {"", "RED", PmtGainCell, 1},
    {"", "NIR", PmtGainCell, 4},
    {"", "RED2", PmtGainCell, 5},
    {"", "NIR2", PmtGainCell, 6},
    {"Compensation", "GRN - %YEL", CompensationCell, -1},
    {"", "YEL - %GRN", CompensationCell, -1},
    {"", "RED - %YEL", CompensationCell, -1},
    {"", "YEL - %RED", CompensationCell, -1},
    {"", "RED - %NIR", CompensationCell, -1},
    {"", "NIR - %RED", CompensationCell, -1},
    {"", "YEL - %NIR", CompensationCell, -1},
    {"", "NIR - %YEL", CompensationCell, -1},
    {"", "GRN - %RED", CompensationCell, -1},
    {"", "RED - %GRN", CompensationCell, -1},
    {"", "GRN - %NIR", CompensationCell, -1},
    {"", "NIR - %GRN", CompensationCell, -1},
    {"", "Threshold Parameter", ThresholdParameterCell, -1},
    {"", "Threshold Value",
     [](const RowFigures& f, const Column&) {
         // Only the low 16 bits of the threshold are shown, read as a signed number: 1200 stays
         // 1200, while 65535 prints as -1.
         return Format(" %d,", int(qint16((f.detection ? f.detection->GetMasterThreshold() : 0) & 0xFFFF)));
     },
     -1},
    {"", "Flow Rate (\xB5L/s)",
     [](const RowFigures& f, const Column&) { return Format(" %.2f,", double(f.engine->CalculateFlowRate())); }, -1},
    {"", "High Concentration Warning Trigger",
     [](const RowFigures& f, const Column&) { return Format(" %ld,", f.highConcentrationTrigger); }, -1},
    {"", "# of Errors & Warnings", ErrorsCell, -1},
    {"", "User Login Name", [](const RowFigures& f, const Column&) { return Text(f.userName); }, -1},
    {"", "User Full Name", [](const RowFigures& f, const Column&) { return Text(f.fullUserName); }, -1},
};
// Position of "NIR - %GRN" in kTrailer, the place after which type 7 gets its additional
// compensation columns.
constexpr int kLastCompensationColumn = 29;

// The eighteen compensation columns of the eight-channel instruments, after the last of the others.
const Column kExtraCompensation[18] = {
    {" ", "RED2 - %YEL", CompensationCell, -1},  {" ", "YEL - %RED2", CompensationCell, -1},
    {" ", "RED2 - %RED", CompensationCell, -1},  {" ", "RED - %RED2", CompensationCell, -1},
    {" ", "RED2 - %GRN", CompensationCell, -1},  {" ", "GRN - %RED2", CompensationCell, -1},
    {" ", "RED2 - %NIR", CompensationCell, -1},  {" ", "NIR - %RED2", CompensationCell, -1},
    {" ", "RED2 - %NIR2", CompensationCell, -1}, {" ", "NIR2 - %RED2", CompensationCell, -1},
    {" ", "NIR2 - %YEL", CompensationCell, -1},  {" ", "YEL - %NIR2", CompensationCell, -1},
    {" ", "NIR2 - %RED", CompensationCell, -1},  {" ", "RED - %NIR2", CompensationCell, -1},
    {" ", "NIR2 - %GRN", CompensationCell, -1},  {" ", "GRN - %NIR2", CompensationCell, -1},
    {" ", "NIR2 - %NIR", CompensationCell, -1},  {" ", "NIR - %NIR2", CompensationCell, -1}};

// Columns left out per instrument type. Types outside 1 to 7 (the fourteen-channel instruments among
// them) get the columns their values fill: FSC gain and fine gain, the YEL and RED gains and no
// compensation, so that every title has its value.
std::set<int> LeftOut(int type)
{
    // The numbers are positions in kTrailer. Type 1 drops 17 of the 37 columns and keeps 20; type
    // 7 drops only 8 to 10, the FSC fine gain and the two SSC gains ahead of the PMT gains. A new
    // trailer column appears for every type until it is listed here.
    switch (type)
    {
    case 1: return {9, 10, 11, 12, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29};
    case 2: return {9, 10, 11, 15, 16, 17, 22, 23, 24, 25, 28, 29};
    case 3: return {11, 12, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29};
    case 4: return {9, 10, 15, 16, 17, 22, 23, 24, 25, 28, 29};
    case 5: return {9, 10, 16, 17};
    case 6: return {9, 10, 11, 16, 17};
    case 7: return {8, 9, 10};
    default: return {9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    }
}

// The trailer columns of the instrument type, in the order of the file.
std::vector<const Column*> TrailerColumns(int type)
{
    // The list holds pointers into the constant tables, which live as long as the program, so the
    // caller may keep them. Type 7 ends up with 37 - 3 + 18 = 52 columns.
    const std::set<int> leftOut = LeftOut(type);
    std::vector<const Column*> columns;
    for (int column = 0; column < int(std::size(kTrailer)); ++column)
    {
        if (!leftOut.count(column))
            columns.push_back(&kTrailer[column]);
        // Tested apart from the left-out check, so the additional columns would still be inserted
        // here if type 7 came to leave out this column itself.
        if (column == kLastCompensationColumn && type == 7)
            for (const Column& extra : kExtraCompensation)
                columns.push_back(&extra);
    }
    return columns;
}

// Marker geometry is shown in whole units; an exact half rounds down. Values a file brought in may be
// anything, so what no int can hold is clamped rather than converted blindly.
int Rounded(float value)
{
    // NaN and the infinities show as 0; the clamp below could not deal with NaN.
    if (!std::isfinite(value))
        return 0;
    // 2.5 gives 2 and 2.6 gives 3. Below zero an exact half also goes down: -2.5 has the floor -3
    // and a distance of exactly 0.5, so it stays -3.
    const double lower = std::floor(double(value));
    const double rounded = double(value) - lower > 0.5 ? std::ceil(double(value)) : lower;
    // Converting a double that int cannot hold is undefined behaviour, so the value is clamped
    // first. The limits are compared as doubles because a float cannot represent INT_MAX exactly.
    return int(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

// The three lines of a row: group titles, column titles (both only when the row carries titles) and
// cells. A block's group title sits in the cell of its first column and is dropped when the block has no
// column, so that a title never merges into the next block's cell.
struct Lines
{
    bool titles = false;
    QString group;
    QString title;
    QString row;
    // The group title waiting for the first column of its block. The next Add of either form
    // clears it, and only the form that takes a cell count prints it.
    QString pending;

    // Replaces a title still waiting, so a block that added no column loses its title here at the
    // latest.
    void Begin(const QString& groupTitle) { pending = groupTitle; }
    void Add(int cells, const char* columnTitles, const QString& value)
    {
        if (titles)
        {
            // The title goes into the first cell and the commas open the remaining ones: with four
            // cells "M1" becomes "M1,,,,". The count passed in must equal the number of commas in
            // both the column titles and the value, or the three lines drift apart.
            group += Cell(pending) + QString(cells, QLatin1Char(','));
            title += QLatin1String(columnTitles);
        }
        pending.clear();
        row += value;
    }
    void Add(const Column& column, const RowFigures& figures)
    {
        // Fixed columns bring their own group text, so a title still waiting from a block without
        // columns is dropped below and not printed in front of them.
        if (titles)
        {
            group += QLatin1String(column.group) + QLatin1Char(',');
            title += QLatin1String(column.title) + QLatin1Char(',');
        }
        pending.clear();
        row += column.cell(figures, column);
    }
};

// What a statistics mask prints for one plot, marker or quadrant, in the order of the result file.
struct StatsContext
{
    bool pair = true;  // dot plots show X and Y, histograms X only
    // Whether the plot has a gate; without one the %Gated cells show ---.
    bool gated = false;
    // The dilution factor and the flow volume in microlitres serve only the Cells/mL column.
    double dilution = 0.0;
    double volume = 0.0;
};

// Each mask bit adds its title and its value in the same step. Whether a value can be computed
// changes only the cell's text and not the number of cells, so rows written under earlier titles
// still line up with them.
void AddStatColumns(Lines& lines, quint16 mask, const StatsContext& context, qint32 count, float percentTotal,
                    float percentGated, const float x[4], const float y[4])
{
    // x and y: geometric mean, arithmetic mean, median, %CV.
    static const char* const kPairTitles[4] = {"X-Geometric Mean,Y-Geometric Mean,", "X-Arithmetic Mean,Y-Arithmetic Mean,",
                                               "X-Median,Y-Median,", "X-%CV,Y-%CV,"};
    static const char* const kSingleTitles[4] = {"X-Geometric Mean,", "X-Arithmetic Mean,", "X-Median,", "X-%CV,"};
    // The bits, both title lists and the entries of x and y share one order: geometric mean,
    // arithmetic mean, median, %CV. Changing it in one place means changing it in all of them, the
    // callers' arrays included.
    static const quint16 kBits[4] = {ZarvoStatGeometricMean, ZarvoStatMean, ZarvoStatMedian, ZarvoStatCV};
    if (mask & ZarvoStatCount)
        lines.Add(1, "Count,", Format("%d,", int(count)));
    if (mask & ZarvoStatPercentTotal)
        lines.Add(1, "%Total,", Format("%.2f,", double(percentTotal)));
    if (mask & ZarvoStatPercentGated)
        lines.Add(1, "%Gated,", context.gated ? Format("%.2f,", double(percentGated)) : QStringLiteral("---,"));
    for (int i = 0; i < 4; ++i)
    {
        if (!(mask & kBits[i]))
            continue;
        // Geometric means print as the record holds them; the others have no value without events.
        const bool none = count == 0 && i != 0;
        const QString value = context.pair ? (none ? QStringLiteral("---,---,") : Format("%.2f, %.2f,", double(x[i]), double(y[i])))
                                           : (none ? QStringLiteral("---,") : Format("%.2f,", double(x[i])));
        // A pair fills two cells and a single value one; the count must follow the title chosen
        // here, since it sets the number of commas on the group line.
        lines.Add(context.pair ? 2 : 1, context.pair ? kPairTitles[i] : kSingleTitles[i], value);
    }
    // The volume is in microlitres, hence the factor 1000: dilution 10 with 500 events in 25
    // microlitres gives 10 * 500 * 1000 / 25 = 200000.00. Without a positive volume the cell shows
    // 0.00.
    if (mask & ZarvoStatConcentration)
        lines.Add(1, "Cells/mL,",
                  Format("%.2f,", context.volume > 0.0 ? context.dilution * double(count) * 1000.0 / context.volume : 0.0));
}

void AddStatColumns(Lines& lines, quint16 mask, const StatsContext& context, const ZarvoMarkerStats& s)
{
    // The arrays are filled in the order of kBits in the overload that prints them.
    const float x[4] = {s.xGeometricMean, s.xMean, s.xMedian, s.xCV};
    const float y[4] = {s.yGeometricMean, s.yMean, s.yMedian, s.yCV};
    AddStatColumns(lines, mask, context, s.count, s.percentOfTotal, s.percentOfGated, x, y);
}

// Gives the long name, unlike the threshold column, which shows the short one. Without a
// repository the name is empty and the cell stays blank.
QString FirstParameterName(CZarvoEventRepository* repository, int parameter)
{
    QString longName;
    QString shortName;
    if (repository)
        repository->GetParameterName(parameter, longName, shortName);
    return longName;
}

// One marker's columns: statistics per quadrant or for the whole marker, then its position.
void WriteCSVForMarker(CZarvoRegionGatingEngine& gating, int plot, const ZarvoCSVMarkerRequest& marker,
                       StatsContext context, Lines& lines)
{
    // A slot for which the engine gives no name adds no column at all, neither statistics nor
    // position.
    QString name;
    if (gating.GetMarkerName(plot, marker.slot, name) != 0)
        return;
    const quint16 mask = marker.selection;
    const QString& shown = name;
    ZarvoMarkerStatsResult result;
    // One call serves all marker types: the quadrant part of the result is read for quadrant
    // markers, the single part for the others.
    gating.ComputeMarkerStats(plot, name, result, 0, -1);

    if (marker.markerType == ZarvoQuadstatMarkerType)
    {
        // Index i picks the same quadrant here and in the statistics arrays, so this order has to
        // match theirs.
        static const char* const kQuadrants[4] = {"LL", "LR", "UL", "UR"};
        const ZarvoQuadrantStats& q = result.quadrant;
        for (int i = 0; i < 4; ++i)
        {
            // Each quadrant is a block with a title of its own. For marker M1 on plot index 0 the
            // first reads "M1 - LL (Plot1)", as plots are counted from 1 in the file.
            lines.Begin(QStringLiteral("%1 - %2 (Plot%3)").arg(shown, QLatin1String(kQuadrants[i])).arg(plot + 1));
            const float x[4] = {q.xGeometricMean[i], q.xMean[i], q.xMedian[i], q.xCV[i]};
            const float y[4] = {q.yGeometricMean[i], q.yMean[i], q.yMedian[i], q.yCV[i]};
            AddStatColumns(lines, mask, context, q.count[i], q.percentOfTotal[i], q.percentOfGated[i], x, y);
        }
        if (mask & ZarvoStatPosition)
        {
            float x = 0, y = 0, a = 0, b = 0;
            gating.GetQuadstatMarkerPos(plot, name, x, y, a, b);
            lines.Begin(QStringLiteral("%1 - (Plot%2)").arg(shown).arg(plot + 1));
            lines.Add(4, "X,Y,Angle1,Angle2,",
                      Format("%d, %d, %d, %d,", Rounded(x), Rounded(y), Rounded(a), Rounded(b)));
        }
        // With a mask that selected nothing, the last title is still waiting; it must not reach
        // the next block.
        lines.pending.clear();
        return;
    }

    lines.Begin(QStringLiteral("%1 (Plot%2)").arg(shown).arg(plot + 1));
    // The marker type decides between X with Y and X alone. The context is a copy made for this
    // marker, so the change does not affect the markers after it.
    context.pair = marker.markerType != ZarvoHistogramMarkerType;
    AddStatColumns(lines, mask, context, result.single);
    if (mask & ZarvoStatPosition)
    {
        switch (marker.markerType)
        {
        case ZarvoRectMarkerType:
        {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            gating.GetRectMarkerPos(plot, name, x1, y1, x2, y2);
            // The corners arrive as x1, y1, x2, y2 but are printed as both X values and then both
            // Y values, matching the titles.
            lines.Add(4, "X1,X2,Y1,Y2,", Format("%d, %d, %d, %d,", Rounded(x1), Rounded(x2), Rounded(y1), Rounded(y2)));
            break;
        }
        case ZarvoEllipticalMarkerType:
        {
            float cx = 0, cy = 0, a = 0, b = 0, degrees = 0;
            gating.GetEllipticalMarkerPos(plot, name, cx, cy, a, b, degrees);
            lines.Add(5, "X,Y,Major Axis,Minor Axis,Angle,",
                      Format("%d, %d, %d, %d, %d,", Rounded(cx), Rounded(cy), Rounded(a), Rounded(b), Rounded(degrees)));
            break;
        }
        case ZarvoOctagonalMarkerType:
        {
            std::array<float, 16> v{};
            gating.GetOctagonalMarkerPos(plot, name, v);
            QString value;
            // Entry i is paired with entry i + 8, so the first vertex shows v[0];v[8]. The
            // semicolon keeps both numbers in one cell, which is why eight cells are enough for
            // sixteen values.
            for (std::size_t i = 0; i < 8; ++i)
                value += Format("%d;%d,", Rounded(v[i]), Rounded(v[i + 8]));
            lines.Add(8, "Vertex1,Vertex2,Vertex3,Vertex4,Vertex5,Vertex6,Vertex7,Vertex8,", value);
            break;
        }
        case ZarvoHistogramMarkerType:
        {
            float lower = 0, upper = 0;
            gating.GetHistogramMarkerPos(plot, name, lower, upper);
            lines.Add(2, "Lower Bound,Upper Bound,", Format("%d, %d,", Rounded(lower), Rounded(upper)));
            break;
        }
        // A marker of another type keeps its statistics columns and gets no position.
        default:
            break;
        }
    }
    lines.pending.clear();
}

// Plot and marker columns of every plot the user asked statistics of.
void WritePlotColumns(CZarvoRegionGatingEngine& gating, CZarvoEventRepository* repository,
                      const std::vector<ZarvoCSVPlotRequest>& requests, StatsContext context, Lines& lines)
{
    for (const ZarvoCSVPlotRequest& request : requests)
    {
        // Requests without a plot are skipped whole, their markers included.
        if (request.plotType == ZarvoNoPlot)
            continue;
        const int plot = request.plot;
        const bool dots = request.plotType == ZarvoDotPlot;
        lines.Begin(QStringLiteral("Plot%1").arg(plot + 1));
        if (dots)
        {
            int x = -1, y = -1;
            gating.GetDotPlotParams(plot, x, y);
            // The comma after DotPlot separates two cells and therefore stays outside Cell, which
            // would make a semicolon of it. Only the parameter names can contain commas that need
            // replacing.
            lines.Add(2, "Type,Params,",
                      QStringLiteral("DotPlot,") +
                          Cell(FirstParameterName(repository, x) + QStringLiteral(" vs ") + FirstParameterName(repository, y)) +
                          QLatin1Char(','));
        }
        else
        {
            int p = -1;
            gating.GetHistogramParam(plot, p);
            lines.Add(2, "Type,Params,", QStringLiteral("Histogram,") + Cell(FirstParameterName(repository, p)) + QLatin1Char(','));
        }
        QString gate;
        gating.GetPlotGateName(plot, gate);
        // An empty gate name means the plot shows all events. The flag also holds for this plot's
        // markers, which receive the same context below.
        context.gated = !gate.isEmpty();
        lines.Add(1, "Gated On,", context.gated ? Cell(gate) + QLatin1Char(',') : QStringLiteral("All Events,"));
        if (request.selection != 0)
        {
            ZarvoMarkerStats stats;
            // The count is computed even when its column was not chosen, because AddStatColumns
            // needs it to decide between a value and ---. The printing call gets the original
            // selection, so no Count column appears unasked.
            gating.ComputePlotStats(plot, quint16(request.selection | ZarvoStatCount), stats, 0, -1);
            context.pair = dots;
            AddStatColumns(lines, request.selection, context, stats);
        }
        // Markers are written even when no statistic was chosen for the plot itself.
        for (const ZarvoCSVMarkerRequest& marker : request.markers)
            WriteCSVForMarker(gating, plot, marker, context, lines);
    }
}

// The settings list as text, to tell whether the column layout changed since the last row.
QString LayoutKey(const std::vector<ZarvoCSVPlotRequest>& requests)
{
    // Settings that would change the columns have to be part of this text, or rows would follow
    // under titles that no longer fit. A plot 0 of type 2 with selection 5 and one marker in slot
    // 1 of type 3 with selection 4 gives "0,2,5,1:1,3,4;|".
    QString key;
    for (const ZarvoCSVPlotRequest& r : requests)
    {
        key += QStringLiteral("%1,%2,%3,%4:").arg(r.plot).arg(r.plotType).arg(r.selection).arg(r.markers.size());
        for (const ZarvoCSVMarkerRequest& m : r.markers)
            key += QStringLiteral("%1,%2,%3;").arg(m.slot).arg(m.markerType).arg(m.selection);
        key += QLatin1Char('|');
    }
    return key;
}
// The file's opening lines, each one cell.
QString Preamble(CZarvoInstrumentDriver* driver, CZarvoAssayEngine& engine, bool automation, const QString& barcode)
{
    QString serial;
    if (driver)
        driver->GetSerialNumber(serial);
    QString name;
    QString version;
    engine.GetDisplayName(name);
    engine.GetVersion(version);
    // Each line ends with its own line break. Cell keeps a comma in the serial number, name or
    // version from splitting the line into two cells.
    QString preamble =
        QStringLiteral("Current Date - ") + DateText(ZarvoClock::WallSeconds()) + QStringLiteral("\r\n") +
        Cell(QStringLiteral("Instrument Serial Number - ") + serial) + QStringLiteral("\r\n") +
        Cell(QStringLiteral("Software Name - ") + name +
             (automation ? QStringLiteral(" for ZarvoLink Automation Server") : QString())) +
        QStringLiteral("\r\n") + Cell(QStringLiteral("Version Number - ") + version) + QStringLiteral("\r\n");
    if (automation)
        preamble += Cell(QStringLiteral("Plate Barcode - ") + barcode) + QStringLiteral("\r\n");
    return preamble;
}
} // namespace

void CZarvoAssayEngine::GetAssaySpecificCSVStats(QString& titles, QString& values)
{
    // Empty titles make WriteCSV leave out the assay block. An engine that overrides this must end
    // every title and every value with a comma and give equally many of both, since WriteCSV
    // appends them unchanged.
    titles.clear();
    values.clear();
}

int CZarvoAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    // This comes before the check of the file, so a generation form that does not write these
    // results gives 0 even for a null file.
    if (m_pGenerationForm && !m_pGenerationForm->WritesBaseResults())
        return 0;
    if (!file)
        return 1;
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    CZarvoRunDriver* run = GetRunDriver();
    CZarvoEventDetection* detection = m_pEventDetection;
    const int type = m_shInstrumentType;

    // Titles are due again whenever the plot, marker or assay columns change, and in a new file.
    bool titles = false;
    std::vector<ZarvoCSVPlotRequest> requests;
    int requestCount = 0;
    if (m_pRegionGatingEngine)
        m_pRegionGatingEngine->GetCSVStatRequests(requests, requestCount);
    const QString layout = LayoutKey(requests);
    // With no requests and no layout known yet, nothing here asks for titles. The first row with
    // requests does, and so does a later row whose requests differ, including one whose requests
    // have all gone, because its key is then empty and no longer matches.
    if ((m_bCSVLayoutKnown || !requests.empty()) && (!m_bCSVLayoutKnown || layout != m_strCSVLayout))
    {
        m_strCSVLayout = layout;
        m_bCSVLayoutKnown = true;
        titles = true;
    }
    QString assayTitles;
    QString assayValues;
    GetAssaySpecificCSVStats(assayTitles, assayValues);
    if (assayTitles != m_strCSVAssayTitles)
    {
        m_strCSVAssayTitles = assayTitles;
        titles = true;
    }
    if (m_bCSVTitlesDue)
    {
        // The request from ForgetCSVLayout holds for one row only.
        m_bCSVTitlesDue = false;
        titles = true;
    }
    QString out;
    // An empty file gets the opening lines and titles whatever the checks above found. They still
    // run first, so that the layout is already recorded and the second row does not repeat the
    // titles.
    if (file->GetLength() == 0)
    {
        titles = true;
        out = Preamble(m_pInstrumentDriver, *this, m_bAutomationMode, m_strPlateBarcode);
    }

    RowFigures figures;
    figures.engine = this;
    figures.run = run;
    figures.detection = detection;
    figures.repository = repository;
    figures.type = type;
    figures.sampleCounter = m_nSampleCounter;
    figures.sampleID = m_strSampleID;
    figures.events = repository ? repository->GetNumEvents() : 0;
    // When no termination count can be given, the row shows the number of events as the count, and
    // --- or the generation form's own text as the gate.
    if (GetTerminationCount(figures.count, figures.gateName) != 0)
    {
        figures.count = figures.events;
        figures.gateName = m_pGenerationForm ? m_pGenerationForm->UnknownCountGate() : QStringLiteral("---");
    }
    figures.dilution = double(m_fDilutionFactor);
    figures.originalVolume = double(m_fOriginalVolume);
    Lines lines;
    lines.titles = titles;
    // Without the dilution factor and the original volume the sample part ends with the count gate.
    const std::size_t sampleColumns = BaseCSVHasDilutionColumns() ? std::size(kSampleColumns) : 5;
    for (std::size_t column = 0; column < sampleColumns; ++column)
        lines.Add(kSampleColumns[column], figures);

    if (m_pRegionGatingEngine && !requests.empty())
    {
        StatsContext context;
        context.dilution = double(m_fDilutionFactor);
        context.volume = double(CalculateFlowVolume());
        WritePlotColumns(*m_pRegionGatingEngine, repository, requests, context, lines);
    }
    if (!assayTitles.isEmpty())
    {
        if (titles)
        {
            // The assay columns have no group title, so each comma in their titles becomes a blank
            // cell on the group line, which keeps the trailer's group titles above their columns.
            lines.group += QStringLiteral(" ,").repeated(assayTitles.count(QLatin1Char(',')));
            lines.title += assayTitles;
        }
        lines.row += assayValues;
    }

    figures.volume = CalculateFlowVolume();
    if (repository)
        repository->GetTimeStamp(figures.stamp);
    // The analysis cannot be dated before the acquisition, so the later of the two times is taken.
    // It is stored in the engine as well, so GetAnalysisTime and the rows that follow see the
    // raised value.
    m_llAnalysisTime = std::max(m_llAnalysisTime, figures.stamp);
    figures.analysisTime = m_llAnalysisTime;
    figures.duration = CalculateFlowDuration();
    if (m_pInstrumentDriver && run && detection)
    {
        run->GetPDGain(0, figures.fscGain);
        // The fine gain is read from a channel that depends on the instrument type: 4 for type 4,
        // 5 for types 5 and 6, and 3 for the rest.
        const int fscChannel = type == 4 ? 4 : type == 5 || type == 6 ? 5 : 3;
        figures.fscFine = detection->GetSoftwareFineGain(fscChannel);
    }
    figures.highConcentrationTrigger = m_lnHighConcentrationTrigger;
    figures.userName = m_strUserName;
    figures.fullUserName = m_strFullUserName;
    for (const Column* column : TrailerColumns(type))
        lines.Add(*column, figures);

    // The worklist's cell closes the row, without a separator of its own.
    if (titles && m_pActiveWorklist)
        m_pActiveWorklist->GetWorklistFileName(m_strWorklistFileName);
    // The name is read from the active worklist only on rows with titles; the other rows repeat
    // the name held since then. An empty name leaves out both the title and the cell.
    if (!m_strWorklistFileName.isEmpty())
    {
        if (titles)
            lines.title += QStringLiteral(" WorkList");
        lines.row += Cell(m_strWorklistFileName);
    }

    // The titles start after line breaks of their own, which leaves an empty line between the rows
    // of the previous layout and the new block.
    if (titles)
        out += QStringLiteral("\r\n\r\n") + lines.group + QStringLiteral("\r\n") + lines.title;
    // A row begins with its line break and has none at the end, so the next row can simply be
    // appended. The file thus ends without a closing line break.
    out += QStringLiteral("\r\n") + lines.row;
    // The size passed on below is that of the converted bytes, not the number of characters in the
    // string.
    const QByteArray bytes = CZarvoUtility::ToEightBit(out);
    // Rows are appended, so the position an earlier user of the file left behind must not matter.
    file->SeekToEnd();
    file->WriteBlock(bytes.constData(), quint32(bytes.size()));
    return 0;
}
