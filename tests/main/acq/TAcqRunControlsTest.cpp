// The run controls: both looks, the count-gate combo, the Sample Info group for stored and live runs, the
// clamping fields of the single-sample look, the raw-data-file box and the enabling rules applied.
#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "acq/TAcqTrayAccess.h"
#include "kit/TPlainMainWindow.h"
#include "kit/TPopupMenu.h"
#include "kit/TToolButton.h"
#include "model/TRunItem.h"
#include "regions/TGate.h"

#include "base/ZarvoLibrary.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Stands in for the acquisition tray view: records what the run controls ask and, like the view,
// announces a selected well unless its signals are blocked.
class TTrayStandIn : public QObject, public TAcqTrayAccess
{
    Q_OBJECT

public:
    // Empty means that no well is selected. A test may also write it directly to preselect a well,
    // which leaves selectCalls at 0 because only selectWell() counts.
    std::optional<std::pair<int, int>> selected;
    // Counts requests to select, including those made while the signals are blocked, so a silent
    // selection can be told apart from no selection at all.
    int selectCalls = 0;
    bool tubesVisible = true;
    bool plateDisabled = false;
    bool tubesDisabled = false;

    void setTubesVisible(bool visible) override { tubesVisible = visible; }
    bool firstSelectedWell(int& row, int& column) const override
    {
        // With nothing selected, row and column stay as the caller set them, so they may be read
        // only after a true result.
        if (!selected)
            return false;
        row = selected->first;
        column = selected->second;
        return true;
    }
    void selectWell(int row, int column) override
    {
        // The count and the stored well are updated before the signal goes out, so a listener that
        // asks for the selection already gets the new well. Under blockSignals() the emit does
        // nothing, but the first two steps still take effect.
        ++selectCalls;
        selected = std::make_pair(row, column);
        emit signalWellSelected(row, column);
    }
    void setPlateDisabled(bool disabled) override { plateDisabled = disabled; }
    void setTubesDisabled(bool disabled) override { tubesDisabled = disabled; }

signals:
    void signalWellSelected(int row, int column);
};

// A stored run with the values the Sample Info group reads.
class TStoredRun : public TRunItem
{
public:
    // The default position, row 1 and column 2, is the well that the tests below expect to find
    // selected. A case that needs a tube or an invalid position passes its own row and column.
    TStoredRun(const QString& number, const QString& id, int events, double volume, int row = 1, int column = 2)
    {
        setSampleNumber(number);
        setSampleId(id);
        mSampleId = id; // an empty ID stays empty
        mEventCount = events;
        mAcquiredVolume = volume;
        // Speed and calibration keyword belong together: 2.0 times 0.25 is 0.50, the flow rate
        // text that every stored run below is expected to show. Changing one of them means
        // changing those expectations.
        mPumpSampleSpeed = 2.0;
        mKeywords.insert(QStringLiteral("ZRV$FLOWRATECAL"), QStringLiteral("0.25"));
        setRow(row);
        setColumn(column);
    }
};

// The values are kept as the displayed text, so the number of decimals is part of the comparison:
// "0.5" and "0.50" count as different.
struct Fields
{
    QString id, number, count, flowRate, volume, concentration;
    int bar = 0;
    // The defaulted comparison covers every member, so a field added here is compared without
    // further work, but shown() and PrintTo() have to be extended by hand.
    bool operator==(const Fields&) const = default;
};

// GoogleTest finds this function through argument-dependent lookup, so it must stay in the same
// namespace as Fields. Without it a failed comparison would print raw bytes instead of the texts.
void PrintTo(const Fields& f, std::ostream* os)
{
    *os << qPrintable(QStringList({f.id, f.number, f.count, f.flowRate, f.volume, f.concentration}).join(" | "))
        << " | bar " << f.bar;
}

Fields shown(const TAcqRunControls& c)
{
    // The values are assigned by position and the first six are all strings, so swapping two of
    // them would still compile. The order has to follow the declarations in Fields.
    return {c.mSampleIdEdit->text(),   c.mSampleNoEdit->text(), c.mTotalCountEdit->text(),
            c.mFlowRateEdit->text(),   c.mVolumeEdit->text(),   c.mConcentrationEdit->text(),
            c.mAcquiredBar->value()};
}

// What the manager writes while a sample is acquired.
const Fields kLive = {"Sample #4", "4", "2345", "1.20", "3.50", "670.0", 47};

// Fills the widgets directly, without going through the manager. Starting from these values lets a
// test tell fields that were left alone from fields that were cleared.
void showLive(TAcqRunControls& c)
{
    c.mSampleIdEdit->setText(kLive.id);
    c.mSampleNoEdit->setText(kLive.number);
    c.mTotalCountEdit->setText(kLive.count);
    c.mFlowRateEdit->setText(kLive.flowRate);
    c.mVolumeEdit->setText(kLive.volume);
    c.mConcentrationEdit->setText(kLive.concentration);
    // The range is set before the value because a progress bar ignores a value outside its range.
    // The 47 is a plain position between 0 and 5000, not a percentage, and shown() reads back that
    // position only.
    c.mAcquiredBar->setRange(0, 5000);
    c.mAcquiredBar->setValue(kLive.bar);
}

// The order of the members matters: controls receives the manager's address and points at the
// tray, so it is built last and destroyed first, while both are still alive.
struct Controls
{
    TAcqManager manager;
    TTrayStandIn tray;
    TAcqRunControls controls {nullptr, &manager};
    Controls() { controls.setTrayView(&tray); }
};

// The program's window as the run controls ask it, with a menu bar of its own colour.
class TMenuBarWindow : public TPlainMainWindow
{
public:
    // The colour only has to differ from what a menu has by default, so that finding it on a menu
    // proves that it was taken from menuBarPalette().
    TMenuBarWindow() { mMenuBar.setColor(QPalette::Window, QColor(200, 220, 250)); }
    QPalette menuBarPalette() const override { return mMenuBar; }

    QPalette mMenuBar;
};

// The focus leaves the field as it does when the user tabs away.
void leaveField(QLineEdit* edit)
{
    // Sending the event directly needs no active window and is handled before sendEvent() returns.
    // On losing the focus, QLineEdit lets its validator fix up unacceptable text and then emits
    // editingFinished.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}
} // namespace

TEST(AcqRunControls, WorklistLookShowsTheWorklistCommandsWithTheirTipsAndIcons)
{
    Controls rig;
    TAcqRunControls& c = rig.controls;
    struct Expect
    {
        QAction* action;
        const char* tip;
        bool visible;
    };
    // Checks the look that the controls have after construction, with no mode set. Pause and
    // Resume, like Eject Tray and Load Tray, are pairs of which just one is visible at the start.
    // The visibility of an action is its own flag, so this works before the widget is shown.
    const Expect actions[] = {
        {c.mStartWorklistAction, "Start Worklist", true},
        {c.mPauseWorklistAction, "Pause Worklist", true},
        {c.mResumeWorklistAction, "Resume Worklist", false},
        {c.mNextStepAction, "Next Step", true},
        {c.mStopWorklistAction, "Stop Worklist", true},
        {c.mAbortAction, "Abort Worklist", true},
        {c.mAdjustSettingsAction, "Adjust Settings", true},
        {c.mEditWorklistAction, "Edit Worklist", true},
        {c.mBackflushAction, "Backflush", true},
        {c.mCleanAndRinseAction, "Clean & Rinse", true},
        {c.mQuickCleanAction, "Quick Clean", true},
        {c.mEjectTrayAction, "Eject Tray", true},
        {c.mLoadTrayAction, "Load Tray", false},
        {c.mSaveSettingsAction, "Save Settings", true},
        {c.mRetrieveSettingsAction, "Retrieve Settings", true},
        {c.mCleaningToolsAction, "Capillary Cleaning Tools", true},
        {c.mAdjustSampleSettingsAction, "Adjust Settings", false},
        {c.mSaveCurrentSampleAction, "Save and Close Current Sample", false},
        {c.mCloseSessionAction, "Stop and Close Session File", false},
    };
    for (const Expect& e : actions)
    {
        ASSERT_NE(e.action, nullptr) << e.tip;
        EXPECT_EQ(e.action->parent(), &c);
        EXPECT_EQ(e.action->toolTip(), QString::fromUtf8(e.tip));
        EXPECT_EQ(e.action->isVisible(), e.visible) << e.tip;
        // An icon built from a wrong resource path is still a valid object, and only asking it for
        // a pixmap reveals that there is no image behind it.
        EXPECT_FALSE(e.action->icon().pixmap(32, 32).isNull()) << e.tip << ": icon missing from the resources";
    }
    // Qt reads a single ampersand in an action's text as the mark of a shortcut letter, so it is
    // doubled here to appear once. The tooltip in the table above has the plain form.
    EXPECT_EQ(c.mCleanAndRinseAction->text(), QStringLiteral("Clean && Rinse"));
    EXPECT_EQ(c.mCountGateCombo->count(), 1);
    // The text before any gate was set. A later setCountGate(nullptr) gives "All Events" instead,
    // so the two states are not interchangeable.
    EXPECT_EQ(c.mCountGateCombo->itemText(0), QStringLiteral("No Gate"));
    EXPECT_EQ(c.mCountGateMenu->title(), QStringLiteral("Set Count Gate"));
    EXPECT_TRUE(c.mCountGateMenu->isEmpty());
    EXPECT_EQ(shown(c), (Fields{"", "", "0", "0.50", "0.00", "0.0", 0}));
    for (QLineEdit* edit : {c.mSampleIdEdit, c.mTotalCountEdit, c.mDilutionEdit, c.mOriginalVolumeEdit})
    {
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    }

    // A child widget reports itself invisible until its window is shown, so without this call the
    // checks for hidden widgets would pass whatever the look does.
    c.show();
    EXPECT_FALSE(c.mRawDataFilesCheck->isVisible());
    EXPECT_FALSE(c.mAutoSaveFcs2Check->isVisible());
    EXPECT_FALSE(c.mDilutionEdit->isVisible());
    EXPECT_FALSE(c.mOriginalVolumeLabel->isVisible());
    EXPECT_TRUE(c.mEventsLabel->isVisible());
    EXPECT_TRUE(rig.tray.tubesVisible);
}

TEST(AcqRunControls, SingleSampleSwitchShowsTheSampleCommandsFieldsAndPlateOnly)
{
    Controls rig;
    TAcqRunControls& c = rig.controls;
    c.setSingleSampleMode();
    c.show();

    for (QAction* hidden : {c.mEditWorklistAction, c.mPauseWorklistAction, c.mStopWorklistAction,
                            c.mLoadTrayAction, c.mEjectTrayAction, c.mCleanAndRinseAction, c.mAdjustSettingsAction})
        EXPECT_FALSE(hidden->isVisible()) << qPrintable(hidden->toolTip());
    // Start, Resume and Abort are the same action objects as in the worklist look. Only their
    // tooltips change, as the next checks show, so code that holds these pointers keeps working
    // after the switch.
    for (QAction* visible : {c.mAdjustSampleSettingsAction, c.mResumeWorklistAction, c.mSaveCurrentSampleAction,
                             c.mCloseSessionAction, c.mStartWorklistAction, c.mAbortAction, c.mNextStepAction})
        EXPECT_TRUE(visible->isVisible()) << qPrintable(visible->toolTip());
    EXPECT_EQ(c.mStartWorklistAction->toolTip(), QStringLiteral("Start New Session File"));
    EXPECT_EQ(c.mResumeWorklistAction->toolTip(), QStringLiteral("Acquire Next Sample"));
    EXPECT_EQ(c.mAbortAction->toolTip(), QStringLiteral("Abort"));
    EXPECT_TRUE(c.mAutoSaveFcs2Check->isVisible());
    EXPECT_TRUE(c.mAutoStartCheck->isVisible());
    EXPECT_FALSE(c.mRawDataFilesCheck->isVisible());
    // The casts give the braced list one element type, since labels and line edits are different
    // pointer types and a range-for over them could not deduce one.
    for (QWidget* row : {static_cast<QWidget*>(c.mDilutionLabel), static_cast<QWidget*>(c.mDilutionEdit),
                         static_cast<QWidget*>(c.mOriginalVolumeLabel), static_cast<QWidget*>(c.mOriginalVolumeEdit),
                         static_cast<QWidget*>(c.mVolumeUnitLabel)})
        EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(c.mDilutionEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(c.mOriginalVolumeEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(c.mTotalCountLabel->minimumWidth(), 105);
    EXPECT_FALSE(rig.tray.tubesVisible);
    EXPECT_TRUE(c.isSingleSampleMode());
}

TEST(AcqRunControls, ClampingFieldsFixUpWhenTheFocusLeavesAndRefuseTooManyDigits)
{
    Controls rig;
    TAcqRunControls& c = rig.controls;
    c.setSingleSampleMode();
    TAcqRunState open;
    // An open session with adjusted settings is the state in which the rules make all the sample
    // fields writable. In a read-only field the simulated typing below would have no effect.
    open.sessionOpen = open.settingsAdjusted = true;
    c.applyEnabling(singleSampleRunEnabling(open));

    struct Case
    {
        QLineEdit* edit;
        const char* typed;
        const char* left; // the text once the focus left
    };
    // The cases pin the limits: the count runs from 100 to 200000, the dilution from 1 to 1024,
    // and the original volume starts at 1. A corrected dilution or volume is written with two
    // decimals, while text that is already acceptable stays as typed, so "12.5" does not become
    // "12.50".
    const Case cases[] = {
        {c.mTotalCountEdit, "50", "100"},
        {c.mTotalCountEdit, "2000001", "200000"}, // the seventh digit is refused
        {c.mTotalCountEdit, "250000", "200000"},
        {c.mTotalCountEdit, "7500", "7500"},
        {c.mDilutionEdit, "0.5", "1.00"},
        {c.mDilutionEdit, "2000", "1024.00"},
        {c.mDilutionEdit, "2.555", "2.55"}, // a third decimal is refused
        {c.mOriginalVolumeEdit, "0", "1.00"},
        {c.mOriginalVolumeEdit, "12.5", "12.5"},
    };
    for (const Case& k : cases)
    {
        // Several cases share a field, and typed keys are added to the text already there, so the
        // result of the previous case has to go first.
        k.edit->clear();
        QTest::keyClicks(k.edit, QString::fromLatin1(k.typed));
        // The spy starts after the typing, so it counts only what leaving the field causes.
        // Exactly one signal is expected, even when the text was corrected on the way.
        QSignalSpy finished(k.edit, &QLineEdit::editingFinished);
        leaveField(k.edit);
        EXPECT_EQ(k.edit->text(), QString::fromLatin1(k.left)) << k.typed;
        EXPECT_EQ(finished.count(), 1) << k.typed;
    }
}

TEST(AcqRunControls, CountGateComboHoldsOneNameAndOnlyAsksForTheMenu)
{
    Controls rig;
    TAcqRunControls& c = rig.controls;
    TGate lymphs;
    lymphs.setName(QStringLiteral("Lymphs"));

    // Each call replaces the single entry instead of adding one, so the count stays 1. The label
    // follows the gate too: "Gated Count:" with a gate, "Total Count:" for null.
    c.setCountGate(&lymphs);
    EXPECT_EQ(c.mCountGateCombo->count(), 1);
    EXPECT_EQ(c.mCountGateCombo->currentText(), QStringLiteral("Lymphs"));
    EXPECT_EQ(c.mTotalCountLabel->text(), QStringLiteral("Gated Count:"));
    c.setCountGate(nullptr);
    EXPECT_EQ(c.mCountGateCombo->count(), 1);
    EXPECT_EQ(c.mCountGateCombo->currentText(), QStringLiteral("All Events"));
    EXPECT_EQ(c.mTotalCountLabel->text(), QStringLiteral("Total Count:"));

    c.show();
    QSignalSpy asked(c.mCountGateCombo, &TPopupMenu::signalShowPopup);
    QTest::mouseClick(c.mCountGateCombo, Qt::LeftButton);
    // Lets anything queued by the click run first, so that a list opened with a delay would be
    // caught by the check on the view below.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(c.mCountGateCombo->view()->isVisible());
}

TEST(AcqRunControls, SampleInfoShowsAStoredRunAndSelectsItsWellSilently)
{
    struct Case
    {
        const char* name;
        // A factory rather than a finished item, so each case builds its own run only when its
        // turn comes.
        std::function<TRunItem*()> run; // null: no item
        Fields expected;                 // starting from the live values
        int selectCalls;
    };
    // The concentration is events divided by volume: 1000 / 4.0 gives 250.0 and 900 / 3.0 gives
    // 300.0. A volume of zero gives 0.0 rather than a division by zero. A row of -1 marks a tube,
    // whose values are shown without touching the plate, whereas a column of -1 or a sample number
    // that is not a positive integer leaves every field at its live value.
    const Case cases[] = {
        {"no item clears", nullptr, {"", "", "0", "0.5", "0.00", "0.0", 0}, 0},
        {"stored run",
         [] { return new TStoredRun("7", "Donor 7", 1000, 4.0); },
         {"Donor 7", "7", "1000", "0.50", "4.00", "250.0", 100}, 1},
        {"empty ID keeps the ID field",
         [] { return new TStoredRun("8", "", 900, 3.0); },
         {kLive.id, "8", "900", "0.50", "3.00", "300.0", 100}, 1},
        {"events without volume", [] { return new TStoredRun("9", "Blank", 120, 0.0); },
         {"Blank", "9", "120", "0.50", "0.00", "0.0", 100}, 1},
        {"no events", [] { return new TStoredRun("9", "Blank", 0, 2.0); },
         {"Blank", "9", "0", "0.50", "2.00", "0.0", 100}, 1},
        {"tube keeps the plate selection",
         [] { return new TStoredRun("3", "Tube sample", 500, 5.0, -1, 2); },
         {"Tube sample", "3", "500", "0.50", "5.00", "100.0", 100}, 0},
        {"sample number 0 changes nothing", [] { return new TStoredRun("0", "Zero", 10, 1.0); }, kLive, 0},
        {"no sample number changes nothing", [] { return new TStoredRun("", "None", 10, 1.0); }, kLive, 0},
        {"not a number changes nothing", [] { return new TStoredRun("A3", "Text", 10, 1.0); }, kLive, 0},
        {"negative column changes nothing", [] { return new TStoredRun("5", "Far", 10, 1.0, 1, -1); }, kLive, 0},
    };
    for (const Case& k : cases)
    {
        Controls rig;
        showLive(rig.controls);
        QSignalSpy clicked(&rig.tray, &TTrayStandIn::signalWellSelected);
        // Owns the item for one pass and is destroyed before the rig, so the controls outlive the
        // item they were last given. The raw pointer is null in the first case, which is the
        // clearing path.
        std::unique_ptr<TRunItem> run(k.run ? k.run() : nullptr);
        rig.controls.slotCurrentGroupItemChanged(run.get());
        EXPECT_EQ(shown(rig.controls), k.expected) << k.name;
        EXPECT_EQ(rig.tray.selectCalls, k.selectCalls) << k.name;
        if (k.selectCalls) {
            EXPECT_EQ(rig.tray.selected, std::make_pair(1, 2)) << k.name;
        }
        // selectWell() always tries to emit, so a count of zero together with selectCalls of 1
        // shows that the signals were blocked during the call. The next check makes sure they were
        // released afterwards, because otherwise later clicks by the user would be lost.
        EXPECT_EQ(clicked.count(), 0) << k.name << ": the manager must not hear a click";
        EXPECT_FALSE(rig.tray.signalsBlocked()) << k.name;
    }
}

TEST(AcqRunControls, SampleInfoLeavesTheLiveRunToTheManagerAndKeepsASelectedWell)
{
    Controls rig;
    TAcqRunControls& c = rig.controls;
    showLive(c);
    // The run being acquired carries no stored sample number: the manager's live values stay.
    TAcqSession hidden(&rig.manager);
    // Stops the test here if there is no item, because the group item below is built around this
    // pointer.
    ASSERT_NE(hidden.acqRunItem(), nullptr);
    TGroupItem liveItem(hidden.acqRunItem());
    // Row 0 and column 3 are a valid position, so if the fields stay unchanged it is not because
    // of a negative row or column.
    liveItem.setRow(0);
    liveItem.setColumn(3);
    c.slotCurrentGroupItemChanged(&liveItem);
    EXPECT_EQ(shown(c), kLive);
    EXPECT_EQ(rig.tray.selectCalls, 0);

    // The stored run of the well already selected: fields change, the selection is not made again.
    rig.tray.selected = std::make_pair(1, 2);
    // Uses the default well 1, 2, which is the one just preselected. The request count therefore
    // has to stay at 0 although the sample fields change.
    TStoredRun stored("12", "Donor 12", 2000, 8.0);
    c.slotCurrentGroupItemChanged(&stored);
    EXPECT_EQ(c.mSampleNoEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(rig.tray.selectCalls, 0);

    // Without a tray view the fields still follow.
    rig.controls.setTrayView(nullptr);
    // Row 2 is not the selected well, so this run would lead to a selection if a view were set. It
    // shows that the missing view is tolerated on that path.
    TStoredRun other("13", "Donor 13", 10, 1.0, 2, 2);
    c.slotCurrentGroupItemChanged(&other);
    EXPECT_EQ(c.mSampleNoEdit->text(), QStringLiteral("13"));
}

TEST(AcqRunControls, RawDataFileBoxSwitchesGenerationAndKeepsItsWiringWhileHidden)
{
    Controls rig;
    TAcqRunControls& c = rig.controls;
    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    // The library context is a single instance for the whole process, so its flag may still hold
    // what another test left. Setting it to false first makes the true below attributable to the
    // box, and the test leaves it at false again.
    library.SetRAWDataFileGeneration(false);
    c.mRawDataFilesCheck->setChecked(true);
    EXPECT_TRUE(library.IsRAWDataFileGenerationEnabled());
    EXPECT_TRUE(c.isRawDataFilesChecked());
    c.mRawDataFilesCheck->setChecked(false);
    EXPECT_FALSE(library.IsRAWDataFileGenerationEnabled());
    c.setRawDataFilesEnabled(false);
    EXPECT_FALSE(c.mRawDataFilesCheck->isEnabled());
    c.setRawDataFilesEnabled(true);
    EXPECT_TRUE(c.mRawDataFilesCheck->isEnabled());
}

TEST(AcqRunControls, AppliedRulesReachActionsBoxesTrayAndSampleFields)
{
    Controls rig;
    TAcqRunControls& c = rig.controls;
    // The checks on mEventsLabel further down ask for real visibility, which needs a shown window.
    c.show();

    // Worklist look, tray out: the edge case a technician meets most. The tray's state shows Load Tray (a
    // hidden action also reads disabled).
    c.mCloseSessionAction->setEnabled(false);
    c.mEjectTrayAction->setVisible(false);
    c.mLoadTrayAction->setVisible(true);
    TAcqRunState trayOut;
    trayOut.trayOut = true;
    c.applyEnabling(worklistRunEnabling(trayOut));
    for (QAction* off : {c.mStartWorklistAction, c.mResumeWorklistAction, c.mEjectTrayAction, c.mAdjustSettingsAction,
                         c.mCleaningToolsAction, c.mBackflushAction, c.mQuickCleanAction, c.mCleanAndRinseAction})
        EXPECT_FALSE(off->isEnabled()) << qPrintable(off->toolTip());
    // Load Tray is the command that stays open with the tray out, and the plate stays usable as
    // well, since the rules keep the tray control enabled in this state.
    EXPECT_TRUE(c.mLoadTrayAction->isEnabled());
    EXPECT_FALSE(c.mCloseSessionAction->isEnabled()) << "not the worklist look's to decide";
    EXPECT_FALSE(rig.tray.plateDisabled);
    EXPECT_FALSE(c.mCountGateCombo->isEnabled());

    TAcqRunState adjusting;
    // Adjusting leaves Next Step, Abort, the count gate and Clear Events enabled. The tray control
    // is not among them, which reaches the view as both the plate and the tubes being disabled.
    adjusting.protocolRunning = adjusting.adjusting = true;
    c.applyEnabling(worklistRunEnabling(adjusting));
    EXPECT_TRUE(c.mCountGateCombo->isEnabled());
    EXPECT_TRUE(c.mClearEventsButton->isEnabled());
    EXPECT_TRUE(rig.tray.plateDisabled);
    EXPECT_TRUE(rig.tray.tubesDisabled);
    EXPECT_EQ(c.mTotalCountLabel->text(), QStringLiteral("Total Count:")) << "the worklist look keeps its fields";

    // Single-sample look: between samples the fields open, while a sample is pending the count stays open.
    c.setSingleSampleMode();
    TAcqRunState between;
    between.sessionOpen = between.settingsAdjusted = true;
    c.applyEnabling(singleSampleRunEnabling(between));
    EXPECT_EQ(c.mTotalCountLabel->text(), QStringLiteral("Events to Acquire:"));
    EXPECT_FALSE(c.mEventsLabel->isVisible());
    // Read-only state and focus policy change together here: an open field can be reached by click
    // and tab, a closed one by neither.
    for (QLineEdit* edit : {c.mSampleIdEdit, c.mDilutionEdit, c.mOriginalVolumeEdit, c.mTotalCountEdit})
    {
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_TRUE(c.mAutoSaveFcs2Check->isEnabled());

    // Copied from the idle state, so the running protocol is the only difference and must be what
    // closes the fields again.
    TAcqRunState acquiring = between;
    acquiring.protocolRunning = true;
    c.applyEnabling(singleSampleRunEnabling(acquiring));
    EXPECT_EQ(c.mTotalCountLabel->text(), QStringLiteral("Total Count:"));
    EXPECT_TRUE(c.mEventsLabel->isVisible());
    for (QLineEdit* edit : {c.mSampleIdEdit, c.mDilutionEdit, c.mOriginalVolumeEdit, c.mTotalCountEdit})
    {
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_FALSE(c.mAutoSaveFcs2Check->isEnabled());

    TGate lymphs;
    lymphs.setName(QStringLiteral("Lymphs"));
    // The gate is set while the label shows the total count, so it turns to "Gated Count:". The
    // pending state asks for an unchanged look, and applying it must not overwrite that text.
    c.setCountGate(&lymphs);
    TAcqRunState pending = between;
    pending.samplePending = true;
    c.applyEnabling(singleSampleRunEnabling(pending));
    EXPECT_EQ(c.mTotalCountLabel->text(), QStringLiteral("Gated Count:")) << "the count gate's label stays";
    // While a sample is pending the count is writable yet takes no focus. The two settings come
    // from separate flags of the rules, so neither can be derived from the other.
    EXPECT_FALSE(c.mTotalCountEdit->isReadOnly());
    EXPECT_EQ(c.mTotalCountEdit->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(c.mSampleIdEdit->isReadOnly());
    EXPECT_TRUE(c.mSaveCurrentSampleAction->isEnabled());
    EXPECT_FALSE(c.mResumeWorklistAction->isEnabled());
}

TEST(AcqRunControls, CleaningCommandsOpenAtOnceInMenusOfTheMenuBarsColours)
{
    TMenuBarWindow window;
    TAcqManager manager;
    // Created with new because the window given as parent takes ownership and deletes it.
    auto* c = new TAcqRunControls(window.window(), &manager);
    TToolButton* cleaning = nullptr;
    // Looks the button up by its default action. The assertion after the loop is needed because
    // the pointer is dereferenced from there on.
    for (TToolButton* button : c->findChildren<TToolButton*>())
        if (button->defaultAction() == c->mCleaningToolsAction)
            cleaning = button;
    ASSERT_NE(cleaning, nullptr);
    EXPECT_EQ(cleaning->popupMode(), QToolButton::InstantPopup);
    ASSERT_NE(cleaning->menu(), nullptr);
    // Comparing lists checks the order of the entries as well as their presence.
    EXPECT_EQ(cleaning->menu()->actions(),
              (QList<QAction*>{c->mBackflushAction, c->mCleanAndRinseAction, c->mQuickCleanAction}));
    EXPECT_EQ(cleaning->menu()->palette().color(QPalette::Window), QColor(200, 220, 250));

    // The count gate menu does not have the colour yet, unlike the cleaning menu. Checking this
    // first proves that the later match results from showing, resizing and processing the events,
    // and was not there from the start.
    EXPECT_NE(c->mCountGateMenu->palette().color(QPalette::Window), QColor(200, 220, 250));
    window.window()->show();
    c->resize(300, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->mCountGateMenu->palette().color(QPalette::Window), QColor(200, 220, 250));
}

#include "TAcqRunControlsTest.moc"
