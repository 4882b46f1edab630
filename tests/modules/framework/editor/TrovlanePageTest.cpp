// The worklist page on the offscreen platform, carried by a test form in place of the device form, on
// the program's build: settings, the per-user cleaning option, files through the library, Start.
#include "app/TWorklistCorePort.h"
#include "app/TZarvoCore.h"
#include "../TBuildEngine.h"
#include "editor/TPanelTrovlane.h"
#include "editor/TSettingsIni.h"
#include "editor/UTrovlanePrint.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoSystem.h"
#include "worklist/TWorklist.h"
#include "worklist/TWorklistPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace
{
// The tests and the test form get their engine handle here, from one engine shared under this
// name, so what a test changes in the core's function table outlives it unless TearDown puts it
// back.
ZarvoHandle Engine()
{
    return SharedBuildEngine("test_module_trovlane");
}

// The run as the core's sequencer answers it: the test scripts GetNextContainer in the table.
int gNextResult = 0, gNextRow = -1, gNextColumn = 0;
// Has the table's signature for GetNextContainer. A scripted result of -2 leaves both outputs
// untouched, so the caller keeps whatever it put there beforehand; any other result, errors
// included, also delivers the scripted row and column.
int32_t ScriptedNext(ZarvoHandle, int32_t* row, int32_t* column)
{
    if (gNextResult != -2)
    {
        *row = gNextRow;
        *column = gNextColumn;
    }
    return gNextResult;
}

// One log for both the core functions and the host form's methods, in order of arrival, so a test
// can compare the sequence across the two layers.
QStringList gCalls;
int32_t (*gRealSetLoaded)(ZarvoHandle, bool) = nullptr;
// Logs the call and then passes it on, so the library's loaded state really changes and
// WorklistPort().Loaded() can be checked afterwards. SetUp must fill gRealSetLoaded before this
// goes into the table.
int32_t RecordSetLoaded(ZarvoHandle engine, bool loaded)
{
    gCalls << QStringLiteral("SetWorklistLoaded(%1)").arg(loaded ? "true" : "false");
    return gRealSetLoaded(engine, loaded);
}
// Only logs and answers 0: the call does not reach the engine, so no run begins in a test.
int32_t RecordStartLoaded(ZarvoHandle)
{
    gCalls << QStringLiteral("StartLoadedWorklist");
    return 0;
}
// Gives a fixed user, so the key of the per-user cleaning option is known: the settings test looks
// for LAB-PC\anna. strncpy fills the rest of a longer buffer with zeros, which ends the text.
void LoginName(ZarvoHandle, char* buffer, int32_t size)
{
    std::strncpy(buffer, "LAB-PC\\anna", size_t(size));
}

// In place of the device form: its engine, run state and the calls the page hands on.
class TTestHostForm : public QWidget, public ITrovlaneHost
{
public:
    QString ini;
    bool running = false;
    int currentRow = -1, currentColumn = 0;
    ZarvoHandle AssayEngine() const override { return Engine(); }
    QString SettingsIniPath() const override { return ini; }
    bool IsAnalysisMode() const override { return false; }
    // Only stores the position. The test that shows the page during a run reads it back to see
    // which container the page worked out.
    void SetCurrentContainer(int row, int column) override
    {
        currentRow = row;
        currentColumn = column;
    }
    void StartStopWorklist() override { gCalls << QStringLiteral("StartStopWorklist"); }
    // The device form's report: built on the page at the first print, kept for the next.
    TPanelTrovlane* page = nullptr;
    std::unique_ptr<TFormTrovlanePrint> report;
    void PrintWorklist(bool preview) override
    {
        gCalls << QStringLiteral("Print(%1)").arg(preview);
        // A test may put its own report here before printing, with its own assay name and version
        // text; it is then used as it stands instead of being replaced.
        if (!report)
            report = std::make_unique<TFormTrovlanePrint>(*page);
        report->Print(preview);
    }
    void TrovlanePageShown(bool shown) override { gCalls << QStringLiteral("Shown(%1)").arg(shown); }
    bool WorklistRunning() const override { return running; }
    int CurrentRow() const override { return currentRow; }
    int CurrentColumn() const override { return currentColumn; }
    // Asks through the table, so the answer comes from ScriptedNext. Row -1 and column 0 are set
    // before the call because a result of -2 writes neither; the caller then sees "no container"
    // instead of stale values. The int32_t copies are there because the core's function takes
    // pointers to that type.
    int GetNextContainer(int& row, int& column) override
    {
        row = -1;
        column = 0;
        int32_t r = row, c = column;
        const int result = TZarvoCore::Instance().Table().GetNextContainer(Engine(), &r, &c);
        row = r;
        column = c;
        return result;
    }
};

// Builds a new form, page and temporary folder for each test. The function table, the worklist
// port, the assay code and the g... variables belong to the whole process, so SetUp has to set
// them and TearDown has to restore those that other tests rely on.
struct PageTest : ::testing::Test
{
    QTemporaryDir dir;
    TTestHostForm host;
    std::unique_ptr<TScopedDialogHandler> seam;
    QStringList messages;         // every message and question, as asked
    std::deque<int> answers;      // for questions (the button's place); none left: 1
    std::deque<QString> files;    // for file dialogs; none left: cancelled
    TPanelTrovlane* page = nullptr;
    // A copy of the whole function table as it was before the test, used both to reach the real
    // SetWorklistLoaded and to restore everything at the end.
    TZarvoCore::Functions saved;

    void SetUp() override
    {
        ASSERT_NE(Engine(), 0);
        // The copy must be taken before any entry is replaced below, or TearDown would restore the
        // recording functions. The port is filled at this point too, while the table still holds
        // the core's own entries.
        saved = TZarvoCore::Instance().Table();
        FillWorklistPort(WorklistPort(), TZarvoCore::Instance().Table(), Engine());
        TZarvoCore::Functions& table = TZarvoCore::Instance().Table();
        table.GetNextContainer = &ScriptedNext;
        table.ZarvoAssayEngine_GetUserLoginName = &LoginName;
        // Set before the recorder goes into the table, since the recorder calls through this
        // pointer.
        gRealSetLoaded = saved.SetWorklistLoaded;
        table.SetWorklistLoaded = &RecordSetLoaded;
        table.StartLoadedWorklist = &RecordStartLoaded;
        // These are globals and keep the last test's script and log, so each test starts them
        // again: result 0 with no container.
        gNextResult = 0;
        gNextRow = -1;
        gNextColumn = 0;
        gCalls.clear();
        // The Samples folder is not created here. A test that needs the settings file makes the
        // folder first; for the others there is no file to read.
        host.ini = dir.filePath(QStringLiteral("Samples/Settings.ini"));
        host.resize(1200, 700);
        host.setWindowTitle(QStringLiteral("Host"));
        // Answers every dialog the page opens, so no test waits for a user. File dialogs log their
        // title and take the next path, or return 0 for cancelled when none is left. Everything
        // else logs its text and takes the next button number: for the save question 1 is Yes, 2
        // is No and 3 is Cancel.
        seam = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& request) {
            if (request.kind == TDialogRunner::Kind::OpenFile || request.kind == TDialogRunner::Kind::SaveFile)
            {
                messages << request.title;
                if (files.empty())
                    return 0;
                request.answer = files.front();
                files.pop_front();
                return 1;
            }
            messages << request.text;
            if (answers.empty())
                return 1;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Created last, because the page may ask for the login name and show messages while it is
        // being built; the replaced table entries and the dialog handler have to be in place by
        // then.
        page = TrovlaneEditorCreate(host, TTrovlaneBuildPolicy{}, &host);
        host.page = page;
        // An explicitly hidden child stays hidden when its parent is shown, so the page starts out
        // of sight as it does before its button is pressed. Tests that need it visible show it
        // themselves.
        page->hide();
        host.show();
    }
    void TearDown() override
    {
        // The order matters. The report was built on the page, so it goes first; the page goes
        // while the dialog handler and the replaced table still exist; only then is the table
        // restored and the port filled again from it.
        host.report.reset();
        delete page;
        seam.reset();
        TZarvoCore::Instance().Table() = saved;
        FillWorklistPort(WorklistPort(), TZarvoCore::Instance().Table(), Engine());
        // One test sets this global to 7, and a failed ASSERT there would leave before its own
        // reset, so it is put back here for whichever test comes next.
        WorklistAssayCode = 18;
    }

    TWorklist& W() { return page->Worklist(); }
    TWell& Well(int row, int column) { return *W().Plate->GetWell(row, column); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Sends a real mouse click to the middle of the cell, so selection runs through the grid's own
    // handling. CellRect takes the column first, while the wells here are named row first. The
    // tests that use it show the page beforehand.
    void ClickWell(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = page->Editor().fPlateGrid->CellRect(column, row).center();
        QTest::mouseClick(page->Editor().fPlateGrid, Qt::LeftButton, modifiers, at);
    }
    // Wells to acquire, as the operator marks them.
    void Mark(std::initializer_list<std::pair<int, int>> wells)
    {
        for (const auto& [row, column] : wells)
        {
            // The first click selects the well, and the second toggles the check box for that
            // selection. A well that is already marked would therefore be unmarked, so callers
            // pass wells that are not yet to be acquired.
            ClickWell(row, column);
            page->AcquireSample->click();
        }
    }
};
} // namespace

TEST_F(PageTest, ThePageIsBuiltWithItsDefaults)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("PanelTrovlane"));
    // The form's caption gets the program's version text.
    EXPECT_TRUE(host.windowTitle().startsWith(QStringLiteral("Host "))) << host.windowTitle().toStdString();
    EXPECT_EQ(WorklistAssayName, QStringLiteral("SolvanePro"));
    EXPECT_EQ(W().AssayCode, 18);
    EXPECT_EQ(page->DefaultsDocVersion, 4);
    EXPECT_EQ(W().DocVersion, 9);
    EXPECT_FALSE(page->WorklistModified());
    EXPECT_EQ(page->MixTime->currentText(), QStringLiteral("3"));
    EXPECT_EQ(page->MixSpeed->currentText(), QStringLiteral("High"));
    EXPECT_EQ(page->QuickCleanFrequency->currentText(), QStringLiteral("Once at the end of plate."));
    EXPECT_EQ(page->QuickCleanFrequency->count(), 3);
    EXPECT_EQ(page->Assay->itemText(0), QStringLiteral("Zarvo SolvanePro"));
    EXPECT_TRUE(page->PerContainerMixing);
    // Well C03 stands for any well nobody has touched: its values come from the page's defaults
    // alone.
    EXPECT_EQ(Well(3, 3).EventsToAcquire, 5000);
    EXPECT_EQ(Well(3, 3).DilutionFactor, 1.0);
    EXPECT_TRUE(W().MixerOn);
    EXPECT_TRUE(W().MixerWash);
    EXPECT_TRUE(page->RGCleanRinse->isChecked());
    EXPECT_EQ(page->BtStart->text(), QStringLiteral("Start this\nWorkList"));
    // Nothing selected: the well fields wait.
    EXPECT_FALSE(page->AcquireSample->isEnabled());
    EXPECT_FALSE(page->AcquireSample->isChecked());
}

TEST_F(PageTest, CleanAndRinseMovesTwelveSamplesToTwentyFourAndTheEntryIsOfferedOnlyWithQuickClean)
{
    // Quick Clean is chosen twice on purpose. The first click adds a fourth entry to the three
    // default ones, and the second must not add it again.
    page->RGQuickClean->click();
    page->RGQuickClean->click();
    EXPECT_EQ(page->QuickCleanFrequency->count(), 4); // never twice
    EXPECT_EQ(W().CleanType, 2);
    EXPECT_TRUE(page->WorklistModified());
    page->QuickCleanFrequency->setCurrentIndex(3);
    // Setting the index from code does not emit the combo box's activated signal, so the handler
    // is called by hand. The test then works whichever signal the page listens to.
    page->QuickCleanFrequencyChange(3);
    EXPECT_EQ(W().QuickCleanFrequency, 12);
    // Going back to Clean and Rinse withdraws the 12-sample entry while it is the current one, so
    // the choice has to move: 12 becomes 24, in the combo box and in the worklist, and the list is
    // back to three entries.
    page->RGCleanRinse->click();
    EXPECT_EQ(page->QuickCleanFrequency->currentText(), QStringLiteral("Every 24 samples."));
    EXPECT_EQ(W().QuickCleanFrequency, 24);
    EXPECT_EQ(page->QuickCleanFrequency->count(), 3);
    EXPECT_EQ(page->QuickCleanFrequency->findText(QStringLiteral("Every 12 samples.")), -1);
    EXPECT_EQ(W().CleanType, 1);
}

// Builds worklists in memory and hands them to the page as an opened file would be. Only clean
// type 1 with an interval of 12 is converted; the same interval with clean type 2 stays, for
// document version 11 as well as 8.
TEST_F(PageTest, AWorklistOfTwelveSamplesWithCleanAndRinseOpensOnTwentyFourForTheVersionsNineToEleven)
{
    const struct
    {
        int docVersion, cleanType;
        const char* shown;
        int interval;
        // The conversion changes the worklist, so it must count as modified and be offered for
        // saving; a worklist taken over unchanged must not.
        bool modified;
    } cases[] = {
        {9, 1, "Every 24 samples.", 24, true},
        {10, 1, "Every 24 samples.", 24, true},
        {11, 1, "Every 24 samples.", 24, true},
        {11, 2, "Every 12 samples.", 12, false},
        {8, 2, "Every 12 samples.", 12, false},
        {10, 2, "Every 48 samples.", 48, false},
    };
    for (const auto& c : cases)
    {
        auto worklist = std::make_unique<TWorklist>(0);
        worklist->DocVersion = c.docVersion;
        worklist->CleanType = c.cleanType;
        // The table holds the interval expected afterwards, and the starting one is derived from
        // it. A row expecting 24 starts at 12, so it proves the conversion; rows with 12 or 48
        // start at that same value and prove that nothing is touched.
        worklist->QuickCleanFrequency = c.interval == 24 ? 12 : c.interval;
        // Ownership moves to the page, and W() returns the new worklist from here on. A reference
        // taken from W() before this call must not be used after it.
        page->TakeWorklist(std::move(worklist));
        EXPECT_EQ(page->QuickCleanFrequency->currentText(), QString::fromLatin1(c.shown)) << c.docVersion;
        EXPECT_EQ(W().QuickCleanFrequency, c.interval) << c.docVersion;
        EXPECT_EQ(page->WorklistModified(), c.modified) << c.docVersion;
    }
}

// The rows run in order on the same page, so each one starts from what the earlier ones stored. An
// entry outside the plate, such as row T or column 13, makes the field show A01 while the worklist
// keeps its last good value: C07 after T11, A05 after A13.
TEST_F(PageTest, TheContainerFieldsStoreTheirNormalisedEntries)
{
    page->cbZarvoLink->click();
    ASSERT_FALSE(page->GBAutomation->isHidden());
    const struct
    {
        QLineEdit* field;
        const char* typed;
        const char* shown;
        // A pointer to the member lets one table check three different fields of the worklist. The
        // last row relies on the rows above it: the adjust-settings field still shows A01 after
        // the refused A13, so typing A01 for quick clean collides with it, shows w4 and leaves w3
        // stored.
        QString TWorklist::*stored;
        const char* value;
    } cases[] = {
        {page->WellEdit, "c7", "C07", &TWorklist::AdjustSettingsWell, "C07"},
        {page->WellEdit, "T11", "A01", &TWorklist::AdjustSettingsWell, "C07"},
        {page->WellEdit, "a5", "A05", &TWorklist::AdjustSettingsWell, "A05"},
        {page->WellEdit, "A13", "A01", &TWorklist::AdjustSettingsWell, "A05"},
        {page->EdBflush, "w3", "w3", &TWorklist::BackflushWell, "w3"},
        {page->EdQClean, "w3", "w3", &TWorklist::QuickCleanWell, "w3"},
        {page->EdQClean, "A01", "w4", &TWorklist::QuickCleanWell, "w3"}, // the adjust-settings container
    };
    for (const auto& c : cases)
    {
        // Selecting the old text makes the typed characters replace it; Return then makes the
        // field normalise and store its entry.
        c.field->selectAll();
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(W().*c.stored, QString::fromLatin1(c.value)) << c.typed;
    }
}

TEST_F(PageTest, UncheckingTheOnlyContainerLeftDuringARunIsRefused)
{
    page->show();
    Mark({{2, 2}});
    ASSERT_EQ(W().CountToAcquire(), 1);
    // The run is only the host's answer to WorklistRunning; nothing is acquiring. Row -1 says that
    // no container is current, so the refusal comes from B02 being the only one left and not from
    // its being in use.
    host.running = true;
    host.currentRow = -1;
    ClickWell(2, 2);
    page->AcquireSample->click();
    EXPECT_TRUE(page->AcquireSample->isChecked());
    EXPECT_TRUE(Well(2, 2).Acquire);
    // With another left it may go.
    host.running = false;
    Mark({{3, 3}});
    host.running = true;
    ClickWell(2, 2);
    page->AcquireSample->click();
    EXPECT_FALSE(Well(2, 2).Acquire);
}

TEST_F(PageTest, QuickCleanIsTheUsersOptionInTheSettingsFileAndTheNextShowReadsItBack)
{
    // Opening a file for writing does not create its folder, so the folder comes first.
    QDir().mkpath(dir.filePath(QStringLiteral("Samples")));
    QFile file(host.ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two neighbours that must survive: the same user under another assay, and another user under
    // this assay. A write to the wrong section or key would show up in one of them.
    file.write("[Kelvara Clean]\r\nLAB-PC\\anna=0\r\n[SolvanePro Clean]\r\nLAB-PC\\bert=1\r\n");
    file.close();
    page->RGQuickClean->click();
    EXPECT_EQ(ReadIniValue(host.ini, QStringLiteral("SolvanePro Clean"), QStringLiteral("LAB-PC\\anna"), QString()),
              QStringLiteral("1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the whole file byte by byte, so the Windows line ends and the order of the lines
    // are checked too: the new key goes to the end of its own section and everything before it
    // stays.
    EXPECT_EQ(file.readAll(),
              QByteArray("[Kelvara Clean]\r\nLAB-PC\\anna=0\r\n[SolvanePro Clean]\r\nLAB-PC\\bert=1\r\nLAB-PC\\anna=1\r\n"));
    file.close();
    EXPECT_EQ(page->ReadCleaningOption(), 1);

    // The next page (the next show of the form) starts on Quick Clean, not modified.
    TPanelTrovlane next(host, TTrovlaneBuildPolicy{}, &host);
    EXPECT_TRUE(next.RGQuickClean->isChecked());
    // The option read from the file changes the new page's starting state, including the fourth
    // frequency entry, without counting as an edit by the user. Otherwise every show of the form
    // would end in a question about saving.
    EXPECT_EQ(next.Worklist().CleanType, 2);
    EXPECT_EQ(next.QuickCleanFrequency->count(), 4);
    EXPECT_FALSE(next.WorklistModified());
}

TEST_F(PageTest, TheWashTubesAndTheAutomationBoxFollowTheirTables)
{
    // A cleared page (shown without automation) disables the clog box; the automation box gives it back.
    page->BtClearClick();
    ASSERT_FALSE(page->CBClog->isEnabled());
    page->cbZarvoLink->click();
    EXPECT_TRUE(page->CBClog->isEnabled());
    EXPECT_EQ(W().DocVersion, 11);
    EXPECT_TRUE(page->AutomationMode());
    // The worklist stores a code and not the position in the list, and the codes have gaps:
    // position 3 gives 6 and position 7 gives 100. Inserting an entry in the combo box without its
    // code here would shift all the later ones.
    const int codes[] = {0, 3, 4, 6, 9, 10, 15, 100};
    for (int i = 0; i < 8; ++i)
    {
        page->cbWashTubes->setCurrentIndex(i);
        page->cbWashTubesChange(i);
        EXPECT_EQ(W().CapillaryWashTube, codes[i]);
    }
    // One number holds both the switch and the choice: switching on gives 1 with the back flush
    // button checked, choosing abort gives 3, and switching off gives 0 and disables the group.
    page->CBClog->click();
    EXPECT_EQ(W().ClogOperation, 1);
    EXPECT_TRUE(page->Bflush->isChecked());
    page->Abort->click();
    EXPECT_EQ(W().ClogOperation, 3);
    page->CBClog->click();
    EXPECT_EQ(W().ClogOperation, 0);
    EXPECT_FALSE(page->GBClogOperation->isEnabled());
    // Here too the position is translated: position 2 is stored as tube 7.
    page->cbShutDown->setCurrentIndex(2);
    page->cbCleanShutDown->click();
    EXPECT_TRUE(W().CleanShutdownEnabled);
    EXPECT_EQ(W().CleanShutdownTube, 7);
    // The second click switches automation off again. The document version follows the box, from
    // 11 back to 4, so it also decides which version a saved file carries.
    page->cbZarvoLink->click();
    EXPECT_EQ(W().DocVersion, 4);
    EXPECT_TRUE(page->GBAutomation->isHidden());
}

TEST_F(PageTest, InAutomationModeTheTubesTwoToTenLoseAcquire)
{
    // The marks are set directly on the plate, without the page hearing of it, so it has to go
    // through the tubes itself when automation is switched on. Tube 1 is the one that may stay
    // marked.
    for (int index : {1, 2, 5, 10})
        W().Plate->GetTube(index)->Acquire = true;
    page->cbZarvoLink->click();
    EXPECT_TRUE(W().Plate->GetTube(1)->Acquire);
    for (int index : {2, 5, 10})
        EXPECT_FALSE(W().Plate->GetTube(index)->Acquire) << index;
}

TEST_F(PageTest, SaveWritesAWorklistFileThatOpenReadsBackEqual)
{
    page->show();
    Mark({{1, 1}, {2, 5}, {8, 12}});
    ClickWell(2, 5);
    page->SampleID->setText(QStringLiteral("patient 7"));
    // setText does not move the focus, so leaving the field is played by calling its exit handler;
    // without that call the text would stay in the field and not reach the well.
    page->SampleIDExit();
    page->EventsToAcquire->setText(QStringLiteral("300000")); // held to the bound
    page->EventsToAcquireExit();
    page->ReplicateCount->setCurrentIndex(3);
    // Position 3 in the list means 4 replicates, which the last line of the test finds again after
    // the file was read.
    page->ReplicateCountChange(3);
    page->TimeToAcquire->setText(QStringLiteral("45"));
    page->OnTimeToAcquireExit();
    W().Plate->GetTube(4)->Acquire = true;
    W().Plate->GetTube(4)->DilutionFactor = 2.5;
    EXPECT_EQ(Well(2, 5).EventsToAcquire, 200000);
    const QString path = Path("plate.zwl");
    files = {path};
    EXPECT_TRUE(page->BtnSaveWorklistClick());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(page->LFileName->text(), path);
    EXPECT_FALSE(page->WorklistModified());

    // The values compared between the saved and the reopened worklist. The defaulted comparison is
    // exact, also for the two doubles; 2.5 was chosen well for that, since it has an exact binary
    // form and survives being narrowed to a float.
    struct Snapshot
    {
        QString id;
        bool acquire;
        int events, time, replicates;
        double dilution, volume;
        bool autosave;
        int speed, mix;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [this] {
        std::vector<Snapshot> all;
        // The file holds the wells and the ten tube places that take samples.
        for (int row = 0; row <= 8; ++row)
            for (int column = 1; column <= (row == 0 ? 10 : 12); ++column)
            {
                const TWell& w = *W().Plate->GetWell(row, column);
                all.push_back({w.SampleID, w.Acquire, w.EventsToAcquire, w.TimeToAcquire, w.Replicates,
                               w.DilutionFactor, w.OriginalVolume, w.SaveFCS20, w.MixSpeed, w.MixTime});
            }
        return all;
    };
    const auto before = snapshot();
    // Clearing in between makes sure that the values found later come from the file and not from
    // what the page still held.
    page->BtClearClick();
    EXPECT_EQ(W().CountToAcquire(), 0);
    files = {path};
    page->BtnOpenClick();
    // The texts that refuse a worklist begin with this name, so an empty filter result means the
    // file was accepted. The file dialogs' titles are in the same list and do not matter here.
    EXPECT_TRUE(messages.filter(QStringLiteral("Trovlane")).isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(page->WorklistFileName, path);
    EXPECT_FALSE(page->WorklistModified());
    const auto after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << i << " " << after[i].id.toStdString() << " " << after[i].events << "/"
                                           << before[i].events << " " << after[i].dilution << "/" << before[i].dilution
                                           << " " << after[i].volume << "/" << before[i].volume << " " << after[i].time
                                           << "/" << before[i].time << " " << after[i].mix << "/" << before[i].mix;
    EXPECT_EQ(Well(2, 5).SampleID, QStringLiteral("patient 7"));
    EXPECT_EQ(Well(2, 5).Replicates, 4);
}

TEST_F(PageTest, WorklistsThePageCannotEditAreRefusedWithTheirTexts)
{
    // A file of the library's own, then its assay code (after the magic) or its document version (after
    // the mixer's fields, the time after mixing 120 and four reserved words) changed as another program
    // or an older one would have written it.
    auto write = [&](const char* name, int assayCode, int docVersion) {
        TWorklist worklist(0);
        worklist.Plate->GetWell(1, 1)->Acquire = true;
        EXPECT_TRUE(worklist.SaveToFile(Path(name))) << name;
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The assay code sits at byte 8, and the file's numbers are little-endian whatever machine
        // runs the test.
        qToLittleEndian<qint32>(assayCode, bytes.data() + 8);
        // The explicit lengths are needed because the text contains zero bytes and would otherwise
        // end at the first one. The pattern is 4 + 16 = 20 bytes long, so the document version
        // begins at its position plus 20.
        const QByteArray before = QByteArray("\x78\0\0\0", 4) + QByteArray(16, '\0');
        const qsizetype at = bytes.indexOf(before);
        EXPECT_GT(at, 0) << name;
        qToLittleEndian<qint32>(docVersion, bytes.data() + at + 20);
        // Reading moved the position to the end, so it goes back to the start. The changed bytes
        // have the same length as the old ones and cover the file completely, and no truncation is
        // needed.
        file.seek(0);
        file.write(bytes);
        return Path(name);
    };
    const QString other = write("other.zwl", 15, 4);
    const QString beta = write("beta.zwl", 18, 1);
    page->show();
    Mark({{4, 4}});
    page->WorklistFileName = Path("mine.zwl");
    // With the page unmodified, Open asks nothing about saving first, so the next path in files
    // goes to the open dialog and the last message is the refusal.
    page->SetWorklistModified(false);

    files = {other};
    page->BtnOpenClick();
    EXPECT_EQ(messages.last(), QStringLiteral("Trovlane is unable to edit this assay type of worklists.")) << messages.join(" | ").toStdString();
    // The marked D04 is gone too: a refused file does not bring back the worklist that was open
    // before, and the page is left empty and without a name.
    EXPECT_EQ(W().CountToAcquire(), 0); // cleared
    EXPECT_EQ(page->WorklistFileName, QString());
    EXPECT_EQ(page->LFileName->text(), QString());
    EXPECT_EQ(W().AssayCode, 18);

    files = {beta};
    page->BtnOpenClick();
    EXPECT_EQ(messages.last(), QStringLiteral("Trovlane is unable to edit beta worklists."));
    EXPECT_EQ(W().CountToAcquire(), 0);
    EXPECT_EQ(Well(5, 5).EventsToAcquire, 5000);

    // A page made at version 4 edits no code 7 worklists.
    const QString seven = write("seven.zwl", 7, 4);
    // The page's assay code must equal the file's 7 to get past the first check. Only then does
    // the check of the document version decide, and it has a text of its own.
    WorklistAssayCode = 7;
    ASSERT_EQ(page->DefaultsDocVersion, 4);
    files = {seven};
    page->BtnOpenClick();
    EXPECT_EQ(messages.last(), QStringLiteral("Trovlane is unable to edit this type of worklists."));
    EXPECT_EQ(W().CountToAcquire(), 0);
    WorklistAssayCode = 18;

    // A file that cannot be read says so and leaves an empty worklist.
    QFile broken(Path("broken.zwl"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a worklist");
    broken.close();
    files = {Path("broken.zwl")};
    // Drops the earlier refusals, so the text found below can only come from this file.
    messages.clear();
    page->BtnOpenClick();
    EXPECT_EQ(messages.last(), QStringLiteral("The worklist file could not be read."));
    EXPECT_EQ(W().CountToAcquire(), 0);
}

// A save that cannot be written says so and why, and the page keeps its worklist, its name and its
// modified mark: nothing the user marked is lost.
TEST_F(PageTest, AValueOutOfRangeIsRefusedOnOpeningAndSavingWithItsName)
{
    // Files the library writes as it is given them: a well to acquire with a value no instrument takes.
    const struct
    {
        const char* name;
        std::function<void(TWell&)> spoil;
        const char* told;
    } cases[] = {
        {"events.zwl", [](TWell& w) { w.EventsToAcquire = -5; }, "B02: events to acquire -5"},
        {"dilution.zwl", [](TWell& w) { w.DilutionFactor = std::nan(""); }, "B02: dilution factor nan"},
        // The library keeps the volume as a float: -1e308 comes back as -inf.
        {"volume.zwl", [](TWell& w) { w.OriginalVolume = -1e308; }, "B02: original volume -inf"},
        {"replicates.zwl", [](TWell& w) { w.Replicates = 0; }, "B02: replicates 0"},
    };
    page->show();
    Mark({{4, 4}});
    page->WorklistFileName = Path("mine.zwl");
    page->SetWorklistModified(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            TWorklist spoilt(0);
            TWell& well = *spoilt.Plate->GetWell(2, 2);
            well.Acquire = true;
            c.spoil(well);
            // Goes to the library and its port directly instead of through SaveToFile, so that the
            // bad value really reaches the file and the refusal on opening has something to find.
            spoilt.LoadIntoLibrary();
            ASSERT_EQ(WorklistPort().Save(QFile::encodeName(Path(c.name)).constData()), 0);
        }
        files = {Path(c.name)};
        page->BtnOpenClick();
        EXPECT_EQ(messages.last().toStdString(), "Value out of range: " + std::string(c.told));
        EXPECT_NE(page->WorklistFileName, Path(c.name));
    }
    // A page worklist given such a value is not saved, and says why.
    Mark({{4, 4}});
    // The value is put straight into the well, past the field that would hold it to its bounds.
    // The message names the well by its label, so row 4 and column 4 read as D04.
    Well(4, 4).EventsToAcquire = -5;
    files = {Path("kept.zwl")};
    EXPECT_FALSE(page->BtnSaveWorklistClick());
    EXPECT_EQ(messages.last(), QStringLiteral("The worklist was not saved: value out of range: D04: events to acquire -5"));
    EXPECT_FALSE(QFile::exists(Path("kept.zwl")));
}

TEST_F(PageTest, ASaveThatCannotBeWrittenSaysWhyAndKeepsTheWorklist)
{
    // Makes an empty file whose name is then used as a folder in the second case. The temporary
    // object closes it at the end of the statement.
    ASSERT_TRUE(QFile(Path("afile")).open(QIODevice::WriteOnly));
    const struct
    {
        const char* what;
        QString target;
        QString reason; // empty: the system's words may differ (a folder no process may write)
        bool fullDisk;
    } cases[] = {
        {"a missing folder", Path("no/such/plate.zwl"),
         QStringLiteral("the folder %1 does not exist").arg(Path("no/such")), false},
        {"a file for a folder", Path("afile/plate.zwl"), QStringLiteral("%1 is not a folder").arg(Path("afile")),
         false},
        {"a read-only folder", QStringLiteral("/proc/plate.zwl"), QString(), false},
        {"a full disk", Path("full.zwl"), QStringLiteral("the disk is full"), true},
    };
    page->show();
    Mark({{1, 1}, {3, 4}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.fullDisk)
        {
            ZarvoSystem::Services services;
            // Lets only half of the requested bytes through, which is how a disk that fills up
            // during the write looks to the code that saves.
            services.writeAllowance = [](const QString&, qint64 bytes) { return bytes / 2; };
            ZarvoSystem::SetServices(services);
        }
        // Set again for each case, so the check after the save shows that this failure left the
        // mark standing.
        page->SetWorklistModified(true);
        files = {c.target};
        EXPECT_FALSE(page->BtnSaveWorklistClick());
        // Reset directly after the save and before the first ASSERT, which could leave the test;
        // otherwise the full disk would stay in force for the whole process and also spoil the
        // save at the end.
        ZarvoSystem::ResetServices();
        ASSERT_FALSE(messages.isEmpty());
        const QString told = QStringLiteral("The worklist could not be written to %1: ").arg(c.target);
        EXPECT_TRUE(messages.last().startsWith(told)) << messages.last().toStdString();
        if (!c.reason.isEmpty())
        {
            EXPECT_EQ(messages.last(), told + c.reason + QLatin1Char('.'));
        }
        EXPECT_TRUE(page->WorklistModified());
        EXPECT_TRUE(page->LFileName->text().isEmpty());
        EXPECT_EQ(W().CountToAcquire(), 2);
        EXPECT_TRUE(Well(3, 4).Acquire);
    }
    // The same worklist then saves where it can.
    files = {Path("plate.zwl")};
    EXPECT_TRUE(page->BtnSaveWorklistClick());
    EXPECT_EQ(page->LFileName->text(), Path("plate.zwl"));
}

TEST_F(PageTest, SaveAndOpenSayWhatIsMissing)
{
    page->show();
    EXPECT_FALSE(page->BtnSaveWorklistClick());
    EXPECT_EQ(messages.last(), QStringLiteral("No well or tube is selected."));
    page->BtnStartWorklistClick();
    EXPECT_EQ(messages.last(), QStringLiteral("No well or tube is selected."));
    // Only entries containing "Start" matter: with no container marked, neither the core nor the
    // host may be asked to start anything.
    EXPECT_TRUE(gCalls.filter(QStringLiteral("Start")).isEmpty());

    Mark({{1, 2}});
    // Automation makes the settings file compulsory, so the save that would now go through for the
    // marked well stops at the blank name.
    page->cbZarvoLink->click();
    EXPECT_FALSE(page->BtnSaveWorklistClick());
    EXPECT_EQ(messages.last(), QStringLiteral("Settings File name cannot be blank."));
    // The blanks around the name are trimmed before it is stored, and it is stored even though
    // this save is then refused for the back flush well. The lower-case a01 is still recognised as
    // the adjust-settings well.
    page->Settings->setText(QStringLiteral("  run.zst "));
    page->EdBflush->setText(QStringLiteral("a01"));
    EXPECT_FALSE(page->BtnSaveWorklistClick());
    EXPECT_EQ(messages.last(), QStringLiteral("Backflush or Quick clean well cannot be same as AdjustSetting well"));
    EXPECT_EQ(W().SettingsFileName, QStringLiteral("run.zst"));

    // Open on a modified page: Yes saves first, and a blank settings file ends the command.
    page->Settings->clear();
    page->SetWorklistModified(true);
    answers = {1};
    // Counts the messages so far, because exactly two may follow: the question and the blank-name
    // text. If the open dialog had come up as well, its title would make a third.
    const int asked = int(messages.size());
    page->BtnOpenClick();
    ASSERT_EQ(messages.size(), asked + 2);
    EXPECT_EQ(messages[asked], QStringLiteral("Do you want to save the changes you made to the Worklist?"));
    EXPECT_EQ(messages.last(), QStringLiteral("Settings File name cannot be blank"));
    EXPECT_EQ(W().CountToAcquire(), 1); // nothing opened
}

TEST_F(PageTest, AModifiedPageAsksOnCloseAndCancelKeepsTheForm)
{
    page->show();
    Mark({{6, 6}});
    ASSERT_TRUE(page->WorklistModified());
    answers = {3}; // Cancel
    EXPECT_FALSE(page->TrovlaneClose());
    EXPECT_EQ(messages.last(), QStringLiteral("Do you want to save the changes you made to the Worklist?"));
    // No lets the form close but leaves the worklist modified, which is why the next call asks
    // again.
    answers = {2}; // No
    EXPECT_TRUE(page->TrovlaneClose());
    // No path is left in files, so the save dialog counts as cancelled. Its title is the last
    // thing logged, and a save that did not happen must keep the form open.
    answers = {1}; // Yes, and the save dialog cancelled
    EXPECT_FALSE(page->TrovlaneClose());
    EXPECT_EQ(messages.last(), QStringLiteral("Save Worklist"));
    answers = {1};
    files = {Path("closing.zwl")};
    EXPECT_TRUE(page->TrovlaneClose());
    EXPECT_TRUE(QFile::exists(Path("closing.zwl")));
    // True here proves that no question came up: with both lists empty the handler would answer
    // Yes, the save dialog would be cancelled, and the result would be false.
    EXPECT_TRUE(page->TrovlaneClose()); // saved: nothing to ask
}

TEST_F(PageTest, StartLoadsTheWorklistAndRunsItOnceThePageIsHidden)
{
    page->BtTrovlaneClick();
    ASSERT_TRUE(page->isVisible());
    Mark({{1, 1}, {1, 2}});
    // Opening the page has already logged its own call, so the log is emptied to leave only what
    // Start causes.
    gCalls.clear();
    page->BtnStartWorklistClick();
    EXPECT_TRUE(page->isHidden());
    // The page's hiding hands the modified worklist to the library through the worklist's own port.
    EXPECT_EQ(gCalls, (QStringList{"SetWorklistLoaded(true)", "StartLoadedWorklist", "Shown(0)", "StartStopWorklist"}));
    EXPECT_TRUE(WorklistPort().Loaded());
    EXPECT_FALSE(page->WorklistModified());
}

TEST_F(PageTest, ShownDuringARunThePageTakesTheContainerBeforeTheNextAsCurrent)
{
    W().AcquisitionOrder = 0;
    host.running = true;
    const struct
    {
        // Each row gives the scripted next container and the one expected before it. By row, the
        // one before B01 is A12, since column 1 steps back to column 12 of the row above; by
        // column, the one before A04 is H03, since row 1 steps back to row 8 of the column before.
        int order, nextRow, nextColumn, row, column;
    } cases[] = {
        {0, 2, 1, 1, 12}, // by row: back over the row's start
        {0, 3, 7, 3, 6},
        {1, 1, 4, 8, 3},  // by column: back over the column's start
        {0, 0, 5, 0, 4},  // a tube: one place back
    };
    for (const auto& c : cases)
    {
        W().AcquisitionOrder = uint8_t(c.order);
        gNextRow = c.nextRow;
        gNextColumn = c.nextColumn;
        // The current container is worked out when the page is shown, so it is hidden and opened
        // again for each case.
        page->hide();
        page->BtTrovlaneClick();
        EXPECT_EQ(host.currentRow, c.row) << c.nextRow << "," << c.nextColumn;
        EXPECT_EQ(host.currentColumn, c.column) << c.nextRow << "," << c.nextColumn;
        EXPECT_FALSE(page->BtOpen->isEnabled());
        EXPECT_FALSE(page->BtStart->isEnabled());
        EXPECT_FALSE(page->Editor().fPlateGrid->isEnabled());
    }
}

TEST_F(PageTest, EnterInAValueFieldWritesItAndGoesOnToTheNextContainerToAcquire)
{
    page->show();
    Mark({{1, 1}, {1, 2}});
    // Set on the plate directly; the tube is there to show where Enter goes once the marked wells
    // run out.
    W().Plate->GetTube(1)->Acquire = true;
    ClickWell(1, 1);
    ASSERT_TRUE(page->SampleID->isEnabled());
    page->SampleID->selectAll();
    QTest::keyClicks(page->SampleID, QStringLiteral("first"));
    QTest::keyClick(page->SampleID, Qt::Key_Return);
    EXPECT_EQ(Well(1, 1).SampleID, QStringLiteral("first"));
    EXPECT_TRUE(Well(1, 2).Selected);
    EXPECT_FALSE(Well(1, 1).Selected);
    // A well without an entry shows its own name as sample ID, so A02 tells that the field was
    // filled again for the new selection and does not still hold "first".
    EXPECT_EQ(page->SampleID->text(), QStringLiteral("A02")); // the next container's own
    page->EventsToAcquire->setText(QStringLiteral("50")); // below the bound
    QTest::keyClick(page->EventsToAcquire, Qt::Key_Return);
    EXPECT_EQ(Well(1, 2).EventsToAcquire, 100);
    EXPECT_TRUE(W().Plate->GetTube(1)->Selected); // after the wells, the tubes
    // Tubes alone offer 15 replicates on the page's choice, a well among them 8.
    EXPECT_EQ(page->ReplicateCount->count(), 15);
    // Shift adds C03 to the selected tube, and the mixed selection takes the shorter list of
    // replicates.
    ClickWell(3, 3, Qt::ShiftModifier);
    EXPECT_EQ(page->ReplicateCount->count(), 8);
    // Any other key in a field marks the worklist modified.
    page->SetWorklistModified(false);
    // One digit is typed without Return or leaving the field: the modified mark must not wait
    // until the value is stored.
    QTest::keyClick(page->TimeToAcquire, Qt::Key_7);
    EXPECT_TRUE(page->WorklistModified());
}

TEST_F(PageTest, TheBuildsPolicyShowsItsControls)
{
    TTrovlaneBuildPolicy none;
    // The same host and settings with these four options off, so any difference between this page
    // and the fixture's comes from the policy.
    none.WellTimeout = none.TubeTimeout = none.CleaningOption = none.CleanShutdown = false;
    TPanelTrovlane bare(host, none, &host);
    bare.cbZarvoLink->click();
    // isHidden reports whether the control itself was hidden, not whether it can be seen, so the
    // check works although neither page is on screen.
    for (QWidget* control : std::initializer_list<QWidget*>{bare.cbWellTimeout, bare.cbTubeTimeout, bare.RGClean,
                                                             bare.LCleaningOption, bare.cbCleanShutDown, bare.cbShutDown})
        EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
    for (QWidget* control : std::initializer_list<QWidget*>{page->cbWellTimeout, page->cbTubeTimeout, page->RGClean,
                                                             page->LCleaningOption, page->cbCleanShutDown})
        EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
}

TEST_F(PageTest, BrowseOffersTheEnginesSettingsFilesAndTakesTheChosenOne)
{
    // Zeroed in advance, so the text read from it ends where the engine stops writing.
    char code[8] = {};
    TZarvoCore::Instance().Table().ZarvoAssayEngine_GetExtName(Engine(), code);
    const QString extension = QString::fromLatin1(code).toUpper() + QStringLiteral(".ZST");
    TDialogRunner::Request seen;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        // The request belongs to the dialog runner, so a copy is kept for the checks after the
        // click. While this handler is in scope it gets the requests in place of the fixture's.
        seen = request;
        request.answer = QStringLiteral("/data/plate.zst");
        return 1;
    });
    page->BTnSettings->click();
    EXPECT_EQ(seen.kind, TDialogRunner::Kind::OpenFile);
    EXPECT_EQ(seen.title, QStringLiteral("Retrieve Instrument Settings Dialog"));
    EXPECT_EQ(seen.filter, QStringLiteral("Zarvo SolvanePro Settings files (*.") + extension +
                               QStringLiteral(");;All settings files (*.zst *.fcs);;All Files (*.*)"));
    EXPECT_EQ(page->Settings->text(), QStringLiteral("/data/plate.zst"));
    EXPECT_EQ(W().SettingsFileName, QStringLiteral("/data/plate.zst"));
}

namespace
{
// Runs one of the PDF tools, which must be installed and on the search path, and waits up to 30
// seconds. A program that does not start gives an empty text, so the checks on its contents then
// fail.
QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The folder comes from the build as a macro and has to be a string literal, because
// QStringLiteral works at compile time. It lies outside the temporary folder, so the pictures
// remain after the test.
QString ScreensFolder()
{
    const QString out = QStringLiteral(ZARVO_SCREENS_DIR) + QStringLiteral("/framework");
    QDir().mkpath(out);
    return out;
}

// Every container of the tray to acquire: tubes 1 to 10 and the 96 wells.
void AcquireEverything(TWorklist& worklist)
{
    for (int tube = 1; tube <= 10; ++tube)
        worklist.Plate->GetTube(tube)->Acquire = true;
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 12; ++column)
            worklist.Plate->GetWell(row, column)->Acquire = true;
}

// Spells a well as the report does: row 3, column 1 becomes "Well (C, 1)". The closing bracket
// keeps a search for column 1 from also finding columns 10 to 12.
QString WellName(int row, int column)
{
    return QStringLiteral("Well (%1, %2)").arg(QChar(QLatin1Char('A' + row - 1))).arg(column);
}
} // namespace

TEST_F(PageTest, AFullTrayPrintsOnFourPagesBreakingOnlyBetweenWellRows)
{
    AcquireEverything(W());
    W().Plate->GetWell(4, 5)->SampleID = QStringLiteral("donor-17");
    page->WorklistFileName = QStringLiteral("/data/Samples/a very long folder name/another long folder/plates/monday.zwl");
    // Placed on the host before the click, so printing uses this report with the texts set below
    // instead of building one without them.
    host.report = std::make_unique<TFormTrovlanePrint>(*page);
    host.report->AssayName = QStringLiteral("MultiDrevane");
    host.report->VersionText = QStringLiteral("3.1.4.15");
    host.report->CompanyName = QStringLiteral("Zarvo Instruments Ltd.");
    const QString pdf = Path("worklist.pdf");
    QStringList asked;
    {
        TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
            asked << request.title;
            request.answer = pdf;
            return 1;
        });
        page->btpreview->setChecked(false);
        page->btprint->click();
    }
    EXPECT_EQ(asked.size(), 1); // the print dialog alone
    EXPECT_EQ(host.report->RowCount(), 106);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(Output(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
    const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so the pieces are the pages, with possibly an
    // empty piece after the last.
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 4);

    // Every container once, in order; where each page begins and ends follows the bands' limits.
    QStringList names;
    for (int tube = 1; tube <= 10; ++tube)
        names << QStringLiteral("Tube %1").arg(tube, 2, 10, QLatin1Char('0'));
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 12; ++column)
            names << WellName(row, column);
    int at = 0, lastPage = 0;
    // Places in names of the containers that open a page. They are 0, 34, 69 and 102, so the pages
    // hold 34, 35, 33 and 4 rows, together the 106 of the report.
    QList<qsizetype> firstOfPage;
    for (const QString& name : names)
    {
        EXPECT_EQ(text.count(name), 1) << name.toStdString();
        // The search starts at the previous name's position, so a container printed out of order
        // is not found and stops the test.
        const int found = text.indexOf(name, at);
        ASSERT_GE(found, 0) << name.toStdString();
        at = found;
        // The number of form feeds before the name is its page, counted from 0.
        const int pageOf = text.left(found).count(QLatin1Char('\f'));
        if (pageOf != lastPage || firstOfPage.isEmpty())
            firstOfPage << names.indexOf(name);
        lastPage = pageOf;
    }
    // Page 1: the ten tubes and rows A and B; 2: C1 to E11; 3: E12 to H8; 4: H9 to H12.
    EXPECT_EQ(firstOfPage, (QList<qsizetype>{0, names.indexOf(WellName(3, 1)), names.indexOf(WellName(5, 12)),
                                       names.indexOf(WellName(8, 9))}));
    EXPECT_TRUE(pages[3].contains(WellName(8, 12)));
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_TRUE(pages[n].contains(QStringLiteral("Page %1").arg(n + 1))) << n;
        EXPECT_TRUE(pages[n].contains(QStringLiteral("Zarvo Trovlane"))) << n;
        EXPECT_TRUE(pages[n].contains(QStringLiteral("Drevane Version 3.1.4.15"))) << n;
        EXPECT_FALSE(pages[n].contains(QStringLiteral("MultiDrevane"))) << n;
        EXPECT_TRUE(pages[n].contains(QStringLiteral("Zarvo Instruments Ltd."))) << n;
    }
    // The printed path is shortened at the front: the folders data and Samples give way to dots
    // while the file name and the folders nearest to it stay.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Worklist File Name: /.../a very long folder name/another long folder/plates/monday.zwl")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Acquistion Order: By Row")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("donor-17")) || pages[1].contains(QStringLiteral("donor-17")));

    // The operator's view of the first and the last page.
    for (int n : {1, 4})
        host.report->TrovlanePage.RenderPage(n, 96).save(ScreensFolder() + QStringLiteral("/trovlane-report-page%1.png").arg(n));

    // A second report frees the first one's rows.
    for (int row = 2; row <= 8; ++row)
        for (int column = 1; column <= 12; ++column)
            W().Plate->GetWell(row, column)->Acquire = false;
    host.report->BuildReport();
    // Rows B to H are no longer marked, which leaves 10 tubes and the 12 wells of row A. These 22
    // rows fit on one page, and rows kept from the first report would show up in the count.
    EXPECT_EQ(host.report->RowCount(), 22);
    EXPECT_EQ(host.report->TrovlanePage.PageCount(), 1);
}

TEST_F(PageTest, TheTitleBlockAndHeadingsFollowThePagesOptions)
{
    // Per-container mixing and the dilution panel, each with and without.
    struct Case
    {
        bool mixing, dilution;
        QStringList headings;
        double autosave;
    };
    const QStringList base{QStringLiteral("Container "), QStringLiteral("SampleID"), QStringLiteral("Events to Acquire"),
                           QStringLiteral("Time to Acquire"), QStringLiteral("Replicate")};
    const QString autosave = QStringLiteral("Auto Save FCS 2.0");
    const QStringList mix{QStringLiteral("Mix Time"), QStringLiteral("Mix Speed")};
    const QStringList dil{QStringLiteral("Dilution Factor"), QStringLiteral("Original Volume")};
    const Case cases[] = {
        {false, false, base + QStringList{autosave}, 320},
        {true, false, base + mix + QStringList{autosave}, 410},
        {false, true, base + dil + QStringList{autosave}, 320},
        {true, true, base + mix + dil + QStringList{autosave}, 530},
    };
    W().Plate->GetWell(2, 7)->Acquire = true;
    W().Plate->GetTube(3)->Acquire = true;
    W().Plate->GetTube(3)->Replicates = 3;
    TFormTrovlanePrint report(*page);
    // The same report is rebuilt for every case, so headings that were enabled earlier must be
    // switched off again and the auto-save column must move back, from 410 to 320 between the
    // second and the third.
    for (const Case& c : cases)
    {
        page->PerContainerMixing = c.mixing;
        page->FerrowinPanel->setVisible(c.dilution);
        report.BuildReport();
        QStringList shown;
        for (const TQRLabel* heading : report.Headings)
            if (heading->Enabled)
                shown << heading->Caption();
        EXPECT_EQ(shown, c.headings) << c.mixing << c.dilution;
        // The headings keep fixed places in the array whether shown or not; place 9 is the
        // auto-save column, which moves right to make room for the columns before it.
        EXPECT_EQ(report.Headings[9]->Left, c.autosave) << c.mixing << c.dilution;
        EXPECT_EQ(report.MixTimeSpeed->Enabled, !c.mixing && page->MixEachWell->isChecked());
    }
    // The rows: tube 3 first, then B7, each row 17 pixels below the one before.
    QStringList rows;
    std::vector<double> tops;
    // The band holds controls of several kinds, so the cast picks the labels. Left at 0 is the
    // container column, and a top of 50 or more leaves out what stands above the first row.
    for (const auto& control : report.DetailBand1->Controls())
        if (const auto* label = dynamic_cast<const TQRLabel*>(control.get()); label && label->Left == 0 && label->Top >= 50)
        {
            rows << label->Caption();
            tops.push_back(label->Top);
        }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Tube 03"), QStringLiteral("Well (B, 7)")}));
    EXPECT_EQ(tops, (std::vector<double>{50, 67}));
    // The limit and its caption only while the limit field is enabled.
    for (bool enabled : {false, true})
    {
        page->IntEditHigh->setEnabled(enabled);
        page->IntEditHigh->setText(QStringLiteral("2500"));
        report.BuildReport();
        EXPECT_EQ(report.LimitCaption->Enabled, enabled);
        EXPECT_EQ(report.LimitHigh->Enabled, enabled);
        // The text is filled in either way; only the two enabled marks decide whether it is
        // printed.
        EXPECT_EQ(report.LimitHigh->Caption(), QStringLiteral("2500"));
    }

    page->PerContainerMixing = false;
    page->FerrowinPanel->hide();
    page->MixEachWell->setChecked(true);
    page->byCol->setChecked(true);
    page->WorklistFileName.clear();
    const QString pdf = Path("temp.pdf");
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        request.answer = pdf;
        return 1;
    });
    // Prints without a call to BuildReport, although the options above were changed after the last
    // one. The texts checked below therefore show that Print takes the page's present state.
    report.Print(false);
    const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Worklist File Name: Temp file"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Acquistion Order: By Column")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mix the sample for ") + page->MixTime->currentText() +
                              QStringLiteral(" sec and ") + page->MixSpeed->currentText() + QStringLiteral(" rpm")));
    EXPECT_TRUE(text.contains(QStringLiteral(" Frequency: ") + page->QuickCleanFrequency->currentText()));
    // The layout option pads the columns with spaces, so one or more are accepted between them.
    // The row reads name, sample ID, events, time, replicates and auto-save, and only the 3
    // replicates were set by this test.
    const QRegularExpression tube3(QStringLiteral("Tube 03 +T03 +5000 +600 +3 +No"));
    EXPECT_TRUE(text.contains(tube3)) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("High concentration warning limit \\(cells/µL\\) : +2500")))) << text.toStdString();
}

TEST_F(PageTest, PrintWithPreviewShowsTheReportAndPrintsNothingWhenClosed)
{
    W().Plate->GetWell(1, 1)->Acquire = true;
    QStringList titles;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        titles << request.title;
        // The preview passes its dialog along with the request, which allows a picture of it
        // without putting it on the screen for a user.
        if (request.dialog)
        {
            request.dialog->resize(900, 1000);
            request.dialog->grab().save(ScreensFolder() + QStringLiteral("/trovlane-report-preview.png"));
        }
        return 0; // closed
    });
    page->btpreview->setChecked(true);
    page->btprint->click();
    // Exactly one title, the preview's own: a print dialog after closing would have added a
    // second.
    EXPECT_EQ(titles, QStringList{QStringLiteral("Zarvo Trovlane")});
    EXPECT_TRUE(gCalls.contains(QStringLiteral("Print(1)")));
    EXPECT_EQ(host.report->RowCount(), 1);
}
