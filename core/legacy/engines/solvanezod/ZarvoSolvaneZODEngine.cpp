// What the two plate expression editions share: their set-up from one edition's tables, the dot-plot axis
// keyword, the warning on the other edition's data sets and the result row.
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/engines/solvanezod/ZarvoSolvaneZODAssay.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <climits>
#include <cmath>
#include <ctime>

namespace ZarvoLegacy::ZarvoSolvaneZODEngine
{
namespace
{
using ZarvoLegacyAssayLayout::On;
using ZarvoLegacyText::CleanCell;
using ZarvoLegacyText::Format;
using ZarvoSolvaneZOD::Edition;

constexpr int kLogWarning = 4;

// A title of the tables is a format text: "%%" stands for one "%".
std::string Unformat(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A lone "%" is kept and a pair collapses to one: "100%%" gives "100%" and "%%%%" gives
        // "%%". The bound check before looking ahead covers a text that ends in "%".
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
    }
    return out;
}

// No separator is put between the pieces, so each has to bring its own commas. Unformat runs on
// each piece alone, which means that a "%%" split over two pieces would stay as two signs.
std::string Joined(const std::vector<std::string>& pieces)
{
    std::string line;
    for (const std::string& piece : pieces)
        line += Unformat(piece);
    return line;
}

// One dash text stands for one whole cell, separator included. Pass the number of cells that the
// other branch of the same condition writes, otherwise the rest of the row slips out of its
// columns.
std::string Dashes(const Edition& edition, int cells)
{
    std::string text;
    for (int i = 0; i < cells; ++i)
        text += edition.dash;
    return text;
}

// An empty whole gives 0 instead of a division by zero; 25 of 200 gives 12.5.
float Percent(float part, float whole)
{
    return whole != 0.0f ? part * 100.0f / whole : 0.0f;
}

// The first three values come from the engine, while cv is worked out from sd and mean in
// CMeasures::Get.
struct Statistics
{
    float mean = 0.0f, median = 0.0f, sd = 0.0f, cv = 0.0f;
};

// The row's populations: the statistics and counts it will need, measured in one walk over the events;
// anything not asked for beforehand is measured on its own.
class CMeasures
{
public:
    // Only a reference is kept, so the engine has to outlive this object.
    explicit CMeasures(const CZarvoAssayEngine& engine) : m_engine(engine) {}
    // A null gate stands for all events. A pair that is already requested is dropped, so
    // overlapping sets of gates can be passed without measuring anything twice.
    void Need(const std::string& parameter, CZarvoGate* gate)
    {
        if (!Find(parameter, gate))
            m_requests.push_back({parameter, gate});
    }
    // Fills the requests in place, so the Need calls come first: a request added afterwards would
    // be found by Get although nothing had been measured for it.
    void Measure() { m_engine.CalculateStatistics(m_requests); }
    // Takes the values from a matching request and otherwise asks the engine for this one pair,
    // which gives the same kind of result at the price of a further call.
    Statistics Get(const std::string& parameter, CZarvoGate* gate) const
    {
        Statistics s;
        if (const CZarvoAssayEngine::StatisticsRequest* r = Find(parameter, gate))
        {
            s.mean = r->mean;
            s.median = r->median;
            s.sd = r->stdev;
        }
        else
            m_engine.CalculateStatistics(parameter, gate, s.mean, s.median, s.sd);
        // The coefficient of variation in percent: a mean of 200 with an sd of 50 gives 25. A mean
        // of 0 gives 0 instead of infinity or NaN.
        s.cv = s.mean != 0.0f ? s.sd / s.mean * 100.0f : 0.0f;
        return s;
    }
    // The events of a gate: the values of any parameter measured over it are as many.
    int Count(CZarvoGate* gate) const
    {
        // The parameter is left out of the comparison on purpose of the count, which depends on
        // the gate alone. Requests not marked valid are passed over, and without a valid one the
        // engine counts.
        for (const CZarvoAssayEngine::StatisticsRequest& r : m_requests)
            if (r.gate == gate && r.valid)
                return r.count;
        return m_engine.GetEventCount(gate);
    }

private:
    // Gates are compared by address, so null matches null. The returned pointer goes into
    // m_requests and holds just until the next Need, whose push_back may move the elements.
    const CZarvoAssayEngine::StatisticsRequest* Find(const std::string& parameter, CZarvoGate* gate) const
    {
        for (const CZarvoAssayEngine::StatisticsRequest& r : m_requests)
            if (r.gate == gate && r.parameter == parameter)
                return &r;
        return nullptr;
    }

    const CZarvoAssayEngine& m_engine;
    std::vector<CZarvoAssayEngine::StatisticsRequest> m_requests;
};

// The format carries the cell's leading space and comma, so the results can be strung together
// with no further separators.
std::string Cells(const char* format, const float (&values)[6])
{
    std::string text;
    for (float v : values)
        text += Format(format, double(v));
    return text;
}

std::string Counts(const int (&values)[6])
{
    std::string text;
    for (int v : values)
        text += Format(" %d,", v);
    return text;
}

// Mean, median and %CV blocks of the green and the red parameter over six populations, in row order.
std::string FluorescenceBlocks(const CMeasures& measures, const Edition& edition, CZarvoGate* const (&gates)[6])
{
    std::string text;
    // Two parameters with three statistics over six populations make 36 cells, the number that
    // WriteCSV fills with dashes where this block is left out.
    for (const std::string* parameter : {&edition.green, &edition.red})
    {
        // Get delivers the statistics population by population, but the row lists six means, then
        // six medians, then six %CVs. The arrays turn the one order into the other.
        float mean[6], median[6], cv[6];
        for (int i = 0; i < 6; ++i)
        {
            const Statistics s = measures.Get(*parameter, gates[i]);
            mean[i] = s.mean;
            median[i] = s.median;
            cv[i] = s.cv;
        }
        text += Cells(" %.2f,", mean) + Cells(" %.2f,", median) + Cells(" %.2f,", cv);
    }
    return text;
}

// Gives four cells: mean, median, sd and %CV. The dash counts 11 and 24 in WriteCSV include them.
std::string HistogramCells(const CMeasures& measures, const std::string& parameter, CZarvoGate* gate)
{
    const Statistics s = measures.Get(parameter, gate);
    return Format(" %.2f, %.2f, %.2f, %.1f,", double(s.mean), double(s.median), double(s.sd), double(s.cv));
}

std::string Header(const CZarvoAssayEngine& engine, const Edition& edition, bool worklist, const char* softwareName)
{
    std::string header;
    // Only the second edition opens its header with a date line, and it shows the day of writing,
    // not that of the acquisition.
    if (edition.second)
    {
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        header = ZarvoLegacyText::Line("Date - " + ZarvoLegacyText::UpperDate(today));
    }
    // Without a software name the call leaves that argument out, so IdentificationLines falls back
    // on its own default.
    header += softwareName ? ZarvoLegacyAssayLayout::IdentificationLines(engine, "", false, softwareName)
                           : ZarvoLegacyAssayLayout::IdentificationLines(engine, "", false);
    header += ZarvoLegacyText::Line("");
    header += ZarvoLegacyText::Line(Joined(edition.groupTitles));
    // The "WorkList" title follows the column titles without a separator, so the last of those has
    // to end in a comma.
    return header + ZarvoLegacyText::Line(Joined(edition.columnTitles) + (worklist ? "WorkList" : ""));
}
} // namespace

// Turns a position in decades into a whole number on the linear scale: 2.0 gives 100. An exact
// half goes down, so a value of 2.5 becomes 2 and 2.6 becomes 3.
int CrossingPosition(float decades)
{
    const double value = std::pow(10.0, double(decades));
    // NaN would fail the range comparisons below and reach the cast to int, where its result is
    // undefined.
    if (std::isnan(value))
        return 0;
    const double below = std::floor(value);
    const double rounded = value - below > 0.5 ? below + 1.0 : below;
    // Converting a double outside the range of int is undefined, so the value is clamped first: 10
    // decades give INT_MAX. An infinite value ends here too, since infinity minus infinity is NaN
    // and the rounding test is then false.
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

// Any number other than 2 selects the first edition.
const Edition& Tables(int edition)
{
    return edition == 2 ? ZarvoSolvaneZOD::SecondEdition() : ZarvoSolvaneZOD::FirstEdition();
}

// The result serves as the start argument of WriteKeywords, so take it before the data set's
// keywords move the file position. A null file gives 0.
qint64 DataSetStart(CZarvoFCSFile* file)
{
    return file ? file->pos() : 0;
}

int PrepareEventDetection(CZarvoAssayEngine& engine, const Edition& edition)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    if (!repository)
        return 1;
    // The table order fixes the parameter numbers, here counted from 0; the $PnS keywords read in
    // WarnOtherEdition count from 1.
    for (size_t n = 0; n < edition.parameters.size(); ++n)
        repository->SetParameterName(int(n), edition.parameters[n].name, edition.parameters[n].shortName);
    ZarvoLegacyAssayLayout::SetForwardScatterTrigger(engine.GetEventDetectionEngine());
    return 0;
}

int PrepareRegions(CZarvoAssayEngine& engine, const Edition& edition)
{
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    if (!gating)
        return 1;
    // Puts the axis back to 0 before the regions are added; ReadDotPlotAxis sets it again from a
    // data set.
    engine.SetDotPlotAxis(0);
    std::vector<ZarvoBlueLayout::RegionRow> rows;
    // The rows hold bare pointers into the edition's strings. The loop variable therefore has to
    // stay a reference: with a copy the pointers would dangle after each pass. An empty y name is
    // handed on as null.
    for (const ZarvoSolvaneZOD::RegionRow& r : edition.regions)
        rows.push_back({r.name.c_str(), r.kind, r.x.c_str(), r.y.empty() ? nullptr : r.y.c_str()});
    return ZarvoLegacyAssayLayout::AddRegions(gating, rows);
}

int PrepareGates(CZarvoAssayEngine& engine, const Edition& edition)
{
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    if (!gating)
        return 1;
    std::vector<ZarvoBlueLayout::GateRow> rows;
    // Keep the table order in step with WriteCSV, which picks the gates by index. As with the
    // regions, the rows point into the edition's own strings.
    for (const ZarvoSolvaneZOD::GateRow& g : edition.gates)
        rows.push_back({g.name.c_str(), g.definition.c_str()});
    return ZarvoLegacyAssayLayout::AddGates(gating, rows);
}

// Sets the axis on every call. With a null file the parser gets an empty text and decides on the
// value itself.
void ReadDotPlotAxis(CZarvoAssayEngine& engine, CZarvoFCSFile* file)
{
    QString value;
    if (file)
        file->GetKeywordValue(QStringLiteral("ZRV$SOLVANEDOTPLOTAXIS"), value);
    engine.SetDotPlotAxis(CZarvoSolvaneAssayEngine::ParseDotPlotAxis(value.toStdString()));
}

void WarnOtherEdition(CZarvoAssayEngine& engine, CZarvoFCSFile* file, const Edition& edition)
{
    if (!file)
        return;
    std::vector<std::string> names;
    // $P1S, $P2S and so on hold the short parameter names, from which EditionOfParameters tells
    // the edition.
    for (size_t n = 1; n <= edition.parameters.size(); ++n)
    {
        QString name;
        file->GetKeywordValue(QStringLiteral("$P%1S").arg(n), name);
        names.push_back(name.toStdString());
    }
    // Numbered as EditionOfParameters numbers its result. A result of 0 names neither edition, so
    // such a data set passes without a warning.
    const int own = edition.second ? 2 : 1;
    const int found = ZarvoSolvaneZOD::EditionOfParameters(names);
    if (found == 0 || found == own)
        return;
    // Both editions write "SOLVANEAFP": the data set is read, but its channels are not this edition's.
    const Edition& other = edition.second ? ZarvoSolvaneZOD::FirstEdition() : ZarvoSolvaneZOD::SecondEdition();
    // The text names the other edition's channels first and this edition's last. It is a log entry
    // only: nothing is returned and the caller goes on with the data set.
    engine.AddLogEntry(kLogWarning, "The data set was acquired by the other edition of the assay (SR-VAD-FMK on " +
                                        other.green + ", 7-AAD on " + other.red + "): its results are taken of " +
                                        edition.green + " and " + edition.red + " and are not those of its cells.");
}

// Stores the axis as decimal text under the keyword that ReadDotPlotAxis looks up, so a data set
// brings its axis back when it is read.
int WriteKeywords(CZarvoAssayEngine& engine, CZarvoFCSFile* file, qint64 start)
{
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "SOLVANEAFP",
                                                {{"ZRV$SOLVANEDOTPLOTAXIS", Format("%d", engine.GetDotPlotAxis())}});
}

// Builds one row section by section and returns 0 once it is appended, or 1 on failure. Each
// optional section adds either its cells or the same number of dashes, which keeps the columns in
// place whatever gates are on. A change to the cells of a section has to be made in its dash count
// and in the edition's titles as well.
int WriteCSV(CZarvoAssayEngine& engine, const Edition& edition, CZarvoCSVFile* file, const std::string& analysisDate,
             const std::string& analysisTime, const char* softwareName)
{
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    if (!file || !gating || !repository || !detection)
        return 1;
    CZarvoGate* g[ZarvoSolvaneZOD::kGateCount] = {};
    if (!ZarvoLegacyAssayLayout::GatesByIndex(gating, ZarvoSolvaneZOD::kGateCount, g))
        return 1;
    CZarvoRegion* r[3] = {};
    if (!ZarvoLegacyAssayLayout::RegionsByIndex(gating, 3, r))
        return 1;
    // The row needs a rectangle at index 0 and dot plot markers at 1 and 2. The casts check the
    // kinds, and a region of another kind ends the call before anything is written.
    auto* rect = dynamic_cast<CZarvoRectRegion*>(r[0]);
    auto* marker1 = dynamic_cast<CZarvoDotPlotMarker*>(r[1]);
    auto* marker2 = dynamic_cast<CZarvoDotPlotMarker*>(r[2]);
    if (!rect || !marker1 || !marker2)
        return 1;
    // The histogram marker is optional: region4 starts as null, the cast of null is null, and the
    // bounds are then written as 0.00.
    CZarvoRegion* region4 = nullptr;
    gating->GetRegion(4, region4);
    auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(region4);

    // The roles: the FSC vs green dot plot's gates, or the other dot plot's when only its gate is on.
    const bool on0 = On(g[0]), on13 = On(g[13]);
    // With both base gates on, the first dot plot wins; its gates also hold the roles when neither
    // is on.
    const bool swap = !on0 && on13;
    // In the first dot plot the gated populations sit at the even indices 2 to 12, each right
    // after its ungated twin; late is 4 and its total is 3. The other dot plot has its set in one
    // run from 14 to 19.
    CZarvoGate* const eoi = swap ? g[13] : g[0];
    CZarvoGate* const dead = swap ? g[14] : g[2];
    CZarvoGate* const late = swap ? g[15] : g[4];
    CZarvoGate* const live = swap ? g[16] : g[6];
    CZarvoGate* const mid = swap ? g[17] : g[8];
    CZarvoGate* const srPos = swap ? g[18] : g[10];
    CZarvoGate* const aadPos = swap ? g[19] : g[12];
    // The four quadrants are reported together or not at all; six further asks for the two
    // positive populations, which the fluorescence blocks need.
    const bool quadrant = On(dead) && On(late) && On(live) && On(mid);
    const bool six = quadrant && On(srPos) && On(aadPos);
    const bool on20 = On(g[20]), on21 = On(g[21]), on22 = On(g[22]);
    const bool histogramOn = on20 || on21 || on22;
    const bool dotPlotOn = on0 || on13;

    // What the row will measure, by its conditions, in one walk.
    CMeasures measures(engine);
    // Both sets follow the row order of live, mid, late, dead and the two positives, as
    // FluorescenceBlocks expects them.
    CZarvoGate* const totals[6] = {g[5], g[7], g[3], g[1], g[9], g[11]};
    CZarvoGate* const roles[6] = {live, mid, late, dead, srPos, aadPos};
    // The green request also yields the event count of this gate, so Count needs no separate pass
    // for it.
    measures.Need(edition.green, eoi);
    // The loop goes over pointers to the arrays, so that the address tells the two sets apart.
    // Each is requested under the condition on which the row later writes it.
    for (CZarvoGate* const (*set)[6] : {&totals, &roles})
        if ((set == &totals && !histogramOn) || (set == &roles && quadrant))
            for (CZarvoGate* gate : *set)
            {
                measures.Need(edition.green, gate);
                // With the quadrants but not all six roles on, the row shows counts and no
                // fluorescence of the gated populations, so green alone is enough.
                if (set == &totals || six)
                    measures.Need(edition.red, gate);
            }
    if (histogramOn)
        for (CZarvoGate* gate : {static_cast<CZarvoGate*>(nullptr), g[20], on21 ? eoi : g[13], on21 ? g[21] : g[22]})
            measures.Need(edition.green, gate);
    // Has to stay after the last Need and before the first Count or Get.
    measures.Measure();

    const int n = repository->GetNumEvents();
    const int t = measures.Count(nullptr);
    const int e = measures.Count(eoi);
    const float volume = engine.CalculateFlowVolume();
    // Events per volume times 1000: 500 events in a volume of 25 give 20000. An unknown volume of
    // 0 gives 0.
    const auto conc = [volume](int count) { return volume != 0.0f ? float(count) * 1000.0f / volume : 0.0f; };

    std::string id;
    engine.GetSampleID(id);
    std::string row = Format(" %d, ", engine.GetSampleCounter()) + CleanCell(id) + Format(", %d,", n);
    // The labels bring their own comma, as "No," does. The first dot plot's label takes precedence
    // when both are on.
    row += on0 ? edition.label0 : on13 ? edition.label13 : std::string("No,");

    // Total populations: live, mid, late, dead, mid + late, late + dead.
    if (!histogramOn)
    {
        const int c[4] = {measures.Count(g[5]), measures.Count(g[7]), measures.Count(g[3]),
                          measures.Count(g[1])};
        // The last two cells are sums: 70 live, 10 mid, 15 late and 5 dead add 25 for mid with
        // late and 20 for late with dead.
        row += Counts({c[0], c[1], c[2], c[3], c[1] + c[2], c[2] + c[3]});
        const float k[4] = {conc(c[0]), conc(c[1]), conc(c[2]), conc(c[3])};
        row += Cells(" %.2f,", {k[0], k[1], k[2], k[3], k[1] + k[2], k[2] + k[3]});
    }
    else
        row += Dashes(edition, 12);
    // The editions differ here: the second gives the base count as soon as a dot plot is on, the
    // first only with all four quadrants on.
    const bool eGiven = edition.second ? dotPlotOn : quadrant;
    row += eGiven ? Format(" %d,", e) : edition.dash;
    if (!histogramOn)
    {
        const int c[4] = {measures.Count(g[5]), measures.Count(g[7]), measures.Count(g[3]),
                          measures.Count(g[1])};
        // These shares are of all events, whereas the gated section below also gives shares of the
        // base gate.
        const float p[4] = {Percent(float(c[0]), float(t)), Percent(float(c[1]), float(t)),
                            Percent(float(c[2]), float(t)), Percent(float(c[3]), float(t))};
        row += Cells(" %.2f,", {p[0], p[1], p[2], p[3], p[1] + p[2], p[2] + p[3]});
        row += FluorescenceBlocks(measures, edition, {g[5], g[7], g[3], g[1], g[9], g[11]});
    }
    else
        row += Dashes(edition, 6 + 36);

    // Gated populations in the roles.
    std::string quadrantTotal;
    // The cells for shares of all events are kept aside, because the count of all events comes
    // between them and the shares of the base gate. With 50 cells in a gate of 200 out of 400
    // events, the shares are 25.00 and 12.50.
    if (quadrant)
    {
        const int c[4] = {measures.Count(live), measures.Count(mid), measures.Count(late),
                          measures.Count(dead)};
        row += Counts({c[0], c[1], c[2], c[3], c[1] + c[2], c[2] + c[3]});
        const float k[4] = {conc(c[0]), conc(c[1]), conc(c[2]), conc(c[3])};
        row += Cells(" %.2f,", {k[0], k[1], k[2], k[3], k[1] + k[2], k[2] + k[3]});
        float pe[4], pt[4];
        for (int i = 0; i < 4; ++i)
        {
            pe[i] = Percent(float(c[i]), float(e));
            pt[i] = Percent(float(c[i]), float(t));
        }
        row += Cells(" %.2f,", {pe[0], pe[1], pe[2], pe[3], pe[1] + pe[2], pe[2] + pe[3]});
        quadrantTotal = Cells(" %.2f,", {pt[0], pt[1], pt[2], pt[3], pt[1] + pt[2], pt[2] + pt[3]});
    }
    else
    {
        row += Dashes(edition, 18);
        quadrantTotal = Dashes(edition, 6);
    }
    row += Format(" %d,", t) + quadrantTotal;
    row += six ? FluorescenceBlocks(measures, edition, {live, mid, late, dead, srPos, aadPos}) : Dashes(edition, 36);

    if (quadrant || on21 || on22)
    {
        // Share of the events inside the base gate and the remainder: 150 of 200 give 75.00 and
        // 25.00. Without events both are 0, not 0 and 100.
        const float inside = n != 0 ? float(e) * 100.0f / float(n) : 0.0f;
        const float outside = n != 0 ? 100.0f - inside : 0.0f;
        row += Format(" %.2f, %.2f,", double(inside), double(outside));
    }
    else
        row += Dashes(edition, 2);

    // The histogram of the green parameter: all events and the marker's, then the dot plot's base and its
    // marker population, then the marker's bounds.
    if (histogramOn)
    {
        row += HistogramCells(measures, edition.green, nullptr) + Format(" %.1f,", 100.0);
        const int c20 = measures.Count(g[20]);
        row += Format(" %d,", c20) + HistogramCells(measures, edition.green, g[20]) +
               Format(" %.1f,", double(Percent(float(c20), float(t))));
        // The marker population is measured against its own dot plot's base, not against all
        // events. If g[21] and g[22] are both on, g[21] decides.
        if (on21 || on22)
        {
            CZarvoGate* const base = on21 ? eoi : g[13];
            CZarvoGate* const inMarker = on21 ? g[21] : g[22];
            const int cb = measures.Count(base), cm = measures.Count(inMarker);
            row += HistogramCells(measures, edition.green, base) + Format(" %.1f,", 100.0);
            row += Format(" %d,", cm) + HistogramCells(measures, edition.green, inMarker) +
                   Format(" %.1f,", double(Percent(float(cm), float(cb))));
        }
        else
            row += Dashes(edition, 11);
        row += Format(" %.2f, %.2f,", double(histogram ? histogram->GetLowerBound() : 0.0f),
                      double(histogram ? histogram->GetUpperBound() : 0.0f));
    }
    else
        row += Dashes(edition, 24);

    if (On(eoi))
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        rect->GetRect(x1, y1, x2, y2);
        std::string xName, yName;
        rect->GetParamNames(xName, yName);
        // An x parameter with "Log" in its name has its bounds in decades, so 2 is written as
        // 100.00; other x bounds are written as they are. The y bounds are converted in either
        // case.
        const bool logX = xName.find("Log") != std::string::npos;
        const auto decade = [](float v) { return double(std::pow(10.0f, v)); };
        row += Format(" %.2f, %.2f, %.2f, %.2f,", logX ? decade(x1) : double(x1), decade(y1),
                      logX ? decade(x2) : double(x2), decade(y2));
    }
    else
        row += Dashes(edition, 4);

    if (!histogramOn)
    {
        float x = 0.0f, y = 0.0f;
        // The crossing comes back in decades and CrossingPosition makes it linear. The angles are
        // cut towards zero by the cast, so 2.7 is written as 2.
        CZarvoTramoAssayEngine::CursorCrossing(marker1->GetXIntercept(), marker1->GetRotation(),
                                               marker2->GetXIntercept(), marker2->GetRotation(), x, y);
        row += Format(" %d, %d, %d, %d,", CrossingPosition(x), CrossingPosition(y), int(marker1->GetRotation()),
                      int(marker2->GetRotation()));
    }
    else
        row += Dashes(edition, 4);

    std::tm stamp{};
    const std::time_t when = repository->GetTimeStamp();
    localtime_r(&when, &stamp);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &stamp);
    // The same ratio as conc but without the factor 1000: 500 events in a volume of 25 give 20.0.
    const double perTotal = volume != 0.0f ? double(float(n) / volume) : 0.0;
    const double perGated = volume != 0.0f ? double(float(e) / volume) : 0.0;
    // The first edition writes this cell in any case, the second only while a dot plot is on.
    const std::string gated = !edition.second || dotPlotOn ? Format(" %.1f,", perGated) : edition.dash;
    row += Format(" %.1f,", perTotal) + gated +
           Format(" %.2f, %.1f,", double(volume), double(float(engine.CalculateFlowDuration()) / 1000.0f)) + " " +
           ZarvoLegacyText::UpperDate(stamp) + ", " + clock + ", " + analysisDate + ", " + analysisTime + ",";

    int pm[3] = {0, 0, 0}, gain = 0;
    float compensation[2] = {0.0f, 0.0f};
    // The run driver is asked only when there is an instrument driver. Otherwise, and for any
    // voltage or gain that can't be read, the value stays or is put back to 0.
    if (CZarvoRunDriver* run = engine.GetInstrumentDriver() ? engine.GetRunDriver() : nullptr)
    {
        for (int channel : {0, 1, 2})
            if (run->GetPMHighVoltage(channel, pm[channel]) != 0)
                pm[channel] = 0;
        if (run->GetPDGain(0, gain) != 0)
            gain = 0;
        compensation[0] = run->GetCompensationPM1();
        compensation[1] = run->GetCompensationPM3();
    }
    // Each step of the gain doubles the factor: 1 gives 1 and 4 gives 8. A gain of 0 gives 0.5,
    // which the cast turns into 0, so a missing driver shows as 0.
    const int fscGain = static_cast<int>(std::pow(2.0f, float(gain - 1)));
    const int threshold = static_cast<std::int16_t>(detection->GetMasterThreshold());
    // The second edition reports channels 0 and 2 with two compensations, the first channels 0 and
    // 1 without any; the titles in the tables have to match.
    if (edition.second)
        row += Format(" %d, %d, %.1f, %.1f,", pm[0], pm[2], double(compensation[0]), double(compensation[1]));
    else
        row += Format(" %d, %d,", pm[0], pm[1]);
    row += Format(" %d, %d, %.2f,", fscGain, threshold, double(engine.CalculateFlowRate()));

    // The engine's own user names stay as they are: the cells get cleaned copies.
    std::string login, full;
    engine.GetUserLoginName(login);
    engine.GetUserFullName(full);
    row += " " + CleanCell(login) + ", " + CleanCell(full) + ",";
    const std::string worklist = ZarvoLegacyAssayLayout::WorklistName(engine);
    // The last cell has no comma after it. The same name decides in the return below whether the
    // header gets its "WorkList" title.
    row += CleanCell(worklist);

    // Header and row are whole texts, written at once: a full disk leaves no part of a row behind.
    return ZarvoLegacyText::AppendWhole(*file, Header(engine, edition, !worklist.empty(), softwareName), ZarvoLegacyText::Line(row))
               ? 0
               : 1;
}
} // namespace ZarvoLegacy::ZarvoSolvaneZODEngine
