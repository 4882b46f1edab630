// The legacy single-tube card layer over the simulated card library, loaded by name as the instrument's
// card library is: board codes, power windows, the syringe's moves and clock, the lines, the settings
// memory and the scan rate.
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/tivan/CZarvoInstrumentDriverTivan.h"
#include "legacy/drivers/tivan/CZarvoRunDriverTivan.h"
#include "legacy/drivers/tivan/CZarvoTivanDaq.h"

#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"

#include "acq/CAcqBuffMgr.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"
#include "sim/card/ZarvoSimCardControl.h"
#include "sim/card/ZarvoSimCardHiding.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ZarvoLegacy::CZarvoInstrumentDriverTivan;
using ZarvoLegacy::CZarvoRunDriver;
using ZarvoLegacy::CZarvoRunDriverTivan;
using ZarvoLegacy::CZarvoTimerService;
using ZarvoLegacy::CZarvoTivanDaq;

namespace
{
// Every reading moves the clock on by one millisecond, so the settings memory's ready waits pass.
class CSteppingClock : public IZarvoClockSource
{
public:
    qint64 MonotonicMs() override
    {
        const qint64 step = m_step.load();
        return m_ms.fetch_add(step) + step;
    }
    qint64 WallSeconds() override { return 1700000000; }
    void Advance(qint64 ms) { m_ms.fetch_add(ms); }
    // Milliseconds each reading moves the clock on.
    void SetStep(qint64 ms) { m_step = ms; }

private:
    std::atomic<qint64> m_ms{1000};
    std::atomic<qint64> m_step{1};
};

// CRC-16 with polynomial 0x1021 and start 0, bit by bit (the memory's CRC over bytes 0-509).
unsigned BitwiseCrc(const unsigned char* data, int size)
{
    unsigned crc = 0;
    for (int i = 0; i < size; ++i)
    {
        crc ^= static_cast<unsigned>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = ((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1) & 0xFFFF;
    }
    return crc;
}

// CRC-16 by Python's binascii.crc_hqx (start 0) of the bytes, or -1 without Python. Started through popen:
// QProcess's vfork-style child runs in this process's memory and leaves a ThreadSanitizer build's view of
// the main thread's locks broken, so every later lock hand-over to the card's thread reads as a race.
long PythonCrc(const unsigned char* data, int size)
{
#ifdef ZARVO_PYTHON3
    std::string command = "'" ZARVO_PYTHON3 "' -c 'import binascii; print(binascii.crc_hqx(bytes.fromhex(\"";
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < size; ++i)
    {
        command += digits[data[i] >> 4];
        command += digits[data[i] & 0x0F];
    }
    command += "\"), 0))'";
    FILE* python = popen(command.c_str(), "r");
    if (!python)
        return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof(line), python) != nullptr;
    if (pclose(python) != 0 || !read)
        return -1;
    char* end = nullptr;
    const long crc = std::strtol(line, &end, 10);
    return end != line ? crc : -1;
#else
    (void)data;
    (void)size;
    return -1;
#endif
}

class LegacyTivanDaqTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZarvoCardLoader::SetSearchFolder(QStringLiteral(ZARVO_SIM_CARD_DIR));
        static IZarvoCardLibrary* library = nullptr;
        QString error;
        if (!library)
            library = ZarvoCardLoader::Load(QStringLiteral("nidaq32"), &error).release();
        ASSERT_TRUE(library) << error.toStdString();
        m_library = library;
        Resolve(m_reset, "ZarvoSimCard_Reset");
        Resolve(m_setFault, "ZarvoSimCard_SetFault");
        Resolve(m_setDeviceCode, "ZarvoSimCard_SetDeviceCode");
        Resolve(m_setSupply, "ZarvoSimCard_SetSupplyVoltage");
        Resolve(m_setHome, "ZarvoSimCard_SetHomeSensor");
        Resolve(m_syringe, "ZarvoSimCard_GetSyringePosition");
        Resolve(m_setClock, "ZarvoSimCard_SetClock");
        Resolve(m_getRegister, "ZarvoSimCard_GetRegister");
        Resolve(m_getMemory, "ZarvoSimCard_GetSettingsMemory");
        Resolve(m_setMemory, "ZarvoSimCard_SetSettingsMemory");
        Resolve(m_getLog, "ZarvoSimCard_GetCommandLog");
        Resolve(m_clearLog, "ZarvoSimCard_ClearCommandLog");
        Resolve(m_setPacing, "ZarvoSimCard_SetPacing");
        Resolve(m_deliver, "ZarvoSimCard_DeliverHalfBuffers");
        m_reset();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        // The syringe moves in the host's instrument time, not the machine's.
        m_setClock(&CZarvoTimerService::InstrumentMs);
    }
    void TearDown() override
    {
        CZarvoTivanDaq::ResetLayer();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
        if (m_reset)
            m_reset();
    }
    template <typename T> void Resolve(T& slot, const char* name)
    {
        slot = reinterpret_cast<T>(m_library->Resolve(name));
        ASSERT_NE(slot, nullptr) << name;
    }
    std::string Log() const
    {
        const int length = m_getLog(nullptr, 0);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        m_getLog(text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        return text;
    }
    void OpenPowered()
    {
        ASSERT_EQ(CZarvoTivanDaq::Open(), 0);
        ASSERT_TRUE(CZarvoTivanDaq::IsInstrumentPowered());
    }

    CSteppingClock m_clock;
    IZarvoCardLibrary* m_library = nullptr;
    PFN_ZarvoSimCard_Reset m_reset = nullptr;
    PFN_ZarvoSimCard_SetFault m_setFault = nullptr;
    PFN_ZarvoSimCard_SetDeviceCode m_setDeviceCode = nullptr;
    PFN_ZarvoSimCard_SetSupplyVoltage m_setSupply = nullptr;
    PFN_ZarvoSimCard_SetHomeSensor m_setHome = nullptr;
    PFN_ZarvoSimCard_GetSyringePosition m_syringe = nullptr;
    PFN_ZarvoSimCard_SetClock m_setClock = nullptr;
    PFN_ZarvoSimCard_GetRegister m_getRegister = nullptr;
    PFN_ZarvoSimCard_GetSettingsMemory m_getMemory = nullptr;
    PFN_ZarvoSimCard_SetSettingsMemory m_setMemory = nullptr;
    PFN_ZarvoSimCard_GetCommandLog m_getLog = nullptr;
    PFN_ZarvoSimCard_ClearCommandLog m_clearLog = nullptr;
    PFN_ZarvoSimCard_SetPacing m_setPacing = nullptr;
    PFN_ZarvoSimCard_DeliverHalfBuffers m_deliver = nullptr;
};

// The run driver over the card, which delivers its half buffers only when the test asks; the engine's
// ERROR texts are kept.
class LegacyRunDriverTivanTest : public LegacyTivanDaqTest
{
protected:
    void SetUp() override
    {
        LegacyTivanDaqTest::SetUp();
        m_setPacing(1, 1.0);
        ASSERT_TRUE(CZarvoLibraryContext::Instance().CreateBufferPool(CAcqBuffMgr::EHandOut::Legacy));
        m_run = std::make_unique<CZarvoRunDriverTivan>();
        CZarvoRunDriver::EngineHooks hooks;
        hooks.logError = [this](const std::string& text) { m_errors.push_back(text); };
        m_run->SetEngineHooks(hooks);
        ASSERT_EQ(m_run->Connect(), 0);
        ASSERT_EQ(m_run->Initialize(), 0);
    }
    void TearDown() override
    {
        m_run.reset();
        LegacyTivanDaqTest::TearDown();
    }
    // ms of instrument time with the timers that fall due.
    void Pass(qint64 ms)
    {
        m_clock.Advance(ms);
        CZarvoTimerService::ForThisThread().Service();
    }
    int Starts() const
    {
        const std::string log = Log();
        int n = 0;
        for (size_t at = log.find("Lab_ISCAN_Start"); at != std::string::npos;
             at = log.find("Lab_ISCAN_Start", at + 1))
            ++n;
        return n;
    }
    int Status()
    {
        int word = 0;
        m_run->GetStatus(word);
        return word;
    }

    std::unique_ptr<CZarvoRunDriverTivan> m_run;
    std::vector<std::string> m_errors;
};

TEST_F(LegacyTivanDaqTest, OnlyBoardCodes48And201AreConfigured)
{
    const struct
    {
        int code;
        bool ready;
    } cases[] = {{48, true}, {201, true}, {0, false}, {47, false}, {200, false}};
    for (const auto& c : cases)
    {
        m_setDeviceCode(c.code);
        m_clearLog();
        EXPECT_EQ(CZarvoTivanDaq::Open(), c.ready ? 0 : 1) << c.code;
        EXPECT_EQ(CZarvoTivanDaq::IsBoardReady(), c.ready) << c.code;
        EXPECT_EQ(Log().find("DAQ_DB_Config 1 1") != std::string::npos, c.ready) << c.code;
        EXPECT_EQ(CZarvoTivanDaq::Close(), 0);
    }
}

// The four windows in order, bounds exclusive.
TEST_F(LegacyTivanDaqTest, ThePowerWindowsAreTriedInOrderWithExclusiveBounds)
{
    const struct
    {
        double v12, v13, v14, v15;
        bool powered;
    } cases[] = {
        {7.0, 2.6, 0.0, 0.0, true},   // the first fails at its bound, the second passes
        {2.0, 2.5, 10.0, 7.0, false}, // every bound itself
        {0.0, 0.0, 0.0, 2.1, true},   {0.0, 0.0, 9.9, 0.0, true}, {0.0, 0.0, 0.0, 0.0, false},
    };
    ASSERT_EQ(CZarvoTivanDaq::Open(), 0);
    for (const auto& c : cases)
    {
        m_setSupply(12, c.v12);
        m_setSupply(13, c.v13);
        m_setSupply(14, c.v14);
        m_setSupply(15, c.v15);
        EXPECT_EQ(CZarvoTivanDaq::IsInstrumentPowered(), c.powered) << c.v12 << " " << c.v13;
    }
}

// The rate is limited to 5000 and the counter period is 10000 / rate; 0 stops the clock.
TEST_F(LegacyTivanDaqTest, TheMoveRateGivesTheMotorClocksPeriod)
{
    OpenPowered();
    m_setHome(0);
    const struct
    {
        int rate;
        const char* clock;
    } cases[] = {{5000, "ICTR_Setup 1 2 3 2 1"},
                 {6000, "ICTR_Setup 1 2 3 2 1"},
                 {250, "ICTR_Setup 1 2 3 40 1"},
                 {0, "ICTR_Reset 1 2 0"}};
    for (const auto& c : cases)
    {
        CZarvoTivanDaq::StopMotor();
        m_clearLog();
        CZarvoTivanDaq::SetFlowRate(c.rate);
        const CZarvoTivanDaq::EMove move = CZarvoTivanDaq::StartWasteMove();
        EXPECT_NE(Log().find(c.clock), std::string::npos) << c.rate << "\n" << Log();
        EXPECT_EQ(move, c.rate > 0 ? CZarvoTivanDaq::kMoveRunning : CZarvoTivanDaq::kMoveNotStarted)
            << c.rate;
        int stored = 0;
        CZarvoTivanDaq::GetFlowRate(stored);
        EXPECT_EQ(stored, c.rate);
        EXPECT_EQ(CZarvoTivanDaq::GetMotorSpeed(), static_cast<float>(std::min(c.rate, 5000)));
    }
}

// The waste-end switch active: moves towards it are refused as done there, with the position 0; away from
// it they run. Without power the reset is refused as not started.
TEST_F(LegacyTivanDaqTest, MovesTowardsTheWasteEndAreRefusedThere)
{
    OpenPowered();
    m_setHome(1);
    CZarvoTivanDaq::SetFlowRate(25);
    EXPECT_EQ(CZarvoTivanDaq::StartCapillaryRunMove(), CZarvoTivanDaq::kMoveAtEnd);
    EXPECT_EQ(CZarvoTivanDaq::GetMotorPosition(), 0.0f);
    EXPECT_EQ(CZarvoTivanDaq::StartResetMove(), CZarvoTivanDaq::kMoveAtEnd);
    EXPECT_FALSE(CZarvoTivanDaq::IsMotorRunning());
    CZarvoTivanDaq::SetFlowRate(250);
    EXPECT_EQ(CZarvoTivanDaq::StartWasteMove(), CZarvoTivanDaq::kMoveRunning);
    EXPECT_TRUE(CZarvoTivanDaq::IsMotorRunning());
    EXPECT_EQ(CZarvoTivanDaq::GetMotorSpeed(), 250.0f);
    CZarvoTivanDaq::StopMotor();

    m_setFault("power-off", 1);
    EXPECT_EQ(CZarvoTivanDaq::StartResetMove(), CZarvoTivanDaq::kMoveNotStarted);
}

TEST_F(LegacyTivanDaqTest, LinesSwitchesFirmwareAndTheIgnoredLedLine)
{
    OpenPowered();
    EXPECT_TRUE(CZarvoTivanDaq::SetIndicatorLine(5, true));
    const int leds = m_getRegister(6);
    EXPECT_FALSE(CZarvoTivanDaq::SetIndicatorLine(6, true));
    EXPECT_EQ(m_getRegister(6), leds);
    unsigned char version = 0;
    EXPECT_EQ(CZarvoTivanDaq::GetFirmwareVersionByte(version), 0);
    EXPECT_EQ(version, 0x23);
    EXPECT_FALSE(CZarvoTivanDaq::IsSwitchPressed(2));
    EXPECT_EQ(CZarvoTivanDaq::SetPDGain(5), 0);
    int code = 0;
    EXPECT_EQ(CZarvoTivanDaq::GetPDGain(code), 0);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(m_getRegister(4) & 0x0F, 5 | 8);
}

// floor(10^(7 - t) / (4 x s)) from the card's own timebase and interval; 0 for no rate or a refused one.
TEST_F(LegacyTivanDaqTest, TheScanRateIsTheCardsRealRate)
{
    ASSERT_EQ(CZarvoTivanDaq::Open(), 0);
    // The card scans 80,000 a second on timebase 0 with interval 125; 120,000 on interval round(83.3) = 83.
    EXPECT_EQ(CZarvoTivanDaq::GetActualScanRate(4, 20000), 20000);
    EXPECT_EQ(CZarvoTivanDaq::GetActualScanRate(4, 30000),
              static_cast<int>(std::floor(1.0e7 / (4.0 * 83.0))));
    EXPECT_EQ(CZarvoTivanDaq::GetActualScanRate(4, 0), 0);
    EXPECT_EQ(CZarvoTivanDaq::GetActualScanRate(4, 5000000), 0);
}

// Without a loaded card nothing reaches the card and every operation fails.
TEST_F(LegacyTivanDaqTest, WithoutTheCardEveryOperationFails)
{
    bool on = false;
    int value = 0;
    unsigned char byte = 0;
    unsigned char block[512] = {};
    int count = 0;
    EXPECT_FALSE(CZarvoTivanDaq::IsInstrumentPowered());
    EXPECT_EQ(CZarvoTivanDaq::ResetOutputs(), 1);
    EXPECT_EQ(CZarvoTivanDaq::GetLaserState(on), 1);
    EXPECT_EQ(CZarvoTivanDaq::SetLaserState(true), 1);
    EXPECT_EQ(CZarvoTivanDaq::GetPDGain(value), 1);
    EXPECT_EQ(CZarvoTivanDaq::SetPMHighVoltage(0, 500000), 1);
    EXPECT_EQ(CZarvoTivanDaq::GetMeasuredPMHighVoltage(0, value), 1);
    EXPECT_EQ(CZarvoTivanDaq::GetFirmwareVersionByte(byte), 1);
    EXPECT_EQ(CZarvoTivanDaq::StartWasteMove(), CZarvoTivanDaq::kMoveNotStarted);
    EXPECT_EQ(CZarvoTivanDaq::ReadSettingsMemory(block, 512, count), 1);
    EXPECT_EQ(CZarvoTivanDaq::WriteSettingsMemory(block, 512), 1);
    EXPECT_FALSE(CZarvoTivanDaq::StartDoubleBufferedAcquisition(4, 20000, true));
    EXPECT_EQ(CZarvoTivanDaq::GetActualScanRate(4, 20000), 0);
    EXPECT_EQ(CZarvoTivanDaq::StopMotor(), 0);
    EXPECT_EQ(CZarvoTivanDaq::Shutdown(), 0);
    EXPECT_EQ(CZarvoTivanDaq::Close(), 0);
    m_clearLog();
    EXPECT_EQ(CZarvoTivanDaq::SetIndicatorLine(0, true), false);
    EXPECT_TRUE(Log().empty()) << Log();
}

TEST_F(LegacyTivanDaqTest, TheSettingsMemoryIsReadWithItsCrcAndRefusedWithoutIt)
{
    OpenPowered();
    unsigned char block[512] = {};
    int count = 0;
    ASSERT_EQ(CZarvoTivanDaq::ReadSettingsMemory(block, 512, count), 0);
    EXPECT_EQ(count, 512);
    EXPECT_EQ((static_cast<unsigned>(block[510]) << 8) | block[511], BitwiseCrc(block, 510));
    // Checked on its own too: Python's CRC over bytes 0-509 is the one the block carries.
    if (const long crc = PythonCrc(block, 510); crc >= 0)
    {
        EXPECT_EQ((static_cast<long>(block[510]) << 8) | block[511], crc);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + 478, block[477]), "ZRV0100000");
    EXPECT_EQ(CZarvoTivanDaq::ReadSettingsMemory(block, 511, count), 1);
    EXPECT_EQ(CZarvoTivanDaq::ReadSettingsMemory(nullptr, 512, count), 1);

    block[100] ^= 0x40;
    m_setMemory(block, 512);
    unsigned char again[512];
    std::memset(again, 0xAA, sizeof(again));
    EXPECT_EQ(CZarvoTivanDaq::ReadSettingsMemory(again, 512, count), 1);
    EXPECT_EQ(again[510], 0);
    EXPECT_EQ(again[511], 0);
    EXPECT_EQ(again[100], block[100]);
}

// A new block is written with its CRC and read back whole; a write-protected memory fails and keeps its
// image.
TEST_F(LegacyTivanDaqTest, TheSettingsMemoryIsWrittenAndReadBack)
{
    OpenPowered();
    unsigned char block[512];
    for (int i = 0; i < 512; ++i)
        block[i] = static_cast<unsigned char>(i * 7 + 3);
    ASSERT_EQ(CZarvoTivanDaq::WriteSettingsMemory(block, 512), 0);
    unsigned char read[512] = {};
    int count = 0;
    ASSERT_EQ(CZarvoTivanDaq::ReadSettingsMemory(read, 512, count), 0);
    EXPECT_EQ(std::memcmp(read, block, 510), 0);
    EXPECT_EQ((static_cast<unsigned>(read[510]) << 8) | read[511], BitwiseCrc(block, 510));
    if (const long crc = PythonCrc(block, 510); crc >= 0)
    {
        EXPECT_EQ((static_cast<long>(read[510]) << 8) | read[511], crc);
    }

    unsigned char before[512];
    m_getMemory(before, 512);
    m_setFault("eeprom-write-protect", 1);
    m_clearLog();
    block[0] ^= 0xFF;
    EXPECT_EQ(CZarvoTivanDaq::WriteSettingsMemory(block, 512), 1);
    // The first byte is tried three times, and the write ends with it: the memory is selected (0x95 on port
    // 1) for the write enable, for each try's command and its ready poll, and for the write disable.
    const std::string log = Log();
    int selections = 0;
    for (size_t at = log.find("DIG_Out_Port 1 1 149"); at != std::string::npos;
         at = log.find("DIG_Out_Port 1 1 149", at + 1))
        ++selections;
    EXPECT_EQ(selections, 1 + 3 * 2 + 1);
    unsigned char after[512];
    m_getMemory(after, 512);
    EXPECT_EQ(std::memcmp(before, after, 512), 0);
}

TEST_F(LegacyRunDriverTivanTest, RatesAndParametersOfTheSingleTube)
{
    EXPECT_EQ(m_run->GetRawDataRate(), 0);
    m_run->SetRawDataRate(40000);
    EXPECT_EQ(m_run->GetRawDataRate(), CZarvoTivanDaq::GetActualScanRate(4, 30000));
    m_run->SetRawDataRate(20000);
    EXPECT_EQ(m_run->GetRawDataRate(), 20000);
    EXPECT_EQ(m_run->GetMaxRawDataRate(), 30000);
    m_run->SetPMTstoUse(7);
    EXPECT_EQ(m_run->GetNumPMParameters(), 2);
    int volts = 0;
    EXPECT_EQ(m_run->SetPMHighVoltage(2, 500), 1);
    EXPECT_EQ(m_run->SetPMHighVoltage(1, 650), 0);
    EXPECT_EQ(m_run->GetPMHighVoltage(1, volts), 0);
    EXPECT_EQ(volts, 650);
    float constant = 0.0f;
    m_run->GetFlowConstant(constant);
    EXPECT_FLOAT_EQ(constant, 0.0995f);
}

// Both consumers on: the scan keeps running for the one left (1), and stops with the last (0).
TEST_F(LegacyRunDriverTivanTest, TheScanRunsUntilBothConsumersAreOff)
{
    m_run->SetRawDataRate(20000);
    ASSERT_EQ(m_run->EnableEventDetection(nullptr), 0);
    ASSERT_EQ(m_run->EnableRawDataCollection(), 0);
    EXPECT_EQ(Status() & 0x60, 0x60);
    EXPECT_EQ(m_run->DisableEventDetection(), 1);
    EXPECT_TRUE(CZarvoTivanDaq::IsAcquiring());
    EXPECT_EQ(m_run->DisableRawDataCollection(), 0);
    EXPECT_FALSE(CZarvoTivanDaq::IsAcquiring());
    EXPECT_EQ(Status() & 0x60, 0);
}

// A move refused because the syringe stands at its end is done (0, no bit to wait on); without power it
// fails (1); a move that runs sets its bit.
TEST_F(LegacyRunDriverTivanTest, ARefusedMoveIsDoneAtItsEndAndAFailureOtherwise)
{
    m_setHome(1);
    EXPECT_EQ(m_run->SetFlowRate(250), 0);
    EXPECT_EQ(m_run->StartReset(), 0);
    EXPECT_EQ(Status(), CZarvoRunDriver::kIdle);
    EXPECT_EQ(m_run->StartWaste(), 0);
    EXPECT_EQ(Status(), CZarvoRunDriver::kWaste);
    m_run->Abort();
    m_setFault("power-off", 1);
    m_run->SetFlowRate(250);
    EXPECT_EQ(m_run->StartReset(), 1);
    EXPECT_EQ(Status(), CZarvoRunDriver::kIdle);
}

// At power-on the syringe stands between its ends: the reset runs until the home switch shows (500 steps
// at 250 a second), the layer then counts from 0 there, and a second reset is done at once. The waste
// stroke then runs 1000 steps to the far end, the layer's and the card's. Each move ends with the driver
// idle at its next 100 ms tick.
TEST_F(LegacyRunDriverTivanTest, APowerOnResetStrokesHomeAndTheWasteStrokesToTheFarEnd)
{
    // The instrument ms a move takes to end, by the driver's status word: its travel's time, up to its
    // next tick after it.
    auto untilIdle = [this](int bit)
    {
        const qint64 start = CZarvoTimerService::InstrumentMs();
        for (int tick = 0; tick < 100 && Status() == bit; ++tick)
            Pass(100);
        return CZarvoTimerService::InstrumentMs() - start;
    };
    ASSERT_GT(m_syringe(), 0.0);
    ASSERT_EQ(m_run->SetFlowRate(250), 0);
    ASSERT_EQ(m_run->StartReset(), 0);
    EXPECT_EQ(Status(), CZarvoRunDriver::kReset);
    const qint64 reset = untilIdle(CZarvoRunDriver::kReset);
    EXPECT_GE(reset, 2000);
    EXPECT_LE(reset, 2200);
    EXPECT_EQ(Status(), CZarvoRunDriver::kIdle);
    EXPECT_EQ(m_syringe(), 0.0);
    float position = -1.0f;
    m_run->GetMotorPosition(position);
    EXPECT_EQ(position, 0.0f);
    m_run->SetFlowRate(250);
    EXPECT_EQ(m_run->StartReset(), 0);
    EXPECT_EQ(Status(), CZarvoRunDriver::kIdle);

    m_run->SetFlowRate(250);
    ASSERT_EQ(m_run->StartWaste(), 0);
    EXPECT_EQ(Status(), CZarvoRunDriver::kWaste);
    const qint64 waste = untilIdle(CZarvoRunDriver::kWaste);
    EXPECT_GE(waste, 4000);
    EXPECT_LE(waste, 4200);
    EXPECT_EQ(Status(), CZarvoRunDriver::kIdle);
    m_run->GetMotorPosition(position);
    EXPECT_GE(position, CZarvoTivanDaq::kFarEnd);
    EXPECT_EQ(m_syringe(), 1000.0);
    // There the two moves towards the far end are refused as done; the capillary run goes back.
    EXPECT_EQ(CZarvoTivanDaq::StartWasteMove(), CZarvoTivanDaq::kMoveAtEnd);
    EXPECT_EQ(CZarvoTivanDaq::StartBackFlushMove(), CZarvoTivanDaq::kMoveAtEnd);
    CZarvoTivanDaq::SetFlowRate(250);
    EXPECT_EQ(CZarvoTivanDaq::StartCapillaryRunMove(), CZarvoTivanDaq::kMoveRunning);
    CZarvoTivanDaq::StopMotor();
}

// A scan that calls back is left alone, whatever the ticks; a quiet one is restarted without losing the
// filled buffers the consumers have not read.
TEST_F(LegacyRunDriverTivanTest, TheWatchdogRestartsOnlyAQuietScanAndKeepsThePool)
{
    m_run->SetRawDataRate(20000);
    ASSERT_EQ(m_run->EnableRawDataCollection(), 0);
    m_clearLog();
    for (int second = 0; second < 4; ++second)
    {
        ASSERT_EQ(m_deliver(1, 5000), 1);
        Pass(1000);
    }
    EXPECT_EQ(Starts(), 0);
    Pass(1000); // no call-back in this second
    EXPECT_EQ(Starts(), 1);
    std::vector<short> samples(4 * 2500 * 8);
    int bytes = 0;
    ASSERT_EQ(m_run->GetRawData(samples.data(), static_cast<int>(samples.size() * 2), bytes), 0);
    EXPECT_EQ(bytes, 4 * 2500 * 4 * 2); // four halves of 2500 scans of four 16-bit channels
    EXPECT_TRUE(m_errors.empty());
}

// A transfer the card's thread stopped is an ERROR of the engine's log, written on the host's thread.
TEST_F(LegacyRunDriverTivanTest, AStoppedTransferIsAnErrorOfTheEnginesLog)
{
    m_run->SetRawDataRate(20000);
    ASSERT_EQ(m_run->EnableEventDetection(nullptr), 0);
    m_setFault("oversize-transfer", 1);
    m_deliver(1, 5000);
    EXPECT_TRUE(m_errors.empty());
    Pass(100);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0],
              "Number of Readings returned by NiDAQ card is greater than the buffer size. DAQ Stopped!!!");
    EXPECT_FALSE(CZarvoTivanDaq::IsAcquiring());
}

// A half buffer with no free acquisition buffer to take it is not transferred: the card is not asked, the
// pool stays as it was, and the host hears why the acquisition stopped.
TEST_F(LegacyRunDriverTivanTest, AHalfBufferWithNoFreeBufferIsNotTransferred)
{
    m_run->SetRawDataRate(20000);
    ASSERT_EQ(m_run->EnableEventDetection(nullptr), 0);
    CAcqBuffMgr& pool = *CZarvoLibraryContext::Instance().GetBufferPool();
    std::vector<CAcqBuffer*> held;
    while (CAcqBuffer* buffer = pool.GetFreeBuffer())
        held.push_back(buffer);
    m_clearLog();
    m_deliver(1, 5000);
    EXPECT_EQ(Log().find("DAQ_DB_Transfer"), std::string::npos) << Log();
    EXPECT_EQ(pool.GetNumFreeBuffers(), 0);
    Pass(100);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0], "No Free buffers available in the ACQ Manager after 1 Calls. DAQ Stopped!!!");
    EXPECT_FALSE(CZarvoTivanDaq::IsAcquiring());
    for (CAcqBuffer* buffer : held)
        pool.ReleaseBuffer(buffer, 0);
}

// The two switches are active low (register 0 bits 5 and 6 read 0 while pressed).
TEST_F(LegacyTivanDaqTest, TheSwitchesAreActiveLow)
{
    OpenPowered();
    PFN_ZarvoSimCard_SetSwitch setSwitch = nullptr;
    Resolve(setSwitch, "ZarvoSimCard_SetSwitch");
    for (const int pressed : {-1, 0, 1})
    {
        SCOPED_TRACE(pressed);
        setSwitch(0, pressed == 0);
        setSwitch(1, pressed == 1);
        EXPECT_EQ(CZarvoTivanDaq::IsSwitchPressed(0), pressed == 0);
        EXPECT_EQ(CZarvoTivanDaq::IsSwitchPressed(1), pressed == 1);
    }
}

TEST_F(LegacyTivanDaqTest, TheInstrumentDriverNamesFirmwareAndSerialNumber)
{
    {
        CZarvoInstrumentDriverTivan driver;
        EXPECT_EQ(CZarvoInstrumentDriverTivan::Current(), &driver);
        ASSERT_EQ(driver.Connect(), 0);
        char text[16] = {};
        EXPECT_EQ(driver.GetInstrumentName(text, sizeof text), 0);
        EXPECT_STREQ(text, "Zarvo Tivan");
        EXPECT_EQ(driver.GetInstrumentName(text, 11), 1);
        EXPECT_EQ(driver.GetFirmwareVersion(text, sizeof text), 0);
        EXPECT_STREQ(text, "V 2.3");
        EXPECT_EQ(driver.GetFirmwareVersion(text, 5), 1);
        std::string serial;
        EXPECT_EQ(driver.GetSerialNumber(serial), 0);
        EXPECT_EQ(serial, "ZRV0100000");
        driver.ReleaseDrivers();
        EXPECT_EQ(driver.GetFirmwareVersion(text, sizeof text), 1);
    }
    EXPECT_EQ(CZarvoInstrumentDriverTivan::Current(), nullptr);

    unsigned char block[512] = {};
    block[477] = 3;
    std::memcpy(block + 478, "A/1", 3);
    std::string serial = "x";
    EXPECT_EQ(CZarvoInstrumentDriverTivan::SerialFromBlock(block, 489, serial), 1);
    EXPECT_TRUE(serial.empty());
    EXPECT_EQ(CZarvoInstrumentDriverTivan::SerialFromBlock(block, 490, serial), 0);
    EXPECT_EQ(serial, "A/1");
    block[477] = 255; // a damaged length reads no further than the block
    EXPECT_EQ(CZarvoInstrumentDriverTivan::SerialFromBlock(block, 512, serial), 0);
    EXPECT_EQ(serial.size(), 512u - 478u);
}

// The single tube's settings in a data set: the gain of photodiode 1, "$P2G" 1.0 and its two PM parameters at
// $P4V and $P7V whatever the mask; on reading the gain is limited to 1-6 and a voltage outside 300-950 V or a
// gain that is no number is a warning and stays.
TEST_F(LegacyTivanDaqTest, TheInstrumentDriverWritesAndReadsTheSingleTubesSettings)
{
    CZarvoInstrumentDriverTivan driver;
    ASSERT_EQ(driver.Connect(), 0);
    ASSERT_EQ(driver.Initialize(), 0);
    CZarvoRunDriverTivan* run = driver.GetTivanRunDriver();
    std::vector<std::string> warnings;
    driver.SetSettingsLog([&](int type, const std::string& text) { warnings.push_back(std::to_string(type) + text); });
    run->SetPMTstoUse(0x5); // the single tube has two PM parameters whatever the mask says
    ASSERT_EQ(run->SetPDGain(1, 4), 0);
    ASSERT_EQ(run->SetPMHighVoltage(0, 610), 0);
    ASSERT_EQ(run->SetPMHighVoltage(1, 720), 0);
    run->SetRawDataRate(20000);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tube.fcs"));
    {
        ZarvoLegacy::CZarvoFCSFile fcs;
        ASSERT_EQ(fcs.Open(path, 1), 0);
        ZarvoLegacyDataset::Begin(fcs, 0, true, "tube.fcs", "sys");
        ZarvoLegacyDataset::AddKeywords(fcs, 0, {{"ZRV$X", "1"}});
        fcs.Seek(0, 0);
        ASSERT_EQ(driver.WriteSettingsFCS(&fcs), 0);
    }
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("/$P1G/4/$P2G/1.0/$P3G/1.0/")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("/$P12G/1.0/$P13G/1.0/"));
    EXPECT_TRUE(bytes.contains("/$P1V/0/$P2V/0/$P3V/0/$P4V/610/$P5V/0/$P6V/0/$P7V/720/$P8V/0/$P9V/0/$P10V/0/"
                               "$P11V/0/$P12V/0/$P13V/0/"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("/$CYTSN/ZRV0100000/$TIMESTEP/0.000050/$BTIM/00:00:00/"));
    // The TEXT end the HEADER gives is the block's last delimiter.
    const int textEnd = bytes.mid(18, 8).trimmed().toInt();
    EXPECT_EQ(textEnd, bytes.size() - 1);
    EXPECT_EQ(bytes.at(textEnd), '/');
    EXPECT_TRUE(warnings.empty());

    struct Case
    {
        const char* gain;
        const char* p4v;
        const char* p7v;
        int expectedGain, expectedP4, expectedP7;
        size_t warnings;
    };
    const Case cases[] = {
        {"0", "300", "950", 1, 300, 950, 0},   // a gain below the range is the lowest
        {"9", "640", "700", 6, 640, 700, 0},   // above it the highest
        {"3", "299", "951", 3, 640, 700, 2},   // voltages outside the PMTs' range stay
        {"x2", "abc", "800", 3, 640, 800, 2},  // neither a number
        {"-4", "800", "", 1, 800, 800, 1},     // an empty voltage is no number either
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gain);
        warnings.clear();
        const QString name = dir.filePath(QStringLiteral("in.fcs"));
        QFile::remove(name);
        ZarvoLegacy::CZarvoFCSFile in;
        ASSERT_EQ(in.Open(name, 1), 0);
        ZarvoLegacyDataset::Begin(in, 0, true, "in.fcs", "sys");
        ZarvoLegacyDataset::AddKeywords(in, 0, {{"ZRV$X", "1"}, {"$P1G", c.gain}, {"$P4V", c.p4v},
                                                             {"$P7V", c.p7v}, {"$TIMESTEP", "0.00005"}});
        in.close();
        ASSERT_EQ(in.Open(name, 0), 0);
        ASSERT_EQ(in.ParseDataset(0), 0);
        ASSERT_EQ(driver.ReadSettingsFCS(&in), 0);
        int gain = 0, p4 = 0, p7 = 0;
        run->GetPDGain(1, gain);
        run->GetPMHighVoltage(0, p4);
        run->GetPMHighVoltage(1, p7);
        EXPECT_EQ(gain, c.expectedGain);
        EXPECT_EQ(p4, c.expectedP4);
        EXPECT_EQ(p7, c.expectedP7);
        EXPECT_EQ(warnings.size(), c.warnings);
        for (const std::string& w : warnings)
            EXPECT_EQ(w[0], '4') << w;
        EXPECT_EQ(run->GetRawDataRate(), 20000);
    }
    EXPECT_EQ(driver.ReadSettingsFCS(nullptr), 1);
}
} // namespace

// A slow memory (each byte ready only after about 160 ms) would hold the host over 80 s: the write gives up
// once its budget of instrument time is spent. One that stays busy fails its first byte at once; power off,
// the read answers false and leaves the buffer.
TEST_F(LegacyTivanDaqTest, ASettingsWriteToASlowOrBusyMemoryEndsWithinItsBudget)
{
    OpenPowered();
    unsigned char block[512];
    for (int i = 0; i < 512; ++i)
        block[i] = static_cast<unsigned char>(i * 5 + 1);
    m_clock.SetStep(40);
    qint64 start = ZarvoClock::MonotonicMs();
    EXPECT_EQ(CZarvoTivanDaq::WriteSettingsMemory(block, 512), 1);
    qint64 took = ZarvoClock::MonotonicMs() - start;
    EXPECT_GE(took, CZarvoTivanDaq::kSettingsWriteBudgetMs);
    EXPECT_LT(took, CZarvoTivanDaq::kSettingsWriteBudgetMs + 1000);
    m_clock.SetStep(1);

    ASSERT_EQ(m_setFault("eeprom-busy", 1), 0);
    start = ZarvoClock::MonotonicMs();
    EXPECT_EQ(CZarvoTivanDaq::WriteSettingsMemory(block, 512), 1);
    took = ZarvoClock::MonotonicMs() - start;
    EXPECT_LE(took, CZarvoTivanDaq::kSettingsWriteBudgetMs);
    m_setFault("eeprom-busy", 0);

    ASSERT_EQ(m_setFault("power-off", 1), 0);
    CZarvoTivanDaq::ResetLayer();
    ASSERT_EQ(CZarvoTivanDaq::Open(), 0);
    unsigned char read[512];
    std::memset(read, 0x5A, sizeof read);
    int count = 0;
    EXPECT_EQ(CZarvoTivanDaq::ReadSettingsMemory(read, 512, count), 1);
    for (const unsigned char byte : read)
        ASSERT_EQ(byte, 0x5A);
}

// A bit write answers whether the bit reads as written: a clear that holds is a success.
TEST_F(LegacyTivanDaqTest, ABitWriteSucceedsWhenTheBitReadsAsWritten)
{
    OpenPowered();
    for (const bool on : {true, false, false, true})
    {
        SCOPED_TRACE(on);
        EXPECT_TRUE(CZarvoTivanDaq::SetPMSupplyBit(on));
        EXPECT_EQ(on, ((m_getRegister(2) >> 2) & 1) != 0);
        EXPECT_TRUE(CZarvoTivanDaq::SetIndicatorLine(3, on));
        EXPECT_EQ(on, ((m_getRegister(6) >> 3) & 1) != 0);
        // Register 2 bit 0 is written inverted: on is a clear.
        EXPECT_EQ(CZarvoTivanDaq::SetLaserState(on), 0);
        EXPECT_EQ(on, (m_getRegister(2) & 1) == 0);
        bool state = !on;
        EXPECT_EQ(CZarvoTivanDaq::GetLaserState(state), 0);
        EXPECT_EQ(on, state);
    }
    EXPECT_FALSE(CZarvoTivanDaq::SetIndicatorLine(6, false));
}

// Register 5 sets register 2 bit 5 for the values 1-4 (clears it otherwise) and its own bit 3; the diagnostic inputs go through
// the multiplexer, and a channel past 15 answers -1 without a call to the card.
TEST_F(LegacyTivanDaqTest, TheHighVoltageSelectAndTheDiagnosticInputs)
{
    OpenPowered();
    for (int value = 0; value <= 7; ++value)
    {
        SCOPED_TRACE(value);
        // With register 2 bit 5 set the simulated card reads register 5 as 0xFF: those values fail their
        // read-back there.
        const bool routed = value >= 1 && value <= 4;
        EXPECT_EQ(CZarvoTivanDaq::SetHighVoltageSelect(value), !routed);
        EXPECT_EQ(((m_getRegister(2) >> 5) & 1) != 0, routed);
        if (!routed)
        {
            EXPECT_EQ(m_getRegister(5), value | 8);
            EXPECT_EQ(CZarvoTivanDaq::GetHighVoltageSelect(), value);
        }
    }
    EXPECT_FALSE(CZarvoTivanDaq::SetHighVoltageSelect(8));
    m_setSupply(13, 6.25);
    EXPECT_NEAR(CZarvoTivanDaq::GetDiagnosticVoltage(13), 6.25, 0.01);
    m_clearLog();
    EXPECT_EQ(CZarvoTivanDaq::GetDiagnosticVoltage(16), -1.0);
    EXPECT_EQ(CZarvoTivanDaq::GetDiagnosticVoltage(-1), -1.0);
    EXPECT_EQ(Log(), "");
}

namespace
{
// The single tube is the release's in every form: the Zarvo25 builds keep its two PMTs and its settings
// memory.
class LegacyTivanFormsTest : public LegacyTivanDaqTest, public testing::WithParamInterface<ZarvoLegacy::EZarvoLegacyForm>
{
protected:
    void SetUp() override
    {
        ZarvoLegacy::InstallZarvoLegacyForm(GetParam());
        LegacyTivanDaqTest::SetUp();
    }
    void TearDown() override
    {
        LegacyTivanDaqTest::TearDown();
        ZarvoLegacy::InstallZarvoLegacyForm(ZarvoLegacy::EZarvoLegacyForm::Zarvo30);
    }
};
} // namespace

TEST_P(LegacyTivanFormsTest, TheSingleTubeNamesItselfAndDrivesItsTwoPhotomultipliers)
{
    ASSERT_TRUE(CZarvoLibraryContext::Instance().CreateBufferPool(CAcqBuffMgr::EHandOut::Legacy));
    CZarvoInstrumentDriverTivan driver;
    ASSERT_EQ(driver.Connect(), 0);
    ASSERT_EQ(driver.Initialize(), 0);
    char text[16] = {};
    EXPECT_EQ(driver.GetInstrumentName(text, sizeof text), 0);
    EXPECT_STREQ(text, "Zarvo Tivan");
    EXPECT_EQ(driver.GetFirmwareVersion(text, sizeof text), 0);
    EXPECT_STREQ(text, "V 2.3");
    std::string serial;
    EXPECT_EQ(driver.GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "ZRV0100000");
    CZarvoRunDriver& run = *driver.GetRunDriver();
    run.SetPMTstoUse(0x3f);
    EXPECT_EQ(run.GetNumPMParameters(), 2);
    PFN_ZarvoSimCard_GetAnalogOutput output = nullptr;
    Resolve(output, "ZarvoSimCard_GetAnalogOutput");
    ASSERT_EQ(run.SetPMParameterState(0, true), 0);
    EXPECT_EQ(run.SetPMHighVoltage(0, 500), 0);
    EXPECT_NEAR(output(0), 0.5, 1e-9);
    ASSERT_EQ(run.SetPMParameterState(0, false), 0);
    EXPECT_EQ(run.SetPMHighVoltage(0, 500), 0);
    EXPECT_NEAR(output(0), 0.0, 1e-9);
    EXPECT_EQ(run.SetPMHighVoltage(2, 500), 1);

    // The settings block goes out with its CRC and reads back; its two CRC bytes swapped, it is refused.
    unsigned char block[512];
    for (int i = 0; i < 512; ++i)
        block[i] = static_cast<unsigned char>(i * 11 + 7);
    ASSERT_EQ(driver.SendNextPersistentSettingsPacket(block, 512), 0);
    unsigned char memory[512];
    m_getMemory(memory, 512);
    EXPECT_EQ((static_cast<unsigned>(memory[510]) << 8) | memory[511], BitwiseCrc(block, 510));
    if (const long crc = PythonCrc(memory, 510); crc >= 0)
    {
        EXPECT_EQ((static_cast<long>(memory[510]) << 8) | memory[511], crc);
    }
    unsigned char read[512] = {};
    int count = 0;
    EXPECT_EQ(driver.RetrieveNextPersistentSettingsPacket(read, 512, count), 0);
    EXPECT_EQ(std::memcmp(read, block, 510), 0);
    std::swap(memory[510], memory[511]);
    m_setMemory(memory, 512);
    EXPECT_NE(driver.RetrieveNextPersistentSettingsPacket(read, 512, count), 0);

    // A memory that stays busy fails the write within its budget; without power the read leaves the buffer.
    ASSERT_EQ(m_setFault("eeprom-busy", 1), 0);
    const qint64 start = ZarvoClock::MonotonicMs();
    EXPECT_NE(driver.SendNextPersistentSettingsPacket(block, 512), 0);
    EXPECT_LE(ZarvoClock::MonotonicMs() - start, CZarvoTivanDaq::kSettingsWriteBudgetMs);
    m_setFault("eeprom-busy", 0);
    ASSERT_EQ(m_setFault("power-off", 1), 0);
    CZarvoTivanDaq::ResetLayer(); // the layer remembers that it saw power
    ASSERT_EQ(CZarvoTivanDaq::Open(), 0);
    std::memset(read, 0x5A, sizeof read);
    EXPECT_NE(driver.RetrieveNextPersistentSettingsPacket(read, 512, count), 0);
    for (const unsigned char byte : read)
        ASSERT_EQ(byte, 0x5A);
}

// One acquisition in each form: the card's thread hands its half buffers into the pool (the hand-over a
// ThreadSanitizer build checks) and the host's thread reads them back whole.
TEST_P(LegacyTivanFormsTest, AnAcquisitionHandsTheCardsHalfBuffersToTheHost)
{
    m_setPacing(1, 1.0);
    ASSERT_TRUE(CZarvoLibraryContext::Instance().CreateBufferPool(CAcqBuffMgr::EHandOut::Legacy));
    CZarvoInstrumentDriverTivan driver;
    ASSERT_EQ(driver.Connect(), 0);
    ASSERT_EQ(driver.Initialize(), 0);
    CZarvoRunDriver& run = *driver.GetRunDriver();
    run.SetRawDataRate(20000);
    ASSERT_EQ(run.EnableRawDataCollection(), 0);
    for (int half = 0; half < 3; ++half)
        ASSERT_EQ(m_deliver(1, 5000), 1);
    std::vector<short> samples(4 * 2500 * 8);
    int bytes = 0;
    ASSERT_EQ(run.GetRawData(samples.data(), static_cast<int>(samples.size() * 2), bytes), 0);
    EXPECT_EQ(bytes, 3 * 2500 * 4 * 2);
    EXPECT_EQ(run.DisableRawDataCollection(), 0);
    EXPECT_FALSE(CZarvoTivanDaq::IsAcquiring());
}

// A card that lacks any one entry point is not loaded: nothing reaches the card and the instrument does not
// connect. With all of them in sight again it loads.
TEST_P(LegacyTivanFormsTest, ACardWithoutOneOfItsEntryPointsIsNotLoaded)
{
    for (const char* hidden : ZarvoTivanCard::kEntryPointNames)
    {
        SCOPED_TRACE(hidden);
        CZarvoSimCardHiding hiding(QStringLiteral("nidaq32"), hidden);
        ASSERT_TRUE(hiding.IsActive()) << hiding.Error().toStdString();
        m_clearLog();
        EXPECT_EQ(CZarvoTivanDaq::Open(), 1);
        EXPECT_FALSE(CZarvoTivanDaq::IsBoardReady());
        EXPECT_EQ(Log(), "");
        CZarvoInstrumentDriverTivan driver;
        EXPECT_FALSE(driver.CanConnect());
        EXPECT_EQ(driver.Connect(), 1);
        EXPECT_EQ(Log(), "");
        CZarvoTivanDaq::ResetLayer();
    }
    {
        CZarvoSimCardHiding nothing(QStringLiteral("nidaq32"), "No_Such_Entry");
        EXPECT_EQ(CZarvoTivanDaq::Open(), 0) << "the card's own entry points, by the table";
        CZarvoTivanDaq::ResetLayer();
    }
    EXPECT_EQ(CZarvoTivanDaq::Open(), 0);
    EXPECT_TRUE(CZarvoTivanDaq::IsBoardReady());
}

INSTANTIATE_TEST_SUITE_P(EachForm, LegacyTivanFormsTest,
                         testing::Values(ZarvoLegacy::EZarvoLegacyForm::Zarvo30, ZarvoLegacy::EZarvoLegacyForm::Zarvo25,
                                         ZarvoLegacy::EZarvoLegacyForm::Zarvo25_2003),
                         [](const testing::TestParamInfo<ZarvoLegacy::EZarvoLegacyForm>& info)
                         {
                             return info.param == ZarvoLegacy::EZarvoLegacyForm::Zarvo30 ? "Zarvo30"
                                    : info.param == ZarvoLegacy::EZarvoLegacyForm::Zarvo25 ? "Zarvo25_2004"
                                                                                           : "Zarvo25_2003";
                         });
