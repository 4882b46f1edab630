// The acquisition form's analysis side over a scripted core: opening a file of several data sets, its
// instrument type and the dummy driver, the sample list, Apply Changes, the FCS 2.0 and spreadsheet exports
// under the wait form, "Stop", and the save-changes question.
#include "TScriptedCore.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "forms/TADAQFormBase.h"
#include "dialogs/TAProgress.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoSystem.h"

#include <QScrollArea>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the scripted core answers and what it was asked. Tests set the answers before they act on
// the form and read the recorded calls afterwards. Clearing the calls just before the step under
// test keeps the reads done by opening a file out of the comparison.
struct Session
{
    ZarvoHandle opened = 7;
    std::vector<std::string> labels = {"0001:A1", "0002:A2", "0003:A3", "0004:A4"};
    const char* instrumentType = "8"; // null: no keyword
    std::map<int, int> parameters;    // per data set; 8 otherwise
    // Both read functions set it, and the parameter count and the sample counter are answered from
    // it. A test thus sees which data set the form left loaded.
    int read = -1;                    // the data set the engine holds
    bool modified = false;
    int32_t csvResult = 0;
    int32_t updateResult = 0;
    int stopAt = -1; // the progress call at which the operator presses "Stop"
    int failRead = -1;        // the data set whose read without analysis fails
    // While this is set, the open function also records the path of each attempt.
    std::string incompatible; // the file the engine refuses as of another assay
    std::string problem;      // the reader's reason for a file it could not read
    // In call order, each entry starting with a word that Calls() can filter by.
    std::vector<std::string> calls;
};
// Global because the core's table holds plain function pointers: the lambdas put there cannot
// capture the fixture, so this is how they reach the test's script.
Session session;

struct AnalysisTest : TScriptedCoreTest
{
    // Texts of the questions and messages shown, in order. File dialogs are not among them; their
    // titles go to another list.
    std::vector<QString> asked;
    // Answers to those questions, used up from the front. Once it is empty, each further question
    // gets 1.
    std::vector<int> answers;
    QTemporaryDir tmp;
    // Initialised from the temporary folder, so it must stay declared after it: members are built
    // in order of declaration.
    QString exportName = tmp.filePath(QStringLiteral("out.SLV.FCS"));
    // Names for the file dialogs, taken before the export name is used. An empty string cancels
    // the dialog.
    std::deque<QString> files;
    std::vector<QString> titles;

    // Replacing the session comes first, so that nothing scripted by an earlier test is left in
    // the global. The table entries and the dialog handler then work from the fresh one.
    void SetUp() override
    {
        session = Session();
        ScriptCore(QStringLiteral("Zarvo SolvanePro"));
        auto& t = TZarvoCore::Instance().Table();
        auto record = [](std::string call) { session.calls.push_back(std::move(call)); };
        (void)record;
        t.ZarvoAssayEngine_OpenFCSSession = [](ZarvoHandle, const char* path, int16_t mode, bool append, bool settings)
        {
            // The three arguments are run together as digits, a bool giving 0 or 1: mode 2 with
            // append and without settings becomes "Open 210".
            session.calls.push_back("Open " + std::to_string(mode) + std::to_string(append) + std::to_string(settings));
            // Recorded only for the refusal tests, since "Opened" also begins with "Open" and
            // would otherwise turn up in Calls("Open") as a second entry.
            if (!session.incompatible.empty())
                session.calls.push_back(std::string("Opened ") + path);
            // The texts are compared, not the pointers. Only the one scripted path gets -1, so a
            // file converted to another name opens normally, while one converted to the same name
            // is refused again.
            return session.incompatible == path ? ZarvoHandle(-1) : session.opened;
        };
        t.ZarvoAssayEngine_GetLastFileProblem = [](ZarvoHandle, char* buffer, int32_t size)
        {
            std::snprintf(buffer, size_t(size), "%s", session.problem.c_str());
            return int32_t(0);
        };
        t.ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle, ZarvoHandle, const char* path)
        {
            // A null path is recorded as "-", which lets the tests tell a close without saving
            // from one that names a target.
            session.calls.push_back(std::string("Close ") + (path ? path : "-"));
            return int32_t(0);
        };
        t.ZarvoFCSSession_PopulateFCSSamplesList = [](ZarvoHandle, intptr_t host, ZarvoSampleLabelCallback callback)
        {
            // The order of the labels gives the data set numbers: the first label is data set 0,
            // though its text starts with 0001.
            for (const std::string& label : session.labels)
                callback(host, label.c_str());
            return int32_t(0);
        };
        t.ZarvoFCSSession_GetKeywordValue = [](ZarvoHandle, int32_t, const char* keyword, char* buffer, int32_t size)
        {
            // Code 5 covers a foreign keyword and a file without the instrument type alike. The
            // null test also keeps a null pointer from reaching strlen below.
            if (!session.instrumentType || std::strcmp(keyword, "ZRV$INSTRUMENTTYPE") != 0)
                return int32_t(5);
            // Equal length is refused too, because the terminating zero needs a byte: a text of 5
            // characters fits a buffer of 6 but not one of 5.
            if (int32_t(std::strlen(session.instrumentType)) >= size)
                return int32_t(1); // too long: the buffer untouched
            std::strcpy(buffer, session.instrumentType);
            return int32_t(0);
        };
        t.CreateDummyInstrumentDriver = []
        {
            session.calls.push_back("CreateDummy");
            // Different from the 50 that Form uses as its real driver, so the handle alone tells
            // which driver is set.
            return ZarvoHandle(99);
        };
        t.DestroyDummyInstrumentDriver = [](ZarvoHandle driver)
        { session.calls.push_back("DestroyDummy " + std::to_string(driver)); };
        t.ZarvoAssayEngine_SetInstrumentDriver = [](ZarvoHandle, ZarvoHandle driver)
        { session.calls.push_back("SetDriver " + std::to_string(driver)); };
        t.ZarvoAssayEngine_ReadFCSDataset = [](ZarvoHandle, ZarvoHandle, int32_t n)
        {
            session.calls.push_back("Read " + std::to_string(n));
            // Remembered for the functions that answer about the loaded data set, such as the
            // parameter count.
            session.read = n;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_ReadFCSDatasetNoAnalyze = [](ZarvoHandle, ZarvoHandle, int32_t n)
        {
            session.calls.push_back("ReadNoAnalyze " + std::to_string(n));
            session.read = n;
            // Any nonzero code means failure. The data set is recorded as held even then, and the
            // default of -1 matches no data set, so reads succeed unless a test asks otherwise.
            return int32_t(n == session.failRead ? 3 : 0);
        };
        t.ZarvoAssayEngine_ReadFCSDatasetRegionsGates = [](ZarvoHandle, ZarvoHandle, int32_t n)
        {
            session.calls.push_back("RegionsGates " + std::to_string(n));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetNumParameters = [](ZarvoHandle)
        {
            // Answers for the data set read last, not for one named by the caller. The form
            // therefore has to read a data set before it can compare its parameter count.
            auto it = session.parameters.find(session.read);
            return int32_t(it == session.parameters.end() ? 8 : it->second);
        };
        t.ZarvoAssayEngine_ExportFCS20 = [](ZarvoHandle, ZarvoHandle, int32_t n, const char* path)
        {
            session.calls.push_back("ExportFCS20 " + std::to_string(n) + " " + path);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_ExportToCSVFile =
            [](ZarvoHandle, ZarvoHandle, const char* path, intptr_t host, ZarvoExportProgressCallback progress)
        {
            session.calls.push_back(std::string("ExportCSV ") + path);
            const int total = int(session.labels.size());
            for (int i = 0; i < total; ++i)
            {
                // Pressing the button before the progress call makes that same call return false.
                // With stopAt 1 the call for 0 passes and the call for 1 ends the loop, which
                // leaves "stopped at 1".
                if (i == session.stopAt)
                    ModuleWaitMsg().BtCancel->click();
                if (!progress(host, i, total))
                {
                    session.calls.push_back("stopped at " + std::to_string(i));
                    break;
                }
            }
            // The scripted result is returned after a stop as well, so a stopped export with
            // result 0 looks to the form like a successful call.
            return session.csvResult;
        };
        // Follows the script alone: the function that sets the flag, on the next line, changes
        // nothing here. A test that wants unmodified data must say so itself.
        t.ZarvoAssayEngine_IsDataModified = [](ZarvoHandle, ZarvoHandle) { return session.modified; };
        t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool) { return int32_t(0); };
        // This is where the middle part of the expected names comes from, as in out.SLV.CSV.
        t.ZarvoAssayEngine_GetExtName = [](ZarvoHandle, char* buffer) { std::strcpy(buffer, "SLV"); };
        t.ZarvoAssayEngine_GetTerminationCount = [](ZarvoHandle) { return int32_t(1000); };
        t.ZarvoAssayEngine_GetSampleID = [](ZarvoHandle, char* buffer, int32_t)
        {
            std::strcpy(buffer, "Sample");
            return int32_t(0);
        };
        // One more than the index of the data set held: after reading data set 3 it answers 4. The
        // return to acquisition derives the next sample number from it.
        t.ZarvoAssayEngine_GetSampleCounter = [](ZarvoHandle) { return session.read + 1; };
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(5000); };
        t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t* value)
        {
            *value = 700;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t, const char* text)
        {
            session.calls.push_back(std::string("Log ") + text);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_ResetCurrentDatasetNum = [](ZarvoHandle) { session.calls.push_back("ResetCurrent"); };
        t.ZarvoAssayEngine_UpdateFCSDataset = [](ZarvoHandle, ZarvoHandle)
        {
            session.calls.push_back("Update");
            return session.updateResult;
        };
        ScriptIdleInstrument(t);
        // Reports ample space, so that the disk check raises no message of its own among those the
        // tests compare.
        t.ZarvoUtility_IsMinimumDiskSpaceAvailable = [](const char*, int32_t, int32_t* free)
        {
            *free = 100000;
            return true;
        };
        // Takes over the dialogs of the test so that none waits for an operator. File dialogs and
        // questions draw on separate queues, which lets a test script the names and the buttons
        // independently of how the two alternate.
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                // The file dialogs are answered with the export name; their titles kept.
                if (request.kind == TDialogRunner::Kind::SaveFile || request.kind == TDialogRunner::Kind::OpenFile)
                {
                    titles.push_back(request.title);
                    if (!files.empty())
                    {
                        request.answer = files.front();
                        files.pop_front();
                    }
                    else
                        request.answer = exportName;
                    // An empty name returns 0, as a cancelled dialog; any other name returns 1, as
                    // an accepted one.
                    return request.answer.isEmpty() ? 0 : 1;
                }
                asked.push_back(request.text);
                // One is the first button by place, so a plain message with a single button needs
                // no scripted answer.
                if (answers.empty())
                    return 1;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            });
    }

    std::vector<std::string> Calls(const char* prefix) const
    {
        std::vector<std::string> found;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The trailing space in "Read " matters: it leaves out "ReadNoAnalyze 0", which
        // plain "Read" would take in.
        for (const std::string& call : session.calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }
};

// The real form with its build-specific hooks replaced. The form's logic runs unchanged over the
// scripted core, and the tests reach its controls and handlers directly.
struct Form : TADAQFormBase
{
    Form(bool keepsAnalysis = false) : keeps(keepsAnalysis)
    {
        // A nonzero engine handle and a recognisable real driver: when a file with a dummy driver
        // is closed, the tests expect 50 back.
        EngineHandle = 1;
        RealDriver = 50;
    }
    bool keeps;
    QString convertedName; // empty: no older file is converted
    int halted = 0;
    // Switches between the two behaviours after a failure: false drops the file, true keeps it
    // open and the changes with it.
    bool KeepsAnalysisOnFailure() const override { return keeps; }
    // The name is passed in and out. It is changed only when true is returned, which tells the
    // form to open the new name in place of the refused one.
    bool ConvertOldDataFile(QString& fileName) override
    {
        if (convertedName.isEmpty())
            return false;
        fileName = convertedName;
        return true;
    }
    // Counted instead of carried out, so a test can tell whether the form wanted the worklist
    // stopped.
    void HaltWorklist(bool) override { ++halted; }

    // ASSERT_TRUE needs a void function and returns from this helper alone. After a failed open
    // the calling test goes on to its next line.
    void Open()
    {
        SetAnalysisMode(true);
        ASSERT_TRUE(OpenAnalysisFile(QStringLiteral("/data/plate.SLV.FCS")));
    }
    void Select(std::initializer_list<int> lines)
    {
        // The old selection, which includes the line loaded on opening, has to go first; otherwise
        // it would be added to the lines asked for.
        SampleListBox->clearSelection();
        for (int line : lines)
            SampleListBox->item(line)->setSelected(true);
        // Selecting items in code is not a click, so the handler is called by hand. With one line
        // selected it loads that data set; with several it keeps the loaded one. The line numbers
        // must exist in the list, as the items are used unchecked.
        SampleListClicked();
    }
};
} // namespace

TEST_F(AnalysisTest, OpeningListsTheDataSetsAndTheButtonsMoveThroughThem)
{
    Form form;
    form.Open();
    ASSERT_EQ(form.SampleListBox->count(), 4);
    EXPECT_EQ(form.SampleListBox->item(0)->text(), QStringLiteral("0001:A1"));
    EXPECT_EQ(form.SampleListBox->item(3)->text(), QStringLiteral("0004:A4"));
    // Mode 2, append on, settings off.
    EXPECT_EQ(Calls("Open"), std::vector<std::string>{"Open 210"});
    EXPECT_EQ(form.CurrentDataset, 0);
    EXPECT_TRUE(form.AnalysisFileOpen);
    EXPECT_EQ(form.windowTitle(), form.BaseCaption + QStringLiteral(" /data/plate.SLV.FCS"));
    // Opening loads the first data set by itself, so there is nothing before it.
    EXPECT_FALSE(form.BtnPreviousSample->isEnabled());
    EXPECT_TRUE(form.BtnNextSample->isEnabled());
    form.BtnNextSample->click();
    form.BtnNextSample->click();
    form.BtnPreviousSample->click();
    // The 0 comes from opening, the rest from the three clicks: forward to 1 and 2, then back to
    // 1.
    EXPECT_EQ(Calls("Read "), (std::vector<std::string>{"Read 0", "Read 1", "Read 2", "Read 1"}));
    EXPECT_EQ(form.CurrentDataset, 1);
    EXPECT_EQ(form.SampleListBox->currentRow(), 1);
    EXPECT_EQ(form.SampleListBox->selectedItems().size(), 1);
    EXPECT_TRUE(form.BtnPreviousSample->isEnabled());
    EXPECT_EQ(form.EditSampleID->text(), QStringLiteral("Sample"));
    // Out of analysis mode the buttons do nothing.
    form.SetAnalysisMode(false);
    // The handler is called directly, since a click on a disabled button would do nothing and
    // prove nothing about the mode check.
    form.BtnNextSampleClick();
    EXPECT_EQ(form.CurrentDataset, 1);
}

// Four labels give data sets 0 to 3. Stepping past either end must leave the current one alone and
// cause no second read of it.
TEST_F(AnalysisTest, NextAndPreviousAtTheEndsReadNothing)
{
    struct Case
    {
        const char* what;
        int from;
        bool next;
        int to;
    };
    const Case cases[] = {{"previous at the first", 0, false, 0}, {"next at the last", 3, true, 3},
                          {"previous from the last", 3, false, 2}, {"next from the first", 0, true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Form form;
        form.Open();
        form.LoadDataset(c.from);
        // Opening and moving to the starting data set both read, so their calls are dropped before
        // the step under test.
        session.calls.clear();
        // The handlers themselves, as a key press reaches them whatever the buttons show.
        c.next ? form.BtnNextSampleClick() : form.BtnPreviousSampleClick();
        EXPECT_EQ(form.CurrentDataset, c.to);
        EXPECT_EQ(Calls("Read "), c.to == c.from ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"Read " + std::to_string(c.to)});
        // The button states follow the data set reached, not the one left: going back from 3 to 2
        // enables Next again.
        EXPECT_EQ(form.BtnPreviousSample->isEnabled(), c.to > 0);
        EXPECT_EQ(form.BtnNextSample->isEnabled(), c.to < 3);
    }
}

TEST_F(AnalysisTest, SeveralSelectedLinesKeepTheLoadedDataSetAndEnableTheBatchJobs)
{
    struct Case
    {
        std::vector<int> lines;
        int access; // 2 full, 1 restricted
        // One digit per button in this order, 1 for enabled. "11011" for three lines with full
        // access means that Print Preview alone is off. Restricted access also takes Apply Changes
        // away, giving "01011". For a single line it is "01111": preview is possible, but there is
        // no other data set to apply settings to.
        const char* enabled; // Apply Changes, Print, Print Preview, Export FCS 2.0, Export Spreadsheet
    };
    const Case cases[] = {
        {{0, 2, 3}, 2, "11011"},
        {{0, 2, 3}, 1, "01011"},
        {{2}, 2, "01111"},
    };
    for (const Case& c : cases)
    {
        Form form;
        form.Open();
        form.AccessLevel = c.access;
        session.calls.clear();
        form.SampleListBox->clearSelection();
        for (int line : c.lines)
            form.SampleListBox->item(line)->setSelected(true);
        // NoUpdate moves the current line without touching the selection. The default would change
        // the selection made just above.
        form.SampleListBox->setCurrentRow(c.lines.back(), QItemSelectionModel::NoUpdate);
        form.SampleListClicked();
        QString bits;
        for (QPushButton* b : {form.BtnApplyChanges, form.BtnPrint, form.BtnPrintPreview, form.BtnExportFCS2,
                               form.BtnExportSpreadsheet})
            bits += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(bits, QLatin1String(c.enabled)) << c.lines.size() << " " << c.access;
        if (c.lines.size() > 1)
        {
            // The current line was put on the last one selected, 3, and has to return to 0, the
            // data set still loaded. The list thus keeps showing what the other controls refer to.
            EXPECT_TRUE(Calls("Read ").empty());
            EXPECT_EQ(form.CurrentDataset, 0);
            EXPECT_EQ(form.SampleListBox->currentRow(), 0);
        }
        else
            EXPECT_EQ(Calls("Read "), std::vector<std::string>{"Read 2"});
    }
}

TEST_F(AnalysisTest, ApplyChangesSkipsTheCurrentDataSetAndListsOtherParameterCounts)
{
    struct Case
    {
        std::map<int, int> parameters;
        std::vector<std::string> calls;
        const char* message; // empty: none
        int failRead = -1;
    };
    // In the first case data sets 0 and 3 have 6 parameters against 8, so no regions are read and
    // the message lists both, counted from 1: "1, 4". In the second only data set 3 differs, with
    // 5, so 0 still gets its regions and the message names 4.
    const Case cases[] = {
        {{{0, 6}, {3, 6}},
         {"ReadNoAnalyze 0", "ReadNoAnalyze 3", "Read 1"},
         "Could not apply settings to the following sample(s) due to difference in number of parameters:\r\n\r1, 4"},
        {{{3, 5}},
         {"ReadNoAnalyze 0", "RegionsGates 1", "ReadNoAnalyze 3", "Read 1"},
         "Could not apply settings to the following sample(s) due to difference in number of parameters:\r\n\r4"},
        {{}, {"ReadNoAnalyze 0", "RegionsGates 1", "ReadNoAnalyze 3", "RegionsGates 1", "Read 1"}, ""},
        // The first sample that cannot be read ends the job: nothing after it is touched, the file is dropped.
        {{}, {"ReadNoAnalyze 0"}, "Error occurred while trying to read sample #0001:A1. FCS file closed without making any changes.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Form form;
        form.Open();
        form.BtnNextSample->click(); // line 2 current
        session.failRead = c.failRead;
        session.parameters = c.parameters;
        session.calls.clear();
        asked.clear();
        form.Select({0, 1, 3});
        ASSERT_TRUE(form.BtnApplyChanges->isEnabled());
        form.BtnApplyChanges->click();
        std::vector<std::string> calls;
        // Here "Read" without a space is wanted: it takes both kinds of read, and log entries and
        // the like are left out. The order between reads and regions is kept and compared.
        for (const std::string& call : session.calls)
            if (call.rfind("Read", 0) == 0 || call.rfind("Regions", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        if (*c.message)
            EXPECT_EQ(asked, std::vector<QString>{QLatin1String(c.message)});
        else
            EXPECT_TRUE(asked.empty());
        // A failed read leaves no data set loaded, which is -1, along with a closed file.
        // Differing parameter counts are no failure: the file stays open at data set 1.
        EXPECT_EQ(form.CurrentDataset, c.failRead < 0 ? 1 : -1);
        EXPECT_EQ(form.AnalysisFileOpen, c.failRead < 0);
    }
}

// The dialog appears once, and both data sets are exported to the one name given there. The log
// likewise gets a single entry for the job, not one per data set.
TEST_F(AnalysisTest, ExportFcs20WritesEachSelectedDataSet)
{
    Form form;
    form.Open();
    form.BtnNextSample->click(); // the loaded line joins a selection
    session.calls.clear();
    form.Select({1, 3});
    EXPECT_EQ(form.SampleListBox->selectedItems().size(), 2);
    form.BtnExportFCS2->click();
    EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("Export FCS 2.0 Dialog")});
    const std::string out = exportName.toStdString();
    EXPECT_EQ(Calls("ExportFCS20"), (std::vector<std::string>{"ExportFCS20 1 " + out, "ExportFCS20 3 " + out}));
    EXPECT_EQ(Calls("Log"), std::vector<std::string>{"Log Export to FCS 2.0: " + out});
    EXPECT_TRUE(asked.empty());
}

TEST_F(AnalysisTest, ExportNamesTakenAlreadyAreAskedAgain)
{
    // A typed name takes the dialog's default extension; an existing one is refused with Retry or Cancel.
    const QString dir = tmp.path() + QLatin1Char('/');
    // The temporary object closes the file as soon as the statement ends, which leaves an empty
    // file whose existence is what the check looks for.
    QFile(dir + QStringLiteral("taken.FCS")).open(QIODevice::WriteOnly);
    QFile(dir + QStringLiteral("taken.SLV.CSV")).open(QIODevice::WriteOnly);
    struct Case
    {
        const char* what;
        bool spreadsheet;
        std::deque<QString> files;
        std::vector<int> answers;
        // Name without the folder, which is put in front when the result is compared.
        const char* written; // the export's target; empty: none
        const char* refusal;
    };
    // Retried FCS 2.0: "taken" becomes taken.FCS, which exists, so the refusal is answered with 1
    // and the dialog comes back; "fresh" then gives fresh.FCS. For the spreadsheet the full ending
    // is .SLV.CSV, so even "taken.csv" is completed to taken.SLV.CSV and refused. Answer 2 ends
    // the job without an export.
    const Case cases[] = {
        {"FCS 2.0, retried", false, {dir + "taken", dir + "fresh"}, {1}, "fresh.FCS",
         "This file already exists, either as an FCS or a CSV file. You must pick a new name."},
        {"FCS 2.0, cancelled", false, {dir + "taken"}, {2}, "",
         "This file already exists, either as an FCS or a CSV file. You must pick a new name."},
        {"spreadsheet, completed and retried", true, {dir + "taken.csv", dir + "fresh"}, {1}, "fresh.SLV.CSV",
         "This file already exists. You must pick a new name."},
        {"spreadsheet, cancelled", true, {dir + "taken"}, {2}, "", "This file already exists. You must pick a new name."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Form form;
        form.Open();
        form.Select({0});
        session.calls.clear();
        asked.clear();
        // Queued after the file is open and the line selected, so that the export is the first to
        // draw on them.
        files = c.files;
        answers = c.answers;
        (c.spreadsheet ? form.BtnExportSpreadsheet : form.BtnExportFCS2)->click();
        // A single refusal is expected in all cases: the second name must be accepted without a
        // further question.
        EXPECT_EQ(asked, std::vector<QString>{QLatin1String(c.refusal)});
        const std::vector<std::string> exports = Calls(c.spreadsheet ? "ExportCSV" : "ExportFCS20");
        if (*c.written)
        {
            // The element is read below, so the test stops here if the export was not called
            // exactly once.
            ASSERT_EQ(exports.size(), 1u);
            EXPECT_TRUE(QString::fromStdString(exports[0]).endsWith(QLatin1Char(' ') + dir + QLatin1String(c.written)))
                << exports[0];
        }
        else
            EXPECT_TRUE(exports.empty());
    }
}

// The tested results are 0 for written, 12 for a file that could not be created and 5 for another
// failure. Only the last costs the operator the open file, and then only where the form does not
// keep its analysis on failure.
TEST_F(AnalysisTest, SpreadsheetExportResultsAndStop)
{
    struct Case
    {
        const char* what;
        int32_t result;
        int stopAt;
        const char* message; // empty: none
        bool stillOpen;
        const char* stopped; // empty: ran to the end
        bool keeps = false;  // the older build: the file kept, the line logged once written
        bool fullDisk = false; // the export's folder takes nothing: the message names it
    };
    // A full disk adds one line in the middle of the message and leaves the outcome as it was:
    // result 5 still closes the file, result 12 still keeps it. Stopping is no error: no message
    // appears and the file stays open.
    const Case cases[] = {
        {"written", 0, -1, "", true, ""},
        {"not created", 12, -1, "The spreadsheet file could not be created.", true, ""},
        {"failed", 5, -1, "Error occurred while trying to export the CSV file.\r\nFCS file has been closed.", false, ""},
        {"stopped", 0, 1, "", true, "stopped at 1"},
        {"older, written", 0, -1, "", true, "", true},
        {"older, not created", 12, -1, "The spreadsheet file could not be created.", true, "", true},
        {"older, failed", 5, -1, "Error occurred while trying to export the CSV file.", true, "", true},
        {"failed, disk full", 5, -1,
         "Error occurred while trying to export the CSV file.\r\nThe disk is full.\r\nFCS file has been closed.", false,
         "", false, true},
        {"not created, disk full", 12, -1, "The spreadsheet file could not be created.\r\nThe disk is full.", true, "",
         true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Form form(c.keeps);
        form.Open();
        // Without an extension, so that the form has to add .SLV.CSV itself.
        exportName = tmp.filePath(QStringLiteral("out"));
        titles.clear();
        session.csvResult = c.result;
        session.stopAt = c.stopAt;
        session.calls.clear();
        asked.clear();
        form.Select({0});
        if (c.fullDisk)
        {
            ZarvoSystem::Services services;
            // Allows zero bytes for whatever path is asked, which is how a full disk looks to the
            // form.
            services.writeAllowance = [](const QString&, qint64) { return qint64(0); };
            ZarvoSystem::SetServices(services);
        }
        form.BtnExportSpreadsheet->click();
        // The replaced services are global. Without the reset the next case would inherit the full
        // disk and get a longer message.
        ZarvoSystem::ResetServices();
        EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("Export Spreadsheet Dialog")});
        EXPECT_EQ(Calls("ExportCSV"), std::vector<std::string>{"ExportCSV " + exportName.toStdString() + ".SLV.CSV"});
        EXPECT_EQ(Calls("stopped"), *c.stopped ? std::vector<std::string>{c.stopped} : std::vector<std::string>{});
        if (*c.message)
            EXPECT_EQ(asked, std::vector<QString>{QLatin1String(c.message)});
        else
            EXPECT_TRUE(asked.empty());
        EXPECT_EQ(form.AnalysisFileOpen, c.stillOpen);
        EXPECT_TRUE(Calls("Close").empty()); // abandoned or open: the library is not asked to close it
        // The log tells of an export only when one was written, where the build says so.
        const std::vector<std::string> logged{"Log Export to spreadsheet: " + exportName.toStdString() + ".SLV.CSV"};
        // Where analysis is not kept, the entry is there whatever the result: "failed" with 5
        // still has it. Where it is kept, the entry depends on success, so "older, failed" has
        // none and "older, written" has one.
        EXPECT_EQ(Calls("Log"), !c.keeps || c.result == 0 ? logged : std::vector<std::string>{});
        // The wait form is shared by the module and keeps its last title, so it can still be read
        // once the export is over.
        EXPECT_EQ(ModuleWaitMsg().windowTitle(), QStringLiteral("Export Spreadsheet"));
    }
}

// The form swaps in a dummy driver on opening such a file and must undo this on closing, since the
// real driver belongs to the instrument.
TEST_F(AnalysisTest, OnlyAWholeInstrumentTypeBelowSevenTakesADummyDriver)
{
    struct Case
    {
        const char* type; // null: no keyword
        bool dummy;
    };
    // "3" and "0" are below seven and take the dummy; "7" is the first that does not. A missing,
    // empty or overlong value and one with a letter count as no type, so "x2" is not read as 2.
    const Case cases[] = {{"8", false}, {"3", true}, {"0", true}, {"7", false}, {nullptr, false},
                          {"12345", false}, {"x2", false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type ? c.type : "none");
        session.calls.clear();
        // Has to be in place before the file is opened, because that is when the driver is chosen.
        session.instrumentType = c.type;
        Form form;
        form.Open();
        EXPECT_EQ(InstrumentDriver(), c.dummy ? 99 : 50);
        EXPECT_EQ(Calls("CreateDummy").size(), c.dummy ? 1u : 0u);
        if (c.dummy) {
            EXPECT_EQ(Calls("SetDriver"), std::vector<std::string>{"SetDriver 99"});
        }
        session.calls.clear();
        // Closing must set driver 50 again and destroy 99, the one created for this file. Without
        // a dummy nothing may be destroyed, or the real driver would be at risk.
        form.CloseDataFiles(QString(), false);
        EXPECT_EQ(InstrumentDriver(), 50);
        if (c.dummy)
        {
            EXPECT_EQ(Calls("DestroyDummy"), std::vector<std::string>{"DestroyDummy 99"});
            EXPECT_EQ(Calls("SetDriver"), std::vector<std::string>{"SetDriver 50"});
        }
        else
            EXPECT_TRUE(Calls("DestroyDummy").empty());
        EXPECT_FALSE(form.AnalysisFileOpen);
        EXPECT_EQ(form.SampleListBox->count(), 0);
    }
}

TEST_F(AnalysisTest, OpenFailuresTellTheOperator)
{
    struct Case
    {
        ZarvoHandle opened;
        std::vector<std::string> labels;
        const char* message;
        const char* converted = ""; // the name an older file is converted to
        const char* problem = "";   // the reader's reason
    };
    // Handle 0 is an unreadable file and -1 one of another assay. A valid handle with no labels is
    // a file without data. In the damaged case the reader's reason is put into the sentence and
    // gets its full stop there.
    const Case cases[] = {
        {0, {"0001:A1"}, "Sorry, this file could not be opened."},
        // A damaged file is not another assay's: the reader's reason is told.
        {0, {"0001:A1"}, "This FCS file could not be read: data set at 6144: TEXT runs past the end of the file.", "",
         "data set at 6144: TEXT runs past the end of the file"},
        {-1, {"0001:A1"}, "This FCS file is incompatible with the current assay."},
        {7, {}, "Sorry, this file has no data. It may be a settings file."},
        // The converted file is refused as well: the incompatibility is told.
        {7, {"0001:A1"}, "This FCS file is incompatible with the current assay.", "/data/settings.SLV.FCS"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        asked.clear();
        session.opened = c.opened;
        session.labels = c.labels;
        // The refused name is also the converted one, so the second open fails like the first. One
        // message is expected, not two, and the form must not go on converting.
        session.incompatible = *c.converted ? "/data/settings.SLV.FCS" : "";
        session.problem = c.problem;
        Form form;
        form.convertedName = QLatin1String(c.converted);
        form.SetAnalysisMode(true);
        EXPECT_FALSE(form.OpenAnalysisFile(QStringLiteral("/data/settings.SLV.FCS")));
        EXPECT_EQ(asked, std::vector<QString>{QLatin1String(c.message)});
        EXPECT_FALSE(form.AnalysisFileOpen);
        // Holds for the file without data as well: the engine gave out handle 7 there, and the
        // form must not keep it.
        EXPECT_EQ(form.SessionHandle, 0);
    }
}

// The refusal itself stays silent when the conversion works. From then on the form must use the
// new name throughout, in the title and as the data file, or later saves would aim at the old one.
TEST_F(AnalysisTest, AFileRefusedAsIncompatibleIsOpenedUnderItsConvertedName)
{
    // -1 from the engine: the window may convert the older file, which is then opened in its place.
    session.incompatible = "/data/old.SLV.FCS";
    Form form;
    form.convertedName = QStringLiteral("/data/old.converted.SLV.FCS");
    form.SetAnalysisMode(true);
    EXPECT_TRUE(form.OpenAnalysisFile(QStringLiteral("/data/old.SLV.FCS")));
    EXPECT_EQ(Calls("Opened"),
              (std::vector<std::string>{"Opened /data/old.SLV.FCS", "Opened /data/old.converted.SLV.FCS"}));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(form.AnalysisFileOpen);
    EXPECT_EQ(form.DataFileName, QStringLiteral("/data/old.converted.SLV.FCS"));
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" /data/old.converted.SLV.FCS")));
    EXPECT_EQ(Calls("Read "), std::vector<std::string>{"Read 0"});
}

TEST_F(AnalysisTest, WithoutTheInstrumentAcquisitionModeIsAnalysis)
{
    Form form;
    // Set before the mode is requested, since the form looks at it while switching.
    form.InstrumentAvailable = false;
    form.SetAnalysisMode(false);
    EXPECT_TRUE(form.AnalysisMode);
    EXPECT_EQ(form.LabelAcqAnalysisMode->text(), QStringLiteral("Analysis"));
    // The button names the mode it leads to, not the present one, so it says Acquisition while the
    // label says Analysis.
    EXPECT_EQ(form.BtnAcqAnalysis->text(), QStringLiteral("Go to\r\nAcquisition"));
    EXPECT_EQ(form.LbSampleNo->text(), QStringLiteral("Sample #"));
    form.InstrumentAvailable = true;
    form.SetAnalysisMode(false);
    EXPECT_FALSE(form.AnalysisMode);
    EXPECT_EQ(form.BtnAcqAnalysis->text(), QStringLiteral("Go to\r\nAnalysis"));
    // Found by object name. The result is used unchecked, so renaming the label would crash the
    // test rather than fail it.
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label16"))->text(), QStringLiteral("Events to Acquire"));
}

TEST_F(AnalysisTest, TheSaveChangesQuestionsRoadsGoThroughTheFileNameRules)
{
    const QString dir = tmp.path() + QLatin1Char('/');
    // An empty file on disk is enough to raise the question about replacing.
    QFile(dir + QStringLiteral("kept.SLV.FCS")).open(QIODevice::WriteOnly);
    const std::string d = dir.toStdString();
    static const QString saveFirst = QStringLiteral("Do you want to save the changes to the current file before opening a new one?");
    static const QString how = QStringLiteral("Do you want to:");
    const QString replace = dir + QStringLiteral("kept.SLV.FCS already exists.\r\nDo you want to replace it?");
    const QString refused = QStringLiteral("Cannot overwrite the selected file.\r\n.FCS\r\nYou must pick a new name.");
    struct Case
    {
        const char* what;
        bool overwriteDenied;
        std::vector<int> answers;  // the questions' buttons by place
        std::deque<QString> files; // the file dialog's answers ("" cancels)
        bool result;
        std::vector<std::string> calls;
        std::vector<QString> asked;
        size_t dialogs;
    };
    // Saving takes two steps, a spreadsheet beside the data and then a close that names the
    // target: "saved" gives saved.SLV.CSV and saved.SLV.FCS. Answer 2 to the first question closes
    // with no path, so nothing is stored. Declining to replace brings the file dialog back, and
    // cancelling that returns false with the file still open. With overwriting denied, the choice
    // between overwriting and a new name is skipped, and agreeing to replace still ends in the
    // refusal.
    const Case cases[] = {
        {"No", false, {2}, {}, true, {"Close -"}, {saveFirst}, 0},
        {"the open file overwritten", false, {1, 1}, {}, true,
         {"ExportCSV /data/plate.SLV.CSV", "Close /data/plate.SLV.FCS"}, {saveFirst, how}, 0},
        {"saved as a new name, completed", false, {1, 2}, {dir + "saved"}, true,
         {"ExportCSV " + d + "saved.SLV.CSV", "Close " + d + "saved.SLV.FCS"}, {saveFirst, how}, 1},
        {"an existing name not replaced, then cancelled", false, {1, 2, 2}, {dir + "kept.SLV.FCS", ""}, false, {},
         {saveFirst, how, replace}, 2},
        {"an existing name replaced", false, {1, 2, 1}, {dir + "kept.SLV.FCS"}, true,
         {"ExportCSV " + d + "kept.SLV.CSV", "Close " + d + "kept.SLV.FCS"}, {saveFirst, how, replace}, 1},
        {"overwrite denied: no choice, an existing name refused", true, {1, 1, 1}, {dir + "kept.SLV.FCS", dir + "new"},
         true, {"ExportCSV " + d + "new.SLV.CSV", "Close " + d + "new.SLV.FCS"}, {saveFirst, replace, refused}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Form form;
        form.Open();
        form.OverwriteDenied = c.overwriteDenied;
        // Switched on once the file is open, so that opening it does not itself meet modified
        // data.
        session.modified = true;
        session.calls.clear();
        asked.clear();
        titles.clear();
        answers = c.answers;
        files = c.files;
        EXPECT_EQ(form.SaveAnalysisChanges(), c.result);
        EXPECT_EQ(asked, c.asked);
        std::vector<std::string> calls;
        // Export and close stay in one list, so their order is checked too: the spreadsheet has to
        // be written while the session is still open.
        for (const std::string& call : session.calls)
            if (call.rfind("Close", 0) == 0 || call.rfind("ExportCSV", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        // True means the caller may go on to another file, so the current one must be closed by
        // then. False must leave it open with its changes.
        EXPECT_EQ(form.AnalysisFileOpen, !c.result);
        EXPECT_EQ(titles.size(), c.dialogs);
        for (const QString& title : titles)
            EXPECT_EQ(title, QStringLiteral("Save Analysis Changes Dialog"));
    }
}

// Both panels move in steps that follow square numbers, so they slow down towards one end. The
// test replaces the pause between steps, which makes it quick and lets it see every position.
TEST_F(AnalysisTest, TheButtonGroupAndTheLeftPanelSlideByTheirSquares)
{
    Form form;
    form.resize(1272, 770);
    QWidget* group = form.GBButtonGroup;
    QPushButton* slide = form.BtnShowButtonGroup;
    const int w = form.width();
    // The position of the group when it is slid out, 20 pixels from the right edge.
    group->move(w - 20, 40);
    std::vector<int> lefts;
    form.SlidePause = [&](int ms)
    {
        EXPECT_EQ(ms, 10);
        lefts.push_back(group->x());
    };
    form.SetAnalysisMode(true);
    EXPECT_EQ(slide->text(), QStringLiteral("Show Analysis Buttons"));
    form.OnShowButtonGroupClicked();
    std::vector<int> in;
    // Twenty steps, n from 19 down to 0. With a width of 1272 the first is 361 + 875 = 1236 and
    // the last is 875, the resting place.
    for (int n = 19; n >= 0; --n)
        in.push_back(n * n + w - 397);
    EXPECT_EQ(lefts, in);
    EXPECT_EQ(group->x(), w - 397);
    EXPECT_EQ(slide->text(), QStringLiteral("Hide Analysis Buttons"));
    EXPECT_EQ(slide->toolTip(), QStringLiteral("Hide Analysis Buttons"));
    lefts.clear();
    form.OnShowButtonGroupClicked();
    ASSERT_EQ(lefts.size(), 20u);
    // On the way out the last step is w - 36, and the group is then put at w - 20, past the last
    // square.
    EXPECT_EQ(lefts.back(), 361 + w - 397);
    EXPECT_EQ(group->x(), w - 20);
    EXPECT_EQ(slide->text(), QStringLiteral("Show Analysis Buttons"));
    form.SetAnalysisMode(false);
    EXPECT_EQ(slide->text(), QStringLiteral("Show Acquisition Buttons"));

    std::vector<int> panel;
    form.PApplications->resize(1272, 728);
    form.SlidePause = [&](int) { panel.push_back(form.PAppLeftPanel->x()); };
    form.PAppLeftPanel->move(0, form.PAppLeftPanel->y());
    form.OnShowLeftPanelClicked();
    // Fourteen steps from 0 to 13, each at minus its square: 0, -1, and so on down to -169.
    ASSERT_EQ(panel.size(), 14u);
    EXPECT_EQ(panel[1], -1);
    EXPECT_EQ(panel.back(), -169);
    // Out, only the slide button's strip of the panel stays on screen.
    EXPECT_EQ(form.PAppLeftPanel->x(), 24 - form.PAppLeftPanel->width());
    EXPECT_EQ(form.SAAppClient->x(), 24);
    // The client area gives up 54 pixels in all, 24 of them to the strip on its left.
    EXPECT_EQ(form.SAAppClient->width(), form.PApplications->width() - 54);
    panel.clear();
    form.OnShowLeftPanelClicked();
    ASSERT_EQ(panel.size(), 14u);
    // The way back runs through the same squares in reverse and ends at exactly 0, after which the
    // client area starts where the panel ends.
    EXPECT_EQ(panel.front(), -169);
    EXPECT_EQ(form.PAppLeftPanel->x(), 0);
    EXPECT_EQ(form.SAAppClient->x(), form.PAppLeftPanel->width());
    EXPECT_EQ(form.SAAppClient->width(), form.PApplications->width() - form.PAppLeftPanel->width());
}

namespace
{
// Records prints instead of making them. Each entry pairs the data set the engine held with the
// preview flag, so a job that printed without reading the right data set first would show.
struct PrintingForm : Form
{
    std::vector<std::pair<int, bool>> printed; // data set held, preview
    bool canPrint = true;
    int cancelAfter = -1; // the print after which the operator cancels
    void PrintResults() override
    {
        printed.emplace_back(session.read, PrintPreview);
        // Cancel is pressed from inside the print, so that print still counts and the job finds
        // out before the next. The default of -1 equals no size. A single print may run without a
        // progress form, hence the check for null.
        if (int(printed.size()) == cancelAfter)
            if (auto* progress = findChild<TAProgress*>())
                progress->BtCancel->click();
    }
    bool CanPrint() override { return canPrint; }
};
} // namespace

TEST_F(AnalysisTest, PrintingOneSelectedDataSetOrSeveralUnderTheProgressForm)
{
    struct Case
    {
        const char* what;
        std::vector<int> lines;
        bool preview;
        bool canPrint;
        int cancelAfter;
        std::vector<std::pair<int, bool>> printed;
        std::vector<std::string> reads;
    };
    const Case cases[] = {
        {"one", {2}, false, true, -1, {{2, false}}, {}},
        {"one previewed", {2}, true, true, -1, {{2, true}}, {}},
        {"several previewed", {1, 3}, true, true, -1, {}, {}},
        {"several", {1, 3}, false, true, -1, {{1, false}, {3, false}}, {"Read 1", "Read 3", "Read 1"}},
        {"several, not allowed", {1, 3}, false, false, -1, {}, {}},
        {"cancelled after the first", {1, 2, 3}, false, true, 1, {{1, false}}, {"Read 1", "Read 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PrintingForm form;
        form.Open();
        form.canPrint = c.canPrint;
        form.cancelAfter = c.cancelAfter;
        if (c.lines.front() != 0)
            form.LoadDataset(c.lines.front()); // the loaded line joins a selection
        session.calls.clear();
        form.SampleListBox->clearSelection();
        for (int line : c.lines)
            form.SampleListBox->item(line)->setSelected(true);
        form.SampleListClicked();
        (c.preview ? form.BtnPrintPreview : form.BtnPrint)->click();
        // Preview is disabled for several lines, so the click does nothing. The direct call checks
        // that the handler refuses as well.
        if (c.preview && c.lines.size() > 1)
            form.OnBtnPrintPreviewClicked(); // the disabled button's handler itself
        EXPECT_EQ(form.printed, c.printed);
        EXPECT_EQ(Calls("Read "), c.reads);
        EXPECT_TRUE(form.AnalysisFileOpen);
    }
}

TEST_F(AnalysisTest, TheFileBeingAcquiredIsAnalysedAndAcquisitionGoesOnWithIt)
{
    Form form;
    // Set by hand, as if acquisition had opened the file: the switch to analysis takes over this
    // session.
    form.SessionOpen = true;
    form.SessionHandle = 7;
    form.BtnAcqAnalysisClick();
    EXPECT_TRUE(form.AnalysisMode);
    EXPECT_TRUE(form.AnalysisFileOpen);
    EXPECT_EQ(form.SampleListBox->count(), 4);
    // The switch shows the data set acquired last, index 3 of four, not the first one as opening a
    // file does.
    EXPECT_EQ(form.CurrentDataset, 3);
    EXPECT_EQ(Calls("Read "), std::vector<std::string>{"Read 3"});
    EXPECT_EQ(Calls("Log"), std::vector<std::string>{"Log Switch to Analysis Mode"});

    struct Case
    {
        const char* what;
        bool modified;
        int32_t update;
        std::vector<std::string> calls;
        const char* message; // empty: none
        bool stillOpen;
        bool keeps = false; // the older build: a data set that cannot be stored keeps analysis mode
    };
    // Going back stores a changed data set, then resets the current number and loads the last one,
    // so that acquisition continues after it. A failed update ends this at once: neither the reset
    // nor the read follows.
    const Case cases[] = {
        {"unchanged", false, 0, {"ResetCurrent", "Read 3"}, "", true},
        {"changed", true, 0, {"Update", "ResetCurrent", "Read 3"}, "", true},
        {"update failed", true, 4, {"Update"}, "Error occurred while trying to update dataset no. 2. FCS file has been closed.", false},
        {"older, changed", true, 0, {"Update", "ResetCurrent", "Read 3"}, "", true, true},
        {"older, update failed", true, 4, {"Update"},
         "Error occurred while trying to update dataset no. 2. The window stays in analysis mode so that the changes are "
         "not lost.",
         true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Form acquiring(c.keeps);
        acquiring.SessionOpen = true;
        acquiring.SessionHandle = 7;
        acquiring.BtnAcqAnalysisClick();
        // Moves off the last data set, so that the read of 3 on the way back is visible. It is
        // also the "no. 2" in the messages, counted from 1.
        acquiring.LoadDataset(1);
        session.modified = c.modified;
        session.updateResult = c.update;
        session.calls.clear();
        asked.clear();
        acquiring.BtnAcqAnalysisClick();
        // Analysis mode survives only if the update failed and the form keeps its analysis; the
        // other cases return to acquisition.
        const bool stays = c.keeps && c.update != 0;
        EXPECT_EQ(acquiring.AnalysisMode, stays);
        EXPECT_EQ(acquiring.AnalysisFileOpen, stays);
        // Three outcomes: still on 1 when the form stays, on the last one after a normal return,
        // and -1 when the file was closed.
        EXPECT_EQ(acquiring.CurrentDataset, stays ? 1 : c.stillOpen ? 3 : -1);
        EXPECT_EQ(Calls("Log Switch to Acquisition"),
                  stays ? std::vector<std::string>{} : std::vector<std::string>{"Log Switch to Acquisition Mode"});
        // Even a failed update must not stop the worklist.
        EXPECT_EQ(acquiring.halted, 0);
        std::vector<std::string> calls;
        for (const std::string& call : session.calls)
            if (call == "Update" || call == "ResetCurrent" || call.rfind("Read ", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        if (*c.message)
            EXPECT_EQ(asked, std::vector<QString>{QLatin1String(c.message)});
        else
        {
            EXPECT_TRUE(asked.empty());
            // The next sample follows the last one: the counter of the data set read last, plus one.
            EXPECT_EQ(acquiring.ESampleNb->value(), 5);
            EXPECT_EQ(acquiring.SampleCount, 4);
        }
        EXPECT_EQ(acquiring.SessionOpen, c.stillOpen);
    }
}

// The worklist is stopped only if a last sample exists and cannot be read. With no labels the
// scripted failure is not needed, as there is nothing to read.
TEST_F(AnalysisTest, AnEmptyAcquisitionFileGoesBackToAcquisitionWithoutStoppingTheWorklist)
{
    // Nothing to load is no failed read; an unreadable last sample is.
    struct Case
    {
        const char* what;
        std::vector<std::string> labels;
        int readResult;
        int halted;
    };
    const Case cases[] = {{"no sample yet", {}, 0, 0}, {"last sample read", {"0001:A1"}, 0, 0}, {"last sample unreadable", {"0001:A1"}, 6, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        session.labels = c.labels;
        Form acquiring;
        acquiring.SessionOpen = true;
        acquiring.SessionHandle = 7;
        acquiring.BtnAcqAnalysisClick();
        EXPECT_NE(acquiring.LoadDataset(-1), 0); // nothing named, nothing loaded
        // Static because the lambda below must not capture to fit the table. The value is assigned
        // on its own line since a static initialiser would run for the first case only.
        static int readResult;
        readResult = c.readResult;
        // A reference to the table entry, so assigning to it replaces the function the form calls.
        // This comes after the switch to analysis, which leaves only the read on the way back to
        // fail.
        auto& read = TZarvoCore::Instance().Table().ZarvoAssayEngine_ReadFCSDataset;
        const auto scripted = read;
        read = [](ZarvoHandle, ZarvoHandle, int32_t n)
        {
            session.calls.push_back("Read " + std::to_string(n));
            return int32_t(readResult);
        };
        acquiring.BtnAcqAnalysisClick();
        EXPECT_FALSE(acquiring.AnalysisMode);
        EXPECT_EQ(acquiring.halted, c.halted);
        // The table outlives the case: without this the next case would enter analysis with the
        // replaced function.
        read = scripted;
    }
}

TEST_F(AnalysisTest, TheLogButtonsShowTheirDialogsForTheEngine)
{
    Form form;
    form.Open();
    std::vector<std::string> dialogs;
    // Installed over the fixture's handler for this test, as the fixture's keeps no dialog
    // classes. It captures the local list, which is declared earlier and so outlives it.
    TScopedDialogHandler seen(
        [&](TDialogRunner::Request& request)
        {
            // Requests without a dialog object, such as plain messages, are listed as "none", so
            // an unexpected one would show in the comparison.
            dialogs.push_back(request.dialog ? request.dialog->metaObject()->className() : "none");
            return 2;
        });
    form.BtnViewEventLog->click();
    form.BtnLogComment->click();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"TAFCSLogForm", "TALogComment"}));
}

TEST_F(AnalysisTest, LeavingTheWindowClosesTheFileAndGivesBackTheRealDriver)
{
    // Makes the hide handler callable from the test, which can then leave the window without
    // showing it.
    struct Leaving : Form
    {
        using TADAQFormBase::FormHide;
    };
    // Below seven, so opening puts a dummy driver in place that leaving has to remove.
    session.instrumentType = "3";
    Leaving form;
    form.Open();
    ASSERT_EQ(InstrumentDriver(), 99);
    session.calls.clear();
    form.FormHide();
    EXPECT_EQ(InstrumentDriver(), 50);
    // Closed without a target path, since the data was not modified, and exactly once.
    EXPECT_EQ(Calls("Close"), std::vector<std::string>{"Close -"});
    EXPECT_EQ(Calls("DestroyDummy"), std::vector<std::string>{"DestroyDummy 99"});
    EXPECT_FALSE(form.AnalysisFileOpen);
}
