#include "UKelvara.h"

#include "TKelvaraCore.h"
#include "UKelvaraPlateMap.h"
#include "UKelvaraPrint.h"
#include "UStdCurveDlg.h"
#include "UStdSetupDlg.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "device/ILoaderPanel.h"
#include "older/TOlderFramework.h"
#include "older/TOlderHardForm.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"
#include "vcl/TVclSets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace Kelvara;

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

TAKelvara*& InstanceSlot()
{
    static TAKelvara* form = nullptr;
    return form;
}

int FindParameter(ZarvoHandle engine, const char* name)
{
    const int32_t p = Core().Zarvo13_FindParameterNum ? Core().Zarvo13_FindParameterNum(engine, name) : -1;
    return p < 0 ? 0 : p;
}
} // namespace

TTrovlaneBuildPolicy Kelvara::WorklistPagePolicy()
{
    TTrovlaneBuildPolicy policy;
    policy.WellTimeout = policy.TubeTimeout = false;
    policy.CleaningOption = policy.CleanShutdown = false;
    policy.LinkModeAtShow = &OlderFramework::LinkModeOf;
    for (const OlderFramework::TWashTubeCode& pair : OlderFramework::WashTubeCodes())
        policy.WashTubes.push_back({pair.Text, pair.Code});
    policy.FirstWashPlace = 11;
    // The window is never wider than 1024.
    policy.Narrow = true;
    return policy;
}

TAKelvara::TAKelvara(TACommonZarvo& common, QWidget* parent) : TAEightPlotForm(parent), mCommon(common)
{
    setObjectName(QStringLiteral("AKelvara"));
    LMLTitle->setText(QStringLiteral("Zarvo Kelvara\u2122"));
    StdQtyList = {QStringLiteral("10.000"), QStringLiteral("20.000"), QStringLiteral("30.000"), QStringLiteral("40.000"),
                  QStringLiteral("50.000")};
    DilutionList = {QStringLiteral("1"), QStringLiteral("2")};
    StdCurveUnit = kDefaultUnit;
    // The results file of beads: particles, voltages, the fine gain, two plots; no eight-channel type.
    CSVTerms.Particles = QStringLiteral("Particles");
    CSVTerms.SampleVolumeEntries = false;
    CSVTerms.FineGainEntry = true;
    CSVTerms.ChannelGroup = QStringLiteral("Voltages");
    CSVTerms.Yellow = QStringLiteral("YLW");
    CSVTerms.SecondRedAndNearInfrared = false;
    CSVTerms.PlotCount = 2;
    CSVTerms.HiddenMarkerEntries = false;
    BuildPlateMap();
    BuildWellList();
    BuildStdCurveButtons();
    BuildAcquisitionButtons();
    mStdSetupDlg = std::make_unique<TAStdSetupDlg>(this);
    mStdCurveDlg = std::make_unique<TAStdCurveDlg>(this);
    mPrint = std::make_unique<TFormKelvaraPrint>(*this);
    connect(BtnStdSetup, &QPushButton::clicked, this, [this] { BtnStdSetupClick(); });
    connect(BtnExportPlate, &QPushButton::clicked, this, [this] { OnBtnExportPlateSettingsClicked(); });
    connect(BtnImportPlate, &QPushButton::clicked, this, [this] { OnBtnImportPlateSettingsClicked(); });
    // The forward-scatter gain as a step of the older framework build.
    CbFSCGain = new QComboBox(grpGainsVoltages);
    CbFSCGain->setObjectName(QStringLiteral("CbFSCGain"));
    for (int step = 1; step <= 6; ++step)
        CbFSCGain->addItem(OlderFramework::FSCGainText(step));
    // Under the fine-gain track, clear of its foot.
    CbFSCGain->setGeometry(150, 168, 80, 20);
    connect(CbFSCGain, &QComboBox::currentIndexChanged, this, [this](int item) { OnCbFSCGainChanged(item); });
    // This build's fine gain is the engine's software gain in per cent, not the forward-scatter gain step.
    disconnect(FSCFineCtrlTrack, nullptr, this, nullptr);
    FSCFineCtrlTrack->setRange(100, 200);
    FSCFineCtrlTrack->SetPositionQuietly(100);
    connect(FSCFineCtrlTrack, &TTrackBar::Change, this, [this] { OnFineGainTrackChange(); });
    connect(FSCFineCtrlTrack, &TTrackBar::Scroll, this, [this](int code, int p) { OnFineGainTrackScroll(code, p); });
    for (int pmt = 1; pmt <= kVoltageTracks; ++pmt)
    {
        TTrackBar* track = PMTrack[std::size_t(pmt)];
        disconnect(track, nullptr, this, nullptr);
        track->setRange(300, 950);
        track->setPageStep(50);
        track->SetFrequency(50);
        track->SetPositionQuietly(300);
        LbPMAd[std::size_t(pmt)]->setText(QString::number(300));
        connect(track, &TTrackBar::Change, this, [this, pmt] { OnPMTrackChange(pmt); });
        connect(track, &TTrackBar::Scroll, this, [this, pmt](int code, int p) { OnPMTrackScroll(pmt, code, p); });
    }
    cbPlot1RectRegion = new QCheckBox(QStringLiteral("Enable Rectangular Region"), PAppClient);
    cbPlot1RectRegion->setObjectName(QStringLiteral("cbPlot1RectRegion"));
    connect(cbPlot1RectRegion, &QCheckBox::clicked, this, [this] { OnCBPlot1RectRegionClicked(); });
    // After the framework has taken an edited sample ID, the list shows it.
    connect(EditSampleID, &QLineEdit::editingFinished, this, [this] { SampleIDLeft(); });
    // The loader frame and the adjust group come and go with the mode and keep to the client's right: the
    // plate map follows.
    if (AutoLoader)
        AutoLoader->PanelWidget()->installEventFilter(this);
    GBAdjust->installEventFilter(this);
    // The plate loader of this build reports no tray movement, and its abort ends only its own clean.
    FollowsTrayMoving = false;
    AbortEndsMaybeClean = false;
    LedLaser->setVisible(true);
    LedLaser2->setVisible(true);
    InstanceSlot() = this;
}

TAKelvara::~TAKelvara()
{
    delete WellTip;
    if (InstanceSlot() == this)
        InstanceSlot() = nullptr;
}

TAKelvara* TAKelvara::Instance() { return InstanceSlot(); }

void TAKelvara::BuildStdCurveButtons()
{
    auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromLatin1(caption), AnalysisButtonGroup ? AnalysisButtonGroup : PAppClient);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromLatin1(hint));
        if (AnalysisButtonGroup && AnalysisButtonGroup->layout())
            AnalysisButtonGroup->layout()->addWidget(b);
        return b;
    };
    BtnShowStdCurve = button("BtnShowStdCurve", "Std Curve", "Show the Standard Curve");
    BtnRecalculate = button("BtnRecalculate", "Recalculate", "Recalculate the Standard Curve");
    BtnExportStdCurveCSV = button("BtnExportStdCurveCSV", "Export Std Curve CSV", "Export all the well details to a spreadsheet");
    connect(BtnRecalculate, &QPushButton::clicked, this, [this] { BtnRecalculateClick(); });
    connect(BtnShowStdCurve, &QPushButton::clicked, this, [this] { OnShowStdCurveClicked(); });
    connect(BtnExportStdCurveCSV, &QPushButton::clicked, this, [this] { OnBtnExportStdCurveCSV(); });
    BtnExportStdCurveCSV->setEnabled(false);
}

void TAKelvara::BuildAcquisitionButtons()
{
    // In the button group where the analysis operations stand in analysis mode.
    GBKVAcquisition = new QGroupBox(QStringLiteral(" Acquisition "), GBButtonGroup);
    GBKVAcquisition->setObjectName(QStringLiteral("GBKVAcquisition"));
    GBKVAcquisition->setGeometry(AnalysisButtonGroup->geometry());
    auto* column = new QVBoxLayout(GBKVAcquisition);
    const struct
    {
        QPushButton** button;
        const char* name;
        ELoaderButton frame;
    } entries[] = {
        {&BtnKVTrovlane, "BtnKVTrovlane", ELoaderButton::Trovlane},
        {&BtnKVStartStop, "BtnKVStartStop", ELoaderButton::StartStop},
        {&BtnKVThreshold, "BtnKVThreshold", ELoaderButton::Threshold},
        {&BtnKVPauseResume, "BtnKVPauseResume", ELoaderButton::PauseResume},
        {&BtnKVNext, "BtnKVNext", ELoaderButton::Next},
        {&BtnKVAbort, "BtnKVAbort", ELoaderButton::Abort},
        {&BtnKVBackflush, "BtnKVBackflush", ELoaderButton::Backflush},
        {&BtnKVQuickClean, "BtnKVQuickClean", ELoaderButton::QuickClean},
        {&BtnKVLoadEject, "BtnKVLoadEject", ELoaderButton::LoadEject},
    };
    auto wire = [this](QPushButton* button, ELoaderButton frame) {
        QPushButton* counterpart = AutoLoader ? AutoLoader->Button(frame) : nullptr;
        if (counterpart)
        {
            button->setText(counterpart->text());
            // Whoever enables or disables the frame's button (the worklist's end opening analysis too), the
            // mirror follows.
            counterpart->installEventFilter(this);
        }
        connect(button, &QPushButton::clicked, this, [this, counterpart] {
            if (counterpart)
                counterpart->click();
            MirrorLoaderButtons();
        });
    };
    for (const auto& entry : entries)
    {
        auto* button = new QPushButton(GBKVAcquisition);
        button->setObjectName(QLatin1String(entry.name));
        column->addWidget(button);
        wire(button, entry.frame);
        *entry.button = button;
    }
    // The framework's title-bar editor button is the frame's Worklist Editor button too: its click and its
    // enabled state.
    disconnect(BtnShowTrovlane, nullptr, this, nullptr);
    wire(BtnShowTrovlane, ELoaderButton::Trovlane);
    MirrorLoaderButtons();
}

std::vector<TAKelvara::TMirroredButton> TAKelvara::MirroredButtons() const
{
    return {{BtnKVTrovlane, ELoaderButton::Trovlane, false},       {BtnShowTrovlane, ELoaderButton::Trovlane, false},
            {BtnKVStartStop, ELoaderButton::StartStop, true},      {BtnKVThreshold, ELoaderButton::Threshold, false},
            {BtnKVPauseResume, ELoaderButton::PauseResume, true},  {BtnKVNext, ELoaderButton::Next, false},
            {BtnKVAbort, ELoaderButton::Abort, false},             {BtnKVBackflush, ELoaderButton::Backflush, false},
            {BtnKVQuickClean, ELoaderButton::QuickClean, false},   {BtnKVLoadEject, ELoaderButton::LoadEject, true}};
}

void TAKelvara::MirrorLoaderButtons()
{
    // One repaint of the group for all ten.
    GBKVAcquisition->setUpdatesEnabled(false);
    for (const TMirroredButton& m : MirroredButtons())
    {
        QPushButton* frame = AutoLoader ? AutoLoader->Button(m.Frame) : nullptr;
        m.Window->setEnabled(frame && frame->isEnabled());
        if (frame && m.Caption)
            m.Window->setText(frame->text());
    }
    GBKVAcquisition->setUpdatesEnabled(true);
}

void TAKelvara::TrayStateChanged(int state)
{
    TAEightPlotForm::TrayStateChanged(state);
    MirrorLoaderButtons();
}

void TAKelvara::SetAnalysisMode(bool analysis)
{
    TAEightPlotForm::SetAnalysisMode(analysis);
    GBKVAcquisition->setVisible(!AnalysisMode);
}

EightPlot::TInstrumentConfig TAKelvara::InstrumentConfig(int type) const
{
    // Types 1 to 5 as the table has them; any other is six channels with GRN and NIR, no SSC.
    return EightPlot::InstrumentConfig(type >= 1 && type <= 5 ? type : 6);
}

void TAKelvara::SetupCompensationPanel()
{
    LayoutTwelveBarCompensation(ChannelCount);
}

int TAKelvara::GetMaxConcentration()
{
    return EngineHandle ? Core().ZarvoAssayEngine_GetHighConcentrationTrigger(EngineHandle) : 500;
}

void TAKelvara::FormShownHook()
{
    TAEightPlotForm::FormShownHook();
    if (CbFSCGain->count() == 6)
    {
        const QSignalBlocker blocker(CbFSCGain);
        CbFSCGain->addItem(QStringLiteral(" x 64"));
        CbFSCGain->addItem(QStringLiteral(" x 128"));
    }
}

void TAKelvara::ShowPowerState(bool on)
{
    if (LEDNOCARD->Lit() == on)
        return;
    TAEightPlotForm::ShowPowerState(on);
    OlderFramework::ShowLaserLamps(*this, on);
}

void TAKelvara::ShowLaserState()
{
    OlderFramework::ShowLaserLineState(*this);
}

void TAKelvara::OnCbFSCGainChanged(int item)
{
    const int step = OlderFramework::ValidFSCStep(item + 1);
    if (Driver())
    {
        const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, step);
        if (status != 0)
        {
            // Refused: the instrument's step is shown, and the log says so.
            int32_t read = 0;
            if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &read) == 0)
                LPDGain->setText(OlderFramework::FSCGainLabel(read));
            WarnRefused(QStringLiteral("FSC gain"), status);
            return;
        }
    }
    LPDGain->setText(OlderFramework::FSCGainLabel(step));
    if (Adjusting)
        SettingsChanged();
}

void TAKelvara::LoadInstrumentSettings()
{
    TAEightPlotForm::LoadInstrumentSettings();
    TracksFollowVoltages();
    if (!Driver())
        return;
    int32_t step = 0;
    if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &step) != 0)
        return;
    step = OlderFramework::ValidFSCStep(step);
    Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, step);
    LPDGain->setText(OlderFramework::FSCGainLabel(step));
}

void TAKelvara::ShowInstrumentSettings()
{
    TAEightPlotForm::ShowInstrumentSettings();
    if (Driver())
    {
        int32_t step = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &step) == 0)
        {
            step = OlderFramework::ValidFSCStep(step);
            Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, step);
            LPDGain->setText(OlderFramework::FSCGainLabel(step));
            Vcl::SetItemIndexQuietly(*CbFSCGain, step - 1);
        }
    }
    if (EngineHandle && EightPlot2011().GetParamsForChannel)
    {
        int32_t fine = 100;
        if (Core().ZarvoAssayEngine_GetSoftwareFineGain)
            fine = Core().ZarvoAssayEngine_GetSoftwareFineGain(EngineHandle, FineGainChannel());
        ShowFineGain(fine);
    }
    ShowTwelveBarValues();
    TracksFollowVoltages();
}

void TAKelvara::OnPMTrackChange(int pmt)
{
    LbPMAd[std::size_t(pmt)]->setText(QString::number(PMTrack[std::size_t(pmt)]->Position()));
    if (Adjusting)
        SettingsChanged();
}

void TAKelvara::OnPMTrackScroll(int pmt, int code, int position)
{
    if (code != TTrackBar::scTop && code != TTrackBar::scBottom && code != TTrackBar::scEndScroll)
        return;
    int shown = position;
    if (Driver())
    {
        const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPMHighVoltage(Driver(), pmt - 1, position);
        if (status != 0)
        {
            // Refused: the instrument's voltage is shown, and the log says so.
            int32_t current = 0;
            if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), pmt - 1, &current) == 0)
                shown = current;
            else
                shown = PMDisplay[std::size_t(pmt)]->value();
            PMTrack[std::size_t(pmt)]->SetPositionQuietly(shown);
            LbPMAd[std::size_t(pmt)]->setText(QString::number(PMTrack[std::size_t(pmt)]->Position()));
            WarnRefused(QStringLiteral("PM%1 voltage %2").arg(pmt).arg(position), status);
        }
    }
    Vcl::SetValueQuietly(*PMDisplay[std::size_t(pmt)], shown);
}

void TAKelvara::TracksFollowVoltages()
{
    for (int pmt = 1; pmt <= kVoltageTracks; ++pmt)
    {
        TTrackBar* track = PMTrack[std::size_t(pmt)];
        track->SetPositionQuietly(PMDisplay[std::size_t(pmt)]->value());
        LbPMAd[std::size_t(pmt)]->setText(QString::number(track->Position()));
    }
}

void TAKelvara::LbPM1Change()
{
    TAEightPlotForm::LbPM1Change();
    TracksFollowVoltages();
}

void TAKelvara::LbPM2Change()
{
    TAEightPlotForm::LbPM2Change();
    TracksFollowVoltages();
}

void TAKelvara::ShowFineGain(int value)
{
    const int position = value >= 100 && value <= 200 ? value : 100;
    if (FSCFineCtrlTrack)
        FSCFineCtrlTrack->SetPositionQuietly(position);
    if (LbFSCGain)
        LbFSCGain->setText(QStringLiteral("(%1%)").arg(position));
}

int TAKelvara::FineGainChannel() const
{
    // Channel 4 on type 4, 5 on types 5 and 6, else 3.
    return InstrumentType == 4 ? 4 : InstrumentType == 5 || InstrumentType == 6 ? 5 : 3;
}

void TAKelvara::OnFineGainTrackChange()
{
    const int position = FSCFineCtrlTrack->Position();
    if (LbFSCGain)
        LbFSCGain->setText(QStringLiteral("(%1%)").arg(position));
    if (Adjusting)
        SettingsChanged();
}

void TAKelvara::OnFineGainTrackScroll(int code, int position)
{
    if ((code != TTrackBar::scTop && code != TTrackBar::scBottom && code != TTrackBar::scEndScroll) || !EngineHandle ||
        !Core().ZarvoAssayEngine_SetSoftwareFineGain)
        return;
    const int32_t status = Core().ZarvoAssayEngine_SetSoftwareFineGain(EngineHandle, FineGainChannel(), position);
    if (status == 0)
        return;
    // Refused: the engine's own fine gain is shown, and the log says so.
    if (Core().ZarvoAssayEngine_GetSoftwareFineGain)
        ShowFineGain(Core().ZarvoAssayEngine_GetSoftwareFineGain(EngineHandle, FineGainChannel()));
    WarnRefused(QStringLiteral("FSC fine gain %1").arg(position), status);
}

void TAKelvara::FormShow()
{
    if (!KelvaraCore().CreateZarvoKelvaraAssayEngine || !EightPlot2011().GetParamsForChannel)
        ResolveKelvaraCore();
    using Factory = TADAQFormBase::EngineFactory;
    if (!StartEngine(reinterpret_cast<Factory>(KelvaraCore().CreateZarvoKelvaraAssayEngine)))
        return;
    if (!KelvaraCore().ZarvoKelvaraAssayEngine_CanAcquire(EngineHandle))
        Question(kFirmware, false);
    TakeInstrumentConfig();
    mStdSetupDlg->SetEngine(EngineHandle);
    mStdCurveDlg->SetEngine(EngineHandle);
    Vcl::SetItemIndexQuietly(*CBAcqMode, 4);
    Vcl::SetItemIndexQuietly(*CbCountGate, 0);
    CountGateName.clear();
    cbUpsamplingFilter->hide();
    CBUpsamplingCutOff->hide();
    Vcl::SetCheckedQuietly(*cbUpsamplingFilter, true);
    Vcl::SetItemIndexQuietly(*CBUpsamplingCutOff, 1);
    FlowGroup->button(1)->setChecked(true);
    Core().ZarvoTivan96_SetMicrosteppingStatus(RealDriver, true);
    Core().ZarvoAssayEngine_SetTimeScale(EngineHandle, 60);

    TAEightPlotForm::FormShow();
    THard* hard = THard::Instance();
    OlderFramework::ShowLaserLamps(*this, hard && hard->IsConnected());
    if (auto* limit = findChild<QLabel*>(QStringLiteral("LHighLimit")))
        limit->setText(QStringLiteral("High concentration warning limit (beads/\u00b5L)"));

    // The narrow layout always: the window is at most 1024 wide.
    setMaximumWidth(1024);
    if (width() > 1024)
        resize(1024, height());
    ApplyPlotParams();
    // The curve follows the fluorescence parameter plots 1 and 2 show.
    const int curve = FindParameter(EngineHandle, "GRN-HLog");
    if (KelvaraCore().ZarvoKelvaraAssayEngine_GetStdCurveParameter(EngineHandle) != curve)
        KelvaraCore().ZarvoKelvaraAssayEngine_SetStdCurveParameter(EngineHandle, curve, 0);
    Core().ZarvoAssayEngine_SetTimeScale(EngineHandle, 60);
    CreatePlateMap();
    const QByteArray quantities = kDefaultStdQtys.toLatin1();
    KelvaraCore().ZarvoKelvaraAssayEngine_SetStdQtys(EngineHandle, quantities.constData());
    // The engine's texts are Latin-1: the unit's µ goes as byte B5.
    const QByteArray unit = kDefaultUnit.toLatin1();
    KelvaraCore().ZarvoKelvaraAssayEngine_SetStdCurveUnit(EngineHandle, unit.constData());
    StdCurveUnit = kDefaultUnit;
    BuildWellTypesMenu();
    if (!mTubesHidden)
        OnBtnHideTubesClicked();
    if (LPeakNb)
        LPeakNb->setValue(500);
    // The plate instrument's rack: wash and empty places in their colours.
    if (AutoLoader)
        AutoLoader->SetTrayType(0);
    // Bit 1 of the access permissions forced on: an existing data file is never overwritten.
    AppendDenied = true;
    FillWellDetails(false);
    OnPAppClientResize();
}

namespace
{
// The top row: plot 1, plot 2 and the well list, and under plot 1, clear of its axis title, the rectangle's box.
constexpr int kListWidth = 270;
constexpr int kTopHeight = 290;
constexpr int kRegionBoxHeight = 18;
} // namespace

void TAKelvara::OnPAppClientResize()
{
    TAEightPlotForm::OnPAppClientResize();
    if (!gbPlateMap)
        return;
    // Plot 1, plot 2 and the well list side by side; the plate map under them, beside the loader frame.
    const int plotHeight = kTopHeight - kRegionBoxHeight - 2;
    for (int n = 1; n <= 2; ++n)
    {
        if (ZoomedPlot == n)
            continue;
        PlaceInGrid(n, CurrentLayout());
        OnPlotResize(n);
    }
    const bool expanded = listWellDetails->width() >= 270;
    const int listLeft = 2 * PlotWidth() + 10 - (expanded ? 280 : 0);
    gbWellList->setGeometry(listLeft, 5, kListWidth + (expanded ? 280 : 0), kTopHeight);
    gbPlateMap->setGeometry(0, kTopHeight + 10, gbPlateMap->width(), gbPlateMap->height());
    LayOutPlateMap();
    cbPlot1RectRegion->setGeometry(8, 5 + plotHeight + 1, 200, kRegionBoxHeight);
    // Just under plot 1: a zoomed plot or the worklist page stands over it, as over the plot it belongs to.
    cbPlot1RectRegion->stackUnder(Plots[1].GroupBox);
    // Placed again beside the well list just laid out.
    if (GroupBox2 && GroupBox2->isVisibleTo(PAppClient))
        ShowSampleNavigation(true);
}

// Plot 1 and plot 2 side by side above the plate map, beside the well list; a plot unzoomed returns there.
int TAKelvara::PlotWidth() const
{
    return std::max(200, (PAppClient->width() - kListWidth - 15) / 2);
}

void TAKelvara::PlaceInGrid(int n, const EightPlot::TPlotLayout& layout)
{
    if (n > 2 || !gbPlateMap)
    {
        TAEightPlotForm::PlaceInGrid(n, layout);
        return;
    }
    const int width = PlotWidth();
    const int plotHeight = kTopHeight - kRegionBoxHeight - 2;
    TPlotStructure& p = Plots[n];
    p.GroupBox->setGeometry(n == 1 ? 0 : width + 5, 5, width, plotHeight);
    p.BasePlot->setGeometry(0, 0, width, plotHeight);
}

// The plate map fills the bottom left: the navigation stands under the well list. While the settings are
// adjusted the adjust group stands there, and the plate map is hidden: the navigation takes the client's
// bottom left corner.
QPoint TAKelvara::SampleNavigationPlace(const QSize& size) const
{
    if (!gbWellList)
        return TAEightPlotForm::SampleNavigationPlace(size);
    if (GBAdjust && GBAdjust->isVisibleTo(PAppClient))
        return {5, PAppClient->height() - size.height() - 5};
    return {gbWellList->x(), gbWellList->geometry().bottom() + 6};
}

void TAKelvara::SetAdjustMode(bool on)
{
    // The autostart box is the analysis mode's to hide, and it always does here: adjusting leaves it.
    const bool autostart = CBAutoLoader->isVisibleTo(CBAutoLoader->parentWidget());
    TAEightPlotForm::SetAdjustMode(on);
    CBAutoLoader->setVisible(autostart);
    TracksFollowVoltages();
    gbPlateMap->setVisible(!on);
    // The navigation moves between its places of the two modes.
    if (GroupBox2 && GroupBox2->isVisibleTo(PAppClient))
        ShowSampleNavigation(true);
    if (!on)
        return;
    // The instrument's step, as the data module reads it.
    int32_t step = 0;
    if (Driver() && Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &step) == 0)
        Vcl::SetItemIndexQuietly(*CbFSCGain, OlderFramework::ValidFSCStep(step) - 1);
    // Left of the slid-out button group's strip, which stays over the client's right edge.
    constexpr int kButtonStripWidth = 20;
    GBAdjust->move(PAppClient->width() - kButtonStripWidth - GBAdjust->width() - 2, GBAdjust->y());
}

bool TAKelvara::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && AutoLoader)
        for (const TMirroredButton& m : MirroredButtons())
            if (AutoLoader->Button(m.Frame) == watched)
            {
                MirrorLoaderButtons();
                break;
            }
    if (gbPlateMap && (watched == GBAdjust || (AutoLoader && watched == AutoLoader->PanelWidget())))
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize)
            LayOutPlateMap();
    }
    return TAEightPlotForm::eventFilter(watched, event);
}

bool TAKelvara::event(QEvent* event)
{
    // The well tip goes when the pointer leaves the window.
    if (event->type() == QEvent::Leave && WellTip)
    {
        WellTip->hide();
        mPlate.HideTip();
    }
    return TAEightPlotForm::event(event);
}

void TAKelvara::AddPlot1Rectangle()
{
    if (!AddRectMarker(1, true) || Plots[1].Markers.empty())
        return;
    const QByteArray name = Plots[1].Markers[0].toLatin1();
    Core().ZarvoAssayEngine_AddPlotMarkerToRegionList(EngineHandle, 0, name.constData());
    const QByteArray gate = kRectGate.toLatin1();
    Core().ZarvoAssayEngine_AddGate(EngineHandle, gate.constData(), "R1");
    Core().ZarvoAssayEngine_SetGateColor(EngineHandle, gate.constData(), 255);
}

void TAKelvara::ShowAsDotPlot(int plot, bool redraw)
{
    if (plot == 1 || plot == 2)
        TAEightPlotForm::ShowAsDotPlot(plot, redraw);
}

void TAKelvara::ShowAsHistogram(int plot, bool redraw)
{
    if (plot == 1 || plot == 2)
        TAEightPlotForm::ShowAsHistogram(plot, redraw);
}

void TAKelvara::ApplyPlotParams()
{
    if (!EngineHandle)
        return;
    uint16_t mask = 0;
    const int fsc = FindParameter(EngineHandle, "FSC-HLog");
    const int grn = FindParameter(EngineHandle, "GRN-HLog");
    Core().ZarvoAssayEngine_SetPlotType(EngineHandle, 0, 1, &mask);
    Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, 0, fsc, &mask);
    Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, 0, fsc, grn, &mask);
    Plots[1].IsHistogram = false;
    Core().ZarvoAssayEngine_SetPlotType(EngineHandle, 1, 2, &mask);
    Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, 1, grn, &mask);
    Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, 1, fsc, grn, &mask);
    Plots[2].IsHistogram = true;
    for (int n = 3; n <= EightPlot::kPlotCount; ++n)
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 0, &mask);
    for (int n = 1; n <= 2; ++n)
    {
        Plots[n].Minimised = false;
        Plots[n].GroupBox->setVisible(true);
        if (Plots[n].IsHistogram)
            ShowAsHistogram(n, false);
        else
            ShowAsDotPlot(n, false);
    }
    if (!Plots[1].HasMarkers())
        AddPlot1Rectangle();
    // Plot 2's statistics in the results file: the histogram's selection.
    Core().ZarvoAssayEngine_SetCSVSettingsForPlot(EngineHandle, 1, 165);
    for (int n = 3; n <= EightPlot::kPlotCount; ++n)
    {
        Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, grn, &mask);
        Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, fsc, grn, &mask);
        TPlotStructure& p = Plots[n];
        p.Minimised = true;
        p.StatsShown = false;
        if (p.ResultsBox)
            p.ResultsBox->hide();
        p.GroupBox->hide();
    }
    RebuildGateMenus();
    // Plot 2 gated by the rectangle's gate, the region then switched off until the operator enables it.
    ApplyPlotGate(2, kRectGate);
    Vcl::SetCheckedQuietly(*cbPlot1RectRegion, false);
    // The region is the rectangle marker's own.
    if (!Plots[1].Markers.empty())
    {
        const QByteArray region = Plots[1].Markers[0].toLatin1();
        Core().ZarvoAssayEngine_SetRegionState(EngineHandle, region.constData(), false);
    }
    TAEightPlotForm::ApplyPlotGate(2, QString());
    RedrawPlots(true);
}

void TAKelvara::SetPlotAxisParameter(int plot, int parameter, bool redraw, int axis)
{
    if ((plot != 1 && plot != 2) || parameter < 0 || parameter > LastParameterIndex || (axis != 0 && axis != 1))
        return;
    const bool curve = (plot == 1 && axis == 1 && !Plots[1].IsHistogram) || (plot == 2 && axis == 0 && Plots[2].IsHistogram);
    if (!curve)
    {
        TAEightPlotForm::SetPlotAxisParameter(plot, parameter, redraw, axis);
        return;
    }
    SetBusy(true);
    (axis == 1 ? Plots[plot].YParam : Plots[plot].XParam) = parameter;
    ChangeStdCurveParameter(parameter);
    SetBusy(false);
}

void TAKelvara::OnPlotActionMenuClicked(int plot, int tag, int position)
{
    if (plot != 1 && plot != 2)
        return;
    TAEightPlotForm::OnPlotActionMenuClicked(plot, tag, position);
}

void TAKelvara::ApplyPlotGate(int plot, const QString& gate)
{
    TAEightPlotForm::ApplyPlotGate(plot, gate);
    // Plot 2's mean fluorescence feeds the curve: a new gate there recalculates it.
    if (plot == 2)
        BtnRecalculateClick();
}

void TAKelvara::CloseDataFiles(const QString& fileName, bool abandon)
{
    TAEightPlotForm::CloseDataFiles(fileName, abandon);
    WellSettingsChanged = false;
    lbRecalculateWarning->hide();
    WellRows.clear();
    listWellDetails->clearContents();
    listWellDetails->setRowCount(1);
}

void TAKelvara::SequenceFinished(QObject* sender)
{
    TAEightPlotForm::SequenceFinished(sender);
    SetPlotCursorsActive(HasFullAccess());
    ShowResultsBoxes(true);
    FillWellDetails(false);
}

void TAKelvara::BtnOpenDataSetClick()
{
    TAEightPlotForm::BtnOpenDataSetClick();
    if (!AnalysisFileOpen || !EngineHandle)
        return;
    ForceModified = false;
    KelvaraCore().ZarvoKelvaraAssayEngine_UpdateLastDatasetInfo(EngineHandle, AnalysisMode ? 1 : 0);
    BtnRecalculateClick();
    // The load shows the sample and selects its well on the plate map and in the list.
    LoadDataset(0);
    RepaintPlateMap();
}

void TAKelvara::ShowCurrentSample()
{
    TAEightPlotForm::ShowCurrentSample();
    if (!EngineHandle || !KelvaraCore().ZarvoKelvaraAssayEngine_GetWellForCurrentDataset)
        return;
    const int well = KelvaraCore().ZarvoKelvaraAssayEngine_GetWellForCurrentDataset(EngineHandle);
    if (well < 0)
        return;
    SelectWellOfCurrentDataset(well);
    const TWell* record = mPlate.Record(well);
    if (!record)
        return;
    // The list's row of the well, selected without the list's own selection handling.
    for (int r = 0; r < int(WellRows.size()); ++r)
        if (WellRows[std::size_t(r)].Cells[1] == record->SampleID)
        {
            ListRowGuard = true;
            listWellDetails->selectRow(r);
            ListRowGuard = false;
            break;
        }
}

void TAKelvara::BtnRecalculateClick()
{
    if (!EngineHandle || !(SessionOpen || AnalysisFileOpen))
        return;
    SetBusy(true);
    KelvaraCore().ZarvoKelvaraAssayEngine_LinearRegression(EngineHandle);
    WellSettingsChanged = false;
    lbRecalculateWarning->hide();
    FillWellDetails(true);
    SetBusy(false);
}

void TAKelvara::ChangeStdCurveParameter(int parameter)
{
    if (!EngineHandle || parameter < 0 || parameter >= Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) ||
        parameter == KelvaraCore().ZarvoKelvaraAssayEngine_GetStdCurveParameter(EngineHandle))
        return;
    MarkAnalysisChanged();
    if (!AnalysisMode && SessionOpen && SamplePending)
        MFIPending = true;
    lbMFIError->setVisible(MFIPending);
    KelvaraCore().ZarvoKelvaraAssayEngine_SetStdCurveParameter(EngineHandle, parameter, AnalysisMode ? 1 : 0);
    if (!MFIPending && !AnalysisMode)
        KelvaraCore().ZarvoKelvaraAssayEngine_UpdateMFI(EngineHandle);
    // The engine made the parameter plot 1's Y and plot 2's histogram parameter.
    Plots[1].YParam = parameter;
    Plots[2].XParam = parameter;
    if (!Plots[1].IsHistogram)
        ShowAsDotPlot(1, false);
    if (Plots[2].IsHistogram)
        ShowAsHistogram(2, false);
    BtnRecalculateClick();
    RedrawPlots(true);
}
