// The five-parameter window's detector channels: the master-channel box and threshold, the PMT voltages
// (PMT 4 feeds side scatter, which has no gain here), the channel baselines, the six compensation bars and
// the adjust protocol's step lock. Every setter's answer is checked and what the instrument then holds is
// shown: a refused setting is logged as a warning instead of being shown as taken.
#include "U5ParamSolvanePlus.h"

#include "TSolvanePlusCore.h"

#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelCursors32.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclSets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace SolvanePlus;

namespace
{
// Shorthand for the general function table. The calls made through SolvanePlusCore() use a second
// table, whose entries are tested for null before use.
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// The level passed to AddLogEntry with each refused or failed setting in this code.
constexpr int kWarning = 4;

// Returns the widget it names, so that creating, naming and storing a control stay one expression
// and the member keeps its concrete type.
template <typename T> T* Named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel* Caption(const QString& name, const QString& text, QWidget* parent)
{
    return Named(new QLabel(text, parent), name);
}
} // namespace

// ---- Building ------------------------------------------------------------------------------------------

QWidget* TA5ParamSolvanePlus::BuildGainsAndCompensation(QWidget* parent)
{
    // The two groups are placed by fixed coordinates, not by a layout, so the area needs a height
    // of its own to match their 196 pixels.
    auto* area = new QWidget(parent);
    area->setFixedHeight(196);

    grpGainsVoltages = Named(new QGroupBox(QStringLiteral(" Gain && PMT Voltages "), area), QStringLiteral("grpGainsVoltages"));
    grpGainsVoltages->setGeometry(0, 0, 298, 196);
    auto* gains = new QGridLayout(grpGainsVoltages);
    gains->setVerticalSpacing(2);
    // The row number is the zero-based PMT index used for PMTrack, LbPMAd and the driver calls,
    // while object names count from one: row 3 is SSC, "PM4Track" and "LbPM4Ad".
    const char* channels[] = {"YLW", "RED", "GRN", "SSC"};
    for (int pmt = 0; pmt < 4; ++pmt)
    {
        QLabel* name = new QLabel(QLatin1String(channels[pmt]), grpGainsVoltages);
        TTrackBar* track = Named(new TTrackBar(Qt::Horizontal, grpGainsVoltages), QStringLiteral("PM%1Track").arg(pmt + 1));
        track->setRange(kPMVoltageMin, kPMVoltageMax);
        track->setPageStep(50);
        track->SetPositionQuietly(kPMVoltageDefault);
        QLabel* volts = Caption(QStringLiteral("LbPM%1Ad").arg(pmt + 1), QString::number(kPMVoltageDefault), grpGainsVoltages);
        volts->setMinimumWidth(28);
        volts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel* unit = new QLabel(QStringLiteral("V"), grpGainsVoltages);
        // Only the caption and unit of rows 2 and 3 are kept as members, because
        // ShowChannelControls hides those rows on instruments with fewer channels. Rows 0 and 1
        // stay visible for every type.
        if (pmt == 2)
        {
            Label31 = Named(name, QStringLiteral("Label31"));
            Label47 = Named(unit, QStringLiteral("Label47"));
        }
        if (pmt == 3)
        {
            Label64 = Named(name, QStringLiteral("Label64"));
            Label62 = Named(unit, QStringLiteral("Label62"));
        }
        gains->addWidget(name, pmt, 0);
        gains->addWidget(track, pmt, 1);
        gains->addWidget(volts, pmt, 2);
        gains->addWidget(unit, pmt, 3);
        PMTrack[std::size_t(pmt)] = track;
        LbPMAd[std::size_t(pmt)] = volts;
        // Change only refreshes the figure beside the bar. Sending the voltage is left to Scroll,
        // through PMTrackTrack, so a position set by code does not write to the instrument by this
        // route.
        connect(track, &TTrackBar::Change, this, [this, pmt] {
            LbPMAd[std::size_t(pmt)]->setText(QString::number(PMTrack[std::size_t(pmt)]->Position()));
            // PMT 1 and 2 follow their edits, whose change counts; PMT 3 and 4 count here.
            if (pmt >= 2 && Adjusting)
                SettingsChanged();
        });
        connect(track, &TTrackBar::Scroll, this, [this, pmt](int code, int) { PMTrackTrack(pmt, code); });
    }
    gains->addWidget(new QLabel(QStringLiteral("FSC"), grpGainsVoltages), 4, 0);
    CbFSCGain = Named(new QComboBox(grpGainsVoltages), QStringLiteral("CbFSCGain"));
    // The six items are powers of two, x 1 to x 32. Item 0 stands for gain step 1 of the
    // instrument and item 5 for step 6, hence the + 1 and - 1 wherever the two are converted.
    for (int step = 0; step < 6; ++step)
        CbFSCGain->addItem(QStringLiteral(" x %1").arg(1 << step));
    gains->addWidget(CbFSCGain, 4, 1, 1, 3, Qt::AlignLeft);
    // Qt emits activated only for a choice made by the user, so moving the box from code does not
    // come back here.
    connect(CbFSCGain, &QComboBox::activated, this, [this](int item) {
        THard* hard = THard::Instance();
        if (!Adjusting || !hard)
            return;
        // Choosing " x 8" is item 3 and sends step 4. The step is then read back, since the
        // setter's result alone would not show what is held.
        hard->SetFSCGain(item + 1);
        // The step the instrument took.
        const int step = hard->GetFSCGain();
        if (step != item + 1)
        {
            AddLogEntry(kWarning, QStringLiteral("FSC gain x %1 was not taken by the instrument").arg(1 << item));
            // A step outside 1 to 6 has no item in the box, so the index is only moved for a step
            // that can be shown.
            if (step >= 1 && step <= CbFSCGain->count())
                Vcl::SetItemIndexQuietly(*CbFSCGain, step - 1);
        }
        SettingsChanged();
    });
    // The forward-scatter fine gain of the data set or instrument, shown, not set from here.
    gains->addWidget(new QLabel(QStringLiteral("FSC fine"), grpGainsVoltages), 5, 0);
    FSCFineCtrlTrack = Named(new TTrackBar(Qt::Horizontal, grpGainsVoltages), QStringLiteral("FSCFineCtrlTrack"));
    // The range is in percent. ShowInstrumentSettings fills the bar and its label from the engine,
    // and the bar stays disabled throughout.
    FSCFineCtrlTrack->setRange(100, 200);
    FSCFineCtrlTrack->SetPositionQuietly(100);
    FSCFineCtrlTrack->setEnabled(false);
    gains->addWidget(FSCFineCtrlTrack, 5, 1);
    LbFSCFineGainVal = Caption(QStringLiteral("LbFSCFineGainVal"), QStringLiteral("(100%)"), grpGainsVoltages);
    gains->addWidget(LbFSCFineGainVal, 5, 2, 1, 2);
    // Side scatter has a voltage, not a gain: its gain controls stay hidden.
    CbSSCGain = Named(new QComboBox(grpGainsVoltages), QStringLiteral("CbSSCGain"));
    LbSSCGainCtrls = Caption(QStringLiteral("LbSSCGainCtrls"), QStringLiteral("SSC Gain"), grpGainsVoltages);
    SSCFineCtrlTrack = Named(new TTrackBar(Qt::Horizontal, grpGainsVoltages), QStringLiteral("SSCFineCtrlTrack"));
    Label71 = Caption(QStringLiteral("Label71"), QStringLiteral("max"), grpGainsVoltages);
    Label72 = Caption(QStringLiteral("Label72"), QStringLiteral("min"), grpGainsVoltages);
    LbSSCGainFactor = Caption(QStringLiteral("LbSSCGainFactor"), QString(), grpGainsVoltages);
    LbSSCFineGainVal = Caption(QStringLiteral("LbSSCFineGainVal"), QString(), grpGainsVoltages);
    // These controls are in no layout, so they would lie at the group's top left corner if shown.
    // They still have to exist, because ShowSSCVoltageControls hides them through their pointers.
    for (QWidget* w : std::initializer_list<QWidget*>{CbSSCGain, LbSSCGainCtrls, SSCFineCtrlTrack, Label71, Label72,
                                                      LbSSCGainFactor, LbSSCFineGainVal})
        w->hide();
    gains->setRowStretch(6, 1);

    grpCompensation = Named(new QGroupBox(QStringLiteral(" Compensation "), area), QStringLiteral("grpCompensation"));
    grpCompensation->setGeometry(304, 0, 305, 196);
    auto* bars = new QHBoxLayout(grpCompensation);
    bars->setSpacing(6);
    bars->setContentsMargins(4, 6, 4, 4);
    QFont small = grpCompensation->font();
    // pointSize() is -1 for a font given in pixels, and the lower bound of 6 also covers that
    // case.
    small.setPointSize(std::max(6, small.pointSize() - 1));
    bars->addStretch(1);
    const auto& table = CompensationBars();
    // The index k ties everything together: CompensationBars(), CompTrack, CompValue and
    // CompCaption must keep the same order, as the handlers get nothing but k.
    for (int k = 0; k < kCompensationBars; ++k)
    {
        const TCompensationBar& bar = table[std::size_t(k)];
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        QLabel* caption = Caption(QStringLiteral("%1Caption").arg(QLatin1String(bar.Track)),
                                  QStringLiteral("%1\n%2").arg(QLatin1String(bar.Channel), QLatin1String(bar.Less)),
                                  grpCompensation);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(small);
        TTrackBar* track = Named(new TTrackBar(Qt::Vertical, grpCompensation), QLatin1String(bar.Track));
        // Ten positions make one tenth of a percent, so 12.5 % is 125 tenths and stands at
        // position 1250. A step of 10 is therefore the smallest change the value label can show.
        track->setRange(0, kCompensationMax);
        track->setSingleStep(10);
        track->setPageStep(10);
        track->SetFrequency(1000);
        track->setMinimumHeight(96);
        QLabel* value = Caption(QLatin1String(bar.Label), QStringLiteral("0.0"), grpCompensation);
        value->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
        column->addWidget(track, 1, Qt::AlignHCenter);
        column->addWidget(value);
        bars->addLayout(column);
        CompTrack[std::size_t(k)] = track;
        CompValue[std::size_t(k)] = value;
        CompCaption[std::size_t(k)] = caption;
        // Either signal ends in OnCompensationChanged, which writes the matrix element. Code that
        // merely shows a value must therefore use SetPositionQuietly.
        connect(track, &TTrackBar::Change, this, [this, k] { OnCompensationChanged(k); });
        connect(track, &TTrackBar::Scroll, this, [this, k](int code, int) { OnCompensationTrack(k, code); });
    }
    bars->addStretch(1);
    return area;
}

void TA5ParamSolvanePlus::BuildAdjustOptions(QHBoxLayout* row)
{
    auto* options = new QVBoxLayout;
    CbMicroSteppingMotor = Named(new QCheckBox(QStringLiteral("Microstepping \nMotor"), GBAdjust), QStringLiteral("CbMicroSteppingMotor"));
    CbMicroSteppingMotor->setChecked(true);
    // clicked is emitted for the user's click but not for setChecked, so the default set above is
    // not sent to the instrument while the window is being built.
    connect(CbMicroSteppingMotor, &QCheckBox::clicked, this, [this](bool on) {
        if (Core().ZarvoTivan96_SetMicrosteppingStatus(InstrumentDriver(), on) != 0)
            AddLogEntry(kWarning, QStringLiteral("Micro-stepping could not be switched %1").arg(on ? "on" : "off"));
    });
    options->addWidget(CbMicroSteppingMotor);
    auto* step = new QHBoxLayout;
    step->addWidget(new QLabel(QStringLiteral("ESF Step time (sec) :"), GBAdjust));
    ESFStepTime = Named(new QSpinBox(GBAdjust), QStringLiteral("ESFStepTime"));
    ESFStepTime->setRange(0, 100);
    // Set before the connection below, so that building the window does not send a step time.
    ESFStepTime->setValue(10);
    connect(ESFStepTime, &QSpinBox::valueChanged, this, [this](int seconds) {
        // The engine gets milliseconds: 10 seconds are sent as 10000. Zero is sent as 1, so the
        // engine is never given a step time of 0. Without an engine, or without this entry in the
        // table, nothing is sent.
        auto& own = SolvanePlusCore();
        if (EngineHandle && own.ZarvoSolvanePlusAssayEngine_SetESFStepTime)
            own.ZarvoSolvanePlusAssayEngine_SetESFStepTime(EngineHandle, seconds > 0 ? seconds * 1000 : 1);
    });
    step->addWidget(ESFStepTime);
    options->addLayout(step);
    options->addStretch(1);
    // Neither the up-sampling filter nor a custom flow rate is set from this window.
    cbUpsamplingFilter = Named(new QCheckBox(QStringLiteral("Upsampling \nFilter"), GBAdjust), QStringLiteral("cbUpsamplingFilter"));
    cbUpsamplingFilter->setChecked(true);
    cbUpsamplingFilter->hide();
    CBUpsamplingCutOff = Named(new QComboBox(GBAdjust), QStringLiteral("CBUpsamplingCutOff"));
    CBUpsamplingCutOff->hide();
    CustFlowRate = Named(new QSpinBox(GBAdjust), QStringLiteral("CustFlowRate"));
    CustFlowRate->hide();
    row->addLayout(options);
}

void TA5ParamSolvanePlus::BuildThresholdControls(QHBoxLayout* row)
{
    // CbMasterCh must already exist: its parent is taken for the new controls, and it is disabled
    // together with them until AdjustModeChannels enables all three.
    QWidget* parent = CbMasterCh->parentWidget();
    LbMasterThVal = Named(new QSpinBox(parent), QStringLiteral("LbMasterThVal"));
    // The lower bound of 1 is the reason a held threshold is passed through std::max(1, ...)
    // before it is shown here. The upper bound keeps the value within the int16_t that the setter
    // takes.
    LbMasterThVal->setRange(1, 4095);
    LbMasterThVal->setValue(10);
    LbMasterThVal->setEnabled(false);
    row->addWidget(LbMasterThVal);
    BtnSetMasterTh = Named(new QPushButton(QStringLiteral("Set Threshold"), parent), QStringLiteral("BtnSetMasterTh"));
    BtnSetMasterTh->setEnabled(false);
    connect(BtnSetMasterTh, &QPushButton::clicked, this, [this] { BtnSetMasterThClick(); });
    row->addWidget(BtnSetMasterTh);
    CbMasterCh->setEnabled(false);
}

void TA5ParamSolvanePlus::BuildInstrumentPanel()
{
    // PMT 3 (green) and the side-scatter voltage below PMT 1 and 2.
    auto* detection = qobject_cast<QGridLayout*>(GBDetection->layout());
    LPD2Gain = Caption(QStringLiteral("LPD2Gain"), QStringLiteral("GRN"), GBDetection);
    LbPM3 = Named(new TBoundedEdit(kPMVoltageMin, kPMVoltageMax, kPMVoltageDefault, GBDetection), QStringLiteral("LbPM3"));
    Label48 = Caption(QStringLiteral("Label48"), QStringLiteral("V"), GBDetection);
    LSSCGain = Caption(QStringLiteral("LSSCGain"), SSCVoltageCaption(kPMVoltageDefault), GBDetection);
    // Each change of the edit writes the voltage at once, whether typed or set by PMTrackTrack.
    // Showing a voltage that was read needs SetValueQuietly, or it would be written again.
    connect(LbPM3, &QSpinBox::valueChanged, this, [this](int volts) { ApplyPMVoltage(2, volts); });
    for (TBoundedEdit* edit : {LbPM1, LbPM2})
        edit->setRange(kPMVoltageMin, kPMVoltageMax);
    if (detection)
    {
        // rowCount() is taken before anything is added, so the green row goes below all existing
        // rows and the side-scatter caption one row further down.
        const int row = detection->rowCount();
        detection->addWidget(LPD2Gain, row, 0);
        detection->addWidget(LbPM3, row, 1);
        detection->addWidget(Label48, row, 3);
        detection->addWidget(LSSCGain, row + 1, 0, 1, 4);
    }

    auto* baselines = Named(new QGroupBox(QStringLiteral(" Baselines "), GBDetection->parentWidget()), QStringLiteral("GBBaselines"));
    auto* grid = new QGridLayout(baselines);
    grid->setVerticalSpacing(1);
    const char* names[] = {"FSC", "SSC", "YLW", "RED", "GRN"};
    // Asking for five channels gives the full set of labels. UpdateChannelBaseline later asks with
    // the actual ChannelCount and fills the same positions, so the order of names must match the
    // order of these labels.
    const auto labels = BaselineLabels(5);
    for (int k = 0; k < 5; ++k)
    {
        // Three baselines to a line, each caption above its value. The integer division matters: k
        // = 4 gives 4 / 3 * 2 = 2, so the GRN caption is in row 2, column 1, and its value in row
        // 3.
        grid->addWidget(new QLabel(QLatin1String(names[k]), baselines), k / 3 * 2, k % 3, Qt::AlignHCenter);
        QLabel* value = Caption(QLatin1String(labels[std::size_t(k)].Name), QStringLiteral("0"), baselines);
        value->setAlignment(Qt::AlignCenter);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumWidth(40);
        grid->addWidget(value, k / 3 * 2 + 1, k % 3);
        Baselines[std::size_t(k)] = value;
    }
    // Places the group directly below the detection group instead of at the end of the panel.
    if (auto* panel = qobject_cast<QVBoxLayout*>(GBDetection->parentWidget()->layout()))
        panel->insertWidget(panel->indexOf(GBDetection) + 1, baselines);
}

// ---- Instrument type -----------------------------------------------------------------------------------

int TA5ParamSolvanePlus::SetupChannels(int type)
{
    // The order counts: ChannelCount comes first, since translating the box text into a channel
    // depends on it, and ShowChannelControls refills the master box before its text is copied to
    // the threshold label.
    const TInstrumentChannels& channels = InstrumentChannels(type);
    ChannelCount = channels.Count;
    ShowChannelControls(type);
    if (LThFSC)
        LThFSC->setText(CbMasterCh->currentText());
    // The index of the last parameter, one less than their number: 7 parameters give 6. Without an
    // engine the previous value stays.
    if (EngineHandle)
        LastParameter = Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) - 1;
    FillChannelTable();
    // The plots are numbered from 1 here, and all three are read again because the channel table
    // they refer to has just been refilled.
    for (int n = 1; n <= 3; ++n)
        ReadPlotSettings(n, true);
    SetAxisTitles();
    RadGrp2->button(0)->setChecked(true);
    RadGrp3->button(0)->setChecked(true);
    Gating = {};
    UpdateResultsCaption(2);
    UpdateResultsCaption(3);
    ReadCompensation();
    return 0;
}

void TA5ParamSolvanePlus::ShowChannelControls(int type)
{
    const TInstrumentChannels& channels = InstrumentChannels(type);
    // The current text is handed in so that MasterBox can work out which item is to be selected in
    // the list for the new type.
    const TMasterBox box = MasterBox(type, CbMasterCh->currentText());
    {
        // Clearing and refilling a combo box changes its index and would emit signals for it. They
        // are held back until the final index is set, so a refill does not pass for a choice by
        // the user.
        const QSignalBlocker blocker(CbMasterCh);
        // The list is rebuilt only when it differs. The counts are compared first, so the
        // item-by-item check runs only on lists of equal length.
        if (CbMasterCh->count() != box.Items.size() || [&] {
                for (int i = 0; i < box.Items.size(); ++i)
                    if (CbMasterCh->itemText(i) != box.Items[i])
                        return true;
                return false;
            }())
        {
            CbMasterCh->clear();
            CbMasterCh->addItems(box.Items);
        }
        CbMasterCh->setCurrentIndex(box.Selected);
    }
    // Three channels show neither green nor side scatter, four add green, and five add side
    // scatter as well.
    const bool green = channels.Count > 3;
    const bool side = channels.Count == 5;
    for (QWidget* w : std::initializer_list<QWidget*>{LSSCGain, PMTrack[3], LbPMAd[3], Label64, Label62})
        w->setVisible(side);
    for (QWidget* w : std::initializer_list<QWidget*>{LPD2Gain, LbPM3, Label48, LbPMAd[2], Label47, PMTrack[2], Label31})
        w->setVisible(green);
    const auto& bars = CompensationBars();
    for (int k = 0; k < kCompensationBars; ++k)
    {
        // Bars marked GreenOnly disappear with their value and caption when there is no green
        // channel. The other bars are always shown.
        const bool shown = green || !bars[std::size_t(k)].GreenOnly;
        for (QWidget* w : std::initializer_list<QWidget*>{CompTrack[std::size_t(k)], CompValue[std::size_t(k)],
                                                          CompCaption[std::size_t(k)]})
            w->setVisible(shown);
    }
    // Two bars need less room: the group is narrower and further right.
    if (channels.Count == 3)
        grpCompensation->setGeometry(325, 0, 287, grpCompensation->height());
    else
        grpCompensation->setGeometry(304, 0, 305, grpCompensation->height());
}

void TA5ParamSolvanePlus::ShowSampleChannels()
{
    if (!EngineHandle)
        return;
    // The type comes from the engine here, not from the caller as in SetupChannels. ChannelCount
    // and the box contents must be set before ShowMasterChannel, which looks up its item by the
    // number of items in the box.
    const int type = Core().ZarvoAssayEngine_GetInstrumentType(EngineHandle);
    ChannelCount = InstrumentChannels(type).Count;
    ShowChannelControls(type);
    ShowMasterChannel();
    LastParameter = Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) - 1;
    ShowPM3PM4Voltages();
    ReadCompensation();
}

void TA5ParamSolvanePlus::ShowSSCVoltageControls()
{
    // Shows the side-scatter controls without looking at ChannelCount. ShowChannelControls is what
    // hides them for three or four channels, so the later of the two calls decides.
    for (QWidget* w : std::initializer_list<QWidget*>{PMTrack[3], LbPMAd[3], Label62, Label64, LSSCGain})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{CbSSCGain, LbSSCGainCtrls, SSCFineCtrlTrack, Label71, Label72,
                                                      LbSSCGainFactor, LbSSCFineGainVal})
        w->hide();
}

// ---- Master channel and threshold ----------------------------------------------------------------------

int TA5ParamSolvanePlus::MasterChannelFromBox() const
{
    // The namespace must be written out: inside the class the plain name finds this member, which
    // hides the free function and takes no arguments.
    return SolvanePlus::MasterChannelFromBox(CbMasterCh->currentText(), ChannelCount);
}

void TA5ParamSolvanePlus::ShowMasterChannel()
{
    if (!EngineHandle)
        return;
    // Only reads: the channel and threshold the engine holds are copied to the window, and the
    // controls are set quietly so that nothing is sent back.
    const int channel = Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle);
    const int threshold = Core().ZarvoAssayEngine_GetMasterThreashold(EngineHandle);
    SetMasterChannel(channel);
    SetMasterThresholdValue(threshold);
    // The held channel may have no item in the box. The box then keeps its selection, and the
    // label names the channel by ThresholdLabel instead of by the box text.
    const int item = MasterItemOfChannel(channel, CbMasterCh->count());
    if (item >= 0 && item < CbMasterCh->count())
        Vcl::SetItemIndexQuietly(*CbMasterCh, item);
    if (LThFSC)
        LThFSC->setText(item >= 0 && item < CbMasterCh->count() ? CbMasterCh->currentText()
                                                                 : ThresholdLabel(channel, ChannelCount));
    // The box cannot go below 1, so a held threshold of 0 is displayed as 1, while
    // SetMasterThresholdValue above was given the true 0.
    Vcl::SetValueQuietly(*LbMasterThVal, std::max(1, threshold));
    ShowThresholdLines(channel);
    SetThresholdLinePositions();
}

void TA5ParamSolvanePlus::ApplyMasterChannel(int channel)
{
    if (EngineHandle)
    {
        // The channel counts as taken only if the status is 0 and the value read back matches.
        // Asked for 2 while the engine still holds 0, the window goes on with 0. Without an engine
        // the requested channel is used as it is.
        const int32_t status = Core().ZarvoEventDetection_SetMasterChannel(EngineHandle, channel);
        const int held = Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle);
        if (status != 0 || held != channel)
        {
            AddLogEntry(kWarning, QStringLiteral("Threshold channel %1 was refused by the instrument (status %2); "
                                                 "it keeps channel %3")
                                      .arg(channel)
                                      .arg(status)
                                      .arg(held));
            channel = held;
        }
    }
    SetMasterChannel(channel);
    const int item = MasterItemOfChannel(channel, CbMasterCh->count());
    // After a refusal this moves the box back to the channel still held. OnCbMasterChChange
    // compares the box text before and after to notice it.
    if (item >= 0 && item < CbMasterCh->count())
        Vcl::SetItemIndexQuietly(*CbMasterCh, item);
    ShowThresholdLines(channel);
    // Sends the threshold in LbMasterThVal once more, now for the channel in force, and puts the
    // lines at it.
    BtnSetMasterThClick();
}

void TA5ParamSolvanePlus::OnCbMasterChChange()
{
    if (!Adjusting)
        return;
    // Kept before the call below, because ApplyMasterChannel may move the box to another item.
    const QString chosen = CbMasterCh->currentText();
    ApplyMasterChannel(MasterChannelFromBox());
    if (LThFSC)
        LThFSC->setText(CbMasterCh->currentText());
    // A refused channel keeps its threshold.
    if (CbMasterCh->currentText() == chosen)
        Vcl::SetValueQuietly(*LbMasterThVal, MasterThresholdOf(chosen));
    // ApplyMasterChannel has already sent the figure that was in the box for the previous channel.
    // This second call sends the threshold just put there for the new one.
    BtnSetMasterThClick();
}

void TA5ParamSolvanePlus::BtnSetMasterThClick()
{
    // Also called after every channel change, not only by the button. The value always comes from
    // LbMasterThVal, so a caller must fill that box first.
    int value = LbMasterThVal->value();
    bool taken = true;
    if (EngineHandle)
    {
        const int32_t status = Core().ZarvoEventDetection_SetMasterThreshold(EngineHandle, int16_t(value));
        const int held = Core().ZarvoAssayEngine_GetMasterThreashold(EngineHandle);
        if (status != 0 || held != value)
        {
            AddLogEntry(kWarning, QStringLiteral("Threshold %1 was refused by the instrument (status %2); it keeps %3")
                                      .arg(value)
                                      .arg(status)
                                      .arg(held));
            // From here on the held value stands in for the requested one, so the box, the stored
            // threshold and the lines agree with the engine.
            value = held;
            taken = false;
            Vcl::SetValueQuietly(*LbMasterThVal, std::max(1, value));
        }
    }
    SetMasterThresholdValue(value);
    SetThresholdLinePositions();
    // A refused threshold changed nothing and is not reported as a changed setting. Neither is one
    // sent outside adjust mode.
    if (taken && Adjusting)
        SettingsChanged();
}

void TA5ParamSolvanePlus::ShowThresholdLines(int channel)
{
    // A threshold line only on the axes of the master channel's parameters.
    for (TPlot& p : mPlots)
    {
        // A parameter index outside the channel table, such as a negative one, simply shows no
        // line.
        auto shows = [&](int parameter) {
            return parameter >= 0 && parameter < int(ChannelTable.size()) &&
                   ChannelTable[std::size_t(parameter)].Channel == channel;
        };
        p.XThreshold->SetVisible(shows(p.XParam));
        p.YThreshold->SetVisible(shows(p.YParam));
        p.HThreshold->SetVisible(shows(p.HistoParam));
    }
}

void TA5ParamSolvanePlus::SetThresholdLinePositions()
{
    // Moves the hidden lines too, so a line that ShowThresholdLines reveals later is already at
    // the right place. MasterThreshold must have been updated before this is called.
    for (TPlot& p : mPlots)
        for (TKrelThresHold* t : {p.XThreshold.get(), p.YThreshold.get(), p.HThreshold.get()})
            t->SetPosition(MasterThreshold);
}

// ---- Voltages ------------------------------------------------------------------------------------------

bool TA5ParamSolvanePlus::ApplyPMVoltage(int pmt, int volts)
{
    // pmt counts from 0. It is both the driver's number and the index into PMTrack and LbPMAd, so
    // kSSCHighVoltage must equal the index of the side-scatter row.
    const ZarvoHandle driver = InstrumentDriver();
    const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPMHighVoltage(driver, pmt, volts);
    int32_t held = -1;
    const bool read = Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(driver, pmt, &held) == 0;
    // When the voltage cannot be read back, the status alone decides. For 500 V with status 0, a
    // reading of 480 means refused, while a failed reading means taken.
    const bool taken = status == 0 && (!read || held == volts);
    if (!taken)
        AddLogEntry(kWarning, QStringLiteral("PM%1 voltage %2 V was refused by the instrument (status %3)")
                                  .arg(pmt + 1)
                                  .arg(volts)
                                  .arg(status));
    // The controls show the voltage the instrument holds; without an answer they stay.
    if (read && held != volts)
    {
        // Side scatter has a bar but no edit, so it yields null here and only its bar, figure and
        // caption are corrected.
        TBoundedEdit* edit = pmt == 0 ? LbPM1 : pmt == 1 ? LbPM2 : pmt == 2 ? LbPM3 : nullptr;
        // Set quietly, because a normal change of the edit would call ApplyPMVoltage again from
        // within itself.
        if (edit)
            Vcl::SetValueQuietly(*edit, held);
        PMTrack[std::size_t(pmt)]->SetPositionQuietly(held);
        LbPMAd[std::size_t(pmt)]->setText(QString::number(held));
        if (pmt == kSSCHighVoltage)
            LSSCGain->setText(SSCVoltageCaption(held));
    }
    if (taken && Adjusting)
        SettingsChanged();
    return taken;
}

void TA5ParamSolvanePlus::LbPM1Change()
{
    ApplyPMVoltage(0, LbPM1->value());
}

void TA5ParamSolvanePlus::LbPM2Change()
{
    ApplyPMVoltage(1, LbPM2->value());
}

void TA5ParamSolvanePlus::PMTrackTrack(int pmt, int code)
{
    // Scroll codes outside scTop to scEndScroll do not send a voltage.
    if (code < TTrackBar::scTop || code > TTrackBar::scEndScroll)
        return;
    const int position = PMTrack[std::size_t(pmt)]->Position();
    switch (pmt)
    {
    case 0:
        LbPM1->setValue(position);
        break;
    case 1:
        LbPM2->setValue(position);
        break;
    case 2:
        // The edit's valueChanged sends the voltage. A spin box that already holds the value emits
        // nothing, so several scroll codes at one position write it only once.
        LbPM3->setValue(position);
        break;
    default:
        // With no edit in between, the bar sends the voltage itself. The caption follows only if
        // it was taken; after a refusal ApplyPMVoltage has already shown the held voltage where it
        // could be read.
        if (ApplyPMVoltage(kSSCHighVoltage, position))
            LSSCGain->setText(SSCVoltageCaption(position));
        break;
    }
}

void TA5ParamSolvanePlus::ShowPM3PM4Voltages()
{
    const ZarvoHandle driver = InstrumentDriver();
    int32_t volts = 0;
    // A voltage that cannot be read leaves its controls as they were.
    if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(driver, 2, &volts) == 0)
    {
        // All three controls for the voltage are set together and quietly: the edit would
        // otherwise write back what was just read, and the bar would report a changed setting in
        // adjust mode.
        PMTrack[2]->SetPositionQuietly(volts);
        LbPMAd[2]->setText(QString::number(volts));
        Vcl::SetValueQuietly(*LbPM3, volts);
    }
    if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(driver, kSSCHighVoltage, &volts) == 0)
    {
        PMTrack[3]->SetPositionQuietly(volts);
        LbPMAd[3]->setText(QString::number(volts));
        LSSCGain->setText(SSCVoltageCaption(volts));
    }
}

void TA5ParamSolvanePlus::ShowInstrumentSettings()
{
    TAOlderDeviceForm::ShowInstrumentSettings();
    ShowPM3PM4Voltages();
    if (!EngineHandle)
        return;
    // Forward scatter is channel 4 with five channels, else 3; a gain outside 100..200 % shows as 100.
    const int channel = ChannelCount == 5 ? 4 : 3;
    // ChannelCount must already fit the instrument, or the gain of another channel would be shown.
    const int gain = Core().ZarvoAssayEngine_GetSoftwareFineGain(EngineHandle, channel);
    FSCFineCtrlTrack->SetPositionQuietly(gain >= 100 && gain <= 200 ? gain : 100);
    // The text is taken from the bar, not from gain, so both agree when the fallback applies: a
    // gain of 150 gives "(150%)", a gain of 0 gives "(100%)".
    LbFSCFineGainVal->setText(QStringLiteral("(%1%)").arg(FSCFineCtrlTrack->Position()));
}

// ---- Compensation --------------------------------------------------------------------------------------

void TA5ParamSolvanePlus::OnCompensationChanged(int bar)
{
    const TCompensationBar& b = CompensationBars()[std::size_t(bar)];
    int tenths = CompensationTenths(CompTrack[std::size_t(bar)]->Position());
    // The figure follows the bar even without an engine; only the writing and checking below need
    // one.
    CompValue[std::size_t(bar)]->setText(CompensationText(tenths));
    if (!EngineHandle)
        return;
    const int32_t status =
        Core().ZarvoAssayEngine_SetColorCorrectionMatrixElement(EngineHandle, b.Row, b.Column, CompensationElement(tenths));
    // The element read back is turned into tenths before comparing, so a small rounding difference
    // in the stored element does not count as a refusal.
    const int held = CompensationTenthsOf(Core().ZarvoAssayEngine_GetColorCorrectionMatrixElement(EngineHandle, b.Row, b.Column));
    if (status == 0 && held == tenths)
        return;
    AddLogEntry(kWarning, QStringLiteral("Compensation %1 %2 of %3 %% was refused by the instrument (status %4)")
                              .arg(QLatin1String(b.Channel), QLatin1String(b.Less), CompensationText(tenths))
                              .arg(status));
    tenths = held;
    CompValue[std::size_t(bar)]->setText(CompensationText(tenths));
    // Tenths times ten is the bar position: a held 3.0 % is 30 tenths and position 300. It is set
    // quietly, since a change would start another write.
    CompTrack[std::size_t(bar)]->SetPositionQuietly(tenths * 10);
}

void TA5ParamSolvanePlus::OnCompensationTrack(int bar, int code)
{
    if (code >= TTrackBar::scTop && code <= TTrackBar::scEndScroll)
        OnCompensationChanged(bar);
}

void TA5ParamSolvanePlus::ReadCompensation()
{
    if (!EngineHandle)
        return;
    // Reading only shows: the bars are set without their change, which would write the element again.
    const auto& bars = CompensationBars();
    for (int k = 0; k < kCompensationBars; ++k)
    {
        const TCompensationBar& b = bars[std::size_t(k)];
        const int tenths = CompensationTenthsOf(Core().ZarvoAssayEngine_GetColorCorrectionMatrixElement(EngineHandle, b.Row, b.Column));
        CompValue[std::size_t(k)]->setText(CompensationText(tenths));
        CompTrack[std::size_t(k)]->SetPositionQuietly(tenths * 10);
    }
}

// ---- Baselines, adjust mode and the step lock ----------------------------------------------------------

void TA5ParamSolvanePlus::UpdateChannelBaseline()
{
    // With an analysis file open the stored baselines are asked for, otherwise the live ones. The
    // same flag is passed on to the engine call.
    const bool stored = AnalysisMode && AnalysisFileOpen;
    const auto labels = BaselineLabels(ChannelCount);
    auto& own = SolvanePlusCore();
    for (std::size_t k = 0; k < labels.size(); ++k)
    {
        QLabel* shown = Baselines[k];
        if (!shown)
            continue;
        // The cases are tested in order: "0" while there is nothing to ask, that is, before the
        // settings are adjusted or without an engine or its function; then "-" for a label with a
        // negative channel; then the engine's value.
        if ((!stored && !SettingsAdjusted) || !EngineHandle || !own.ZarvoSolvanePlusAssayEngine_GetChannelBaseline)
            shown->setText(QStringLiteral("0"));
        else if (labels[k].Channel < 0)
            shown->setText(QStringLiteral("-"));
        else
            shown->setText(QString::number(own.ZarvoSolvanePlusAssayEngine_GetChannelBaseline(EngineHandle, labels[k].Channel, stored)));
    }
}

void TA5ParamSolvanePlus::TracksFromEdits()
{
    // The counterpart of PMTrackTrack, from edit to bar. Only three PMTs have an edit; side
    // scatter is left to ShowPM3PM4Voltages. The figure is set by hand because a quiet move does
    // not run the bar's Change handler.
    for (int pmt = 0; pmt < 3; ++pmt)
    {
        const int volts = (pmt == 0 ? LbPM1 : pmt == 1 ? LbPM2 : LbPM3)->value();
        PMTrack[std::size_t(pmt)]->SetPositionQuietly(volts);
        LbPMAd[std::size_t(pmt)]->setText(QString::number(volts));
    }
}

void TA5ParamSolvanePlus::LoadChannelSettings()
{
    int32_t volts = 0;
    // LbPM3 has to be filled before TracksFromEdits copies it to its bar. If the voltage cannot be
    // read, the edit's present value is copied.
    if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(InstrumentDriver(), 2, &volts) == 0)
        Vcl::SetValueQuietly(*LbPM3, volts);
    TracksFromEdits();
    ShowMasterChannel();
    // Replaces the text that ShowMasterChannel has just set, so the label follows the engine's
    // channel even where the box has an item for it.
    if (LThFSC)
        LThFSC->setText(ThresholdLabel(Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle), ChannelCount));
}

void TA5ParamSolvanePlus::AdjustModeChannels(bool adjusting)
{
    CbMicroSteppingMotor->setEnabled(adjusting);
    ESFStepTime->setEnabled(adjusting);
    TracksFromEdits();
    // Runs both on entering and on leaving adjust mode, so each switch sends the channel in the
    // box and its threshold to the engine again.
    ApplyMasterChannel(MasterChannelFromBox());
    if (LThFSC)
        LThFSC->setText(CbMasterCh->currentText());
    if (adjusting)
    {
        // Turns gain step 1 to 6 into item 0 to 5. A step outside that range is shown as the
        // nearest item: 0 gives the first and 9 the last.
        if (THard* hard = THard::Instance())
            Vcl::SetItemIndexQuietly(*CbFSCGain, std::clamp(hard->GetFSCGain() - 1, 0, CbFSCGain->count() - 1));
        ReadCompensation();
    }
    // The master channel and threshold can be operated only in adjust mode.
    CbMasterCh->setEnabled(adjusting);
    LbMasterThVal->setEnabled(adjusting);
    BtnSetMasterTh->setEnabled(adjusting);
}

void TA5ParamSolvanePlus::UpdateProtocolStatus(QObject* sender)
{
    TAOlderDeviceForm::UpdateProtocolStatus(sender);
    if (!Adjusting || !CurrentProtocol)
        return;
    // The buffer is zeroed and two bytes longer than the length passed, so the text still ends in
    // a zero if the call fills all 254 bytes.
    char step[256] = {};
    if (Core().ZarvoProtocol_GetStepDescription(CurrentProtocol, step, 254) != 0)
        return;
    // This only locks. The two controls are enabled again by AdjustModeChannels(true), not by
    // moving on to a later step.
    if (LocksStepControls(QString::fromLatin1(step)))
    {
        CbMicroSteppingMotor->setEnabled(false);
        ESFStepTime->setEnabled(false);
    }
}
