// The early plate's tray link and loader on the manual clock: the response checks and recoveries on a
// scripted link, whole exchanges against the simulated tray over the USB link, the loader's rules, the
// detached loader on the base transport, and the tray export.
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"
#include "legacy/drivers/kemwa/CZarvoLoadDriverKemwa.h"
#include "legacy/drivers/kemwa/CZarvoTraySerialCOM.h"
#include "legacy/drivers/tivan96/CZarvoInstrumentDriverTivan96.h"
#include "legacy/drivers/tivan96/CZarvoTrayUSB.h"

#include "core/legacy/TrayWireExchanges.h"

#include "drivers/ZarvoDriverCallbacks.h"
#include "platform/ZarvoClock.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
using C = CZarvoTrayController;

// What the host was told, by call-back.
struct HostLog
{
    std::vector<std::string> errors;
    std::vector<std::string> trayTexts;
    std::vector<long> loadButton;
    int aborts = 0;
    int ejectedWarnings = 0;
};
// The call-backs are plain functions without access to the fixture, so they record into a global.
// SetUp empties it, and tests with several rows empty it again for each row.
HostLog g_host;

void OnError(intptr_t, const char* text)
{
    g_host.errors.emplace_back(text);
}
void OnTrayStatus(intptr_t, const char* text)
{
    g_host.trayTexts.emplace_back(text);
}
void OnLoadButton(intptr_t, long state)
{
    g_host.loadButton.push_back(state);
}
void OnAbort(intptr_t)
{
    ++g_host.aborts;
}
void OnEjected()
{
    ++g_host.ejectedWarnings;
}

// A link that hands out what the test scripts, a chunk per read, and keeps what was written.
class CScriptedLink : public CZarvoTrayComm
{
public:
    // Reports the whole text as sent, so the controller never sees a short write on this link.
    int WriteString(const char* text) override
    {
        written.emplace_back(text);
        return static_cast<int>(written.back().size());
    }
    // A read never joins two chunks, so the test decides which bytes arrive together. A chunk
    // longer than the caller's buffer stays in front with its remainder: 300 bytes read with a
    // size of 256 give 256, then 44. With nothing scripted the result is 0, meaning nothing
    // received rather than a failure.
    int ReadString(char* buffer, int size) override
    {
        if (reads.empty())
            return 0;
        std::string& chunk = reads.front();
        const int count = std::min<int>(size, static_cast<int>(chunk.size()));
        std::memcpy(buffer, chunk.data(), static_cast<size_t>(count));
        chunk.erase(0, static_cast<size_t>(count));
        if (chunk.empty())
            reads.pop_front();
        return count;
    }
    std::deque<std::string> reads;
    std::vector<std::string> written;
};

// Works on its own copy and returns the text with its two checksum digits, for instance @$HI78 for
// @$HI. The line end is left to the caller.
std::string WithCrc(std::string text)
{
    AppendTrayCRC(text);
    return text;
}

class LegacyKemwaTrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&clock);
        // Waits in the USB layer move the manual clock instead of sleeping. A wait of 0 still
        // counts as 1 ms, so a loop that polls until a deadline gets there.
        ZarvoUsbWait::SetIdleFunction([this](qint64 ms) { clock.Advance(ms > 0 ? ms : 1); });
        CZarvoTimerService::InstrumentMs();
        g_host = HostLog();
        ZarvoDriverCallbacks& callbacks = ZarvoDriverCallbacks::Instance();
        // The load button call-back is not set here; a test that wants that listener sets it
        // itself, before or after plugging the plate.
        callbacks.showLoadErrMesg = &OnError;
        callbacks.showTrayStatus = &OnTrayStatus;
        callbacks.worklistAbort = &OnAbort;
        callbacks.showEjectedTrayWarning = &OnEjected;
        CZarvoKemwaTray::Instance().traceSink = [this](const std::string& text) { traces.push_back(text); };
    }
    // Loader and instrument go before the device they talk to, and the tray is taken off the
    // device before the device is destroyed. The idle function and the clock source refer to
    // members of this fixture, so both are withdrawn before it ends.
    void TearDown() override
    {
        loader.reset();
        instrument.reset();
        CZarvoLibraryContext::Instance().Reset();
        if (device)
            device->RemoveExtension(&tray);
        device.reset();
        ZarvoUsbWait::SetIdleFunction(nullptr);
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    // The controller belongs to a process-wide object, not to a loader. Tests can therefore
    // replace the loader and go on with the same controller and link.
    static C& Controller() { return CZarvoKemwaTray::Instance().controller; }
    // A loader on a scripted link, its timer not started.
    CScriptedLink& Scripted()
    {
        loader = std::make_unique<CZarvoLoadDriverKemwa>();
        auto link = std::make_unique<CScriptedLink>();
        // Taken before the move, after which the local pointer is null. The controller then owns
        // the link, and the reference serves until another transport is set.
        CScriptedLink& raw = *link;
        Controller().SetTransport(std::move(link));
        return raw;
    }
    // The simulated plate with its tray in the legacy form, and the plate instrument connected and
    // initialised over it.
    void PlugPlate(const QByteArray& location = "Z00X")
    {
        ZarvoSimPlateConfig config = EarlyPlateConfig();
        config.legacyFirmware = true;
        tray.SetLegacy(true);
        tray.SetLocation(location);
        tray.SetMotionMs(1500);
        device = std::make_unique<CZarvoSimPlateDevice>(config);
        device->AddExtension(&tray);
        // A fatal failure in this helper returns only from the helper. Tests that go on to assert
        // UntilReady need the instrument created below to exist.
        ASSERT_TRUE(device->Plug());
        instrument = std::make_unique<CZarvoInstrumentDriverTivan96>();
        CZarvoPlateState::Instance().trayInstrument = instrument.get();
        ASSERT_EQ(instrument->Connect(), 0);
        ASSERT_EQ(instrument->Initialize(), 0);
    }
    // Usable only after PlugPlate, which creates the instrument. This loader is the instrument's
    // own, not the fixture's loader member, which belongs to the scripted tests.
    CZarvoLoadDriver& Loader() { return *instrument->GetLoadDriver(); }
    void Advance(qint64 ms, qint64 step = 100)
    {
        // Time moves in whole steps, so 250 ms at a step of 100 become 300. The device is serviced
        // before the timers, so that a reply due at the new time is already there when the timers
        // poll for it.
        for (qint64 t = 0; t < ms; t += step)
        {
            clock.Advance(step);
            if (device)
                device->Service();
            CZarvoTimerService::ForThisThread().Service();
        }
    }
    // Instrument time until the loader is ready again (bit 0), at most limitMs.
    bool UntilReady(qint64 limitMs = 20000)
    {
        for (qint64 t = 0; t < limitMs; t += 100)
        {
            int word = 0;
            Loader().GetStatus(word);
            // The ready bit alone is not enough, since it can stay set while commands such as
            // SendZZ are still queued; the queue must be empty too. The check comes before the
            // first step, so a loader that is already ready costs no time.
            if ((word & 1) && Controller().Commands().isEmpty())
                return true;
            Advance(100);
        }
        return false;
    }
    // The host's lines on the wire, CRC and line end included.
    QStringList HostLines() const
    {
        QStringList lines;
        // The log holds both directions; the tray's own replies are left out.
        for (const auto& entry : tray.WireLog())
            if (entry.fromHost)
                lines << QString::fromLatin1(entry.line);
        return lines;
    }
    std::vector<qint64> SendTimes() const { return sendTimes; }

    // Declared first and so destroyed last: the members below it are gone before the clock they
    // may have been using.
    CZarvoManualClock clock;
    CZarvoSimTrayController tray;
    std::unique_ptr<CZarvoSimPlateDevice> device;
    std::unique_ptr<CZarvoInstrumentDriverTivan96> instrument;
    std::unique_ptr<CZarvoLoadDriverKemwa> loader;
    std::vector<std::string> traces;
    std::vector<qint64> sendTimes;
};

// ---- CRC and packets ----------------------------------------------------------------------------------

// The digits of every command the loader sends, checked against an independent routine.
TEST_F(LegacyKemwaTrayTest, CommandsCarryTheirCrcDigitsAsAnIndependentRoutineComputesThem)
{
    // F4 is the well-known check value of the CRC-8 with polynomial 07 and start value 0 for these
    // nine digits. Empty text leaves the start value.
    EXPECT_EQ(CalculateCRC8("123456789"), 0xF4);
    EXPECT_EQ(CalculateCRC8(""), 0);
    const struct
    {
        const char* command;
        const char* wire;
    } cases[] = {{"@$HI", "@$HI78"},       {"@$FW", "@$FWF4"},          {"@$RL", "@$RLB6"},
                 {"@$EJ", "@$EJ98"},       {"@$LWA01", "@$LWA0199"},    {"@$MWA0219", "@$MWA02197D"},
                 {"@$MS19", "@$MS1922"},   {"@&RLX-1D", "@&RLX-1DFC"},  {"@&HI", "@&HIAE"},
                 {"@*WM", "@*WMDC"}};
    // The same checksum bit by bit: each byte is folded in with exclusive or, then shifted out
    // from the top bit with polynomial 07. It shares no code with the library, so an error in the
    // library's routine cannot hide in both.
    std::string script = "import sys\n"
                         "def crc(t):\n"
                         "    c = 0\n"
                         "    for b in t.encode('latin-1'):\n"
                         "        c ^= b\n"
                         "        for _ in range(8):\n"
                         "            c = ((c << 1) ^ 0x07) & 0xFF if c & 0x80 else (c << 1) & 0xFF\n"
                         "    return c\n"
                         "for t in sys.argv[1:]:\n"
                         "    print(t + '%02X' % crc(t))\n";
    std::string arguments;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(WithCrc(c.command), c.wire);
        // Single quotes keep the shell from acting on the $, & and * of the commands.
        arguments += std::string(" '") + c.command + "'";
    }
#ifdef ZARVO_PYTHON
    // The routine goes through the environment, so that no quoting of the shell gets in its way.
    setenv("ZARVO_CRC_SCRIPT", script.c_str(), 1);
    FILE* python = popen((std::string(ZARVO_PYTHON) + " -c \"$ZARVO_CRC_SCRIPT\"" + arguments).c_str(), "r");
    ASSERT_NE(python, nullptr);
    char line[64];
    size_t i = 0;
    while (std::fgets(line, sizeof line, python))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Extra output from the script must not index past the table. Too little output is caught
        // by the count after the loop.
        ASSERT_LT(i, std::size(cases));
        EXPECT_EQ(text, cases[i].wire);
        ++i;
    }
    EXPECT_EQ(pclose(python), 0);
    EXPECT_EQ(i, std::size(cases));
#endif
}

// The exchanges every loader's controller runs alike (the core's plate loader runs the same table).
TEST_F(LegacyKemwaTrayTest, TheSharedTableOfWireExchangesRunsOnTheEarlyPlatesController)
{
    Scripted();
    // The table drives the controller directly; the scripted link is there so that no real
    // transport is involved.
    TrayWireExchanges::RunAll(Controller());
}

// ---- reading a response line -----------------------------------------------------------------------------

TEST_F(LegacyKemwaTrayTest, ALineIsTakenFromNoiseAndTheRestWaitsForTheNextRead)
{
    CScriptedLink& link = Scripted();
    // The length of 12 covers two noise characters, the reply of six, its line end and the first
    // two characters of the next reply, which must stay in the buffer.
    link.reads.push_back(std::string("xx@&HIAE\r\n@&", 12));
    QString line;
    EXPECT_TRUE(ReadTrayResponse(line));
    EXPECT_EQ(line, QStringLiteral("@&HIAE"));
    EXPECT_EQ(Controller().ReceiveBuffer(), QStringLiteral("@&"));

    Controller().ReceiveBuffer().clear();
    // A line end with nothing before it gives no line. The result is false, the output is emptied
    // rather than left at its old text, and the buffer is used up.
    link.reads.push_back("\r\n");
    EXPECT_FALSE(ReadTrayResponse(line));
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(Controller().ReceiveBuffer().isEmpty());

    // Zero bytes and bytes of 128 and more are dropped.
    link.reads.push_back(std::string("@&H\0I\xC1" "AE\r\n", 10));
    // The scripted text has an explicit length of 10 because a zero byte would end it early. Its
    // literal is split after the C1 byte, since the A and E that follow would otherwise be read as
    // more hexadecimal digits.
    EXPECT_TRUE(ReadTrayResponse(line));
    EXPECT_EQ(line, QStringLiteral("@&HIAE"));
}

// A controller that never ends its line fills the buffer no further: at 256 characters it is emptied and
// the command holds off as after a damaged packet.
TEST_F(LegacyKemwaTrayTest, AReceiveBufferWithoutLineEndIsEmptiedAsAPacketErrorAt256Characters)
{
    CScriptedLink& link = Scripted();
    ASSERT_EQ(loader->HomeTray(), 0);
    // Queuing sends nothing; the first tick writes the command and starts the wait for its first
    // reply.
    TrayControllerProc();
    ASSERT_EQ(Controller().State(), C::kWaitFirstReply);
    // One start character and 127 others make 128, still under the limit, so the controller keeps
    // waiting. The next 128 bring the buffer to 256 and empty it.
    link.reads.push_back("@" + std::string(127, 'a'));
    TrayControllerProc();
    EXPECT_EQ(Controller().State(), C::kWaitFirstReply);
    EXPECT_EQ(Controller().ReceiveBuffer().size(), 128);
    link.reads.push_back(std::string(128, 'b'));
    TrayControllerProc();
    EXPECT_EQ(Controller().State(), C::kHoldOff);
    EXPECT_TRUE(Controller().ReceiveBuffer().isEmpty());
    // A command has three sends in all; the one that ended in the packet error has been used.
    EXPECT_EQ(Controller().Commands().front()->shTriesLeft, 2);
}

// ---- checking a response ---------------------------------------------------------------------------------

TEST_F(LegacyKemwaTrayTest, ResponsesAreCheckedByLengthStartCrcErrorMarkAndDirection)
{
    Scripted();
    // The mode goes into nExpectsFinalReply: at 1 an acknowledgement with @* is due before the
    // final @& reply, at 0 the final reply comes at once. Kind 0 is a good reply, 1 a damaged or
    // misplaced packet, 2 an error reported by the tray. The kept text is the reply without its
    // checksum.
    const struct
    {
        const char* reply;
        bool final;
        int mode;
        bool accepted;
        int kind;
        const char* kept;
    } cases[] = {
        {"@&HIAE", true, 1, true, 0, "@&HI"},
        {"@&HIae", true, 1, true, 0, "@&HI"},
        {"@&HIAF", true, 1, false, 1, ""},
        {"@*WM01DC", false, 1, true, 0, "@*WM01"},       // the short checksum of a wash reply
        {"@*XWM1DC", false, 1, false, 1, ""},            // "WM" elsewhere earns no short checksum
        {"@&EEINTE2", false, 1, false, 2, ""},
        {"@&HIAE", false, 1, false, 1, ""},              // a final response where the acknowledgement is due
        {"@&RLZ00X", false, 0, false, 1, ""},            // no checksum at all
        {"@&H", true, 1, false, 1, ""},
        {"x&HIAE", true, 1, false, 1, ""},
        {"##XXXXXX", false, 1, false, 1, ""},            // the placeholder is no reply of a real link
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        CZarvoTrayCommand command;
        command.nExpectsFinalReply = c.mode;
        (c.final ? command.strFinalReply : command.strFirstReply) = QString::fromLatin1(c.reply);
        // The check rewrites the reply in place, cutting off the checksum digits when it accepts.
        // For the short wash form, DC is the checksum of @*WM alone, so @*WM01DC passes and leaves
        // @*WM01.
        EXPECT_EQ(ValidateTrayResponse(&command, c.final), c.accepted);
        EXPECT_EQ(command.nErrorKind, c.kind);
        if (c.accepted)
        {
            EXPECT_EQ(c.final ? command.strFinalReply : command.strFirstReply, QString::fromLatin1(c.kept));
        }
    }
    CZarvoTrayCommand wash;
    // A wash reply whose checksum covers the whole text must pass as well as the short form.
    wash.strFirstReply = QString::fromStdString(WithCrc("@*WM01"));
    EXPECT_TRUE(ValidateTrayResponse(&wash, false));
    // The checksum of this error reply is right, so its kind 2 in the table comes from the EE mark
    // and not from damage.
    EXPECT_TRUE(CheckTrayResponseCRC(QStringLiteral("@&EEINTE2")));
}

TEST_F(LegacyKemwaTrayTest, ThePlaceholderPassesUnchangedOnlyFromTheBaseTransport)
{
    loader = std::make_unique<CZarvoLoadDriverDetached>();
    // Connecting the detached loader puts the base transport in place. The placeholder has neither
    // a start character nor a checksum, and the scripted link's table above rejects the same text.
    ASSERT_EQ(loader->Connect(), 0);
    for (bool final : {false, true})
    {
        CZarvoTrayCommand command;
        (final ? command.strFinalReply : command.strFirstReply) = QStringLiteral("##XXXXXX");
        EXPECT_TRUE(ValidateTrayResponse(&command, final));
        EXPECT_EQ(command.nErrorKind, 0);
        EXPECT_EQ(final ? command.strFinalReply : command.strFirstReply, QStringLiteral("##XXXXXX"));
    }
}

// ---- recoveries ------------------------------------------------------------------------------------------

TEST_F(LegacyKemwaTrayTest, TrayErrorsHoldOffWithTheirMessageAndAHomeAheadUnlessTheHomeFailed)
{
    CScriptedLink& link = Scripted();
    const struct
    {
        const char* code;
        const char* message;
    } cases[] = {
        {"CNU", "Tray cannot understand the command.\nResending the last command."},
        {"CNE", "Tray cannot execute the command.\nResending the last command."},
        {"MIX", "Mixer up/down error, mixer is not homing properly.\nTray would be HOMED and execute the last "
                "command again."},
        {"HOM", "Tray controller unit is lost, needs to be homed."},
        {"XYZ", "Tray returned the error code - \"XYZ\".\nContact Administrator."},
    };
    for (const auto& c : cases)
    {
        // Each code is tried on a load and on a home, because only a command other than the home
        // gets a home put in front of it.
        for (const char* command : {"@$LWA01", "@$HI"})
        {
            SCOPED_TRACE(std::string(c.code) + " " + command);
            loader = std::make_unique<CZarvoLoadDriverKemwa>();
            g_host = HostLog();
            traces.clear();
            const bool home = std::string(command) == "@$HI";
            // Queued at the controller itself: the loader's own load call would first ask for a
            // selected well and a ready tray.
            ASSERT_TRUE(Controller().Queue(home ? C::kHome : C::kLoad, QString::fromLatin1(command), 1));
            // One tick sends the command; the tick after the scripted reply reads it and runs the
            // recovery.
            TrayControllerProc();
            link.reads.push_back(WithCrc(std::string("@&EE") + c.code) + "\r\n");
            TrayControllerProc();
            EXPECT_EQ(Controller().State(), C::kHoldOff);
            EXPECT_EQ(Controller().HoldOffSeconds(), 25);
            const std::string line = std::string("Tray Cmd: '") + command + "'.\tError Code: '" + c.code + "'.\t" +
                                     c.message;
            EXPECT_NE(std::find(traces.begin(), traces.end(), line), traces.end());
            EXPECT_EQ(g_host.errors, std::vector<std::string>{c.message});
            QStringList queued;
            for (const CZarvoTrayCommand* queuedCommand : Controller().Commands())
                queued << queuedCommand->strCommand;
            // A failed home is already the remedy and is simply repeated, so a second home ahead
            // of it would be pointless.
            if (home)
                EXPECT_EQ(queued, QStringList{QStringLiteral("@$HI")});
            else
            {
                // The tray is homed before the failed load is repeated, and the inserted home gets
                // a single try.
                EXPECT_EQ(queued, (QStringList{QStringLiteral("@$HI"), QStringLiteral("@$LWA01")}));
                EXPECT_EQ(Controller().Commands().front()->shTriesLeft, 1);
            }
            EXPECT_EQ(g_host.aborts, 0);
            // The controller outlives the loader, so commands left here would still be queued in
            // the next pass and spoil its list.
            Controller().ClearQueue();
        }
    }
}

// The service codes say the controller is being stopped: it is, and the worklist with it.
TEST_F(LegacyKemwaTrayTest, ServiceErrorsStopTheControllerTellTheOperatorAndAbortTheWorklist)
{
    CScriptedLink& link = Scripted();
    const struct
    {
        const char* code;
        const char* message;
    } cases[] = {
        {"SEN", "Tray sensors are not triggering, needs service.\nTray controller is being stopped."},
        {"TRN", "Something wrong with TERN board itself, needs service.\nTray controller is being stopped."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // A new loader also brings the controller back from the stopped state: without that, the
        // eject of the second row would be refused.
        loader = std::make_unique<CZarvoLoadDriverKemwa>();
        g_host = HostLog();
        ASSERT_EQ(loader->EjectTray(), 0);
        TrayControllerProc();
        link.reads.push_back(WithCrc(std::string("@&EE") + c.code) + "\r\n");
        TrayControllerProc();
        EXPECT_EQ(Controller().State(), C::kStopped);
        EXPECT_EQ(g_host.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(g_host.aborts, 1);
        // A stopped controller refuses new commands with the same code as an exhausted pool.
        EXPECT_EQ(loader->HomeTray(), CZarvoLoadDriverKemwa::kNoRecord);
        Controller().ClearQueue();
    }
}

TEST_F(LegacyKemwaTrayTest, WithThePoolEmptyTheDoorCodeReusesTheFreedRecordAndOtherCodesReportTheLostHome)
{
    CScriptedLink& link = Scripted();
    for (const char* code : {"INT", "CNU"})
    {
        SCOPED_TRACE(code);
        loader = std::make_unique<CZarvoLoadDriverKemwa>();
        g_host = HostLog();
        // Takes every record, so that the recovery finds none free for the home it wants to
        // insert.
        for (int i = 0; i < C::kPoolSize; ++i)
            ASSERT_EQ(loader->SendZZ(), 0);
        EXPECT_EQ(loader->SendZZ(), CZarvoLoadDriverKemwa::kNoRecord);
        // Kept to compare addresses later: the same pointer at the front shows whether the failed
        // command's record was reused or kept.
        const CZarvoTrayCommand* failed = Controller().Commands().front();
        TrayControllerProc();
        link.reads.push_back(WithCrc(std::string("@&EE") + code) + "\r\n");
        TrayControllerProc();
        if (std::string(code) == "INT")
        {
            // The door code gives up the failed command, and its record carries the home instead,
            // so the queue keeps its length. The controller goes idle at once, without a hold-off.
            EXPECT_EQ(Controller().State(), C::kIdle);
            EXPECT_EQ(Controller().Commands().size(), C::kPoolSize);
            EXPECT_EQ(Controller().Commands().front(), failed);
            EXPECT_EQ(Controller().Commands().front()->strCommand, QStringLiteral("@$HI"));
            EXPECT_EQ(Controller().Commands().front()->shTriesLeft, 1);
            ASSERT_EQ(g_host.errors.size(), 1u);
            // A search that may only match at position 0 tests the beginning of the message,
            // leaving the rest of its wording open.
            EXPECT_EQ(g_host.errors[0].rfind("The tray door was opened.When you click OK", 0), 0u);
            EXPECT_EQ(g_host.aborts, 1);
        }
        else
        {
            // The failed command keeps its record for the resend, so the home has nowhere to go.
            // The host gets the message for the code and a second one about the home.
            EXPECT_EQ(Controller().State(), C::kHoldOff);
            EXPECT_EQ(Controller().Commands().size(), C::kPoolSize);
            EXPECT_EQ(Controller().Commands().front(), failed);
            ASSERT_EQ(g_host.errors.size(), 2u);
            EXPECT_NE(g_host.errors[1].find("not homed"), std::string::npos);
        }
        Controller().ClearQueue();
    }
}

// Acknowledgement and final reply share the 25 s from the send.
TEST_F(LegacyKemwaTrayTest, AnAcknowledgementAt20sWithTheFinalReplyAt30sTimesOut)
{
    CScriptedLink& link = Scripted();
    ASSERT_EQ(loader->EjectTray(), 0);
    TrayControllerProc();
    // The wire text is the command, its checksum digits and the line end.
    ASSERT_EQ(link.written, std::vector<std::string>{"@$EJ98\r\n"});
    clock.Advance(20000);
    link.reads.push_back(WithCrc("@*EJ") + "\r\n");
    TrayControllerProc();
    ASSERT_EQ(Controller().State(), C::kWaitFinalReply);
    // 24.9 s after the send, still inside the limit. The next 100 ms make it 25 s, although the
    // acknowledgement came only 5 s earlier: its arrival does not start a new wait.
    clock.Advance(4900);
    TrayControllerProc();
    EXPECT_EQ(Controller().State(), C::kWaitFinalReply);
    clock.Advance(100);
    TrayControllerProc();
    EXPECT_EQ(Controller().State(), C::kHoldOff);
    clock.Advance(5000);
    // A reply that arrives after the timeout must not end the hold-off.
    link.reads.push_back(WithCrc("@&EJ") + "\r\n");
    TrayControllerProc();
    EXPECT_EQ(Controller().State(), C::kHoldOff);
    EXPECT_NE(std::find(traces.begin(), traces.end(), "TIMEOUT:: Ack receipt for Tray command '@$EJ' timed out."),
              traces.end());
}

// ---- whole exchanges against the simulated tray --------------------------------------------------------

TEST_F(LegacyKemwaTrayTest, AHomeNeverAnsweredIsSentThreeTimesThenReportedAndTheWorklistAborted)
{
    PlugPlate();
    // Lets the commands of the start finish first, so that the cleared wire log contains nothing
    // but the home.
    ASSERT_TRUE(UntilReady());
    tray.ClearWireLog();
    tray.SetSilent(-1);
    g_host = HostLog();
    const qint64 start = CZarvoTimerService::InstrumentMs();
    ASSERT_EQ(Loader().HomeTray(), 0);
    std::vector<qint64> sends;
    int seen = 0;
    // Ends as soon as the abort is reported; the limit of 160 s lies a little above the expected
    // 150 s.
    for (qint64 t = 0; t < 160000 && g_host.aborts == 0; t += 100)
    {
        Advance(100);
        // The tray is silent, so a longer log can only mean another line from the host.
        if (tray.WireLog().size() > seen)
        {
            seen = static_cast<int>(tray.WireLog().size());
            sends.push_back((CZarvoTimerService::InstrumentMs() - start) / 1000);
        }
    }
    // Each failed send costs 25 s of waiting and 25 s of hold-off, which puts the sends 50 s
    // apart. Whole seconds absorb the 100 ms steps.
    EXPECT_EQ(sends, (std::vector<qint64>{0, 50, 100}));
    EXPECT_EQ(HostLines(), QStringList(3, QStringLiteral("@$HI78\r\n")));
    EXPECT_EQ(g_host.errors, std::vector<std::string>{"Retries expired for the command - '@$HI'.\n"});
    EXPECT_EQ(g_host.aborts, 1);
    // The third send at 100 s also waits 25 s and holds off 25 s before the command is given up.
    EXPECT_EQ((CZarvoTimerService::InstrumentMs() - start) / 1000, 150);
    EXPECT_TRUE(Controller().Commands().isEmpty());
}

TEST_F(LegacyKemwaTrayTest, AnEjectedTrayAtStartIsWarnedAboutAndHomedBehindTheLocationRead)
{
    // Set before the plate is plugged, so a listener exists from the first location read on.
    ZarvoDriverCallbacks::Instance().updateLoadBtn = &OnLoadButton;
    PlugPlate("X-1D");
    ASSERT_TRUE(UntilReady());
    EXPECT_EQ(g_host.ejectedWarnings, 1);
    // The home stands last because only the answer to the location read reveals that the tray is
    // out.
    EXPECT_EQ(HostLines(), (QStringList{QStringLiteral("@$FWF4\r\n"), QStringLiteral("@$RLB6\r\n"),
                                        QStringLiteral("@$HI78\r\n")}));
    // The 9s are values the position cannot have here, so they show whether the call really wrote
    // its outputs.
    int row = 9, column = 9;
    char height = 0;
    EXPECT_EQ(Loader().GetTrayPosition(row, column, height), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(height, 'X');
    // A second such answer later only updates the position.
    tray.SetLocation("X-1D");
    ASSERT_EQ(Loader().ReadLocation(), 0);
    ASSERT_TRUE(UntilReady());
    EXPECT_EQ(g_host.ejectedWarnings, 1);
    EXPECT_EQ(Loader().GetTrayPosition(row, column, height), 0);
    // The warning count stays at 1 while the row becomes -1: the answer was taken over as a
    // position without being treated as another start.
    EXPECT_EQ(row, -1);
}

// The first location read does not wait for a listener: the queue goes on, and the listener that comes
// later is told the tray's state once.
TEST_F(LegacyKemwaTrayTest, AFirstLocationReadWithoutListenerCompletesAndTellsTheListenerThatComesLater)
{
    PlugPlate();
    // Queued while the start is still running, behind the firmware and location reads; with them
    // it makes the three lines expected below.
    ASSERT_EQ(Loader().EjectTray(), 0);
    ASSERT_TRUE(UntilReady());
    EXPECT_EQ(HostLines().size(), 3);
    EXPECT_TRUE(g_host.loadButton.empty());
    ZarvoDriverCallbacks::Instance().updateLoadBtn = &OnLoadButton;
    Advance(100);
    // One 100 ms step after the listener appears it has been told, and another second must not
    // bring the same state again.
    EXPECT_EQ(g_host.loadButton, std::vector<long>{1});
    Advance(1000);
    EXPECT_EQ(g_host.loadButton, std::vector<long>{1});
}

TEST_F(LegacyKemwaTrayTest, AFullPoolRefusesASeventhCommandUntilOneCompletes)
{
    PlugPlate();
    ASSERT_TRUE(UntilReady());
    for (int i = 0; i < C::kPoolSize; ++i)
        ASSERT_EQ(Loader().SendZZ(), 0);
    // The pool has no record left, so the command is refused at once instead of waiting for one.
    EXPECT_EQ(Loader().EjectTray(), CZarvoLoadDriverKemwa::kNoRecord);
    int word = 0;
    Loader().GetStatus(word);
    // A full queue does not clear the ready bit, which is why UntilReady looks at the queue as
    // well.
    EXPECT_TRUE(word & 1);
    // A load or unload refused for want of a record leaves the loader ready.
    ASSERT_EQ(Loader().SelectLoadWell(0, 0), 0);
    EXPECT_EQ(Loader().LoadWell(0, 0), CZarvoLoadDriverKemwa::kNoRecord);
    EXPECT_EQ(Loader().UnloadTray(), CZarvoLoadDriverKemwa::kNoRecord);
    Loader().GetStatus(word);
    // If the refused motions had marked the loader busy, no command would be on its way to make it
    // ready again.
    EXPECT_EQ(word, 1);
    // Waits for one record at most 10 s of instrument time, in 100 steps of 100 ms.
    for (int t = 0; t < 100 && Controller().FreeCount() == 0; ++t)
        Advance(100);
    EXPECT_EQ(Loader().EjectTray(), 0);
}

// ---- the loader ------------------------------------------------------------------------------------------

TEST_F(LegacyKemwaTrayTest, SelectionsCheckTheirRangesAndMotionsTheSelectionAndReadiness)
{
    Scripted();
    // The calls stand in a braced list and so run from top to bottom, each seeing the selections
    // made above it. The results expected here are 6 for a value out of range and 5 for a motion
    // on a position not selected. Load tubes go up to 16, mix tubes only to 15.
    const struct
    {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        {"SelectLoadTube(16)", loader->SelectLoadTube(16), 0},
        {"SelectLoadTube(17)", loader->SelectLoadTube(17), 6},
        {"SelectMixTube(16)", loader->SelectMixTube(16), 6},
        {"SelectMixTube(15)", loader->SelectMixTube(15), 0},
        {"SelectMixWell(1, 0)", loader->SelectMixWell(1, 0), 6},
        {"SelectLoadWell(0, 96)", loader->SelectLoadWell(0, 96), 6},
        {"LoadTube(5) unselected", loader->LoadTube(5), 5},
        {"MixTube(15, 10, 1)", loader->MixTube(15, 10, 1), 6},
        {"MixWell(0, 3, 1, 1) unselected", loader->MixWell(0, 3, 1, 1), 5},
        {"WashCapillary(10)", loader->WashCapillary(10), 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // Nothing ticks in this test, so the read stays under way. Until it completes, the position
    // and even a valid selection are refused with 5.
    EXPECT_EQ(loader->ReadLocation(), 0);
    int row = 0, column = 0;
    char height = 0;
    EXPECT_EQ(loader->GetTrayPosition(row, column, height), 5);
    EXPECT_EQ(loader->SelectLoadTube(3), 5);
}

// The loaded container is read back exactly as the loads wrote it.
TEST_F(LegacyKemwaTrayTest, PositionTextsDecodeAsTheFormattersWroteThem)
{
    Scripted();
    // A position is three characters for the place and one for the height. Wells count from 0
    // along rows of twelve: B03 is row 2, column 3, so 1 * 12 + 2 = 14, and H12 is 7 * 12 + 11 =
    // 95. Z00X and X-1X name neither a tube nor a well, hence the -1.
    const struct
    {
        const char* position;
        int row, column;
        char height;
        int tube, well;
    } cases[] = {
        {"T05U", 0, 5, 'U', 5, -1},   {"T12D", 0, 12, 'D', 12, -1}, {"T00U", 0, 0, 'U', 0, -1},
        {"B03U", 2, 3, 'U', -1, 14},  {"A01U", 1, 1, 'U', -1, 0},   {"H12D", 8, 12, 'D', -1, 95},
        {"Z00X", 0, 0, 'X', -1, -1},  {"X-1X", -1, -1, 'X', -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        Controller().Location() = QString::fromLatin1(c.position);
        // Starting from 99 proves that each call writes its output, including the -1 for no tube
        // or well.
        int row = 99, column = 99, tube = 99, plate = 99, well = 99;
        char height = 0;
        EXPECT_EQ(loader->GetTrayPosition(row, column, height), 0);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(loader->GetLoadedTube(tube), 0);
        EXPECT_EQ(tube, c.tube);
        EXPECT_EQ(loader->GetLoadedWell(plate, well), 0);
        EXPECT_EQ(well, c.well);
        // Plate 0 goes with a loaded well; without one the plate is -1 too.
        EXPECT_EQ(plate, c.well >= 0 ? 0 : -1);
        EXPECT_EQ(loader->GetCurrentTube(tube), 1);
        EXPECT_EQ(loader->GetCurrentWell(plate, well), 1);
        std::string text;
        if (c.tube >= 0)
        {
            EXPECT_TRUE(CZarvoLoadDriverKemwa::FormatTubePosition(c.tube, text));
            // The formatter makes the place only, so the height character is left out of the
            // comparison.
            EXPECT_EQ(text, std::string(c.position, 3));
        }
        if (c.well >= 0)
        {
            EXPECT_TRUE(CZarvoLoadDriverKemwa::FormatWellPosition(c.well, text));
            EXPECT_EQ(text, std::string(c.position, 3));
        }
    }
    Controller().Location().clear();
    int row = 0, column = 0;
    char height = 0;
    // With no position known the result is 1, unlike the 5 given while a read is under way.
    EXPECT_EQ(loader->GetTrayPosition(row, column, height), 1);
}

TEST_F(LegacyKemwaTrayTest, AMixMakesTheNextWashCleanCapillaryAndMixerAndTheOneAfterTheCapillary)
{
    Scripted();
    loader->Initialize();
    // Drops what Initialize queued, so that the list checked at the end holds only the mixes and
    // washes.
    Controller().ClearQueue();
    // No tick runs here to complete a command, so the ready bit is set by hand now and again after
    // each motion.
    Controller().StatusWord() = 1;
    // The tray already stands at A01, so mixing well 0 needs no move and goes out as @$MS19. Well
    // 1 is A02, so the second mix carries its position: @$MWA0219.
    Controller().Location() = QStringLiteral("A01U");
    ASSERT_EQ(loader->SelectMixWell(0, 0), 0);
    ASSERT_EQ(loader->MixWell(0, 0, 1, 9), 0);
    Controller().StatusWord() = 1;
    ASSERT_EQ(loader->SelectMixWell(0, 1), 0);
    ASSERT_EQ(loader->MixWell(0, 1, 1, 9), 0);
    Controller().StatusWord() = 1;
    EXPECT_TRUE(loader->WashBothNext());
    ASSERT_EQ(loader->WashBoth(1, 2, 3), 0);
    Controller().StatusWord() = 1;
    // The first wash has used up the request for both, so the second one goes out as the capillary
    // wash @$WC1.
    EXPECT_FALSE(loader->WashBothNext());
    ASSERT_EQ(loader->WashBoth(1, 2, 3), 0);
    QStringList queued;
    for (const CZarvoTrayCommand* command : Controller().Commands())
        queued << command->strCommand;
    EXPECT_EQ(queued, (QStringList{QStringLiteral("@$MS19"), QStringLiteral("@$MWA0219"), QStringLiteral("@$WM"),
                                   QStringLiteral("@$WC1")}));
    EXPECT_EQ(loader->GetWashCount(), 2);
    EXPECT_EQ(g_host.trayTexts.back(), "Washing capillary.");
}

// ---- the detached loader ---------------------------------------------------------------------------------

// Without an instrument each command completes on the second (final reply at once) or third
// (acknowledgement first) tick after the tick that sends it.
TEST_F(LegacyKemwaTrayTest, TheDetachedLoaderCompletesEveryCommandOnTheBaseTransport)
{
    CZarvoInstrumentDriverDetached detached;
    ASSERT_NE(detached.GetLoadDriver(), nullptr);
    CZarvoLoadDriver& detachedLoader = *detached.GetLoadDriver();
    ASSERT_EQ(detachedLoader.Connect(), 0);
    ASSERT_EQ(detachedLoader.Initialize(), 0);
    // The test ticks the controller by hand from a known state, so the tick counts below are
    // exact.
    Controller().SetState(C::kIdle);
    const struct
    {
        int ticksAfterSend;
    } firmwareThenLocation[] = {{2}, {2}};
    for (const auto& c : firmwareThenLocation)
    {
        // The record was taken when the command was queued, so sending it does not change the free
        // count; only completion gives it back.
        const int before = Controller().FreeCount();
        TrayControllerProc(); // sends
        for (int tick = 1; tick < c.ticksAfterSend; ++tick)
        {
            TrayControllerProc();
            EXPECT_EQ(Controller().FreeCount(), before);
        }
        // The second tick after the send completes a command whose final reply comes at once.
        TrayControllerProc();
        EXPECT_EQ(Controller().FreeCount(), before + 1);
    }
    EXPECT_EQ(Controller().Firmware(), QStringLiteral("XXXX"));
    EXPECT_EQ(Controller().Location(), QStringLiteral("XXXX"));
    ASSERT_EQ(detachedLoader.EjectTray(), 0);
    // The eject is acknowledged first: this tick sends, two more leave it queued, and the third
    // after the send completes it.
    TrayControllerProc();
    TrayControllerProc();
    TrayControllerProc();
    EXPECT_EQ(Controller().Commands().size(), 1);
    TrayControllerProc();
    EXPECT_TRUE(Controller().Commands().isEmpty());
    EXPECT_EQ(Controller().Location(), QStringLiteral("X-1X"));
    detachedLoader.Shutdown();
}

// ---- the serial transport -------------------------------------------------------------------------------

TEST_F(LegacyKemwaTrayTest, TheSerialTransportRunsAPortAt19200Baud8N2WithReadsThatDoNotWait)
{
    CZarvoTraySerialCOM missing("/nonexistent/tty");
    EXPECT_FALSE(missing.Open());
    // 2 is the error number ENOENT, for a path that does not exist.
    EXPECT_EQ(traces.back(), "CreateFile returned error - 2.");
    char buffer[16] = {};
    // On a port that is not open, reads and writes give -1 and flushes fail, while closing still
    // succeeds.
    EXPECT_EQ(missing.WriteString("@$HI78\r\n"), -1);
    EXPECT_EQ(missing.ReadString(buffer, sizeof buffer), -1);
    EXPECT_FALSE(missing.FlushReadBuffer());
    EXPECT_FALSE(missing.FlushWriteBuffer());
    EXPECT_TRUE(missing.Close());

    // A pseudo-terminal plays the line, with the test at its master end. O_NOCTTY keeps it from
    // becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // Access must be granted and the far side unlocked before the port can open it by name.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    CZarvoTraySerialCOM port(ptsname(master));
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.ReadString(buffer, sizeof buffer), 0); // nothing received: at once
    // No room for a byte is an error, -1, and not the 0 that means nothing received; an empty text
    // to write is refused likewise.
    EXPECT_EQ(port.ReadString(buffer, 0), -1);
    EXPECT_EQ(port.WriteString(""), -1);

    // The host's packet reaches the far end byte for byte, and the far end's reply comes back.
    ASSERT_EQ(port.WriteString("@$HI78\r\n"), 8);
    std::string received;
    pollfd wait{master, POLLIN, 0};
    // The bytes may arrive in pieces, so reads are joined until all 8 are there. Each wait is
    // bounded by 2 s, so a lost byte fails the comparison instead of hanging the test.
    while (received.size() < 8 && ::poll(&wait, 1, 2000) > 0)
    {
        char chunk[16];
        const ssize_t count = ::read(master, chunk, sizeof chunk);
        if (count <= 0)
            break;
        received.append(chunk, static_cast<size_t>(count));
    }
    EXPECT_EQ(received, "@$HI78\r\n");
    // Sent without a line end on purpose: a terminal left in line mode would hold these four bytes
    // back until one came.
    ASSERT_EQ(::write(master, "@*HI", 4), 4);
    std::string reply;
    QElapsedTimer waited;
    waited.start();
    // Reads on the port do not wait, so the test repeats them, taking 0 as not yet, for at most 2
    // s of real time.
    while (reply.size() < 4 && waited.elapsed() < 2000)
    {
        const int count = port.ReadString(buffer, sizeof buffer);
        ASSERT_GE(count, 0);
        reply.append(buffer, static_cast<size_t>(count));
    }
    EXPECT_EQ(reply, "@*HI");
    EXPECT_TRUE(port.FlushReadBuffer());
    EXPECT_TRUE(port.FlushWriteBuffer());
    EXPECT_TRUE(port.Close());
    EXPECT_EQ(port.WriteString("x"), -1);
    ::close(master);
}

// The line settings, as the far end's side of the terminal sees them once the port is open.
TEST_F(LegacyKemwaTrayTest, TheSerialPortIsSetTo19200Baud8DataBitsNoParityTwoStopBits)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string path = ptsname(master);
    CZarvoTraySerialCOM port(path);
    ASSERT_TRUE(port.Open());
    // The port is held exclusively: its settings are read through the master, which shares them.
    termios settings{};
    ASSERT_EQ(::tcgetattr(master, &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), B19200);
    EXPECT_EQ(cfgetispeed(&settings), B19200);
    // The character size is a field of several bits, so it is masked out and compared as a whole.
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    EXPECT_FALSE(settings.c_cflag & PARENB);
    // With both VMIN and VTIME at 0 a read returns at once with whatever has arrived, possibly
    // nothing; other values could make the controller's tick wait on the line.
    EXPECT_EQ(settings.c_cc[VMIN], 0);
    EXPECT_EQ(settings.c_cc[VTIME], 0);
    port.Close();
    ::close(master);
}

// ---- random bytes on the link ----------------------------------------------------------------------------

// Whatever comes back, the controller ends each command idle or holding off, never stopped or stuck.
TEST_F(LegacyKemwaTrayTest, SeededRandomBytesNeverCrashAndLeaveTheControllerIdleOrHoldingOff)
{
    CScriptedLink& link = Scripted();
    // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(96);
    // Pure noise would seldom get past the search for a start character or line end. These
    // fragments, chosen for about one pick in four, lead into the deeper checks.
    const std::string snippets[] = {"@&", "@*", "\r\n", "EE", "WM", "@&HIAE\r\n", "##XXXXXX\r\n"};
    for (int round = 0; round < 300; ++round)
    {
        // A command still queued from the round before is kept, so its retries and hold-offs meet
        // random bytes as well.
        if (Controller().Commands().isEmpty())
            loader->SendZZ();
        for (int read = 0; read < 5; ++read)
        {
            std::string chunk;
            const int length = static_cast<int>(random() % 40);
            for (int i = 0; i < length; ++i)
                chunk += random() % 4 == 0 ? snippets[random() % std::size(snippets)]
                                           : std::string(1, static_cast<char>(random() % 256));
            link.reads.push_back(chunk);
            TrayControllerProc();
        }
        // Whatever was not read is dropped, so from here the controller hears silence and must
        // settle by its own timeouts.
        link.reads.clear();
        // 700 ticks of 100 ms are 70 s, more than one wait of 25 s and one hold-off of 25 s
        // together.
        for (int tick = 0; tick < 700 && Controller().State() != C::kIdle; ++tick)
        {
            clock.Advance(100);
            TrayControllerProc();
        }
        // Holding off is allowed because a command with tries left may be between two sends when
        // the ticks run out.
        ASSERT_TRUE(Controller().State() == C::kIdle || Controller().State() == C::kHoldOff)
            << "round " << round << " state " << Controller().State();
        ASSERT_LE(Controller().ReceiveBuffer().size(), 256);
        // Each record is either free or queued; a sum below the pool size would mean that a
        // recovery lost one, a larger one that it was counted twice.
        ASSERT_EQ(Controller().FreeCount() + Controller().Commands().size(), C::kPoolSize);
    }
}
} // namespace
