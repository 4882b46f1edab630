// The eight-plot window: made and taken down, shown, the steps of a run and the states of its controls.
#include "TAEightPlotForm.h"

#include "TAEightPlotFormShared.h"
#include "app/THard.h"
#include "device/ILoaderPanel.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "dialogs/TAParamNamesDlg.h"
#include "dialogs/TATimeScale.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclSets.h"
#include "run/TModuleRunner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <dlfcn.h>

using namespace EightPlot;
using namespace EightPlotForm;

namespace
{
// A function-local static exists from its first use, so the slot can be read before any window is
// made and then gives null. It is returned by reference because the constructor and destructor
// write through it.
TAEightPlotForm*& InstanceSlot()
{
    static TAEightPlotForm* form = nullptr;
    return form;
}
} // namespace

// The runner's "plots FILE": each shown plot of the current sample as JSON.
const bool kPlotsCommand = RegisterRunnerCommand(QStringLiteral("plots"), 1, 1, [](const QStringList& words, const QString& root) {
    TAEightPlotForm* form = TAEightPlotForm::Instance();
    if (!form)
        return QStringLiteral("no eight-plot window");
    // A relative path is placed under the runner's root. With an empty root it is left as it is
    // and so resolves against the working directory.
    QString path = words.value(0);
    if (QFileInfo(path).isRelative() && !root.isEmpty())
        path = root + QLatin1Char('/') + path;
    // The command answers with its error text, so an empty string means the dump was written.
    return form->WritePlotDump(path) ? QString() : QStringLiteral("cannot write ") + path;
});

TEightPlot2011Rows& EightPlot2011()
{
    static TEightPlot2011Rows rows;
    return rows;
}

bool ResolveEightPlot2011(QStringList* missing)
{
    TEightPlot2011Rows& r = EightPlot2011();
    // Looks one symbol up and casts it to the slot's own function type, so the name must match the
    // signature declared in the struct. The slot is written even when the symbol is not found: it
    // is then null, and the name is appended to whatever missing already holds.
    auto take = [missing](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(RTLD_DEFAULT, name));
        if (!slot && missing)
            missing->append(QLatin1String(name));
        return slot != nullptr;
    };
    bool ok = take(r.GetParamsForChannel, "ZarvoAssayEngine_GetParamsForChannel");
    // The call to take stands before "&& ok" on purpose: the other way round, the first failure
    // would short-circuit the rest, leaving later slots unresolved and their names unreported.
    ok = take(r.GetParameterName, "ZarvoAssayEngine_GetParameterName") && ok;
    ok = take(r.GetParamType, "ZarvoAssayEngine_GetParamType") && ok;
    ok = take(r.SetMinConsecutiveSamples, "ZarvoAssayEngine_SetMinConsecutiveSamples") && ok;
    return ok;
}

// The size of Markers says nothing by itself, because a freed slot stays in the vector with an
// empty name. Three slots named "", "", "M" count as having markers; three empty ones do not.
bool TPlotStructure::HasMarkers() const
{
    for (const QString& name : Markers)
        if (!name.isEmpty())
            return true;
    return false;
}

TAEightPlotForm::TAEightPlotForm(QWidget* parent) : TADAQFormDevice(parent)
{
    // Registered before the controls are built, so code run by the building already finds the
    // window through Instance(). A second window takes the slot over from the first.
    InstanceSlot() = this;
    ProcessMessages = [] { QCoreApplication::processEvents(); };
    for (auto& pair : CompensationPairs)
        pair = {-1, -1};
    // The sample list's commands (export, apply, print) act on every selected sample.
    if (SampleListBox)
        SampleListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BuildSettingsControls();
    BuildPlots();
    BuildMenus();
    ClearDotBuffers();
    // The plot area is laid out again whenever it is resized (the left panel slid out or in) and whenever the
    // loader frame comes or goes (acquisition, Adjust Settings, analysis).
    PAppClient->installEventFilter(this);
    if (AutoLoader)
        AutoLoader->PanelWidget()->installEventFilter(this);
    // The sample list's navigation stands in the plot area's free bottom-left corner, below the plots, while
    // the left panel, which holds the other previous and next buttons, is out.
    if (GroupBox2)
    {
        GroupBox2->setParent(PAppClient);
        // Hidden explicitly, because a child that is merely not yet shown would appear together
        // with its parent.
        GroupBox2->hide();
    }
}

TAEightPlotForm::~TAEightPlotForm()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        // Graph and the axes are members that go with Plots after this body has run. What hangs on
        // them is therefore released here first: marker cursors, threshold cursors, then the
        // curves.
        TPlotStructure& p = Plots[n];
        // The marker cursors leave the graph before it goes.
        p.MarkerSlots.clear();
        delete p.XThreshold;
        delete p.YThreshold;
        p.XThreshold = p.YThreshold = nullptr;
        // BasePlot is not owned by the structure while Graph is, so the link is cut here; BasePlot
        // would otherwise keep a pointer to a graph that is about to be destroyed.
        if (p.BasePlot)
            p.BasePlot->SetGraphe(nullptr);
        p.OverlayCurves.clear();
        p.Curve.reset();
    }
    // Cleared only while it still names this window: if a newer one has registered meanwhile, its
    // entry has to survive this destruction.
    if (InstanceSlot() == this)
        InstanceSlot() = nullptr;
}

TAEightPlotForm* TAEightPlotForm::Instance() { return InstanceSlot(); }

ZarvoHandle TAEightPlotForm::Driver() const { return InstrumentDriver(); }

// ---------------------------------------------------------------------------------------------------------
// Life cycle

void TAEightPlotForm::FormShow()
{
    TADAQFormDevice::FormShow();
}

void TAEightPlotForm::showEvent(QShowEvent* event)
{
    // While this is set, LoadAnalysisControls does not run the message loop between plots, so a
    // load started by the base class's show handling is not interrupted by other events halfway
    // through the show.
    mShowing = true;
    TADAQFormDevice::showEvent(event);
    mShowing = false;
}

void TAEightPlotForm::FormHide()
{
    TADAQFormDevice::FormHide();
}

// ---------------------------------------------------------------------------------------------------------
// Run steps

void TAEightPlotForm::ShowSamplingDefaults()
{
    Vcl::SetItemIndexQuietly(*CbCountGate, 0);
    CountGateName.clear();
    cbUpsamplingFilter->hide();
    CBUpsamplingCutOff->hide();
    FlowGroup->button(1)->setChecked(true);
    Vcl::SetCheckedQuietly(*cbUpsamplingFilter, true);
    Vcl::SetItemIndexQuietly(*CBUpsamplingCutOff, 1);
    Core().ZarvoTivan96_SetMicrosteppingStatus(RealDriver, true);
    Core().ZarvoAssayEngine_SetTimeScale(EngineHandle, TimeScale);
}

void TAEightPlotForm::AdjustOnFirstWell()
{
    // The table entry can be null, so it is tested before the call. The callback captures nothing,
    // which lets it convert to a plain function pointer; it cannot use the window's state and
    // gives row 1, column 1 every time.
    if (Core().ZarvoAssayEngine_RegisterTraySelection)
        Core().ZarvoAssayEngine_RegisterTraySelection(EngineHandle, [](intptr_t, long* row, long* column) {
            *row = 1;
            *column = 1;
            return true;
        });
}

void TAEightPlotForm::SampleProtocolStopped()
{
    TADAQFormDevice::ProtocolStopped();
    ResetPlots();
    SetPlotCursorsActive(HasFullAccess());
}

void TAEightPlotForm::SampleSequenceStarted(QObject* sender, const std::function<void()>& during)
{
    // A start raised again from the base class or from during, while the first is still being
    // handled, is dropped here. The flag is released only after during has returned.
    if (mInSequenceStart)
        return;
    mInSequenceStart = true;
    TADAQFormDevice::SequenceStarted(sender);
    SetPlotCursorsActive(Adjusting && HasFullAccess());
    ResetPlots();
    if (during)
        during();
    mInSequenceStart = false;
}

void TAEightPlotForm::SampleSequenceFinished(QObject* sender)
{
    TADAQFormDevice::SequenceFinished(sender);
    // The samples this window acquired, for scripts that wait on a sample however fast it ran.
    if (mSampling && !Aborted)
        setProperty("acquiredSamples", property("acquiredSamples").toInt() + 1);
    mSampling = false;
    SetPlotCursorsActive(HasFullAccess());
    ClearDotBuffers();
    for (int n = 1; n <= kPlotCount; ++n)
        Plots[n].BinnedEvents = 0;
}

void TAEightPlotForm::SampleActionStart()
{
    // The base class's start comes last: the master channel and the settings must have been
    // applied before the run begins, and mSampling must be set in case the sequence ends quickly.
    ApplyMasterChannel(GetSelectedChannel(false));
    ApplyAcquisitionSettings();
    mSampling = true;
    TADAQFormDevice::ActionStartExecute();
}

void TAEightPlotForm::EnterAdjustMode()
{
    Adjusting = true;
    SetAdjustMode(true);
    Aborted = false;
    PhaseAfterRun = SessionOpen ? QStringLiteral("Ready for next sample") : QStringLiteral("Begin a New Data Set");
}

void TAEightPlotForm::SampleActionThreshold(QObject* sender, const std::function<bool()>& before)
{
    // This comes ahead of before, so the termination count has been set to 0 even when before
    // returns false and nothing is started.
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, 0, nullptr);
    if (before && !before())
        return;
    TADAQFormDevice::ActionThresholdExecute(sender);
    // The plate form only starts the protocol: the window enters adjust mode once it runs.
    if (IsProtocolRunning() && !Adjusting)
        EnterAdjustMode();
    UpdateLoaderButtons();
}

// prepare is called without a test, so it must not be empty. Painting of the plot area is off from
// before prepare until the base class has drawn, so half-changed plots do not reach the screen.
void TAEightPlotForm::ShowSampleInFull(const std::function<void()>& prepare)
{
    MarkRedrawing(true);
    SetBusy(true);
    PAppClient->setUpdatesEnabled(false);
    prepare();
    TADAQFormDevice::ShowCurrentSample();
    PAppClient->setUpdatesEnabled(true);
    SetBusy(false);
    MarkRedrawing(false);
    // The sample now drawn in full, for scripts: set only once its plots are complete.
    setProperty("shownSample", CurrentDataset + 1);
}

bool TAEightPlotForm::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing is laid out before the first layout has set ClientLaidOut. The event is not consumed
    // here and goes on to the checks below and to the base class.
    if (ClientLaidOut && ((watched == PAppClient && event->type() == QEvent::Resize) ||
                          (AutoLoader && watched == AutoLoader->PanelWidget() &&
                           (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move))))
        OnPAppClientResize();
    if (watched == FSCFineCtrlTrack)
    {
        if (event->type() == QEvent::MouseButtonPress)
        {
            auto* e = static_cast<QMouseEvent*>(event);
            OnGainTrackMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
        }
        else if (event->type() == QEvent::MouseButtonRelease)
        {
            auto* e = static_cast<QMouseEvent*>(event);
            OnGainTrackMouseUp(e->position().toPoint().x(), e->position().toPoint().y());
            // The release ends here and does not reach the track bar or the base class, whereas
            // the press above is passed on after its handler.
            return true;
        }
    }
    for (int pmt = 1; pmt <= 6; ++pmt)
        if (watched == spnPMTGain[pmt])
        {
            if (event->type() == QEvent::FocusIn)
                OnPMTSpinEnter(pmt);
            else if (event->type() == QEvent::FocusOut)
                OnPMTSpinExit(pmt);
        }
    return TADAQFormDevice::eventFilter(watched, event);
}

void TAEightPlotForm::WarnRefused(const QString& what, int32_t status)
{
    AddLogEntry(4, QStringLiteral("%1 was refused by the instrument (status %2)").arg(what).arg(status));
}

void TAEightPlotForm::UpdateAnalysisControls()
{
    // The load can run the message loop, and an event handled there can call this method again.
    // The guard detects that, so two loads do not work on the same controls at once.
    TReentry guard(mInAnalysisControls);
    if (!guard.Entered() || !EngineHandle)
    {
        // Met between the plots of a running load: that load reads the settings again at its end.
        if (!guard.Entered())
            mAnalysisControlsAgain = true;
        TADAQFormDevice::UpdateAnalysisControls();
        return;
    }
    do
    {
        // Reset before the load, not after it, so that a request arriving during the load is kept.
        // Several requests during one load lead to just one more pass.
        mAnalysisControlsAgain = false;
        if (!LoadAnalysisControls())
        {
            // False means the window was destroyed while messages ran. The flag the guard refers
            // to went with it, so the guard must let go of it, and no member may be touched from
            // here on.
            guard.Forget();
            return;
        }
    } while (mAnalysisControlsAgain && EngineHandle);
}

bool TAEightPlotForm::LoadAnalysisControls()
{
    ZarvoCoreTable::Functions& core = Core();
    // Messages run between the plots here too.
    MarkRedrawing(true);
    // The channel names come first because the master channel and the area and width channel read
    // below are used as indexes into them.
    LoadChannelNames();
    LoadParameterInfo();
    SetMasterChannel(core.ZarvoAssayEngine_GetMasterChannel(EngineHandle));
    SetMasterThresholdValue(core.ZarvoAssayEngine_GetMasterThreashold(EngineHandle));
    if (MasterChannel >= 0 && MasterChannel < int(ChannelNames.size()))
    {
        if (LThFSC)
            LThFSC->setText(ChannelNames[size_t(MasterChannel)]);
        Vcl::SetItemIndexQuietly(*CbMasterCh, CbMasterCh->findText(ChannelNames[size_t(MasterChannel)]));
    }
    // The box shows at least 1: a stored threshold of 0 appears as 1, while MasterThreshold keeps
    // the 0.
    Vcl::SetValueQuietly(*LbMasterThVal, std::max(1, MasterThreshold));
    ShowThresholdChannelLabel();
    LinearScale = core.ZarvoAssayEngine_GetLinearScale(EngineHandle);
    if (LinearScale <= 0)
        LinearScale = 10000;
    TimeScale = core.ZarvoAssayEngine_GetTimeScale(EngineHandle);
    const int areaWidth = core.ZarvoAssayEngine_GetChannelForAreaWidthCalc(EngineHandle);
    // Falls back to the first entry in two cases: the channel lies outside the names, or its name
    // is not in the list, where findText gives -1 and max(0, -1) gives 0.
    Vcl::SetItemIndexQuietly(*CbAreaWidthParam,
                             areaWidth < 0 || areaWidth >= int(ChannelNames.size())
                                 ? 0
                                 : std::max(0, CbAreaWidthParam->findText(ChannelNames[size_t(areaWidth)])));
    AreaTrack->SetPosition(core.ZarvoAssayEngine_GetAreaScale(EngineHandle));
    WidthTrack->SetPosition(core.ZarvoAssayEngine_GetWidthScale(EngineHandle));
    // Flow rate: the group is off while it is set, so its handler sends nothing back.
    RGFlowrate->setEnabled(false);
    for (int n = 1; n <= kPlotCount; ++n)
        if (!Plots[n].IsHistogram)
            Plots[n].Curve->Data().Clear();
    ClearDotBuffers();
    // The item serves twice, as the button's id in the flow group and as the index of its cut-off,
    // so FlowCutOffs must keep the order of the buttons.
    const int item = FlowItemForSpeed(core.ZarvoAssayEngine_GetCapillaryRunSpeed(EngineHandle));
    FlowGroup->button(item)->setChecked(true);
    Vcl::SetItemIndexQuietly(*CBUpsamplingCutOff, FlowCutOffs()[size_t(item)]);
    if (cbUpsamplingFilter->isChecked())
        core.ZarvoAssayEngine_SetUpsamplingCutoffFrequency(EngineHandle, FlowCutOffs()[size_t(item)]);
    RGFlowrate->setEnabled(true);
    // The gates of the data set in the count gate list.
    CbCountGate->clear();
    CbCountGate->addItem(QStringLiteral("All Events"));
    const int gates = core.ZarvoAssayEngine_GetGateCount(EngineHandle);
    for (int g = 0; g < gates; ++g)
    {
        // The buffers are zeroed and one byte longer than the size passed, so the text stays
        // terminated even if all 255 bytes are filled.
        char name[256] = {}, definition[256] = {};
        if (core.ZarvoAssayEngine_GetGateNameAndDef(EngineHandle, g, name, 255, definition, 255) == 0)
            CbCountGate->addItem(QString::fromLatin1(name));
    }
    char counting[256] = {};
    CountGateName = core.ZarvoAssayEngine_GetCountingGateName(EngineHandle, counting, 255) > 0
                        ? QString::fromLatin1(counting)
                        : QString();
    // Searched by name, not by gate index, because a gate whose name could not be read is left out
    // of the list. If gate 1 of 0 to 2 fails, gate 2 stands at item 2 instead of 3. A counting
    // gate not found is forgotten, and "All Events" is selected.
    const int listed = CountGateName.isEmpty() ? 0 : CbCountGate->findText(CountGateName);
    if (listed < 0)
        CountGateName.clear();
    Vcl::SetItemIndexQuietly(*CbCountGate, std::max(0, listed));
    FillChannelMenu();
    // Handling messages can close and delete this window. The QPointer then turns null, and the
    // method returns without touching a member.
    QPointer<TAEightPlotForm> self(this);
    for (int n = 1; n <= kPlotCount; ++n)
    {
        if (ProcessMessages && !mShowing)
        {
            ProcessMessages();
            if (!self)
                return false;
        }
        TPlotStructure& p = Plots[n];
        // Without the wide screen, plots 4 and 8 are treated as switched off whatever the data set
        // stores: no results box and plot type 0.
        const bool narrowOff = !WideScreen() && (n == 4 || n == 8);
        int32_t shown = 0, left = 0, top = 0, height = 0, width = 0;
        // The engine's last two places hold height, then width.
        core.ZarvoAssayEngine_GetStatSettings(EngineHandle, n - 1, &shown, &left, &top, &height, &width);
        p.StatsShown = shown != 0 && !narrowOff;
        if (p.StatsShown)
        {
            p.ResultsBox->setGeometry(left, top, StatBoxWidth(width), StatBoxHeight(height));
            p.ResultsBox->raise();
        }
        p.ResultsBox->setVisible(p.StatsShown);
        p.GateIndex = core.ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1);
        // Every negative answer is stored as -1, the one value that stands for an ungated plot.
        if (p.GateIndex < 0)
        {
            p.GateIndex = -1;
            ShowGateLabel(n, QString());
        }
        else
        {
            char name[256] = {}, definition[256] = {};
            core.ZarvoAssayEngine_GetGateNameAndDef(EngineHandle, p.GateIndex, name, 255, definition, 255);
            ShowGateLabel(n, QString::fromLatin1(name));
        }
        char back[256] = {};
        core.ZarvoAssayEngine_GetPlotBackGate(EngineHandle, n - 1, back, 255);
        // The engine gives the back gate by name, so its index has to be looked up. The colour is
        // read only for a gate that was found; otherwise BackGateColor keeps its earlier value,
        // which counts only beside a valid index.
        p.BackGateIndex = back[0] ? core.Zarvo13_FindGateNumber(EngineHandle, back) : -1;
        if (p.BackGateIndex >= 0)
            p.BackGateColor = core.ZarvoAssayEngine_GetGateColor(EngineHandle, back);
        // Type 0 is a plot that is off, 2 a histogram, and any other value is shown as a dot plot.
        const int type = narrowOff ? 0 : core.ZarvoAssayEngine_GetPlotType(EngineHandle, n - 1);
        if (type == 0)
        {
            // The box may have been shown a few lines above. It is hidden with its plot, but
            // StatsShown keeps the stored setting.
            p.ResultsBox->hide();
            p.Minimised = true;
            p.GroupBox->hide();
            continue;
        }
        p.Minimised = false;
        p.GroupBox->show();
        if (type == 2)
            ShowAsHistogram(n, false);
        else
            ShowAsDotPlot(n, false);
    }
    SetAxisTitles();
    UpdateThresholdCursors();
    // Only one plot can be zoomed: the first one the engine reports wins and the search stops. A
    // plot still zoomed from before is restored first, so that its layout does not remain under
    // the new one.
    for (int n = 1; n <= kPlotCount; ++n)
        if (!Plots[n].Minimised && core.ZarvoAssayEngine_GetZoomState(EngineHandle, n - 1))
        {
            if (ZoomedPlot > 0)
                RestorePlot(ZoomedPlot);
            LayoutPlot(n);
            break;
        }
    TADAQFormDevice::UpdateAnalysisControls();
    PAppClient->update();
    MarkRedrawing(false);
    return true;
}

void TAEightPlotForm::MarkRedrawing(bool on)
{
    // A count instead of a flag: with a redraw inside a load it goes 1, 2, 1, 0, and the property
    // stays true until the outer one ends. Each call with true needs its call with false.
    mRedrawing += on ? 1 : -1;
    setProperty("redrawing", mRedrawing > 0);
}

void TAEightPlotForm::OnBtnTimeScaleClicked()
{
    TATimeScale dialog(this);
    dialog.SetAssayEngine(EngineHandle);
    dialog.Execute();
    if (!EngineHandle)
        return;
    // Read back from the engine whatever the dialog returned, so the axes follow the value the
    // engine really holds.
    TimeScale = Core().ZarvoAssayEngine_GetTimeScale(EngineHandle);
    uint16_t mask = 0;
    auto isTime = [this](int p) { return ValidParameter(p) && ParamInfo[size_t(p)].Kind == 1; };
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (isTime(p.XParam))
        {
            p.AxeX->LinMax = TimeScale;
            p.AxeX->SetMax(TimeScale);
            // Plot n has bit n - 1, so plot 3 adds 4. A dot plot with time on both axes sets the
            // same bit twice and is refreshed once.
            mask |= uint16_t(1u << (n - 1));
        }
        // A histogram's Y axis is its count scale, so its YParam is ignored even if it names a
        // time parameter.
        if (!p.IsHistogram && isTime(p.YParam))
        {
            p.AxeY->LinMax = TimeScale;
            p.AxeY->SetMax(TimeScale);
            mask |= uint16_t(1u << (n - 1));
        }
    }
    RefreshPlotsByMask(mask);
}

void TAEightPlotForm::OnBtnParamNameClicked()
{
    TAParamNamesDlg dialog(this);
    dialog.SetAssayEngine(EngineHandle);
    if (dialog.Execute() != 1)
        return;
    // Reloaded first, because the menu, the titles and the threshold label below are to show the
    // new names.
    LoadParameterInfo();
    FillChannelMenu();
    SetAxisTitles();
    ShowThresholdChannelLabel();
}

void TAEightPlotForm::UpdateToolButtons()
{
    // The first matching case decides. Without full access nothing else matters; in analysis the
    // buttons need a closed session; in a worklist, a pause or adjusting. Otherwise only a
    // protocol running outside adjust mode disables them.
    bool enabled = false;
    if (!HasFullAccess())
        enabled = false;
    else if (AnalysisMode)
        enabled = !SessionOpen;
    else if (WorklistProtocol != 0)
        enabled = WorklistPaused || Adjusting;
    else
        enabled = !(IsProtocolRunning() && !Adjusting);
    BtnTimeScale->setEnabled(enabled);
    BtnParamName->setEnabled(enabled);
}

void TAEightPlotForm::UpdateLoaderButtons()
{
    TADAQFormDevice::UpdateLoaderButtons();
    // The button is null until the settings controls are built. A call before that ends here,
    // leaving the tool buttons and plot cursors alone.
    if (!BtnTimeScale)
        return;
    // A worklist paused or resumed changes what the tool buttons and the plot cursors allow.
    UpdateToolButtons();
    if (Vimo2Instrument)
        UpdateControlStates();
    SetPlotCursorsActive(HasFullAccess());
}

void TAEightPlotForm::UpdateControlStates()
{
    TADAQFormDevice::UpdateControlStates();
    if (BtnTimeScale)
        UpdateToolButtons();
}
