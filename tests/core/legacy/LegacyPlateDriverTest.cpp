// The plate instrument's legacy drivers against the simulated plate in its legacy firmware form, on the
// manual clock: the shared USB link under this library's names, the tray transport, the command layer and
// the run driver's settings, moves and data path, and the instrument's faults.
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/tivan96/CZarvoInstrumentDriverTivan96.h"
#include "legacy/drivers/tivan96/CZarvoRunDriverTivan96.h"
#include "legacy/drivers/tivan96/CZarvoTrayUSB.h"

#include "core/legacy/LegacyPlateFixture.h"

#include "acq/CAcqBuffMgr.h"
#include "platform/ZarvoClock.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
using ZarvoLegacyTests::LegacyPlateTest;

// ---- the link under this generation's names ------------------------------------------------------------

TEST_F(LegacyPlateTest, PayloadsUpToFortySevenBytesGoAndLongerOnesAreRefusedUnsent)
{
    // The limit is tested on both sides: 47 bytes announce a length of 16 + 47 = 63 and go out,
    // while 48 would announce 64 and must be refused.
    Plug();
    CZarvoUSBIO* link = nullptr;
    ASSERT_TRUE(CZarvoUSBIO::Acquire(link));
    const struct
    {
        int payload;
        bool sent;
    } cases[] = {{0, true}, {47, true}, {48, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.payload);
        device->ClearLog();
        const std::vector<char> data(static_cast<size_t>(c.payload), 'a');
        unsigned char reply[CZarvoUSBIO::kReplyDataSize];
        // Starts at -1 so that the 0 expected below proves the call wrote it.
        long replyLength = -1;
        EXPECT_EQ(link->SendCommand(data.data(), static_cast<short>(c.payload), 6, reply, &replyLength), c.sent);
        // A refusal has to happen before anything reaches the device, so the log must stay empty,
        // not just the call return false.
        ASSERT_EQ(device->CommandCodes().size(), c.sent ? 1 : 0);
        if (c.sent)
        {
            // The device saw the payload the length field (16 + payload) announced; code 6 replies bare.
            EXPECT_EQ(device->Log().first().data.size(), c.payload);
            EXPECT_EQ(replyLength, 0);
        }
    }
    link->Release();
}

// After 0xFFFE the next number would be 0xFFFF, all ones in 16 bits; the link has to pass over it
// and go on with 0.
TEST_F(LegacyPlateTest, SequenceNumbersSkipTheAllOnesNumber)
{
    Plug();
    CZarvoUSBIO* link = nullptr;
    ASSERT_TRUE(CZarvoUSBIO::Acquire(link));
    EXPECT_EQ(SequencesPastTheTop(*link), (std::vector<quint32>{0xFFFE, 0}));
    link->Release();
}

// The command layer and the tray transport must end up on one counted link, whichever opens first.
// The one that opened first is also dropped first, so the link has to outlive its first user and
// go with the second.
TEST_F(LegacyPlateTest, RunDriverAndTrayLinkShareOneOpenInEitherOrder)
{
    Plug();
    for (const bool trayFirst : {false, true})
    {
        SCOPED_TRACE(trayFirst);
        const int startsBefore = device->StartCount();
        auto layer = std::make_unique<CZarvoRunDriverUSB>();
        auto tray = std::make_unique<ZarvoLegacy::CZarvoTrayUSB>();
        if (trayFirst) {
            ASSERT_TRUE(tray->Open());
        }
        ASSERT_TRUE(layer->Open());
        if (!trayFirst) {
            ASSERT_TRUE(tray->Open());
        }
        // The second Open joins the existing link; a second start of the device here would mean
        // that it opened its own.
        EXPECT_EQ(device->StartCount(), startsBefore + 1);
        EXPECT_EQ(layer->GetLink(), tray->GetLink());
        EXPECT_EQ(layer->GetLink()->GetReferenceCount(), 2);
        if (trayFirst)
            tray.reset();
        else
            layer.reset();
        EXPECT_NE(CZarvoUSBIO::Current(), nullptr);
        // One of the two pointers is already empty by now, and reset on an empty unique_ptr does
        // nothing, so both orders can share these lines.
        tray.reset();
        layer.reset();
        EXPECT_EQ(CZarvoUSBIO::Current(), nullptr);
    }
    // A fresh link numbers from 1 again.
    CZarvoUSBIO* link = nullptr;
    ASSERT_TRUE(CZarvoUSBIO::Acquire(link));
    ASSERT_TRUE(link->SendCommandNoReply(26));
    EXPECT_EQ(link->GetSequenceNumber(), 1);
    link->Release();
}

TEST_F(LegacyPlateTest, WithoutAnInstrumentNothingAcquiresAndNoLinkStays)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // A deliberately wrong, non-null value that is never dereferenced: a failed Acquire must
        // overwrite it with nullptr, not leave the caller's pointer alone.
        CZarvoUSBIO* link = reinterpret_cast<CZarvoUSBIO*>(this);
        EXPECT_FALSE(CZarvoUSBIO::Acquire(link));
        EXPECT_EQ(link, nullptr);
        EXPECT_EQ(CZarvoUSBIO::Current(), nullptr);
    }
    CZarvoRunDriverTivan96 run;
    EXPECT_EQ(run.Connect(), 1);
    EXPECT_EQ(run.Initialize(), 1);
}

TEST_F(LegacyPlateTest, AReadWithoutDataGivesUpAfterFiveSecondsAndLeavesNothingPending)
{
    Plug();
    CZarvoUSBIO* link = nullptr;
    ASSERT_TRUE(CZarvoUSBIO::Acquire(link));
    std::vector<char> buffer(512);
    long read = -1;
    // Both readings come from ZarvoClock, so the five seconds are measured on the same clock that
    // the test controls.
    const qint64 before = ZarvoClock::MonotonicMs();
    EXPECT_FALSE(link->ReadWithTimeout(buffer.data(), 512, &read));
    EXPECT_GE(ZarvoClock::MonotonicMs() - before, 5000);
    EXPECT_EQ(read, 0);
    // The buffer is a local vector, so a read still in flight after the time-out could write into
    // freed memory.
    EXPECT_FALSE(link->IsBulkReadInFlight());
    link->Release();
}

// A command issued while a bulk read is pending waits for that read, cancels it after five seconds
// and is then sent itself. The caller sees a slow success, not a failure.
TEST_F(LegacyPlateTest, ACommandWaitsForAHungReadFiveSecondsAtMostAndCancelsIt)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    CZarvoRunDriverUSB& layer = *CZarvoPlateState::Instance().commandLayer;
    // No stream configured: the instrument never answers this read.
    std::vector<char> block(CZarvoRunDriverTivan96::kTransferBytes);
    // The read writes into block later on, so the vector has to stay alive and keep its size until
    // the read is finished or cancelled.
    ASSERT_TRUE(layer.BeginRead(block.data(), static_cast<unsigned long>(block.size())));
    ASSERT_TRUE(layer.IsReadPending());
    const qint64 before = ZarvoClock::MonotonicMs();
    EXPECT_EQ(run.SetPDGain(0, 3), 0);
    const qint64 waited = ZarvoClock::MonotonicMs() - before;
    EXPECT_GE(waited, 5000);
    // The upper bound shows that the time-out is served once; waiting for the read a second time
    // would take the total to 10 s.
    EXPECT_LT(waited, 6000);
    EXPECT_FALSE(layer.IsReadPending());
    unsigned long read = 0;
    EXPECT_FALSE(layer.GetOverlappedResult(read)) << "the cancelled read is reported as failed";
    // Gain 3 is written as code 2, which proves that the command reached the device after the
    // cancelled read.
    EXPECT_EQ(device->GainCode(), 2);
}

// ---- the tray transport -----------------------------------------------------------------------------

TEST_F(LegacyPlateTest, TrayTransportAnswers)
{
    // The base transport returns its fixed ten characters without a link, so it is tried before
    // the device is plugged in.
    CZarvoTrayComm base;
    char line[16] = {};
    EXPECT_EQ(base.ReadString(line, sizeof line), 10);
    EXPECT_EQ(std::string(line, 10), "##XXXXXX\r\n");

    Plug();
    CZarvoSimTrayController::Config config;
    config.legacy = true;
    CZarvoSimTrayController controller(config);
    device->AddExtension(&controller);
    ZarvoLegacy::CZarvoTrayUSB tray;
    EXPECT_EQ(tray.WriteString("@$FW"), -1) << "no link yet";
    ASSERT_TRUE(tray.Open());
    device->ClearLog();
    // The tray has the same 47-byte limit as the link: 48 characters give -1 and send nothing, 47
    // are reported as written and appear as one command 3.
    EXPECT_EQ(tray.WriteString(std::string(48, 'A').c_str()), -1);
    EXPECT_TRUE(device->CommandCodes().isEmpty());
    EXPECT_EQ(tray.WriteString(std::string(47, 'A').c_str()), 47);
    EXPECT_EQ(device->CommandCodes(), QList<quint16>{3});

    // A reply that does not come: the poll's (0) or the read's (-1).
    device->SetFault(EZarvoSimFault::NoReply, 1);
    // The two failures have different results that must not be mixed up: 0 when the poll gets no
    // reply, -1 when the poll succeeded and the read did not.
    EXPECT_EQ(tray.ReadString(line, sizeof line), 0);
    device->ClearLog();
    // Clears what is left of the fault, so that the next case fails at the reply chosen by
    // readFault and not earlier.
    device->ClearFaults();
    // The poll's reply comes, the read's does not.
    struct CReadReplyFault : IZarvoSimPlateExtension
    {
        bool HandleCommand(CZarvoSimPlateDevice& d, quint16 code, const QByteArray&, QByteArray&) override
        {
            // The fault is armed from inside the command handling, because arming it before
            // ReadString would already hit the poll.
            if (code == 5)
                d.SetFault(EZarvoSimFault::NoReply, 1);
            // False passes the command on, so the controller still handles it.
            return false;
        }
        void Service(CZarvoSimPlateDevice&, qint64) override {}
    } readFault;
    // Offered the command before the controller answers it.
    device->RemoveExtension(&controller);
    device->AddExtension(&readFault);
    device->AddExtension(&controller);
    EXPECT_EQ(tray.ReadString(line, sizeof line), -1);
    // It would arm the fault again on the next code 5. Both extensions are locals as well, so they
    // must be taken off the device before they go out of scope.
    device->RemoveExtension(&readFault);
    EXPECT_GE(tray.ReadString(line, sizeof line), 0) << "the next read answers";
    device->RemoveExtension(&controller);
    tray.Close();
}

// ---- the run driver --------------------------------------------------------------------------------

TEST_F(LegacyPlateTest, InitializeSwitchesTheLinesOnAndReadsTheFlowConstant)
{
    ZarvoSimPlateConfig config = EarlyPlateConfig();
    // Differs from the 0 that constant starts with below, so the check cannot pass unless the
    // value was read from the instrument's settings.
    config.settings.flowConstant = 0.25f;
    Plug(config);
    CZarvoRunDriverTivan96& run = Connected();
    EXPECT_EQ(Status(run), 1);
    EXPECT_TRUE(device->Register(1) & 0x01) << "laser";
    // Bit 5 of register 1 has to be clear while bit 0 of the same register is set, so the two
    // lines are checked separately.
    EXPECT_FALSE(device->Register(1) & 0x20) << "valve (1, 5)";
    EXPECT_TRUE(device->Register(6) & 0x40) << "line 6";
    float constant = 0.0f;
    run.GetFlowConstant(constant);
    EXPECT_FLOAT_EQ(constant, 0.25f);
}

// A valid gain is written as gain - 1, so 1 to 8 become codes 0 to 7. Anything else falls back to
// gain 5: a request for 9 or -3 writes code 4 and reads back as 5.
TEST_F(LegacyPlateTest, PhotodiodeGainsOutsideOneToEightWriteTheCodeOfFive)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    const struct
    {
        int gain;
        int code;
    } cases[] = {{0, 4}, {9, 4}, {8, 7}, {1, 0}, {-3, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(run.SetPDGain(0, c.gain), 0);
        EXPECT_EQ(device->GainCode(), c.code);
        // Setting a gain must not disturb bit 6 of register 6, which initialization switched on.
        EXPECT_TRUE(device->Register(6) & 0x40) << "line 6 kept";
        int gain = 0;
        EXPECT_EQ(run.GetPDGain(0, gain), 0);
        EXPECT_EQ(gain, c.code + 1);
    }
}

// The code is volts * 1024 / 5000 - 1, so 5000 gives 1023 and 2500 gives 511. The driver counts
// channels from 0 and the device from 1.
TEST_F(LegacyPlateTest, HighVoltageIsSentOnlyWhenItsCodeChanges)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    device->ClearLog();
    EXPECT_EQ(run.SetPMHighVoltage(0, 5000), 0);
    EXPECT_EQ(run.SetPMHighVoltage(0, 5000), 0);
    // Two calls but one command: the second yields the same code, so it succeeds without sending.
    EXPECT_EQ(Count(8), 1);
    EXPECT_EQ(device->HighVoltageCode(1), 1023);
    EXPECT_EQ(run.SetPMHighVoltage(1, 2500), 0);
    EXPECT_EQ(device->HighVoltageCode(2), 2500 * 1024 / 5000 - 1);
    // Channel 2 is not in the mask of channels 1 and 2.
    EXPECT_EQ(run.SetPMHighVoltage(2, 2500), 1);
    int volts = 0;
    EXPECT_EQ(run.GetMeasuredPMHighVoltage(0, volts), 0);
    // Integer arithmetic makes this 4995, not 5000, which is how the next check can tell the
    // measured value from the set one.
    EXPECT_EQ(volts, 1023 * 10000 / 2048);
    run.GetPMHighVoltage(0, volts);
    EXPECT_EQ(volts, 1023 * 10000 / 2048) << "the measured value replaces the set one";
}

// The code may be remembered as sent only after the command succeeded; otherwise the repeated call
// would find it unchanged and skip the sending.
TEST_F(LegacyPlateTest, AHighVoltageThatDidNotArriveIsSentAgain)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    device->SetFault(EZarvoSimFault::NoReply, 1);
    EXPECT_EQ(run.SetPMHighVoltage(0, 5000), 1);
    EXPECT_EQ(run.SetPMHighVoltage(0, 5000), 0);
    EXPECT_EQ(device->HighVoltageCode(1), 1023);
}

TEST_F(LegacyPlateTest, TheCapillaryRunStopsPastOneThousandAndAFullCapillaryDoesNotMove)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    run.SetFlowRate(100);
    ASSERT_EQ(run.StartCapillaryRun(), 0);
    EXPECT_EQ(Status(run), CZarvoRunDriver::kCapillaryRun);
    // The divider is an integer quotient, 163 for a rate of 100.
    EXPECT_EQ(device->PumpDivider(), 16384 / 100);
    // Half steps: 50 a second, past 1000 after 20 s.
    Advance(19000, 500);
    // About 19 * 50 = 950, still below 1000; two more seconds bring it to about 1050, past the
    // limit.
    EXPECT_EQ(Status(run), CZarvoRunDriver::kCapillaryRun);
    Advance(2000, 500);
    EXPECT_EQ(Status(run), 1);
    float position = 0.0f;
    run.GetMotorPosition(position);
    EXPECT_GT(position, 1000.0f);
    EXPECT_TRUE(device->Register(0) & 0x01) << "stop line set";

    device->ClearLog();
    // The position is still beyond 1000, so the start reports success but leaves the driver idle;
    // callers must not take 0 to mean that a move is running.
    EXPECT_EQ(run.StartCapillaryRun(), 0);
    EXPECT_EQ(Status(run), 1);
    EXPECT_EQ(Count(17), 0) << "no motor period sent";
}

TEST_F(LegacyPlateTest, WasteAtTheWasteEndResetsThePositionWithoutMoving)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    // The syringe at its end (the switch reads clear) while the position still counts.
    ASSERT_TRUE(device->IsAtWasteEnd());
    // Set directly in the shared state, because a real move would take the syringe off the waste
    // end that this test needs.
    CZarvoPlateState::Instance().motorPosition = 250.0;
    float position = 0.0f;
    device->ClearLog();
    EXPECT_EQ(run.StartWaste(), 0);
    run.GetMotorPosition(position);
    EXPECT_EQ(position, 0.0f);
    EXPECT_EQ(Status(run), 1);
    EXPECT_EQ(Count(17), 0);
    // A pulse takes at least two register writes, one to raise the line and one to lower it.
    EXPECT_GE(Count(6), 2) << "the position counter's reset line pulsed";
}

// With the end switch stuck, the position limit is what ends the move. At rate 100 the syringe
// covers 50 a second, so 29 s reach about -1450, still moving, and 31 s would pass -1500.
TEST_F(LegacyPlateTest, ABackMoveWhoseSwitchNeverTripsStopsAtMinusFifteenHundred)
{
    ZarvoSimPlateConfig config = EarlyPlateConfig();
    config.endSwitchStuck = true;
    Plug(config);
    CZarvoRunDriverTivan96& run = Connected();
    run.SetFlowRate(100);
    ASSERT_EQ(run.StartBackFlush(), 0);
    EXPECT_EQ(Status(run), CZarvoRunDriver::kBackFlush);
    Advance(29000, 200);
    EXPECT_EQ(Status(run), CZarvoRunDriver::kBackFlush);
    float position = 0.0f;
    run.GetMotorPosition(position);
    EXPECT_LT(position, -1400.0f);
    Advance(2000, 200);
    EXPECT_EQ(Status(run), 1);
    run.GetMotorPosition(position);
    // The stop at the limit also zeroes the position, as reaching the end does, so the next move
    // counts from 0 and not from about -1500.
    EXPECT_EQ(position, 0.0f);
}

// Raw collection is started first and detection joins it. The start time and the single reset show
// that the stream was not restarted for the second consumer.
TEST_F(LegacyPlateTest, TheStreamFillsThePoolWithShiftedSamplesAndBothConsumersShareIt)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    ASSERT_EQ(run.EnableRawDataCollection(), 0);
    const std::string started = run.GetDataAcquisitionStartTime();
    Advance(2000);
    ASSERT_EQ(run.EnableEventDetection(nullptr), 0);
    EXPECT_EQ(run.GetDataAcquisitionStartTime(), started) << "detection joins the running collection";
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Status(run), 1 | CZarvoRunDriver::kDetection | CZarvoRunDriver::kCollection);
    const int requestsBefore = device->DataRequestCount();
    Advance(1000);
    EXPECT_GT(acquisitionTicks, 5);
    EXPECT_EQ(run.GetRawDataRate(), 19240);

    // A buffer smaller than one block takes nothing.
    std::vector<short> small(100);
    int bytes = -1;
    EXPECT_EQ(run.GetRawData(small.data(), 200, bytes), 0);
    EXPECT_EQ(bytes, 0);
    // Room for exactly three blocks: 16384 samples of two bytes are 32768 bytes, so a full result
    // is 98304.
    std::vector<short> samples(16384 * 3);
    EXPECT_EQ(run.GetRawData(samples.data(), static_cast<int>(samples.size() * 2), bytes), 0);
    EXPECT_EQ(bytes, 3 * 32768);
    for (short s : samples)
        ASSERT_TRUE(s >= 0 && s < 4096) << s;
    EXPECT_LE(device->DataRequestCount() - requestsBefore, 10) << "one transfer per tick at most";

    // Disabling either stops the stream for both.
    ASSERT_EQ(run.DisableEventDetection(), 0);
    EXPECT_FALSE(device->IsAcquisitionRunning());
    const int requests = device->DataRequestCount();
    Advance(1000);
    EXPECT_EQ(device->DataRequestCount(), requests);
    // A buffer lent to a read is neither free nor filled, so the sum falls short if cancelling the
    // read fails to give it back.
    EXPECT_EQ(Pool().GetNumFreeBuffers() + Pool().GetNumFilledBuffers(), Pool().GetNumBuffers())
        << "no buffer is left to a cancelled read";
    EXPECT_TRUE(errors.empty());
}

TEST_F(LegacyPlateTest, AnExhaustedPoolStopsTheStreamWithAnErrorNamingThePlateDriver)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    ASSERT_EQ(run.EnableRawDataCollection(), 0);
    // Nobody reads: the 80 buffers fill up.
    Advance(10000);
    // Exactly one error: the stream has to stop at the first failure instead of reporting it again
    // on later ticks.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("No Free buffers available in the ACQ Manager after"), std::string::npos);
    EXPECT_NE(errors[0].find("Plate Run Driver"), std::string::npos);
    EXPECT_EQ(errors[0].find("Detached"), std::string::npos);
    const int requests = device->DataRequestCount();
    Advance(1000);
    EXPECT_EQ(device->DataRequestCount(), requests);
}

// ---- faults ------------------------------------------------------------------------------------------

TEST_F(LegacyPlateTest, MissingAndStaleRepliesFailTheCommand)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    for (const EZarvoSimFault fault : {EZarvoSimFault::NoReply, EZarvoSimFault::StaleReply})
    {
        SCOPED_TRACE(ZarvoSimFault::Name(fault).toStdString());
        // Sets the cached gain to a known value in each round, since the round before ended with
        // an attempt at 6.
        run.SetPDGain(0, 3);
        // A fault lasts for one reply, so it is armed again before each command under test.
        device->SetFault(fault, 1);
        int gain = 0;
        EXPECT_EQ(run.GetPDGain(0, gain), 2);
        EXPECT_EQ(gain, 3) << "the cached gain";
        device->SetFault(fault, 1);
        EXPECT_EQ(run.GetFirmwareRevision(), 0);
        device->SetFault(fault, 1);
        EXPECT_EQ(run.SetPDGain(0, 6), 1);
        device->ClearFaults();
    }
}

// One removal gives one error, after which queries and moves fail. Abort still returns 0, so that
// callers can clean up after the instrument has gone.
TEST_F(LegacyPlateTest, AnInstrumentRemovedMidStreamEndsTheRunWithAnError)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    ASSERT_EQ(run.EnableEventDetection(nullptr), 0);
    Advance(500);
    // Rules out an earlier error, so the single one counted below must come from the removal.
    ASSERT_TRUE(errors.empty());
    device->SetFault(EZarvoSimFault::DeviceRemoval, 1);
    Advance(1000);
    EXPECT_FALSE(device->IsPlugged());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Plate Run Driver"), std::string::npos);
    int gain = 0;
    EXPECT_EQ(run.GetPDGain(0, gain), 2);
    EXPECT_EQ(run.StartCapillaryRun(), 1);
    EXPECT_EQ(run.Abort(), 0);
    EXPECT_EQ(Pool().GetNumFreeBuffers() + Pool().GetNumFilledBuffers(), Pool().GetNumBuffers());
}

// ---- the instrument driver ----------------------------------------------------------------------------

TEST_F(LegacyPlateTest, InstrumentNamesItselfAndReadsItsFirmwareAndSerial)
{
    // The two hex digits of the byte are the major and minor number: 0x42 reads as 4.2. A zero
    // byte means no version, with result 2 and the text left empty.
    const struct
    {
        quint8 byte;
        int result;
        const char* text;
    } cases[] = {{0x42, 0, "V 4.2"}, {0x23, 0, "V 2.3"}, {0, 2, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.byte);
        ZarvoSimPlateConfig config = EarlyPlateConfig();
        config.firmwareByte = c.byte;
        Plug(config);
        instrument = std::make_unique<CZarvoInstrumentDriverTivan96>();
        EXPECT_EQ(instrument->Connect(), 0);
        char text[16] = {};
        EXPECT_EQ(instrument->GetFirmwareVersion(text, sizeof text), c.result);
        EXPECT_STREQ(text, c.text);
        // The driver is destroyed while its device still exists, and the fixture's stream is
        // detached before that device goes, so the next Plug starts from a new one.
        instrument.reset();
        device->RemoveExtension(&stream);
        device.reset();
    }
    Plug();
    instrument = std::make_unique<CZarvoInstrumentDriverTivan96>();
    instrument->Connect();
    char name[32] = {};
    EXPECT_EQ(instrument->GetInstrumentName(name, sizeof name), 0);
    EXPECT_STREQ(name, "Zarvo Tivan-96");
    char tiny[4] = {};
    // A version such as "V 4.2" needs six bytes with its terminator, so four are refused with 1.
    EXPECT_EQ(instrument->GetFirmwareVersion(tiny, sizeof tiny), 1);
    std::string serial;
    EXPECT_EQ(instrument->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "ZRV0123456");
    EXPECT_EQ(instrument->SendNextPersistentSettingsPacket("x", 1), 1);
    EXPECT_EQ(instrument->RegisterDvcNotification(nullptr), 0);
}

// Byte 477 holds the length of the serial and the characters follow from 478. A length of 255
// reaches beyond the image, so the driver has to cut it at the end and return the bytes that are
// there.
TEST_F(LegacyPlateTest, ASerialLengthPastTheBlockStopsAtItsEnd)
{
    Plug();
    QByteArray image = device->SettingsImage();
    image[477] = static_cast<char>(255);
    device->SetSettingsImage(image);
    instrument = std::make_unique<CZarvoInstrumentDriverTivan96>();
    instrument->Connect();
    std::string serial;
    EXPECT_EQ(instrument->GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, image.mid(478).toStdString());
}

// The shared state holds a plain pointer that does not own the driver, so the destructor must
// clear it or the tray would be left with a dangling one. No device is plugged in, so this has to
// work for a driver that never connected.
TEST_F(LegacyPlateTest, TheTraysInstrumentIsClearedWhenItsDriverGoes)
{
    auto* plate = new CZarvoInstrumentDriverTivan96;
    CZarvoPlateState::Instance().trayInstrument = plate;
    delete plate;
    EXPECT_EQ(CZarvoPlateState::Instance().trayInstrument, nullptr);
}
} // namespace
