// The five-parameter window's gating groups, counting gate and marker handlers: which plot gates which, the
// limits the markers are held to when they reach the window, the chained histogram markers, and what a data
// set's gate definitions and counting gate say when it is shown.
#include "U5ParamSolvanePlus.h"

#include "app/TZarvoCore.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "plot/ZRVEllipseCursor.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclSets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace SolvanePlus;

namespace
{
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// Shows the wait cursor for the life of the object. The destructor restores it on every way out of
// a scope, so an early return, such as the Adjusting branch of OnGatedOnChanged, cannot leave it
// behind. Qt stacks override cursors, so nested objects unwind correctly.
struct TBusyCursor
{
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Choice 3 stands for both gates, so it answers true for either item: GatedOn(3, 1) and GatedOn(3,
// 2) are true, GatedOn(1, 2) is false, and choice 0 is false for both.
bool GatedOn(int choice, int item)
{
    // Items 1 and 3 name plot 1; 2 and 3 the other plot.
    return item == 1 ? (choice == 1 || choice == 3) : (choice == 2 || choice == 3);
}
} // namespace

// Each plot has its own row because the "other" plot differs: GatedCaption(3, 2) reads
// texts[1][2], "Gated on Plot 2", while GatedCaption(2, 2) gives "Gated on Plot 3". Any plot but 3
// uses the first row, and an item outside 0 to 3 falls back to "Not Gated".
QString TA5ParamSolvanePlus::GatedCaption(int plot, int item)
{
    static const char* const texts[2][4] = {
        {"Not Gated", "Gated on Plot 1", "Gated on Plot 3", "Gated on Plots 1 && 3"},
        {"Not Gated", "Gated on Plot 1", "Gated on Plot 2", "Gated on Plots 1 && 2"},
    };
    return QLatin1String(texts[plot == 3 ? 1 : 0][item >= 0 && item <= 3 ? item : 0]);
}

void TA5ParamSolvanePlus::BuildGatingControls()
{
    for (int plot = 2; plot <= 3; ++plot)
    {
        auto* label = new QLabel(GatedCaption(plot, 0), GBResult);
        // The report finds these labels by this object name when it prints a table's gating line,
        // so a changed name must be changed in PlaceTable as well.
        label->setObjectName(QStringLiteral("LabelPlot%1Gated").arg(plot));
        GatedLabels[std::size_t(plot - 2)] = label;
        // Under the results caption of its plot.
        QLayout* results = GBResult->layout();
        // Item 0 of the results layout is plot 2's column and item 1 plot 3's. If the item holds
        // no vertical layout, the label still exists and is updated, but no layout places it.
        if (auto* column = results ? qobject_cast<QVBoxLayout*>(results->itemAt(plot - 2)->layout()) : nullptr)
            column->insertWidget(1, label);
    }
}

// A copy taken at the time of the call, with plot n at index n - 1. Take it again after a plot
// changes its type or option.
std::array<TPlotState, 3> TA5ParamSolvanePlus::PlotStates() const
{
    std::array<TPlotState, 3> plots;
    for (int n = 1; n <= 3; ++n)
        plots[std::size_t(n - 1)] = {Plot(n).HistogramShown(), Plot(n).Option()};
    return plots;
}

// Brings the radio buttons and both captions back in line with Gating. It changes neither Gating
// nor the engine, so it also serves to undo a click that was refused.
void TA5ParamSolvanePlus::ShowGatingChoices()
{
    RadGrp2->button(Gating.Plot2)->setChecked(true);
    RadGrp3->button(Gating.Plot3)->setChecked(true);
    for (int plot = 2; plot <= 3; ++plot)
    {
        // "&&" is the ampersand of a button's caption; a label shows the text as it stands.
        const QString text = GatedCaption(plot, plot == 2 ? Gating.Plot2 : Gating.Plot3);
        GatedLabels[std::size_t(plot - 2)]->setText(QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
}

void TA5ParamSolvanePlus::OnGatedOnChanged(int plot, int item)
{
    // GatingClick judges the click against what the plots show and the present choices; an empty
    // result means it is refused.
    const std::optional<TGatingChoices> accepted = GatingClick(plot, item, PlotStates(), Gating);
    if (!accepted)
    {
        // Qt has already moved the check mark to the clicked button, so it is put back from the
        // unchanged Gating.
        ShowGatingChoices();
        return;
    }
    Gating = *accepted;
    ShowGatingChoices();
    TBusyCursor busy;
    // The definitions go first, since the engine can only re-evaluate the gates it has been given;
    // the plots are drawn after both.
    ApplyGateDefinitions();
    Core().ReEvaluateAllActiveGates(EngineHandle);
    if (Adjusting)
    {
        ResetPlots();
        ClearResults();
        return;
    }
    // The plot clicked, then the other one when it is gated on it.
    const int other = plot == 2 ? 3 : 2;
    DrawPlot(plot, true);
    // Item 2 asks about the other plot. After a click for plot 2, other is 3, and plot 3 is
    // redrawn when Gating.Plot3 is 2 or 3; with 0 or 1 its events do not depend on plot 2.
    if (GatedOn(other == 3 ? Gating.Plot3 : Gating.Plot2, 2))
        DrawPlot(other, true);
    UpdateDisplays();
}

// Redraws what a change in one plot can affect. For plot 1 the answer comes from the gating passed
// in as before, for plots 2 and 3 from the current Gating.
void TA5ParamSolvanePlus::RedrawAfterChange(int plot, const TGatingChoices& before)
{
    if (plot == 1)
    {
        // One dependent plot is enough for the full refresh: choices 1 and 0 refresh everything,
        // while 0 and 2 name plot 1 nowhere and only plot 1 is drawn.
        if (GatedOn(before.Plot2, 1) || GatedOn(before.Plot3, 1))
            RefreshPlotsAndResults();
        else
            DrawPlot(1, true);
        return;
    }
    const int other = plot == 2 ? 3 : 2;
    if (GatedOn(other == 3 ? Gating.Plot3 : Gating.Plot2, 2))
        DrawPlot(other, true);
    DrawPlot(plot, true);
    UpdateDisplays();
}

// Holds the moved marker to its limits, then sends the plot's settings, re-evaluates the gates and
// redraws. With a null marker no limit is applied, but the rest still runs.
void TA5ParamSolvanePlus::MarkerChanged(int plot, TKrelComponent* moved)
{
    // While mReading is set, a marker change is neither limited nor sent to the engine.
    if (mReading)
        return;
    TBusyCursor busy;
    TPlot& p = Plot(plot);
    if (moved && (moved == p.Corner1.get() || moved == p.Corner2.get()))
        for (TKrelCrossCursor* c : {p.Corner1.get(), p.Corner2.get()})
        {
            // Both corners are capped whichever one moved, and a coordinate is written only when
            // capping changed it.
            const auto [x, y] = CapCorner(double(c->posX()), double(c->posY()));
            if (x != double(c->posX()))
                c->SetposX(x);
            if (y != double(c->posY()))
                c->SetposY(y);
        }
    else if (moved && p.Quadrant && moved == p.Quadrant.get())
    {
        TKrelObliqueCrossCursor& q = *p.Quadrant;
        const TQuadrantMarker limited = LimitQuadrant({q.Posx(), q.Posy(), q.angle1(), q.angle2()});
        if (limited.Nudged)
        {
            if (limited.X != q.Posx())
                q.SetPosx(limited.X);
            if (limited.Y != q.Posy())
                q.SetPosy(limited.Y);
            // The arms follow the centre only when turned.
            const double a1 = q.angle1(), a2 = q.angle2();
            // Each arm is turned by 1 and back, which makes it follow the new centre and leaves
            // the angle as it was: 45 goes to 46 and returns to 45.
            q.Setangle1(a1 + 1);
            q.Setangle2(a2 + 1);
            q.Setangle1(a1);
            q.Setangle2(a2);
        }
        // The angle limits come after the nudge, because the nudge puts the old angles back and
        // would undo them.
        if (limited.Angle1 != q.angle1())
            q.Setangle1(limited.Angle1);
        if (limited.Angle2 != q.angle2())
            q.Setangle2(limited.Angle2);
    }
    else if (moved)
        for (std::size_t k = 0; k < p.Markers.size(); ++k)
        {
            if (moved != p.Markers[k].get())
                continue;
            TKrelLineCursorEx& m = *p.Markers[k];
            const TMarkerRange r = NormaliseMarker({double(m.PosMin()), double(m.PosMax())});
            SetHistogramMarker(m, r.Lower, r.Upper);
            // The moved marker's normalised range is already set here, so MarkerRanges reads it
            // and ChainMarkers can arrange the others starting from index k. A ticked box, a plot
            // without the box or a plot without exactly three markers leaves the neighbours alone.
            if (p.AllowOverlap && !p.AllowOverlap->isChecked() && p.Markers.size() == 3)
                SetMarkerRanges(p, ChainMarkers(MarkerRanges(p), int(k)));
        }
    // Copied before the settings are sent, so that RedrawAfterChange can judge plot 1's dependents
    // by the gating that held until now.
    const TGatingChoices before = Gating;
    SendPlotSettings(plot);
    Core().ReEvaluateAllActiveGates(EngineHandle);
    RedrawAfterChange(plot, before);
}

std::array<TMarkerRange, 3> TA5ParamSolvanePlus::MarkerRanges(const TPlot& p) const
{
    // The braces zero the array, so a plot with fewer than three markers returns 0 to 0 for the
    // missing ones.
    std::array<TMarkerRange, 3> ranges{};
    for (std::size_t k = 0; k < 3 && k < p.Markers.size(); ++k)
        ranges[k] = {double(p.Markers[k]->PosMin()), double(p.Markers[k]->PosMax())};
    return ranges;
}

// The counterpart of MarkerRanges: ranges beyond the plot's own markers are ignored.
void TA5ParamSolvanePlus::SetMarkerRanges(TPlot& p, const std::array<TMarkerRange, 3>& ranges)
{
    for (std::size_t k = 0; k < 3 && k < p.Markers.size(); ++k)
        SetHistogramMarker(*p.Markers[k], ranges[k].Lower, ranges[k].Upper);
}

void TA5ParamSolvanePlus::OnAllowOverlapClicked(int plot)
{
    TPlot& p = Plot(plot);
    // Ticked: the gate definitions follow at the plot's next send.
    if (!p.AllowOverlap || p.AllowOverlap->isChecked())
        return;
    TBusyCursor busy;
    // Unticking respaces the whole set at once, as no single marker was moved to start a chain
    // from.
    SetMarkerRanges(p, RespaceMarkers(MarkerRanges(p)));
    SendPlotSettings(plot);
    Core().ReEvaluateAllActiveGates(EngineHandle);
    RefreshPlotsAndResults();
}

// ---- A data set shown ----------------------------------------------------------------------------------

void TA5ParamSolvanePlus::UpdateAnalysisControls()
{
    const ZarvoHandle e = EngineHandle;
    if (!e)
    {
        TAOlderDeviceForm::UpdateAnalysisControls();
        return;
    }
    auto& core = Core();
    ShowMasterChannel();

    // The buffer is zeroed and one byte longer than the 255 passed, which leaves room for the end
    // of the string. A result of 0 or less keeps the name held before.
    char gate[256] = {};
    if (core.ZarvoAssayEngine_GetCountingGateName(e, gate, 255) > 0)
        CountingGateName = QString::fromLatin1(gate);
    Vcl::SetItemIndexQuietly(*CbCountGate, CountGateItemOfName(CountingGateName));

    // Checking a button from here sends nothing: the group's handler runs on clicks only.
    const int speed = core.ZarvoAssayEngine_GetCapillaryRunSpeed(e);
    RGFlowrate->button(FlowRateItemOfSpeed(speed))->setChecked(true);

    for (TPlot& p : mPlots)
    {
        p.Dot.Curve->Data().Clear();
        p.Drawn = 0;
    }
    ClearHistogramBins();
    FillChannelTable();
    // The plots are read before the gating, because PlotStates() below hands their type and option
    // to GatingFromDefinitions.
    for (int n = 1; n <= 3; ++n)
        ReadPlotSettings(n, false);
    SetAxisTitles();

    // A gate without a definition becomes an empty optional. Region numbers are lowered by one
    // from the engine's text before the gating is derived.
    const TGatingReadBack back = GatingFromDefinitions(PlotStates(), [e](const QString& name) {
        char text[256] = {};
        if (Core().ZarvoAssayEngine_GetGateDefinition(e, name.toLatin1().constData(), text, 255) <= 0)
            return std::optional<QString>();
        return std::optional<QString>(ShiftRegionNumbers(QString::fromLatin1(text), -1));
    });
    Gating = back.Choices;
    ShowGatingChoices();
    if (back.Mutual)
    {
        AddLogEntry(4, QStringLiteral("The data set gates plot 2 on plot 3 and plot 3 on plot 2: plot 3 is shown "
                                      "on all events."));
        // The engine's gates follow what the window shows.
        ApplyGateDefinitions();
    }
    SetThresholdLinePositions();
    ReadCompensation();
    // With an engine the base class's update comes last, after plots, gating and compensation have
    // been read; without one it is all that runs.
    TAOlderDeviceForm::UpdateAnalysisControls();
}

void TA5ParamSolvanePlus::ApplyAcquisitionSettings()
{
    TAOlderDeviceForm::ApplyAcquisitionSettings();
    // The former name is passed in as well as the box's item, and the result replaces it. An empty
    // result puts the box on its first item.
    CountingGateName = CountGateNameOf(CbCountGate->currentIndex(), PlotStates(), Gating, CountingGateName);
    if (CountingGateName.isEmpty())
        Vcl::SetItemIndexQuietly(*CbCountGate, 0);
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, LPeakNb ? LPeakNb->value() : 0,
                                                    CountingGateName.toLatin1().constData());
}

// ---- Enabled controls ----------------------------------------------------------------------------------

void TA5ParamSolvanePlus::EnablePlotChain(int plot, bool enable)
{
    // The steps depend on the current Gating, so a chain can reach plots other than the one asked
    // for. A step concerns either a plot's gating buttons or its visible panel and Show control.
    for (const TEnableStep& step : EnablePlotSteps(plot, Gating))
    {
        TPlot& p = Plot(step.Plot);
        if (step.Group)
        {
            QButtonGroup* group = step.Plot == 2 ? RadGrp2 : RadGrp3;
            for (QAbstractButton* b : group->buttons())
                b->setEnabled(enable);
            continue;
        }
        (p.HistogramShown() ? p.Histo.Panel : p.Dot.Panel)->setEnabled(enable);
        p.Show->setEnabled(enable);
    }
}

void TA5ParamSolvanePlus::EnablePlot1Controls(bool enable)
{
    EnablePlotChain(1, enable);
}

void TA5ParamSolvanePlus::EnablePlot2Controls(bool enable)
{
    EnablePlotChain(2, enable);
}

void TA5ParamSolvanePlus::EnablePlot3Controls(bool enable)
{
    EnablePlotChain(3, enable);
}

// Box items 1 to 3 stand for the plots of the same number; any other item changes nothing. Without
// full access a request to enable turns into disabling that plot's chain.
void TA5ParamSolvanePlus::EnableCountGatePlots(bool enable)
{
    const bool effective = enable && HasFullAccess();
    switch (CbCountGate->currentIndex())
    {
    case 1:
        EnablePlot1Controls(effective);
        break;
    case 2:
        EnablePlot2Controls(effective);
        break;
    case 3:
        EnablePlot3Controls(effective);
        break;
    default:
        break;
    }
}

// Shared by EnablePlotControls and EnableAnalysisControls, which pass different button groups.
// Both panels of a plot are set, so switching between dots and histogram later finds the right
// state.
void TA5ParamSolvanePlus::EnablePlotPanels(bool enable, const std::vector<QButtonGroup*>& groups)
{
    for (QButtonGroup* group : groups)
        for (QAbstractButton* b : group->buttons())
            b->setEnabled(enable);
    for (TPlot& p : mPlots)
    {
        p.Show->setEnabled(enable);
        p.Dot.Panel->setEnabled(enable);
        p.Histo.Panel->setEnabled(enable);
        p.RegionOption->setEnabled(enable);
        for (auto& m : p.Markers)
            m->SetActive(enable);
    }
}

void TA5ParamSolvanePlus::EnablePlotControls(bool enabled)
{
    CbCountGate->setEnabled(enabled && Adjusting);
    EnablePlotPanels(enabled, {RadGrp2, RadGrp3});
    for (TPlot& p : mPlots)
    {
        p.Corner1->SetActive(enabled);
        p.Corner2->SetActive(enabled);
    }
    // Must stay last, since it overrides the lines above for the counting gate's chain. With
    // enabled true, Adjusting false and item 2 chosen, plot 2's chain is disabled again.
    EnableCountGatePlots(Adjusting);
}

void TA5ParamSolvanePlus::EnableAnalysisControls(bool enable)
{
    TAOlderDeviceForm::EnableAnalysisControls(enable);
    std::vector<QWidget*> adjust = {CbFSCGain, FSCFineCtrlTrack, CbSSCGain, SSCFineCtrlTrack};
    adjust.insert(adjust.end(), PMTrack.begin(), PMTrack.end());
    adjust.insert(adjust.end(), CompTrack.begin(), CompTrack.end());
    // The sample values' edits by their names, where the window has them.
    for (const char* name : {"EDilution", "ETotalVolume"})
        adjust.push_back(findChild<QWidget*>(QLatin1String(name)));
    for (QWidget* w : adjust)
        if (w)
            w->setEnabled(enable);
    EnablePlotPanels(enable, {RGFlowrate, RadGrp2, RadGrp3});
    for (QAction* item : pmChannelSelector->actions())
        item->setEnabled(enable);
    for (TPlot& p : mPlots)
        if (p.AllowOverlap)
            p.AllowOverlap->setEnabled(enable);
    // The master channel and the counting gate need Adjusting as well, unlike the controls above.
    for (QWidget* w : std::initializer_list<QWidget*>{CbMasterCh, CbCountGate})
        w->setEnabled(enable && Adjusting);
}

void TA5ParamSolvanePlus::BtnAcqAnalysisClick()
{
    TAOlderDeviceForm::BtnAcqAnalysisClick();
    if (!AnalysisMode && !SessionOpen && EngineHandle)
    {
        Core().ZarvoAssayEngine_ResetAssayParams(EngineHandle);
        // Follows the reset so that the master channel chosen in the box is the one in force
        // afterwards.
        ApplyMasterChannel(MasterChannelFromBox());
        if (LThFSC)
            LThFSC->setText(CbMasterCh->currentText());
    }
    EnableCountGatePlots(AnalysisMode && !SessionOpen);
}
