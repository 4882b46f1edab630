/*
 * Drives the tube instrument's card functions against the simulated card and checks both their
 * results and what reached the board: the command log, the registers, the analog outputs and the
 * settings memory. Most tests connect the card, change one condition and call the function under
 * test; motor tests then advance the test clock and update the position by hand, while acquisition
 * tests deliver half buffers one by one. Motor state, driver status and the buffer pool are
 * reached through free functions or a shared context, so the order of calls within a test matters.
 */
#include "acq/CAcqBuffMgr.h"
#include "drivers/tube/ZarvoTivanCardApi.h"
#include "tivan/TivanTestRig.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The last "DIG_Out_Port 1 2 x" selection in the log.
std::string LastSelect(const std::string& log)
{
    // Without a selection the result is empty. Otherwise it runs from the last match up to its
    // newline, which is left out; if the log ends without one, substr stops at the end of the
    // text.
    const size_t at = log.rfind("DIG_Out_Port 1 2 ");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}
} // namespace

TEST_F(TivanTest, AnyMissingEntryPointFailsTheLoad)
{
    ZarvoCardLoader::SymbolTable full;
    for (const char* name : ZarvoTivanCard::kEntryPointNames)
        full.insert(QByteArray(name), ResolveEntry(name));
    for (const char* missing : ZarvoTivanCard::kEntryPointNames)
    {
        // Each pass starts from the full table again, so exactly one name is absent and a failure
        // can be put down to it.
        ZarvoCardLoader::SymbolTable table = full;
        table.remove(QByteArray(missing));
        ZarvoCardLoader::RegisterTable(QStringLiteral("nidaq32"), table);
        EXPECT_FALSE(TivanLoadDAQLibrary()) << missing;
        EXPECT_FALSE(TivanIsCardPresent()) << missing;
        EXPECT_FALSE(TivanIsDAQLibraryLoaded()) << missing;
    }
    // The complete table has to load after the failures, which shows that it was the missing name
    // that made them fail and that a failed load does not block a later one.
    ZarvoCardLoader::RegisterTable(QStringLiteral("nidaq32"), full);
    EXPECT_TRUE(TivanLoadDAQLibrary());
    TivanUnloadDAQLibrary();
    ZarvoCardLoader::UnregisterTable(QStringLiteral("nidaq32"));
}

TEST_F(TivanTest, OnlyTheTwoDeviceCodesCountAsTheCard)
{
    // 47 and 200 lie directly below the two accepted codes, so a comparison by range instead of by
    // equality would be caught here.
    const struct
    {
        int code;
        bool present;
    } cases[] = {{48, true}, {201, true}, {0, false}, {47, false}, {200, false}, {-1, false}};
    for (const auto& c : cases)
    {
        sim.SetDeviceCode(c.code);
        EXPECT_EQ(TivanLoadDAQLibrary(), c.present) << c.code;
        EXPECT_EQ(TivanIsCardPresent(), c.present) << c.code;
        // Unloading ends the pass, so the next code is judged by a fresh load and not by the
        // result of the last one.
        TivanUnloadDAQLibrary();
    }
}

TEST_F(TivanTest, BoardIsConfiguredAsTheInstrumentIsWired)
{
    ASSERT_TRUE(TivanLoadDAQLibrary());
    const std::string log = sim.Log();
    const char* expected[] = {"Init_DA_Brds 1",
                              "DIG_Prt_Config 1 0 0 0",
                              "DIG_Prt_Config 1 1 0 1",
                              "DIG_Prt_Config 1 2 0 1",
                              "Set_DAQ_Device_Info 1 14000 19600",
                              "AO_Configure 1 0 1 0 10 0",
                              "AO_Configure 1 1 1 0 10 0",
                              "AI_Configure 1 -1 1 10 1 1",
                              "DAQ_Config 1 0 0",
                              "DAQ_DB_Config 1 1"};
    // Each search starts where the previous line was found, so the commands must appear in this
    // order, though others may stand between them. The added newline keeps a line from matching a
    // longer one that merely begins with the same text.
    size_t at = 0;
    for (const char* line : expected)
    {
        at = log.find(std::string(line) + "\n", at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

TEST_F(TivanTest, PowerCheckReadsTheMonitorsAndIsSkippedWhileAcquiring)
{
    ASSERT_TRUE(TivanLoadDAQLibrary());
    EXPECT_TRUE(CheckDevicePowerVoltages());
    EXPECT_NE(sim.Log().find("AI_VRead 1 7 1"), std::string::npos);

    sim.SetFault("power-off", 1);
    EXPECT_FALSE(CheckDevicePowerVoltages());
    EXPECT_FALSE(TivanIsPowered());
    // Each of the four monitors was selected and read back before giving up.
    for (int monitor = 12; monitor <= 15; ++monitor)
        EXPECT_NE(sim.Log().find("DIG_Out_Port 1 1 " + std::to_string(monitor)), std::string::npos)
            << monitor;

    bool acquiring = false;
    ASSERT_TRUE(StartDoubleBufferedAcquisition(4, 30000, acquiring, TivanAcquisitionBuffer(),
                                               kTivanAcquisitionBufferSize));
    // The power-off fault is still set, so the true result below cannot come from a measurement:
    // during an acquisition the check answers true without reading a voltage. The log is cleared
    // first because the earlier checks left their AI_VRead lines in it.
    sim.ClearCommandLog();
    EXPECT_TRUE(CheckDevicePowerVoltages());
    EXPECT_EQ(sim.Log().find("AI_VRead"), std::string::npos);
    StopDoubleBufferedAcquisition(acquiring);
}

TEST_F(TivanTest, RegistersAreReadBackAndTheSelectIsParked)
{
    ASSERT_TRUE(ConnectCard());
    // The return value is what the register reads back, not a success flag.
    EXPECT_EQ(WriteRegister(6, 0x2A), 0x2A);
    EXPECT_EQ(sim.GetRegister(6), 0x2A);
    EXPECT_EQ(LastSelect(sim.Log()), "DIG_Out_Port 1 2 6");
    // Read-only inputs show through: home sensor at home reads 0 (away from it 1), switches off read 1.
    sim.SetSwitch(1, 1);
    // The mask 0x70 keeps the input bits 4 to 6. Here 0x30 means bit 4 set (away from home), bit 5
    // set (switch 0 off) and bit 6 clear (switch 1 on); once the home sensor reports home, bit 4
    // drops and 0x20 is left.
    EXPECT_EQ(ReadRegister(0) & 0x70, 0x30);
    sim.SetHomeSensor(1);
    EXPECT_EQ(ReadRegister(0) & 0x70, 0x20);
    EXPECT_TRUE(TivanGetSwitchState(1));
    EXPECT_FALSE(TivanGetSwitchState(0));
    EXPECT_FALSE(TivanGetSwitchState(2));
    // The result is the state of the bit after the write, so false in the next line means cleared,
    // not failed. 0x2A has bit 7 clear: setting it gives 0xAA and clearing it returns to 0x2A,
    // with the other bits untouched.
    EXPECT_TRUE(WriteRegisterBit(6, 7, true));
    EXPECT_FALSE(WriteRegisterBit(6, 7, false));
    EXPECT_EQ(sim.GetRegister(6), 0x2A);
    sim.SetFirmware(0x4B);
    EXPECT_EQ(TivanGetFirmwareVersion(), 0x4B);
}

TEST_F(TivanTest, InitialisationLeavesTheStartState)
{
    ASSERT_TRUE(ConnectCard());
    // Both registers get values that differ from the start state, so the checks below pass only if
    // the initialisation really writes them.
    WriteRegister(2, 0xFF);
    WriteRegister(4, 0x00);
    TivanInitializeHardware();
    // Bits 4-6 of register 0 are inputs; what a read-modify-write latches there is not driven.
    EXPECT_EQ(sim.GetRegister(0) & 0x8F, 0x08);
    EXPECT_EQ(sim.GetRegister(1), 0x00);
    EXPECT_EQ(sim.GetRegister(2), 0x00); // laser on, high-voltage interface enabled
    EXPECT_EQ(sim.GetRegister(3), 0x00);
    EXPECT_EQ(sim.GetRegister(4), 0xF8); // photodiode 0 gain 0 with bit 3, photodiode 1 all ones
    EXPECT_EQ(sim.GetRegister(5), 0x08);
    EXPECT_EQ(sim.GetRegister(6), 0x00);
    EXPECT_TRUE(TivanGetLaserState());
    // Register 4 holds four ones in its upper half, yet the gain reads 7 and not 15, so one of
    // those bits is not part of the gain.
    EXPECT_EQ(TivanGetPD1Gain(), 7);
}

TEST_F(TivanTest, MotorSpeedSetsTheStepClock)
{
    // The divisor is 10000 / speed: 100 gives 100 and 1 gives 10000. A request of 20000 is held to
    // 5000, so it gets the same divisor 2 as 5000 does, and the signed speed reports the limited
    // value. Speed 0 has no divisor and must stop the clock instead.
    ASSERT_TRUE(ConnectCard());
    const struct
    {
        int speed;
        int divisor; // 0: stopped
        float signedSpeed;
    } cases[] = {{20000, 2, 5000.0f}, {5000, 2, 5000.0f}, {100, 100, 100.0f}, {1, 10000, 1.0f}, {0, 0, 0.0f}};
    for (const auto& c : cases)
    {
        sim.ClearCommandLog();
        const bool running = TivanMotorControl(c.speed, false, false, true);
        const std::string log = sim.Log();
        EXPECT_EQ(running, c.divisor > 0) << c.speed;
        EXPECT_FLOAT_EQ(TivanMotor().fSignedSpeed, c.signedSpeed) << c.speed;
        if (c.divisor > 0)
        {
            // Counter 0 gets the same 200 at each running speed; the speed is carried by counter 2
            // alone.
            EXPECT_NE(log.find("ICTR_Setup 1 0 3 200 1"), std::string::npos) << c.speed;
            EXPECT_NE(log.find("ICTR_Setup 1 2 3 " + std::to_string(c.divisor) + " 1"), std::string::npos)
                << c.speed;
            // 0x81 covers bits 0 and 7, which must both be set while the motor runs and both be
            // clear when it is stopped.
            EXPECT_EQ(sim.GetRegister(0) & 0x81, 0x81) << c.speed;
        }
        else
        {
            EXPECT_NE(log.find("ICTR_Reset 1 2 0"), std::string::npos) << c.speed;
            EXPECT_EQ(sim.GetRegister(0) & 0x81, 0) << c.speed;
        }
        EXPECT_EQ((sim.GetRegister(2) >> 3) & 1, 1) << c.speed;
    }
    // Towards home the speed is negative.
    TivanMotor().bAtHome = false;
    EXPECT_TRUE(TivanMotorControl(300, false, true, false));
    EXPECT_FLOAT_EQ(TivanMotor().fSignedSpeed, -300.0f);
    EXPECT_EQ((sim.GetRegister(0) >> 1) & 1, 1);
}

TEST_F(TivanTest, PositionModelFollowsSpeedAndHalfStep)
{
    ASSERT_TRUE(ConnectCard());
    const struct
    {
        bool halfStep;
        float expected;
    } cases[] = {{false, 100.0f}, {true, 50.0f}};
    for (const auto& c : cases)
    {
        // Position and end flag are put back for each case, so the second run also starts at 0. At
        // speed 100, one second moves 100 in full steps and 50 in half steps, and the measured
        // speed halves likewise.
        TivanMotor().fPosition = 0.0f;
        TivanMotor().bAtWasteEnd = false;
        ASSERT_TRUE(TivanMotorControl(100, c.halfStep, false, true));
        clock.Advance(1000);
        TivanUpdateMotorPosition(ZarvoClock::TickCount());
        EXPECT_FLOAT_EQ(TivanMotor().fPosition, c.expected) << c.halfStep;
        EXPECT_FLOAT_EQ(TivanMotor().fActualSpeed, c.expected) << c.halfStep;
        // A second update in the same millisecond moves nothing and keeps the measured speed.
        TivanUpdateMotorPosition(ZarvoClock::TickCount());
        EXPECT_FLOAT_EQ(TivanMotor().fPosition, c.expected) << c.halfStep;
        EXPECT_FLOAT_EQ(TivanMotor().fActualSpeed, c.expected) << c.halfStep;
    }
}

TEST_F(TivanTest, PositionModelSurvivesTheTickCountWrap)
{
    ASSERT_TRUE(ConnectCard());
    ASSERT_TRUE(TivanMotorControl(200, false, false, true));
    // The last tick is placed 0x100 = 256 ms before the 32-bit counter wraps and the update comes
    // 0x2F4 = 756 ms after it, 1012 ms in all. At speed 200 that is 202.4. Unsigned subtraction
    // gives the right span, where a signed or wider one would see time run backwards.
    TivanMotor().ulLastTick = 0xFFFFFF00u;
    TivanUpdateMotorPosition(0x000002F4u); // 1012 ms later, across the wrap
    EXPECT_NEAR(TivanMotor().fPosition, 202.4f, 1e-3);
}

TEST_F(TivanTest, StrokesRefuseToStartAtTheirEnd)
{
    ASSERT_TRUE(ConnectCard());
    // 1000 is the waste end of the travel. Both strokes that run towards it must refuse, and the
    // refused attempt itself sets the end flag and leaves no position timer behind.
    TivanMotor().fPosition = 1000.0f;
    EXPECT_FALSE(TivanStartWasteStroke(100));
    EXPECT_FALSE(TivanStartBackFlushStroke(100));
    EXPECT_TRUE(TivanMotor().bAtWasteEnd);
    EXPECT_EQ(TivanPositionTimer(), nullptr);

    // At home (sensor): reset and capillary run refuse and put the position at 0.
    TivanMotor().fPosition = 12.0f;
    sim.SetHomeSensor(1);
    EXPECT_FALSE(TivanStartResetStroke(100));
    EXPECT_FLOAT_EQ(TivanMotor().fPosition, 0.0f);
    EXPECT_FALSE(TivanStartCapillaryStroke(100));

    // Off the sensor and halfway along the travel, the capillary run may start. It moves in half
    // steps with the direction flag set, which is the direction towards home.
    sim.SetHomeSensor(0);
    TivanMotor().fPosition = 500.0f;
    EXPECT_TRUE(TivanStartCapillaryStroke(100));
    EXPECT_NE(TivanPositionTimer(), nullptr);
    EXPECT_TRUE(TivanMotor().bHalfStep);
    EXPECT_TRUE(TivanMotor().bDirection);
}

TEST_F(TivanTest, WasteStrokeEndsAtTheWasteEndWithTheDriverReady)
{
    ASSERT_TRUE(ConnectCard());
    // 8 is the bit of the waste stroke and 32 that of event detection. The end of the stroke must
    // replace 8 by the ready bit 1 without disturbing 32.
    TivanSetDriverStatus(8 | 32);
    ASSERT_TRUE(TivanStartWasteStroke(5000));
    clock.Advance(150);
    TivanUpdateMotorPosition(ZarvoClock::TickCount());
    // 5000 per second for 150 ms gives 750. The next 100 ms would reach 1250, so the model has to
    // hold the position at 1000 and stop the motor itself; the test makes no stop call.
    EXPECT_FLOAT_EQ(TivanMotor().fPosition, 750.0f);
    EXPECT_TRUE(TivanMotor().bRunning);
    clock.Advance(100);
    TivanUpdateMotorPosition(ZarvoClock::TickCount());
    EXPECT_FLOAT_EQ(TivanMotor().fPosition, 1000.0f);
    EXPECT_TRUE(TivanMotor().bAtWasteEnd);
    EXPECT_FALSE(TivanMotor().bRunning);
    EXPECT_EQ(TivanPositionTimer(), nullptr);
    EXPECT_EQ(sim.GetRegister(0) & 0x81, 0);
    // The stroke's bit goes; event detection, still running, keeps its bit.
    EXPECT_EQ(TivanGetDriverStatus(), 1 | 32);
}

TEST_F(TivanTest, HighVoltageFollowsTheSupplyBitAndTheInterfaceCheck)
{
    ASSERT_TRUE(ConnectCard());
    TivanInitializeHardware();
    // With the supply bit off, setting a voltage still succeeds, but the output stays at 0 V.
    SetPMSupplyBit(false);
    EXPECT_TRUE(TivanSetPMHighVoltage(0, 650));
    EXPECT_DOUBLE_EQ(sim.GetAnalogOutput(0), 0.0);

    SetPMSupplyBit(true);
    const int values[] = {300, 570, 650, 950};
    for (int value : values)
    {
        EXPECT_TRUE(TivanSetPMHighVoltage(1, value)) << value;
        // The output carries a thousandth of the requested value, so 650 appears as 0.65 V, and
        // reading back returns the requested number.
        EXPECT_DOUBLE_EQ(sim.GetAnalogOutput(1), value / 1000.0) << value;
        EXPECT_EQ(TivanReadPMHighVoltage(1), value) << value;
    }
    // A negative voltage and a tube number beyond 0 and 1 are refused. Reading answers -1 in such
    // a case, which cannot be mistaken for a tube set to 0.
    EXPECT_FALSE(TivanSetPMHighVoltage(0, -1));
    EXPECT_FALSE(TivanSetPMHighVoltage(2, 500));
    EXPECT_EQ(TivanReadPMHighVoltage(2), -1);

    // The supply bit is still on, so it is the interface check that makes both the set and the
    // read fail here.
    sim.SetFault("high-voltage-interface", 1);
    EXPECT_FALSE(TivanSetPMHighVoltage(0, 500));
    EXPECT_EQ(TivanReadPMHighVoltage(0), -1);
}

TEST_F(TivanTest, SettingsMemoryStoresAndRetrievesWithItsCrc)
{
    CSteppingClock stepping;
    ZarvoClock::SetSource(&stepping);
    ASSERT_TRUE(ConnectCard());
    unsigned char image[512];
    // The bytes run 11, 48, 85 and so on. As 37 is odd, no value repeats within 256 bytes, so a
    // byte stored at a neighbouring address shows up in the comparison.
    for (int i = 0; i < 512; ++i)
        image[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
    ASSERT_TRUE(TivanStorePersistentSettings(image));

    unsigned char memory[512];
    sim.GetSettingsMemory(memory, 512);
    // The CRC covers the first 510 bytes and is stored behind them, high byte first. It is worked
    // out here by a separate routine, so an error in the driver's own CRC cannot cancel out
    // between storing and retrieving.
    const unsigned crc = IndependentCrc16(memory, 510);
    EXPECT_EQ(memory[510], crc >> 8);
    EXPECT_EQ(memory[511], crc & 0xFF);
    // All 512 bytes are compared, so the caller's array is expected to hold the CRC in its last
    // two bytes too: storing writes into the image it is given.
    EXPECT_EQ(std::memcmp(memory, image, 512), 0);

    unsigned char back[512] = {};
    ASSERT_TRUE(TivanRetrievePersistentSettings(back));
    EXPECT_EQ(std::memcmp(back, memory, 512), 0);
}

TEST_F(TivanTest, SettingsWithAWrongCrcAreRefusedWithTheCrcBytesCleared)
{
    ASSERT_TRUE(ConnectCard());
    unsigned char memory[512];
    for (int i = 0; i < 512; ++i)
        memory[i] = static_cast<unsigned char>(i & 0xFF);
    const unsigned crc = IndependentCrc16(memory, 510);
    memory[510] = static_cast<unsigned char>(crc >> 8);
    // One flipped bit in the low CRC byte is enough to make the block invalid while the data stay
    // as they were.
    memory[511] = static_cast<unsigned char>((crc & 0xFF) ^ 0x01);
    sim.SetSettingsMemory(memory, 512);

    unsigned char back[512];
    EXPECT_FALSE(TivanRetrievePersistentSettings(back));
    // A refused block still fills the caller's buffer with its 510 data bytes, so a caller must go
    // by the return value and not by what the buffer holds.
    EXPECT_EQ(std::memcmp(back, memory, 510), 0);
    EXPECT_EQ(back[510], 0);
    EXPECT_EQ(back[511], 0);
}

TEST_F(TivanTest, SettingsStoreFailsWhenTheMemoryRefusesWrites)
{
    CSteppingClock stepping;
    ZarvoClock::SetSource(&stepping);
    ASSERT_TRUE(ConnectCard());
    unsigned char before[512];
    sim.GetSettingsMemory(before, 512);
    unsigned char image[512] = {1, 2, 3};
    for (const char* fault : {"eeprom-write-protect", "eeprom-busy"})
    {
        // Each pass sets one fault and takes the other away, so each failure has a single cause.
        sim.SetFault("eeprom-write-protect", std::strcmp(fault, "eeprom-write-protect") == 0);
        sim.SetFault("eeprom-busy", std::strcmp(fault, "eeprom-busy") == 0);
        EXPECT_FALSE(TivanStorePersistentSettings(image)) << fault;
    }
    // Not powered: nothing is read or written.
    sim.SetFault("power-off", 1);
    // Setting the fault changes just the simulated card. The driver's powered state follows when
    // the monitors are measured again, so this call has to come before the two refusals.
    CheckDevicePowerVoltages();
    unsigned char back[512];
    EXPECT_FALSE(TivanRetrievePersistentSettings(back));
    EXPECT_FALSE(TivanStorePersistentSettings(image));
}

TEST_F(TivanTest, ActualRateComesFromTheCardsClock)
{
    ASSERT_TRUE(TivanLoadDAQLibrary());
    // 120,000 points per second on the 10 MHz clock: interval 83, 30,120 scans per second.
    EXPECT_EQ(TivanGetActualRawDataRate(4, 30000), 30120);
    // Both divisions drop the remainder: 10,000,000 / 120,000 gives 83, and 10,000,000 / 83 / 4
    // gives 30,120. A rate or channel count of 0 leaves nothing to divide by and yields 0, as does
    // a valid request once the library is unloaded.
    EXPECT_EQ(TivanGetActualRawDataRate(4, 0), 0);
    EXPECT_EQ(TivanGetActualRawDataRate(0, 30000), 0);
    TivanUnloadDAQLibrary();
    EXPECT_EQ(TivanGetActualRawDataRate(4, 30000), 0);
}

TEST_F(TivanTest, AcquisitionFillsPoolBuffersFromEachHalf)
{
    ASSERT_TRUE(ConnectCard());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    pool->SetConsumerActive(0, true);
    bool acquiring = false;
    ASSERT_TRUE(StartDoubleBufferedAcquisition(4, 30000, acquiring, TivanAcquisitionBuffer(),
                                               kTivanAcquisitionBufferSize));
    EXPECT_TRUE(acquiring);
    // A half buffer holds an eighth of a second: 30000 / 8 = 3750 scans, or 15000 samples on four
    // channels.
    EXPECT_EQ(TivanGetHalfBufferScans(), 3750);
    const std::string log = sim.Log();
    EXPECT_NE(log.find("Config_DAQ_Event_Message 1 1 1 3750"), std::string::npos);
    // The 30000 in this command is the sample count of both halves together, 2 x 15000, and 83 is
    // the sample interval.
    EXPECT_NE(log.find("Lab_ISCAN_Start 1 4 1 30000 0 83 0"), std::string::npos);

    for (int half = 0; half < 3; ++half)
    {
        ASSERT_EQ(sim.Deliver(1), 1);
        EXPECT_EQ(pool->GetNumFilledBuffers(), half + 1);
    }
    EXPECT_EQ(TivanGetEventCallCount(), 3);
    StopDoubleBufferedAcquisition(acquiring);
    EXPECT_FALSE(acquiring);
    EXPECT_FALSE(TivanIsAcquiring());
    const std::string stopLog = sim.Log();
    EXPECT_NE(stopLog.find("ICTR_Reset 1 1 0"), std::string::npos);
    EXPECT_NE(stopLog.find("Config_DAQ_Event_Message 1 2 1 3750"), std::string::npos);
    EXPECT_NE(stopLog.find("DAQ_Clear 1"), std::string::npos);
    // The card stopped: all three buffers, the newest included, go to the consumer, oldest first.
    int handed = 0;
    while (CAcqBuffer* buffer = pool->GetNextFilledBuffer(0))
    {
        // The count is in samples over the four channels, not in scans.
        EXPECT_EQ(buffer->GetCount(), 15000);
        pool->ReleaseBuffer(buffer, 0);
        ++handed;
    }
    EXPECT_EQ(handed, 3);
    // Once stopped, the card has no half buffer left to deliver.
    EXPECT_EQ(sim.Deliver(1), 0);
}

TEST_F(TivanTest, PoolBuffersCarryTheCardsInterleavedSamples)
{
    ASSERT_TRUE(ConnectCard());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    pool->SetConsumerActive(0, true);
    bool acquiring = false;
    ASSERT_TRUE(StartDoubleBufferedAcquisition(4, 8000, acquiring, TivanAcquisitionBuffer(),
                                               kTivanAcquisitionBufferSize));
    std::vector<short> halves[2];
    for (int half = 0; half < 2; ++half)
    {
        ASSERT_EQ(sim.Deliver(1), 1);
        // 8000 / 8 = 1000 scans on four channels make 4000 samples, so the second half starts at
        // offset 4000. Each half is copied right after its delivery, because the card would write
        // over it if the acquisition went on.
        halves[half].assign(TivanAcquisitionBuffer() + half * 4000,
                            TivanAcquisitionBuffer() + (half + 1) * 4000);
    }
    StopDoubleBufferedAcquisition(acquiring);
    for (int half = 0; half < 2; ++half)
    {
        CAcqBuffer* buffer = pool->GetNextFilledBuffer(0);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->GetCount(), 4000);
        EXPECT_TRUE(std::equal(halves[half].begin(), halves[half].end(), buffer->GetData())) << half;
        pool->ReleaseBuffer(buffer, 0);
    }
}

TEST_F(TivanTest, RatesWhoseHalvesDoNotFitAreRefused)
{
    ASSERT_TRUE(ConnectCard());
    // 7 and 0 give no whole scan per half. 30008 gives 3751 scans, 30008 samples for both halves,
    // which is one scan per half more than the 30000 that the other tests start with.
    for (long rate : {7L, 0L, 30008L, 40000L})
    {
        sim.ClearCommandLog();
        // Starts as true, so a refusal has to write false and cannot just leave the flag alone.
        bool acquiring = true;
        EXPECT_FALSE(StartDoubleBufferedAcquisition(4, rate, acquiring, TivanAcquisitionBuffer(),
                                                    kTivanAcquisitionBufferSize))
            << rate;
        EXPECT_FALSE(acquiring) << rate;
        EXPECT_EQ(sim.Log().find("Lab_ISCAN_Start"), std::string::npos) << rate;
    }
}

TEST_F(TivanTest, TransferStopsWhenThePoolIsExhausted)
{
    ASSERT_TRUE(ConnectCard());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    bool acquiring = false;
    ASSERT_TRUE(StartDoubleBufferedAcquisition(4, 30000, acquiring, TivanAcquisitionBuffer(),
                                               kTivanAcquisitionBufferSize));
    ASSERT_EQ(sim.Deliver(2), 2);
    // Takes the free buffers without giving them back, so the next half buffer finds none.
    while (pool->GetFreeBuffer())
    {
    }
    ASSERT_EQ(sim.Deliver(1), 1);
    long calls = 0;
    EXPECT_EQ(TivanTakeAcquisitionFault(calls), ETivanAcquisitionFault::NoFreeBuffer);
    // The half buffer that found no room is counted as well: two stored and one failed make 3.
    // Taking the fault also clears it, so the second call reports None.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(TivanTakeAcquisitionFault(calls), ETivanAcquisitionFault::None);
    // Stopped: further half buffers are neither counted nor taken, so the watchdog sees the silence.
    TivanTestAndClearWatchdogFlag();
    // The watchdog flag was cleared just before, so it would be set again if either of these
    // deliveries were still handled.
    sim.Deliver(2);
    EXPECT_EQ(TivanGetEventCallCount(), 3);
    EXPECT_FALSE(TivanTestAndClearWatchdogFlag());
    StopDoubleBufferedAcquisition(acquiring);
}

TEST_F(TivanTest, OversizeTransferIsRefusedWithoutOverrunningTheBuffer)
{
    ASSERT_TRUE(ConnectCard());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    // Remembered to show that a refused transfer leaves the pool as it was: no buffer filled and
    // none lost.
    const int freeBefore = pool->GetNumFreeBuffers();
    bool acquiring = false;
    ASSERT_TRUE(StartDoubleBufferedAcquisition(4, 30000, acquiring, TivanAcquisitionBuffer(),
                                               kTivanAcquisitionBufferSize));
    sim.SetFault("oversize-transfer", 1);
    ASSERT_EQ(sim.Deliver(1), 1);
    long calls = 0;
    EXPECT_EQ(TivanTakeAcquisitionFault(calls), ETivanAcquisitionFault::OversizeTransfer);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pool->GetNumFilledBuffers(), 0);
    EXPECT_EQ(pool->GetNumFreeBuffers(), freeBefore);
    // The card announces 50000 samples where a half holds 15000, so the size has to be checked
    // before anything is copied.
    EXPECT_NE(sim.Log().find("DAQ_DB_Transfer 1 50000"), std::string::npos);
    StopDoubleBufferedAcquisition(acquiring);
}

TEST_F(TivanTest, UnloadingStopsARunningAcquisitionFirst)
{
    ASSERT_TRUE(ConnectCard());
    bool acquiring = false;
    ASSERT_TRUE(StartDoubleBufferedAcquisition(4, 30000, acquiring, TivanAcquisitionBuffer(),
                                               kTivanAcquisitionBufferSize));
    ASSERT_EQ(sim.Deliver(1), 1);
    // No stop call comes first: unloading has to clear the acquisition on the card while its
    // functions can still be reached.
    EXPECT_TRUE(TivanUnloadDAQLibrary());
    EXPECT_FALSE(TivanIsAcquiring());
    EXPECT_NE(sim.Log().find("DAQ_Clear 1"), std::string::npos);
    EXPECT_EQ(sim.Deliver(1), 0);
    EXPECT_FALSE(TivanIsCardPresent());
    // Without the card nothing reaches the board and nothing reads as set.
    EXPECT_EQ(ReadRegister(0), 0);
    EXPECT_FALSE(TivanGetLaserState());
    EXPECT_FALSE(TivanCheckAcquisition());
}
