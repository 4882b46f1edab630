/*
 * Runs a window around an assay engine that it makes with its factory and shuts down when the
 * window hides; the handle is also published for code outside the window. The overrides wrap the
 * base form's steps, some acting before the base call and some after it, and that order matters.
 * The remaining methods build the adjust group, the gating cursors and the threshold line, and
 * carry values between these controls and the engine or instrument. BuildAdjustPanel has to come
 * before FinishAdjustPanel and before anything that uses the gain or flow rate buttons.
 */
#include "reduced/TAReducedAssayForm.h"

#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"
#include "reduced/TReducedControls.h"
#include "reduced/TReducedHandlers.h"
#include "reduced/TReducedTables.h"
#include "vcl/TVclControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace
{
// One value shared by all windows of this class: the engine made last, or 0 after a window has
// hidden.
ZarvoHandle gShownEngine = 0;
} // namespace

TAReducedAssayForm::TAReducedAssayForm(EngineFactory factory, QWidget* parent)
    : TAReducedForm(parent), mFactory(factory)
{
}

// A destructor's body runs before the members and the base part are destroyed, so the graph still
// exists here whatever the order of declaration.
TAReducedAssayForm::~TAReducedAssayForm()
{
    // The cursors leave their graph before it goes.
    GatingCursor1.reset();
    GatingCursor2.reset();
}

ZarvoHandle TAReducedAssayForm::ShownEngine()
{
    return gShownEngine;
}

// OwnedEngine is read after MakeAssayEngine, so that the new engine's handle is the one published.
void TAReducedAssayForm::MakeWindowEngine()
{
    MakeAssayEngine(mFactory);
    gShownEngine = OwnedEngine;
}

// The base form hides while the engine still exists. Afterwards the shared handle is cleared, so
// that ShownEngine does not go on returning an engine that was shut down.
void TAReducedAssayForm::FormHide()
{
    TAReducedForm::FormHide();
    ShutdownAssayEngine();
    gShownEngine = 0;
}

// The settings are loaded first, so the base form shows the sample with them in place.
void TAReducedAssayForm::ShowCurrentSample()
{
    LoadAnalysisSettings();
    TAReducedForm::ShowCurrentSample();
}

// The count must reach the engine before the base form starts the run.
void TAReducedAssayForm::ActionStartExecute()
{
    ApplyTerminationCount();
    TAReducedForm::ActionStartExecute();
}

// Overwrites the termination count that an earlier start may have left in the engine;
// ActionStartExecute applies it afresh. Without an engine only the base step runs.
void TAReducedAssayForm::ActionThresholdExecute(QObject* sender)
{
    if (EngineHandle)
        TZarvoCore::Instance().Table().ZarvoAssayEngine_SetTerminationCount(EngineHandle, 0, nullptr);
    TAReducedForm::ActionThresholdExecute(sender);
}

void TAReducedAssayForm::SequenceStarted(QObject* sender)
{
    TAReducedForm::SequenceStarted(sender);
    // A disabled widget gets no mouse input, so during a sequence the gating cursors can be
    // dragged only while adjusting. SequenceFinished enables the panel again in either case.
    GatingDotPlot.Panel->setEnabled(Adjusting);
}

void TAReducedAssayForm::SequenceFinished(QObject* sender)
{
    TAReducedForm::SequenceFinished(sender);
    GatingDotPlot.Panel->setEnabled(true);
}

// Uses both groups unchecked, so the adjust panel must be built by then. The flow rate group's
// state also decides whether RGFlowrateChange acts.
void TAReducedAssayForm::EnableInstrumentControls(bool enabled)
{
    TAReducedForm::EnableInstrumentControls(enabled);
    RGPDGain->setEnabled(enabled);
    RGFlowrate->setEnabled(enabled);
}

void TAReducedAssayForm::ExtendGainChoices()
{
    ReducedControls::ExtendGainChoices(*RGPDGain, *PDGainButtons, ReducedTables::GainChoices());
}

bool TAReducedAssayForm::GatingTicked() const
{
    return cbGated->isChecked();
}

// Creates the two labels that ShowCellCount writes to, so it has to run first.
void TAReducedAssayForm::BuildCellCount(QWidget* parent)
{
    GBPD = ReducedControls::CellCountGroup(parent, LTFSC, LFSC);
    GBPD->setGeometry(676, 4, 318, 70);
}

void TAReducedAssayForm::BuildAdjustPanel(const TAdjustLayout& layout)
{
    GBAdjust = new QGroupBox(layout.title, PAppClient);
    GBAdjust->setObjectName(QStringLiteral("GBAdjust"));
    GBAdjust->setGeometry(layout.group);
    QStringList gains;
    // Gain steps count from 1 but button ids from 0, so step 3 is button 2. The handlers below add
    // or take off that 1.
    for (int g = 1; g <= 6; ++g)
        gains << ReducedTables::GainText(g);
    RGPDGain = ReducedControls::RadioGroup(GBAdjust, QStringLiteral("RGPDGain"), QStringLiteral(" FSC Gain "), gains,
                                           PDGainButtons, 0);
    RGPDGain->setGeometry(4, 18, layout.gainWidth, 214);
    // The adjust group's gain label takes the place of the form's own, so that one label bears the name.
    delete LPDGain;
    // The field is given the new label at once, since a deleted QLabel must not be reached through
    // it.
    LPDGain = new QLabel(ReducedTables::GainLabel(1), GBAdjust);
    LPDGain->setObjectName(QStringLiteral("LPDGain"));
    LPDGain->setGeometry(4, 236, layout.labelWidth, 20);
    RGFlowrate = ReducedControls::RadioGroup(GBAdjust, QStringLiteral("RGFlowrate"), QStringLiteral(" Flow Rate "),
                                             {QStringLiteral("Medium"), QStringLiteral("Low")}, FlowrateButtons, 0);
    RGFlowrate->setGeometry(layout.left, 18, layout.width, 60);
    RGAcqMode = ReducedControls::RadioGroup(
        GBAdjust, QStringLiteral("RGAcqMode"), QStringLiteral(" Refresh Rate "),
        {QStringLiteral("Cumulative"), QStringLiteral("100 events"), QStringLiteral("1000 events")}, AcqModeButtons,
        1);
    RGAcqMode->setGeometry(layout.left, 82, layout.width, 76);
}

// Adds the buttons, hides the group and connects its controls. In a group 200 wide with left 8 the
// width is (200 - 8 - 8 - 6) / 2 = 89: the buttons start at 8 and 105 and end 6 pixels before the
// border. In a group 300 wide the limit of 100 applies.
void TAReducedAssayForm::FinishAdjustPanel(int left, int top)
{
    // Two buttons of at most 100 pixels side by side, inside the group.
    const int width = std::min(100, (GBAdjust->width() - left - 8 - 6) / 2);
    BtStopAdjust = ReducedControls::Button(GBAdjust, QStringLiteral("BtStopAdjust"), QStringLiteral("Done"));
    BtStopAdjust->setGeometry(left, top, width, 40);
    BtAbortAdjust = ReducedControls::Button(GBAdjust, QStringLiteral("BtAbortAdjust"), QStringLiteral("Abort"));
    BtAbortAdjust->setGeometry(left + width + 8, top, width, 40);
    GBAdjust->hide();
    connect(BtStopAdjust, &QPushButton::clicked, this, [this] { ActionNext->trigger(); });
    connect(BtAbortAdjust, &QPushButton::clicked, this, [this] { ActionEscape->trigger(); });
    // idClicked is emitted for clicks, not for setChecked, so a choice made by code does not come
    // through here.
    connect(PDGainButtons, &QButtonGroup::idClicked, this, [this] { RGPDGainChange(PDGainButtons); });
    connect(FlowrateButtons, &QButtonGroup::idClicked, this, [this] { RGFlowrateChange(); });
}

std::unique_ptr<TKrelCrossCursor> TAReducedAssayForm::MakeGatingCursor(double x, double y)
{
    auto c = std::make_unique<TKrelCrossCursor>();
    c->SetGraph(GatingDotPlot.Graph.get());
    c->Color = Vcl::clBlack;
    c->SetposX(x);
    c->SetposY(y);
    // Attached last, so that placing the cursor above cannot call GatingCursorChange.
    c->OnChange = [this](TKrelComponent*) { GatingCursorChange(); };
    return c;
}

std::unique_ptr<TKrelThresHold> TAReducedAssayForm::MakeThresholdLine()
{
    auto line = std::make_unique<TKrelThresHold>();
    line->Orientation = vertical;
    line->Style = Vcl::psDot;
    line->Color = Vcl::clRed;
    line->SetGraph(GatingDotPlot.Graph.get());
    line->OnDrawCaption = [](long double x, QString& text) { text = ReducedTables::ThresholdCaption(double(x)); };
    // The handler needs a plain pointer because the unique_ptr is handed to the caller. The line
    // itself stays where it is on the heap and holds the handler, so the pointer lasts as long as
    // it is needed.
    TKrelThresHold* moved = line.get();
    line->OnChange = [this, moved](TKrelComponent*) {
        ReducedHandlers::ThresholdLineMoved(double(moved->Position()), *SPDG);
    };
    return line;
}

// Both cursors must exist. They are limited first and the edits filled from their positions
// afterwards, so the texts show the limited values.
void TAReducedAssayForm::ShowGatingCursors(QLineEdit& x1, QLineEdit& y1, QLineEdit& x2, QLineEdit& y2)
{
    for (TKrelCrossCursor* c : {GatingCursor1.get(), GatingCursor2.get()})
    {
        const ReducedTables::TPoint p = ReducedTables::ClampGatingCursor({double(c->posX()), double(c->posY())});
        c->SetposX(p.x);
        c->SetposY(p.y);
    }
    x1.setText(ReducedTables::CursorEditText(double(GatingCursor1->posX())));
    y1.setText(ReducedTables::CursorEditText(double(GatingCursor1->posY())));
    x2.setText(ReducedTables::CursorEditText(double(GatingCursor2->posX())));
    y2.setText(ReducedTables::CursorEditText(double(GatingCursor2->posY())));
}

// The flow volume is asked of the engine at each call, so the concentration goes with the engine's
// present value.
void TAReducedAssayForm::ShowCellCount(int32_t count)
{
    LTFSC->setText(ReducedTables::TotalCountText(count));
    LFSC->setText(ReducedTables::CellsPerMicrolitreText(
        count, TZarvoCore::Instance().Table().ZarvoAssayEngine_CalculateFlowVolume(EngineHandle)));
}

// Turns the engine's run speed into a button index, the opposite way to RGFlowrateChange.
void TAReducedAssayForm::LoadStoredFlowRate()
{
    ReducedHandlers::LoadFlowRate(*RGFlowrate, *FlowrateButtons,
                                  ReducedTables::FlowRateIndex(
                                      TZarvoCore::Instance().Table().ZarvoAssayEngine_GetCapillaryRunSpeed(EngineHandle)));
}

void TAReducedAssayForm::ChooseInstrumentGain()
{
    const THard* hard = THard::Instance();
    const int step = hard ? hard->GetFSCGain() : 0;
    // Step 2 checks button 1. Without an instrument the step is 0, and button(-1) finds no button,
    // so choice and label stay as they are.
    if (QAbstractButton* b = PDGainButtons->button(step - 1))
    {
        const QSignalBlocker block(PDGainButtons);
        b->setChecked(true);
        // The change handler is held off: the label follows the choice here ("FSC Gain: x 1" stood beside
        // the instrument's "x 2").
        LPDGain->setText(ReducedTables::GainLabel(step));
    }
}

// GainChange stands first in the condition and so runs whether or not the form is adjusting;
// SettingsChanged follows only if it returned true during an adjustment.
void TAReducedAssayForm::RGPDGainChange(QObject* sender)
{
    if (ReducedHandlers::GainChange(sender, *PDGainButtons, *LPDGain,
                                    ReducedTables::GainLabel(PDGainButtons->checkedId() + 1)) &&
        Adjusting)
        SettingsChanged();
}

// A disabled group is ignored. Unlike the gain, a new flow rate counts as a settings change
// outside an adjustment too.
void TAReducedAssayForm::RGFlowrateChange()
{
    if (!RGFlowrate->isEnabled())
        return;
    SettingsChanged();
    ReducedHandlers::FlowRateChange(ReducedTables::CapillarySpeed(FlowrateButtons->checkedId()), EngineHandle,
                                    InstrumentDriver());
}
