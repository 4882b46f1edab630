// The device form's worklist run over the core seam: the program's build gives the engine, the test replaces
// the sequencer's functions and catches the callbacks the form registers, then raises them as the library
// would. Questions go through the dialog seam, answered by caption.
#include "TBuildEngine.h"
#include "TScriptedCore.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "device/TADAQFormDevice.h"
#include "device/TDeviceFormParts.h"
#include "editor/TPanelTrovlane.h"
#include "kit/TDialogRunner.h"
#include "loader/TAutoLoader.h"

#include "worklist/TWellArray.h"
#include "worklist/TWorklist.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace
{
// Handle of the engine that the fixture and the print test both run on. Both assert that it is not
// 0 before going on, because a form whose handle is 0 registers no callbacks.
ZarvoHandle Engine()
{
    return SharedBuildEngine("test_module_device_run");
}

// What the form registered, as the library keeps it.
struct Registered
{
    // Names of the replaced functions in the order the form called them, the pointer handover
    // included. The registration test compares the whole list, so a missing, doubled or swapped
    // registration shows up there.
    std::vector<std::string> order;
    // Stays null until the form hands its pointer over. Host() turns it into the integer that the
    // callbacks take as their first argument.
    void* host = nullptr;
    // This callback and the ones below stay null until the form registers them, and the tests
    // raise them without a null check. RegisterCallbacks must therefore have run first, which
    // SetUp sees to.
    ZarvoWellSelectionCallback traySelection = nullptr;
    ZarvoLoadSampleMsgCallback loadSample = nullptr;
    ZarvoShowEjectedTrayWarningCallback ejectedTray = nullptr;
    ZarvoAbortProtocolCallback abortProtocol = nullptr;
    ZarvoWorklistAbortCallback worklistAbort = nullptr;
    ZarvoWorkListErrMsgCallback worklistError = nullptr;
    ZarvoShowSlectedWellCallback selectedWell = nullptr;
    ZarvoSetSampleInfoCallback sampleInfo = nullptr;
    ZarvoStartSamplingCallback startSampling = nullptr;
    ZarvoSamplingRunCompleteCallback samplingComplete = nullptr;
    ZarvoUpdateLoadBtnCallback loadButton = nullptr;
    ZarvoShowLoadErrMesgCallback loadError = nullptr;
    ZarvoStartAdjustSettingsCallback startAdjust = nullptr;
    ZarvoAdjustSettingsCompleteCallback adjustComplete = nullptr;
    ZarvoSequencerProtocolCompleteCallback sequencerComplete = nullptr;
    ZarvoDisplaySettingsCallback settings = nullptr;
    ZarvoCheckSequencerProtocolCompleteCallback replicatesEnded = nullptr;
    ZarvoSetPauseResumeBtnTextCallback pauseText = nullptr;
    ZarvoStartProtocolCallback startBackflush = nullptr;
    ZarvoProtocolCompleteCallback backflushComplete = nullptr;
    ZarvoStartProtocolCallback startQuickClean = nullptr;
    ZarvoProtocolCompleteCallback quickCleanComplete = nullptr;
    ZarvoStartNewSessionCallback newSession = nullptr;
    ZarvoGetWorklistFileNameCallback worklistFile = nullptr;
    ZarvoWellSelectionCallback backflushWell = nullptr;
    ZarvoWellSelectionCallback quickCleanWell = nullptr;
    ZarvoShowTrayStatusCallback trayStatus = nullptr;
    ZarvoLogWorklistMessageCallback logMessage = nullptr;
    ZarvoAdjustSettingsAbortedCallback adjustAborted = nullptr;
    ZarvoWellSelectionCallback checkTubes = nullptr;
    ZarvoPrepareForNextReplicateCallback prepareReplicate = nullptr;
    ZarvoStartingNextReplicateCallback startingReplicate = nullptr;
    ZarvoShowProtocolStatusMsgCallback protocolStatus = nullptr;
    ZarvoUpdateButtonStateCallback buttonState = nullptr;
};
// At namespace scope because the replacement functions capture nothing and so have no other way to
// reach it. It outlives a single test, so SetUp assigns a fresh value each time.
Registered reg;

// The sequencer's side, scripted.
struct Sequencer
{
    // Requests that act on the sequencer, the tray or a settings session, in call order. Plain
    // queries such as FindProtocol, GetStatus and IsWorklistLoaded leave no entry, so expected
    // lists hold actions alone.
    std::vector<std::string> calls;
    // Type and text of what the form passes to AddLogEntry. This is separate from the event log in
    // TACommonZarvo, which other tests read through common->EventLog().
    std::vector<std::pair<int32_t, std::string>> log;
    // Handles by protocol name. The numbers come back in the recorded calls: starting "Zarvo
    // Sequencer" gives "StartProtocol 21". A name outside the map is answered with handle 0 and
    // result 1.
    std::map<std::string, ZarvoHandle> protocols = {{"Zarvo Sequencer", 21},
                                                    {"Quick Clean Protocol", 15},
                                                    {"Back Flush Protocol", 14},
                                                    {"MaybeClean Protocol", 16}};
    // 1 after a start, 0 after an abort, and a handle without an entry reads as 0. Nothing here
    // ends a protocol by itself; a test changes the entry or raises a callback.
    std::map<ZarvoHandle, int32_t> status;
    std::deque<bool> loaded; // IsWorklistLoaded's answers; none left: false
    bool started = false;
    bool pauseAccepted = true;
    // What OpenFCSSession returns. The settings test sets 0 and -1 to play a session that does not
    // open.
    ZarvoHandle settingsSession = 31;
    int32_t readResult = 0;
};
Sequencer seq;

// A worklist page that records what the form asks of it.
class TRecordingPage : public IWorklistPage
{
public:
    QWidget widget;
    QStringList calls;
    QString file;
    bool readable = true;
    QWidget* Widget() override { return &widget; }
    // The call is recorded before the outcome is decided, so a refused read is seen too. The file
    // name changes only on success, and the error text parameter is left untouched.
    bool ReadWorklist(const QString& path, QString*) override
    {
        calls << QStringLiteral("Read ") + path;
        if (readable)
            file = path;
        return readable;
    }
    void Clear() override
    {
        calls << QStringLiteral("Clear");
        file.clear();
    }
    QString FileName() const override { return file; }
    bool SaveAs(const QString& path) override
    {
        calls << QStringLiteral("SaveAs ") + path;
        file = path;
        return true;
    }
    void Toggle() override { calls << QStringLiteral("Toggle"); }
    // Agrees to close without recording the question, so a form that asks it adds nothing to
    // calls.
    bool CloseCheck() override { return true; }
    void Print(bool preview) override { calls << QStringLiteral("Print %1").arg(preview); }
};

// Expects a local t that refers to the function table. The callback parameter takes its type from
// the Registered field through decltype, so pairing a registration with a field of an unrelated
// callback type does not compile. #name stores the function's name as text for the order check.
#define ENGINE_REGISTRATION(name, member)                                                                    \
    t.name = [](ZarvoHandle, decltype(reg.member) callback)                                                  \
    {                                                                                                        \
        reg.order.push_back(#name);                                                                          \
        reg.member = callback;                                                                               \
    }
// The same for registration functions that take the callback alone, without an engine handle in
// front.
#define PLAIN_REGISTRATION(name, member)                                                                     \
    t.name = [](decltype(reg.member) callback)                                                               \
    {                                                                                                        \
        reg.order.push_back(#name);                                                                          \
        reg.member = callback;                                                                               \
    }

struct Form : TADAQFormDevice
{
    // The cast is unchecked: it relies on the auto loader's panel widget being a TAutoLoader.
    // AutoLoader must already be set, so call this on a constructed form.
    TAutoLoader& Loader() { return *static_cast<TAutoLoader*>(AutoLoader->PanelWidget()); }
    // Stands in for a path given at program start. The display settings callback then reads its
    // settings from this file.
    void SetCommandLineFile(const QString& settings) { SettingsFileArg = settings; }
};

// Gives every test a new form on a replaced function table. The table is a process-wide singleton,
// so it is copied before the first replacement and put back after the form is gone. Tests may
// replace further slots themselves, and the same restore undoes those.
struct DeviceRunTest : ::testing::Test
{
    TZarvoCore::Functions saved;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TACommonZarvo> common;
    QStringList asked;           // every question's text, as asked
    std::deque<QString> replies; // by caption (file dialogs: the path); none left: the first button
    std::unique_ptr<Form> form;
    // Lent to the form by address and kept by the fixture. As the last member it is destroyed
    // before the form member would be, which is why TearDown resets the form explicitly.
    TRecordingPage page;

    void SetUp() override
    {
        ASSERT_NE(Engine(), 0);
        // Must come before the first replacement below, since TearDown writes this copy back.
        saved = TZarvoCore::Instance().Table();
        reg = Registered();
        seq = Sequencer();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        auto& t = TZarvoCore::Instance().Table();
        t.SetUDAQFormDevicePointer = [](void* host)
        {
            reg.order.push_back("SetUDAQFormDevicePointer");
            reg.host = host;
        };
        // The order of these lines has no bearing on the order test: they only fill slots, and
        // reg.order grows when the form calls them.
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterTraySelection, traySelection);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterLoadSampleMsgCallback, loadSample);
        PLAIN_REGISTRATION(ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback, ejectedTray);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterAbortProtocolCallback, abortProtocol);
        PLAIN_REGISTRATION(ZarvoLoadDriver_RegisterWorklistAbortCallback, worklistAbort);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterWorkListErrMsgCallback, worklistError);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterShowSlectedWellCallback, selectedWell);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterSetSampleInfoCallback, sampleInfo);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterStartSamplingCallback, startSampling);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterSamplingRunCompleteCallback, samplingComplete);
        PLAIN_REGISTRATION(ZarvoLoadDriver_RegisterUpdateLoadBtnCallback, loadButton);
        PLAIN_REGISTRATION(ZarvoLoadDriver_RegisterShowLoadErrMesgCallback, loadError);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterStartAdjustSettingsCallback, startAdjust);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterAdjustSettingsCompleteCallback, adjustComplete);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback, sequencerComplete);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterDisplaySettingsCallback, settings);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterCheckSequencerProtocolCompleteCallback, replicatesEnded);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterSetPauseResumeBtnTextCallback, pauseText);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterStartBackflushCallback, startBackflush);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterBackflushCompleteCallback, backflushComplete);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterStartQuickCleanCallback, startQuickClean);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterQuickCleanCompleteCallback, quickCleanComplete);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterStartNewSessionCallback, newSession);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterGetWorklistFileNameCallback, worklistFile);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterBackFlushWellSelectionCallback, backflushWell);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterQuickCleanWellSelectionCallback, quickCleanWell);
        PLAIN_REGISTRATION(ZarvoLoadDriver_RegisterShowTrayStatusCallback, trayStatus);
        PLAIN_REGISTRATION(ZarvoTivan96_RegisterLogWorklistMessageCallback, logMessage);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterAdjustSettingsAbortedCallback, adjustAborted);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterPromptZarvoCheckTubesCallback, checkTubes);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterPrepareForNextReplicateCallback, prepareReplicate);
        ENGINE_REGISTRATION(ZarvoAssayEngine_RegisterStartingNextReplicateCallback, startingReplicate);
        PLAIN_REGISTRATION(ZarvoTivan96_RegisterShowProtocolStatusMsgCallback, protocolStatus);
        PLAIN_REGISTRATION(ZarvoLoadDriver_RegisterUpdateButtonStateCallback, buttonState);

        // The output is written in both cases, so an unknown name leaves 0 in the caller's handle
        // and not an old value. The result is 0 for found and 1 for not found.
        t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char* name, ZarvoHandle* protocol)
        {
            auto it = seq.protocols.find(name);
            *protocol = it == seq.protocols.end() ? 0 : it->second;
            return int32_t(it == seq.protocols.end() ? 1 : 0);
        };
        // Returns at once with the protocol marked as running. The end of a run comes when a test
        // raises a completion callback, so the state between start and end can be examined without
        // waiting.
        t.ZarvoProtocolEngine_StartProtocol = [](ZarvoHandle, ZarvoHandle protocol, int32_t)
        {
            seq.calls.push_back("StartProtocol " + std::to_string(protocol));
            seq.status[protocol] = 1;
            return int32_t(0);
        };
        t.ZarvoProtocolEngine_AbortProtocol = [](ZarvoHandle, ZarvoHandle protocol)
        {
            seq.calls.push_back("AbortProtocol " + std::to_string(protocol));
            seq.status[protocol] = 0;
            return int32_t(0);
        };
        // Looks the handle up with find, because operator[] would add an entry for each handle
        // merely asked about.
        t.ZarvoProtocol_GetStatus = [](ZarvoHandle protocol)
        {
            auto it = seq.status.find(protocol);
            return it == seq.status.end() ? int32_t(0) : it->second;
        };
        // Only notes the request; no callback is raised and no status changes. Whatever the form
        // shows after an abort is thus its own doing.
        t.ZarvoAssayEngine_AbortSequencerProtocol = [](ZarvoHandle)
        {
            seq.calls.push_back("AbortSequencerProtocol");
            return int32_t(0);
        };
        t.ZarvoAssayEngine_StopSequencerProtocol = [](ZarvoHandle)
        { seq.calls.push_back("StopSequencerProtocol"); };
        // A refused pause is recorded as well, so a test can tell a request that was turned down
        // from one that was not made.
        t.ZarvoAssayEngine_PauseSequencerProtocol = [](ZarvoHandle)
        {
            seq.calls.push_back("PauseSequencerProtocol");
            return seq.pauseAccepted;
        };
        // One scripted answer is used up per call, so the reply can change between two calls in
        // the same start. With {true, true, true} the first three calls say loaded and a fourth
        // would say false.
        t.IsWorklistLoaded = [](ZarvoHandle)
        {
            if (seq.loaded.empty())
                return false;
            const bool loaded = seq.loaded.front();
            seq.loaded.pop_front();
            return loaded;
        };
        // Unlike the loaded answers this one is not used up, and StartLoadedWorklist does not
        // change it. It holds until the test sets it.
        t.GetWorklistStartedStatus = [](ZarvoHandle) { return seq.started; };
        t.StartLoadedWorklist = [](ZarvoHandle)
        {
            seq.calls.push_back("StartLoadedWorklist");
            return int32_t(0);
        };
        // One library function serves both directions; the flag decides which name is recorded.
        t.ZarvoLoadDriver_LoadEjectTray = [](ZarvoHandle, bool load)
        {
            seq.calls.push_back(load ? "LoadTray" : "EjectTray");
            return int32_t(0);
        };
        // The text is copied into a std::string, so the entry stays valid after the caller's
        // buffer is gone.
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text)
        {
            seq.log.emplace_back(type, text);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_OpenFCSSession = [](ZarvoHandle, const char* name, int16_t, bool, bool)
        {
            seq.calls.push_back(std::string("OpenFCSSession ") + name);
            return seq.settingsSession;
        };
        t.ZarvoAssayEngine_ReadFCSDatasetNoEvents = [](ZarvoHandle, ZarvoHandle session, int32_t index)
        {
            seq.calls.push_back("ReadFCSDatasetNoEvents " + std::to_string(session) + " " +
                                std::to_string(index));
            return seq.readResult;
        };
        t.ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle, ZarvoHandle session, const char*)
        {
            seq.calls.push_back("CloseFCSSession " + std::to_string(session));
            return int32_t(0);
        };
        // Notes the text of each question, or its title when it has no text, and then lets the
        // scripted replies answer. The handler captures the fixture, so it has to go before the
        // fixture does.
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                asked.push_back(request.text.isEmpty() ? request.title : request.text);
                return AnswerByCaption(request, replies);
            });
        // Built after the table, the handler and the common object are in place, so whatever the
        // form calls from here on meets the replacements.
        form = std::make_unique<Form>();
        // Has to be set before RegisterCallbacks, which registers nothing while the handle is 0.
        form->EngineHandle = Engine();
        form->WorklistPage = &page;
        form->RegisterCallbacks();
    }

    // The form goes first, while the replaced functions and the dialog handler are still there for
    // anything its destructor calls. The table is restored last.
    void TearDown() override
    {
        form.reset();
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
    }

    intptr_t Host() const { return reinterpret_cast<intptr_t>(reg.host); }

    // A run as the form is left after Start Worklist on a loaded and started worklist.
    void StartRun()
    {
        seq.loaded = {true};
        seq.started = true;
        form->StartStopWorklist();
        ASSERT_EQ(form->WorklistProtocol, 21);
        seq.calls.clear();
    }
};
} // namespace

TEST_F(DeviceRunTest, TheCallbacksAreRegisteredInTheLibrarysOrderAfterTheFormsPointer)
{
    // Counted after the pointer, entry 17 is the sequencer's CheckSequencerProtocolComplete, and
    // 31 and 32 are the two replicate callbacks. Those are the numbers used in the replicate test
    // near the end.
    const std::vector<std::string> expected = {
        "SetUDAQFormDevicePointer",
        "ZarvoAssayEngine_RegisterTraySelection",
        "ZarvoAssayEngine_RegisterLoadSampleMsgCallback",
        "ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback",
        "ZarvoAssayEngine_RegisterAbortProtocolCallback",
        "ZarvoLoadDriver_RegisterWorklistAbortCallback",
        "ZarvoAssayEngine_RegisterWorkListErrMsgCallback",
        "ZarvoAssayEngine_RegisterShowSlectedWellCallback",
        "ZarvoAssayEngine_RegisterSetSampleInfoCallback",
        "ZarvoAssayEngine_RegisterStartSamplingCallback",
        "ZarvoAssayEngine_RegisterSamplingRunCompleteCallback",
        "ZarvoLoadDriver_RegisterUpdateLoadBtnCallback",
        "ZarvoLoadDriver_RegisterShowLoadErrMesgCallback",
        "ZarvoAssayEngine_RegisterStartAdjustSettingsCallback",
        "ZarvoAssayEngine_RegisterAdjustSettingsCompleteCallback",
        "ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback",
        "ZarvoAssayEngine_RegisterDisplaySettingsCallback",
        "ZarvoAssayEngine_RegisterCheckSequencerProtocolCompleteCallback",
        "ZarvoAssayEngine_RegisterSetPauseResumeBtnTextCallback",
        "ZarvoAssayEngine_RegisterStartBackflushCallback",
        "ZarvoAssayEngine_RegisterBackflushCompleteCallback",
        "ZarvoAssayEngine_RegisterStartQuickCleanCallback",
        "ZarvoAssayEngine_RegisterQuickCleanCompleteCallback",
        "ZarvoAssayEngine_RegisterStartNewSessionCallback",
        "ZarvoAssayEngine_RegisterGetWorklistFileNameCallback",
        "ZarvoAssayEngine_RegisterBackFlushWellSelectionCallback",
        "ZarvoAssayEngine_RegisterQuickCleanWellSelectionCallback",
        "ZarvoLoadDriver_RegisterShowTrayStatusCallback",
        "ZarvoTivan96_RegisterLogWorklistMessageCallback",
        "ZarvoAssayEngine_RegisterAdjustSettingsAbortedCallback",
        "ZarvoAssayEngine_RegisterPromptZarvoCheckTubesCallback",
        "ZarvoAssayEngine_RegisterPrepareForNextReplicateCallback",
        "ZarvoAssayEngine_RegisterStartingNextReplicateCallback",
        "ZarvoTivan96_RegisterShowProtocolStatusMsgCallback",
        "ZarvoLoadDriver_RegisterUpdateButtonStateCallback",
    };
    EXPECT_EQ(reg.order, expected);
    // The pointer handed over is the one the base's callbacks take the form from.
    EXPECT_EQ(reg.host, TZarvoCore::HostPointer<TADAQFormBase>(form.get()));

    // Without an engine nothing is registered.
    reg = Registered();
    Form bare;
    bare.EngineHandle = 0;
    bare.RegisterCallbacks();
    EXPECT_TRUE(reg.order.empty());
}

// The callbacks receive the form as a plain integer, so they must recognise it before using it.
// With the real host, worklistError and loadError would raise a question, and the well selections
// would ask for a tube; here none of that may happen.
TEST_F(DeviceRunTest, AHostThatIsNotTheFormAnswersFalseWithZeroedOutputsAndAsksNothing)
{
    // A non-zero value that is not the form. Testing 0 alone would not tell a comparison with the
    // form from a mere null check.
    const intptr_t stranger = Host() + 8;
    for (const intptr_t host : {intptr_t(0), stranger})
    {
        SCOPED_TRACE(host);
        for (ZarvoWellSelectionCallback pick :
             {reg.traySelection, reg.backflushWell, reg.quickCleanWell, reg.checkTubes})
        {
            // Preset to something other than 0, so the zeroes below prove that the callback wrote
            // its outputs even though it answered false.
            long row = 7, column = 7;
            EXPECT_FALSE(pick(host, &row, &column));
            EXPECT_EQ(row, 0);
            EXPECT_EQ(column, 0);
        }
        intptr_t session = 5, csv = 5;
        EXPECT_FALSE(reg.newSession(host, &session, &csv));
        EXPECT_EQ(session, 0);
        EXPECT_EQ(csv, 0);
        EXPECT_FALSE(reg.loadSample(host));
        EXPECT_EQ(reg.settings(host), 0);
        char buffer[TADAQFormDevice::kWorklistBufferSize] = {};
        EXPECT_FALSE(reg.worklistFile(host, buffer));
        reg.worklistError(host, const_cast<char*>("WRONG worklist selected."));
        reg.loadError(host, "tray fault");
    }
    // Checked after both hosts have been tried, so one question or one page call from any of the
    // callbacks is enough to fail.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(page.calls.isEmpty());
}

// Each row scripts the library's answers and the operator's replies, then compares the number of
// questions, the calls in order and the protocol left behind. The order matters for a loaded
// worklist that is not started: StartLoadedWorklist has to come before StartProtocol 21.
TEST_F(DeviceRunTest, StartAsksOnlyWithoutALoadedAndStartedWorklist)
{
    struct Row
    {
        const char* what;
        // Further calls answer false, so a row lists no more than it needs.
        std::deque<bool> loaded; // IsWorklistLoaded's answers in turn
        bool started;
        std::deque<QString> replies;
        int questions;
        // Whether the sequencer's handle 21 is held afterwards. A cancelled start must leave 0.
        bool runs;
        std::vector<std::string> calls;
    };
    const QString select = QStringLiteral("Select\rWorklist");
    const QString runLoaded = QStringLiteral("Run Loaded\rWorklist");
    const Row rows[] = {
        {"loaded and started: at once", {true}, true, {}, 0, true, {"StartProtocol 21"}},
        {"select a worklist", {false, false}, false, {select}, 1, true, {"StartProtocol 21"}},
        {"run the loaded one",
         {true, true, true},
         false,
         {runLoaded},
         1,
         true,
         {"StartLoadedWorklist", "StartProtocol 21"}},
        // The question offers Run Loaded, the library has none by the answer: asked again, then cancelled.
        {"run loaded with none loaded",
         {false, true, false, false},
         false,
         {runLoaded, QStringLiteral("Cancel")},
         2,
         false,
         {}},
        {"cancelled", {false, false}, false, {QStringLiteral("Cancel")}, 1, false, {}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        seq.calls.clear();
        // One form serves all rows, so the script, the replies and the records are all set anew
        // here.
        seq.loaded = r.loaded;
        seq.started = r.started;
        replies = r.replies;
        asked.clear();
        // A row that runs leaves 21 behind, and StartStopWorklist on a running worklist requests a
        // stop instead of starting. Clearing the handles makes each row a start again.
        form->WorklistProtocol = form->CurrentProtocol = 0;
        form->StartStopWorklist();
        EXPECT_EQ(asked.size(), r.questions);
        EXPECT_EQ(seq.calls, r.calls);
        EXPECT_EQ(form->WorklistProtocol, r.runs ? 21 : 0);
        // Starting the worklist sets WorklistProtocol alone; CurrentProtocol is for a protocol
        // such as sampling or a clean.
        EXPECT_EQ(form->CurrentProtocol, 0);
        if (r.runs)
        {
            EXPECT_EQ(form->PhaseAfterRun, QStringLiteral("Ready to Start"));
            EXPECT_FALSE(form->Loader().BtStartStop->isEnabled());
            // The log is not cleared between rows, so its first line is still the opening one.
            // value(0) gives an empty string on an empty log, which fails the comparison without
            // an index error.
            EXPECT_EQ(common->EventLog().value(0), QStringLiteral("Event log started."));
        }
    }
}

// Here the callbacks arrive while the form is still inside its own StartProtocol call. What the
// abort cleared must not be set again once that call returns: no protocol handle, no running
// status timer.
TEST_F(DeviceRunTest, AStartEndedInsideTheLibrarysStartStaysEnded)
{
    // The sequencer's first question is cancelled inside the start: it aborts through its callback.
    seq.loaded = {true};
    seq.started = true;
    auto& t = TZarvoCore::Instance().Table();
    // Replaces the fixture's version for this test, and so records no call and marks no status. A
    // declined sample question leads straight to the abort callback, before the result 0 reaches
    // the form.
    t.ZarvoProtocolEngine_StartProtocol = [](ZarvoHandle, ZarvoHandle, int32_t)
    {
        if (!reg.loadSample(reinterpret_cast<intptr_t>(reg.host)))
            reg.abortProtocol(reinterpret_cast<intptr_t>(reg.host));
        return int32_t(0);
    };
    replies = {QStringLiteral("Cancel")};
    form->StartStopWorklist();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        asked[0].startsWith(QStringLiteral("Load Samples\r\n\r\nPlace DI water in tubes W5 and W2,\r\n")));
    EXPECT_TRUE(asked[0].contains(QStringLiteral("in W1 put 100 µL bleach")));
    EXPECT_EQ(form->WorklistProtocol, 0);
    EXPECT_FALSE(form->StatusTimer->isActive());
    EXPECT_TRUE(form->Aborted);
}

// A doubled ampersand in the caption stands for a literal one and must appear once in the title.
// The second caption has none and passes through unchanged, also with a non-zero number in the
// next argument.
TEST_F(DeviceRunTest, TheProtocolStatusShowsTheLibrarysCaptionWithOneAmpersand)
{
    StartRun();
    reg.protocolStatus(Host(), "Washing both capillary && mixer", 0, 0);
    EXPECT_EQ(form->LAutoTitle->text(), QStringLiteral("Washing both capillary & mixer"));
    reg.protocolStatus(Host(), "Mixing Well A01", 5, 0);
    EXPECT_EQ(form->LAutoTitle->text(), QStringLiteral("Mixing Well A01"));
}

TEST_F(DeviceRunTest, StopWhilePausedRequestsTheStopThenTogglesThePauseAndEndsAtTheSequencersComplete)
{
    StartRun();
    // Paused through the library's confirmation.
    form->Loader().BtPauseResume->setText(QStringLiteral("Pause"));
    form->PauseResumeWorklist();
    // The click alone does not pause. Until the library confirms through pauseText, the button
    // says so and is disabled, which keeps a second request from being sent.
    EXPECT_EQ(form->Loader().BtPauseResume->text(), QStringLiteral("Pause requested"));
    EXPECT_FALSE(form->Loader().BtPauseResume->isEnabled());
    // false means the button now offers Resume, so the worklist is paused; true, further down,
    // means it runs again.
    reg.pauseText(Host(), false);
    EXPECT_TRUE(form->WorklistPaused);
    EXPECT_EQ(form->Loader().BtPauseResume->text(), QStringLiteral("Resume"));
    EXPECT_EQ(form->LAutoTitle->text(), QStringLiteral("Worklist Paused"));
    ASSERT_FALSE(seq.log.empty());
    EXPECT_EQ(seq.log.back(), std::make_pair(int32_t(1), std::string("Pause button Clicked")));

    seq.calls.clear();
    // The same method that started the run: with WorklistProtocol still 21 it takes the stop path.
    form->StartStopWorklist();
    // The stop request goes first and the pause is toggled after it, so the sequencer already has
    // the stop when it leaves the pause. The vector comparison fixes this order.
    EXPECT_EQ(seq.calls, (std::vector<std::string>{"StopSequencerProtocol", "PauseSequencerProtocol"}));
    EXPECT_EQ(form->Loader().BtStartStop->text(), QStringLiteral("Stop requested"));
    EXPECT_FALSE(form->Loader().BtStartStop->isEnabled());
    EXPECT_NE(form->WorklistProtocol, 0); // until the sequencer ends

    reg.pauseText(Host(), true);
    EXPECT_FALSE(form->WorklistPaused);
    // Only this callback ends the run on the form's side: the handle becomes 0 and the start
    // button gets its caption back and is enabled.
    reg.sequencerComplete(Host(), false);
    EXPECT_EQ(form->WorklistProtocol, 0);
    EXPECT_EQ(form->LAutoTitle->text(), QStringLiteral("Worklist Stopped"));
    EXPECT_EQ(form->Loader().BtStartStop->text(), QStringLiteral("Start Worklist"));
    EXPECT_TRUE(form->Loader().BtStartStop->isEnabled());
}

// The same Abort button has two meanings. With a clean running, it aborts that clean and leaves
// the worklist's handle alone; otherwise it aborts the sequencer, and ejects the tray if it is in.
TEST_F(DeviceRunTest, AbortEjectsATrayThatIsInAndAbortsOnlyARunningClean)
{
    struct Row
    {
        const char* what;
        const char* trayCaption;
        bool quickClean;
        bool maybeCleanRunning;
        std::vector<std::string> calls;
        bool worklistLeft;
    };
    const Row rows[] = {
        {"tray in", "Eject Tray", false, false, {"AbortSequencerProtocol", "EjectTray"}, false},
        {"tray out", "Load Tray", false, false, {"AbortSequencerProtocol"}, false},
        {"quick clean from the frame", "Eject Tray", true, false, {"AbortProtocol 15"}, true},
        {"the clean the library runs", "Eject Tray", true, true, {"AbortProtocol 16"}, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        StartRun();
        form->Loader().BtLoadEject->setText(QString::fromLatin1(r.trayCaption));
        // The flag is false in every row, so the button's caption is what separates "tray in" from
        // "tray out". "Eject Tray" means there is a tray inside to bring out.
        form->TrayEjected = false;
        // StartRun and earlier rows leave entries behind; without this, a clean from the previous
        // row would still count as running.
        seq.status.clear();
        if (r.quickClean)
        {
            form->QuickCleanRunning = true;
            form->CurrentProtocol = 15;
            seq.status[15] = 1;
            if (r.maybeCleanRunning)
                seq.status[16] = 1;
        }
        form->AbortWorklist();
        EXPECT_EQ(seq.calls, r.calls);
        EXPECT_EQ(form->WorklistProtocol != 0, r.worklistLeft);
        EXPECT_FALSE(form->QuickCleanRunning);
        EXPECT_EQ(form->CurrentProtocol, 0);
        // The log grows across the rows, so the last entry is the one belonging to this click.
        EXPECT_EQ(seq.log.back(), std::make_pair(int32_t(1), std::string("Abort clicked")));
        if (!r.quickClean) {
            EXPECT_EQ(form->LAutoTitle->text(), QStringLiteral("Worklist Aborted"));
        }
        // The clean rows leave the worklist's handle set. The next StartRun would then request a
        // stop instead of starting.
        form->WorklistProtocol = 0;
    }
}

// One door message, matched exactly including its final line break, is logged in different words.
// The operator sees the library's text unchanged in all rows; the replacement concerns the log
// alone.
TEST_F(DeviceRunTest, TheLoadErrorsAreLoggedAndShownTheDoorTextOfTheFormInItsOwnWords)
{
    struct Row
    {
        const char* text;
        const char* logged;
    };
    const Row rows[] = {
        {"Front door is open. Please close the door and click OK to continue.\n",
         "All task aborted as the tray door was opened"},
        // The same words without their line break are any load error.
        {"Front door is open. Please close the door and click OK to continue.",
         "Front door is open. Please close the door and click OK to continue."},
        {"The tray door was opened.When you click OK, worklist will be halted",
         "The tray door was opened.When you "
         "click OK, worklist will be halted"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.text);
        asked.clear();
        seq.log.clear();
        reg.loadError(Host(), r.text);
        // Comparing the whole log also proves that there is one entry per error, with type 8.
        EXPECT_EQ(seq.log, (std::vector<std::pair<int32_t, std::string>>{{8, r.logged}}));
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(r.text)});
    }
}

// The single page call expected is Clear: the wrong worklist is dropped from the page, neither
// read again nor saved.
TEST_F(DeviceRunTest, AWorklistOfAnotherAssayIsShownAndThePageCleared)
{
    const char* text = "WRONG worklist selected.\n\nPlease select the worklist for SolvanePro assay.";
    page.file = QStringLiteral("/tmp/other.zwl");
    reg.worklistError(Host(), const_cast<char*>(text));
    EXPECT_EQ(asked, QStringList{QString::fromUtf8(text)});
    EXPECT_EQ(page.calls, QStringList{QStringLiteral("Clear")});
}

// The "-Rep 001" suffix is part of the id and must survive in both the loader's and the form's
// field. Running two ids in turn shows that the second replaces the first.
TEST_F(DeviceRunTest, AReplicatesSampleIdIsShownAsTheLibraryGivesIt)
{
    for (const char* id : {"A01-Rep 001", "A01-Rep 002"})
    {
        SCOPED_TRACE(id);
        reg.sampleInfo(Host(), 3, const_cast<char*>(id), 2000, true, 10.f, 1.f);
        EXPECT_EQ(form->ESampleID->text(), QString::fromLatin1(id));
        EXPECT_EQ(form->EditSampleID->text(), QString::fromLatin1(id));
        EXPECT_EQ(form->EditSampleNo->value(), 3);
        EXPECT_EQ(form->LPeakNb->value(), 2000);
        EXPECT_EQ(form->LbSampleNo->text(), QStringLiteral("Current Sample #"));
        EXPECT_TRUE(form->CBFCS->isChecked());
    }
}

// With a path from the command line the callback answers without a file dialog. It opens the file,
// logs the retrieval, reads dataset information and answers 1 on success. An unopened session or a
// non-zero read result gives one message and the answer 0.
TEST_F(DeviceRunTest, TheSettingsFileOfTheCommandLineAnswersTheSettingsQuestion)
{
    struct Row
    {
        const char* what;
        ZarvoHandle session;
        int32_t read;
        int answer;
        QStringList shown;
        bool retrieved;
        // True for the file that cannot be read as well: the entry depends on the session having
        // opened, not on the read having succeeded.
        bool logged;
    };
    const Row rows[] = {
        {"read", 31, 0, 1, {}, true, true},
        {"cannot be opened", 0, 0, 0, {QStringLiteral("Failed to Start")}, false, false},
        {"refused", -1, 0, 0, {QStringLiteral("Failed to Start")}, false, false},
        {"cannot be read", 31, 3, 0, {QStringLiteral("Could not read")}, false, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        asked.clear();
        seq.log.clear();
        seq.calls.clear();
        seq.settingsSession = r.session;
        seq.readResult = r.read;
        // Starts as true so that the failing rows prove the callback resets it.
        form->SettingsRetrieved = true;
        form->SetCommandLineFile(QStringLiteral("/data/plate.PRO.ZST"));
        EXPECT_EQ(reg.settings(Host()), r.answer);
        EXPECT_EQ(asked, r.shown);
        EXPECT_EQ(form->SettingsRetrieved, r.retrieved);
        const bool logged =
            !seq.log.empty() &&
            seq.log.front() ==
                std::make_pair(int32_t(1), std::string("Retrieve settings from file:/data/plate.PRO.ZST"));
        // Sought in calls and not inferred from the answer, because a session that opened but
        // could not be read must be closed too.
        EXPECT_EQ(logged, r.logged);
        // A session that was opened goes back to the library.
        const bool closed =
            std::find(seq.calls.begin(), seq.calls.end(), "CloseFCSSession 31") != seq.calls.end();
        EXPECT_EQ(closed, r.session == 31);
    }
}

// A path of 1023 bytes plus its terminator fills 1024 bytes exactly and is taken. At 1024 bytes
// the terminator has no room, so the path is refused whole; a shortened path would name a
// different file.
TEST_F(DeviceRunTest, AWorklistPathMustFitTheLibrarysBufferWithItsTerminator)
{
    struct Row
    {
        int length;
        bool taken;
    };
    for (const Row r : {Row{1023, true}, Row{1024, false}})
    {
        SCOPED_TRACE(r.length);
        asked.clear();
        page.calls.clear();
        QString path = QStringLiteral("/w/");
        // "/w/" has 3 characters and ".zwl" has 4, so length - 7 fills the rest. For 1023 that is
        // 1016 times x.
        path += QString(r.length - 7, QLatin1Char('x'));
        path += QStringLiteral(".zwl");
        ASSERT_EQ(path.size(), r.length);
        replies = {path};
        char buffer[TADAQFormDevice::kWorklistBufferSize];
        // Filled with a visible character so the terminator at index 1023 must have been written
        // by the callback, and an untouched buffer can be recognised in the refused case.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(reg.worklistFile(Host(), buffer), r.taken);
        if (r.taken)
        {
            // The path's last character sits at index 1022, directly before the terminator, so
            // nothing was cut off.
            EXPECT_EQ(buffer[1022], 'l');
            EXPECT_EQ(buffer[1023], '\0');
            EXPECT_EQ(QString::fromUtf8(buffer), path);
            EXPECT_EQ(page.calls, QStringList{QStringLiteral("Read ") + path});
            EXPECT_EQ(form->WorklistFileName, path);
        }
        else
        {
            // Question 0 is the file dialog itself and 1 the refusal. value(1) gives an empty
            // string if the second was not asked.
            EXPECT_EQ(asked.value(1), QStringLiteral("The worklist file path is too long."));
            EXPECT_EQ(buffer[0], '#'); // nothing cut into the buffer
            EXPECT_TRUE(page.calls.isEmpty());
        }
    }
}

// Types 1, 2, 3 and 5 put a label in front of the text; the others tried here, 9 among them, leave
// it as it is. The callback carries no host, so the line reaches the log without the form being
// named.
TEST_F(DeviceRunTest, TheWorklistLogTypesGoToTheEventLogByKind)
{
    const std::pair<int, const char*> rows[] = {
        {1, "*** ERROR: clogged"},
        {2, "*** WARNING: clogged"},
        {3, "*** MESSAGE: clogged"},
        {4, "clogged"},
        {5, "*** DEBUG: clogged"},
        {6, "clogged"},
        {9, "clogged"},
    };
    for (const auto& [type, line] : rows)
    {
        SCOPED_TRACE(type);
        common->EventLog().Clear();
        reg.logMessage(type, "clogged");
        EXPECT_EQ(common->EventLog(), QStringList{QString::fromLatin1(line)});
    }
}

// The load button callback sets caption and flag together: 1 means the tray is out and can be
// loaded, 0 means it is in and can be ejected. AbortWorklist relies on that caption.
TEST_F(DeviceRunTest, TheTraysStatesComeFromTheLoadDriversCallbacks)
{
    TAutoLoader& loader = form->Loader();
    reg.loadButton(Host(), 1);
    EXPECT_EQ(loader.BtLoadEject->text(), QStringLiteral("Load Tray"));
    EXPECT_TRUE(form->TrayEjected);
    EXPECT_TRUE(loader.BtStartStop->isEnabled()); // a worklist may start with the tray out
    reg.loadButton(Host(), 0);
    EXPECT_EQ(loader.BtLoadEject->text(), QStringLiteral("Eject Tray"));
    EXPECT_FALSE(form->TrayEjected);

    // While the tray moves, neither a second tray command nor a start may be given, so both
    // buttons are disabled. This callback has no host argument.
    reg.buttonState(true);
    EXPECT_TRUE(form->TrayMoving);
    EXPECT_FALSE(loader.BtLoadEject->isEnabled());
    EXPECT_FALSE(loader.BtStartStop->isEnabled());
    reg.buttonState(false);
    EXPECT_FALSE(form->TrayMoving);
    EXPECT_TRUE(loader.BtLoadEject->isEnabled());

    reg.trayStatus(Host(), "Loading Tray");
    EXPECT_EQ(common->EventLog().last(), QStringLiteral("Loading Tray"));
}

// The callbacks share one signature: true with a position, or false with both outputs set to 0. In
// these rows tube w1 comes back as row 0, column 11, and w4 as row 0, column 14.
TEST_F(DeviceRunTest, TheContainerQuestionsAnswerTheOperatorsChoiceOrZeroes)
{
    struct Row
    {
        const char* what;
        // A pointer to a member, not the callback's value. It is resolved against reg when the row
        // runs, so the table does not depend on what was registered when it was built.
        ZarvoWellSelectionCallback Registered::*callback;
        const char* text;
        const char* reply;
        bool chosen;
        long row, column;
        // Null where the title must keep what it showed before, as for a cancelled backflush. The
        // adjust and tube questions change the title even when cancelled.
        const char* phase;
    };
    // The frame's preset is OK at once for the wash places; a well question has no preset to take.
    const Row rows[] = {
        {"backflush, w1 kept", &Registered::backflushWell,
         "Click a different well or tube to use for Backflush if you do not want to use Tube w1.", "&OK",
         true, 0, 11, "Loading Backflush Tube..."},
        {"quick clean, w4 kept", &Registered::quickCleanWell,
         "Click a different well or tube to use for Quick Clean if you do not want to use Tube w4.", "&OK",
         true, 0, 14, "Loading Quick Clean Tube..."},
        {"backflush cancelled", &Registered::backflushWell,
         "Click a different well or tube to use for Backflush if you do not want to use Tube w1.", "Cancel",
         false, 0, 0, nullptr},
        {"adjust well cancelled", &Registered::traySelection,
         "Click a well or tube to use for Adjust Settings.", "Cancel", false, 0, 0, "Adjusting Settings"},
        {"check tubes cancelled", &Registered::checkTubes,
         "Place DI water in tubes  w5, w4 and w2 and empty tubes in w6 and w3.  Select a tube/well for "
         "Merivolta "
         "Beads.",
         "Cancel", false, 0, 0, "Ready to Start"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        asked.clear();
        form->LAutoTitle->setText(QStringLiteral("before"));
        replies = {QString::fromLatin1(r.reply)};
        // Neither 0 nor an expected position, so both the kept tube and the zeroes of a cancel
        // must have been written by the callback.
        long row = 9, column = 9;
        EXPECT_EQ((reg.*r.callback)(Host(), &row, &column), r.chosen);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(column, r.column);
        EXPECT_EQ(asked, QStringList{QString::fromLatin1(r.text)});
        EXPECT_EQ(form->LAutoTitle->text(),
                  r.phase ? QString::fromLatin1(r.phase) : QStringLiteral("before"));
    }
}

// Answering "run1" gives the data file run1.PRO.FCS and, because the page has no file yet, saves
// its worklist as run1.PRO.zwl in the same folder. The form remembers that path as its default
// worklist name.
TEST_F(DeviceRunTest, ANewSessionSavesThePagesWorklistBesideTheDataFile)
{
    QTemporaryDir dir;
    auto& t = TZarvoCore::Instance().Table();
    (void)t;
    // New Data Set answered with a name in the folder; the library opens it.
    replies = {dir.filePath(QStringLiteral("run1"))};
    intptr_t session = 0, csv = 0;
    const bool open = reg.newSession(Host(), &session, &csv);
    ASSERT_TRUE(open);
    EXPECT_EQ(session, form->SessionHandle);
    EXPECT_EQ(csv, form->CSVHandle);
    EXPECT_NE(session, 0);
    EXPECT_TRUE(form->DataFileName.endsWith(QStringLiteral("run1.PRO.FCS")));
    EXPECT_EQ(page.calls,
              QStringList{QStringLiteral("SaveAs ") + dir.filePath(QStringLiteral("run1.PRO.zwl"))});
    EXPECT_EQ(form->DefaultWorklistFileName, dir.filePath(QStringLiteral("run1.PRO.zwl")));
    EXPECT_FALSE(form->BtnAcqAnalysis->isEnabled());
    // Closes the first session before the second is opened.
    form->CloseDataFiles(QString(), false);

    // A worklist that has its file keeps it.
    page.calls.clear();
    // Stands for a worklist that was read from or saved to its own file. The new session must then
    // make no SaveAs call.
    page.file = QStringLiteral("/keep/plate.zwl");
    replies = {dir.filePath(QStringLiteral("run2"))};
    ASSERT_TRUE(reg.newSession(Host(), &session, &csv));
    EXPECT_TRUE(page.calls.isEmpty());
    // The temporary folder is a local and is removed when the test body ends, before TearDown
    // destroys the form. The files in it have to be closed by then.
    form->CloseDataFiles(QString(), false);
}

// The device form hosts the worklist page its policy makes and answers the page's Print with its own report,
// printed through the dialog seam into a PDF file.
TEST(DeviceFormHost, ThePagesPrintGoesThroughTheFormsReportToPaper)
{
    ASSERT_NE(Engine(), 0);
    QTemporaryDir dir;
    TVersionInfo info;
    TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
    TADAQFormDevice form;
    form.EngineHandle = Engine();
    IWorklistPage* page = DeviceFormParts().MakeWorklistPage(form, form.PAppClient);
    ASSERT_NE(page, nullptr);
    form.WorklistPage = page;
    // Gives null if the page's widget is of another class, which the assertion below turns into a
    // clean stop.
    auto* panel = qobject_cast<TPanelTrovlane*>(page->Widget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("PanelTrovlane"));
    // Marks wells 1 to 3 of plate row 1, which the report names "Well (A, 1)" to "Well (A, 3)".
    // Row 0 holds the tubes, so column 2 there is printed as "Tube 02".
    for (int column = 1; column <= 3; ++column)
        panel->Worklist().Plate->GetWell(1, column)->Acquire = true;
    panel->Worklist().Plate->GetWell(0, 2)->Acquire = true;

    QStringList titles;
    int printed = 0;
    for (const char* name : {"first.pdf", "second.pdf"})
    {
        const QString pdf = dir.filePath(QString::fromLatin1(name));
        // Scoped to one pass, so each print has its own handler and its own path. Returning 1 with
        // the answer filled in accepts the dialog.
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                titles << request.title;
                request.answer = pdf;
                return 1;
            });
        // Unchecked so that the click prints; with the preview on, the page would ask for a
        // preview instead.
        panel->btpreview->setChecked(false);
        panel->btprint->click();
        ASSERT_TRUE(QFile::exists(pdf)) << name;
        QProcess text;
        // Needs the pdftotext program on the search path. -layout keeps the columns of the report
        // in place, and the final dash sends the text to standard output.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("Worklist File Name: Temp file"))) << out.toStdString();
        for (const char* row : {"Tube 02", "Well (A, 1)", "Well (A, 2)", "Well (A, 3)"})
            EXPECT_EQ(out.count(QString::fromLatin1(row)), 1) << row;
        EXPECT_TRUE(out.contains(QStringLiteral("Page 1")));
        ++printed;
        if (printed == 1)
        {
            // The first page as the operator holds it.
            const QString folder = QStringLiteral(ZARVO_SCREENS_DIR "/framework");
            QDir().mkpath(folder);
            QProcess picture;
            // Makes a picture for people to look at; its outcome is not checked, so a missing
            // pdftoppm does not fail the test. -singlefile writes one page without a page number
            // in the name.
            picture.start(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-singlefile"), pdf,
                           folder + QStringLiteral("/device-worklist-report")});
            picture.waitForFinished(30000);
        }
    }
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(titles.size(), 2); // the print dialog alone, each time
}

// Raising the callbacks directly is enough to test the form's side of them. They count as the
// operator pressing Next, down to the log line, and so step CurrentProtocol, here 41.
TEST_F(DeviceRunTest, TheReplicateCallbacksTheBuildsNeverRaiseStillReachTheForm)
{
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoProtocol_NextStep = [](ZarvoHandle protocol)
    {
        seq.calls.push_back("NextStep " + std::to_string(protocol));
        return int32_t(0);
    };
    // 31 and 32: the next step of the sampling protocol, as the operator's Next.
    for (ZarvoPrepareForNextReplicateCallback next : {reg.prepareReplicate, reg.startingReplicate})
    {
        seq.calls.clear();
        common->EventLog().Clear();
        form->CurrentProtocol = 41;
        next(Host());
        EXPECT_EQ(seq.calls, std::vector<std::string>{"NextStep 41"});
        EXPECT_TRUE(
            common->EventLog().join(QLatin1Char('\n')).contains(QStringLiteral("Next Step button Clicked")));
    }
    // 17: the run ends; an empty phase text becomes the replicates' own, another stays.
    struct Row
    {
        const char* before;
        const char* after;
    };
    for (const Row r : {Row{"", "Replicates Run Completed"}, Row{"Worklist Stopped", "Worklist Stopped"}})
    {
        SCOPED_TRACE(r.before);
        // Both handles are set so that the zeroes below show the callback ended the worklist and
        // the sampling protocol together.
        form->WorklistProtocol = 21;
        form->CurrentProtocol = 41;
        form->PhaseAfterRun = QString::fromLatin1(r.before);
        reg.replicatesEnded(Host());
        EXPECT_EQ(form->WorklistProtocol, 0);
        EXPECT_EQ(form->CurrentProtocol, 0);
        EXPECT_EQ(form->LAutoTitle->text(), QString::fromLatin1(r.after));
    }
}

// The counterpart to the accepted pause: the request reaches the library, but its false answer
// leaves the caption and the button as they were and writes no log entry.
TEST_F(DeviceRunTest, APauseTheLibraryRefusesChangesNothingAndTheEjectedTrayWarningIsShown)
{
    StartRun();
    seq.pauseAccepted = false;
    seq.log.clear();
    form->Loader().BtPauseResume->setText(QStringLiteral("Pause"));
    // Brings the button's enabled state in line with the run before the click, so the check below
    // compares with a button that was ready to use.
    form->UpdateLoaderButtons();
    form->PauseResumeWorklist();
    EXPECT_EQ(seq.calls, std::vector<std::string>{"PauseSequencerProtocol"});
    EXPECT_TRUE(seq.log.empty());
    EXPECT_EQ(form->Loader().BtPauseResume->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(form->Loader().BtPauseResume->isEnabled());

    reg.ejectedTray();
    // The list holds this one warning, which also shows that neither the start nor the refused
    // pause asked anything.
    EXPECT_EQ(asked,
              QStringList{QStringLiteral("Warning: The tray will now be loaded. Please make sure it is "
                                         "unobstructed.")});
}

// The library may call the sample's start and end back before any status tick sees it acquire (a loaded
// machine, a short sample): the end still draws and counts what was acquired.
TEST_F(DeviceRunTest, ASampleThatEndsBeforeAStatusTickIsStillDrawnAndCounted)
{
    // Static so that the replacement function below can read it without capturing. The assignment
    // on the next line is needed because a static is initialised once per process, and the test
    // may be repeated.
    static float volume = 0.0f;
    volume = 0.0f;
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return volume; };
    StartRun();
    // The field is eight characters wide with two decimals, hence the four leading spaces in "
    // 0.00".
    reg.startSampling(Host(), 41);
    EXPECT_EQ(form->LVolume->text(), QStringLiteral("    0.00"));
    // The volume changes without the test running an event loop before the end is raised, so no
    // timer tick of its own can draw it. The 1.75 in the field must come from the completion
    // callback.
    volume = 1.75f;
    reg.samplingComplete(Host());
    // The end also stops the refresh timer, so the final value is not drawn over afterwards.
    EXPECT_FALSE(form->RefreshTimer->isActive());
    EXPECT_EQ(form->LVolume->text(), QStringLiteral("    1.75"));
}
