// The start of a module program through the core seam (replaced table entries that write down each call)
// and the dialog seam (every message written down and answered).
#include "app/TModuleStart.h"
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoSingleApplication.h"
#include "platform/ZarvoSystem.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace
{
// Distinct non-zero handles, so that a written call shows by its number which driver it was made
// on: 101 is the plate driver, 202 the detached one. Zero is left for a factory that refuses.
constexpr ZarvoHandle kPlate = 101;
constexpr ZarvoHandle kDetached = 202;

struct TFakeCore
{
    // Kept in the order the calls arrive, with handles and arguments in the text, so one list
    // comparison checks order and arguments together.
    QStringList calls;
    uint16_t version[4] = {2, 2, 1, 4};
    bool otherAssay = false; // another holder of the application id
    ZarvoHandle plate = kPlate;
    ZarvoHandle detached = kDetached;
    std::map<ZarvoHandle, bool> canConnect{{kPlate, false}, {kDetached, true}};
    std::map<ZarvoHandle, int32_t> connect{{kPlate, 0}, {kDetached, 0}};
};
// The table holds plain function pointers, which cannot carry a fixture with them, so the fakes
// find their state through this pointer. It has to be set for as long as the fakes are in the
// table.
TFakeCore* gFake = nullptr;

QString H(ZarvoHandle d)
{
    return QString::number(d);
}

// Dereferences gFake without a check, so it may run only between SetUp and TearDown.
void Call(const QString& text)
{
    gFake->calls << text;
}

// Gives the four version parts in order and writes down no call, so a version query does not show
// in the call lists. With version[3] set to 3 it reports 2.2.1.3.
int32_t FakeVersion(uint16_t* a, uint16_t* b, uint16_t* c, uint16_t* d)
{
    *a = gFake->version[0];
    *b = gFake->version[1];
    *c = gFake->version[2];
    *d = gFake->version[3];
    return 0;
}

intptr_t FakeCreateQtApplication(const char*)
{
    Call(QStringLiteral("CreateQtApplication"));
    // As the library does it: the id's single-instance object.
    CZarvoSingleApplication single(QString::fromLatin1(kZarvoApplicationId));
    // The object lives for this call only. The answer is -1 when someone else already holds the
    // id, which is how a case with otherAssay set makes the start refuse.
    return single.isRunning() ? -1 : 1;
}

ZarvoHandle FakePlate()
{
    // Written down before the handle is returned, so a factory that refuses with 0 still shows in
    // the list as asked.
    Call(QStringLiteral("CreateZarvoInstrumentDriverTivan96"));
    return gFake->plate;
}

ZarvoHandle FakeDetached()
{
    Call(QStringLiteral("CreateZarvoInstrumentDriverDetached"));
    return gFake->detached;
}

bool FakeCanConnect(ZarvoHandle d)
{
    Call(QStringLiteral("ZarvoInstrumentDriverTivan_CanConnect(%1)").arg(H(d)));
    // The subscript answers false for a handle that is not in the map, and adds it. The two known
    // handles are there from the start.
    return gFake->canConnect[d];
}

int32_t FakeConnect(ZarvoHandle d)
{
    Call(QStringLiteral("ZarvoInstrumentDriverTivan_Connect(%1)").arg(H(d)));
    // Zero means connected. A case puts another number here, such as 3 for the detached driver, to
    // have the connection refused.
    return gFake->connect[d];
}

int32_t FakeInitialize(ZarvoHandle d)
{
    Call(QStringLiteral("ZarvoInstrumentDriverTivan_Initialize(%1)").arg(H(d)));
    return 0;
}

int32_t FakeShutdown(ZarvoHandle d)
{
    // Shutdown and destruction are written down as separate calls, so a test can check that the
    // one comes before the other.
    Call(QStringLiteral("ZarvoInstrumentDriverTivan_Shutdown(%1)").arg(H(d)));
    return 0;
}

void FakeDestroy(ZarvoHandle d)
{
    Call(QStringLiteral("DestroyZarvoInstrumentDriverTivan(%1)").arg(H(d)));
}

void FakeEnableSelection(ZarvoHandle d, bool on)
{
    // The flag is written as 1 or 0, so switching the selection on for the detached driver reads
    // "EnableRAWDataFileSelection(202, 1)".
    Call(QStringLiteral("EnableRAWDataFileSelection(%1, %2)").arg(H(d)).arg(int(on)));
}

void FakeChannels(ZarvoHandle d, int32_t n)
{
    Call(QStringLiteral("SetNumChannelsSupported(%1, %2)").arg(H(d)).arg(n));
}

void FakeSideScatter(ZarvoHandle d, bool on)
{
    Call(QStringLiteral("SetSideScatterState(%1, %2)").arg(H(d)).arg(int(on)));
}

// Drops the callback and writes nothing down, so the registration does not appear in the lists the
// tests compare.
void FakeRegisterRaw(ZarvoGetRAWFileNameCallback) {}

// Runs the real StartModule against the faked table entries, with a temporary root folder and a
// handler that answers the dialogs. Afterwards a test looks at the fake's calls, the messages and
// the start trace.
struct StartTest : ::testing::Test
{
    // gFake points at this member. A test resets it by assigning a new TFakeCore to it, which
    // leaves the pointer valid.
    TFakeCore fake;
    // A copy of the whole table, so TearDown puts every entry back with one assignment, whichever
    // ones were replaced.
    TZarvoCore::Functions saved;
    QTemporaryDir root;
    // Read while the fixture is constructed, which is before SetUp overwrites the variable.
    QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    QStringList messages;
    QStringList logAtMessage; // the event log when the last message was shown
    std::unique_ptr<TScopedDialogHandler> handler;
    bool windowMade = false;

    void SetUp() override
    {
        gFake = &fake;
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        qunsetenv("ZARVO_SIM_PLATE");
        // Comes before the copy is taken, so that the saved table holds the resolved entries.
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        // A reference, so the assignments below change the shared table itself. Entries not named
        // here keep their resolved functions.
        auto& t = TZarvoCore::Instance().Table();
        t.GetZarvoDLLVersion = &FakeVersion;
        t.CreateQtApplication = &FakeCreateQtApplication;
        t.CreateZarvoInstrumentDriverTivan96 = &FakePlate;
        t.CreateZarvoInstrumentDriverDetached = &FakeDetached;
        t.ZarvoInstrumentDriverTivan_CanConnect = &FakeCanConnect;
        t.ZarvoInstrumentDriverTivan_Connect = &FakeConnect;
        t.ZarvoInstrumentDriverTivan_Initialize = &FakeInitialize;
        t.ZarvoInstrumentDriverTivan_Shutdown = &FakeShutdown;
        t.DestroyZarvoInstrumentDriverTivan = &FakeDestroy;
        t.ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection = &FakeEnableSelection;
        t.ZarvoInstrumentDriver_SetNumChannelsSupported = &FakeChannels;
        t.ZarvoInstrumentDriver_SetSideScatterState = &FakeSideScatter;
        t.ZarvoRunDriver_RegisterGetRAWFileNameCallback = &FakeRegisterRaw;
        // Stands in for the user: each request is noted and answered at once, so no dialog holds
        // up the test. The handler captures the fixture, so it must not outlive it.
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                messages << request.text;
                // The log is copied while the message shows, because the common module is freed
                // before StartModule returns. There may be no common module yet; logAtMessage then
                // keeps its former value, which is why a test with several cases clears it.
                if (TACommonZarvo* common = TACommonZarvo::Instance())
                    logAtMessage = common->EventLog();
                return 1;
            });
    }

    void TearDown() override
    {
        // The handler goes first, then the saved table returns, and gFake is cleared last, when
        // the table no longer leads to the fakes.
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
        qputenv("ZARVO_ROOT", oldRoot);
        gFake = nullptr;
    }

    // Writes the demo setting to the machine settings file. The local QSettings object stores its
    // change when it is destroyed, so the value is in the file before the start that follows. An
    // empty value is written as well, and so replaces the one an earlier case left in the same
    // root.
    void AllowDemo(const QString& value)
    {
        QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        machine.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"), value);
    }

    QString noDriverMessage; // the program's own, when a case gives one

    // Runs one program from start to end with the given switches and returns StartModule's result.
    // Tests that need another window function or another set of switches build their own
    // TModuleProgram.
    int Start(const QStringList& switches)
    {
        TModuleProgram program;
        program.title = QStringLiteral("Zarvo SolvanePro");
        program.noDriverMessage = noDriverMessage;
        program.libraryFile = QStringLiteral("libZarvoSolvanePro.so");
        // The same numbers as the fake's default version, so the version check passes unless a
        // case changes the fake.
        const uint16_t wanted[4] = {2, 2, 1, 4};
        std::copy(wanted, wanted + 4, program.libraryVersion);
        program.createWindow = [this](TACommonZarvo&)
        {
            windowMade = true;
            auto* window = new QWidget;
            // The timer fires once the event loop runs, and closing the window lets the program
            // end by itself. Without it a successful start would go on waiting for a user.
            QTimer::singleShot(0, window, &QWidget::close);
            return window;
        };
        QList<QByteArray> args{QByteArrayLiteral("ZarvoFrameworkTest")};
        for (const QString& s : switches)
            args << s.toLocal8Bit();
        // These pointers lead into the byte arrays of args, so they are taken after the list is
        // complete, and args has to live until StartModule returns.
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        // The closing null pointer is not counted: with the one switch "-demo" the count passed is
        // 2 and argv holds three pointers.
        argv.push_back(nullptr);
        return StartModule(program, int(args.size()), argv.data());
    }

    // The calls from the plate driver's creation on.
    QStringList DriverCalls() const
    {
        // Looks for the exact text of the plate driver's creation and drops what came before it,
        // CreateQtApplication among it. If the plate driver was not asked for, the list is empty.
        const qsizetype at = fake.calls.indexOf(QStringLiteral("CreateZarvoInstrumentDriverTivan96"));
        return at < 0 ? QStringList() : fake.calls.mid(at);
    }
};
} // namespace

// Each case spoils one condition of an otherwise good start, then checks the message, the log at
// that moment, how far the start got, and that no window or driver handle is left.
TEST_F(StartTest, ARefusedStartShowsOneMessageAndCreatesNoAssayWindow)
{
    const QString oneAssay =
        QStringLiteral("An assay is already running. You cannot run more than one assay at a time.");
    // The last two fields have defaults, so a row that expects no logged error and brings no text
    // of its own can leave them out.
    struct Case
    {
        const char* name;
        std::function<void(TFakeCore&)> arrange;
        QString message;
        bool qtApplicationAsked;
        QString loggedError = {}; // the event log's last line when the message shows, if an error is due
        QString programMessage = {}; // the program's own text for a driver that cannot be made
    };
    const Case cases[] = {
        {"library 2.2.1.3", [](TFakeCore& f) { f.version[3] = 3; },
         QStringLiteral("Please use libZarvoSolvanePro.so version 2.2.1.4 with this executable."), false},
        {"library 2.2.2.4", [](TFakeCore& f) { f.version[2] = 2; },
         QStringLiteral("Please use libZarvoSolvanePro.so version 2.2.1.4 with this executable."), false},
        {"another assay program", [](TFakeCore& f) { f.otherAssay = true; }, oneAssay, true},
        {"a refusing factory, the marker free", [](TFakeCore& f) { f.plate = 0; },
         QStringLiteral("The instrument driver could not be started."), true,
         QStringLiteral("*** ERROR: The instrument driver could not be started.")},
        {"a refusing factory, the program's own text", [](TFakeCore& f) { f.plate = 0; },
         QStringLiteral("Unable to run this assay"), true,
         QStringLiteral("*** ERROR: The instrument driver could not be started."),
         QStringLiteral("Unable to run this assay")},
        {"another assay program, the program's own text kept for its own case", [](TFakeCore& f) { f.otherAssay = true; },
         oneAssay, true, {}, QStringLiteral("Unable to run this assay")},
        {"the detached driver refusing to connect", [](TFakeCore& f) { f.connect[kDetached] = 3; },
         QStringLiteral("Error trying to connect to instrument."), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes what the case before arranged, such as a changed version or a zero handle. The
        // lists are cleared too, since Start adds to them.
        fake = TFakeCore();
        messages.clear();
        logAtMessage.clear();
        windowMade = false;
        noDriverMessage = c.programMessage;
        c.arrange(fake);
        // Declared outside the condition, so that the id stays held during the whole of Start.
        std::unique_ptr<CZarvoSingleApplication> holder;
        if (fake.otherAssay)
        {
            // Taken before the start, so the object that FakeCreateQtApplication makes finds the
            // id in use and the fake returns -1.
            holder = std::make_unique<CZarvoSingleApplication>(QString::fromLatin1(kZarvoApplicationId));
            ASSERT_FALSE(holder->isRunning()); // this one now holds the id
        }
        EXPECT_NE(Start({}), 0);
        // The refusing detached driver comes after the analysis-only message; nothing follows its own.
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last(), c.message);
        // Where an error is due it must be the newest log line at the time of the message. In the
        // other cases no line of the log may carry the error mark.
        if (!c.loggedError.isEmpty())
        {
            ASSERT_FALSE(logAtMessage.isEmpty());
            EXPECT_EQ(logAtMessage.last(), c.loggedError);
        }
        else
            EXPECT_FALSE(logAtMessage.join(QLatin1Char('|')).contains(QLatin1String("*** ERROR:")))
                << logAtMessage.join(QLatin1Char('|')).toStdString();
        // The refused detached driver is left out here: the fresh fake's plate driver does not
        // answer, so the analysis-only message has come first and there are two.
        if (c.message != QStringLiteral("Error trying to connect to instrument.")) {
            EXPECT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
        }
        // A wrong library version ends the start before CreateQtApplication is asked. The other
        // refusals come after it.
        EXPECT_EQ(fake.calls.contains(QStringLiteral("CreateQtApplication")), c.qtApplicationAsked);
        EXPECT_FALSE(windowMade);
        EXPECT_FALSE(ModuleStartTrace().contains(QStringLiteral("create QWidget")));
        EXPECT_EQ(InstrumentDriver(), 0);
        // Another assay has to be noticed before the plate driver's factory is called at all.
        if (fake.otherAssay) {
            EXPECT_FALSE(fake.calls.contains(QStringLiteral("CreateZarvoInstrumentDriverTivan96")));
        }
    }
}

// The factory returns 0 in both halves. Only the holder of the marker differs, and that alone
// decides which message is shown.
TEST_F(StartTest, ARefusingFactoryIsTheOneAssayCaseOnlyWhenAnotherProcessHoldsTheMarker)
{
    fake.plate = 0;
    const QString oneAssay =
        QStringLiteral("An assay is already running. You cannot run more than one assay at a time.");
    {
        // This process's library keeps the marker when it started and made no driver: not another assay.
        CZarvoInstanceMarker own(QStringLiteral("mumlpyeq01"));
        // The enclosing block ends this marker's life before the other process asks for the lock.
        ASSERT_TRUE(own.Acquire());
        EXPECT_NE(Start({}), 0);
        EXPECT_EQ(messages, QStringList{QStringLiteral("The instrument driver could not be started.")});
    }
    // Another process holds it.
    const QString path = ZarvoIpc::RuntimeFolder() + QStringLiteral("/") +
                         ZarvoIpc::Key(QStringLiteral("mumlpyeq01")) + QStringLiteral(".lock");
    QProcess other;
    // The flock command runs the shell line with the lock held. The echoed word tells that the
    // lock is taken, and the read keeps the shell, and so the lock, until its input closes.
    other.start(QStringLiteral("flock"),
                {path, QStringLiteral("-c"), QStringLiteral("echo held; read line")});
    // Start must not run before the word has come, or it could look at the marker while it is
    // still free.
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("held"));
    // Both lists grow from one start to the next. Without clearing, the first half's message would
    // be in the comparison below.
    messages.clear();
    fake.calls.clear();
    EXPECT_NE(Start({}), 0);
    EXPECT_EQ(messages, QStringList{oneAssay});
    EXPECT_FALSE(windowMade);
    // Ends the shell's read, so the process finishes and lets go of the lock. The wait keeps it
    // from still running when the QProcess object is destroyed.
    other.closeWriteChannel();
    other.waitForFinished(10000);
}

// A good start with the plate driver answering. The trace gives the order of creation and of
// freeing, in which THard goes before TACommonZarvo.
TEST_F(StartTest, FormsAreCreatedInOrderAndTheDriverIsShutDownBeforeTheCommonModuleGoes)
{
    fake.canConnect[kPlate] = true; // the instrument answers
    EXPECT_EQ(Start({}), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ModuleStartTrace(),
              (QStringList{QStringLiteral("create TACommonZarvo"), QStringLiteral("create TALogo"),
                           QStringLiteral("create TAZarvoMsg"), QStringLiteral("create TAZarvoWaitMsg"),
                           QStringLiteral("create THard"), QStringLiteral("create QWidget"),
                           QStringLiteral("free main window"), QStringLiteral("free THard"),
                           QStringLiteral("free TACommonZarvo")}));
    // The last two calls must be the shutdown and then the destruction of handle 101, with no
    // driver call after them.
    EXPECT_EQ(fake.calls.mid(fake.calls.size() - 2),
              (QStringList{QStringLiteral("ZarvoInstrumentDriverTivan_Shutdown(101)"),
                           QStringLiteral("DestroyZarvoInstrumentDriverTivan(101)")}));
    EXPECT_EQ(InstrumentDriver(), 0);
    EXPECT_EQ(ModuleSplash(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Each row starts a program with its switches and compares one kind of driver call, leaving the
// others out so that they do not crowd the expectation.
TEST_F(StartTest, TheSwitchesReachTheDriver)
{
    const QString analysisOnly = QStringLiteral(
        "The instrument appears to be either off or not connected. You can run in Analysis mode only.");
    struct Case
    {
        const char* name;
        QStringList switches;
        bool connected;
        QString demoSetting;  // empty: none
        QStringList expected; // the calls of this kind, in order
        QString kinds;        // which calls to look at: a regular expression
        QStringList messages;
    };
    const QString channels = QStringLiteral("SetNumChannels");
    // Without a switch the count set is 8; "4" and "3" go through as given, while for 7 and 9 no
    // count is set at all. The switch name may be in capitals, but the demo setting must read
    // exactly "Allowed". In demo mode the plate driver 101 is made, shut down and destroyed before
    // the detached 202 is created, and no analysis-only message appears.
    const Case cases[] = {
        {"no switch, instrument absent",
         {},
         false,
         {},
         {QStringLiteral("SetNumChannelsSupported(202, 8)")},
         channels,
         {analysisOnly}},
        {"-channels 4",
         {QStringLiteral("-channels"), QStringLiteral("4")},
         false,
         {},
         {QStringLiteral("SetNumChannelsSupported(202, 4)")},
         channels,
         {analysisOnly}},
        {"-CHANNELS 4",
         {QStringLiteral("-CHANNELS"), QStringLiteral("4")},
         false,
         {},
         {QStringLiteral("SetNumChannelsSupported(202, 4)")},
         channels,
         {analysisOnly}},
        {"-channels 3, connected",
         {QStringLiteral("-channels"), QStringLiteral("3")},
         true,
         {},
         {QStringLiteral("SetNumChannelsSupported(101, 3)")},
         channels,
         {}},
        {"-channels 7", {QStringLiteral("-channels"), QStringLiteral("7")}, true, {}, {}, channels, {}},
        {"-channels 9", {QStringLiteral("-channels"), QStringLiteral("9")}, true, {}, {}, channels, {}},
        {"-NOSSC",
         {QStringLiteral("-NOSSC")},
         true,
         {},
         {QStringLiteral("SetSideScatterState(101, 0)")},
         QStringLiteral("SideScatter"),
         {}},
        {"demo allowed, -demo",
         {QStringLiteral("-demo")},
         false,
         QStringLiteral("Allowed"),
         {QStringLiteral("CreateZarvoInstrumentDriverTivan96"),
          QStringLiteral("ZarvoInstrumentDriverTivan_Shutdown(101)"),
          QStringLiteral("DestroyZarvoInstrumentDriverTivan(101)"),
          QStringLiteral("CreateZarvoInstrumentDriverDetached"),
          QStringLiteral("EnableRAWDataFileSelection(202, 1)"),
          QStringLiteral("SetNumChannelsSupported(202, 8)"),
          QStringLiteral("ZarvoInstrumentDriverTivan_Shutdown(202)"),
          QStringLiteral("DestroyZarvoInstrumentDriverTivan(202)")},
         QStringLiteral("Create|Shutdown|Destroy|EnableRAW|SetNumChannels"),
         {}},
        {"demo \"allowed\", -demo",
         {QStringLiteral("-demo")},
         false,
         QStringLiteral("allowed"),
         {QStringLiteral("EnableRAWDataFileSelection(202, 0)")},
         QStringLiteral("EnableRAW"),
         {analysisOnly}},
        {"demo allowed, no -demo",
         {},
         false,
         QStringLiteral("Allowed"),
         {QStringLiteral("EnableRAWDataFileSelection(202, 0)")},
         QStringLiteral("EnableRAW"),
         {analysisOnly}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fake = TFakeCore();
        fake.canConnect[kPlate] = c.connected;
        messages.clear();
        // Written for each case, also with an empty value, because the cases share one settings
        // file.
        AllowDemo(c.demoSetting);
        EXPECT_EQ(Start(c.switches), 0);
        // The expression may match anywhere in a call. "Create" would match CreateQtApplication
        // too, but DriverCalls has already cut that off.
        const QStringList seen = DriverCalls().filter(QRegularExpression(c.kinds));
        EXPECT_EQ(seen, c.expected) << seen.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages, c.messages) << messages.join(QLatin1Char('|')).toStdString();
    }
}

// The switch is given, but the program does not list it among its own, so the count must stay as
// if it were absent.
TEST_F(StartTest, AProgramWithoutTheChannelsSwitchIgnoresIt)
{
    TModuleProgram program;
    // The default list holds the switch; only this one is taken out. Start gives no way to change
    // the list, so the program is built here.
    program.switches.removeAll(QStringLiteral("-channels"));
    program.title = QStringLiteral("Zarvo SolvanePro");
    program.libraryFile = QStringLiteral("libZarvoSolvanePro.so");
    const uint16_t wanted[4] = {2, 2, 1, 4};
    std::copy(wanted, wanted + 4, program.libraryVersion);
    program.createWindow = [](TACommonZarvo&)
    {
        auto* window = new QWidget;
        QTimer::singleShot(0, window, &QWidget::close);
        return window;
    };
    // Named buffers, because argv points into them until StartModule returns. The count of 3
    // leaves out the closing null.
    QByteArray a0("p"), a1("-channels"), a2("4");
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    EXPECT_EQ(StartModule(program, 3, argv), 0);
    // Had the 4 been read, this would say "(202, 4)"; 8 is the count set without the switch.
    EXPECT_EQ(DriverCalls().filter(QStringLiteral("SetNumChannels")),
              QStringList{QStringLiteral("SetNumChannelsSupported(202, 8)")});
}

TEST_F(StartTest, ASecondCopyOfTheProgramEndsAfterNamingIt)
{
    // The first copy, by the title; it takes no message here, so the second waits its time out.
    CZarvoSingleApplication first(QStringLiteral("Zarvo SolvanePro"));
    // Makes sure that this copy holds the title. Otherwise the start below would not be the second
    // one.
    ASSERT_FALSE(first.isRunning());
    EXPECT_NE(Start({}), 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Zarvo SolvanePro is already running.")});
    // The second copy has to end before it touches the instrument, which the first copy may be
    // using.
    EXPECT_FALSE(fake.calls.contains(QStringLiteral("CreateZarvoInstrumentDriverTivan96")));
    EXPECT_FALSE(windowMade);
}

// The window function throws after the cursor, splash and driver are in place, so the checks after
// it show what is undone while the exception passes through StartModule.
TEST_F(StartTest, AnExceptionStillRestoresTheCursorAndFreesTheSplashAndTheDriver)
{
    TModuleProgram program;
    program.title = QStringLiteral("Zarvo SolvanePro");
    program.libraryFile = QStringLiteral("libZarvoSolvanePro.so");
    const uint16_t wanted[4] = {2, 2, 1, 4};
    std::copy(wanted, wanted + 4, program.libraryVersion);
    // The return type is spelled out because a body that only throws would be taken as returning
    // void, which does not fit the function's pointer result.
    program.createWindow = [](TACommonZarvo&) -> QWidget* { throw std::runtime_error("no window"); };
    // With the plate driver connected, the handle to be freed after the exception is 101.
    fake.canConnect[kPlate] = true;
    QByteArray a0("p");
    char* argv[] = {a0.data(), nullptr};
    // StartModule must pass the exception on to its caller, not turn it into a return code.
    EXPECT_THROW(StartModule(program, 1, argv), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ModuleSplash(), nullptr);
    EXPECT_EQ(InstrumentDriver(), 0);
    EXPECT_EQ(fake.calls.mid(fake.calls.size() - 2),
              (QStringList{QStringLiteral("ZarvoInstrumentDriverTivan_Shutdown(101)"),
                           QStringLiteral("DestroyZarvoInstrumentDriverTivan(101)")}));
}
