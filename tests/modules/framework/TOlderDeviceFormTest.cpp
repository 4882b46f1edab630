// The older build's device form over a scripted core: analysis changes saved only under a name no FCS or CSV
// file has, a file read with the program's own driver, a pending sample appended when the window closes, the file kept when a sample cannot be read,
// the instrument's removal in either mode, the worklist's start and stop, and the engine's write-error
// prompt asked in analysis mode only.
#include "TScriptedCore.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "device/ILoaderPanel.h"
#include "loader/TAutoLoader.h"
#include "older/TOlderDeviceForm.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the scripted entries answer and what they write down. Tests change it between steps, and
// the entries read it at the moment of the call, so a change also reaches a form that is already
// open.
struct Script
{
    std::vector<std::string> calls;
    std::vector<std::string> labels = {"0001:A1", "0002:A2", "0003:A3"};
    // Counted from 0, while the messages count from 1: with 2 in this list, the form reports
    // dataset no. 3.
    std::vector<int> unreadable; // data sets whose read fails
    bool modified = false;
    // Results of the two append calls. Zero is success; the cases use 5 for a refusal.
    int32_t appendFCS = 0;
    int32_t appendCSV = 0;
    // The callback registered last. Null can mean that null was registered or that nothing was;
    // the count below tells the two apart.
    ZarvoDisplayFileWriteErrorCallback prompt = nullptr;
    int prompts = 0; // registrations of the prompt
};
// Global because the table entries are lambdas without captures, as plain function pointers
// require. SetUp replaces it, so nothing carries over between tests.
Script script;

void Call(std::string call)
{
    script.calls.push_back(std::move(call));
}

// The real form with its handles filled in by hand: engine 1, driver 50 and the instrument
// present. It opens up the states the tests start from without a program start.
struct OlderForm : TAOlderDeviceForm
{
    OlderForm()
    {
        EngineHandle = 1;
        RealDriver = 50;
        InstrumentAvailable = true;
    }
    // Fixed, so the demo setting of the machine running the tests has no influence on the form.
    bool InDemoMode() const override { return false; }
    // The cast is not checked, so it holds only while the form's loader panel is a TAutoLoader.
    TAutoLoader& Loader() { return *static_cast<TAutoLoader*>(AutoLoader->PanelWidget()); }
    void OpenAnalysis()
    {
        SetAnalysisMode(true);
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not
        // the test that called it.
        ASSERT_TRUE(OpenAnalysisFile(QStringLiteral("/data/plate.SP5.FCS")));
    }
    // An acquisition file as New Data Set leaves it, with a sample acquired into it.
    void Acquiring(bool pending)
    {
        SessionOpen = true;
        // The handle that the scripted OpenFCSSession also gives, so a test can expect 7 whether
        // the file was acquired or opened. Setting it directly writes no call down.
        SessionHandle = 7;
        CSVHandle = 8;
        DataFileName = QStringLiteral("/data/run1");
        SamplePending = pending;
        Aborted = false;
    }
};

// Replaces the engine's entries with scripted ones and answers the dialogs from replies. A test
// drives the form directly, then compares the calls written down, the questions asked and the
// form's own fields.
struct OlderFormTest : TScriptedCoreTest
{
    std::deque<QString> replies; // by caption; file dialogs: the path ("" cancels); none left: the first button
    std::vector<TDialogRunner::Request> asked;
    QTemporaryDir tmp;

    void SetUp() override
    {
        // Comes first, so that setting up the core already works on a clean script.
        script = Script();
        ScriptCore(QStringLiteral("Zarvo SolvanePlus"));
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoAssayEngine_OpenFCSSession = [](ZarvoHandle, const char* path, int16_t, bool, bool)
        {
            Call(std::string("Open ") + path);
            return ZarvoHandle(7);
        };
        t.ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle, ZarvoHandle, const char* path)
        {
            // A null path is written as "-". So "Close -" is a close that names no file, and a
            // close with a path is one that saves under that name.
            Call(std::string("Close ") + (path ? path : "-"));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_CloseCSVFile = [](ZarvoHandle, ZarvoHandle)
        {
            Call("CloseCSV");
            return int32_t(0);
        };
        t.ZarvoFCSSession_PopulateFCSSamplesList = [](ZarvoHandle, intptr_t host, ZarvoSampleLabelCallback callback)
        {
            // Calls back once for each label before it returns, handing the host value through
            // unchanged, so the default script fills the list with three samples.
            for (const std::string& label : script.labels)
                callback(host, label.c_str());
            return int32_t(0);
        };
        // A file of a three-channel instrument.
        t.ZarvoFCSSession_GetKeywordValue = [](ZarvoHandle, int32_t, const char* keyword, char* buffer, int32_t)
        {
            // Any keyword but the instrument type is answered with error 5, as one the file does
            // not have.
            if (std::strcmp(keyword, "ZRV$INSTRUMENTTYPE") != 0)
                return int32_t(5);
            std::strcpy(buffer, "3");
            return int32_t(0);
        };
        t.CreateDummyInstrumentDriver = []
        {
            // Written down so that a test can show that no substitute driver was made.
            Call("CreateDummy");
            return ZarvoHandle(99);
        };
        t.ZarvoAssayEngine_SetInstrumentDriver = [](ZarvoHandle, ZarvoHandle driver)
        { Call("SetDriver " + std::to_string(driver)); };
        t.ZarvoAssayEngine_ReadFCSDataset = [](ZarvoHandle, ZarvoHandle, int32_t n)
        {
            // Noted before the outcome is decided, so a failed read shows in the list like a good
            // one.
            Call("Read " + std::to_string(n));
            for (int bad : script.unreadable)
                if (bad == n)
                    return int32_t(6);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AppendFCSDataset = [](ZarvoHandle, ZarvoHandle)
        {
            // The attempt is noted whatever the result, so a refused append still appears among
            // the calls.
            Call("AppendFCS");
            return script.appendFCS;
        };
        t.ZarvoAssayEngine_AppendCSVDataset = [](ZarvoHandle, ZarvoHandle)
        {
            Call("AppendCSV");
            return script.appendCSV;
        };
        t.ZarvoAssayEngine_ExportToCSVFile = [](ZarvoHandle, ZarvoHandle, const char* path, intptr_t,
                                                ZarvoExportProgressCallback)
        {
            Call(std::string("ExportCSV ") + path);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback = [](ZarvoHandle, ZarvoDisplayFileWriteErrorCallback c)
        {
            // Null is stored like any other callback, because switching the prompt off is done by
            // registering null.
            script.prompt = c;
            ++script.prompts;
        };
        t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol)
        {
            *protocol = std::strcmp(name, "Zarvo Sequencer") == 0 ? 21 : 0;
            // "Zarvo Sequencer" gives handle 21 and result 0. Another name gives handle 0 and
            // result 1.
            return int32_t(*protocol ? 0 : 1);
        };
        t.ZarvoProtocolEngine_StartProtocol = [](ZarvoHandle, ZarvoHandle protocol, int32_t)
        {
            Call("StartProtocol " + std::to_string(protocol));
            return int32_t(0);
        };
        t.ZarvoProtocol_GetStatus = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoAssayEngine_StopSequencerProtocol = [](ZarvoHandle) { Call("StopSequencer"); };
        t.ZarvoAssayEngine_PauseSequencerProtocol = [](ZarvoHandle)
        {
            // The one entry noted both for pausing and for resuming; stopping a paused worklist
            // expects it after StopSequencer.
            Call("PauseSequencer");
            return true;
        };
        t.ZarvoAssayEngine_AbortSequencerProtocol = [](ZarvoHandle)
        {
            Call("AbortSequencer");
            return int32_t(0);
        };
        // No worklist is loaded or started as far as the core tells, so a running one exists only
        // through the form's own WorklistProtocol.
        t.IsWorklistLoaded = [](ZarvoHandle) { return false; };
        t.GetWorklistStartedStatus = [](ZarvoHandle) { return false; };
        // Looked up at each call, so a test can open a file unchanged and mark it modified
        // afterwards.
        t.ZarvoAssayEngine_IsDataModified = [](ZarvoHandle, ZarvoHandle) { return script.modified; };
        t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool) { return int32_t(0); };
        // This part goes between name and type, as in "fresh.SP5.fcs" and "fresh.SP5.CSV".
        t.ZarvoAssayEngine_GetExtName = [](ZarvoHandle, char* buffer) { std::strcpy(buffer, "SP5"); };
        t.ZarvoAssayEngine_GetTerminationCount = [](ZarvoHandle) { return int32_t(1000); };
        t.ZarvoAssayEngine_GetSampleID = [](ZarvoHandle, char* buffer, int32_t)
        {
            std::strcpy(buffer, "Sample");
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetSampleID = [](ZarvoHandle, const char*) { return int32_t(0); };
        t.ZarvoAssayEngine_GetSampleCounter = [](ZarvoHandle) { return int32_t(3); };
        t.ZarvoAssayEngine_GetNumLogEntriesBySeverity = [](ZarvoHandle, int32_t) { return int32_t(0); };
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(5000); };
        t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t* value)
        {
            *value = 700;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text)
        {
            Call("Log " + std::to_string(type) + " " + text);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_ResetCurrentDatasetNum = [](ZarvoHandle) {};
        t.ZarvoAssayEngine_UpdateFCSDataset = [](ZarvoHandle, ZarvoHandle) { return int32_t(0); };
        ScriptIdleInstrument(t);
        t.ZarvoUtility_IsMinimumDiskSpaceAvailable = [](const char*, int32_t, int32_t* free)
        {
            *free = 100000;
            return true;
        };
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                // Copied before it is answered, so asked holds the request as the form made it.
                asked.push_back(request);
                return AnswerByCaption(request, replies);
            });
    }

    // The texts of the messages asked, in order (file dialogs by their titles).
    QStringList Asked() const
    {
        // Titles are put in brackets to tell a file dialog from a message. The order is the order
        // of asking, so a list shows the whole conversation.
        QStringList texts;
        for (const TDialogRunner::Request& r : asked)
            texts << (r.kind == TDialogRunner::Kind::Message ? r.text : QStringLiteral("[") + r.title + QLatin1Char(']'));
        return texts;
    }
    // Picks the calls that start with one of the prefixes, in their original order. "Close" finds
    // "CloseCSV" as well, while "Close " with its blank finds only the session's close.
    std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> found;
        for (const std::string& call : script.calls)
            for (const char* prefix : prefixes)
                if (call.rfind(prefix, 0) == 0)
                {
                    found.push_back(call);
                    // A call that fits two prefixes is listed once.
                    break;
                }
        return found;
    }
};

const QString kSaveFirst = QStringLiteral("Do you want to save the changes to the current file before opening a new one?");
const QString kTaken = QStringLiteral("This file already exists, either as an FCS or a CSV file. You must pick a new name.");
const QString kSaveDialog = QStringLiteral("[Save Analysis Changes Dialog]");
} // namespace

// Runs the question about unsaved changes through its outcomes and checks the result, the dialogs,
// the export and the close. The two files made here, one FCS and one CSV, occupy a name each.
TEST_F(OlderFormTest, AnalysisChangesGoOnlyUnderANameNoFcsOrCsvFileHas)
{
    const QString dir = tmp.path() + QLatin1Char('/');
    QFile(dir + QStringLiteral("kept.SP5.fcs")).open(QIODevice::WriteOnly);
    QFile(dir + QStringLiteral("paired.SP5.CSV")).open(QIODevice::WriteOnly);
    const std::string d = dir.toStdString();
    struct Case
    {
        const char* what;
        std::deque<QString> replies;
        bool saved;
        std::vector<std::string> calls; // the export and the close
        QStringList asked;
    };
    // "fresh" is free, so the CSV file is exported first and the session then closed under
    // fresh.SP5.fcs. "kept" is taken by its FCS file and "paired" by its CSV file alone. The name
    // "kept.SP5.fcs", typed with its ending, counts as the same taken name. The result is true
    // after "No" as well: it says that the caller may go on, not that something was written.
    const Case cases[] = {
        {"not saved", {"No"}, true, {"Close -"}, {kSaveFirst}},
        {"a free name", {"Yes", dir + "fresh"}, true, {"ExportCSV " + d + "fresh.SP5.CSV", "Close " + d + "fresh.SP5.fcs"},
         {kSaveFirst, kSaveDialog}},
        {"the FCS name taken, retried", {"Yes", dir + "kept", "Retry", dir + "fresh"}, true,
         {"ExportCSV " + d + "fresh.SP5.CSV", "Close " + d + "fresh.SP5.fcs"},
         {kSaveFirst, kSaveDialog, kTaken, kSaveDialog}},
        {"the CSV name taken, cancelled", {"Yes", dir + "paired", "Cancel"}, false, {}, {kSaveFirst, kSaveDialog, kTaken}},
        {"retried, then the dialog cancelled", {"Yes", dir + "kept.SP5.fcs", "Retry", ""}, false, {},
         {kSaveFirst, kSaveDialog, kTaken, kSaveDialog}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OlderForm form;
        form.OpenAnalysis();
        script.modified = true;
        // Cleared after the file is open, so the lists hold only what saving itself does.
        script.calls.clear();
        asked.clear();
        replies = c.replies;
        EXPECT_EQ(form.SaveAnalysisChanges(), c.saved);
        EXPECT_EQ(Asked(), c.asked);
        // The blank after "Close" keeps the closing of the CSV file out of the comparison.
        EXPECT_EQ(Calls({"ExportCSV", "Close "}), c.calls);
        // Abandoned, the file stays open with its changes.
        EXPECT_EQ(form.AnalysisFileOpen, !c.saved);
        for (const TDialogRunner::Request& r : asked)
        {
            if (r.text == kTaken) {
                EXPECT_EQ(r.buttons, (QStringList{QStringLiteral("Retry"), QStringLiteral("Cancel")}));
            }
            // The filter must offer names with the engine's own ending, not just any FCS file.
            if (r.kind == TDialogRunner::Kind::SaveFile) {
                EXPECT_TRUE(r.filter.contains(QLatin1String("*.SP5.fcs"))) << r.filter.toStdString();
            }
        }
    }
    // Nothing was written over the files that had the names.
    EXPECT_EQ(QFileInfo(dir + QStringLiteral("kept.SP5.fcs")).size(), 0);
    EXPECT_EQ(QFileInfo(dir + QStringLiteral("paired.SP5.CSV")).size(), 0);
}

// Driver 50 belongs to the form from the start. Opening and closing an analysis file may neither
// make a substitute nor give the engine another driver.
TEST_F(OlderFormTest, AFileIsAnalysedWithTheProgramsOwnDriver)
{
    OlderForm form;
    form.OpenAnalysis();
    EXPECT_EQ(InstrumentDriver(), 50);
    EXPECT_TRUE(Calls({"CreateDummy", "SetDriver"}).empty());
    // A null path closes the file without saving it under a name.
    form.CloseDataFiles(QString(), false);
    EXPECT_EQ(InstrumentDriver(), 50);
    EXPECT_TRUE(Calls({"SetDriver"}).empty());
}

// Closes the window in each state of a pending sample and checks the order of the calls, the one
// message where something failed, and that nothing stays open.
TEST_F(OlderFormTest, ClosingAppendsAPendingSampleBeforeTheFilesClose)
{
    struct Case
    {
        const char* what;
        bool pending;
        int32_t fcs, csv;
        bool worklist;
        std::vector<std::string> calls;
        const char* says; // words the one message holds; empty: none
    };
    // When the data set is refused with 5, the CSV row is not tried, so both files hold the same
    // samples. When only the row is refused, the data set is already in the FCS file; the files
    // close and the worklist protocol is aborted last.
    const Case cases[] = {
        {"nothing pending", false, 0, 0, false, {"Close -", "CloseCSV"}, ""},
        {"a pending sample", true, 0, 0, false, {"AppendFCS", "AppendCSV", "Close -", "CloseCSV"}, ""},
        {"the data set refused", true, 5, 0, false, {"AppendFCS", "Close -", "CloseCSV"},
         "could not be written to the data file"},
        // The row refused during a worklist: the worklist stops, the data file keeps the sample.
        {"the row refused during a worklist", true, 0, 5, true,
         {"AppendFCS", "AppendCSV", "Close -", "CloseCSV", "AbortSequencer"}, "is saved in the data file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        script.appendFCS = c.fcs;
        script.appendCSV = c.csv;
        OlderForm form;
        form.SetAnalysisMode(false);
        form.Acquiring(c.pending);
        // 21 is the handle the scripted sequencer protocol has, so the form takes a worklist to be
        // running.
        form.WorklistProtocol = c.worklist ? 21 : 0;
        // The calls made while the form was put into its state are not part of what closing does.
        script.calls.clear();
        asked.clear();
        // True means that the window accepted the close. A failed append is reported but does not
        // keep the window open.
        EXPECT_TRUE(form.close());
        EXPECT_EQ(Calls({"Append", "Close", "AbortSequencer"}), c.calls);
        // The same for every case: the handles and the pending mark are cleared even when the
        // sample could not be appended.
        EXPECT_EQ(form.SessionHandle, 0);
        EXPECT_EQ(form.CSVHandle, 0);
        EXPECT_FALSE(form.SamplePending);
        EXPECT_EQ(form.WorklistProtocol, 0);
        const QStringList messages = Asked();
        // The first character of an empty text is zero, so these rows expect no message.
        if (*c.says)
        {
            ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.says))) << messages[0].toStdString();
            // The message has to name the data file, here the form's "/data/run1" with its ending,
            // so the user knows where to look.
            EXPECT_TRUE(messages[0].contains(QLatin1String("/data/run1.FCS"))) << messages[0].toStdString();
            // A failure also goes to the engine's log, as an entry of type 8.
            EXPECT_FALSE(Calls({"Log 8"}).empty());
        }
        else
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }
}

// A read error on one sample must not cost the user the whole file. The exception is the first
// sample of a file just opened, where the file is given up.
TEST_F(OlderFormTest, ASampleThatCannotBeReadLeavesTheFileOpenWithItsList)
{
    const QString loadFailed = QStringLiteral("Error occurred while trying to load dataset no. %1.");
    struct Case
    {
        const char* what;
        std::vector<int> unreadable;
        // The steps that lead to the failing read, so that one loop can check acquisition files
        // and opened files alike.
        std::function<void(OlderForm&)> act;
        QStringList asked;
        bool open;
        int current; // the sample selected while the file stays open
    };
    // With three samples the last is row 2. If it is unreadable, the message says no. 3 and row 2
    // stays selected. Going on from row 0 to an unreadable row 1 gives no. 2 and leaves the
    // selection on row 1, not back on row 0.
    const Case cases[] = {
        // The file being acquired, analysed: its samples listed and its last selected, whether it reads or not.
        {"analysis of the acquisition file", {},
         [](OlderForm& f)
         {
             f.Acquiring(false);
             f.BtnAcqAnalysisClick();
         },
         {}, true, 2},
        {"analysis of the acquisition file, the last sample unreadable", {2},
         [](OlderForm& f)
         {
             f.Acquiring(false);
             f.BtnAcqAnalysisClick();
         },
         {loadFailed.arg(3)}, true, 2},
        {"next onto an unreadable sample", {1},
         [](OlderForm& f)
         {
             f.Acquiring(false);
             f.BtnAcqAnalysisClick();
             f.LoadDataset(0);
             f.BtnNextSampleClick();
         },
         {loadFailed.arg(2)}, true, 1},
        // A file opened for analysis whose first sample cannot be read is no file to browse.
        {"a file opened, its first sample unreadable", {0},
         [](OlderForm& f)
         {
             f.SetAnalysisMode(true);
             f.OpenAnalysisFile(QStringLiteral("/data/plate.SP5.FCS"));
         },
         {QStringLiteral("Error occurred while trying to open the FCS file.")}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OlderForm form;
        form.SetAnalysisMode(false);
        // Replaced for each case before its steps run, so an unreadable sample of the case before
        // reads again.
        script.unreadable = c.unreadable;
        asked.clear();
        c.act(form);
        EXPECT_EQ(Asked(), c.asked);
        // Holds even when the file was refused: the form stays in analysis mode, just without a
        // file.
        EXPECT_TRUE(form.AnalysisMode);
        EXPECT_EQ(form.AnalysisFileOpen, c.open);
        // A refused file must leave no rows behind; they would name samples of a closed session.
        EXPECT_EQ(form.SampleListBox->count(), c.open ? 3 : 0);
        if (c.open)
        {
            EXPECT_EQ(form.CurrentDataset, c.current);
            EXPECT_EQ(form.SessionHandle, 7);
            // The list's row and CurrentDataset must agree, or the sample shown would differ from
            // the one selected.
            EXPECT_EQ(form.SampleListBox->currentRow(), c.current);
        }
    }
}

// Sends the same removal message with two interface classes, in both modes. Only the instrument's
// class may have an effect, and what it does depends on the mode.
TEST_F(OlderFormTest, OnlyTheInstrumentsOwnRemovalCountsInEitherMode)
{
    const QString stick = QStringLiteral("{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}");
    struct Case
    {
        const char* what;
        bool analysis;
        QString interfaceClass;
        const char* message; // empty: nothing happens
    };
    const Case cases[] = {
        {"the instrument, acquiring", false, TADAQFormDevice::kInstrumentInterface, kRemovedAcquiring},
        {"the instrument, analysing", true, TADAQFormDevice::kInstrumentInterface, kRemovedAnalysing},
        {"a memory stick, acquiring", false, stick, ""},
        {"a memory stick, analysing", true, stick, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OlderForm form;
        form.SetAnalysisMode(c.analysis);
        form.Acquiring(false);
        // A worklist is marked as running only while acquiring, so that there is something to
        // abort.
        form.WorklistProtocol = c.analysis ? 0 : 21;
        // Enabled beforehand, because otherwise the check that a removal disables it would prove
        // nothing.
        form.BtnAcqAnalysis->setEnabled(true);
        script.calls.clear();
        asked.clear();
        // Kind and type of the message are the same for every row; the interface class is the part
        // that decides.
        form.DeviceChange({TDeviceChangeMessage::kRemoveComplete, TDeviceChangeMessage::kDeviceInterface, c.interfaceClass});
        const bool removed = *c.message;
        EXPECT_EQ(Asked(), removed ? QStringList{QLatin1String(c.message)} : QStringList{});
        EXPECT_EQ(form.InstrumentAvailable, !removed);
        EXPECT_EQ(form.BtnAcqAnalysis->isEnabled(), !removed);
        // Acquiring, the run ends and its files close; analysing, the files stay as they are.
        const bool aborted = removed && !c.analysis;
        // The sequencer has to be aborted before the files are closed, so that it does not go on
        // writing to a closed session.
        EXPECT_EQ(Calls({"AbortSequencer", "Close"}),
                  aborted ? (std::vector<std::string>{"AbortSequencer", "Close -", "CloseCSV"}) : std::vector<std::string>{});
        // While analysing, the session keeps its handle 7: a file can be read without the
        // instrument.
        EXPECT_EQ(form.SessionHandle, aborted ? 0 : 7);
        if (aborted) {
            EXPECT_EQ(form.LAutoTitle->text(), QStringLiteral("All tasks Aborted."));
        }
    }
}

// Starting must ask nothing. Stopping is a request only, so the form shows it as pending and still
// counts the worklist as running.
TEST_F(OlderFormTest, AWorklistStartsWithoutAQuestionAndAStopIsRequestedOfTheSequencer)
{
    struct Case
    {
        const char* what;
        bool running, paused;
        std::vector<std::string> calls;
        const char* caption; // the start button's
        bool enabled;
    };
    const Case cases[] = {
        {"start", false, false, {"StartProtocol 21"}, "", true},
        {"stop", true, false, {"StopSequencer"}, "Stop requested", false},
        // A paused sequencer resumes to reach its stop.
        {"stop while paused", true, true, {"StopSequencer", "PauseSequencer"}, "Stop requested", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OlderForm form;
        form.SetAnalysisMode(false);
        form.WorklistProtocol = c.running ? 21 : 0;
        form.WorklistPaused = c.paused;
        script.calls.clear();
        asked.clear();
        form.StartStopWorklist();
        EXPECT_TRUE(asked.empty()) << Asked().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Calls({"StartProtocol", "StopSequencer", "PauseSequencer"}), c.calls);
        // On a start the handle comes from the scripted FindProtocol. After a stop request it must
        // still be there, since the protocol has not ended yet.
        EXPECT_EQ(form.WorklistProtocol, 21);
        if (*c.caption)
        {
            EXPECT_EQ(form.Loader().BtStartStop->text(), QLatin1String(c.caption));
            // The button is disabled after the request, so a stop cannot be requested twice.
            EXPECT_EQ(form.Loader().BtStartStop->isEnabled(), c.enabled);
            EXPECT_EQ(form.PhaseAfterRun, QStringLiteral("Worklist Stopped"));
        }
    }
    // The sequencer's file question cancelled: its request fails, its buffer untouched.
    OlderForm form;
    asked.clear();
    // One empty reply, which cancels the file dialog.
    replies = {QString()};
    char buffer[TADAQFormDevice::kWorklistBufferSize];
    // Filled with a visible character, so a write to the start of the buffer would show.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(form.AskWorklistFile(buffer));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Select a Worklist"));
    EXPECT_EQ(buffer[0], '#');
}

// First checks which mode registers the prompt, then calls the registered callback as the engine
// would.
TEST_F(OlderFormTest, TheEnginesWriteErrorPromptIsAskedInAnalysisModeOnlyAndAsItIsWorded)
{
    OlderForm form;
    // Analysis comes twice, so the prompt is also seen to return after acquisition mode has taken
    // it away. The last round leaves it registered for the second half.
    for (const bool analysis : {true, false, true})
    {
        SCOPED_TRACE(analysis);
        // Cleared before each switch of mode, so the value checked comes from this switch and not
        // from the round before.
        script.prompt = nullptr;
        script.prompts = 0;
        form.SetAnalysisMode(analysis);
        // Without this, a null prompt in acquisition mode could simply mean that nothing was
        // registered.
        ASSERT_GE(script.prompts, 1);
        EXPECT_EQ(script.prompt != nullptr, analysis);
    }
    // No line breaks put into the engine's words; its second button only when it names one.
    const std::string text(200, 'w');
    struct Case
    {
        const char* second;
        QStringList buttons;
        QString reply;
        bool result;
    };
    // An empty second name and a null one both give a single button. The callback returns true for
    // the first button and false for the second.
    const Case cases[] = {{"", {QStringLiteral("Retry")}, QStringLiteral("Retry"), true},
                          {nullptr, {QStringLiteral("Retry")}, QStringLiteral("Retry"), true},
                          {"Cancel", {QStringLiteral("Retry"), QStringLiteral("Cancel")}, QStringLiteral("Cancel"), false}};
    for (const Case& c : cases)
    {
        asked.clear();
        replies = {c.reply};
        // Calls the callback from the last round above, so the form has to be alive still.
        EXPECT_EQ(script.prompt(text.c_str(), "Retry", c.second), c.result);
        ASSERT_EQ(asked.size(), 1u);
        // The 200 characters without a blank must arrive unbroken; a text wrapped by the form
        // would differ here.
        EXPECT_EQ(asked[0].text, QString::fromStdString(text));
        EXPECT_EQ(asked[0].buttons, c.buttons);
    }
}
