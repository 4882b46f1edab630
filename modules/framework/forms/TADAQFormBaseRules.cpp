// The acquisition form's enabling rules, its settings edits, the threshold, flow and error displays, and
// the busy state.
#include "forms/TADAQFormBase.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// Shorthand for the core's function table. The entries are called through it on the spot, so no
// caller below keeps a pointer to a core function.
TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// Eats the mouse clicks delivered while it drops (those queued during a busy time).
class TMouseFlush : public QObject
{
public:
    bool Dropping = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (Dropping)
            switch (event->type())
            {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // Returning true ends the event's delivery here, so the widget under the pointer
                // never receives the click.
                return true;
            default:
                break;
            }
        return QObject::eventFilter(watched, event);
    }

    // The filter is built on first use, and the application object must exist by then. That object
    // becomes its parent and deletes it at exit, so nobody else may delete it.
    static TMouseFlush& Instance()
    {
        static TMouseFlush* filter = []
        {
            auto* f = new TMouseFlush;
            f->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(f);
            return f;
        }();
        return *filter;
    }

    // Delivers the queued mouse clicks into the filter, which drops them.
    void Flush()
    {
        // Dropping must be up before the posted events are sent and down again straight after.
        // Left up, it would go on swallowing the operator's clicks. The null receiver means events
        // for any object. Posted events of other types stay queued in their order.
        Dropping = true;
        for (QEvent::Type type :
             {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick})
            QCoreApplication::sendPostedEvents(nullptr, type);
        Dropping = false;
    }
};

// The object name is set together with the caption, so that findChild and style sheet selectors
// can address the button. The parent owns it.
QPushButton* Button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// A button taller than wide, as the button group's slide button: its caption reads upwards along it.
class TUprightButton : public QPushButton
{
public:
    TUprightButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
    {
        // Its caption runs along its height, as the window's geometry check reads it.
        setProperty("upright", true);
    }

protected:
    // Replaces the stock painting in two steps: the style draws an empty button face, then the
    // caption is drawn over it in a turned coordinate system.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Without this the style would also draw the caption level, across the narrow face.
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        // The origin moves to the bottom left corner before the turn, so that the x axis then runs
        // up the button. On a button 20 wide and 300 high the text rectangle is 300 by 20, and its
        // far end at x = 300 lands on the top edge.
        painter.translate(0, height());
        painter.rotate(-90);
        // The painter does not pick up the disabled state by itself, so the pen takes the
        // palette's colour group for it.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
    }
};
} // namespace

// Adds the remaining controls to panels that already stand, then wires their signals. VSControl,
// GBOrgSample, PTitle and the outlook bar's VSOutlookGroup1 page must already have layouts of the
// types cast to here, as static_cast checks nothing. LPeakNb, CBFCS and cbDumpRAWData must exist
// too. Each widget is owned by its Qt parent.
void TADAQFormBase::BuildRuleControls()
{
    auto* control = static_cast<QVBoxLayout*>(VSControl->layout());
    GroupBox4 = new QGroupBox(QStringLiteral(" Threshold parameters "), VSControl);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto* threshold = new QGridLayout(GroupBox4);
    LThFSC = new QLabel(QStringLiteral("FSC"), GroupBox4);
    LThFSC->setObjectName(QStringLiteral("LThFSC"));
    SPDS = new QLabel(QStringLiteral("0.00"), GroupBox4);
    SPDS->setObjectName(QStringLiteral("SPDS"));
    SPDS->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SPDS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SPDG = new TBoundedEdit(0, 10000, 0, GroupBox4);
    SPDG->setObjectName(QStringLiteral("SPDG"));
    // The field starts locked. SetSettingsEditable is what opens it for typing.
    SPDG->setReadOnly(true);
    threshold->addWidget(LThFSC, 0, 0);
    threshold->addWidget(SPDS, 0, 1);
    threshold->addWidget(new QLabel(QStringLiteral("V"), GroupBox4), 0, 2);
    threshold->addWidget(SPDG, 1, 1);
    // Inserting at count() - 1 keeps the layout's last item last, so successive insertions line up
    // above it in the order they are made.
    control->insertWidget(control->count() - 1, GroupBox4);
    auto* navigation = new QGroupBox(QStringLiteral(" Sample List Navigation "), VSControl);
    navigation->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2 = navigation;
    auto* navigationRow = new QHBoxLayout(navigation);
    BtnUnitPreviousSample = Button(QStringLiteral("BtnUnitPreviousSample"), QStringLiteral("<<"), navigation);
    BtnUnitNextSample = Button(QStringLiteral("BtnUnitNextSample"), QStringLiteral(">>"), navigation);
    navigationRow->addWidget(BtnUnitPreviousSample);
    navigationRow->addWidget(BtnUnitNextSample);
    control->insertWidget(control->count() - 1, navigation);
    GBAppNavigation = new QGroupBox(QStringLiteral(" Sample List Navigation "), PAppClient);
    GBAppNavigation->setObjectName(QStringLiteral("GBAppNavigation"));
    // It stands over the client's corner: its face hides what lies under it.
    GBAppNavigation->setAutoFillBackground(true);
    auto* appNavigationRow = new QHBoxLayout(GBAppNavigation);
    BtnAppPreviousSample = Button(QStringLiteral("BtnAppPreviousSample"), QStringLiteral("<<"), GBAppNavigation);
    BtnAppNextSample = Button(QStringLiteral("BtnAppNextSample"), QStringLiteral(">>"), GBAppNavigation);
    appNavigationRow->addWidget(BtnAppPreviousSample);
    appNavigationRow->addWidget(BtnAppNextSample);
    // This second pair of sample buttons starts hidden. UpdateControlStates still keeps its
    // enabling in step with the first pair.
    GBAppNavigation->hide();

    QWidget* info = VSOutlookBar->Group(QStringLiteral("VSOutlookGroup1"));
    auto* infoLayout = static_cast<QVBoxLayout*>(info->layout());
    auto* grid = static_cast<QGridLayout*>(GBOrgSample->layout());
    PbEvents = new QProgressBar(GBOrgSample);
    PbEvents->setObjectName(QStringLiteral("PbEvents"));
    PbEvents->setMaximum(LPeakNb->value());
    PbEvents->setValue(0);
    grid->addWidget(PbEvents, 5, 0, 1, 2);
    LSample = new QLabel(QStringLiteral("Next Sample #"), GBOrgSample);
    LSample->setObjectName(QStringLiteral("LSample"));
    // LSample and ESampleID are hidden and placed in no layout, yet EnableAcquisitionControls goes
    // on setting their text and state, so both must exist.
    LSample->hide();
    ESampleID = new QLineEdit(GBOrgSample);
    ESampleID->setObjectName(QStringLiteral("ESampleID"));
    ESampleID->hide();
    auto* samples = new QGroupBox(info);
    samples->setObjectName(QStringLiteral("GroupBox1"));
    auto* samplesRow = new QHBoxLayout(samples);
    BtnPreviousSample = Button(QStringLiteral("BtnPreviousSample"), QStringLiteral("<<"), samples);
    BtnNextSample = Button(QStringLiteral("BtnNextSample"), QStringLiteral(">>"), samples);
    samplesRow->addWidget(BtnPreviousSample);
    samplesRow->addWidget(BtnNextSample);
    infoLayout->insertWidget(infoLayout->count() - 1, samples);

    QWidget* list = VSOutlookBar->Group(QStringLiteral("VSAnalysisSampleList"));
    auto* listLayout = new QVBoxLayout(list);
    SampleListBox = new QListWidget(list);
    SampleListBox->setObjectName(QStringLiteral("SampleListBox"));
    // Several rows can be selected at once. UpdateControlStates counts them to decide about
    // exporting, printing and applying changes.
    SampleListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listLayout->addWidget(SampleListBox);

    auto* title = static_cast<QHBoxLayout*>(PTitle->layout());
    LabelAcqAnalysisMode = new QLabel(QStringLiteral("Acquisition"), PTitle);
    LabelAcqAnalysisMode->setObjectName(QStringLiteral("LabelAcqAnalysisMode"));
    LabelAcqAnalysisMode->setStyleSheet(QStringLiteral("color: yellow; font: bold 12pt;"));
    BtnAcqAnalysis = Button(QStringLiteral("BtnAcqAnalysis"), QStringLiteral("  Go to\r\nAnalysis"), PTitle);
    title->insertWidget(title->count() - 1, LabelAcqAnalysisMode);
    title->insertWidget(title->count() - 1, BtnAcqAnalysis);

    // The sliding group stands over the window's right edge: out, only its slide button shows.
    GBButtonGroup = new QGroupBox(this);
    GBButtonGroup->setObjectName(QStringLiteral("GBButtonGroup"));
    // Slid in, it stands over the plots: its face must hide them.
    GBButtonGroup->setAutoFillBackground(true);
    // The offset of 20 equals the slide button's width. In a window 1000 wide the group starts at
    // 980, and its other 377 pixels lie beyond the right edge.
    GBButtonGroup->setGeometry(width() - 20, 381, 397, 300);
    BtnShowButtonGroup = new TUprightButton(QStringLiteral("Show "), GBButtonGroup);
    BtnShowButtonGroup->setObjectName(QStringLiteral("BtnShowButtonGroup"));
    BtnShowButtonGroup->setGeometry(0, 0, 20, 300);
    AnalysisButtonGroup = new QGroupBox(QStringLiteral(" Analysis Operations "), GBButtonGroup);
    // Starting at 24 leaves the 20 pixel slide button free, and 24 + 360 = 384 stays within the
    // group's width of 397.
    AnalysisButtonGroup->setGeometry(24, 4, 360, 290);
    AnalysisButtonGroup->setObjectName(QStringLiteral("AnalysisButtonGroup"));
    AnalysisButtonGroup->hide();
    auto* analysis = new QVBoxLayout(AnalysisButtonGroup);
    BtnOpenDataSet =
        Button(QStringLiteral("BtnOpenDataSet"), QStringLiteral("Open Data Set"), AnalysisButtonGroup);
    BtnApplyChanges =
        Button(QStringLiteral("BtnApplyChanges"), QStringLiteral("Apply Changes"), AnalysisButtonGroup);
    BtnExportFCS2 =
        Button(QStringLiteral("BtnExportFCS2"), QStringLiteral("Export FCS 2.0"), AnalysisButtonGroup);
    BtnExportSpreadsheet = Button(QStringLiteral("BtnExportSpreadsheet"),
                                  QStringLiteral("Export Spreadsheet"), AnalysisButtonGroup);
    BtnPrint = Button(QStringLiteral("BtnPrint"), QStringLiteral("Print"), AnalysisButtonGroup);
    BtnPrintPreview =
        Button(QStringLiteral("BtnPrintPreview"), QStringLiteral("Print Preview"), AnalysisButtonGroup);
    BtnViewEventLog =
        Button(QStringLiteral("BtnViewEventLog"), QStringLiteral("View Event Log"), AnalysisButtonGroup);
    BtnLogComment =
        Button(QStringLiteral("BtnLogComment"), QStringLiteral("Log Comment"), AnalysisButtonGroup);
    for (QPushButton* b : {BtnOpenDataSet, BtnApplyChanges, BtnExportFCS2, BtnExportSpreadsheet, BtnPrint,
                           BtnPrintPreview, BtnViewEventLog, BtnLogComment})
        analysis->addWidget(b);
    // The left panel's slide button stands upright along the panel's right edge, in the strip the panel
    // leaves on screen when it is slid out, so that the operator can always bring it back.
    BtnShowLeftPanel = new TUprightButton(QStringLiteral("Hide Left Panel"), PAppLeftPanel);
    BtnShowLeftPanel->setObjectName(QStringLiteral("BtnShowLeftPanel"));
    BtnShowLeftPanel->setToolTip(BtnShowLeftPanel->text());
    if (QLayout* left = PAppLeftPanel->layout())
    {
        QMargins margins = left->contentsMargins();
        // Only the right margin changes. It keeps the panel's own contents out of the strip where
        // the slide button stands.
        margins.setRight(kLeftPanelStrip);
        left->setContentsMargins(margins);
    }
    PlaceLeftPanelSlideButton();
    // A see-through label that can be laid over the analysis buttons to catch clicks meant for
    // them. At x = 500 it is parked outside its parent, which is 360 wide, and so covers nothing.
    // LockUserInterface and UnlockUserInterface move it.
    lbShieldAnalysisButtons = new QLabel(AnalysisButtonGroup);
    lbShieldAnalysisButtons->setObjectName(QStringLiteral("lbShieldAnalysisButtons"));
    lbShieldAnalysisButtons->setAttribute(Qt::WA_TranslucentBackground);
    lbShieldAnalysisButtons->move(500, 0);

    StatusBar->Panel(3)->setContentsMargins(10, 0, 0, 0);
    StatusBar->Panel(3)->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(SPDG, &QSpinBox::valueChanged, this, [this] { SPDGChange(); });
    connect(LPeakNb, &QSpinBox::valueChanged, this,
            [this](int value)
            {
                // A progress bar whose minimum and maximum are both 0 turns into a busy indicator,
                // so a count of 0 leaves the former maximum in place.
                if (value > 0)
                    PbEvents->setMaximum(value);
            });
    // The signal comes on a change of state only, including one made by code:
    // LoadInstrumentSettings logs the disabled message when it clears a ticked box.
    connect(CBFCS, &QCheckBox::toggled, this,
            [](bool on)
            {
                if (TACommonZarvo* common = TACommonZarvo::Instance())
                    common->EventLog().LogMessage(on ? QStringLiteral("AutoSave FCS 2.0 Files Enabled")
                                                     : QStringLiteral("AutoSave FCS 2.0 Files Disabled"));
            });
    connect(cbDumpRAWData, &QCheckBox::toggled, this,
            [](bool on)
            {
                // The table's entry may be empty, in which case the tick has no effect on the
                // core.
                if (Core().EnableRAWDataFileGeneration)
                    Core().EnableRAWDataFileGeneration(on);
            });
    connect(VSOutlookBar, &QToolBox::currentChanged, this, [this] { PAppLeftPanel->raise(); });
}

// Works out the enabled state of the controls afresh from the mode, the run, the session, the
// access level and the list's selection. It must be called again after any of these change.
void TADAQFormBase::UpdateControlStates()
{
    const bool run = IsProtocolRunning();
    const bool full = HasFullAccess();
    const int sel = int(SampleListBox->selectedItems().size());
    const int current = SampleListBox->currentRow();
    SetCanClose(!run);
    // This goes first because it also sets LPeakNb by a looser rule, which the idle test further
    // down then overrides. With KeepAcquisitionControls set, the acquisition controls stay usable
    // during a run.
    EnableAcquisitionControls(!run || KeepAcquisitionControls);
    EditSampleID->setEnabled(!run && (SessionOpen || AnalysisFileOpen));
    EditSampleNo->setEnabled(false);
    ActionNext->setEnabled(run && full);
    ActionEscape->setEnabled(run);
    // Idle asks for more than no run: the form must also be ready for the next sample.
    const bool idle = !run && ReadyForNextSample;
    for (QAction* action : {ActionBackFlush, ActionQuickClean, ActionThreshold, ActionNewSession})
        action->setEnabled(idle);
    CBFCS->setEnabled(idle);
    LPeakNb->setEnabled(idle && !AnalysisMode);
    CBAutoLoader->setEnabled(idle && !AnalysisMode);
    ActionStart->setEnabled(!run && SessionOpen && SettingsAdjusted);
    BtnAcqAnalysis->setEnabled(!run && InstrumentAvailable);
    const bool browsing = AnalysisMode && AnalysisFileOpen;
    // With no current row, current is -1 and there is nothing before it. On row 0 this button is
    // off as well.
    BtnPreviousSample->setEnabled(browsing && current > 0);
    BtnUnitPreviousSample->setEnabled(browsing && current > 0);
    // In a list of 5, row 4 gives 5 < 5 and the button goes off. With no current row, -1 + 1 = 0
    // leaves it on as long as the list has an entry.
    BtnNextSample->setEnabled(browsing && current + 1 < SampleListBox->count());
    BtnUnitNextSample->setEnabled(browsing && current + 1 < SampleListBox->count());
    // isEnabled also reports false when a parent widget is disabled, so this pair follows the
    // effective state of the unit buttons and not just the rule above.
    BtnAppPreviousSample->setEnabled(BtnUnitPreviousSample->isEnabled());
    BtnAppNextSample->setEnabled(BtnUnitNextSample->isEnabled());
    SampleListBox->setEnabled(AnalysisMode);
    CBFCS->setVisible(!AnalysisMode);
    // Exporting needs an open analysis file and at least one selected sample, and an open session
    // rules it out.
    BtnExportFCS2->setEnabled(AnalysisFileOpen && sel > 0 && !SessionOpen);
    BtnExportSpreadsheet->setEnabled(AnalysisFileOpen && sel > 0 && !SessionOpen);
    BtnLogComment->setEnabled(AnalysisFileOpen || SessionOpen);
    BtnViewEventLog->setEnabled(AnalysisFileOpen || SessionOpen);
    BtnPrint->setEnabled(sel > 0);
    // The preview takes exactly one sample, while printing takes one or more. Applying changes
    // needs at least two.
    BtnPrintPreview->setEnabled(sel == 1);
    BtnApplyChanges->setEnabled(full && AnalysisFileOpen && sel > 1);
    cbDumpRAWData->setEnabled(!AnalysisMode && !SessionOpen);

    if (!AnalysisMode)
    {
        EnableAnalysisControls(full);
        EnableSampleControls(full);
    }
    else if (SessionOpen)
    {
        EnableSampleControls(false);
        EnableAnalysisControls(false);
    }
    else
    {
        EnableAnalysisControls(full);
        EnableSampleControls(full);
    }
}

// Extends the base form's switch to the controls built here. The base runs first, so the states
// set below are the ones that stand.
void TADAQFormBase::EnableAcquisitionControls(bool enable)
{
    TAAutomatForm::EnableAcquisitionControls(enable);
    SPDG->setEnabled(enable);
    if (AnalysisMode)
        LSample->setText(QStringLiteral("Sample #"));
    else if (enable || !SettingsAdjusted || !SessionOpen)
        LSample->setText(QStringLiteral("Next Sample #"));
    else
        LSample->setText(QStringLiteral("Current Sample #"));
    LPeakNb->setEnabled(enable && !AnalysisMode);
    // The sample number is for display only and stays disabled even when the other controls are
    // enabled.
    ESampleNb->setEnabled(false);
    ESampleID->setEnabled(enable);
}

void TADAQFormBase::SetSettingsEditable(bool editable)
{
    TAAutomatForm::SetSettingsEditable(editable);
    // The member is read after the base call, not the argument, so the field follows the state the
    // base form has left.
    SPDG->setReadOnly(!SettingsEditable);
}

void TADAQFormBase::EnablePumpControls(bool enable)
{
    GBMotorStatus->setEnabled(enable);
    GBMotorAction->setEnabled(enable);
    // The threshold box needs Adjusting as well, so enabling the pump controls alone does not open
    // it.
    GroupBox4->setEnabled(enable && Adjusting);
}

// The numbering is not in the order of the names: 1 gives PM2 and 2 gives PM1. Any other number, 0
// included, gives FSC.
QString TADAQFormBase::ThresholdChannelText(int channel)
{
    if (channel == 1)
        return QStringLiteral("PM2");
    if (channel == 2)
        return QStringLiteral("PM1");
    return QStringLiteral("FSC");
}

QString TADAQFormBase::ThresholdVoltageText(int threshold, double baselineVolts)
{
    // Maps 0 to 4095 onto 0 to 10 volts and shifts it by the baseline. A threshold of 2048 gives
    // 5.001 volts, and with a baseline of -0.05 the text reads 4.95. The 10.0 keeps the arithmetic
    // in floating point.
    const double volts = threshold * 10.0 / 4095.0 + baselineVolts;
    // A baseline a hair below 0 would read "-0.00".
    return Vcl::Format(QStringLiteral("%4.2f"), {std::abs(volts) < 0.005 ? 0.0 : volts});
}

void TADAQFormBase::ShowThresholdVoltage()
{
    SPDS->setText(ThresholdVoltageText(MasterThreshold, ChannelBaseline));
}

void TADAQFormBase::SetMasterChannel(int channel)
{
    MasterChannel = channel;
    UpdateChannelBaseline();
}

// Takes over a value that is already in force, as read from the engine or accepted by it. It
// updates the member, the field and the voltage together and sends nothing to the engine.
void TADAQFormBase::SetMasterThresholdValue(int value)
{
    MasterThreshold = value;
    // Without the blocker setValue would run SPDGChange, which reports changed settings while
    // Adjusting is on.
    const QSignalBlocker blocker(SPDG);
    SPDG->setValue(value);
    ShowThresholdVoltage();
}

// Brings the form back to its starting state after the base form has loaded. Channel and threshold
// come from the engine when there is a handle. The sample counter, number and name are reset
// either way.
void TADAQFormBase::LoadInstrumentSettings()
{
    TAAutomatForm::LoadInstrumentSettings();
    if (EngineHandle)
    {
        const int channel = Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle);
        LThFSC->setText(ThresholdChannelText(channel));
        // The channel is set before the threshold, because the voltage shown by the next call is
        // computed from ChannelBaseline.
        SetMasterChannel(channel);
        SetMasterThresholdValue(Core().ZarvoAssayEngine_GetMasterThreashold(EngineHandle));
    }
    CBFCS->setChecked(false);
    PbEvents->setMaximum(LPeakNb->value());
    SampleCount = 0;
    ESampleNb->setMaximum(1);
    ESampleNb->setValue(1);
    EditSampleNo->setValue(1);
    EditSampleID->clear();
}

// Sends an edited threshold to the engine and adopts it only when the engine returns 0. Without an
// engine handle nothing is sent and MasterThreshold keeps its value.
void TADAQFormBase::SPDGChange()
{
    const int value = SPDG->value();
    if (value != MasterThreshold && EngineHandle)
    {
        const int32_t r = Core().ZarvoEventDetection_SetMasterThreshold(EngineHandle, int16_t(value));
        if (r != 0)
        {
            if (TACommonZarvo* common = TACommonZarvo::Instance())
                common->EventLog().LogError(QStringLiteral("Error in SetMasterThreshold() - ") +
                                            QString::number(r));
            // The refused number is replaced by the last accepted one. The blocker keeps this
            // correction from coming back in as another edit.
            const QSignalBlocker blocker(SPDG);
            SPDG->setValue(MasterThreshold);
        }
        else
            SetMasterThresholdValue(value);
    }
    if (Adjusting)
        SettingsChanged();
}

void TADAQFormBase::LbPM1Change()
{
    // The driver counts photomultipliers from 0, so PM1 is index 0 and PM2 is index 1.
    PMChange(0, LbPM1->value());
}

void TADAQFormBase::LbPM2Change()
{
    PMChange(1, LbPM2->value());
}

// Negative values are ignored, while 0 is passed on like any other voltage.
void TADAQFormBase::PMChange(int photomultiplier, int value)
{
    if (value < 0)
        return;
    // The driver call stands on the left of the && so that the voltage is set even when Adjusting
    // is off. The change is reported only if the driver returned 0.
    if (Core().ZarvoRunDriverDriverTivan_SetPMHighVoltage(InstrumentDriver(), photomultiplier, value) == 0 &&
        Adjusting)
        SettingsChanged();
}

// In acquisition the base form does the polling. In analysis mode it is not called at all: the
// lamps go out and the speeds read 0, so no stale reading stays on screen.
void TADAQFormBase::PollInstrumentStatus()
{
    if (!AnalysisMode)
    {
        TAAutomatForm::PollInstrumentStatus();
        return;
    }
    for (TLEDLabel* lamp : {LEDEOS, LEDIsWaste, LEDIsHome, LEDMotor, LEDWaste, LEDHome, LEDFlush, LEDCap})
        lamp->SetLit(false);
    LbActSpeed->setText(QStringLiteral("0"));
    LbSpeed->setText(QStringLiteral("0"));
    LHalf->hide();
}

void TADAQFormBase::ShowPumpState(int action)
{
    TAAutomatForm::ShowPumpState(action);
    // Without an engine there is no rate to compute, and the label keeps its last text. The format
    // pads to eight characters.
    if (EngineHandle)
        LFlowrate->setText(Vcl::Format(QStringLiteral("%8.2f"),
                                       {double(Core().ZarvoAssayEngine_CalculateFlowRate(EngineHandle))}));
}

void TADAQFormBase::ClearErrorCounts()
{
    QLabel* panel = StatusBar->Panel(3);
    // Clearing the text alone would leave the panel's style sheet in force for the next message.
    panel->setStyleSheet(QString());
    panel->clear();
}

double TADAQFormBase::SafeLog10(double x)
{
    // Zero, negative numbers and NaN all fail the test and give 0, so a result of 0 does not tell
    // them apart from x = 1. Values between 0 and 1 still give negative results: 0.01 gives -2.
    return x > 0 ? std::log10(x) : 0;
}

QString TADAQFormBase::IntToStr4(int number)
{
    // Pads with zeros to at least four digits: 7 becomes 0007. Longer numbers are not cut, so
    // 12345 stays whole.
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool TADAQFormBase::IsMotorAtEOS() const
{
    return Core().ZarvoRunDriver_IsMotorAtEOS(InstrumentDriver());
}

bool TADAQFormBase::IsPumpAtEnd()
{
    return IsMotorAtEOS();
}

// Calls nest, so each SetBusy(true) needs its own SetBusy(false). Two on and two off take
// BusyCount through 1, 2, 1, 0, and the cursor changes only at the first and the last step.
void TADAQFormBase::SetBusy(bool on)
{
    if (on)
    {
        if (++BusyCount == 1)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // A surplus off call is ignored. It would otherwise take the count below zero and restore a
    // cursor that was never set.
    if (BusyCount == 0)
        return;
    if (--BusyCount == 0)
    {
        QApplication::restoreOverrideCursor();
        // Only the end of the outermost busy period drops the queued clicks, before control
        // returns to the caller.
        TMouseFlush::Instance().Flush();
    }
}

void TADAQFormBase::LockUserInterface()
{
    SetCanClose(false);
    BtClose->setEnabled(false);
    // The shield takes the group's present size and is raised above its sibling buttons, so they
    // still show but the mouse no longer reaches them.
    lbShieldAnalysisButtons->setGeometry(0, 0, AnalysisButtonGroup->width(), AnalysisButtonGroup->height());
    lbShieldAnalysisButtons->raise();
    VSOutlookBar->setEnabled(false);
    BtnAcqAnalysis->setEnabled(false);
}

// Locks are not counted: one call undoes any number of them. Closing and the mode button are not
// simply turned back on but derived again by UpdateControlStates, so a run in progress still bars
// both.
void TADAQFormBase::UnlockUserInterface()
{
    lbShieldAnalysisButtons->move(500, 0);
    VSOutlookBar->setEnabled(true);
    UpdateControlStates();
}
