// The worklist editor driven as the operator drives it, off screen, with a stand-in acquisition manager:
// marking, typing into the fields, saving, resetting, reopening and starting the run; the fields' typing
// limits and exit corrections; the run-wide and companion settings; the buttons while a protocol runs.
#include "acq/TAcqManager.h"
#include "kit/TDialogRunner.h"
#include "acq/TTrayView.h"
#include "worklist/TTrovlaneDialog.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTubeView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// The manager's states as the editor asks them, and what the start slot saw.
class FakeAcqManager : public TAcqManager
{
public:
    // The defaults describe a manager that lets a run start, so each test changes only the state
    // it is about.
    bool ready = true;
    bool protocol = false;
    bool trayOut = false;
    bool runControlsShown = true;

    bool isAcquisitionEnabled() const override { return ready; }
    bool isProtocolRunning() const override { return protocol; }
    bool isTrayEjected() const override { return trayOut; }
    bool isRunControlsVisible() const override { return runControlsShown; }

    // A copy of what the editor reports at the moment of the signal, because startedFromEditor has
    // changed back by the time the test can look.
    struct Start
    {
        bool fromEditor = false;
        int marked = 0;
        QModelIndexList wells;
        QList<int> tubes;
        TTrovlaneGeneralProperties general;
    };
    QList<Start> starts;
    // Filled in by SetUp, since the manager is constructed before the editor. The start slot uses
    // it without a check, so it has to be set before the signal is connected.
    TTrovlaneDialog* editor = nullptr;

    void slotBtnStartWorklistClicked(bool) override
    {
        // The values are matched to the fields of Start by position, so both lists must keep the
        // same order.
        starts.append({editor->startedFromEditor(), editor->markedCount(), editor->plateAcquisitionIndexes(),
                       editor->tubeAcquisitionNumbers(), editor->worklist()->generalProperties()});
    }
};

// Answers files with the queued names and questions with the given answer; records every message.
struct Answers
{
    // Each file question takes one name from the front, so a test queues a name again before each
    // open or save. An empty list answers like Cancel.
    QStringList files;
    // 1 accepts a question and 0 declines it; plain messages get the same answer.
    int questionAnswer = 1;
    QList<TDialogRunner::Request> messages;
    TScopedDialogHandler handler{[this](TDialogRunner::Request& request)
                                 {
                                     if (request.kind == TDialogRunner::Kind::OpenFile ||
                                         request.kind == TDialogRunner::Kind::SaveFile)
                                     {
                                         request.answer = files.isEmpty() ? QString() : files.takeFirst();
                                         return request.answer.isEmpty() ? 0 : 1;
                                     }
                                     messages.append(request);
                                     return questionAnswer;
                                 }};
};

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.editor = &editor;
        // Both objects live in the same thread, so the connection is direct: the slot has finished
        // when the emit returns, and the tests can read starts at once.
        QObject::connect(&editor, &TTrovlaneDialog::signalStartWorklist, &manager,
                         &TAcqManager::slotBtnStartWorklistClicked);
    }

    // Goes through key events because validators act on typed keys and not on setText. Selecting
    // all and pressing Backspace empties the field as a user would. The closing signal is sent by
    // hand, since no Return is pressed and the focus need not move.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        emit field->editingFinished();
    }

    // Selects the wells by Control+click, as the operator does.
    void selectWells(const QList<QPoint>& wells)
    {
        // Without this, wells from an earlier call would stay in the selection and be changed
        // along with the new ones.
        editor.trayView()->clearSelection();
        TTrovlanePlateView* plate = editor.trayView()->plateView();
        // The point carries the row in x and the column in y, so {0, 2} is A3. The Select flag
        // adds to the selection instead of replacing it.
        for (const QPoint& well : wells)
            plate->selectionModel()->select(plate->model()->index(well.x(), well.y()), QItemSelectionModel::Select);
    }

    // Acts on the current selection. As setChecked sends no clicked signal, the slot is called
    // directly.
    void mark(bool on = true)
    {
        editor.cbAcquire->setChecked(on);
        editor.slotAcquireClicked();
    }

    // Declared before the editor, which takes its address; members are destroyed in reverse order,
    // so the manager outlives the editor.
    FakeAcqManager manager;
    TTrovlaneDialog editor{nullptr, &manager};
    QTemporaryDir dir;
    // Constructed with the fixture, so the handler is in place before a test body can bring up a
    // dialog.
    Answers answers;
};
} // namespace

// One walk through a working session: each step starts from the state the step before it left, so
// the steps cannot be reordered.
TEST_F(EditorTest, MarkEditSaveResetReopenAndRunFromTheEditor)
{
    EXPECT_FALSE(editor.btRunWorklist->isEnabled()) << "nothing marked";
    EXPECT_FALSE(editor.btSave->isEnabled());
    // The dialog is not shown here, so isVisible would be false for every child; isVisibleTo asks
    // whether the child would appear together with the dialog.
    EXPECT_FALSE(editor.gbZarvoLink->isVisibleTo(&editor));
    EXPECT_FALSE(editor.capFile->isVisibleTo(&editor));
    EXPECT_FALSE(editor.mAllowApendFCS->isVisibleTo(&editor));
    EXPECT_EQ(editor.minimumSize(), editor.maximumSize()) << "the dialog cannot be resized";
    // As large as its form, or as the screen lets it be (the off-screen platform's is smaller): then the form
    // scrolls inside it, whole.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry().adjusted(9, 30, -9, -9);
    // The margins take 18 from the width and 39 from the height of the screen. A screen of 800 by
    // 800 leaves 782 by 761, and the smaller value on each side gives a dialog of 782 by 732.
    EXPECT_EQ(editor.size(), QSize(1055, 732).boundedTo(room.size()));
    // The form is looked up by object name. Where it is not found, the dialog itself must have the
    // full size.
    if (auto* form = editor.findChild<QWidget*>(QStringLiteral("TrovlaneForm")))
        EXPECT_EQ(form->size(), QSize(1055, 732));
    else
        EXPECT_EQ(editor.size(), QSize(1055, 732));

    selectWells({{0, 0}, {0, 1}, {0, 2}});
    mark();
    ASSERT_EQ(editor.markedCount(), 3);
    // Fills the fields from the selection. Events can be edited for several samples at once, a
    // sample ID only for one.
    editor.slotUpdateWellFields();
    EXPECT_FALSE(editor.mSampleID->isEnabled()) << "several selected";
    // 50 can be typed, but it is below the lower limit and becomes 100 when the field is left; the
    // corrected value goes to each selected well.
    type(editor.mEvents, QStringLiteral("50"));
    EXPECT_EQ(editor.mEvents->text(), QStringLiteral("100"));
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(editor.worklist()->sample(0, column)->eventsToAcquire, 100);
    // A4 was not selected and keeps the default.
    EXPECT_EQ(editor.worklist()->sample(0, 3)->eventsToAcquire, 5000);
    EXPECT_TRUE(editor.btRunWorklist->isEnabled());
    EXPECT_TRUE(editor.btSave->isEnabled());

    const QString xml = dir.filePath(QStringLiteral("plate.xml"));
    const QString csv = dir.filePath(QStringLiteral("plate.csv"));
    answers.files = {xml};
    editor.slotSaveFile();
    EXPECT_EQ(editor.currentFileName(), xml);
    EXPECT_FALSE(editor.hasUnsavedChanges());
    // A second save under another name, because both files are opened again further down.
    answers.files = {csv};
    editor.slotSaveFile();
    ASSERT_TRUE(QFile::exists(xml) && QFile::exists(csv));

    editor.slotReset();
    EXPECT_TRUE(answers.messages.isEmpty()) << "saved: Reset asks nothing";
    EXPECT_EQ(editor.markedCount(), 0);
    EXPECT_TRUE(editor.mFileName->text().isEmpty());
    EXPECT_FALSE(editor.btRunWorklist->isEnabled());

    // The save consumed the queued name, so it is queued anew.
    answers.files = {xml};
    ASSERT_EQ(editor.slotOpenFile(), 0);
    ASSERT_EQ(editor.markedCount(), 3);
    EXPECT_EQ(editor.worklist()->sample(0, 1)->eventsToAcquire, 100);

    // Uses the button, so the connection from button to signal to manager is tested as a whole.
    editor.btRunWorklist->click();
    ASSERT_EQ(manager.starts.size(), 1);
    const FakeAcqManager::Start& start = manager.starts.first();
    EXPECT_TRUE(start.fromEditor) << "the slot runs inside the emit";
    // The flag is true only while the signal is being delivered, which is why the manager recorded
    // it.
    EXPECT_FALSE(editor.startedFromEditor());
    EXPECT_EQ(start.marked, 3);
    // Stops the test here if the size is wrong, since the loop below indexes the list.
    ASSERT_EQ(start.wells.size(), 3);
    // Two model indexes are equal only if they also belong to the same model, so the editor must
    // hand out indexes of the tray view's own plate model.
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(start.wells[column], editor.trayView()->plateModel()->index(0, column));
    EXPECT_TRUE(start.tubes.isEmpty());
    // No run-wide setting was touched, so these are the defaults after a trip through the XML
    // file.
    const TTrovlaneGeneralProperties& g = start.general;
    EXPECT_EQ(g.assayName, QStringLiteral("Quorla"));
    EXPECT_EQ(g.acquisitionOrder, 0);
    EXPECT_EQ(g.washChoice, 1);
    EXPECT_TRUE(g.mixerState);
    EXPECT_TRUE(g.mixPerWell);
    EXPECT_EQ(g.docVersion, 11);
    EXPECT_EQ(g.quickCleanFrequency, 96);
    EXPECT_EQ(g.highConcWarningLimit, 500);
    EXPECT_EQ(g.cleanType, 1);

    // The CSV file reads back to the same marks.
    answers.files = {csv};
    // The count of marks and the corrected 100 both have to survive the second form as well.
    ASSERT_EQ(editor.slotOpenFile(), 0);
    EXPECT_EQ(editor.markedCount(), 3);
    EXPECT_EQ(editor.worklist()->sample(0, 2)->eventsToAcquire, 100);
}

TEST_F(EditorTest, WhileAProtocolRunsOnlyCloseIsLeftAndTheTrayOutStopsTheRun)
{
    selectWells({{1, 1}});
    mark();
    EXPECT_TRUE(editor.btRunWorklist->isEnabled());
    manager.trayOut = true;
    editor.updateButtons();
    EXPECT_FALSE(editor.btRunWorklist->isEnabled());
    // An ejected tray stops only the start of a run; editing and saving go on.
    EXPECT_TRUE(editor.btSave->isEnabled());
    // Put back first, so that the protocol alone accounts for the disabled widgets below.
    manager.trayOut = false;

    manager.protocol = true;
    editor.slotUpdateWellFields();
    // The list type is spelled out because the pointers have different classes, and a plain braced
    // list could not deduce a common one.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             editor.group, editor.grSample, editor.cbAcquire, editor.btSave, editor.btOpen, editor.btRunWorklist,
             editor.btExport, editor.buttonBox->button(QDialogButtonBox::Reset)})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    EXPECT_TRUE(editor.buttonBox->button(QDialogButtonBox::Close)->isEnabled());
    // The context menu also offers marking and unmarking, so it has to go along with the disabled
    // box.
    EXPECT_EQ(editor.trayView()->plateView()->contextMenuPolicy(), Qt::PreventContextMenu);

    manager.protocol = false;
    manager.runControlsShown = false;
    editor.toggleVisible();
    editor.toggleVisible();
    EXPECT_FALSE(editor.btRunWorklist->isEnabled()) << "the run controls are hidden";
    // B2 is still marked, so the result is 0 although no start reaches the manager.
    EXPECT_EQ(editor.slotRunLoaded(), 0);
    EXPECT_TRUE(manager.starts.isEmpty());
}

TEST_F(EditorTest, FieldsRefuseWhatTheirValidatorsRefuseAndCorrectWhenLeft)
{
    selectWells({{0, 0}});
    mark();
    // Keys sent to a field, and what the field holds before it is left.
    struct Typed
    {
        QLineEdit* field;
        const char* text;
        const char* shown;
    };
    // A refused key is dropped and the keys after it still count. In 100001 the sixth digit is
    // refused, which leaves 10000; in 0.001 the third decimal is, which leaves 0.00. The text a13
    // passes here although row A ends at 12, so a column out of range is not refused while typing.
    const Typed typed[] = {
        {editor.mEvents, "+5", "5"},         {editor.mTime, "-1", "1"},
        {editor.mDilution, "100001", "10000"}, {editor.mEvents, "2000000", "2000000"},
        {editor.mDilution, "0.001", "0.00"}, {editor.mAdjustSettingsWell, "B5", "B5"},
        {editor.mAdjustSettingsWell, "a13", "a13"},
    };
    for (const Typed& t : typed)
    {
        // Some fields occur twice in the table, and the keys would otherwise be added to the text
        // of the earlier case.
        t.field->clear();
        t.field->setFocus();
        QTest::keyClicks(t.field, QString::fromLatin1(t.text));
        EXPECT_EQ(t.field->text(), QString::fromLatin1(t.shown)) << t.text;
    }
    editor.mSampleID->clear();
    // One character more than the field takes; the 41st is dropped.
    QTest::keyClicks(editor.mSampleID, QString(41, u'x'));
    EXPECT_EQ(editor.mSampleID->text().size(), 40);

    type(editor.mTime, QStringLiteral("0"));
    EXPECT_EQ(editor.mTime->text(), QStringLiteral("1"));
    type(editor.mDilution, QStringLiteral("0"));
    EXPECT_EQ(editor.mDilution->text(), QStringLiteral("0.01"));
    // 0.01 has no exact binary form, so the float is compared with a tolerance.
    EXPECT_FLOAT_EQ(editor.worklist()->sample(0, 0)->dilutionFactor, 0.01f);
    type(editor.mConc, QStringLiteral("20"));
    EXPECT_EQ(editor.mConc->text(), QStringLiteral("50"));
    // The concentration limit belongs to the whole worklist and not to the selected sample.
    EXPECT_EQ(editor.worklist()->limitConcentration, 50);

    // A text put into a field, and what it becomes when the field is left.
    struct Exit
    {
        QLineEdit* field;
        const char* text;
        const char* corrected;
    };
    // Numbers out of range move to the nearest end: h20 becomes H12 and a00 becomes A1. The last
    // tube differs by field: T10 for the settings well, T16 for backflush. Letters become capitals
    // except the w positions, which need a small w: w9 is cut to w6, while W2 falls back to the
    // default, w1 for backflush and w4 for quick clean. The threshold stays within 0.5 and 1000,
    // but 0 and text that is no number give 1.
    const Exit exits[] = {
        {editor.mAdjustSettingsWell, "t12", "T10"}, {editor.mAdjustSettingsWell, "a00", "A1"},
        {editor.mAdjustSettingsWell, "h20", "H12"}, {editor.mAdjustSettingsWell, "a1", "A1"},
        {editor.mBackflushWell, "b5", "B5"},        {editor.mBackflushWell, "w9", "w6"},
        {editor.mBackflushWell, "W2", "w1"},        {editor.mBackflushWell, "T20", "T16"},
        {editor.mBackflushWell, "T0", "T1"},        {editor.mBackflushWell, "A15", "A12"},
        {editor.mBackflushWell, "", "w1"},          {editor.mQuickCleanWell, "W2", "w4"},
        {editor.mQuickCleanWell, "Z1", "w4"},       {editor.mQuickCleanWell, "", "w4"},
        {editor.mQuickCleanWell, "B15", "B12"},     {editor.mClogThreshold, "0", "1"},
        {editor.mClogThreshold, "0.2", "0.5"},      {editor.mClogThreshold, "5000", "1000"},
        {editor.mClogThreshold, "abc", "1"},
    };
    for (const Exit& e : exits)
    {
        // No validator applies to setText, so each text arrives whole and the correction on
        // leaving is tested on its own.
        e.field->setText(QString::fromLatin1(e.text));
        emit e.field->editingFinished();
        EXPECT_EQ(e.field->text(), QString::fromLatin1(e.corrected)) << e.field->objectName().toStdString() << " "
                                                                     << e.text;
    }
}

TEST_F(EditorTest, SelectionShowsCommonValuesAndTheToolTipDescribesMarkedSamples)
{
    TTrovlaneWorklist* worklist = editor.worklist();
    selectWells({{2, 2}, {2, 3}});
    mark();
    // Written straight into the samples, past the editor, so the fields show nothing of it until
    // slotUpdateWellFields runs.
    worklist->sample(2, 2)->sampleID = QStringLiteral("one");
    worklist->sample(2, 3)->sampleID = QStringLiteral("two");
    worklist->sample(2, 2)->autoSaveFCS = true;
    selectWells({{2, 2}, {2, 3}});
    editor.slotUpdateWellFields();
    // Differing IDs leave the field empty, equal event counts are shown, and a flag set in only
    // one of the samples gives a partly checked box.
    EXPECT_TRUE(editor.mSampleID->text().isEmpty());
    EXPECT_FALSE(editor.mSampleID->isEnabled());
    EXPECT_EQ(editor.mEvents->text(), QStringLiteral("5000"));
    EXPECT_EQ(editor.mAutoSave->checkState(), Qt::PartiallyChecked);

    // C3 is marked and E5 is not. One unmarked well in the selection is enough to clear the box
    // and disable the sample fields.
    selectWells({{2, 2}, {4, 4}});
    editor.slotUpdateWellFields();
    EXPECT_FALSE(editor.cbAcquire->isChecked()) << "one of them is not marked";
    EXPECT_FALSE(editor.grSample->isEnabled());

    editor.slotToolTipInfo(2, 2);
    EXPECT_EQ(editor.trayView()->plateView()->toolTip(),
              QStringLiteral("one\nEvents: 5000\nTime: 600\nMix: 3 sec, High rpm"));
    // E5 has nothing to describe, and the text left from C3 must not stay on it.
    editor.slotToolTipInfo(4, 4);
    EXPECT_TRUE(editor.trayView()->plateView()->toolTip().isEmpty());

    editor.trayView()->clearSelection();
    editor.trayView()->selectTube(3);
    editor.slotUpdateWellFields();
    // The list of replicates depends on what is selected: for a tube it ends at 15, for a well it
    // has 8 entries.
    EXPECT_EQ(editor.mReplicate->itemText(editor.mReplicate->count() - 1), QStringLiteral("15"));
    editor.trayView()->clearSelection();
    selectWells({{0, 0}});
    editor.slotUpdateWellFields();
    EXPECT_EQ(editor.mReplicate->count(), 8);

    editor.cbAcquire->setChecked(true);
    editor.slotSetMenuText();
    // The text goes with the box: while it is checked, the menu offers the removal.
    EXPECT_EQ(editor.trayView()->plateView()->menuText(), QStringLiteral("Remove from Acquisition"));
}

TEST_F(EditorTest, RunWideSettingsReachTheWorklist)
{
    TTrovlaneWorklist* worklist = editor.worklist();
    // The worklist counts clean types from 1, so index 1 is type 2. This type also adds the choice
    // of every 12 samples to the frequency list.
    editor.mClean->setCurrentIndex(1);
    EXPECT_EQ(worklist->cleanType, 2);
    EXPECT_EQ(editor.mQCFreq->itemText(editor.mQCFreq->count() - 1), QStringLiteral("Every 12 samples."));
    editor.mQCFreq->setCurrentIndex(editor.mQCFreq->count() - 1);
    EXPECT_EQ(worklist->quickCleanFrequency, 12);
    editor.mClean->setCurrentIndex(0);
    // Going back to the first type takes the choice away again; findText gives -1 when nothing
    // matches.
    EXPECT_EQ(editor.mQCFreq->findText(QStringLiteral("12"), Qt::MatchContains), -1);
    editor.mQCFreq->setCurrentIndex(0);
    // The first entry, once at the end of the plate, is held as 96.
    EXPECT_EQ(worklist->quickCleanFrequency, 96);
    editor.mWash->setCurrentIndex(0);
    EXPECT_TRUE(worklist->washCapillaryState && !worklist->washMixerState);
    editor.mByCol->setChecked(true);
    // 0 is by row and 1 by column.
    EXPECT_EQ(worklist->acquisitionOrder, 1);

    // Parking and clean-and-shutdown exclude each other.
    editor.mParking->setChecked(true);
    editor.mParkingTube->setCurrentIndex(3);
    // The list starts at tube 1, so index 3 is tube 4. In the worklist 0 means no parking tube, as
    // the check after the shutdown box shows.
    EXPECT_EQ(worklist->parkingTube, 4);
    editor.mRunCleanShutdown->setChecked(true);
    EXPECT_FALSE(editor.mParking->isChecked());
    EXPECT_EQ(worklist->parkingTube, 0);
    // The exclusion is tested in the other direction too, since each box has to clear the other.
    editor.mParking->setChecked(true);
    EXPECT_FALSE(editor.mRunCleanShutdown->isChecked());

    // Marking the parking tube warns and still marks it.
    editor.trayView()->selectTube(editor.mParkingTube->currentIndex() + 1);
    mark();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].text.startsWith(QStringLiteral("Warning: A tube designated")));
    EXPECT_EQ(editor.markedCount(), 1);

    // The file does not exist yet, so each key is missing and readSettings has to fall back on its
    // defaults. A file in the temporary folder also keeps the user's own preferences out of the
    // test.
    QSettings settings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    editor.readSettings(&settings);
    // These replace what was chosen above, for instance the wash of the capillary alone.
    EXPECT_EQ(editor.mWash->currentText(), QStringLiteral("Capillary and Mixer"));
    EXPECT_EQ(editor.mClean->currentText(), QStringLiteral("Clean & Rinse"));
    EXPECT_EQ(editor.mQCFreq->currentText(), QStringLiteral("Once at the end of plate."));
    EXPECT_EQ(editor.mQCFreq->findText(QStringLiteral("12"), Qt::MatchContains), -1);
}

TEST_F(EditorTest, SavingExportingAndResettingTellTheUserAndKeepTheWorkAsked)
{
    selectWells({{0, 0}});
    mark();

    // Companion mode without a settings file is refused; with one, parking is off in the file and the box.
    editor.mIsZarvoLink->click();
    EXPECT_TRUE(editor.gbZarvoLink->isVisibleTo(&editor));
    // Ticked before the save, so that the save has a parking choice to turn off.
    editor.mParking->setChecked(true);
    const QString linked = dir.filePath(QStringLiteral("linked.xml"));
    answers.files = {linked};
    editor.slotSaveFile();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages[0].text, QStringLiteral("Settings File cannot be blank"));
    // The refusal comes before anything is written, so no file is left behind.
    EXPECT_FALSE(QFile::exists(linked));
    editor.mSettingsFile->setText(QStringLiteral("bright.zst"));
    // The whole queue is set again, so it does not matter whether the refused save took the name.
    answers.files = {linked};
    editor.slotSaveFile();
    EXPECT_TRUE(QFile::exists(linked));
    // The box and the worklist are both checked, since one could change without the other.
    EXPECT_FALSE(editor.mParking->isChecked());
    EXPECT_FALSE(editor.worklist()->parkCapillary);
    EXPECT_EQ(editor.worklist()->settingsFile, QStringLiteral("bright.zst"));

    // A write that fails says so and keeps the file name.
    answers.messages.clear();
    // QFile creates no missing folders, so the file cannot be opened for writing.
    answers.files = {dir.filePath(QStringLiteral("no/such/folder/list.xml"))};
    editor.slotSaveFile();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages[0].title, QStringLiteral("Save file Error"));
    // The current name changes only after a successful write, so it still names the file that
    // holds the work.
    EXPECT_EQ(editor.currentFileName(), linked);

    // Export without the extension gets it.
    answers.files = {dir.filePath(QStringLiteral("export"))};
    editor.slotExportCSV();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("export.csv"))));
    // The exported file becomes the current one, under the name with the ending added.
    EXPECT_EQ(editor.currentFileName(), dir.filePath(QStringLiteral("export.csv")));

    // Unsaved marks: Reset asks, and "no" keeps them.
    selectWells({{3, 3}});
    mark();
    answers.messages.clear();
    answers.questionAnswer = 0;
    editor.slotReset();
    ASSERT_EQ(answers.messages.size(), 1);
    // A1 and D4 are both still there after the declined question.
    EXPECT_EQ(editor.markedCount(), 2);
    answers.questionAnswer = 1;
    editor.slotReset();
    EXPECT_EQ(editor.markedCount(), 0);
    // Reset also leaves companion mode, which hides its group again.
    EXPECT_FALSE(editor.gbZarvoLink->isVisibleTo(&editor));
}

TEST_F(EditorTest, EnterWalksTheMarkedSamplesAndALineBreakNeverReachesASampleId)
{
    selectWells({{0, 4}});
    mark();
    // Marked after A5 yet visited before it: the walk goes by location and not by the order of
    // marking.
    editor.trayView()->selectTube(2);
    mark();
    // With nothing selected, the walk begins at the first marked location.
    editor.trayView()->clearSelection();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Sent to the dialog itself and not to a field, because the dialog handles the key.
    QApplication::sendEvent(&editor, &enter);
    EXPECT_EQ(editor.trayView()->currentTube(), 2) << "the first marked location, tubes first";
    QApplication::sendEvent(&editor, &enter);
    EXPECT_EQ(editor.trayView()->selectedLocations(), QList<TWellLocation>{TWellLocation(0, 4)});
    // QDialog passes Return to its default button, so a start here would mean that the editor had
    // let the key through.
    EXPECT_TRUE(manager.starts.isEmpty()) << "walking the marks never starts the run";

    // The walk has left A5 selected, so the text goes to that sample; leaving the field turns the
    // line break into a blank.
    editor.mSampleID->setText(QStringLiteral("two\nlines"));
    editor.slotSampleIdExit();
    EXPECT_EQ(editor.worklist()->sample(0, 4)->sampleID, QStringLiteral("two lines"));
}
