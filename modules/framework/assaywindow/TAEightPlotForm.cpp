#include "TAEightPlotForm.h"
#include "TEventBlock.h"
#include "TResultsBox.h"

#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "dialogs/TAParamNamesDlg.h"
#include "dialogs/TATimeScale.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"
#include "vcl/TVclSets.h"
#include "run/TModuleRunner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

#include <dlfcn.h>

#include <cmath>

using namespace EightPlot;

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

TAEightPlotForm*& InstanceSlot()
{
    static TAEightPlotForm* form = nullptr;
    return form;
}

QString CText(const char* text) { return QString::fromLatin1(text); }

// Re-entry guard of the handlers that let messages run.
class TReentry
{
public:
    explicit TReentry(bool& flag) : mFlag(flag), mEntered(!flag) { mFlag = true; }
    ~TReentry()
    {
        if (mEntered)
            mFlag = false;
    }
    bool Entered() const { return mEntered; }
    // The window went away while messages ran: its flag is gone with it.
    void Forget() { mEntered = false; }

private:
    bool& mFlag;
    bool mEntered;
};
} // namespace

// The runner's "plots FILE": each shown plot of the current sample as JSON.
const bool kPlotsCommand = RegisterRunnerCommand(QStringLiteral("plots"), 1, 1, [](const QStringList& words, const QString& root) {
    TAEightPlotForm* form = TAEightPlotForm::Instance();
    if (!form)
        return QStringLiteral("no eight-plot window");
    QString path = words.value(0);
    if (QFileInfo(path).isRelative() && !root.isEmpty())
        path = root + QLatin1Char('/') + path;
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
    auto take = [missing](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(RTLD_DEFAULT, name));
        if (!slot && missing)
            missing->append(QLatin1String(name));
        return slot != nullptr;
    };
    bool ok = take(r.GetParamsForChannel, "ZarvoAssayEngine_GetParamsForChannel");
    ok = take(r.GetParameterName, "ZarvoAssayEngine_GetParameterName") && ok;
    ok = take(r.GetParamType, "ZarvoAssayEngine_GetParamType") && ok;
    ok = take(r.SetMinConsecutiveSamples, "ZarvoAssayEngine_SetMinConsecutiveSamples") && ok;
    return ok;
}

bool TPlotStructure::HasMarkers() const
{
    for (const QString& name : Markers)
        if (!name.isEmpty())
            return true;
    return false;
}

TAEightPlotForm::TAEightPlotForm(QWidget* parent) : TADAQFormDevice(parent)
{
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
}

TAEightPlotForm::~TAEightPlotForm()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        // The marker cursors leave the graph before it goes.
        p.MarkerSlots.clear();
        delete p.XThreshold;
        delete p.YThreshold;
        p.XThreshold = p.YThreshold = nullptr;
        if (p.BasePlot)
            p.BasePlot->SetGraphe(nullptr);
        p.OverlayCurves.clear();
        p.Curve.reset();
    }
    if (InstanceSlot() == this)
        InstanceSlot() = nullptr;
}

TAEightPlotForm* TAEightPlotForm::Instance() { return InstanceSlot(); }

ZarvoHandle TAEightPlotForm::Driver() const { return InstrumentDriver(); }

// ---------------------------------------------------------------------------------------------------------
// Controls

void TAEightPlotForm::BuildSettingsControls()
{
    auto named = [](auto* widget, const QString& name) {
        widget->setObjectName(name);
        return widget;
    };
    GBAdjust = named(new QGroupBox(QStringLiteral(" Adjust Settings "), PAppClient), QStringLiteral("GBAdjust"));
    GBAdjust->setGeometry(0, 305, EightPlot::kAdjustGroupWidth, 358);
    GBAdjust->setAutoFillBackground(true);
    GBAdjust->hide();
    // The group's controls are placed to the pixel for a small font: a larger one runs them into each other.
    QFont adjustFont = GBAdjust->font();
    adjustFont.setPointSizeF(7.5);
    GBAdjust->setFont(adjustFont);
    AdjustSettingsTabControl = named(new QTabBar(GBAdjust), QStringLiteral("AdjustSettingsTabControl"));
    AdjustSettingsTabControl->setGeometry(2, 16, 246, 22);
    // Both tabs in sight, without scroll arrows.
    AdjustSettingsTabControl->setUsesScrollButtons(false);
    AdjustSettingsTabControl->setElideMode(Qt::ElideRight);
    grpGainsVoltages = named(new QGroupBox(GBAdjust), QStringLiteral("grpGainsVoltages"));
    grpGainsVoltages->setGeometry(2, 40, 246, 190);
    grpCompensation3 = named(new QGroupBox(GBAdjust), QStringLiteral("grpCompensation3"));
    grpCompensation3->setGeometry(2, 40, 246, 190);
    grpCompensation3->hide();
    connect(AdjustSettingsTabControl, &QTabBar::currentChanged, this, [this](int t) { OnAdjustSettingsTabChanged(t); });

    // The left panel's detection displays and options, each a group of the outlook bar.
    QWidget* detection = VSOutlookBar->AddGroup(QStringLiteral("VSDetection"), QStringLiteral("Detection Settings"));
    auto* detectionForm = new QFormLayout(detection);
    detectionForm->setContentsMargins(6, 4, 6, 4);
    QWidget* left = VSOutlookBar->AddGroup(QStringLiteral("VSOptions"), QStringLiteral("Options"));
    auto* optionsForm = new QFormLayout(left);
    optionsForm->setContentsMargins(6, 4, 6, 4);
    GainPanel = named(new QWidget(detection), QStringLiteral("GainPanel"));
    GainPanel->setMinimumHeight(8 * 16 + 4);
    const auto& rows = PmtControls();
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
    {
        const TPmtControl& row = rows[pmt - 1];
        TTrackBar* track = named(new TTrackBar(Qt::Vertical, grpGainsVoltages), CText(row.track));
        track->setRange(0, 160);
        track->setPageStep(16);
        track->SetFrequency(16);
        track->SetPositionQuietly(20);
        track->setGeometry(4 + (pmt - 1) * 28, 36, 24, 120);
        PMTrack[pmt] = track;
        LbPMAd[pmt] = named(new QLabel(GainFactorText(20), grpGainsVoltages), CText(row.gainLabel));
        LbPMAd[pmt]->setGeometry(2 + (pmt - 1) * 28, 4, 28, 14);
        LbPMAd[pmt]->setStyleSheet(QStringLiteral("font-size: 7pt;"));
        auto* head = new QLabel(CText(row.name), grpGainsVoltages);
        head->setGeometry(2 + (pmt - 1) * 28, 18, 28, 14);
        LbPMHead[pmt] = head;
        lbGainPM[pmt] = named(new QLabel(GainFactorText(20), GainPanel), CText(row.panelLabel));
        lbGainPM[pmt]->setGeometry(40, pmt * 16, 60, 16);
        cbLowSensitivity[pmt] = named(new QCheckBox(grpGainsVoltages), CText(row.calibrationBox));
        cbLowSensitivity[pmt]->setGeometry(8 + (pmt - 1) * 28, 160, 18, 18);
        LHPM[pmt] = named(new QLabel(QStringLiteral("No"), GainPanel), CText(row.calibrationMark));
        LHPM[pmt]->setGeometry(110, pmt * 16, 30, 16);
        QSpinBox* display = nullptr;
        if (pmt == 1)
            display = LbPM1;
        else if (pmt == 2)
            display = LbPM2;
        else
        {
            display = named(new TBoundedEdit(0, 1024, 0, detection), CText(row.display));
            display->setReadOnly(true);
            display->setButtonSymbols(QAbstractSpinBox::NoButtons);
            auto* unit = new QWidget(detection);
            auto* line = new QHBoxLayout(unit);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(display);
            line->addWidget(new QLabel(QStringLiteral("V"), unit));
            auto* label = new QLabel(CText(row.name), detection);
            label->setObjectName(pmt == 4 ? QStringLiteral("LaSSC") : QStringLiteral("LaPM%1").arg(pmt));
            detectionForm->addRow(label, unit);
        }
        PMDisplay[pmt] = display;
        if (row.spin)
        {
            auto* spin = named(new QSpinBox(grpGainsVoltages), CText(row.spin));
            spin->setRange(0, 999);
            spin->setValue(400);
            spin->hide();
            spnPMTGain[pmt] = spin;
            connect(spin, &QSpinBox::valueChanged, this, [this, pmt] { OnPMTGainSpinChanged(pmt); });
            spin->installEventFilter(this);
        }
        connect(track, &TTrackBar::Change, this, [this, pmt] { PMTrackChange(pmt); });
        connect(cbLowSensitivity[pmt], &QCheckBox::clicked, this, [this, pmt] { OnCBLowSensitivityClicked(pmt); });
    }
    FSCFineCtrlTrack = named(new TTrackBar(Qt::Vertical, grpGainsVoltages), QStringLiteral("FSCFineCtrlTrack"));
    FSCFineCtrlTrack->setRange(0, 128);
    FSCFineCtrlTrack->setPageStep(16);
    FSCFineCtrlTrack->setGeometry(206, 36, 24, 130);
    FSCFineCtrlTrack->installEventFilter(this);
    connect(FSCFineCtrlTrack, &TTrackBar::Change, this, [this] { OnFSCFineTrackChange(); });
    connect(FSCFineCtrlTrack, &TTrackBar::Scroll, this, [this](int c, int p) { OnFSCFineTrackScroll(c, p); });
    LbFSCGain = named(new QLabel(GainFactorText(0), grpGainsVoltages), QStringLiteral("LbFSCGain"));
    LbFSCGain->setGeometry(198, 4, 46, 14);
    (new QLabel(QStringLiteral("FSC"), grpGainsVoltages))->setGeometry(206, 18, 30, 14);
    lbGainFSC = named(new QLabel(GainFactorText(0), GainPanel), QStringLiteral("lbGainFSC"));
    LPDGainText = named(new QLabel(QStringLiteral("FSC Gain: x 1.0"), detection), QStringLiteral("LPDGain"));
    detectionForm->addRow(LPDGainText);
    auto* gainHead = new QLabel(QStringLiteral("Gain  Use High \r\nCalibration Volt").replace(QLatin1String("\r\n"), QLatin1String("\n")), GainPanel);
    gainHead->setGeometry(40, 0, 120, 14);
    lbGainFSC->setGeometry(40, 7 * 16 + 16, 60, 16);
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
        (new QLabel(QStringLiteral("PM%1").arg(pmt), GainPanel))->setGeometry(4, pmt * 16, 34, 16);
    (new QLabel(QStringLiteral("FSC"), GainPanel))->setGeometry(4, 8 * 16, 34, 16);
    detectionForm->addRow(GainPanel);
    detectionForm->addRow(new QLabel(QStringLiteral("Scaling Factor"), detection));
    LbAreaScale = named(new QLineEdit(QStringLiteral("500"), detection), QStringLiteral("LbAreaScale"));
    LbWidthScale = named(new QLineEdit(QStringLiteral("500"), detection), QStringLiteral("LbWidthScale"));
    for (QLineEdit* edit : {LbAreaScale, LbWidthScale})
        edit->setReadOnly(true);
    detectionForm->addRow(QStringLiteral("Area"), LbAreaScale);
    detectionForm->addRow(QStringLiteral("Width"), LbWidthScale);
    detectionForm->addRow(new QLabel(QStringLiteral("Baseline Values"), detection));
    for (int c = 0; c < 8; ++c)
    {
        LbChannel[size_t(c)] = named(new QLabel(QStringLiteral(" - "), detection), QStringLiteral("LbChannel%1").arg(c));
        txtBaselineCh[size_t(c)] = named(new QLineEdit(QStringLiteral("0"), detection), QStringLiteral("txtBaselineCh%1").arg(c));
        txtBaselineCh[size_t(c)]->setReadOnly(true);
        detectionForm->addRow(LbChannel[size_t(c)], txtBaselineCh[size_t(c)]);
    }

    // Compensation.
    CompensationGroup = new QButtonGroup(this);
    rgCompensationChannel = named(new QGroupBox(grpCompensation3), QStringLiteral("rgCompensationChannel"));
    rgCompensationChannel->setGeometry(128, 4, 116, 150);
    const QStringList& items = CompensationItems();
    for (int i = 0; i < items.size(); ++i)
    {
        auto* radio = new QRadioButton(items[i], rgCompensationChannel);
        radio->setObjectName(QStringLiteral("CompensationItem%1").arg(i));
        radio->setGeometry(4, 4 + i * 22, 106, 20);
        CompensationGroup->addButton(radio, i);
    }
    connect(CompensationGroup, &QButtonGroup::idClicked, this, [this](int i) { OnRGCompensationChannelChanged(i); });
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        auto* bar = named(new TTrackBar(Qt::Vertical, grpCompensation3), QStringLiteral("CompTrackBar%1").arg(k));
        bar->setRange(0, 10000);
        bar->setSingleStep(10);
        bar->setPageStep(10);
        bar->SetFrequency(1000);
        bar->setGeometry(4 + (k - 1) * 21, 36, 20, 130);
        CompTrackBar[k] = bar;
        LbCompTrackVal[k] = named(new QLabel(QStringLiteral("0.0"), grpCompensation3), QStringLiteral("LbCompTrackVal%1").arg(k));
        LbCompTrackVal[k]->setGeometry(2 + (k - 1) * 21, 170, 22, 14);
        LbCompTrackHead[k] = named(new QLabel(CText(CompensationSlots()[k - 1].head), grpCompensation3),
                                   QStringLiteral("LbCompTrackHead%1").arg(k));
        LbCompTrackHead[k]->setGeometry(2 + (k - 1) * 21, 8, 22, 14);
        LbCompTrackPMT[k] = named(new QLabel(CText(CompensationSlots()[k - 1].pmt), grpCompensation3),
                                  QStringLiteral("LbCompTrackPMT%1").arg(k));
        LbCompTrackPMT[k]->setGeometry(2 + (k - 1) * 21, 22, 22, 14);
        // Five characters in a 21-pixel column.
        QFont columnFont = adjustFont;
        columnFont.setPointSizeF(5.5);
        for (QLabel* label : {LbCompTrackVal[k], LbCompTrackHead[k], LbCompTrackPMT[k]})
        {
            label->setFont(columnFont);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        }
        connect(bar, &TTrackBar::Change, this, [this, k] { OnPMCompTrackBarChanged(k); });
        connect(bar, &TTrackBar::Scroll, this, [this, k](int code, int) {
            if (code == TTrackBar::scTop || code == TTrackBar::scBottom || code == TTrackBar::scEndScroll)
                OnPMCompTrackBarChanged(k);
        });
    }

    // Flow rate, upsampling, refresh rate.
    FlowGroup = new QButtonGroup(this);
    RGFlowrate = named(new QGroupBox(QStringLiteral(" Flow Rate "), GBAdjust), QStringLiteral("RGFlowrate"));
    RGFlowrate->setGeometry(2, 234, 120, 100);
    for (int i = 0; i < FlowItems().size(); ++i)
    {
        auto* radio = new QRadioButton(FlowItems()[i], RGFlowrate);
        radio->setObjectName(QStringLiteral("FlowItem%1").arg(i));
        radio->setGeometry(6, 16 + i * 20, 100, 18);
        FlowGroup->addButton(radio, i);
    }
    connect(FlowGroup, &QButtonGroup::idClicked, this, [this](int i) { RGFlowrateChange(i); });
    cbUpsamplingFilter = named(new QCheckBox(QStringLiteral("Upsampling \r\nFilter"), GBAdjust), QStringLiteral("cbUpsamplingFilter"));
    CBUpsamplingCutOff = named(new QComboBox(GBAdjust), QStringLiteral("CBUpsamplingCutOff"));
    CBUpsamplingCutOff->addItems(CutOffItems());
    // Both stay hidden; they keep their values for the engine.
    cbUpsamplingFilter->hide();
    CBUpsamplingCutOff->hide();
    connect(cbUpsamplingFilter, &QCheckBox::clicked, this, [this] {
        ClearResults();
        ResetPlots();
        if (EngineHandle)
            Core().ZarvoAssayEngine_SetUpSamplingFilter(EngineHandle, cbUpsamplingFilter->isChecked());
        CBUpsamplingCutOff->setEnabled(cbUpsamplingFilter->isChecked());
    });
    connect(CBUpsamplingCutOff, &QComboBox::activated, this, [this](int index) {
        ClearResults();
        ResetPlots();
        if (EngineHandle)
            Core().ZarvoAssayEngine_SetUpsamplingCutoffFrequency(EngineHandle, index);
    });
    CBAcqMode = named(new QComboBox(GBAdjust), QStringLiteral("CBAcqMode"));
    CBAcqMode->addItems(RefreshItems());
    CBAcqMode->setGeometry(126, 256, 120, 22);
    (new QLabel(QStringLiteral("Refresh Rate"), GBAdjust))->setGeometry(126, 238, 120, 16);
    connect(CBAcqMode, &QComboBox::activated, this, [this] { OnCBRefreshRateChanged(true); });
    auto* next = new QToolButton(GBAdjust);
    next->setObjectName(QStringLiteral("BtAdjustNext"));
    next->setDefaultAction(ActionNext);
    next->setGeometry(126, 334, 58, 22);
    auto* abort = new QToolButton(GBAdjust);
    abort->setObjectName(QStringLiteral("BtAdjustAbort"));
    abort->setDefaultAction(ActionEscape);
    abort->setGeometry(188, 334, 58, 22);
    // Area and width scaling.
    auto* scale = named(new QGroupBox(QStringLiteral(" Scale "), GBAdjust), QStringLiteral("GBScale"));
    scale->setGeometry(126, 280, 120, 52);
    const std::array<std::pair<const char*, const char*>, 2> scales{{{"Area", "AreaTrack"}, {"Width", "WidthTrack"}}};
    for (int k = 0; k < 2; ++k)
    {
        (new QLabel(QString::fromLatin1(scales[size_t(k)].first), scale))->setGeometry(4, 14 + k * 18, 36, 16);
        auto* bar = named(new TTrackBar(Qt::Horizontal, scale), QString::fromLatin1(scales[size_t(k)].second));
        bar->setRange(0, 1000);
        bar->setPageStep(50);
        bar->SetPositionQuietly(500);
        bar->setGeometry(40, 14 + k * 18, 52, 16);
        auto* label = named(new QLabel(QStringLiteral("500"), scale), k == 0 ? QStringLiteral("LbArea") : QStringLiteral("LbWidth"));
        label->setGeometry(92, 14 + k * 18, 26, 16);
        (k == 0 ? AreaTrack : WidthTrack) = bar;
        (k == 0 ? LbArea : LbWidth) = label;
        connect(bar, &TTrackBar::Change, this, [this, k] { OnScaleTrackChange(k == 1); });
        connect(bar, &TTrackBar::Scroll, this, [this, k](int code, int) {
            if (code == TTrackBar::scTop || code == TTrackBar::scBottom || code == TTrackBar::scEndScroll)
                OnScaleTrackChange(k == 1);
        });
    }
    MinADReadingCnt = named(new TTrackBar(Qt::Horizontal, GBAdjust), QStringLiteral("MinADReadingCnt"));
    MinADReadingCnt->setRange(1, 5);
    MinADReadingCnt->SetPositionQuietly(3);
    MinADReadingCnt->hide();
    connect(MinADReadingCnt, &TTrackBar::Scroll, this, [this](int c, int p) { OnMinADReadingCntScroll(c, p); });

    // Threshold, count gate, area/width, sample fields.
    CbMasterCh = named(new QComboBox(left), QStringLiteral("CbMasterCh"));
    CbMasterCh->addItems({QStringLiteral("GRN"), QStringLiteral("RED"), QStringLiteral("YLW"), QStringLiteral("SSC"),
                          QStringLiteral("FSC")});
    connect(CbMasterCh, &QComboBox::activated, this, [this] { OnCbMasterThChange(); });
    BtnSetMasterCh = named(new QPushButton(QStringLiteral("Set"), left), QStringLiteral("BtnSetMasterCh"));
    BtnSetMasterCh->setToolTip(QStringLiteral("Set the threshold value."));
    connect(BtnSetMasterCh, &QPushButton::clicked, this, [this] { BtnSetMasterThClick(); });
    LbMasterThVal = named(new QSpinBox(left), QStringLiteral("LbMasterThVal"));
    LbMasterThVal->setRange(1, 10000);
    LbMasterThVal->setValue(10);
    CbCountGate = named(new QComboBox(left), QStringLiteral("CbCountGate"));
    CbCountGate->addItem(QStringLiteral("All Events"));
    connect(CbCountGate, &QComboBox::activated, this, [this] { OnCountGateChanged(); });
    CbAreaWidthParam = named(new QComboBox(left), QStringLiteral("CbAreaWidthParam"));
    CbAreaWidthParam->addItem(QStringLiteral("None"));
    connect(CbAreaWidthParam, &QComboBox::activated, this, [this] { OnCBAreaWidthParameterChanged(); });
    EDilution = named(new QLineEdit(QStringLiteral("1"), left), QStringLiteral("EDilution"));
    ETotalVolume = named(new QLineEdit(QStringLiteral("10"), left), QStringLiteral("ETotalVolume"));
    connect(EDilution, &QLineEdit::editingFinished, this, [this] { EDilutionChange(); });
    connect(ETotalVolume, &QLineEdit::editingFinished, this, [this] { ETotalVolumeChange(); });
    Label5 = named(new QLabel(QStringLiteral("Forward Scatter "), left), QStringLiteral("Label5"));
    CbEnablePlotUpdate = named(new QCheckBox(QStringLiteral("Enable Plot Update"), left), QStringLiteral("CbEnablePlotUpdate"));
    CbEnablePlotUpdate->setChecked(true);
    auto* thresholdLine = new QWidget(left);
    auto* thresholdLayout = new QHBoxLayout(thresholdLine);
    thresholdLayout->setContentsMargins(0, 0, 0, 0);
    thresholdLayout->addWidget(LbMasterThVal);
    thresholdLayout->addWidget(BtnSetMasterCh);
    auto* volumeLine = new QWidget(left);
    auto* volumeLayout = new QHBoxLayout(volumeLine);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    volumeLayout->addWidget(ETotalVolume);
    volumeLayout->addWidget(new QLabel(QStringLiteral("mL"), volumeLine));
    optionsForm->addRow(QStringLiteral("Threshold Parameter:"), CbMasterCh);
    optionsForm->addRow(QStringLiteral("Threshold Value:"), thresholdLine);
    optionsForm->addRow(QStringLiteral("Count Gate:"), CbCountGate);
    optionsForm->addRow(QStringLiteral("Area/Width Parameter:"), CbAreaWidthParam);
    optionsForm->addRow(QStringLiteral("Dilution Factor:"), EDilution);
    optionsForm->addRow(QStringLiteral("Original Volume:"), volumeLine);
    optionsForm->addRow(Label5);
    BtnTimeScale = named(new QPushButton(QStringLiteral("Set Time Scale"), left), QStringLiteral("BtnTimeScale"));
    BtnTimeScale->setToolTip(QStringLiteral("Set the Time Scale for all plots"));
    connect(BtnTimeScale, &QPushButton::clicked, this, [this] { OnBtnTimeScaleClicked(); });
    BtnParamName = named(new QPushButton(QStringLiteral("Change Parameter Names"), left), QStringLiteral("BtnParamName"));
    BtnParamName->setToolTip(QStringLiteral("Change the Long or Stain name assigned to the parameters."));
    connect(BtnParamName, &QPushButton::clicked, this, [this] { OnBtnParamNameClicked(); });
    optionsForm->addRow(BtnTimeScale);
    optionsForm->addRow(BtnParamName);
    optionsForm->addRow(CbEnablePlotUpdate);
    if (SPDG)
        connect(SPDG, &QSpinBox::valueChanged, this, [this] { OnThresHoldValChanged(); });
    AdjustSettingsTabControl->addTab(QStringLiteral("Gain && PMT Voltages"));
    AdjustSettingsTabControl->addTab(QStringLiteral("Compensation"));
}

void TAEightPlotForm::BuildPlots()
{
    PGraphs = PAppClient;
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.GroupBox = new QGroupBox(PAppClient);
        p.GroupBox->setObjectName(QStringLiteral("GBPlot%1").arg(n));
        p.BasePlot = new TKrelSystemeAxe32(p.GroupBox);
        p.BasePlot->setObjectName(QStringLiteral("BasePlot%1").arg(n));
        p.BasePlot->setGeometry(0, 0, 258, 290);
        p.BasePlot->SetCaption(QString::number(n));
        p.BasePlot->Tag = n;
        p.Graph = std::make_unique<TKrelGraph32>();
        p.AxeX = std::make_unique<TKrelAxes32>();
        p.AxeY = std::make_unique<TKrelAxes32>();
        p.AxeX->Position = Bas;
        p.Graph->SetAxeX1(p.AxeX.get());
        p.Graph->SetAxeY1(p.AxeY.get());
        p.Curve = std::make_unique<TKrelCourbe32>();
        p.Curve->SetGraph(p.Graph.get());
        p.BasePlot->SetGraphe(p.Graph.get());
        p.Graph->Tag = n;
        p.AxeX->Tag = n;
        p.AxeY->Tag = n;
        for (TKrelAxes32* axis : {p.AxeX.get(), p.AxeY.get()})
        {
            Vcl::TFont font = axis->FontGrad();
            font.Size = 7;
            axis->SetFontGrad(font);
            axis->SetFontTitre(font);
            axis->LinMax = 10000;
            axis->SetLogMin(1);
            axis->SetLogMax(10000);
            axis->SetTickCount(4);
            axis->SetDecimales(0);
        }
        p.AxeX->OnClick = [this](TKrelComponent* sender) { OnAxisClicked(sender->Tag, 0); };
        p.AxeY->OnClick = [this](TKrelComponent* sender) { OnAxisClicked(sender->Tag, 1); };
        p.ButtonPanel = new QToolButton(p.BasePlot);
        p.ButtonPanel->setObjectName(QStringLiteral("ButtonPanelPlot%1").arg(n));
        p.ButtonPanel->setToolTip(QStringLiteral("Show Plot Menu"));
        p.ButtonPanel->setFixedSize(16, 14);
        connect(p.ButtonPanel, &QToolButton::clicked, this, [this, n] {
            OnPlotMenuPopup(n);
            pmPlotActionMenu->setProperty("plot", n);
            pmPlotActionMenu->popup(Plots[n].ButtonPanel->mapToGlobal(Plots[n].ButtonPanel->rect().bottomLeft()));
        });
        p.CountScale = new QSpinBox(p.BasePlot);
        p.CountScale->setObjectName(QStringLiteral("SpnCountScalePlot%1").arg(n));
        p.CountScale->setRange(10, 10000);
        p.CountScale->setSingleStep(10);
        p.CountScale->setValue(100);
        p.CountScale->hide();
        connect(p.CountScale, &QSpinBox::valueChanged, this, [this, n](int value) { OnCountScaleChanged(n, value); });
        p.GatedByLabel = new QLabel(QStringLiteral("Not Gated"), p.BasePlot);
        p.GatedByLabel->setObjectName(QStringLiteral("LbGatedByPlot%1").arg(n));
        p.GatedByLabel->setToolTip(QStringLiteral("Not Gated"));
        p.GatedByLabel->setFixedSize(87, 24);
        p.GatedByLabel->setWordWrap(true);
        p.XThreshold = new TKrelThresHold;
        p.XThreshold->Orientation = vertical;
        p.XThreshold->Style = Vcl::psDot;
        p.XThreshold->Color = Vcl::clRed;
        p.XThreshold->SetGraph(p.Graph.get());
        p.XThreshold->SetVisible(false);
        p.YThreshold = new TKrelThresHold;
        p.YThreshold->Orientation = horizontal;
        p.YThreshold->Style = Vcl::psDot;
        p.YThreshold->Color = Vcl::clRed;
        p.YThreshold->SetGraph(p.Graph.get());
        p.YThreshold->SetVisible(false);
        p.XThreshold->OnChange = [this](TKrelComponent* c) {
            LbMasterThVal->setValue(int(static_cast<TKrelThresHold*>(c)->Position()));
            SetMasterThresholdValue(LbMasterThVal->value());
            BtnSetMasterThClick();
        };
        p.YThreshold->OnChange = p.XThreshold->OnChange;
        p.DotBuffer = std::make_unique<TDotBuffer>();
        p.IsHistogram = n == 2 || n == 4 || n == 5 || n == 7;
        p.Markers.assign(10, QString());
        auto* box = new TResultsBox(n, PAppClient);
        box->OnCloseClicked = [this](int plot) { CloseResultsBox(plot); };
        box->OnPlaceChanged = [this](int plot) {
            const QWidget* b = Plots[plot].ResultsBox;
            if (EngineHandle)
                // The engine's last two places hold height, then width.
                Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, plot - 1, 1, b->x(), b->y(), b->height(), b->width());
        };
        p.ResultsBox = box;
        p.ResultsBox->hide();
        if (p.IsHistogram)
            for (int j = 0; j < kBinCount; ++j)
                p.Curve->Data().AddPoint(false, false, kPlainColour, 4.0L * j / kBinCount, 0);
    }
}

void TAEightPlotForm::BuildMenus()
{
    pmChannelSelector = new QMenu(this);
    pmChannelSelector->setObjectName(QStringLiteral("pmChannelSelector"));
    for (int i = 1; i <= 20; ++i)
    {
        QAction* item = pmChannelSelector->addAction(QStringLiteral("Param%1").arg(i));
        item->setObjectName(QStringLiteral("Param%1").arg(i));
        item->setData(0);
        connect(item, &QAction::triggered, this, [this, item] {
            SetPlotAxisParameter(AxisPlot, item->data().toInt(), true, ChannelMenuAxis);
        });
        ChannelMenuItems.push_back(item);
    }
    pmPlotActionMenu = new QMenu(this);
    pmPlotActionMenu->setObjectName(QStringLiteral("pmPlotActionMenu"));
    std::map<QString, QMenu*> parents;
    std::map<QString, int> positions;
    for (const TPlotMenuItem& entry : PlotMenuItems())
    {
        const QString path = CText(entry.path);
        if (path == QLatin1String("-"))
        {
            PlotMenuActions.push_back(pmPlotActionMenu->addSeparator());
            continue;
        }
        const int slash = path.indexOf(QLatin1Char('/'));
        QMenu* menu = pmPlotActionMenu;
        QString caption = path;
        if (slash > 0)
        {
            const QString parent = path.left(slash);
            caption = path.mid(slash + 1);
            QMenu*& sub = parents[parent];
            if (!sub)
                sub = pmPlotActionMenu->addMenu(parent);
            menu = sub;
        }
        QAction* action = menu->addAction(caption);
        // Named by its path, letters and digits only ("AddMarkersRectangularMarker"), for scripts.
        action->setObjectName(QString(path).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))));
        const int position = slash > 0 ? positions[path.left(slash)]++ : 0;
        action->setData(entry.tag);
        connect(action, &QAction::triggered, this, [this, entry, position] {
            OnPlotActionMenuClicked(pmPlotActionMenu->property("plot").toInt(), entry.tag, position);
        });
        PlotMenuActions.push_back(action);
    }
    // The gates' submenus gain one item per gate whenever the gates change.
    ApplyGatesMenu = parents[QStringLiteral("Apply Gates")];
    BackGateMenu = parents[QStringLiteral("Display Backgate")];
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle

void TAEightPlotForm::FormShow()
{
    TADAQFormDevice::FormShow();
}

void TAEightPlotForm::showEvent(QShowEvent* event)
{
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

// ---------------------------------------------------------------------------------------------------------
// Instrument settings

void TAEightPlotForm::PMTrackChange(int pmt)
{
    const int p = PMTrack[pmt]->Position();
    LbPMAd[pmt]->setText(GainFactorText(p));
    lbGainPM[pmt]->setText(GainFactorText(p));
    if (!Driver() || !Core().ZarvoRunDriver_SetPMGain)
        return;
    const int32_t status = Core().ZarvoRunDriver_SetPMGain(Driver(), pmt - 1, p);
    if (status != 0)
    {
        // The instrument keeps what it had: show that, not the refused position.
        int32_t gain = 0;
        if (Core().ZarvoRunDriver_GetPMGain(Driver(), pmt - 1, &gain) == 0)
        {
            PMTrack[pmt]->SetPositionQuietly(gain);
            LbPMAd[pmt]->setText(GainFactorText(gain));
            lbGainPM[pmt]->setText(GainFactorText(gain));
        }
        WarnRefused(QStringLiteral("PM%1 gain %2").arg(pmt).arg(p), status);
        return;
    }
    if (Adjusting)
        SettingsChanged();
}

void TAEightPlotForm::OnFSCFineTrackChange()
{
    const int p = FSCFineCtrlTrack->Position();
    const QString text = GainFactorText(p);
    LbFSCGain->setText(text);
    lbGainFSC->setText(text);
    LPDGainText->setText(QStringLiteral("FSC Gain: ") + text);
    if (!Driver())
        return;
    const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, p);
    if (status != 0)
    {
        int32_t g = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
        {
            FSCFineCtrlTrack->SetPositionQuietly(g);
            LbFSCGain->setText(GainFactorText(g));
            lbGainFSC->setText(GainFactorText(g));
            LPDGainText->setText(QStringLiteral("FSC Gain: ") + GainFactorText(g));
        }
        WarnRefused(QStringLiteral("FSC gain %1").arg(p), status);
        return;
    }
    if (Adjusting)
        SettingsChanged();
}

void TAEightPlotForm::OnFSCFineTrackScroll(int code, int position)
{
    if ((code == TTrackBar::scTop || code == TTrackBar::scBottom || code == TTrackBar::scEndScroll) && EngineHandle &&
        Driver())
        Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, position);
}

void TAEightPlotForm::OnGainTrackMouseDown(int x, int y)
{
    FineGainMouseX = x;
    FineGainMouseY = y;
}

void TAEightPlotForm::OnGainTrackMouseUp(int x, int y)
{
    if (x != FineGainMouseX || y != FineGainMouseY)
        return;
    const int position = FineGainPositionForClick(y);
    if (position != FSCFineCtrlTrack->Position())
        FSCFineCtrlTrack->SetPosition(position);
}

void TAEightPlotForm::OnCBLowSensitivityClicked(int pmt)
{
    const int channel = PmtControls()[pmt - 1].calibrationChannel;
    const bool checked = cbLowSensitivity[pmt]->isChecked();
    if (channel == 4)
    {
        Vcl::SetCheckedQuietly(*cbLowSensitivity[5], checked);
        Vcl::SetCheckedQuietly(*cbLowSensitivity[7], checked);
    }
    const long voltage = ResetPMTVoltage(channel, checked);
    if (voltage != 0 && spnPMTGain[channel + 1])
        Vcl::SetValue(*spnPMTGain[channel + 1], int(voltage));
    const QString mark = checked ? QStringLiteral("Yes") : QStringLiteral("No");
    LHPM[channel + 1]->setText(mark);
    if (channel == 4)
        LHPM[7]->setText(mark);
}

void TAEightPlotForm::OnPMTGainSpinChanged(int pmt)
{
    QSpinBox* spin = spnPMTGain[pmt];
    const std::optional<int> v = TypedVoltage(spin->value());
    if (!v)
        return;
    if (*v != spin->value())
    {
        Vcl::SetValueQuietly(*spin, *v);
    }
    const int channel = pmt - 1;
    int shown = *v;
    if (Driver())
    {
        const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPMHighVoltage(Driver(), channel, *v);
        if (status != 0)
        {
            int32_t current = 0;
            if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), channel, &current) == 0)
            {
                shown = current;
                Vcl::SetValueQuietly(*spin, current);
            }
            WarnRefused(QStringLiteral("PM%1 voltage %2").arg(pmt).arg(*v), status);
        }
    }
    Vcl::SetValueQuietly(*PMDisplay[pmt], shown);
    if (channel == 4)
        Vcl::SetValueQuietly(*PMDisplay[7], shown);
    if (Adjusting && shown == *v)
        SettingsChanged();
}

void TAEightPlotForm::OnPMTSpinEnter(int pmt)
{
    int32_t v = 0;
    if (Driver() && Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), pmt - 1, &v) == 0)
        Vcl::SetValueQuietly(*spnPMTGain[pmt], v);
}

void TAEightPlotForm::OnPMTSpinExit(int pmt)
{
    QSpinBox* spin = spnPMTGain[pmt];
    const int value = spin->text().trimmed().isEmpty() ? 0 : spin->value();
    if (value >= 250 && value <= 999)
        return;
    int32_t v = 0;
    if (Driver() && Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), pmt - 1, &v) == 0)
        Vcl::SetValueQuietly(*spin, v);
}

void TAEightPlotForm::LoadInstrumentSettings()
{
    TADAQFormDevice::LoadInstrumentSettings();
    if (!Driver())
        return;
    int32_t g = 0;
    if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
    {
        lbGainFSC->setText(GainFactorText(g));
        LPDGainText->setText(QStringLiteral("FSC Gain: ") + GainFactorText(g));
        FSCFineCtrlTrack->SetPositionQuietly(g);
    }
    for (int c = 0; c < kPmtCount; ++c)
    {
        int32_t v = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) != 0)
            continue;
        Vcl::SetValueQuietly(*PMDisplay[c + 1], v);
        if (spnPMTGain.size() > size_t(c + 1) && c < 6 && spnPMTGain[c + 1])
            Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
    }
    for (int c : GainReadOrder())
    {
        // A photomultiplier the instrument lacks has no gain to show or send.
        int32_t gain = 0;
        if (Core().ZarvoRunDriver_GetPMGain(Driver(), c, &gain) != 0)
            continue;
        // Through the bar's change: the gain goes to the driver again, as the original's window did.
        PMTrack[c + 1]->SetPosition(gain);
        lbGainPM[c + 1]->setText(GainFactorText(gain));
    }
}

void TAEightPlotForm::ShowInstrumentSettings()
{
    TADAQFormDevice::ShowInstrumentSettings();
    if (!EngineHandle)
        return;
    for (int c = 0; c < kPmtCount; ++c)
    {
        const bool high = IsHighCalibrationVoltageSet(c);
        Vcl::SetCheckedQuietly(*cbLowSensitivity[c + 1], high);
        LHPM[c + 1]->setText(high ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    if (Driver())
    {
        for (int c = 0; c < kPmtCount; ++c)
        {
            int32_t v = 0;
            if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) != 0)
                continue;
            Vcl::SetValueQuietly(*PMDisplay[c + 1], v);
            if (c < 6 && spnPMTGain[c + 1])
                Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
        }
        int32_t g = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
        {
            const QString text = InstrumentType == 7 ? GainFactorText(g) : StepGainFactorText(g);
            FSCFineCtrlTrack->SetPositionQuietly(g);
            LPDGainText->setText(QStringLiteral("FSC Gain: ") + text);
            lbGainFSC->setText(text);
            LbFSCGain->setText(text);
        }
    }
    GainPanel->setVisible(InstrumentType == 7);
    mDilution = Core().ZarvoAssayEngine_GetDilutionFactor(EngineHandle);
    mVolume = Core().ZarvoAssayEngine_GetOriginalVolume(EngineHandle);
    EDilution->setText(FormatAmount(mDilution));
    ETotalVolume->setText(FormatAmount(mVolume));
    if (Driver())
        for (int c : GainReadOrder())
        {
            int32_t gain = 0;
            if (Core().ZarvoRunDriver_GetPMGain(Driver(), c, &gain) != 0)
                continue;
            PMTrack[c + 1]->SetPosition(gain);
            lbGainPM[c + 1]->setText(GainFactorText(gain));
        }
    const int rate = StoredRefreshRate();
    if (rate >= 0 && rate < CBAcqMode->count())
        Vcl::SetItemIndexQuietly(*CBAcqMode, rate);
}

void TAEightPlotForm::ShowGainsAndVoltages()
{
    if (!Driver())
        return;
    int32_t g = 0;
    if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
    {
        LPDGainText->setText(QStringLiteral("FSC Gain: ") + GainFactorText(g));
        LbFSCGain->setText(GainFactorText(g));
        lbGainFSC->setText(GainFactorText(g));
    }
    for (int c = 0; c < 6; ++c)
    {
        int32_t v = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) != 0)
            continue;
        Vcl::SetValueQuietly(*PMDisplay[c + 1], v);
        Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
    }
    for (int c : GainReadOrder())
    {
        int32_t gain = 0;
        if (Core().ZarvoRunDriver_GetPMGain(Driver(), c, &gain) != 0)
            continue;
        PMTrack[c + 1]->SetPositionQuietly(gain);
        LbPMAd[c + 1]->setText(GainFactorText(gain));
        lbGainPM[c + 1]->setText(GainFactorText(gain));
    }
}

void TAEightPlotForm::SetupCompensationPanel()
{
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        LbCompTrackVal[k]->hide();
        CompTrackBar[k]->hide();
        LbCompTrackHead[k]->hide();
        LbCompTrackPMT[k]->hide();
        CompensationPairs[k] = {-1, -1};
        CompensationGroup->button(k - 1)->setEnabled(false);
    }
    const TCompensationLayout layout = CompensationLayout(ChannelCount);
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        const bool shown = layout.slotShown[k - 1];
        LbCompTrackVal[k]->setVisible(shown);
        CompTrackBar[k]->setVisible(shown);
        LbCompTrackHead[k]->setVisible(shown);
        LbCompTrackPMT[k]->setVisible(shown);
        CompensationGroup->button(k - 1)->setEnabled(layout.itemEnabled[k - 1]);
    }
    if (layout.selected >= 0)
    {
        CompensationGroup->button(layout.selected)->setChecked(true);
        OnRGCompensationChannelChanged(layout.selected);
    }
}

void TAEightPlotForm::OnRGCompensationChannelChanged(int item)
{
    const int column = CompensationColumn(ChannelCount, item);
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        if (!CompTrackBar[k]->isVisibleTo(grpCompensation3))
            continue;
        const bool chosen = k == item + 1;
        CompensationPairs[k] = chosen ? std::array<int, 2>{-1, -1}
                                      : std::array<int, 2>{CompensationRow(ChannelCount, k - 1), column};
        for (QWidget* w : {static_cast<QWidget*>(CompTrackBar[k]), static_cast<QWidget*>(LbCompTrackHead[k]),
                           static_cast<QWidget*>(LbCompTrackVal[k]), static_cast<QWidget*>(LbCompTrackPMT[k])})
            w->setEnabled(!chosen);
        if (chosen)
            CompTrackBar[k]->SetPosition(0);
    }
    ShowCompensationValues();
}

void TAEightPlotForm::ShowCompensationValues()
{
    if (!EngineHandle)
        return;
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        const auto [row, column] = CompensationPairs[k];
        if (row < 0 || column < 0)
            continue;
        const float element = Core().ZarvoAssayEngine_GetColorCorrectionMatrixElement(EngineHandle, row, column);
        const double c = double(Vcl::Round(double(element) * -1000.0));
        CompTrackBar[k]->SetPosition(int(Vcl::Trunc(c * 10)));
        LbCompTrackVal[k]->setText(Vcl::Format(QStringLiteral("%2.1f"), {c / 10.0}));
    }
}

void TAEightPlotForm::OnPMCompTrackBarChanged(int slot)
{
    const int a = CompTrackBar[slot]->Position() / 10;
    if (grpCompensation3->isVisibleTo(GBAdjust) || true)
        LbCompTrackVal[slot]->setText(CompensationText(CompTrackBar[slot]->Position()));
    const auto [row, column] = CompensationPairs[slot];
    if (!Adjusting || !EngineHandle || row < 0 || column < 0)
        return;
    Core().ZarvoAssayEngine_SetColorCorrectionMatrixElement(EngineHandle, row, column, -float(a) / 1000.0f);
    Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
}

void TAEightPlotForm::OnAdjustSettingsTabChanged(int tab)
{
    grpGainsVoltages->setVisible(tab == 0);
    grpCompensation3->setVisible(!TwelveBars && tab == 1);
    if (TwelveBars)
    {
        grpCompensation1->setVisible(tab == 1);
        grpCompensation2->setVisible(tab == 2);
    }
}

void TAEightPlotForm::RGFlowrateChange(int item)
{
    if (!Adjusting || !RGFlowrate->isEnabled() || item < 0 || item > 3)
        return;
    const int cutOff = FlowCutOffs()[item];
    Vcl::SetItemIndexQuietly(*CBUpsamplingCutOff, cutOff);
    if (cbUpsamplingFilter->isChecked())
        Core().ZarvoAssayEngine_SetUpsamplingCutoffFrequency(EngineHandle, cutOff);
    Core().ZarvoAssayEngine_SetCapillaryRunSpeed(EngineHandle, FlowSpeeds()[item]);
    SettingsChanged();
}

void TAEightPlotForm::OnCBRefreshRateChanged(bool bySender)
{
    const int index = CBAcqMode->currentIndex();
    if (index < 0 || index >= int(RefreshCounts().size()))
        return;
    RefreshEventCount = RefreshCounts()[index];
    StoreRefreshRate(index);
    if (bySender && EngineHandle)
        Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
    ClearDotBuffers();
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (RefreshEventCount > 0)
            p.DotBuffer->SetCapacity(RefreshEventCount);
        if (!p.IsHistogram)
        {
            p.Curve->MaxDatas = RefreshEventCount;
            p.Curve->Data().Clear();
        }
    }
}

void TAEightPlotForm::OnMinADReadingCntScroll(int code, int position)
{
    if (code != TTrackBar::scTop && code != TTrackBar::scBottom && code != TTrackBar::scEndScroll)
        return;
    ClearResults();
    ResetPlots();
    if (EngineHandle && EightPlot2011().SetMinConsecutiveSamples)
        EightPlot2011().SetMinConsecutiveSamples(EngineHandle, position);
}

int TAEightPlotForm::GetSelectedChannel(bool areaWidthList) const
{
    const QString text = areaWidthList ? CbAreaWidthParam->currentText() : CbMasterCh->currentText();
    for (int i = 0; i <= ChannelCount && i < int(ChannelNames.size()); ++i)
        if (!text.isEmpty() && ChannelNames[i] == text)
            return i;
    return areaWidthList ? -1 : 0;
}

void TAEightPlotForm::OnCountScaleChanged(int n, int value)
{
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    const long double previous = p.AxeY->LinMax;
    p.AxeY->LinMax = value;
    p.AxeY->SetMax(value);
    // The histogram markers' bars keep their height relative to the scale.
    if (previous > 0)
        for (int i = 0; i < p.Graph->CursorCount(); ++i)
            if (auto* bar = dynamic_cast<TKrelLineCursorEx*>(p.Graph->GetCursor(i)))
                bar->SetPosY(value * bar->PosY() / previous);
    p.BasePlot->RedrawAll();
}

void TAEightPlotForm::OnScaleTrackChange(bool width)
{
    const int value = (width ? WidthTrack : AreaTrack)->Position();
    const QString text = QString::number(value);
    (width ? LbWidth : LbArea)->setText(text);
    (width ? LbWidthScale : LbAreaScale)->setText(text);
    if (!Adjusting || !EngineHandle)
        return;
    if (width)
        Core().ZarvoAssayEngine_SetWidthScale(EngineHandle, value);
    else
        Core().ZarvoAssayEngine_SetAreaScale(EngineHandle, value);
    Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
}

void TAEightPlotForm::OnCBAreaWidthParameterChanged()
{
    if (!Adjusting || !EngineHandle)
        return;
    SettingsChanged();
    ZarvoCoreTable::Functions& core = Core();
    if (core.ZarvoAssayEngine_SetChannelForAreaWidthCalc(EngineHandle, GetSelectedChannel(true)) != 0)
        return;
    SetBusy(true);
    // The engine's parameter list changed: a plot that showed an area or width parameter, or one that is
    // gone, is set up again (a parameter that is gone falls back to the plot's saved one).
    LoadParameterInfo();
    FillChannelMenu();
    auto areaOrWidth = [this](int parameter) {
        return ValidParameter(parameter) && (ParamInfo[size_t(parameter)].Kind == 2 || ParamInfo[size_t(parameter)].Kind == 3);
    };
    uint16_t mask = 0;
    for (int i = 0; i < kPlotCount; ++i)
    {
        TPlotStructure& p = Plots[i + 1];
        int32_t x = 0, y = 0;
        core.ZarvoAssayEngine_GetDotplotParams(EngineHandle, i, &x, &y);
        bool marked = areaOrWidth(x) || areaOrWidth(y);
        for (auto [value, saved] : {std::pair<int32_t*, int>{&x, p.SavedXParam}, std::pair<int32_t*, int>{&y, p.SavedYParam}})
            if (!ValidParameter(*value))
            {
                *value = saved;
                marked = true;
            }
        if (marked)
        {
            uint16_t changed = 0;
            core.ZarvoAssayEngine_SetDotplotParams(EngineHandle, i, x, y, &changed);
            mask |= changed;
            if (!p.IsHistogram)
            {
                p.Curve->Data().Clear();
                p.XParam = x;
                p.YParam = y;
                SetupAxis(*p.AxeX, x);
                SetupAxis(*p.AxeY, y);
                mask |= uint16_t(1u << i);
            }
        }
        int32_t h = 0;
        core.ZarvoAssayEngine_GetHistoParam(EngineHandle, i, &h);
        marked = areaOrWidth(h);
        if (!ValidParameter(h))
        {
            h = p.SavedXParam;
            marked = true;
        }
        if (marked)
        {
            uint16_t changed = 0;
            core.ZarvoAssayEngine_SetHistoParam(EngineHandle, i, h, &changed);
            mask |= changed;
            if (p.IsHistogram)
            {
                p.XParam = h;
                SetupAxis(*p.AxeX, h);
                mask |= uint16_t(1u << i);
            }
        }
    }
    SetAxisTitles();
    UpdateThresholdCursors();
    if (mask)
        RefreshPlotsByMask(mask);
    SetBusy(false);
}

void TAEightPlotForm::ApplyMasterChannel(int channel)
{
    if (EngineHandle)
    {
        const int32_t status = Core().ZarvoEventDetection_SetMasterChannel(EngineHandle, channel);
        if (status != 0)
        {
            const int current = Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle);
            WarnRefused(QStringLiteral("Threshold channel %1").arg(channel), status);
            channel = current;
            if (channel >= 0 && channel < int(ChannelNames.size()))
                Vcl::SetItemIndexQuietly(*CbMasterCh, CbMasterCh->findText(ChannelNames[channel]));
        }
    }
    SetMasterChannel(channel);
    UpdateThresholdCursors();
    ShowThresholdChannelLabel();
    BtnSetMasterThClick();
}

void TAEightPlotForm::BtnSetMasterThClick()
{
    const int value = LbMasterThVal->value();
    if (EngineHandle)
    {
        const int32_t status = Core().ZarvoEventDetection_SetMasterThreshold(EngineHandle, int16_t(value));
        if (status != 0)
        {
            const int current = Core().ZarvoAssayEngine_GetMasterThreashold(EngineHandle);
            WarnRefused(QStringLiteral("Threshold %1").arg(value), status);
            LbMasterThVal->setValue(current);
            SetMasterThresholdValue(current);
            UpdateThresholdCursors();
            return;
        }
    }
    SetMasterThresholdValue(value);
    UpdateThresholdCursors();
    if (Adjusting)
        SettingsChanged();
}

void TAEightPlotForm::OnCbMasterThChange()
{
    if (!Adjusting)
        return;
    ApplyMasterChannel(GetSelectedChannel(false));
    if (LThFSC)
        LThFSC->setText(CbMasterCh->currentText());
    LbMasterThVal->setValue(CbMasterCh->currentText() == QLatin1String("FSC") ? 100 : 10);
    BtnSetMasterThClick();
}

void TAEightPlotForm::OnThresHoldValChanged()
{
    int value = SPDG->value();
    if (value <= 0)
        value = 1;
    LbMasterThVal->setValue(value);
    BtnSetMasterThClick();
}

void TAEightPlotForm::UpdateCountGateName()
{
    CountGateName = CbCountGate->currentIndex() <= 0 ? QString() : CbCountGate->currentText();
}

void TAEightPlotForm::ApplyAcquisitionSettings()
{
    UpdateCountGateName();
    if (!EngineHandle)
        return;
    const QByteArray gate = CountGateName.toLatin1();
    Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, LPeakNb ? LPeakNb->value() : 0, gate.constData());
    if (!CountGateName.isEmpty())
        Core().Zarvo13_SetGateState(EngineHandle, gate.constData(), true);
}

void TAEightPlotForm::EDilutionChange()
{
    const double value = LimitedAmount(EDilution->text(), kDilutionMin, kDilutionMax, mDilution);
    mDilution = value;
    EDilution->setText(FormatAmount(value));
    if (EngineHandle && std::fabs(value - Core().ZarvoAssayEngine_GetDilutionFactor(EngineHandle)) >= 0.01)
        Core().ZarvoAssayEngine_SetDilutionFactor(EngineHandle, float(value));
    UpdateDisplays();
}

void TAEightPlotForm::ETotalVolumeChange()
{
    const double value = LimitedAmount(ETotalVolume->text(), kVolumeMin, kVolumeMax, mVolume);
    mVolume = value;
    ETotalVolume->setText(FormatAmount(value));
    if (EngineHandle && std::fabs(value - Core().ZarvoAssayEngine_GetOriginalVolume(EngineHandle)) >= 0.01)
        Core().ZarvoAssayEngine_SetOriginalVolume(EngineHandle, float(value));
}

void TAEightPlotForm::StoreSampleInfo()
{
    if (EngineHandle)
    {
        const double dilution = LimitedAmount(EDilution->text(), kDilutionMin, kDilutionMax, mDilution);
        const double volume = LimitedAmount(ETotalVolume->text(), kVolumeMin, kVolumeMax, mVolume);
        Core().ZarvoAssayEngine_SetDilutionFactor(EngineHandle, float(dilution));
        Core().ZarvoAssayEngine_SetOriginalVolume(EngineHandle, float(volume));
    }
    TADAQFormDevice::StoreSampleInfo();
}

void TAEightPlotForm::EnableAnalysisControls(bool enable)
{
    TADAQFormDevice::EnableAnalysisControls(enable);
    FSCFineCtrlTrack->setEnabled(enable);
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
    {
        PMTrack[pmt]->setEnabled(enable);
        cbLowSensitivity[pmt]->setEnabled(enable);
        if (pmt <= 6 && spnPMTGain[pmt])
            spnPMTGain[pmt]->setEnabled(enable);
    }
    EDilution->setEnabled(enable);
    ETotalVolume->setEnabled(enable);
    RGFlowrate->setEnabled(enable);
    AreaTrack->setEnabled(enable);
    WidthTrack->setEnabled(enable);
    for (QAction* item : ChannelMenuItems)
        item->setEnabled(enable);
    const bool adjusting = enable && Adjusting;
    CbMasterCh->setEnabled(adjusting);
    CbAreaWidthParam->setEnabled(adjusting);
    LbMasterThVal->setEnabled(adjusting);
    BtnSetMasterCh->setEnabled(adjusting);
    CbCountGate->setEnabled(adjusting);
    SetPlotCursorsActive(enable);
}

void TAEightPlotForm::SetAdjustMode(bool on)
{
    TADAQFormDevice::SetAdjustMode(on);
    for (int n = 1; n <= kPlotCount; ++n)
    {
        Plots[n].XThreshold->SetActive(on);
        Plots[n].YThreshold->SetActive(on);
    }
    ApplyMasterChannel(GetSelectedChannel(false));
    if (LThFSC)
        LThFSC->setText(CbMasterCh->currentText());
    if (on)
    {
        GBAdjust->move(PAppClient->width() - GBAdjust->width() - 2, 305);
        GBAdjust->raise();
        GBAdjust->show();
        if (EngineHandle)
        {
            Core().ZarvoAssayEngine_SetUpSamplingFilter(EngineHandle, cbUpsamplingFilter->isChecked());
            if (cbUpsamplingFilter->isChecked())
                Core().ZarvoAssayEngine_SetUpsamplingCutoffFrequency(EngineHandle, CBUpsamplingCutOff->currentIndex());
        }
        if (Driver())
            for (int c = 0; c < 6; ++c)
            {
                int32_t v = 0;
                if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) == 0)
                    Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
            }
        OnCBRefreshRateChanged(false);
        ShowCompensationValues();
    }
    else
    {
        GBAdjust->hide();
        for (int n = 1; n <= kPlotCount; ++n)
            if (!Plots[n].IsHistogram)
                Plots[n].Curve->MaxDatas = 0;
        ResetPlots();
        ClearResults();
        ApplyAcquisitionSettings();
    }
    CbMasterCh->setEnabled(on);
    CbAreaWidthParam->setEnabled(on);
    LbMasterThVal->setEnabled(on);
    if (SPDG)
        SPDG->setEnabled(on);
    BtnSetMasterCh->setEnabled(on);
    EnableAnalysisControls(HasFullAccess());
}

void TAEightPlotForm::UpdateChannelBaseline()
{
    const bool stored = AnalysisMode && (AnalysisFileOpen || (SampleListBox && SampleListBox->count() > 0));
    for (int c = 0; c < 8; ++c)
    {
        QLineEdit* value = txtBaselineCh[size_t(c)];
        value->setText(QStringLiteral("0"));
        const QString& name = ChannelNames[size_t(c)];
        if (name.isEmpty())
        {
            LbChannel[size_t(c)]->setText(QStringLiteral(" - "));
            value->setEnabled(false);
            continue;
        }
        LbChannel[size_t(c)]->setText(name);
        value->setEnabled(true);
        if (stored || SettingsAdjusted)
            value->setText(QString::number(ChannelBaseline(c, stored)));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Parameters and channel names

bool TAEightPlotForm::LoadParameterInfo()
{
    if (!EngineHandle)
        return true;
    const int n = std::max(0, int(Core().ZarvoAssayEngine_GetNumParameters(EngineHandle)));
    LastParameterIndex = n - 1;
    // Sized by the engine's count: a build with more parameters than the original's 21 fits.
    ParamInfo.assign(size_t(n), TChannelParamInfo{});
    const TEightPlot2011Rows& rows = EightPlot2011();
    for (int b = 0; b < n; ++b)
    {
        char longName[129] = {};
        char shortName[129] = {};
        if (!rows.GetParameterName || rows.GetParameterName(EngineHandle, b, longName, 128, shortName, 128) != 0)
            continue;
        TChannelParamInfo& info = ParamInfo[size_t(b)];
        info.ShortName = QString::fromLatin1(shortName, int(qstrnlen(shortName, 128)));
        info.LongName = QString::fromLatin1(longName, int(qstrnlen(longName, 128)));
        int32_t channel = -1;
        info.Channel = Core().ZarvoAssayEngine_GetChannelForParam(EngineHandle, b, &channel) == 0 ? channel : -1;
        int32_t scale = 0, kind = 0;
        if (rows.GetParamType && rows.GetParamType(EngineHandle, b, &scale, &kind) == 0)
        {
            info.IsLog = scale == 0;
            info.Kind = int16_t(kind);
        }
    }
    return true;
}

void TAEightPlotForm::LoadChannelNames()
{
    for (QString& name : ChannelNames)
        name.clear();
    const int m = ChannelCount <= 3 ? 4 : ChannelCount;
    if (EngineHandle)
        for (int c = 0; c < m && c < int(ChannelNames.size()); ++c)
        {
            char buffer[11] = {};
            if (Core().ZarvoAssayEngine_GetChannelName(EngineHandle, c, buffer, 10) == 0)
                ChannelNames[size_t(c)] = QString::fromLatin1(buffer, int(qstrnlen(buffer, 10)));
        }
    CbMasterCh->clear();
    CbAreaWidthParam->clear();
    CbAreaWidthParam->addItem(QStringLiteral("None"));
    for (const QString& name : ChannelNames)
        if (!name.isEmpty())
        {
            CbMasterCh->addItem(name);
            CbAreaWidthParam->addItem(name);
        }
}

void TAEightPlotForm::FillChannelMenu()
{
    // One item per named parameter, however many the engine has.
    FillChannelMenuWith([](const TChannelParamInfo& info) { return !info.ShortName.isEmpty(); });
}

void TAEightPlotForm::FillChannelMenuWith(const std::function<bool(const TChannelParamInfo&)>& used,
                                          const std::function<void(QAction*, const TChannelParamInfo&)>& filled)
{
    size_t next = 0;
    for (int i = 0; i < int(ParamInfo.size()); ++i)
    {
        const TChannelParamInfo& info = ParamInfo[size_t(i)];
        if (!used(info))
            continue;
        if (next == ChannelMenuItems.size())
        {
            QAction* item = pmChannelSelector->addAction(QString());
            item->setObjectName(QStringLiteral("Param%1").arg(next + 1));
            connect(item, &QAction::triggered, this, [this, item] {
                SetPlotAxisParameter(AxisPlot, item->data().toInt(), true, ChannelMenuAxis);
            });
            ChannelMenuItems.push_back(item);
        }
        QAction* item = ChannelMenuItems[next++];
        item->setText(QString(info.LongName).replace(QLatin1Char('&'), QLatin1String("&&")));
        item->setData(i);
        item->setVisible(true);
        if (filled)
            filled(item, info);
    }
    for (; next < ChannelMenuItems.size(); ++next)
    {
        ChannelMenuItems[next]->setText(QStringLiteral("blank"));
        ChannelMenuItems[next]->setData(0);
        ChannelMenuItems[next]->setVisible(false);
    }
}

QString TAEightPlotForm::DisplayName(int parameter) const
{
    if (!ValidParameter(parameter))
        return QString();
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    QString name = info.LongName;
    const QString suffix = QLatin1Char('(') + info.ShortName + QLatin1Char(')');
    if (!info.ShortName.isEmpty() && name.trimmed().endsWith(suffix))
        name = name.trimmed().chopped(suffix.size());
    return name.trimmed();
}

void TAEightPlotForm::ShowThresholdChannelLabel()
{
    int32_t first = -1, second = -1;
    if (EngineHandle && EightPlot2011().GetParamsForChannel &&
        EightPlot2011().GetParamsForChannel(EngineHandle, MasterChannel, &first, &second) == 0 && ValidParameter(first))
        Label5->setText(DisplayName(first));
}

QString TAEightPlotForm::PlotParamTitle(int parameter) const
{
    if (!ValidParameter(parameter))
        return QString();
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    return info.Kind == 1 ? info.LongName + QStringLiteral(" (sec.)") : info.LongName;
}

void TAEightPlotForm::SetAxisTitles()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (!ValidParameter(p.XParam))
            p.XParam = p.SavedXParam;
        if (ValidParameter(p.XParam))
        {
            p.AxeX->SetTitre(PlotParamTitle(p.XParam));
            p.AxeX->SetLogarithmic(ParamInfo[size_t(p.XParam)].IsLog);
        }
        if (p.IsHistogram)
            continue;
        if (!ValidParameter(p.YParam))
            p.YParam = p.SavedYParam;
        if (ValidParameter(p.YParam))
        {
            p.AxeY->SetTitre(PlotParamTitle(p.YParam));
            p.AxeY->SetLogarithmic(ParamInfo[size_t(p.YParam)].IsLog);
        }
    }
}

void TAEightPlotForm::ShowPmtColumn(int pmt, bool shown)
{
    PMTrack[pmt]->setVisible(shown);
    LbPMAd[pmt]->setVisible(shown);
    PMDisplay[pmt]->setVisible(shown);
    // A channel the instrument lacks leaves no name or calibration box behind.
    LbPMHead[pmt]->setVisible(shown);
    cbLowSensitivity[pmt]->setVisible(shown);
}

int TAEightPlotForm::SetupChannels(int type)
{
    InstrumentType = type;
    const TInstrumentConfig config = InstrumentConfig(type);
    GainPanel->setVisible(config.gainPanel);
    ChannelCount = config.channelCount;
    if (config.ssc >= 0)
        HasSSCChannel = config.ssc == 1;
    const bool shown[] = {true, true, config.grn, config.sscControls, config.nir, config.red2Nir2, config.red2Nir2};
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
        ShowPmtColumn(pmt, shown[pmt - 1]);
    LoadChannelNames();
    LoadParameterInfo();
    FillChannelMenu();
    if (EngineHandle)
    {
        SetMasterChannel(Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle));
        SetMasterThresholdValue(Core().ZarvoAssayEngine_GetMasterThreashold(EngineHandle));
        char buffer[11] = {};
        if (Core().ZarvoAssayEngine_GetChannelName(EngineHandle, MasterChannel, buffer, 10) == 0)
        {
            const QString name = QString::fromLatin1(buffer);
            if (LThFSC)
                LThFSC->setText(name);
            Vcl::SetItemIndexQuietly(*CbMasterCh, CbMasterCh->findText(name));
        }
        Vcl::SetValueQuietly(*LbMasterThVal, std::max(1, MasterThreshold));
        ShowThresholdChannelLabel();
        const int areaWidth = Core().ZarvoAssayEngine_GetChannelForAreaWidthCalc(EngineHandle);
        if (areaWidth < 0 || areaWidth >= int(ChannelNames.size()))
            Vcl::SetItemIndexQuietly(*CbAreaWidthParam, 0);
        else
            Vcl::SetItemIndexQuietly(*CbAreaWidthParam, std::max(0, CbAreaWidthParam->findText(ChannelNames[size_t(areaWidth)])));
    }
    UpdateThresholdCursors();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Plots

TPlotLayout TAEightPlotForm::CurrentLayout() const
{
    const bool leftHidden = PApplications && PAppClient->width() >= PApplications->width() - 54;
    // The plots keep clear of the 20 pixels the sliding group shows at the window's right edge.
    return FittedLayout(leftHidden ? WideLayout() : NarrowLayout(), PAppClient->width() - 20);
}

void TAEightPlotForm::ApplyPlotParams()
{
    if (!EngineHandle)
        return;
    uint16_t mask = 0;
    for (int n = 1; n <= kPlotCount; ++n)
    {
        const TDefaultPlot& row = DefaultPlots()[size_t(n - 1)];
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, row.type, &mask);
        Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, row.histoParam, &mask);
        Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, row.x, row.y, &mask);
        Plots[n].IsHistogram = row.histogram;
    }
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (WideScreen() || (n != 4 && n != 8))
            p.Minimised = false;
        else
        {
            p.Minimised = true;
            p.StatsShown = false;
            p.ResultsBox->hide();
        }
        p.GroupBox->setVisible(!p.Minimised);
        if (p.IsHistogram)
            ShowAsHistogram(n, false);
        else
            ShowAsDotPlot(n, false);
    }
    RedrawPlots(true);
}

void TAEightPlotForm::SetupAxis(TKrelAxes32& axis, int parameter)
{
    if (!ValidParameter(parameter))
        return;
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    axis.SetTitre(info.LongName);
    if (info.IsLog != axis.Logarithmic())
        axis.SetLogarithmic(info.IsLog);
    if (info.Kind == 1)
    {
        axis.LinMax = TimeScale;
        axis.SetMax(TimeScale);
    }
    else
    {
        axis.LinMax = LinearScale;
        axis.SetLogMax(10000);
        axis.SetMax(axis.GetMaxValue());
    }
}

void TAEightPlotForm::ShowAsDotPlot(int n, bool redraw)
{
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    uint16_t mask = 0;
    if (EngineHandle && Core().ZarvoAssayEngine_GetPlotType(EngineHandle, n - 1) != 1)
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 1, &mask);
    p.BasePlot->SetDecalGauche(10);
    p.BasePlot->SetDecalDroit(10);
    std::fill(p.Markers.begin(), p.Markers.end(), QString());
    p.MarkerCount = 0;
    p.Curve->Data().Clear();
    p.Curve->Fast = true;
    // Dots only: no line joins the events, which stay in their order (the oldest is the first dropped).
    p.Curve->PenCourbe.Style = Vcl::psClear;
    p.Curve->SetSortedX(false);
    p.Curve->Marker.Style = msSquare;
    p.Curve->Marker.Size = 1;
    p.Curve->Marker.Space = 1;
    p.BasePlot->SetAspectRatio(arSquare);
    p.AxeY->SetRotate(true);
    int32_t x = 0, y = 1;
    if (EngineHandle)
        Core().ZarvoAssayEngine_GetDotplotParams(EngineHandle, n - 1, &x, &y);
    p.XParam = x;
    p.YParam = y;
    SetupAxis(*p.AxeX, x);
    SetupAxis(*p.AxeY, y);
    p.IsHistogram = false;
    p.CountScale->hide();
    if (EngineHandle)
    {
        const int count = Core().ZarvoAssayEngine_GetNumMarkersInPlot(EngineHandle, n - 1);
        p.MarkerCount = std::max(0, count);
    }
    p.Curve->MaxDatas = Adjusting ? RefreshEventCount : 0;
    // The slots are rebuilt from the engine's markers of the plot's new kind.
    LoadPlotMarkers(n);
    UpdateThresholdCursors();
    p.BasePlot->RedrawAll();
    OnPlotResize(n);
    if (redraw)
    {
        if (mask)
            RefreshPlotsByMask(mask);
        else
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
    }
}

void TAEightPlotForm::ShowAsHistogram(int n, bool redraw)
{
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    uint16_t mask = 0;
    if (EngineHandle && Core().ZarvoAssayEngine_GetPlotType(EngineHandle, n - 1) != 2)
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 2, &mask);
    p.BasePlot->SetDecalGauche(0);
    p.BasePlot->SetDecalDroit(7);
    std::fill(p.Markers.begin(), p.Markers.end(), QString());
    p.MarkerCount = 0;
    p.Curve->MaxDatas = 0;
    p.Curve->Data().Clear();
    p.Curve->Fast = false;
    p.Curve->PenCourbe.Style = Vcl::psSolid;
    p.Curve->Marker.Style = msHisto;
    p.BasePlot->SetAspectRatio(arGoldenRatio);
    int32_t x = 0;
    if (EngineHandle)
        Core().ZarvoAssayEngine_GetHistoParam(EngineHandle, n - 1, &x);
    p.XParam = x;
    p.YParam = -10;
    SetupAxis(*p.AxeX, x);
    p.AxeY->SetTitre(QStringLiteral("Count"));
    if (p.AxeY->Logarithmic())
        p.AxeY->SetLogarithmic(false);
    p.AxeY->LinMax = p.CountScale->value();
    p.AxeY->SetMax(p.CountScale->value());
    p.IsHistogram = true;
    p.CountScale->show();
    p.BinnedEvents = 0;
    p.DotBuffer->Clear();
    const double w = BinWidth(p.AxeX->Logarithmic(), LinearScale);
    for (int j = 0; j < kBinCount; ++j)
    {
        p.Bins[size_t(j)] = TPlotBin{};
        p.Curve->Data().AddPoint(false, false, kPlainColour, j * w, 0);
    }
    if (EngineHandle)
    {
        for (int i = 0; i < int(p.Markers.size()); ++i)
        {
            char name[256] = {};
            if (Core().ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, i, name, 255) == 0)
                p.MarkerCount = i + 1;
        }
    }
    LoadPlotMarkers(n);
    UpdateThresholdCursors();
    p.BasePlot->RedrawAll();
    OnPlotResize(n);
    if (redraw)
    {
        if (mask)
            RefreshPlotsByMask(mask);
        else
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
    }
}

void TAEightPlotForm::SetPlotAxisParameter(int n, int parameter, bool redraw, int axis)
{
    if (n < 1 || n > kPlotCount || !ValidParameter(parameter) || (axis != 0 && axis != 1))
        return;
    SetBusy(true);
    TPlotStructure& p = Plots[n];
    TKrelAxes32& a = axis == 1 ? *p.AxeY : *p.AxeX;
    (axis == 1 ? p.YParam : p.XParam) = parameter;
    const long double before = a.GetMaxValue();
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    a.SetTitre(info.LongName);
    if (info.Kind == 1)
    {
        if (a.Logarithmic())
            a.SetLogarithmic(false);
        const int scale = EngineHandle ? Core().ZarvoAssayEngine_GetTimeScale(EngineHandle) : TimeScale;
        a.LinMax = scale;
        a.SetMax(scale);
        a.SetTitre(info.LongName + QStringLiteral(" (sec.)"));
    }
    else
    {
        a.LinMax = LinearScale;
        a.SetMax(a.GetMaxValue());
        if (a.Logarithmic() != info.IsLog)
            a.SetLogarithmic(info.IsLog);
    }
    uint16_t mask = 0;
    if (EngineHandle)
    {
        if (p.IsHistogram)
            Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, p.XParam, &mask);
        else
            Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, p.XParam, p.YParam, &mask);
        if (before > 0)
            mask |= ScaleMarkersOnAxis(n, axis, double(a.GetMaxValue() / before));
    }
    UpdateThresholdCursors();
    if (redraw)
    {
        if (mask)
            RefreshPlotsByMask(mask);
        else
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
    }
    SetBusy(false);
}

void TAEightPlotForm::UpdateThresholdCursors()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        const bool x = ValidParameter(p.XParam) && ParamInfo[size_t(p.XParam)].Channel == MasterChannel;
        p.XThreshold->SetVisible(x);
        if (x)
            p.XThreshold->SetPosition(LbMasterThVal->value());
        const bool y = !p.IsHistogram && ValidParameter(p.YParam) && ParamInfo[size_t(p.YParam)].Channel == MasterChannel;
        p.YThreshold->SetVisible(y);
        if (y)
            p.YThreshold->SetPosition(LbMasterThVal->value());
    }
}

int TAEightPlotForm::PlotEventCount(int plot) const
{
    if (plot < 1 || plot > kPlotCount)
        return 0;
    const TPlotStructure& p = Plots[plot];
    if (!p.IsHistogram)
        return p.Curve->Data().Count();
    int sum = 0;
    for (const TPlotBin& bin : p.Bins)
        sum += bin.Count;
    return sum;
}

void TAEightPlotForm::DrawEvents(int mode, int n)
{
    if (n < 1 || n > kPlotCount || !CbEnablePlotUpdate->isChecked())
        return;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    const bool full = mode != 0;
    // Every full draw ends with the plot's overlays, on each of its paths.
    struct TOverlaysAfter
    {
        TAEightPlotForm* form;
        int plot;
        bool full;
        ~TOverlaysAfter()
        {
            if (full)
                form->DrawOverlays(plot);
        }
    } overlaysAfter{this, n, full};
    const ZarvoHandle engine = EngineHandle;
    const int32_t N = engine ? core.Zarvo13_GetNumEvents(engine) : 0;
    const int X = p.XParam, Y = p.YParam, g = p.GateIndex;
    const bool markers = p.HasMarkers();
    // The names the engine is asked by, made once a draw rather than once an event.
    // Kept last to first, as they are asked, with the texts' addresses and the call taken once too.
    std::vector<QByteArray> markerNames;
    for (const QString& name : p.Markers)
        if (!name.isEmpty())
            markerNames.push_back(name.toLatin1());
    std::vector<const char*> askedNames;
    for (auto name = markerNames.rbegin(); name != markerNames.rend(); ++name)
        askedNames.push_back(name->constData());
    const auto evaluateMarker = core.ZarvoAssayEngine_EvaluateMarker;
    const int32_t enginePlot = n - 1;
    // The last marker holding the event gives its colour: asked from the last one back, the first that
    // holds it ends the search.
    auto markerColour = [&](int32_t e) {
        for (const char* name : askedNames)
        {
            const int32_t r = evaluateMarker(engine, enginePlot, e, name);
            if (r != kOutsideColour)
                return r;
        }
        return kOutsideColour;
    };
    // The events are read a block at a time, each value, bit and colour of a block with one call: the
    // engine is not asked several times an event.
    TEventBlock block;
    auto readBlock = [&](int32_t start, int32_t count, bool withY, bool withColours) {
        block.Read(core, engine, start, count, X, withY ? Y : -1, g, p.BackGateIndex);
        if (withColours)
            block.ReadColours(core, engine, enginePlot, start, count, askedNames);
    };
    auto blockColour = [&](int32_t i) {
        for (const std::vector<int32_t>& colours : block.colours)
            if (colours[size_t(i)] != kOutsideColour)
                return colours[size_t(i)];
        return kOutsideColour;
    };
    if (full)
    {
        p.Curve->Data().Clear();
        if (p.IsHistogram)
        {
            p.BinnedEvents = 0;
            for (TPlotBin& bin : p.Bins)
                bin = TPlotBin{};
            for (int j = 0; j < kBinCount; ++j)
                p.Curve->Data().AddPoint(false, false, kPlainColour, 4.0L * j / kBinCount, 0);
            p.DotBuffer->Clear();
        }
    }
    if (!p.IsHistogram)
    {
        if (ValidParameter(X) && ValidParameter(Y) && engine)
        {
            const bool thin = full && !IsProtocolRunning() && p.DotsPercent != 100;
            const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
            // The axes' ends are whole values or their decades: clamped in double, the points keep them exactly.
            const double maxX = logX ? std::log10((double)p.AxeX->GetMaxValue()) : double(p.AxeX->GetMaxValue());
            const double maxY = logY ? std::log10((double)p.AxeY->GetMaxValue()) : double(p.AxeY->GetMaxValue());
            TKrelCourbe32& curve = *p.Curve;
            if (full && curve.MaxDatas <= 0)
                curve.Data().Reserve(N - curve.Data().AddedCount);
            for (int32_t start = curve.Data().AddedCount; start < N; start += TEventBlock::kSize)
            {
                const int32_t count = std::min(TEventBlock::kSize, N - start);
                readBlock(start, count, true, markers);
                for (int32_t i = 0; i < count; ++i)
                {
                    if (thin && (start + i) % 100 >= p.DotsPercent)
                        continue;
                    if (!block.Passes(i))
                        continue;
                    // The back gate's colour covers the markers'.
                    const int32_t c = block.InBackGate(i) ? p.BackGateColor : (markers ? blockColour(i) : kPlainColour);
                    curve.AddPoint(logX, logY, c, std::min<double>(block.x[size_t(i)], maxX),
                                   std::min<double>(block.y[size_t(i)], maxY));
                }
            }
        }
        p.Curve->Data().AddedCount = N;
        if (full || (Adjusting && RefreshEventCount > 0))
            p.BasePlot->RedrawAll();
        else
            p.BasePlot->DrawNewPoints();
        return;
    }
    // Histogram.
    if (!ValidParameter(X) || !engine)
    {
        for (TPlotBin& bin : p.Bins)
            bin.Count = 0;
        for (int j = 0; j < p.Curve->Data().Count(); ++j)
            p.Curve->Data().SetY(j, 0);
        if (full)
            p.BasePlot->RedrawAll();
        return;
    }
    const double w = ParamInfo[size_t(X)].Kind == 1 ? core.ZarvoAssayEngine_GetTimeScale(engine) / double(kBinCount)
                                                    : BinWidth(p.AxeX->Logarithmic(), LinearScale);
    const bool overlay = !IsProtocolRunning() && core.ZarvoAssayEngine_IsOverlayEnabled(engine, n - 1);
    const int32_t base = kPlainColour;
    if (!markers || overlay)
    {
        for (TPlotBin& bin : p.Bins)
            bin.Color = base;
    }
    else
    {
        for (TPlotBin& bin : p.Bins)
            bin.Color = kOutsideColour;
        for (const QString& name : p.Markers)
        {
            if (name.isEmpty())
                continue;
            const QByteArray latin = name.toLatin1();
            int32_t colour = kOutsideColour;
            core.ZarvoAssayEngine_GetMarkerColor(engine, n - 1, latin.constData(), &colour);
            float lo = 0, hi = 0;
            core.ZarvoAssayEngine_GetHistogramMarkerPos(engine, n - 1, latin.constData(), &lo, &hi);
            const int from = std::clamp(BinOf(lo, w), 0, kBinCount - 1);
            const int to = std::clamp(BinOf(hi, w), 0, kBinCount - 1);
            for (int j = from; j <= to; ++j)
                p.Bins[size_t(j)].Color = colour;
        }
    }
    const bool windowed = Adjusting && RefreshEventCount > 0;
    const bool coloured = markers && !overlay;
    // A bin takes the colour of its last event: outside the refresh window only that event is asked.
    std::array<int32_t, kBinCount> lastEvent;
    lastEvent.fill(-1);
    for (int32_t start = p.BinnedEvents; start < N; start += TEventBlock::kSize)
    {
        const int32_t count = std::min(TEventBlock::kSize, N - start);
        readBlock(start, count, false, windowed && coloured);
        for (int32_t i = 0; i < count; ++i)
        {
            if (!block.Passes(i))
                continue;
            const int bin = BinOf(block.x[size_t(i)], w);
            if (bin < 0 || bin >= kBinCount)
                continue;
            ++p.Bins[size_t(bin)].Count;
            if (!windowed)
            {
                lastEvent[size_t(bin)] = start + i;
                continue;
            }
            const int32_t c = coloured ? blockColour(i) : base;
            p.Bins[size_t(bin)].Color = c;
            if (TDotBuffer::TDotNode* dropped = p.DotBuffer->AddDot(bin, 0, c))
                if (dropped->X >= 0 && dropped->X < kBinCount && p.Bins[size_t(dropped->X)].Count > 0)
                    --p.Bins[size_t(dropped->X)].Count;
        }
    }
    for (int j = 0; j < kBinCount; ++j)
        if (lastEvent[size_t(j)] >= 0)
            p.Bins[size_t(j)].Color = coloured ? markerColour(lastEvent[size_t(j)]) : base;
    if (N > 0)
        p.BinnedEvents = N;
    TDataXY& data = p.Curve->Data();
    for (int j = 0; j < kBinCount && j < data.Count(); ++j)
    {
        data.SetX(j, j * w);
        data.SetY(j, p.Bins[size_t(j)].Count);
        data.SetTag(j, p.Bins[size_t(j)].Color);
    }
    if (data.Count() > 0)
        p.BasePlot->RedrawAll();
}

void TAEightPlotForm::RedrawPlots(bool full)
{
    TReentry guard(mInRedraw);
    if (!guard.Entered())
    {
        // A sample loaded while the plots are drawn (messages run between them) is drawn in full once this
        // redraw is through: plots already done would otherwise keep what the load cleared.
        mRedrawAgain = mRedrawAgain || full;
        return;
    }
    // Messages run between the plots: a script step can tell the redraw is done by this property.
    MarkRedrawing(true);
    QPointer<TAEightPlotForm> self(this);
    bool fullPass = full;
    do
    {
        mRedrawAgain = false;
        if (fullPass)
            PAppClient->setUpdatesEnabled(false);
        for (int n = 1; n <= kPlotCount; ++n)
        {
            if (Plots[n].Minimised)
                continue;
            DrawEvents(fullPass ? 1 : 0, n);
            // Messages run between the plots of a full draw, but not inside the show: a step met there could
            // close the window the show is still building. The new events of a refresh are drawn at once, as
            // at the end of a sample inside the library's call-back.
            if (fullPass && ProcessMessages && !mShowing)
            {
                ProcessMessages();
                if (!self)
                {
                    guard.Forget();
                    return;
                }
            }
        }
        if (fullPass)
            PAppClient->setUpdatesEnabled(true);
        fullPass = true;
    } while (mRedrawAgain);
    MarkRedrawing(false);
}

void TAEightPlotForm::RefreshDuringRun()
{
    if (NextPlotToRefresh % 2 == 0)
        ShowFlowInfo();
    NextPlotToRefresh = (NextPlotToRefresh + 1) % kPlotCount;
    for (int plot = NextPlotToRefresh + 1; plot <= kPlotCount; ++plot)
        if (!Plots[plot].Minimised)
        {
            DrawEvents(0, plot);
            NextPlotToRefresh = plot - 1;
            return;
        }
    NextPlotToRefresh = kPlotCount - 1;
}

void TAEightPlotForm::ResetPlots()
{
    ClearDotBuffers();
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.BinnedEvents = 0;
        if (p.IsHistogram)
            for (int j = 0; j < p.Curve->Data().Count(); ++j)
                p.Curve->Data().SetY(j, 0);
        else
            p.Curve->Data().Clear();
        p.BasePlot->RedrawAll();
    }
}

void TAEightPlotForm::ClearDotBuffers()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        for (TPlotBin& bin : Plots[n].Bins)
            bin.Count = 0;
        if (Plots[n].DotBuffer)
            Plots[n].DotBuffer->Clear();
    }
}

void TAEightPlotForm::RefreshPlotsByMask(uint16_t mask)
{
    for (int n = 1; n <= kPlotCount; ++n)
        if ((mask & (1u << (n - 1))) && !Plots[n].Minimised)
        {
            DrawEvents(1, n);
            UpdateResultsBox(n, -1);
        }
}

void TAEightPlotForm::SetupPlots()
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        ClearPlotMarkers(n);
        p.BasePlot->RedrawAll();
        if (p.StatsShown)
        {
            p.ResultsBox->hide();
            if (EngineHandle)
                Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, n - 1, 0, 0, 0, 0, 0);
            p.StatsShown = false;
        }
        if (!EngineHandle)
            continue;
        uint16_t mask = 0;
        Core().ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, std::max(p.XParam, 0), std::max(p.YParam, 0), &mask);
        Core().ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, std::max(p.XParam, 0), &mask);
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, p.Minimised ? 0 : p.IsHistogram ? 2 : 1, &mask);
    }
    Vcl::SetItemIndexQuietly(*CbCountGate, 0);
    while (CbCountGate->count() > 1)
        CbCountGate->removeItem(1);
    CountGateName.clear();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, LPeakNb ? LPeakNb->value() : 0, "");
}

void TAEightPlotForm::OnPAppClientResize()
{
    const TPlotLayout& layout = CurrentLayout();
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.GroupBox->setGeometry(layout.lefts[size_t((n - 1) % 4)], n <= 4 ? 5 : 295, layout.width, kPlotHeight);
        p.BasePlot->setGeometry(0, 0, layout.width, kPlotHeight);
        OnPlotResize(n);
    }
    if (ZoomedPlot > 0)
        LayoutPlot(ZoomedPlot);
}

void TAEightPlotForm::OnPlotResize(int n)
{
    TPlotStructure& p = Plots[n];
    const Vcl::TRect r = p.BasePlot->PlotArea();
    p.ButtonPanel->move(r.Right - p.ButtonPanel->width(), std::max(0, r.Top - p.ButtonPanel->height() - 1));
    if (p.IsHistogram)
    {
        p.CountScale->move(r.Left, std::max(0, r.Top - p.CountScale->height() - 5));
        p.GatedByLabel->move(p.CountScale->x() + p.CountScale->width() + 5, std::max(0, r.Top - p.GatedByLabel->height() - 2));
    }
    else
        p.GatedByLabel->move(r.Left + 2, std::max(0, r.Top - p.GatedByLabel->height() - 2));
    // Clear of the plot's number, centred in the top 16 pixels: a label reaching up there ends before it
    // (a longer gate name wraps).
    constexpr int kCaptionBottom = 16;
    const int room = p.BasePlot->width() / 2 - 10 - p.GatedByLabel->x();
    p.GatedByLabel->setFixedWidth(p.GatedByLabel->y() < kCaptionBottom ? std::clamp(room, 40, 87) : 87);
}

void TAEightPlotForm::LayoutPlot(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    const TPlotLayout& layout = CurrentLayout();
    TPlotStructure& p = Plots[n];
    p.GroupBox->raise();
    p.GroupBox->setGeometry(ZoomLeft(layout, n, WideScreen()), kZoomTop, layout.zoomWidth, kZoomHeight);
    p.BasePlot->setGeometry(0, 0, layout.zoomWidth, kZoomHeight);
    OnPlotResize(n);
    p.BasePlot->RedrawAll();
    for (int k = 1; k <= kPlotCount; ++k)
        if (Plots[k].ResultsBox->isVisible())
            Plots[k].ResultsBox->raise();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetZoomState(EngineHandle, n - 1, true);
    ZoomedPlot = n;
    DrawEvents(1, n);
}

void TAEightPlotForm::RestorePlot(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    const TPlotLayout& layout = CurrentLayout();
    TPlotStructure& p = Plots[n];
    p.GroupBox->setGeometry(layout.lefts[size_t((n - 1) % 4)], n <= 4 ? 5 : 295, layout.width, kPlotHeight);
    p.BasePlot->setGeometry(0, 0, layout.width, kPlotHeight);
    OnPlotResize(n);
    p.BasePlot->RedrawAll();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetZoomState(EngineHandle, n - 1, false);
    ZoomedPlot = 0;
}

void TAEightPlotForm::SetPlotCursorsActive(bool active)
{
    CbCountGate->setEnabled(active && Adjusting);
    if (WorklistProtocol != 0 && IsProtocolRunning())
        active = active && (WorklistPaused || Adjusting);
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.GroupBox->setEnabled(active);
        p.BasePlot->setEnabled(active);
        for (int i = 0; i < p.Graph->CursorCount(); ++i)
            p.Graph->GetCursor(i)->SetActive(active);
        p.XThreshold->SetActive(active && Adjusting);
        p.YThreshold->SetActive(active && Adjusting);
    }
}

void TAEightPlotForm::SetPlotOff(int n)
{
    if (ZoomedPlot == n)
        RestorePlot(n);
    TPlotStructure& p = Plots[n];
    p.ResultsBox->hide();
    uint16_t mask = 0;
    if (EngineHandle)
    {
        Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, n - 1, 0, 0, 0, 0, 0);
        Core().ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 0, &mask);
    }
    p.StatsShown = false;
    p.Minimised = true;
    p.GroupBox->hide();
    RefreshPlotsByMask(mask);
}

void TAEightPlotForm::RestorePlotWindow(int n)
{
    SetBusy(true);
    TPlotStructure& p = Plots[n];
    p.Minimised = false;
    p.GroupBox->show();
    if (p.IsHistogram)
        ShowAsHistogram(n, true);
    else
        ShowAsDotPlot(n, true);
    DrawEvents(1, n);
    SetBusy(false);
}

void TAEightPlotForm::ShowResultsBoxes(bool show)
{
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (!show)
        {
            p.ResultsBox->hide();
            continue;
        }
        int32_t shown = 0, left = 0, top = 0, height = 0, width = 0;
        if (EngineHandle)
            // The engine's last two places hold height, then width.
            Core().ZarvoAssayEngine_GetStatSettings(EngineHandle, n - 1, &shown, &left, &top, &height, &width);
        if (p.Minimised && !WideScreen())
            shown = 0;
        p.StatsShown = shown != 0;
        if (p.StatsShown)
        {
            p.ResultsBox->setGeometry(left, top, StatBoxWidth(width), StatBoxHeight(height));
            p.ResultsBox->raise();
        }
        p.ResultsBox->setVisible(p.StatsShown);
    }
}

void TAEightPlotForm::OnAxisClicked(int plot, int axis)
{
    if (plot < 1 || plot > kPlotCount)
        return;
    AxisPlot = plot;
    ChannelMenuAxis = axis;
    pmChannelSelector->popup(QCursor::pos());
}

void TAEightPlotForm::OnPlotMenuPopup(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    TReentry guard(mInMenu);
    if (!guard.Entered())
        return;
    const TPlotStructure& p = Plots[n];
    int occupied = 0;
    bool quadrant = false;
    for (int i = 0; i < int(p.Markers.size()); ++i)
        if (!p.Markers[size_t(i)].isEmpty())
        {
            ++occupied;
            if (!p.IsHistogram && EngineHandle && Core().ZarvoAssayEngine_GetDotplotMarkerType(EngineHandle, n - 1, i) == 2)
                quadrant = true;
        }
    const auto& items = PlotMenuItems();
    for (size_t i = 0; i < items.size(); ++i)
    {
        QAction* a = PlotMenuActions[i];
        const QString path = CText(items[i].path);
        if (path == QLatin1String("Plot Type/DotPlot"))
            a->setEnabled(p.IsHistogram);
        else if (path == QLatin1String("Plot Type/Histogram"))
            a->setEnabled(!p.IsHistogram);
        else if (path == QLatin1String("Add Histogram Marker"))
        {
            a->setVisible(p.IsHistogram);
            a->setEnabled(occupied < 10);
        }
        else if (path.startsWith(QLatin1String("Add Markers/")))
        {
            a->setEnabled(!p.IsHistogram && occupied < 10 && (path != QLatin1String("Add Markers/QuadStat Marker") || !quadrant));
            if (QMenu* parent = qobject_cast<QMenu*>(a->parent()))
                parent->menuAction()->setVisible(!p.IsHistogram);
        }
        else if (path == QLatin1String("Edit Marker List"))
            a->setEnabled(occupied > 0);
        else if (path == QLatin1String("Overlay"))
            a->setEnabled(AnalysisMode && AnalysisFileOpen);
        else if (path == QLatin1String("Show Stats"))
            a->setEnabled(!p.StatsShown);
        else if (path == QLatin1String("Zoom"))
            a->setText(n == ZoomedPlot ? QStringLiteral("Normal Size Plot") : QStringLiteral("Zoom Plot"));
        else if (path.startsWith(QLatin1String("% Dots to Display/")))
        {
            a->setCheckable(true);
            const int position = int(i) - 16;
            if (position < 7)
                a->setChecked(DotsPercentValues()[size_t(position)] == p.DotsPercent);
            else
            {
                const bool custom = std::find(DotsPercentValues().begin(), DotsPercentValues().end(), p.DotsPercent) ==
                                    DotsPercentValues().end();
                a->setChecked(custom);
                a->setText(custom ? QStringLiteral("Custom (%1)").arg(p.DotsPercent) : QStringLiteral("Custom"));
            }
            if (QMenu* parent = qobject_cast<QMenu*>(a->parent()))
                parent->menuAction()->setEnabled(!p.IsHistogram);
        }
    }
}

void TAEightPlotForm::OnPlotActionMenuClicked(int n, int tag, int position)
{
    if (n < 1 || n > kPlotCount)
        return;
    TReentry guard(mInMenu);
    if (!guard.Entered())
        return;
    SetBusy(true);
    switch (tag)
    {
    case 1: ShowAsDotPlot(n, true); break;
    case 2: ShowAsHistogram(n, true); break;
    case 15:
    {
        // The copy names its plot and gate; the panel shows its number again afterwards.
        TPlotStructure& p = Plots[n];
        p.BasePlot->SetCaption(QStringLiteral("  Plot%1:  ").arg(n) + p.GatedByLabel->toolTip());
        CopyPlotToClipboard(*p.BasePlot);
        p.BasePlot->SetCaption(QString::number(n));
        break;
    }
    case 16: SetPlotOff(n); break;
    case 3: AddHistogramMarker(n, true); break;
    case 4: AddRectMarker(n, true); break;
    case 5: AddQuadStatMarker(n, true); break;
    case 6: AddOctagonalMarker(n, true); break;
    case 7: AddEllipseMarker(n, true); break;
    case 11: ShowPlotStats(n); break;
    case 18: ShowCSVTemplate(n); break;
    case 17: ShowGateList(0); break;
    case 8: ShowMarkerList(n); break;
    case 12: ShowOverlaySettings(n); break;
    case 9: ApplyPlotGate(n, QString()); break;
    case 10: ApplyPlotBackGate(n, QString()); break;
    case 13:
        if (position >= 0 && position < 7)
            Plots[n].DotsPercent = DotsPercentValues()[size_t(position)];
        DrawEvents(1, n);
        break;
    case 14:
        if (ZoomedPlot == n)
            RestorePlot(n);
        else
        {
            if (ZoomedPlot > 0)
                RestorePlot(ZoomedPlot);
            LayoutPlot(n);
        }
        break;
    default: break;
    }
    SetBusy(false);
}

QString TAEightPlotForm::ParameterShortName(int parameter) const
{
    return ValidParameter(parameter) ? ParamInfo[size_t(parameter)].ShortName : QString();
}

bool TAEightPlotForm::WritePlotDump(const QString& path) const
{
    QJsonArray plots;
    for (int n = 1; n <= kPlotCount; ++n)
    {
        const TPlotStructure& p = Plots[n];
        if (p.Minimised)
            continue;
        QJsonObject plot;
        plot[QStringLiteral("plot")] = n;
        plot[QStringLiteral("kind")] = p.IsHistogram ? QStringLiteral("histogram") : QStringLiteral("dot");
        plot[QStringLiteral("x")] = ParameterShortName(p.XParam);
        plot[QStringLiteral("log_x")] = p.AxeX->Logarithmic();
        plot[QStringLiteral("gate")] = p.GateIndex;
        plot[QStringLiteral("dots_percent")] = p.DotsPercent;
        QJsonObject colours;
        if (p.IsHistogram)
        {
            const bool time = ValidParameter(p.XParam) && ParamInfo[size_t(p.XParam)].Kind == 1;
            plot[QStringLiteral("bin_width")] =
                time && EngineHandle ? Core().ZarvoAssayEngine_GetTimeScale(EngineHandle) / double(kBinCount)
                                     : BinWidth(p.AxeX->Logarithmic(), LinearScale);
            // The bars as shown: the curve's 256 points.
            QJsonArray bins;
            int counted = 0;
            const TDataXY& data = p.Curve->Data();
            for (int j = 0; j < data.Count() && j < kBinCount; ++j)
            {
                const int count = int(data.GetY(j));
                bins.append(count);
                counted += count;
                if (count > 0)
                {
                    const QString key = QString::number(data.GetTag(j));
                    colours[key] = colours[key].toInt() + count;
                }
            }
            plot[QStringLiteral("bins")] = bins;
            plot[QStringLiteral("dots")] = counted;
        }
        else
        {
            plot[QStringLiteral("y")] = ParameterShortName(p.YParam);
            plot[QStringLiteral("log_y")] = p.AxeY->Logarithmic();
            const TDataXY& data = p.Curve->Data();
            for (int i = 0; i < data.Count(); ++i)
            {
                const QString key = QString::number(data.GetTag(i));
                colours[key] = colours[key].toInt() + 1;
            }
            plot[QStringLiteral("dots")] = data.Count();
        }
        plot[QStringLiteral("colours")] = colours;
        // The overlay samples drawn over the plot: their numbers and dots or bars.
        QJsonArray overlays;
        for (size_t k = 0; k < p.OverlayCurves.size(); ++k)
        {
            QJsonObject overlay;
            overlay[QStringLiteral("sample")] = p.OverlaySamples[k] + 1;
            const TDataXY& data = p.OverlayCurves[k]->Data();
            if (p.IsHistogram)
            {
                QJsonArray bins;
                for (int j = 0; j < data.Count(); ++j)
                    bins.append(int(data.GetY(j)));
                overlay[QStringLiteral("bins")] = bins;
            }
            else
                overlay[QStringLiteral("dots")] = data.Count();
            overlays.append(overlay);
        }
        plot[QStringLiteral("overlays")] = overlays;
        plots.append(plot);
    }
    QJsonObject dump;
    dump[QStringLiteral("events")] = EngineHandle ? Core().Zarvo13_GetNumEvents(EngineHandle) : 0;
    dump[QStringLiteral("linear_scale")] = LinearScale;
    dump[QStringLiteral("plots")] = plots;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(dump).toJson()) > 0;
}

void TAEightPlotForm::ShowGateLabel(int n, const QString& gate)
{
    QLabel* label = Plots[n].GatedByLabel;
    if (gate.isEmpty())
    {
        label->setText(QStringLiteral("Not Gated"));
        label->setToolTip(QStringLiteral("Not Gated"));
        return;
    }
    const QString text = QStringLiteral("Gated by: ") + gate;
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 2 * 87 - 8));
}

void TAEightPlotForm::UpdateAnalysisControls()
{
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
        mAnalysisControlsAgain = false;
        if (!LoadAnalysisControls())
        {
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
    Vcl::SetValueQuietly(*LbMasterThVal, std::max(1, MasterThreshold));
    ShowThresholdChannelLabel();
    LinearScale = core.ZarvoAssayEngine_GetLinearScale(EngineHandle);
    if (LinearScale <= 0)
        LinearScale = 10000;
    TimeScale = core.ZarvoAssayEngine_GetTimeScale(EngineHandle);
    const int areaWidth = core.ZarvoAssayEngine_GetChannelForAreaWidthCalc(EngineHandle);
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
        char name[256] = {}, definition[256] = {};
        if (core.ZarvoAssayEngine_GetGateNameAndDef(EngineHandle, g, name, 255, definition, 255) == 0)
            CbCountGate->addItem(QString::fromLatin1(name));
    }
    char counting[256] = {};
    CountGateName = core.ZarvoAssayEngine_GetCountingGateName(EngineHandle, counting, 255) > 0
                        ? QString::fromLatin1(counting)
                        : QString();
    const int listed = CountGateName.isEmpty() ? 0 : CbCountGate->findText(CountGateName);
    if (listed < 0)
        CountGateName.clear();
    Vcl::SetItemIndexQuietly(*CbCountGate, std::max(0, listed));
    FillChannelMenu();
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
        p.BackGateIndex = back[0] ? core.Zarvo13_FindGateNumber(EngineHandle, back) : -1;
        if (p.BackGateIndex >= 0)
            p.BackGateColor = core.ZarvoAssayEngine_GetGateColor(EngineHandle, back);
        const int type = narrowOff ? 0 : core.ZarvoAssayEngine_GetPlotType(EngineHandle, n - 1);
        if (type == 0)
        {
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
            mask |= uint16_t(1u << (n - 1));
        }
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
    LoadParameterInfo();
    FillChannelMenu();
    SetAxisTitles();
    ShowThresholdChannelLabel();
}

void TAEightPlotForm::UpdateToolButtons()
{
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
