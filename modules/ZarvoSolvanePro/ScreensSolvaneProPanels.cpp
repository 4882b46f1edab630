// The protein-expression window's markers, results boxes and tool panels as the operator sees them, over
// the program's build with a synthetic sample: the boxes of a histogram and of a dot plot with a quadrant
// marker, the marker list of each plot kind with the quadrant colours, the overlay settings of each kind,
// the gate list with altered gates in red, the gate error dialog, and the CSV template under and over 256
// columns.
#include "TSallowmarStub.h"

#include "TCSVTemplatePanel.h"
#include "TGateListPanel.h"
#include "TMarkerListPanel.h"
#include "TOverlayPanel.h"
#include "TResultsBox.h"

#include "app/TZarvoCore.h"
#include "TAEightPlotForm.h"
#include "dialogs/TAGateError.h"
#include "kit/TScreenRegistry.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclFormat.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using SallowmarStub::Kinds;
using SallowmarStub::Value;

// The stand-in's engine with the markers of the screens kept here as well: an engine without a sample's
// parameters keeps none. The engine itself is told the plots' kinds: its markers belong to a plot of a kind.
ZarvoHandle Engine()
{
    // Built on the first call only: the rows of the shared table are replaced once, and later
    // calls hand back the same handle.
    static ZarvoHandle engine = [] {
        const ZarvoHandle made = SallowmarStub::Engine("ZarvoSolvanePro_screens", true);
        auto& t = TZarvoCore::Instance().Table();
        struct Marker
        {
            // The marker rows look a marker up by this name within one plot; nothing here refuses
            // a duplicate, and the first match wins.
            std::string name;
            // 0 is a histogram range, 1 a rectangle, 2 a quadrant marker, 3 an ellipse; the marker
            // test and the statistics both branch on it.
            int type;
            // A quadrant marker uses all four, one for each quadrant; the other types use the
            // first and leave the rest zero.
            int32_t colours[4];
            float lo, hi;
            int32_t height;
            float ylo = 0, yhi = 0; // a rectangle's y range; lo and hi hold its x range
        };
        // Static, so that the rows below reach it without a capture and it outlives this
        // initialiser. The key is the engine's plot number from 0, and asking for a plot not seen
        // before makes an empty list, which counts as no markers.
        static std::map<int, std::vector<Marker>> markers;
        // The pointer leads into the plot's vector, so it holds only until a marker is added to
        // that plot or its list is cleared; the rows use it at once and do not keep it.
        static auto find = [](int plot, const char* name) -> Marker* {
            for (Marker& m : markers[plot])
                if (m.name == name)
                    return &m;
            return nullptr;
        };
        t.ZarvoAssayEngine_GetNumMarkersInPlot = [](ZarvoHandle, int32_t plot) { return int32_t(markers[plot].size()); };
        // Slots are packed from 0, so the count is also the next free slot: with slots 0 and 1
        // taken it gives 2.
        t.ZarvoAssayEngine_GetNextFreeMarkerSlot = [](ZarvoHandle, int32_t plot) { return int32_t(markers[plot].size()); };
        // A slot outside the list gives 6 and leaves the buffer as it was. A longer name is cut to
        // n - 1 characters and still ends in a zero.
        t.ZarvoAssayEngine_GetMarkerName = [](ZarvoHandle, int32_t plot, int32_t slot, char* b, int32_t n) {
            if (slot < 0 || slot >= int(markers[plot].size()))
                return int32_t(6);
            qstrncpy(b, markers[plot][size_t(slot)].name.c_str(), size_t(n));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetDotplotMarkerType = [](ZarvoHandle, int32_t plot, int32_t slot) {
            return slot >= 0 && slot < int(markers[plot].size()) ? int32_t(markers[plot][size_t(slot)].type) : int32_t(-1);
        };
        t.ZarvoAssayEngine_AddHistogramMarkerToPlot = [](ZarvoHandle, int32_t plot, const char* name, float lo, float hi,
                                                         int32_t height, int32_t colour) {
            markers[plot].push_back({name, 0, {colour}, lo, hi, height});
            return int32_t(0);
        };
        // The corners passed here are dropped and the marker starts with an empty range at zero;
        // SetRectMarkerPos has to follow before it takes in the sample's events.
        t.ZarvoAssayEngine_AddRectMarkerToPlot = [](ZarvoHandle, int32_t plot, const char* name, float, float, float, float,
                                                    int32_t colour) {
            markers[plot].push_back({name, 1, {colour}, 0, 0, 0});
            return int32_t(0);
        };
        // Neither position nor colours are kept: the four colours stay zero until
        // SetQuadstatMarkerColor, and the marker test splits at fixed values.
        t.ZarvoAssayEngine_AddQuadstatMarkerToPlot = [](ZarvoHandle, int32_t plot, const char* name, float, float, float,
                                                        float) {
            markers[plot].push_back({name, 2, {}, 0, 0, 0});
            return int32_t(0);
        };
        // The ellipse is kept by name and first colour alone. Without a geometry it takes no
        // events, so its statistics come out with a count of zero.
        t.ZarvoAssayEngine_AddEllipticalMarkerToPlot = [](ZarvoHandle, int32_t plot, const char* name, float, float, float,
                                                          float, float, int32_t colour) {
            markers[plot].push_back({name, 3, {colour}, 0, 0, 0});
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetQuadstatMarkerColor = [](ZarvoHandle, int32_t plot, const char* name, int32_t a, int32_t b,
                                                       int32_t c, int32_t d) {
            if (Marker* m = find(plot, name))
                std::copy_n(std::begin({a, b, c, d}), 4, m->colours);
            return int32_t(0);
        };
        // For an unknown name the four outputs are left untouched, so the caller must look at the
        // result before reading them.
        t.ZarvoAssayEngine_GetQuadstatMarkerColor = [](ZarvoHandle, int32_t plot, const char* name, int32_t* a, int32_t* b,
                                                       int32_t* c, int32_t* d) {
            Marker* m = find(plot, name);
            if (!m)
                return int32_t(6);
            *a = m->colours[0];
            *b = m->colours[1];
            *c = m->colours[2];
            *d = m->colours[3];
            return int32_t(0);
        };
        // A quadrant marker answers with its first quadrant's colour; an unknown name sets the
        // colour to 0 as well as returning 6.
        t.ZarvoAssayEngine_GetMarkerColor = [](ZarvoHandle, int32_t plot, const char* name, int32_t* c) {
            Marker* m = find(plot, name);
            *c = m ? m->colours[0] : 0;
            return int32_t(m ? 0 : 6);
        };
        t.ZarvoAssayEngine_GetHistogramMarkerPos = [](ZarvoHandle, int32_t plot, const char* name, float* lo, float* hi) {
            Marker* m = find(plot, name);
            *lo = m ? m->lo : 0;
            *hi = m ? m->hi : 0;
            return int32_t(m ? 0 : 6);
        };
        // The ends are stored in the order given, not sorted as a rectangle's are, so the lower
        // must come first or no event falls between them. The mask carries the plot's own bit:
        // plot 1 gives 2.
        t.ZarvoAssayEngine_SetHistogramMarkerPos = [](ZarvoHandle, int32_t plot, const char* name, float lo, float hi,
                                                      uint16_t* mask) {
            if (Marker* m = find(plot, name))
            {
                m->lo = lo;
                m->hi = hi;
            }
            *mask = uint16_t(1u << plot);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetHistogramMarkerYPos = [](ZarvoHandle, int32_t plot, const char* name, int32_t* h) {
            Marker* m = find(plot, name);
            *h = m ? m->height : 0;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetRectMarkerPos = [](ZarvoHandle, int32_t plot, const char* name, float x1, float y1, float x2,
                                                 float y2, uint16_t* mask) {
            if (Marker* m = find(plot, name))
            {
                // Any two opposite corners will do: (7500, 5500) with (3000, 1500) is stored as x
                // 3000 to 7500 and y 1500 to 5500, which the inside tests rely on.
                m->lo = std::min(x1, x2);
                m->hi = std::max(x1, x2);
                m->ylo = std::min(y1, y2);
                m->yhi = std::max(y1, y2);
            }
            *mask = uint16_t(1u << plot);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_IsMarkerGlobal = [](ZarvoHandle, int32_t, const char* name) {
            return std::string(name) == "P1.M1";
        };
        // P1.M1 is the one global region, R1, that the gates of the screens stand on.
        t.ZarvoAssayEngine_GetGlobalRegionCount = [](ZarvoHandle) { return int32_t(1); };
        t.ZarvoAssayEngine_GetGlobalRegionName = [](ZarvoHandle, int32_t region, char* buffer, int32_t size) {
            if (region != 0)
                return int32_t(6);
            qstrncpy(buffer, "P1.M1", size_t(size));
            return int32_t(0);
        };
        // Region 0 sits on the engine's plot 0, the one the marker names call P1; another region
        // has no plot and gives -1.
        t.ZarvoAssayEngine_GetPlotNumberForRegion = [](ZarvoHandle, int32_t region) { return int32_t(region == 0 ? 0 : -1); };
        // Events inside a marker: the bright population's share on dot plots; none else.
        TZarvoCore::BlocksThroughSingleRows(t);
        // An event inside gets the marker's colour, one outside 32768, and an unknown marker -1
        // for every event. The inside tests are repeated in ComputeStatsForMarker, so a change
        // here needs the same change there or the colours and the counts part ways.
        t.ZarvoAssayEngine_EvaluateMarker = [](ZarvoHandle, int32_t plot, int32_t e, const char* name) {
            Marker* m = find(plot, name);
            if (!m)
                return int32_t(-1);
            if (m->type == 0)
            {
                // A histogram marker is held in decades and compared with parameter 3 as it is,
                // both ends included.
                const float v = Value(e, 3);
                return v >= m->lo && v <= m->hi ? m->colours[0] : int32_t(32768);
            }
            // The index is built from two bits, x above 5000 adding 1 and y above 3000 adding 2:
            // an event at (6000, 3500) takes colour 3, and one exactly at (5000, 3000) takes
            // colour 0. Moving the marker does not move this split.
            if (m->type == 2)
                return m->colours[(Value(e, 0) > 5000 ? 1 : 0) + (Value(e, 1) > 3000 ? 2 : 0)];
            if (m->type == 1)
            {
                const float x = Value(e, 0), y = Value(e, 1);
                return x >= m->lo && x <= m->hi && y >= m->ylo && y <= m->yhi ? m->colours[0] : int32_t(32768);
            }
            return int32_t(32768);
        };
        // The whole list of the plot goes, whatever name is passed, and the mask and gates outputs
        // are not written; ClearEngine, which wants the plot empty, sets them to zero itself.
        t.ZarvoAssayEngine_RemoveMarkerFromPlot = [](ZarvoHandle, int32_t plot, const char*, uint16_t*, uint32_t*) {
            markers[plot].clear();
            return int32_t(0);
        };
        // Statistics of the events the marker test above takes, as the engine would give them: a histogram's
        // decades in their linear form, a dot plot's heights as they are.
        t.ZarvoAssayEngine_ComputeStatsForMarker = [](ZarvoHandle, int32_t plot, const char* name, RegionStatistics* s,
                                                      int32_t, int32_t) {
            const bool histogram = Kinds[plot] == 2;
            // A null or empty name asks for the whole plot: no marker is looked up and each shown
            // event is counted.
            const Marker* m = name && *name ? find(plot, name) : nullptr;
            if (name && *name && !m)
                return int32_t(6);
            // A quadrant marker fills four entries of s, one for each quadrant in the order of its
            // colours, so the caller must pass room for four; otherwise only the first is written.
            const int parts = m && m->type == 2 ? 4 : 1;
            std::vector<double> xs[4], ys[4];
            for (int32_t e = 0; e < SallowmarStub::Shown; ++e)
            {
                // The values lie event after event, kParameters to each, so event 2 starts at 2 *
                // kParameters.
                const float* event = &SallowmarStub::Values[size_t(e) * SallowmarStub::kParameters];
                int part = 0;
                if (m && m->type == 0)
                    part = event[3] >= m->lo && event[3] <= m->hi ? 0 : -1;
                else if (m && m->type == 1)
                    part = event[0] >= m->lo && event[0] <= m->hi && event[1] >= m->ylo && event[1] <= m->yhi ? 0 : -1;
                else if (m && m->type == 2)
                    part = (event[0] > 5000 ? 1 : 0) + (event[1] > 3000 ? 2 : 0);
                else if (m)
                    part = -1;
                // Outside the range or rectangle, or an ellipse, which has no geometry to test.
                if (part < 0)
                    continue;
                // The range test above works in decades and only the collected value is made
                // linear: an event at 2 decades enters the statistics as 100.
                xs[part].push_back(histogram ? std::pow(10.0, double(event[3])) : double(event[0]));
                ys[part].push_back(double(event[1]));
            }
            const auto summary = [](std::vector<double>& v, float& mean, float& median, float& cv, float& geo) {
                // With no events the outputs are not written, so the caller's zeros stand and
                // nothing is divided by zero.
                const size_t n = v.size();
                if (n == 0)
                    return;
                double sum = 0, logs = 0;
                for (double x : v)
                {
                    sum += x;
                    // A value of zero or less has no logarithm and adds 0 while still counting in
                    // n: 100 and 0 give (2 + 0) / 2 = 1, a geometric mean of 10.
                    logs += x > 0 ? std::log10(x) : 0;
                }
                const double mu = sum / double(n);
                double squares = 0;
                for (double x : v)
                    squares += (x - mu) * (x - mu);
                // Sorting is for the median alone and reorders the caller's vector, which is
                // harmless as each vector is summarised once.
                std::sort(v.begin(), v.end());
                mean = float(mu);
                // With three values the middle one, v[1]; with four the average of v[1] and v[2].
                median = float(n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
                // The sample deviation over n - 1 as a percentage of the mean: 10, 20 and 30 give
                // squares of 200, a deviation of 10 and a CV of 50. One event, or a mean of zero,
                // gives 0 instead of a division by zero.
                cv = n > 1 && mu != 0 ? float(std::sqrt(squares / double(n - 1)) / mu * 100) : 0.f;
                geo = float(std::pow(10.0, logs / double(n)));
            };
            for (int q = 0; q < parts; ++q)
            {
                RegionStatistics& r = s[q];
                // Cleared first, since an empty quadrant, or the y side of a histogram, is not
                // written afterwards and would keep the caller's old numbers.
                r = RegionStatistics{};
                r.count = int32_t(xs[q].size());
                // The share is of all shown events, not of those in the marker's plot region, so
                // the four quadrants together make 100.
                r.percentTotal = 100.f * float(r.count) / float(SallowmarStub::Shown);
                summary(xs[q], r.xMean, r.xMedian, r.xCV, r.xGeometricMean);
                if (!histogram)
                    summary(ys[q], r.yMean, r.yMedian, r.yCV, r.yGeometricMean);
            }
            return int32_t(0);
        };
        return made;
    }();
    return engine;
}

// The window over the stand-in's sample, shown off screen and laid out before a box or panel opens; made
// after the engine above (the screens clear it first).
class TPanelWindow : public TSallowmarStubWindow
{
public:
    explicit TPanelWindow(int workWidth)
        : TSallowmarStubWindow({.workWidth = workWidth, .shown = true, .engineKeepsPlotKinds = true})
    {
    }
};

// The engine's markers and gates of the screen before go first.
void ClearEngine()
{
    auto& t = TZarvoCore::Instance().Table();
    // Called before any row is used, as its first call replaces the rows; t refers to the same
    // table and sees them replaced.
    const ZarvoHandle engine = Engine();
    // Gate 0 is taken each time, as the gates move up when one is removed. A refused removal ends
    // the loop, which would otherwise ask for the same gate for ever.
    while (t.ZarvoAssayEngine_GetGateCount(engine) > 0)
    {
        char name[256] = {}, definition[256] = {};
        t.ZarvoAssayEngine_GetGateNameAndDef(engine, 0, name, 255, definition, 255);
        uint16_t mask = 0;
        if (t.ZarvoAssayEngine_RemoveGate(engine, name, &mask) != 0)
            break;
    }
    // Markers belong to a plot of a kind, so each plot is set to both kinds in turn, emptied, and
    // given back the kind it had.
    for (int plot = 0; plot < 8; ++plot)
        for (int type : {1, 2})
        {
            uint16_t mask = 0;
            const int before = t.ZarvoAssayEngine_GetPlotType(engine, plot);
            t.ZarvoAssayEngine_SetPlotType(engine, plot, type, &mask);
            const int count = t.ZarvoAssayEngine_GetNumMarkersInPlot(engine, plot);
            // With two markers the removal at i = 0 empties the list, and at i = 1 the name row
            // answers 6 and the step is skipped.
            for (int i = 0; i < count; ++i)
            {
                char name[256] = {};
                uint32_t gates = 0;
                if (t.ZarvoAssayEngine_GetMarkerName(engine, plot, i, name, 255) == 0)
                    t.ZarvoAssayEngine_RemoveMarkerFromPlot(engine, plot, name, &mask, &gates);
            }
            t.ZarvoAssayEngine_SetPlotType(engine, plot, before, &mask);
        }
}

// The window with plot 2 a histogram of two ranges and plot 1 a rectangle and a quadrant marker.
TPanelWindow* WithMarkers()
{
    // The engine is shared by the screens, so it is emptied before the new window adds its own
    // markers; otherwise the names P1.M1 and P2.M1 used below could meet those of an earlier
    // screen.
    ClearEngine();
    auto* w = new TPanelWindow(1280);
    // The window counts plots from 1 and the engine from 0, so this plot 2 is plot 1 in the engine
    // call that follows.
    w->ShowAsHistogram(2, false);
    // Overlap off: the two ranges are chained.
    TZarvoCore::Instance().Table().ZarvoAssayEngine_AllowHistoMarkersToOverlap(Engine(), 1, false);
    w->AddHistogramMarker(2, true);
    w->AddHistogramMarker(2, true);
    // The markers must exist by now, as they are addressed by the names they got when added. The
    // ranges do not touch, which suits the chained markers.
    w->SetMarkerGeometry(2, QStringLiteral("P2.M1"), {200, 600});
    w->SetMarkerGeometry(2, QStringLiteral("P2.M2"), {800, 3000});
    w->AddRectMarker(1, true);
    w->AddQuadStatMarker(1, true);
    w->SetMarkerGeometry(1, QStringLiteral("P1.M1"), {3000, 1500, 7500, 5500});
    // The crossing has to stay at 5000 and 3000, the values the engine's marker test splits at, or
    // the drawn quadrants would not match the colours and counts.
    w->SetMarkerGeometry(1, QStringLiteral("P1.M2"), {5000, 3000, 0, 0});
    w->RedrawPlots(true);
    return w;
}
} // namespace

static TScreenRegistry::Add boxHistogram("ZarvoSolvanePro", "results-box-histogram", [] {
    TPanelWindow* w = WithMarkers();
    w->ShowPlotStats(2);
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add boxQuadrant("ZarvoSolvanePro", "results-box-quadrant", [] {
    TPanelWindow* w = WithMarkers();
    w->ShowPlotStats(1);
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add markerListHistogram("ZarvoSolvanePro", "marker-list-histogram", [] {
    TPanelWindow* w = WithMarkers();
    w->ShowMarkerList(2);
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add markerListDotPlot("ZarvoSolvanePro", "marker-list-dotplot-quadstat-colors", [] {
    TPanelWindow* w = WithMarkers();
    // Entered in the region list before the marker list opens; plot 0 here is the window's plot 1.
    TZarvoCore::Instance().Table().ZarvoAssayEngine_AddPlotMarkerToRegionList(Engine(), 0, "P1.M1");
    w->ShowMarkerList(1);
    w->MarkerListPanel->OpenQuadStatColors(2);
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add overlayHistogram("ZarvoSolvanePro", "overlay-histogram", [] {
    TPanelWindow* w = WithMarkers();
    // Four entries for the sample choice, from "0001 A01" to "0004 A04": the number is padded to
    // four digits in front and follows a fixed "A0" behind.
    for (int i = 1; i <= 4; ++i)
        w->SampleListBox->addItem(QStringLiteral("%1 A0%2").arg(i, 4, 10, QLatin1Char('0')).arg(i));
    w->CurrentDataset = 1;
    w->ShowOverlaySettings(2);
    w->OverlayPanel->ChooseSample(2, 1);
    w->OverlayPanel->ChooseSample(3, 3);
    w->OverlayPanel->ToggleFill(3);
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add overlayDotPlot("ZarvoSolvanePro", "overlay-dotplot", [] {
    TPanelWindow* w = WithMarkers();
    for (int i = 1; i <= 4; ++i)
        w->SampleListBox->addItem(QStringLiteral("%1 A0%2").arg(i, 4, 10, QLatin1Char('0')).arg(i));
    w->CurrentDataset = 1;
    // Plot 3 is not touched by WithMarkers, which makes only plot 2 a histogram.
    w->ShowOverlaySettings(3);
    w->OverlayPanel->ChooseSample(1, 1);
    w->OverlayPanel->ChooseSample(2, 3);
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add gateListRed("ZarvoSolvanePro", "gate-list-altered", [] {
    TPanelWindow* w = WithMarkers();
    auto& t = TZarvoCore::Instance().Table();
    // The engine here holds no gates: the rows as the user typed them, the second marked as altered.
    Q_UNUSED(t);
    w->ShowGateList(0);
    TGateListPanel* panel = w->GateListPanel;
    // Column 2 holds the definition and column 1 the name. R1 is the global region standing on
    // P1.M1, so WithMarkers has to have run for the definition to mean anything.
    panel->SetCell(1, 2, QStringLiteral("R1"));
    panel->OnBtnAddGateClicked();
    panel->SetCell(2, 1, QStringLiteral("Not lymphocytes"));
    panel->SetCell(2, 2, QStringLiteral("NOT R1"));
    panel->OnBtnAddGateClicked();
    // One bit for each gate from bit 0, so 0x2 is the second row alone; set last, after both gates
    // have been added.
    panel->ModifiedGates = 0x2;
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add gateError("ZarvoSolvanePro", "gate-error", [] {
    // As the gate list shows a refused definition: the definition red, the name green, no restrictions.
    auto* dialog = new TAGateError;
    dialog->LbErrorMsg->setText(QStringLiteral("Invalid gate definition - Please correct the definition for the gate:"));
    dialog->editGateName->setText(QStringLiteral("Lymphocytes"));
    dialog->editGateName->setStyleSheet(QStringLiteral("color: green;"));
    dialog->editGateDef->setText(QStringLiteral("R1 AND"));
    dialog->editGateDef->setStyleSheet(QStringLiteral("color: red;"));
    dialog->lbNameChars->hide();
    return static_cast<QWidget*>(dialog);
});
static TScreenRegistry::Add templateUnder("ZarvoSolvanePro", "csv-template", [] {
    TPanelWindow* w = WithMarkers();
    w->ShowCSVTemplate(1);
    // The column comes first, then the row: columns 1 and 2 of row 1 and column 3 of row 2 are
    // chosen.
    w->CSVTemplatePanel->ToggleCSVTemplateCell(1, 1);
    w->CSVTemplatePanel->ToggleCSVTemplateCell(2, 1);
    w->CSVTemplatePanel->ToggleCSVTemplateCell(3, 2);
    return static_cast<QWidget*>(w);
});
static TScreenRegistry::Add templateOver("ZarvoSolvanePro", "csv-template-over-256", [] {
    TPanelWindow* w = WithMarkers();
    // Twelve further markers, three on each of four plots, widen the template enough to pass the
    // limit.
    for (int n : {3, 4, 5, 6})
        for (int k = 0; k < 3; ++k)
            w->AddEllipseMarker(n, true);
    w->ShowCSVTemplate(1);
    TCSVTemplatePanel* panel = w->CSVTemplatePanel;
    for (int n : {1, 3, 4, 5, 6})
    {
        // The grid shows one plot at a time, so its column count is read again after each switch.
        // Column 0 is passed over, and each cell is toggled just once, as a second toggle would
        // undo the first.
        panel->OnBtnPlotCSVStatsClicked(n);
        for (int c = 1; c < panel->gridCSVStatsTemplate->columnCount(); ++c)
            panel->ToggleCSVTemplateCell(c, 1);
    }
    return static_cast<QWidget*>(w);
});
