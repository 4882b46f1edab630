// An assay engine on the stand-in instrument and a test clock, with protocols built from step lists
// and ticks driven by hand.
#pragma once

#include "CZarvoProtocolScript.h"
#include "CZarvoProtocolTracer.h"
#include "CZarvoTraceRunDriver.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <ostream>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// One step in short form; TestProtocol turns it into a ProtocolStep and adds the number from its
// place in the list.
struct TestStep
{
    QString description;
    long ms;
    QString xml;
    bool skip = false;
};

class TestProtocol : public CZarvoProtocol
{
public:
    TestProtocol(const QString& name, const std::vector<TestStep>& steps) : CZarvoProtocol(name)
    {
        for (const TestStep& s : steps)
        {
            ProtocolStep step;
            // Taken before the push, so the first step gets number 1.
            step.nStepNumber = static_cast<int>(m_vecSteps.size()) + 1;
            step.strDescription = s.description;
            step.lnTimeAllocated = s.ms;
            step.bAllowForcedNextStep = s.skip;
            step.strXML = s.xml;
            m_vecSteps.push_back(step);
        }
        UseXML(true);
    }

    // A value other than 0 is returned from OnAbort in place of the base class's work, which lets
    // a test play a protocol whose abort fails.
    int abortResult = 0;
    // Atomic because the service calls may come from a thread other than the one that reads the
    // counters; serviceThread tells which one it was.
    std::atomic<int> aborts{0};
    std::atomic<int> services{0};
    std::atomic<QThread*> serviceThread{nullptr};

    int OnService() override
    {
        ++services;
        serviceThread = QThread::currentThread();
        return CZarvoProtocol::OnService();
    }
    int OnAbort() override
    {
        ++aborts;
        // The call is counted either way, so a test can tell a failed abort from one that was not
        // asked for.
        return abortResult != 0 ? abortResult : CZarvoProtocol::OnAbort();
    }
};

class LogEngine : public CTestAssayEngine
{
public:
    QStringList log;   // "WARNING The run timed out ..."
    QStringList calls; // engine operations the steps asked for

    void AddProtocol(CZarvoProtocol* protocol) { m_vecProtocols.push_back(protocol); }
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        static const char* const names[] = {"?", "ACTION", "STATUS", "?", "WARNING"};
        // The table covers types 0 to 4, with "?" for those without a name here; a type above 4 is
        // written as ERROR. So type 4 with "x" gives "WARNING x".
        log << QStringLiteral("%1 %2").arg(type <= 4 ? names[type] : "ERROR", text);
        return CTestAssayEngine::AddLogEntry(type, text);
    }
    void SetHighCaliberationVoltageForAllChannels() override { calls << "HighVoltage"; }
    void SetLowCaliberationVoltageForAllChannels() override { calls << "LowVoltage"; }
    void Apply10xGain() override { calls << "Apply10xGain"; }
    void RestoreNormalGain() override { calls << "RestoreNormalGain"; }
    void ExportReplicateDataToFCS(int replicate) override
    {
        calls << QStringLiteral("Export%1").arg(replicate);
    }
};

// Members are destroyed in reverse order, so the engine goes before the instrument and the clock
// that it was set up with.
struct ProtocolRig
{
    CZarvoManualClock clock;
    CZarvoTraceInstrument instrument;
    LogEngine engine;

    ProtocolRig()
    {
        // The clock must be in place before the engine is initialized, or its first readings would
        // come from real time.
        ZarvoClock::SetSource(&clock);
        engine.Initialize(&instrument);
    }
    ~ProtocolRig()
    {
        // Shut down while the test clock is still the source. The clock, time scale, host context
        // and library context outlive the rig, so they are put back here; otherwise one test's
        // settings would reach the next, and the source would point to a destroyed clock.
        engine.Shutdown();
        ZarvoClock::SetSource(nullptr);
        ZarvoClock::SetTimeScale(1.0);
        CZarvoAssayEngine::SetHostContext(0);
        CZarvoLibraryContext::Instance().Reset();
    }

    CZarvoTraceRunDriver& Run() { return instrument.Trace(); }
    CZarvoProtocolEngine* Engine() { return engine.GetProtocolEngine(); }

    // The engine owns the protocol.
    TestProtocol* Add(const QString& name, const std::vector<TestStep>& steps)
    {
        auto* protocol = new TestProtocol(name, steps);
        engine.AddProtocol(protocol);
        protocol->Create(&engine);
        return protocol;
    }

    // n service ticks, the clock moving by ms before each.
    void Tick(int n = 1, qint64 ms = 100)
    {
        for (int i = 0; i < n; ++i)
        {
            // The order matters: time moves, the instrument catches up, then the engine is served.
            // A pump run that ends within the tick is thus seen by that same tick. Tick(3) moves
            // the clock by 300 ms in three services.
            clock.Advance(ms);
            Run().Advance();
            Engine()->ServiceTick();
        }
    }

    // Looks at pump, acquisition and raw collection; the intake valve is not part of the answer.
    bool NothingLeftOn()
    {
        return !Run().IsPumpRunning() && !Run().IsAcquiring() && !Run().IsCollectingRawData();
    }
};

// The trace of a script; the script must be valid.
inline QStringList TraceOf(const QString& text)
{
    CZarvoProtocolScript script;
    QString error;
    if (!script.Parse(text, &error))
        return {QStringLiteral("script error: ") + error};
    return CZarvoProtocolTracer::Run(script);
}
