// The plate drivers over the simulated instrument with its tray controller and raw stream, the library's
// buffer pool, and an engine that records what the acquisition tick hands it.
#pragma once

#include "UsbTestRig.h"

#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "base/ZarvoLibrary.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/CZarvoRampSampleSource.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "sim/plate/CZarvoSimRawStream.h"
#include "sim/plate/CZarvoSimTrayController.h"

#include <vector>

// Keeps the ERROR entries of its log and the sample counts of the buffers the acquisition tick hands it.
class CRecordingEngine : public CTestAssayEngine
{
public:
    QStringList errors;
    std::vector<long> counts;
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        if (type == ZarvoLogError)
            errors << text;
        return CTestAssayEngine::AddLogEntry(type, text);
    }
    void SetTerminationProgress(long scanned, long counted)
    {
        m_lnLastEventCnt_TE = scanned;
        m_lnSatisfiedEventCnt_TE = counted;
    }
    long TerminationProgress() const { return m_lnLastEventCnt_TE + m_lnSatisfiedEventCnt_TE; }
    int ProcessRAWData(short*, long count) override
    {
        counts.push_back(count);
        return 0;
    }
};

class PlateTest : public UsbTest
{
protected:
    void SetUp() override
    {
        UsbTest::SetUp();
        ASSERT_TRUE(InitZarvo13());
        ZarvoDriverCallbacks::Instance().Reset();
    }

    void TearDown() override
    {
        if (engine)
            engine->Shutdown();
        engine.reset();
        instrument.reset();
        if (device)
        {
            device->RemoveExtension(&tray);
            device->RemoveExtension(&stream);
        }
        ZarvoDriverCallbacks::Instance().Reset();
        CZarvoLibraryContext::Instance().Reset();
        UsbTest::TearDown();
    }

    // Plugs the instrument (with tray controller and raw stream) and makes the drivers, not yet connected.
    void PlugWithDrivers(const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig())
    {
        Plug(config);
        device->AddExtension(&tray);
        device->AddExtension(&stream);
        run = new CZarvoRunDriverTivan96;
        load = new CZarvoLoadDriverTivan96;
        instrument = std::make_unique<CZarvoInstrumentDriverTivan96>(run, load);
    }

    // Plugs the instrument and connects the drivers.
    void Connect(const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig())
    {
        PlugWithDrivers(config);
        ASSERT_EQ(run->Connect(), 0);
        ASSERT_EQ(load->Connect(), 0);
    }

    void ConnectAndInitializeRun(const ZarvoSimPlateConfig& config = ZarvoSimPlateConfig())
    {
        Connect(config);
        ASSERT_EQ(run->Initialize(), 0);
        device->ClearLog();
    }

    // An engine in the library's list, on the instrument driver.
    void StartEngine()
    {
        engine = std::make_unique<CRecordingEngine>();
        ASSERT_EQ(engine->Initialize(instrument.get()), 0);
    }

    // One data-timer tick, 10 ms of instrument time after the last.
    void DataTick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            clock.Advance(CZarvoRunDriverTivan96::kDataTimerMs);
            run->ReadDataStep();
        }
    }

    CAcqBuffMgr* Pool() { return CZarvoLibraryContext::Instance().GetBufferPool(); }

    // 10 ms of instrument time: every driver timer that is due, and the protocol engine every 100 ms.
    void StepInstrument(CZarvoProtocolEngine& protocols)
    {
        clock.Advance(10);
        const qint64 now = clock.MonotonicMs();
        if (run->GetDataTimerId() != 0)
            run->ReadDataStep();
        if (run->GetMotorTimerId() != 0)
            run->MotorTimerProc();
        if (run->GetAutoLoaderTimerId() != 0 && now >= nextLoaderTick)
        {
            run->AutoLoaderTimerProc();
            nextLoaderTick = now + CZarvoRunDriverTivan96::kAutoLoaderTimerMs;
        }
        if (now >= nextTrayTick)
        {
            load->TrayControllerProc();
            nextTrayTick = now + CZarvoLoadDriverTivan96::kControllerTimerMs;
        }
        if (now >= nextProtocolTick)
        {
            protocols.ServiceTick();
            nextProtocolTick = now + 100;
        }
    }

    CZarvoSimTrayController tray;
    CZarvoSimRawStream stream;
    CZarvoRunDriverTivan96* run = nullptr;
    CZarvoLoadDriverTivan96* load = nullptr;
    std::unique_ptr<CZarvoInstrumentDriverTivan96> instrument;
    std::unique_ptr<CRecordingEngine> engine;
    qint64 nextLoaderTick = 0;
    qint64 nextTrayTick = 0;
    qint64 nextProtocolTick = 0;
};
