// The eight-plot window's gates and tool panels: the panels opened beside their plot or centred, a gate's
// definition with the plot mask the window builds, and the gate menus, count gate list and gating labels
// rebuilt after a change.
#include "TAEightPlotForm.h"
#include "TAEightPlotFormShared.h"
#include "TCSVTemplatePanel.h"
#include "TGateListPanel.h"
#include "TMarkerListPanel.h"
#include "TOverlayPanel.h"

#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "TEventBlock.h"
#include "TResultsBox.h"

#include "app/TZarvoCore.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>

#include <cmath>

using namespace EightPlot;
using EightPlotForm::Core;

namespace
{
// Turns an engine gate number into its name, with an empty string for a negative number or a
// refused call. Callers lean on that: an ungated plot's negative gate number passes straight
// through and comes out as "no name".
QString GateNameOf(ZarvoHandle engine, int gate)
{
    // The engine is offered 255 of the 256 zeroed bytes, which leaves the last one for the
    // terminator.
    char name[256] = {}, definition[256] = {};
    if (gate < 0 || Core().ZarvoAssayEngine_GetGateNameAndDef(engine, gate, name, 255, definition, 255) != 0)
        return {};
    return QString::fromLatin1(name);
}
} // namespace

void TAEightPlotForm::ShowCSVTemplate(int plot)
{
    // The panel is made at the first request and kept in the member for later ones; the list,
    // marker and overlay panels below follow the same pattern.
    if (!CSVTemplatePanel)
        CSVTemplatePanel = new TCSVTemplatePanel(*this);
    CSVTemplatePanel->ShowCSVTemplate(plot);
}

void TAEightPlotForm::ShowGateList(uint32_t modifiedGates)
{
    if (!GateListPanel)
        GateListPanel = new TGateListPanel(*this);
    GateListPanel->ShowGateList(modifiedGates);
}

// The window counts plots from 1 and the engine from 0, hence n - 1. A bad plot number or a
// missing engine gives the same empty name as an ungated plot, so the caller cannot tell these
// apart.
QString TAEightPlotForm::PlotGateName(int n) const
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return {};
    return GateNameOf(EngineHandle, Core().ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1));
}

QString TAEightPlotForm::PlotBackGateName(int n) const
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return {};
    char back[256] = {};
    Core().ZarvoAssayEngine_GetPlotBackGate(EngineHandle, n - 1, back, 255);
    return QString::fromLatin1(back);
}

// Returns 0 on success, -1 without an engine, else the engine's own status. The mask is cleared
// first, so it stays 0 on any failure. Bit n - 1 stands for plot n: a gate used by plots 1 and 4
// gives 1 + 8 = 9.
int32_t TAEightPlotForm::SetGateDefinition(const QString& name, const QString& definition, uint16_t& mask)
{
    mask = 0;
    if (!EngineHandle)
        return -1;
    const QByteArray key = name.toLatin1();
    const int32_t status = Core().ZarvoAssayEngine_SetGateDefinition(EngineHandle, key.constData(),
                                                                     definition.toLatin1().constData());
    if (status != 0)
        return status;
    // The engine gives no mask: every plot gated or back-gated by the gate.
    const int gate = Core().Zarvo13_FindGateNumber(EngineHandle, key.constData());
    // The gate is matched by number and the back gate by name, because the engine reports a plot's
    // gate as a number and its back gate as text. The empty-name test matters: a plot without a
    // back gate also yields an empty name and would match otherwise.
    for (int n = 1; n <= kPlotCount; ++n)
        if ((gate >= 0 && Core().ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1) == gate) ||
            (!name.isEmpty() && PlotBackGateName(n) == name))
            mask |= uint16_t(1u << (n - 1));
    return 0;
}

// Makes one checkable item per engine gate in both menus. Without an engine the gate count is 0,
// so just the fixed first item is left. The first item ends up checked; this method does not look
// at which gate a plot has.
void TAEightPlotForm::RebuildGateMenus()
{
    const int gates = EngineHandle ? Core().ZarvoAssayEngine_GetGateCount(EngineHandle) : 0;
    for (int which = 0; which < 2; ++which)
    {
        QMenu* menu = which == 0 ? ApplyGatesMenu : BackGateMenu;
        if (!menu)
            continue;
        // A copy of the list, so removing and deleting actions below does not disturb the loop
        // over it.
        const QList<QAction*> actions = menu->actions();
        // The first item ("Ungated", "None") stays; the gates' items are made anew.
        for (int i = 1; i < actions.size(); ++i)
        {
            menu->removeAction(actions[i]);
            delete actions[i];
        }
        // An action group is exclusive by default, so checking one gate unchecks the others and
        // the fixed first item.
        auto* group = new QActionGroup(menu);
        if (!actions.isEmpty())
        {
            actions[0]->setCheckable(true);
            actions[0]->setChecked(true);
            group->addAction(actions[0]);
        }
        for (int g = 0; g < gates; ++g)
        {
            const QString name = GateNameOf(EngineHandle, g);
            QAction* item = menu->addAction(name);
            // The object name keeps letters and digits alone: a gate "G1-a b" becomes
            // "ApplyGateG1ab" in one menu and "BackGateG1ab" in the other. Gates that differ just
            // in punctuation therefore share an object name.
            item->setObjectName((which == 0 ? QStringLiteral("ApplyGate") : QStringLiteral("BackGate")) +
                                QString(name).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))));
            item->setCheckable(true);
            group->addAction(item);
            // The gate name is captured by value, but the plot is read from the popup menu when
            // the item is triggered. That lets one set of items serve all plots, provided the
            // "plot" property is set before the menu is used.
            connect(item, &QAction::triggered, this, [this, which, name] {
                const int plot = pmPlotActionMenu->property("plot").toInt();
                if (which == 0)
                    ApplyPlotGate(plot, name);
                else
                    ApplyPlotBackGate(plot, name);
            });
        }
    }
}

// Copies the engine's gating into the count gate list, the plot structures and the labels. Run it
// after a gating change and before code that reads GateIndex or BackGateIndex, since those are
// cached copies.
void TAEightPlotForm::UpdateGateDisplays()
{
    if (!EngineHandle)
        return;
    ZarvoCoreTable::Functions& core = Core();
    // The count gate list: kept on its gate while that still exists.
    const QSignalBlocker quiet(CbCountGate);
    CbCountGate->clear();
    CbCountGate->addItem(QStringLiteral("All Events"));
    const int gates = core.ZarvoAssayEngine_GetGateCount(EngineHandle);
    for (int g = 0; g < gates; ++g)
        CbCountGate->addItem(GateNameOf(EngineHandle, g));
    // "All Events" holds index 0, so engine gate g sits at g + 1. A remembered gate that is gone
    // gives -1; its name is then forgotten and the list falls back to index 0.
    const int listed = CountGateName.isEmpty() ? -1 : CbCountGate->findText(CountGateName);
    if (listed < 0)
        CountGateName.clear();
    CbCountGate->setCurrentIndex(std::max(0, listed));
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.GateIndex = core.ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1);
        // Any negative engine answer is folded into -1, the single "ungated" value kept here.
        if (p.GateIndex < 0)
            p.GateIndex = -1;
        const QString back = PlotBackGateName(n);
        p.BackGateIndex = back.isEmpty() ? -1 : core.Zarvo13_FindGateNumber(EngineHandle, back.toLatin1().constData());
        // The colour is fetched for an existing back gate alone; without one the old colour stays
        // and BackGateIndex of -1 tells that it does not apply.
        if (p.BackGateIndex >= 0)
            p.BackGateColor = core.ZarvoAssayEngine_GetGateColor(EngineHandle, back.toLatin1().constData());
        const QString gate = p.GateIndex >= 0 ? GateNameOf(EngineHandle, p.GateIndex) : QString();
        ShowGateLabel(n, gate);
        if (TResultsBox* box = ResultsBoxOf(n); box && p.StatsShown)
            box->LbGatedBy->setText(gate.isEmpty() ? QStringLiteral("Not Gated") : QStringLiteral("Gated by: ") + gate);
    }
}

// An empty name removes the plot's gate. The displays are refreshed first because the results rows
// take their gated flag from the cached GateIndex; -1 then asks for the whole results box, as
// every row's statistics may differ under the new gate.
void TAEightPlotForm::ApplyPlotGate(int n, const QString& gate)
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return;
    if (gate.isEmpty())
        Core().ZarvoAssayEngine_RemoveGateFromPlot(EngineHandle, n - 1);
    else
        Core().ZarvoAssayEngine_ApplyGateToPlot(EngineHandle, n - 1, gate.toLatin1().constData());
    UpdateGateDisplays();
    DrawEvents(1, n);
    UpdateResultsBox(n, -1);
}

// Works like ApplyPlotGate but leaves the results box alone: its gating text and the gated flag of
// its rows come from the plot's gate, not its back gate.
void TAEightPlotForm::ApplyPlotBackGate(int n, const QString& gate)
{
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return;
    if (gate.isEmpty())
        Core().ZarvoAssayEngine_RemoveBackGateFromPlot(EngineHandle, n - 1);
    else
        Core().ZarvoAssayEngine_ApplyPlotBackGate(EngineHandle, n - 1, gate.toLatin1().constData());
    UpdateGateDisplays();
    DrawEvents(1, n);
}

void TAEightPlotForm::ShowMarkerList(int plot)
{
    if (!MarkerListPanel)
        MarkerListPanel = new TMarkerListPanel(*this);
    MarkerListPanel->ShowMarkerList(plot);
}
void TAEightPlotForm::ShowOverlaySettings(int plot)
{
    if (!OverlayPanel)
        OverlayPanel = new TOverlayPanel(*this);
    OverlayPanel->ShowOverlaySettings(plot);
}

int TAEightPlotForm::SampleListCount() const { return SampleListBox ? SampleListBox->count() : 0; }

QString TAEightPlotForm::SampleListText(int index) const
{
    if (!SampleListBox || index < 0 || index >= SampleListBox->count())
        return {};
    // The line's own number and its separator go; the number shown is the index's.
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s?"));
    // The pattern is anchored at the start, so numbers inside the name survive: "  7 Tube 12"
    // becomes "Tube 12".
    return SampleListBox->item(index)->text().remove(number);
}

// Rebuilds the overlay curves of one plot from the samples chosen for it in the engine. Old curves
// go first, so a path that returns early leaves none behind.
void TAEightPlotForm::DrawOverlays(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    // Without overlays before or after, the plot as drawn stands: no second redraw of its points.
    const bool hadOverlays = !p.OverlayCurves.empty();
    p.OverlayCurves.clear();
    p.OverlaySamples.clear();
    TResultsBox* box = ResultsBoxOf(n);
    auto baseLabel = [box](bool shown) {
        if (box)
            box->LbBaseHistoStats->setVisible(shown);
    };
    const ZarvoHandle engine = EngineHandle;
    if (!engine)
        return;
    ZarvoCoreTable::Functions& core = Core();
    const int rows = core.ZarvoAssayEngine_GetNumOverlayDatasets(engine, n - 1);
    if (IsProtocolRunning() || !core.ZarvoAssayEngine_IsOverlayEnabled(engine, n - 1) || rows <= 0)
    {
        baseLabel(false);
        if (hadOverlays)
            p.BasePlot->RedrawAll();
        return;
    }
    // The first row to draw as an overlay. With three rows and row 0 being the current sample,
    // first is 1 and rows 1 and 2 become curves; with just that one row nothing is left to draw.
    int first = 0;
    if (p.IsHistogram)
    {
        int32_t sample = -1, line = 0, fill = 0;
        if (core.ZarvoAssayEngine_GetHistogramOverlaySettings(engine, n - 1, 0, &sample, &line, &fill) == 0 &&
            sample == CurrentDataset)
            first = 1; // that row colours the plot's own histogram
        baseLabel(rows - first > 0);
        if (rows == first)
        {
            p.BasePlot->RedrawAll();
            return;
        }
    }
    // The current sample comes back on every path out.
    struct TRestore
    {
        ZarvoHandle engine;
        ~TRestore() { Core().ZarvoAssayEngine_SwitchToDefaultEventRepository(engine); }
    } restore{engine};
    // Overlay events pass through the plot's own gate, so they are comparable with the base data.
    // -1 below means no gate.
    const int gate = core.ZarvoAssayEngine_GetPlotGateNumber(engine, n - 1);
    const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
    for (int i = first; i < rows; ++i)
    {
        int32_t sample = -1, line = 0, fill = Vcl::clNone;
        const int32_t found = p.IsHistogram
                                  ? core.ZarvoAssayEngine_GetHistogramOverlaySettings(engine, n - 1, i, &sample, &line, &fill)
                                  : core.ZarvoAssayEngine_GetDotplotOverlaySettings(engine, n - 1, i, &sample, &line);
        if (found != 0)
            continue;
        // Loading makes the overlay's events the ones the engine reads from, so the event count
        // and the blocks must be read after it.
        if (core.ZarvoAssayEngine_LoadOverlayDataset(engine, n - 1, sample) != 0)
        {
            // Never the current sample drawn as its own overlay.
            const QByteArray text = QStringLiteral("Overlay of sample %1 on plot %2 could not be loaded.").arg(sample + 1).arg(n).toLatin1();
            core.ZarvoAssayEngine_AddLogEntry(engine, 4, text.constData());
            continue;
        }
        auto curve = std::make_unique<TKrelCourbe32>();
        curve->SetGraph(p.Graph.get());
        const int32_t events = core.Zarvo13_GetNumEvents(engine);
        TEventBlock block;
        if (!p.IsHistogram)
        {
            curve->Fast = true;
            curve->Marker.Style = msSquare;
            curve->Marker.Size = 1;
            curve->PenCourbe.Style = Vcl::psClear;
            curve->SetSortedX(false);
            if (ValidParameter(p.XParam) && ValidParameter(p.YParam))
            {
                // Limits are in the engine's units, the logarithm on a log axis. Events beyond
                // them are drawn at the axis end rather than lost: on an axis up to 10000 a log
                // value of 4.3 lands at 4.
                const long double maxX = logX ? std::log10((double)p.AxeX->GetMaxValue()) : p.AxeX->GetMaxValue();
                const long double maxY = logY ? std::log10((double)p.AxeY->GetMaxValue()) : p.AxeY->GetMaxValue();
                for (int32_t start = 0; start < events; start += TEventBlock::kSize)
                {
                    const int32_t count = std::min(TEventBlock::kSize, events - start);
                    block.Read(core, engine, start, count, p.XParam, p.YParam, gate < 0 ? -1 : gate, -1);
                    for (int32_t i = 0; i < count; ++i)
                        if (block.Passes(i))
                            curve->AddPoint(logX, logY, line, std::min<long double>(block.x[size_t(i)], maxX),
                                            std::min<long double>(block.y[size_t(i)], maxY));
                }
            }
        }
        else
        {
            curve->Fast = false;
            curve->Marker.Style = msHisto;
            curve->PenCourbe.Style = Vcl::psSolid;
            curve->PenCourbe.Color = line;
            curve->Outline = true;
            curve->SetSortedX(false);
            const bool time = ValidParameter(p.XParam) && ParamInfo[size_t(p.XParam)].Kind == 1;
            // The bin width in the engine's units: a time axis spreads the whole time scale over
            // the bins, other parameters take the common width for their scale.
            const double w = time ? core.ZarvoAssayEngine_GetTimeScale(engine) / double(kBinCount)
                                  : BinWidth(logX, LinearScale);
            std::array<int32_t, kBinCount> counts{};
            if (ValidParameter(p.XParam))
                for (int32_t start = 0; start < events; start += TEventBlock::kSize)
                {
                    const int32_t count = std::min(TEventBlock::kSize, events - start);
                    block.Read(core, engine, start, count, p.XParam, -1, gate < 0 ? -1 : gate, -1);
                    for (int32_t i = 0; i < count; ++i)
                        if (block.Passes(i))
                        {
                            const int bin = BinOf(block.x[size_t(i)], w);
                            // Values outside the bins are dropped, which also keeps the index
                            // inside the array.
                            if (bin >= 0 && bin < kBinCount)
                                ++counts[size_t(bin)];
                        }
                }
            for (int j = 0; j < kBinCount; ++j)
                curve->Data().AddPoint(false, false, fill, j * w, counts[size_t(j)]);
        }
        curve->SetVisible(true);
        // Curve and sample are added together so both lists share an index. Skipped rows leave no
        // gap, so that index is not the overlay's row number.
        p.OverlayCurves.push_back(std::move(curve));
        p.OverlaySamples.push_back(sample);
    }
    p.BasePlot->RedrawAll();
}
