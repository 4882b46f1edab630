// The eight-plot window's controls as it builds them: the settings tabs of the instrument, the eight plots
// and their menus.
#include "TAEightPlotForm.h"
#include "TAEightPlotFormShared.h"
#include "TResultsBox.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace EightPlot;
using namespace EightPlotForm;

// ---------------------------------------------------------------------------------------------------------
// Controls

void TAEightPlotForm::BuildSettingsControls()
{
    // Hands the same pointer back with its own type, because the parameter is auto*, so a control
    // can be created, named and stored in its member in one expression. A QWidget* result would
    // need a cast at each assignment.
    auto named = [](auto* widget, const QString& name) {
        widget->setObjectName(name);
        return widget;
    };
    // PAppClient becomes the parent, so it has to exist before this method runs. The group stays
    // hidden until other code shows it.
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
    // A QTabBar has no pages of its own. This group and grpCompensation3 therefore lie on the same
    // rectangle, and the second is hidden to match the first tab. OnAdjustSettingsTabChanged gets
    // the index of the tab chosen.
    grpGainsVoltages = named(new QGroupBox(GBAdjust), QStringLiteral("grpGainsVoltages"));
    grpGainsVoltages->setGeometry(2, 40, 246, 190);
    grpCompensation3 = named(new QGroupBox(GBAdjust), QStringLiteral("grpCompensation3"));
    grpCompensation3->setGeometry(2, 40, 246, 190);
    grpCompensation3->hide();
    connect(AdjustSettingsTabControl, &QTabBar::currentChanged, this, [this](int t) { OnAdjustSettingsTabChanged(t); });

    // The left panel's detection displays and options, each a group of the outlook bar.
    QWidget* detection = VSOutlookBar->AddGroup(QStringLiteral("VSDetection"), QStringLiteral("Detection Settings"));
    // The form layout shows its rows in the order of the addRow calls, not in the order the
    // widgets are created. GainPanel, for one, is created early but enters the form after the
    // voltage rows.
    auto* detectionForm = new QFormLayout(detection);
    detectionForm->setContentsMargins(6, 4, 6, 4);
    QWidget* left = VSOutlookBar->AddGroup(QStringLiteral("VSOptions"), QStringLiteral("Options"));
    auto* optionsForm = new QFormLayout(left);
    optionsForm->setContentsMargins(6, 4, 6, 4);
    GainPanel = named(new QWidget(detection), QStringLiteral("GainPanel"));
    // The labels in this panel are placed by hand, so without a layout it gives the form no size
    // hint. The minimum height keeps its row from collapsing.
    GainPanel->setMinimumHeight(8 * 16 + 4);
    const auto& rows = PmtControls();
    // PMTs count from 1 in the control arrays and from 0 in the table, hence rows[pmt - 1]. The
    // sliders stand 28 pixels apart: PMT 1 at x = 4, PMT 3 at 4 + 2 * 28 = 60. The heading, gain
    // text and check box use the same step, so a change of spacing has to be made in all of them.
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
    {
        const TPmtControl& row = rows[pmt - 1];
        TTrackBar* track = named(new TTrackBar(Qt::Vertical, grpGainsVoltages), CText(row.track));
        track->setRange(0, 160);
        track->setPageStep(16);
        track->SetFrequency(16);
        // The starting position 20 is also the number given to GainFactorText for the label above
        // the slider and for the one in GainPanel. The three have to be changed together, or the
        // texts disagree with the slider until it is first moved.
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
        // "No" matches the new check box beside the slider, which starts unchecked.
        LHPM[pmt] = named(new QLabel(QStringLiteral("No"), GainPanel), CText(row.calibrationMark));
        LHPM[pmt]->setGeometry(110, pmt * 16, 30, 16);
        // PMTs 1 and 2 reuse LbPM1 and LbPM2, which this method doesn't create: they have to be
        // assigned before it runs, or PMDisplay takes over whatever the two members hold. The
        // other PMTs get a read-only box made here, so PMDisplay can be used alike for all of
        // them.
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
            // A form row takes one field widget, so the number and its "V" are wrapped in a
            // holder. Adding the display to the holder's layout also moves it from detection to
            // the holder as its parent.
            auto* unit = new QWidget(detection);
            auto* line = new QHBoxLayout(unit);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(display);
            line->addWidget(new QLabel(QStringLiteral("V"), unit));
            auto* label = new QLabel(CText(row.name), detection);
            // The fourth PMT breaks the naming pattern: PMT 3 gives LaPM3, PMT 4 gives LaSSC, PMT
            // 5 gives LaPM5. A lookup by object name has to allow for this.
            label->setObjectName(pmt == 4 ? QStringLiteral("LaSSC") : QStringLiteral("LaPM%1").arg(pmt));
            detectionForm->addRow(label, unit);
        }
        PMDisplay[pmt] = display;
        // A table row with a null spin name gets no spin box, and its spnPMTGain entry isn't set
        // here. Code that walks the array can't count on a box for each PMT.
        if (row.spin)
        {
            auto* spin = named(new QSpinBox(grpGainsVoltages), CText(row.spin));
            spin->setRange(0, 999);
            spin->setValue(400);
            spin->hide();
            spnPMTGain[pmt] = spin;
            // Connected after the range and the value 400 are set, so building the box doesn't
            // call OnPMTGainSpinChanged.
            connect(spin, &QSpinBox::valueChanged, this, [this, pmt] { OnPMTGainSpinChanged(pmt); });
            spin->installEventFilter(this);
        }
        // pmt is captured by value. The lambda outlives the loop, and a reference to the loop
        // variable would dangle by the time the slider moves.
        connect(track, &TTrackBar::Change, this, [this, pmt] { PMTrackChange(pmt); });
        // The clicked signal answers the user, or a call of click(), but not setChecked. Code can
        // therefore set the box from stored settings without running the handler; it then has to
        // update whatever depends on the box itself.
        connect(cbLowSensitivity[pmt], &QCheckBox::clicked, this, [this, pmt] { OnCBLowSensitivityClicked(pmt); });
    }
    FSCFineCtrlTrack = named(new TTrackBar(Qt::Vertical, grpGainsVoltages), QStringLiteral("FSCFineCtrlTrack"));
    FSCFineCtrlTrack->setRange(0, 128);
    FSCFineCtrlTrack->setPageStep(16);
    FSCFineCtrlTrack->setGeometry(206, 36, 24, 130);
    // The form's eventFilter sees this slider's events before the slider does, as it does for the
    // spin boxes above.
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
    // 7 * 16 + 16 is 128, the same height as the 8 * 16 of the "FSC" caption below, so the value
    // and its caption share a row.
    lbGainFSC->setGeometry(40, 7 * 16 + 16, 60, 16);
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
        (new QLabel(QStringLiteral("PM%1").arg(pmt), GainPanel))->setGeometry(4, pmt * 16, 34, 16);
    (new QLabel(QStringLiteral("FSC"), GainPanel))->setGeometry(4, 8 * 16, 34, 16);
    detectionForm->addRow(GainPanel);
    detectionForm->addRow(new QLabel(QStringLiteral("Scaling Factor"), detection));
    // The 500 here is repeated as the position of the Area and Width sliders and as the text
    // beside them. The starting values agree only as long as all these places carry the same
    // number.
    LbAreaScale = named(new QLineEdit(QStringLiteral("500"), detection), QStringLiteral("LbAreaScale"));
    LbWidthScale = named(new QLineEdit(QStringLiteral("500"), detection), QStringLiteral("LbWidthScale"));
    for (QLineEdit* edit : {LbAreaScale, LbWidthScale})
        edit->setReadOnly(true);
    detectionForm->addRow(QStringLiteral("Area"), LbAreaScale);
    detectionForm->addRow(QStringLiteral("Width"), LbWidthScale);
    detectionForm->addRow(new QLabel(QStringLiteral("Baseline Values"), detection));
    // Channels count from 0, unlike PMTs, compensation slots and plots: LbChannel3 is the fourth
    // channel. The dash holds the caption's place until a channel name is put in.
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
        // Range and steps are set before the Change connection further down, so they can't call
        // the handler while the labels for this slot are still to be created.
        bar->setRange(0, 10000);
        bar->setSingleStep(10);
        bar->setPageStep(10);
        bar->SetFrequency(1000);
        bar->setGeometry(4 + (k - 1) * 21, 36, 20, 130);
        CompTrackBar[k] = bar;
        LbCompTrackVal[k] = named(new QLabel(QStringLiteral("0.0"), grpCompensation3), QStringLiteral("LbCompTrackVal%1").arg(k));
        LbCompTrackVal[k]->setGeometry(2 + (k - 1) * 21, 170, 22, 14);
        // Slots count from 1 and the table from 0, so slot 1 reads entry 0 for both its heading
        // and its PMT line.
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
        // Only a jump to either end and the end of a scroll pass; the codes in between are left to
        // the Change connection above. Both routes lead to the same handler, so it has to bear
        // being called again for a position it has already dealt with.
        connect(bar, &TTrackBar::Scroll, this, [this, k](int code, int) {
            if (code == TTrackBar::scTop || code == TTrackBar::scBottom || code == TTrackBar::scEndScroll)
                OnPMCompTrackBarChanged(k);
        });
    }

    // Flow rate, upsampling, refresh rate.
    FlowGroup = new QButtonGroup(this);
    RGFlowrate = named(new QGroupBox(QStringLiteral(" Flow Rate "), GBAdjust), QStringLiteral("RGFlowrate"));
    RGFlowrate->setGeometry(2, 234, 120, 100);
    // The index in FlowItems becomes the button id and reaches RGFlowrateChange unaltered, so the
    // order of the list matters. Item i starts at 16 + i * 20 in a box 100 pixels high: a fourth
    // item ends at 76 + 18 = 94, and a longer list needs a taller box.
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
    // Results and plots are emptied before the engine gets the new filter state. Without an engine
    // handle the engine call is skipped, but the clearing and the enabling of the cut-off list
    // still take place.
    connect(cbUpsamplingFilter, &QCheckBox::clicked, this, [this] {
        ClearResults();
        ResetPlots();
        if (EngineHandle)
            Core().ZarvoAssayEngine_SetUpSamplingFilter(EngineHandle, cbUpsamplingFilter->isChecked());
        CBUpsamplingCutOff->setEnabled(cbUpsamplingFilter->isChecked());
    });
    // The row index itself goes to the engine, so the order of CutOffItems is part of the engine
    // call. The activated signal follows a user's choice and not setCurrentIndex, so restoring a
    // stored row neither clears the plots nor reaches the engine.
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
    // The button takes its text, icon and enabled state from the action and triggers it when
    // pressed. ActionNext, and ActionEscape below, have to be created before this method runs.
    next->setDefaultAction(ActionNext);
    next->setGeometry(126, 334, 58, 22);
    auto* abort = new QToolButton(GBAdjust);
    abort->setObjectName(QStringLiteral("BtAdjustAbort"));
    abort->setDefaultAction(ActionEscape);
    abort->setGeometry(188, 334, 58, 22);
    // Area and width scaling.
    auto* scale = named(new QGroupBox(QStringLiteral(" Scale "), GBAdjust), QStringLiteral("GBScale"));
    scale->setGeometry(126, 280, 120, 52);
    // Each pair holds the caption and the slider's object name. Row 0 is Area and row 1 is Width;
    // the loop relies on this order when it picks the members to fill.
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
        // The flag tells the two sliders apart: false for Area (k = 0), true for Width (k = 1).
        connect(bar, &TTrackBar::Change, this, [this, k] { OnScaleTrackChange(k == 1); });
        connect(bar, &TTrackBar::Scroll, this, [this, k](int code, int) {
            if (code == TTrackBar::scTop || code == TTrackBar::scBottom || code == TTrackBar::scEndScroll)
                OnScaleTrackChange(k == 1);
        });
    }
    // Never placed and hidden at once, this slider serves to hold a number from 1 to 5, starting
    // at 3.
    MinADReadingCnt = named(new TTrackBar(Qt::Horizontal, GBAdjust), QStringLiteral("MinADReadingCnt"));
    MinADReadingCnt->setRange(1, 5);
    MinADReadingCnt->SetPositionQuietly(3);
    MinADReadingCnt->hide();
    connect(MinADReadingCnt, &TTrackBar::Scroll, this, [this](int c, int p) { OnMinADReadingCntScroll(c, p); });

    // Threshold, count gate, area/width, sample fields.
    CbMasterCh = named(new QComboBox(left), QStringLiteral("CbMasterCh"));
    CbMasterCh->addItems({QStringLiteral("GRN"), QStringLiteral("RED"), QStringLiteral("YLW"), QStringLiteral("SSC"),
                          QStringLiteral("FSC")});
    // The handler gets no index, so it has to read the current item from CbMasterCh itself.
    connect(CbMasterCh, &QComboBox::activated, this, [this] { OnCbMasterThChange(); });
    BtnSetMasterCh = named(new QPushButton(QStringLiteral("Set"), left), QStringLiteral("BtnSetMasterCh"));
    BtnSetMasterCh->setToolTip(QStringLiteral("Set the threshold value."));
    connect(BtnSetMasterCh, &QPushButton::clicked, this, [this] { BtnSetMasterThClick(); });
    LbMasterThVal = named(new QSpinBox(left), QStringLiteral("LbMasterThVal"));
    // The box clamps what setValue gives it to 1..10000. The threshold lines in the plots rely on
    // this, since they pass their position through this box.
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
    // editingFinished comes on Return or when the field loses focus, not at each key, so a
    // half-typed number isn't taken up. No validator is set here, so the handlers get whatever
    // text stands in the field, an empty one included.
    connect(EDilution, &QLineEdit::editingFinished, this, [this] { EDilutionChange(); });
    connect(ETotalVolume, &QLineEdit::editingFinished, this, [this] { ETotalVolumeChange(); });
    Label5 = named(new QLabel(QStringLiteral("Forward Scatter "), left), QStringLiteral("Label5"));
    CbEnablePlotUpdate = named(new QCheckBox(QStringLiteral("Enable Plot Update"), left), QStringLiteral("CbEnablePlotUpdate"));
    CbEnablePlotUpdate->setChecked(true);
    // Again one holder per form row: the layouts move the value box and the Set button, and below
    // them the volume field, from left into their holders.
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
    // SPDG isn't created here and may be null. It is connected only if it already exists at this
    // point.
    if (SPDG)
        connect(SPDG, &QSpinBox::valueChanged, this, [this] { OnThresHoldValChanged(); });
    // The tabs come last on purpose. The first tab added to an empty QTabBar becomes current and
    // emits currentChanged, which is already connected, so OnAdjustSettingsTabChanged(0) runs
    // inside this call and can use the controls built above. The doubled ampersand shows as one; a
    // single one would mark a shortcut key.
    AdjustSettingsTabControl->addTab(QStringLiteral("Gain && PMT Voltages"));
    AdjustSettingsTabControl->addTab(QStringLiteral("Compensation"));
}

void TAEightPlotForm::BuildPlots()
{
    PGraphs = PAppClient;
    // Plots are numbered from 1, so this loop leaves Plots[0] untouched if the array has one. The
    // engine counts from 0, and calls to it subtract 1.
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
        // The plot structure owns the graph, both axes and the curve through unique_ptr, and the
        // Set calls below pass plain pointers. Replacing or freeing one of these objects means
        // first detaching it from those that point to it. BasePlot itself belongs to its group
        // box, as a Qt child.
        p.Graph = std::make_unique<TKrelGraph32>();
        p.AxeX = std::make_unique<TKrelAxes32>();
        p.AxeY = std::make_unique<TKrelAxes32>();
        p.AxeX->Position = Bas;
        p.Graph->SetAxeX1(p.AxeX.get());
        p.Graph->SetAxeY1(p.AxeY.get());
        p.Curve = std::make_unique<TKrelCourbe32>();
        p.Curve->SetGraph(p.Graph.get());
        p.BasePlot->SetGraphe(p.Graph.get());
        // The plot number goes into the Tag of the graph and both axes, so that a callback which
        // gets only its sender can tell which plot it belongs to.
        p.Graph->Tag = n;
        p.AxeX->Tag = n;
        p.AxeY->Tag = n;
        for (TKrelAxes32* axis : {p.AxeX.get(), p.AxeY.get()})
        {
            // FontGrad's result is changed in a local copy, which then has to be set again for the
            // graduations and for the title.
            Vcl::TFont font = axis->FontGrad();
            font.Size = 7;
            axis->SetFontGrad(font);
            axis->SetFontTitre(font);
            axis->LinMax = 10000;
            // A log axis can't start at 0, so it starts at 1. From 1 to 10000 are four decades.
            axis->SetLogMin(1);
            axis->SetLogMax(10000);
            axis->SetTickCount(4);
            axis->SetDecimales(0);
        }
        // The second argument names the axis: 0 for X here, 1 for Y below. The plot number comes
        // from the Tag set above.
        p.AxeX->OnClick = [this](TKrelComponent* sender) { OnAxisClicked(sender->Tag, 0); };
        p.AxeY->OnClick = [this](TKrelComponent* sender) { OnAxisClicked(sender->Tag, 1); };
        p.ButtonPanel = new QToolButton(p.BasePlot);
        p.ButtonPanel->setObjectName(QStringLiteral("ButtonPanelPlot%1").arg(n));
        p.ButtonPanel->setToolTip(QStringLiteral("Show Plot Menu"));
        p.ButtonPanel->setFixedSize(16, 14);
        // One menu serves all plots. OnPlotMenuPopup gets the plot number first, and the "plot"
        // property is set before popup, because popup returns at once and the menu's actions read
        // the property later. The menu pointer is read at the click, so BuildMenus may run after
        // this method.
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
        // Connected after the value 100 is set, so building the plots doesn't call
        // OnCountScaleChanged.
        connect(p.CountScale, &QSpinBox::valueChanged, this, [this, n](int value) { OnCountScaleChanged(n, value); });
        p.GatedByLabel = new QLabel(QStringLiteral("Not Gated"), p.BasePlot);
        p.GatedByLabel->setObjectName(QStringLiteral("LbGatedByPlot%1").arg(n));
        p.GatedByLabel->setToolTip(QStringLiteral("Not Gated"));
        p.GatedByLabel->setFixedSize(87, 24);
        p.GatedByLabel->setWordWrap(true);
        // The gate label, the count box and the menu button stand above the plot area wherever it moves
        // (an axis or caption measured anew moves it without a resize of the plot).
        p.BasePlot->OnAreaChanged = [this, n](TKrelSystemeAxe32*) { OnPlotResize(n); };
        // Each plot gets both lines, histograms included, and both start invisible. The X
        // threshold is a vertical line because it marks one position along the X axis.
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
            // The position is cut to a whole number, then clamped by the box: a line dragged to
            // 0.6 gives 0 and ends as 1. The value is read back from the box so that
            // SetMasterThresholdValue gets the clamped number. The last call then does the same as
            // pressing Set.
            LbMasterThVal->setValue(int(static_cast<TKrelThresHold*>(c)->Position()));
            SetMasterThresholdValue(LbMasterThVal->value());
            BtnSetMasterThClick();
        };
        // The Y line can share the handler because it takes the position from its sender and
        // captures nothing but the form.
        p.YThreshold->OnChange = p.XThreshold->OnChange;
        p.DotBuffer = std::make_unique<TDotBuffer>();
        p.IsHistogram = n == 2 || n == 4 || n == 5 || n == 7;
        // Ten empty entries from the start, so indexes 0 to 9 can be written without growing the
        // list.
        p.Markers.assign(10, QString());
        auto* box = new TResultsBox(n, PAppClient);
        box->OnCloseClicked = [this](int plot) { CloseResultsBox(plot); };
        box->OnPlaceChanged = [this](int plot) {
            // The box is looked up by number when the callback runs. Plots[n].ResultsBox is
            // assigned only below, so the box must not report a new place before that, or the
            // pointer read here isn't the new box yet.
            const QWidget* b = Plots[plot].ResultsBox;
            if (EngineHandle)
                // The engine's last two places hold height, then width.
                Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, plot - 1, 1, b->x(), b->y(), b->height(), b->width());
        };
        p.ResultsBox = box;
        p.ResultsBox->hide();
        // A histogram gets its kBinCount points now, all at height 0. Their x runs from 0 to just
        // short of 4, the log10 span of 1 to 10000: the bin halfway along stands at 2.0. The 4.0L
        // comes first so that the division isn't done in whole numbers.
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
        // The captions and the 0 are placeholders until a parameter is assigned to the item.
        item->setData(0);
        // The data is read at the click and not captured, so an item can be given another
        // parameter without a new connection. AxisPlot and ChannelMenuAxis say which plot and axis
        // the choice is for, and have to be set before the menu opens.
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
            // Separators are stored too, so each entry of PlotMenuItems adds exactly one action
            // and the two lists keep the same order. They go into the main menu, even between two
            // entries of a submenu.
            PlotMenuActions.push_back(pmPlotActionMenu->addSeparator());
            continue;
        }
        // Only the first slash splits the path: "A/B" gives item B in submenu A, and "A/B/C" gives
        // item "B/C" in A. A path without a slash, or with one at the very start, becomes an item
        // of the main menu with the whole path as its caption.
        const int slash = path.indexOf(QLatin1Char('/'));
        QMenu* menu = pmPlotActionMenu;
        QString caption = path;
        if (slash > 0)
        {
            const QString parent = path.left(slash);
            caption = path.mid(slash + 1);
            // The reference points into the map, where a new parent starts as null. The first
            // entry of a parent creates the submenu, which fixes its place in the main menu; later
            // entries find it and are added to it.
            QMenu*& sub = parents[parent];
            if (!sub)
                sub = pmPlotActionMenu->addMenu(parent);
            menu = sub;
        }
        QAction* action = menu->addAction(caption);
        // Named by its path, letters and digits only ("AddMarkersRectangularMarker"), for scripts.
        action->setObjectName(QString(path).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))));
        // Counts the items within one submenu from 0: the third entry under the same parent gets
        // 2. Items of the main menu all get 0, so there only the tag tells them apart.
        const int position = slash > 0 ? positions[path.left(slash)]++ : 0;
        action->setData(entry.tag);
        // entry and position are copied, since both are gone when the loop ends. The plot number
        // is read from the menu's property at the click; if it was never set it reads as 0, which
        // is no plot's number.
        connect(action, &QAction::triggered, this, [this, entry, position] {
            OnPlotActionMenuClicked(pmPlotActionMenu->property("plot").toInt(), entry.tag, position);
        });
        PlotMenuActions.push_back(action);
    }
    // The gates' submenus gain one item per gate whenever the gates change.
    ApplyGatesMenu = parents[QStringLiteral("Apply Gates")];
    // The lookup has to match the parent caption in PlotMenuItems letter for letter. A renamed
    // caption leaves this pointer null, as it would ApplyGatesMenu.
    BackGateMenu = parents[QStringLiteral("Display Backgate")];
}
