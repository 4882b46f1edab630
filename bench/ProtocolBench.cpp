// One protocol service tick through the protocol engine (the target is under 50 microseconds): a tick
// that only watches a running pump, and a tick that begins a step and carries out its elements.
#include "detect/CZarvoChannelEngine.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"

#include <benchmark/benchmark.h>

namespace
{
// An instrument whose pump runs until stopped and which takes every command.
class BenchRunDriver : public CZarvoRecordingRunDriver
{
public:
    BenchRunDriver() : CZarvoRecordingRunDriver(4, 40000, 16) {}
    int GetStatus(long& status) override
    {
        status = m_pump ? 0x02 : 0;
        return 0;
    }
    int SetFlowRate(int) override { return 0; }
    int PrepareForWaste() override { return 0; }
    int StartWaste() override
    {
        m_pump = true;
        return 0;
    }
    int Abort() override
    {
        m_pump = false;
        return 0;
    }
    int GetIntakeValveStatus(bool& open) override
    {
        open = false;
        return 0;
    }
    int SetLaserLineState(int, bool) override { return 0; }
    int SetPMParameterState(int, bool) override { return 0; }

private:
    bool m_pump = false;
};

class BenchInstrument : public CZarvoRecordingInstrumentDriver
{
public:
    BenchInstrument() : CZarvoRecordingInstrumentDriver(4, 40000, 16) {}
    CZarvoRunDriver* GetRunDriver() override { return &m_bench; }

private:
    BenchRunDriver m_bench;
};

class BenchProtocol : public CZarvoProtocol
{
public:
    BenchProtocol(const char* step1, const char* step2) : CZarvoProtocol(QStringLiteral("Bench"))
    {
        for (const char* xml : {step1, step2})
        {
            ProtocolStep step;
            step.strDescription = QStringLiteral("bench step");
            step.strXML = QString::fromLatin1(xml);
            m_vecSteps.push_back(step);
        }
        UseXML(true);
    }
};

void RunTicks(benchmark::State& state, const char* step1, const char* step2)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    {
        BenchInstrument instrument;
        CZarvoChannelEngine engine(QStringList{"FL3", "FL2", "FL1", "FS"});
        engine.Initialize(&instrument);
        BenchProtocol protocol(step1, step2);
        protocol.Create(&engine);
        CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
        protocols->StartProtocol(&protocol, 0);
        protocols->ServiceTick();
        for (auto _ : state)
        {
            clock.Advance(100);
            protocols->ServiceTick();
        }
        if (protocol.GetStatus() != CZarvoProtocol::ProtocolRunning)
            state.SkipWithError("the protocol did not keep running");
        protocols->AbortProtocol(&protocol);
        engine.Shutdown();
    }
    ZarvoClock::SetSource(nullptr);
}

// Step 1 starts a pump run that never ends; every tick reads the pump status and reports the step.
void ProtocolTickWatchingPump(benchmark::State& state)
{
    RunTicks(state, R"(<Step><Motor action="Waste" speed="3"/></Step>)", "<Step/>");
}

// Every tick begins step 1 again (its jump to step 0 restarts the protocol) and carries out its five
// elements.
void ProtocolTickBeginningStep(benchmark::State& state)
{
    RunTicks(state,
             R"(<Step><Laser color="Red" state="On"/><PMT param="2" state="True"/>
                <Motor action="Waste" speed="3"/><RawDataRate freq="40000"/><GoTo step="0"/></Step>)",
             "<Step/>");
}
} // namespace

BENCHMARK(ProtocolTickWatchingPump)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProtocolTickBeginningStep)->Unit(benchmark::kMicrosecond);
