// The plate instrument's legacy drivers against the simulated plate in its legacy firmware form, on the
// manual clock: the simulated plate plugged, a connected run driver whose engine hooks record, and the
// instrument time advanced with the device and the timers serviced.
#pragma once

#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/tivan96/CZarvoInstrumentDriverTivan96.h"
#include "legacy/drivers/tivan96/CZarvoRunDriverTivan96.h"

#include "acq/CAcqBuffMgr.h"
#include "platform/ZarvoClock.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZarvoLegacyTests
{
using namespace ZarvoLegacy;

class LegacyPlateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&clock);
        ZarvoUsbWait::SetIdleFunction([this](qint64 ms) { clock.Advance(ms > 0 ? ms : 1); });
        CZarvoTimerService::InstrumentMs();
        InitProcessBuffer();
    }
    void TearDown() override
    {
        instrument.reset();
        driver.reset();
        CZarvoLibraryContext::Instance().Reset();
        // Every holder gave its reference back.
        EXPECT_EQ(CZarvoUSBIO::Current(), nullptr);
        if (device)
            device->RemoveExtension(&stream);
        device.reset();
        ZarvoUsbWait::SetIdleFunction(nullptr);
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    CZarvoSimPlateDevice& Plug(ZarvoSimPlateConfig config = EarlyPlateConfig())
    {
        config.legacyFirmware = true;
        device = std::make_unique<CZarvoSimPlateDevice>(config);
        device->AddExtension(&stream);
        EXPECT_TRUE(device->Plug());
        return *device;
    }
    // A connected, initialised run driver whose engine hooks record the ERROR texts and the ticks.
    CZarvoRunDriverTivan96& Connected()
    {
        driver = std::make_unique<CZarvoRunDriverTivan96>();
        EXPECT_EQ(driver->Connect(), 0);
        EXPECT_EQ(driver->Initialize(), 0);
        driver->SetEngineHooks({[this] { ++resets; }, [this] { ++acquisitionTicks; },
                                [this](const std::string& text) { errors.push_back(text); }});
        return *driver;
    }
    void Advance(qint64 ms, qint64 step = 100)
    {
        for (qint64 t = 0; t < ms; t += step)
        {
            clock.Advance(step);
            device->Service();
            CZarvoTimerService::ForThisThread().Service();
        }
    }
    int Count(quint16 code) const { return static_cast<int>(device->CommandCodes().count(code)); }
    // The sequence numbers the device saw on the link's next two packets once its counter stood at 0xFFFD.
    std::vector<quint32> SequencesPastTheTop(CZarvoUSBIO& link)
    {
        while (link.GetSequenceNumber() != 0xFFFD)
            if (!link.SendCommandNoReply(26))
                return {};
        device->ClearLog();
        std::vector<quint32> seen;
        for (int i = 0; i < 2 && link.SendCommandNoReply(26); ++i)
            seen.push_back(device->Log().value(i).sequence);
        return seen;
    }
    static int Status(CZarvoRunDriver& run)
    {
        int word = 0;
        return run.GetStatus(word) == 0 ? word : -1;
    }
    static CAcqBuffMgr& Pool() { return *CZarvoLibraryContext::Instance().GetBufferPool(); }

    CZarvoManualClock clock;
    CZarvoSimRawStream stream;
    std::unique_ptr<CZarvoSimPlateDevice> device;
    std::unique_ptr<CZarvoRunDriverTivan96> driver;
    std::unique_ptr<CZarvoInstrumentDriverTivan96> instrument;
    std::vector<std::string> errors;
    int resets = 0;
    int acquisitionTicks = 0;
};
} // namespace ZarvoLegacyTests
