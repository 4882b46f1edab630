// The single-tube tests' rig: the simulated card library loaded by name, its controls, a fresh library
// context and card layer per test, and clocks that let waits pass without real time.
#pragma once

#include "drivers/tube/ZarvoTivanHardware.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"
#include "sim/card/ZarvoSimCardControl.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

// Every reading moves the clock on by one millisecond: a wait for "more than 1 ms" or "100 ms" ends
// after a few readings.
class CSteppingClock : public IZarvoClockSource
{
public:
    qint64 MonotonicMs() override { return m_ms.fetch_add(1) + 1; }
    qint64 WallSeconds() override { return 1700000000; }

private:
    std::atomic<qint64> m_ms{1000};
};

struct SimCard
{
    PFN_ZarvoSimCard_Reset Reset = nullptr;
    PFN_ZarvoSimCard_SetFault SetFault = nullptr;
    PFN_ZarvoSimCard_SetDeviceCode SetDeviceCode = nullptr;
    PFN_ZarvoSimCard_SetSwitch SetSwitch = nullptr;
    PFN_ZarvoSimCard_SetHomeSensor SetHomeSensor = nullptr;
    PFN_ZarvoSimCard_GetSyringePosition GetSyringePosition = nullptr;
    PFN_ZarvoSimCard_SetClock SetClock = nullptr;
    PFN_ZarvoSimCard_SetFirmware SetFirmware = nullptr;
    PFN_ZarvoSimCard_GetRegister GetRegister = nullptr;
    PFN_ZarvoSimCard_GetAnalogOutput GetAnalogOutput = nullptr;
    PFN_ZarvoSimCard_GetSettingsMemory GetSettingsMemory = nullptr;
    PFN_ZarvoSimCard_SetSettingsMemory SetSettingsMemory = nullptr;
    PFN_ZarvoSimCard_SetSampleSource SetSampleSource = nullptr;
    PFN_ZarvoSimCard_SetPacing SetPacing = nullptr;
    PFN_ZarvoSimCard_DeliverHalfBuffers DeliverHalfBuffers = nullptr;
    PFN_ZarvoSimCard_GetCallbackCount GetCallbackCount = nullptr;
    PFN_ZarvoSimCard_GetCommandLog GetCommandLog = nullptr;
    PFN_ZarvoSimCard_ClearCommandLog ClearCommandLog = nullptr;

    std::string Log() const
    {
        const int length = GetCommandLog(nullptr, 0);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        GetCommandLog(text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        return text;
    }
    int Deliver(int halves) const { return DeliverHalfBuffers(halves, 5000); }
};

class TivanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZarvoCardLoader::SetSearchFolder(QStringLiteral(ZARVO_SIM_CARD_DIR));
        // Kept loaded for the whole process, so the simulated card's generated samples are made once.
        static IZarvoCardLibrary* library = nullptr;
        QString error;
        if (!library)
            library = ZarvoCardLoader::Load(QStringLiteral("nidaq32"), &error).release();
        ASSERT_TRUE(library) << error.toStdString();
        m_library = library;
        Resolve(sim.Reset, "ZarvoSimCard_Reset");
        Resolve(sim.SetFault, "ZarvoSimCard_SetFault");
        Resolve(sim.SetDeviceCode, "ZarvoSimCard_SetDeviceCode");
        Resolve(sim.SetSwitch, "ZarvoSimCard_SetSwitch");
        Resolve(sim.SetHomeSensor, "ZarvoSimCard_SetHomeSensor");
        Resolve(sim.GetSyringePosition, "ZarvoSimCard_GetSyringePosition");
        Resolve(sim.SetClock, "ZarvoSimCard_SetClock");
        Resolve(sim.SetFirmware, "ZarvoSimCard_SetFirmware");
        Resolve(sim.GetRegister, "ZarvoSimCard_GetRegister");
        Resolve(sim.GetAnalogOutput, "ZarvoSimCard_GetAnalogOutput");
        Resolve(sim.GetSettingsMemory, "ZarvoSimCard_GetSettingsMemory");
        Resolve(sim.SetSettingsMemory, "ZarvoSimCard_SetSettingsMemory");
        Resolve(sim.SetSampleSource, "ZarvoSimCard_SetSampleSource");
        Resolve(sim.SetPacing, "ZarvoSimCard_SetPacing");
        Resolve(sim.DeliverHalfBuffers, "ZarvoSimCard_DeliverHalfBuffers");
        Resolve(sim.GetCallbackCount, "ZarvoSimCard_GetCallbackCount");
        Resolve(sim.GetCommandLog, "ZarvoSimCard_GetCommandLog");
        Resolve(sim.ClearCommandLog, "ZarvoSimCard_ClearCommandLog");
        sim.Reset();
        sim.SetPacing(1, 1.0);
        ASSERT_TRUE(InitZarvo13());
        ZarvoClock::SetSource(&clock);
        // The syringe moves in the test's time, not the machine's.
        sim.SetClock(&ZarvoClock::MonotonicMs);
    }

    void TearDown() override
    {
        TivanResetHardwareLayer();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
        if (sim.Reset)
            sim.Reset();
    }

    // Loads the card through the layer and checks the power, as connecting does.
    bool ConnectCard() { return TivanLoadDAQLibrary() && CheckDevicePowerVoltages(); }

    template <typename T> void Resolve(T& slot, const char* name)
    {
        slot = reinterpret_cast<T>(m_library->Resolve(name));
        ASSERT_NE(slot, nullptr) << name;
    }

    void* ResolveEntry(const char* name) { return m_library->Resolve(name); }

    SimCard sim;
    CZarvoManualClock clock;

private:
    IZarvoCardLibrary* m_library = nullptr;
};

// Bitwise CRC-16 with polynomial 0x1021, start 0, no reflection, no final XOR.
inline unsigned IndependentCrc16(const unsigned char* data, int length)
{
    unsigned crc = 0;
    for (int i = 0; i < length; ++i)
    {
        crc ^= static_cast<unsigned>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        crc &= 0xFFFF;
    }
    return crc;
}
