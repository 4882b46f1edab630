/*
 * Builds the Acquire page once, in the worklist look, and afterwards only hides, shows, enables
 * and refills what the constructor made. The tool-button commands are QActions, created before the
 * button rows and the cleaning menu that present them. setSingleSampleMode turns the page into its
 * second look, and no method turns it back. applyEnabling carries a computed TAcqRunEnabling into
 * the widgets, while slotCurrentGroupItemChanged carries a chosen run into the sample fields and
 * on to the tray. The tray view can be destroyed while the page lives, so the code reaches it
 * through trayView and copes with null.
 */
#include "acq/TAcqRunControls.h"

#include "acq/TAcqTrayAccess.h"
#include "kit/TDoubleValidator.h"
#include "kit/TIntValidator.h"
#include "kit/TMainWindowServices.h"
#include "kit/TPopupMenu.h"
#include "kit/TToolButton.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "regions/TGate.h"

#include "base/ZarvoLibrary.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace
{
QFrame* makeLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Button and icon share one size, 32 by 32, which matches the _32x32 image that makeAction loads
// for each action.
TToolButton* makeButton(QAction* action, QWidget* parent)
{
    auto* button = new TToolButton(parent);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(32, 32));
    button->setAction(action);
    return button;
}

// Null when there is no services object. A non-null result therefore also proves that
// TMainWindowServices::instance() is non-null, which the constructor relies on when it fetches the
// menu bar palette.
QWidget* mainWindow()
{
    TMainWindowServices* services = TMainWindowServices::instance();
    return services ? services->window() : nullptr;
}

// Shown, not typed in: the manager fills it.
void makeDisplayField(QLineEdit* edit)
{
    // Read-only alone would still let a click or the Tab key put the cursor in the field; NoFocus
    // stops that as well. applyEnabling reverses both for the fields that open in the
    // single-sample look.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
}
} // namespace

TAcqRunControls::TAcqRunControls(QWidget* parent, TAcqManager* manager)
    : QWidget(parent)
    , mAcqManager(manager)
{
    // The actions have to exist before the rows below are built: the lists there copy the member
    // pointers, so an action made later would enter its row as null.
    mStartWorklistAction = makeAction(tr("Start Worklist"), QStringLiteral("play"), false);
    mPauseWorklistAction = makeAction(tr("Pause Worklist"), QStringLiteral("pause"), true);
    mResumeWorklistAction = makeAction(tr("Resume Worklist"), QStringLiteral("forwd"), true);
    mNextStepAction = makeAction(tr("Next Step"), QStringLiteral("skipf"), true);
    mStopWorklistAction = makeAction(tr("Stop Worklist"), QStringLiteral("stop"), true);
    mAbortAction = makeAction(tr("Abort Worklist"), QStringLiteral("cancl"), true);
    mAdjustSettingsAction = makeAction(tr("Adjust Settings"), QStringLiteral("scrub"), true);
    mEditWorklistAction = makeAction(tr("Edit Worklist"), QStringLiteral("editscript"), true);
    mBackflushAction = makeAction(tr("Backflush"), QStringLiteral("down"), false);
    mBackflushAction->setText(tr("Backflush"));
    mCleanAndRinseAction = makeAction(tr("Clean & Rinse"), QStringLiteral("apps"), false);
    // In a menu text a single ampersand marks the shortcut letter, so it is doubled here to show
    // one "&". The tooltip set above is shown as it stands and needs only one.
    mCleanAndRinseAction->setText(tr("Clean && Rinse"));
    mQuickCleanAction = makeAction(tr("Quick Clean"), QStringLiteral("effects"), false);
    mQuickCleanAction->setText(tr("Quick Clean"));
    mEjectTrayAction = makeAction(tr("Eject Tray"), QStringLiteral("last"), true);
    mLoadTrayAction = makeAction(tr("Load Tray"), QStringLiteral("previous"), true);
    mSaveSettingsAction = makeAction(tr("Save Settings"), QStringLiteral("SaveSettings"), false);
    mRetrieveSettingsAction = makeAction(tr("Retrieve Settings"), QStringLiteral("RetrieveSettings"), false);
    mCleaningToolsAction = makeAction(tr("Capillary Cleaning Tools"), QStringLiteral("tools"), false);
    mAdjustSampleSettingsAction = makeAction(tr("Adjust Settings"), QStringLiteral("scrub"), false);
    mSaveCurrentSampleAction = makeAction(tr("Save and Close Current Sample"), QStringLiteral("save"), false);
    mCloseSessionAction = makeAction(tr("Stop and Close Session File"), QStringLiteral("stop"), false);
    // These start hidden because the page opens in the worklist look. setSingleSampleMode shows
    // four of them again; Load Tray stays hidden there.
    for (QAction* hidden : {mResumeWorklistAction, mLoadTrayAction, mAdjustSampleSettingsAction,
                            mSaveCurrentSampleAction, mCloseSessionAction})
        hidden->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    auto* commands = new QHBoxLayout;
    // The order in this list is the order of the buttons from left to right. Actions of both looks
    // share the row, and their visibility decides which look it has.
    for (QAction* action : {mEditWorklistAction, mStartWorklistAction, mAdjustSampleSettingsAction,
                            mPauseWorklistAction, mResumeWorklistAction, mSaveCurrentSampleAction, mNextStepAction,
                            mStopWorklistAction, mEjectTrayAction, mLoadTrayAction})
        commands->addWidget(makeButton(action, this));
    commands->addStretch();
    layout->addLayout(commands);
    layout->addWidget(makeLine(this));

    auto* settings = new QHBoxLayout;
    for (QAction* action : {mAdjustSettingsAction, mRetrieveSettingsAction, mSaveSettingsAction,
                            mCleaningToolsAction, mCloseSessionAction, mAbortAction})
    {
        TToolButton* button = makeButton(action, this);
        if (action == mCleaningToolsAction)
        {
            mCleaningMenu = new QMenu(button);
            mCleaningMenu->addAction(mBackflushAction);
            mCleaningMenu->addAction(mCleanAndRinseAction);
            mCleaningMenu->addAction(mQuickCleanAction);
            // The menu bar's colours are taken only when the page sits directly in the main
            // window; with another parent the menu keeps its default palette. The services pointer
            // needs no check of its own, since mainWindow() returned non-null.
            if (QWidget* window = mainWindow(); window && window == parent)
                mCleaningMenu->setPalette(TMainWindowServices::instance()->menuBarPalette());
            button->setMenu(mCleaningMenu);
            // With InstantPopup a press opens the menu at once and does not trigger the button's
            // own action, so mCleaningToolsAction serves as icon, tooltip and enabled state for
            // the three commands in the menu.
            button->setPopupMode(QToolButton::InstantPopup);
        }
        settings->addWidget(button);
    }
    settings->addStretch();
    layout->addLayout(settings);
    layout->addWidget(makeLine(this));

    mAutoSaveFcs2Check = new QCheckBox(tr("AutoSave FCS 2.0"), this);
    mAutoStartCheck = new QCheckBox(tr("Autostart Acquisition"), this);
    mRawDataFilesCheck = new QCheckBox(tr("Create Raw Data Files"), this);
    for (QCheckBox* box : {mAutoSaveFcs2Check, mAutoStartCheck, mRawDataFilesCheck})
    {
        // A hidden box takes no room in the layout. setSingleSampleMode shows the first two of the
        // three.
        box->setVisible(false);
        layout->addWidget(box);
    }
    layout->addSpacing(10);
    layout->addWidget(buildSampleInfo());
    layout->addStretch();

    connect(mRawDataFilesCheck, &QCheckBox::stateChanged, this, &TAcqRunControls::slotRawDataRecordingEnabled);
}

// The action is a child of the page and is deleted with it. With allSizes the icon also gets 24
// and 16 pixel images, so Qt can pick a drawn size instead of scaling the large one; pass true
// only where all three resource files exist.
QAction* TAcqRunControls::makeAction(const QString& toolTip, const QString& icon, bool allSizes)
{
    auto* action = new QAction(this);
    action->setToolTip(toolTip);
    const QString base = QStringLiteral(":/Auvelle/") + icon;
    QIcon image(base + QStringLiteral("_32x32.png"));
    if (allSizes)
    {
        image.addFile(base + QStringLiteral("_24x24.png"));
        image.addFile(base + QStringLiteral("_16x16.png"));
    }
    action->setIcon(image);
    return action;
}

// Fills the group from top to bottom: the sample ID on its own, then a grid with captions in
// column 0, values in column 1 and units in column 2. The widgets are children of the box, so a
// pointer is kept in a member only where a later call needs the widget.
QWidget* TAcqRunControls::buildSampleInfo()
{
    mSampleInfoBox = new QGroupBox(tr("Sample Info"), this);
    // Children inherit the group box's font, so making the title bold would make the whole group
    // bold. The plain copy is set on the listed children at the end to undo that.
    QFont bold = mSampleInfoBox->font();
    bold.setBold(true);
    mSampleInfoBox->setFont(bold);
    QFont plain = bold;
    plain.setBold(false);

    auto* box = new QVBoxLayout(mSampleInfoBox);
    box->setSpacing(2);
    auto* sampleIdLabel = new QLabel(tr("Sample ID:"), mSampleInfoBox);
    mSampleIdEdit = new QLineEdit(mSampleInfoBox);
    box->addWidget(sampleIdLabel);
    box->addWidget(mSampleIdEdit);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    box->addLayout(grid);

    // Collects the widgets that get the plain font. The three lambdas below append to it, so a
    // widget made without them has to be added by hand, as the combo and the progress bar are.
    QList<QWidget*> plainWidgets = {sampleIdLabel, mSampleIdEdit};
    auto label = [&](const QString& text, int row) {
        auto* widget = new QLabel(text, mSampleInfoBox);
        widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(widget, row, 0);
        plainWidgets.append(widget);
        return widget;
    };
    auto unit = [&](const QString& text, int row) {
        auto* widget = new QLabel(text, mSampleInfoBox);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(widget, row, 2);
        plainWidgets.append(widget);
        return widget;
    };
    auto field = [&](const QString& text, int row) {
        auto* edit = new QLineEdit(text, mSampleInfoBox);
        // Values from row 5 down, which are flow rate, volume, dilution factor and original
        // volume, are centred; those above keep the default alignment.
        if (row >= 5)
            edit->setAlignment(Qt::AlignCenter);
        grid->addWidget(edit, row, 1);
        plainWidgets.append(edit);
        return edit;
    };

    label(tr("Sample No:"), 0);
    mSampleNoEdit = field(QString(), 0);
    mTotalCountLabel = label(tr("Total Count:"), 1);
    mTotalCountEdit = field(QStringLiteral("0"), 1);
    mEventsLabel = unit(tr("Events"), 1);
    label(tr("Count Gate:"), 2);
    mCountGateCombo = new TPopupMenu(mSampleInfoBox);
    mCountGateCombo->addItem(tr("No Gate"));
    mCountGateCombo->setMaximumHeight(20);
    grid->addWidget(mCountGateCombo, 2, 1);
    label(tr("% Acquired:"), 3);
    mAcquiredBar = new QProgressBar(mSampleInfoBox);
    mAcquiredBar->setRange(0, 100);
    mAcquiredBar->setValue(0);
    // The classic flat bar in a light blue, whatever the desktop style.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
    {
        // setStyle does not take ownership of a style, so the bar is made its parent and deletes
        // it. If the factory returns null, the bar simply keeps the application's style.
        style->setParent(mAcquiredBar);
        mAcquiredBar->setStyle(style);
    }
    QPalette barPalette = mAcquiredBar->palette();
    barPalette.setColor(QPalette::Active, QPalette::Highlight, QColor::fromHsv(210, 120, 255));
    mAcquiredBar->setPalette(barPalette);
    grid->addWidget(mAcquiredBar, 3, 1);
    label(tr("Conc.:"), 4);
    mConcentrationEdit = field(QStringLiteral("0.0"), 4);
    unit(QStringLiteral("Cells/µL"), 4);
    label(tr("Flow Rate:"), 5);
    mFlowRateEdit = field(QStringLiteral("0.50"), 5);
    unit(QStringLiteral("µL/s"), 5);
    label(tr("Volume:"), 6);
    mVolumeEdit = field(QStringLiteral("0.00"), 6);
    unit(QStringLiteral("µL"), 6);
    mDilutionLabel = label(tr("Dilution Factor:"), 7);
    mDilutionEdit = field(QStringLiteral("1"), 7);
    mOriginalVolumeLabel = label(tr("Original Volume:"), 8);
    mOriginalVolumeEdit = field(QStringLiteral("10"), 8);
    mVolumeUnitLabel = unit(tr("mL"), 8);
    mClearEventsButton = new QPushButton(tr(" Clear Events "), mSampleInfoBox);
    // Spans columns 1 and 2. The button is not in plainWidgets and so keeps the font inherited
    // from the box.
    grid->addWidget(mClearEventsButton, 9, 1, 1, 2, Qt::AlignLeft);
    plainWidgets += {mCountGateCombo, mAcquiredBar};

    for (QWidget* widget : plainWidgets)
    {
        widget->setFont(plain);
        // Each line edit in the list starts as a display field, the sample ID included; the cast
        // gives null for labels, the combo and the bar.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            makeDisplayField(edit);
    }
    // The casts give the list one element type. With QLabel and QLineEdit pointers mixed, the type
    // of the braced list could not be deduced.
    for (QWidget* widget : {static_cast<QWidget*>(mDilutionLabel), static_cast<QWidget*>(mDilutionEdit),
                            static_cast<QWidget*>(mOriginalVolumeLabel), static_cast<QWidget*>(mOriginalVolumeEdit),
                            static_cast<QWidget*>(mVolumeUnitLabel)})
        widget->setVisible(false);

    mCountGateMenu = new QMenu(tr("Set Count Gate"), this);
    return mSampleInfoBox;
}

// Call setTrayView first: without a tray the last step is skipped, and nothing here hides the
// tubes later. A second call would add another set of validators to the fields.
void TAcqRunControls::setSingleSampleMode()
{
    mSingleSampleMode = true;
    for (QAction* hidden : {mEditWorklistAction, mPauseWorklistAction, mStopWorklistAction, mLoadTrayAction,
                            mEjectTrayAction, mCleanAndRinseAction, mAdjustSettingsAction})
        hidden->setVisible(false);
    for (QAction* shown : {mAdjustSampleSettingsAction, mResumeWorklistAction, mSaveCurrentSampleAction,
                           mCloseSessionAction})
        shown->setVisible(true);
    mAutoSaveFcs2Check->setVisible(true);
    mAutoStartCheck->setVisible(true);

    // Start and Resume keep their actions but change their meaning: Start opens a new session
    // file, Resume takes the next sample. singleSampleRunEnabling follows this by enabling Start
    // only without a session and Resume only with one.
    mStartWorklistAction->setToolTip(tr("Start New Session File"));
    mResumeWorklistAction->setToolTip(tr("Acquire Next Sample"));
    mAbortAction->setToolTip(tr("Abort"));

    // applyEnabling switches this caption between "Total Count:" and "Events to Acquire:". The
    // minimum width keeps the label from shrinking below 105 pixels with the shorter text.
    mTotalCountLabel->setMinimumWidth(105);
    mTotalCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The edit is given as parent because setValidator does not take ownership; the validator then
    // goes when the field goes.
    mTotalCountEdit->setValidator(new TIntValidator(100, 200000, mTotalCountEdit));

    for (QWidget* widget : {static_cast<QWidget*>(mDilutionLabel), static_cast<QWidget*>(mDilutionEdit),
                            static_cast<QWidget*>(mOriginalVolumeLabel), static_cast<QWidget*>(mOriginalVolumeEdit),
                            static_cast<QWidget*>(mVolumeUnitLabel)})
        widget->setVisible(true);
    mDilutionEdit->setValidator(new TDoubleValidator(1.0, 1024.0, 2, mDilutionEdit));
    mOriginalVolumeEdit->setValidator(new TDoubleValidator(1.0, 1024.0, 2, mOriginalVolumeEdit));

    // Every sample goes to a plate well in turn: the tubes have no use.
    if (TAcqTrayAccess* tray = trayView())
        tray->setTubesVisible(false);
}

// mTray is a plain pointer and would dangle once the tray is destroyed. The QPointer beside it
// turns null at that moment, so it decides whether mTray may still be used. Fetch the tray through
// this method each time rather than reading mTray.
TAcqTrayAccess* TAcqRunControls::trayView() const
{
    return mTrayObject ? mTray : nullptr;
}

void TAcqRunControls::setTrayView(TAcqTrayAccess* tray)
{
    mTray = tray;
    // A cross-cast from the interface to the QObject of the same instance. A null tray gives null
    // here, and so does a tray that is no QObject; trayView then reports no tray even though mTray
    // is set.
    mTrayObject = dynamic_cast<QObject*>(tray);
}

void TAcqRunControls::setRawDataFilesEnabled(bool enabled)
{
    mRawDataFilesCheck->setEnabled(enabled);
}

bool TAcqRunControls::isRawDataFilesChecked() const
{
    return mRawDataFilesCheck->isChecked();
}

// applyEnabling depends on the null from the default branch: it marks a control that has to be
// handled as a widget. A new command needs a case here, or its rule has no effect on its action.
QAction* TAcqRunControls::action(TAcqRunControl control) const
{
    switch (control)
    {
    case TAcqRunControl::EditWorklist: return mEditWorklistAction;
    case TAcqRunControl::StartWorklist: return mStartWorklistAction;
    case TAcqRunControl::StopWorklist: return mStopWorklistAction;
    case TAcqRunControl::AdjustSettings: return mAdjustSettingsAction;
    case TAcqRunControl::SaveSettings: return mSaveSettingsAction;
    case TAcqRunControl::RetrieveSettings: return mRetrieveSettingsAction;
    case TAcqRunControl::PauseWorklist: return mPauseWorklistAction;
    case TAcqRunControl::ResumeWorklist: return mResumeWorklistAction;
    case TAcqRunControl::NextStep: return mNextStepAction;
    case TAcqRunControl::Abort: return mAbortAction;
    case TAcqRunControl::LoadTray: return mLoadTrayAction;
    case TAcqRunControl::EjectTray: return mEjectTrayAction;
    case TAcqRunControl::CleaningTools: return mCleaningToolsAction;
    case TAcqRunControl::Backflush: return mBackflushAction;
    case TAcqRunControl::QuickClean: return mQuickCleanAction;
    case TAcqRunControl::CleanAndRinse: return mCleanAndRinseAction;
    case TAcqRunControl::AdjustSampleSettings: return mAdjustSampleSettingsAction;
    case TAcqRunControl::SaveCurrentSample: return mSaveCurrentSampleAction;
    case TAcqRunControl::CloseSession: return mCloseSessionAction;
    default: return nullptr;
    }
}

// Touches only the controls that have an entry in the map; the rest keep their state. The
// single-sample rules, for instance, have no entry for Edit Worklist, which that look hides.
void TAcqRunControls::applyEnabling(const TAcqRunEnabling& enabling)
{
    for (const auto& [control, on] : enabling.enabled)
    {
        if (QAction* target = action(control))
        {
            target->setEnabled(on);
            continue;
        }
        switch (control)
        {
        case TAcqRunControl::AutoSaveCheck: mAutoSaveFcs2Check->setEnabled(on); break;
        case TAcqRunControl::AutoStartCheck: mAutoStartCheck->setEnabled(on); break;
        case TAcqRunControl::CountGate: mCountGateCombo->setEnabled(on); break;
        case TAcqRunControl::ClearEvents: mClearEventsButton->setEnabled(on); break;
        case TAcqRunControl::Tray:
            if (TAcqTrayAccess* tray = trayView())
            {
                tray->setPlateDisabled(!on);
                tray->setTubesDisabled(!on);
            }
            break;
        default: break;
        }
    }
    // In the worklist look the fields stay as makeDisplayField left them, read-only and out of the
    // Tab order.
    if (!enabling.singleSampleLook)
        return;

    const bool fields = enabling.sampleFieldsEditable;
    for (QLineEdit* edit : {mSampleIdEdit, mDilutionEdit, mOriginalVolumeEdit})
    {
        edit->setFocusPolicy(fields ? Qt::StrongFocus : Qt::NoFocus);
        edit->setReadOnly(!fields);
    }
    // Focus and writing follow two separate flags. With a sample pending, countWritable is true
    // and countEditable false: the field is not read-only, yet neither a click nor Tab enters it.
    mTotalCountEdit->setFocusPolicy(enabling.countEditable ? Qt::StrongFocus : Qt::NoFocus);
    mTotalCountEdit->setReadOnly(!enabling.countWritable);
    // Any other look leaves the caption and the unit as they are.
    if (enabling.countLook == TAcqCountLook::EventsToAcquire)
    {
        mTotalCountLabel->setText(tr("Events to Acquire:"));
        mEventsLabel->setVisible(false);
    }
    else if (enabling.countLook == TAcqCountLook::TotalCount)
    {
        mTotalCountLabel->setText(tr("Total Count:"));
        mEventsLabel->setVisible(true);
    }
    // Setting NoFocus does not take away the focus a field already holds, which is why it is
    // requested for the button here.
    if (!fields)
        mClearEventsButton->setFocus();
}

// The combo is emptied first, so it holds exactly one entry, the gate in force. In the
// single-sample look applyEnabling writes the same caption, so the later of the two calls decides
// its text.
void TAcqRunControls::setCountGate(TGate* gate)
{
    mCountGateCombo->clear();
    mCountGateCombo->addItem(gate ? gate->name() : tr("All Events"));
    mTotalCountLabel->setText(gate ? tr("Gated Count:") : tr("Total Count:"));
}

// The dilution factor and the original volume are not reset and carry over from one sample to the
// next.
void TAcqRunControls::clearSampleFields()
{
    mSampleNoEdit->clear();
    mSampleIdEdit->clear();
    mFlowRateEdit->setText(QStringLiteral("0.5"));
    mConcentrationEdit->setText(QStringLiteral("0.0"));
    mTotalCountEdit->setText(QStringLiteral("0"));
    mVolumeEdit->setText(QStringLiteral("0.00"));
    mAcquiredBar->setValue(0);
}

void TAcqRunControls::slotCurrentGroupItemChanged(TGroupItem* item)
{
    TRunItem* run = item ? item->runItem() : nullptr;
    // No item or no run empties the fields, whereas the check further down returns and leaves them
    // as they were.
    if (!run)
    {
        clearSampleFields();
        return;
    }
    const int row = item->row();
    const int column = item->column();
    bool numbered = false;
    const int sampleNumber = run->sampleNumber().toInt(&numbered, 10);
    // A sample number has to be a whole number from 1 up. "A3" fails the conversion and "0" fails
    // the range, and both end the call before any field changes.
    if (column < 0 || !numbered || sampleNumber < 1)
        return;

    if (!run->sampleId().isEmpty())
        mSampleIdEdit->setText(run->sampleId());
    mSampleNoEdit->setText(run->sampleNumber());
    // The calibration keyword scales the run speed to the flow rate: a speed of 2 with a factor of
    // 0.25 shows "0.50". A keyword text that is no number converts to 0 and shows "0.00".
    const double flowRate = run->capillaryRunSpeed() * run->keyword(QStringLiteral("ZRV$FLOWRATECAL")).toDouble();
    mFlowRateEdit->setText(QString::number(flowRate, 'f', 2));
    const double volume = run->acquiredVolume();
    mVolumeEdit->setText(QString::number(volume, 'f', 2));
    const int events = run->eventCount();
    mTotalCountEdit->setText(QString::number(events));
    // The range is set before the value, because a progress bar ignores a value outside its
    // current range. A run shown from the tree counts as fully acquired.
    mAcquiredBar->setRange(0, 100);
    mAcquiredBar->setValue(100);
    // Events per volume: 5000 events in 20 µL show "250.0". The test on the volume prevents a
    // division by zero, and the dilution factor does not enter.
    mConcentrationEdit->setText(events != 0 && volume > 0.0 ? QString::number(events / volume, 'f', 1)
                                                            : QStringLiteral("0.0"));

    // A tube's run leaves the plate's selection alone; the selection made here is no click.
    TAcqTrayAccess* tray = trayView();
    if (!tray || run->row() < 0)
        return;
    int selectedRow = -1;
    int selectedColumn = -1;
    // Only the first selected well is compared, so a wider selection that starts at this well is
    // left as it is.
    if (tray->firstSelectedWell(selectedRow, selectedColumn) && selectedRow == row && selectedColumn == column)
        return;
    // Holds back the tray object's signals until the method returns, so that selectWell is not
    // reported to its listeners. The pointer is alive here, since trayView returned non-null.
    const QSignalBlocker blocker(mTrayObject.data());
    tray->selectWell(row, column);
}

void TAcqRunControls::slotRawDataRecordingEnabled(int state)
{
    // A check box reports 0 for unchecked and 2 for checked, so any state above 0 switches
    // generation on.
    EnableRAWDataFileGeneration(state > 0);
}

void TAcqRunControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each resize copies the menu bar's palette afresh to the count gate menu; the cleaning menu
    // gets its palette in the constructor.
    if (TMainWindowServices* services = TMainWindowServices::instance(); services && mCountGateMenu)
        mCountGateMenu->setPalette(services->menuBarPalette());
}
