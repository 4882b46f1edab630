/*
 * Plays a parsed script against a simulated instrument on a hand-driven clock and returns what
 * happened as text lines. The engine, the protocols, the driver and the dialog call-back write to
 * one sink, which stamps each line with the time since the current run began. Run advances the
 * clock, then the driver, then applies the operator actions that are due, and only then lets the
 * protocol engine service its protocols. The clock source and the dialog sink are global while Run
 * works, so two calls must not overlap.
 */
#include "CZarvoProtocolTracer.h"

#include "CZarvoTraceRunDriver.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <functional>

// The early builds' trace runs the script's protocols on their own step service; the built-in protocols
// keep the core's, as in those builds.
#ifdef ZARVO_TRACE_EARLY
#include "generations/early/CZarvoEarlyStepProtocol.h"
#endif
#include "protocols/ZarvoBuiltInSteps.h"

namespace
{
using Sink = std::function<void(const QString&)>;

// The dialog call-back is a plain function: it reaches the running trace through this.
Sink* g_dialogSink = nullptr;

// Outside a trace the pointer is null and the text is dropped.
void showDialog(intptr_t /*host*/, char* text)
{
    if (g_dialogSink)
        (*g_dialogSink)(QStringLiteral("dialog \"%1\"").arg(QString::fromLocal8Bit(text)));
}

QString logTypeName(EZarvoLogType type)
{
    // Types not named here are shown as ERROR, so a new log type needs its own case to be told
    // apart.
    switch (type)
    {
    case ZarvoLogAction:
        return QStringLiteral("ACTION");
    case ZarvoLogStatus:
        return QStringLiteral("STATUS");
    case ZarvoLogWarning:
        return QStringLiteral("WARNING");
    default:
        return QStringLiteral("ERROR");
    }
}

// The overrides write their line before calling the base class, so whatever the base call reports
// in turn appears after its cause. The base result of AddLogEntry is passed on, so tracing does
// not change what the caller gets.
class TraceEngine : public CTestAssayEngine
{
public:
    explicit TraceEngine(Sink sink) : m_sink(std::move(sink)) {}

    void AddProtocol(CZarvoProtocol* protocol) { m_vecProtocols.push_back(protocol); }

    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        m_sink(QStringLiteral("log %1 \"%2\"").arg(logTypeName(type), text));
        return CTestAssayEngine::AddLogEntry(type, text);
    }
    void SetHighCaliberationVoltageForAllChannels() override
    {
        m_sink(QStringLiteral("engine SetHighCaliberationVoltageForAllChannels"));
        CTestAssayEngine::SetHighCaliberationVoltageForAllChannels();
    }
    void SetLowCaliberationVoltageForAllChannels() override
    {
        m_sink(QStringLiteral("engine SetLowCaliberationVoltageForAllChannels"));
        CTestAssayEngine::SetLowCaliberationVoltageForAllChannels();
    }
    void Apply10xGain() override
    {
        m_sink(QStringLiteral("engine Apply10xGain"));
        CTestAssayEngine::Apply10xGain();
    }
    void RestoreNormalGain() override
    {
        m_sink(QStringLiteral("engine RestoreNormalGain"));
        CTestAssayEngine::RestoreNormalGain();
    }
    // Leaves out the base call, unlike the other overrides: the export is recorded in the trace
    // but not carried out.
    void ExportReplicateDataToFCS(int replicate) override
    {
        m_sink(QStringLiteral("engine ExportReplicateDataToFCS(%1)").arg(replicate));
    }

private:
    Sink m_sink;
};

// The steps of a built-in protocol by its table's name ("quick-clean", "backflush" and their plate forms).
std::vector<CZarvoProtocol::ProtocolStep> BuiltInSteps(const QString& table)
{
    if (table == QLatin1String("quick-clean"))
        return ZarvoBuiltInSteps::QuickClean();
    if (table == QLatin1String("quick-clean-plate"))
        return ZarvoBuiltInSteps::QuickCleanTivan96();
    if (table == QLatin1String("backflush"))
        return ZarvoBuiltInSteps::BackFlush();
    // Takes "backflush-plate" and also any name not tested above, so a new table needs its own
    // test before this line.
    return ZarvoBuiltInSteps::BackFlushTivan96();
}

// A protocol made of the script's steps (or a built-in table's) that reports every step and element it
// reads, on the step service of Base.
template <class Base> class TraceProtocol : public Base
{
public:
    TraceProtocol(const CZarvoProtocolScript::Protocol& source, Sink sink)
        : Base(source.name), m_sink(std::move(sink))
    {
        // The steps are copied, so the protocol does not depend on the script for them. "this->"
        // is required here because the members come from a base class that depends on the template
        // parameter.
        this->m_vecSteps = source.builtIn.isEmpty() ? source.steps : BuiltInSteps(source.builtIn);
        this->m_lnServiceInterval = this->m_lnDefaultServiceInterval = source.interval;
        this->UseXML(true);
    }

protected:
    // A Step element is shown by number and description, any other element by its name and
    // attributes. For a protocol named Rinse, an element Valve with state="open" gives: Rinse:
    // <Valve state="open">.
    void Trace(const QString& name, const QXmlStreamAttributes& attributes)
    {
        if (name == QLatin1String("Step"))
        {
            QString description;
            this->GetStepDescription(description);
            // The texts go into a single arg() call so that they are inserted together. With
            // chained calls, a "%1" or "%2" inside a description or a protocol name would be taken
            // for a placeholder.
            m_sink(QStringLiteral("%1: step %2 \"%3\"")
                       .arg(this->m_strProtocolName, QString::number(this->m_nCurrentStepNumber), description));
        }
        else
        {
            QString element = QLatin1Char('<') + name;
            for (const QXmlStreamAttribute& attribute : attributes)
                element += QStringLiteral(" %1=\"%2\"").arg(attribute.qualifiedName(), attribute.value());
            m_sink(QStringLiteral("%1: %2>").arg(this->m_strProtocolName, element));
        }
    }

private:
    Sink m_sink;
};

class CoreTraceProtocol : public TraceProtocol<CZarvoProtocol>
{
public:
    using TraceProtocol::TraceProtocol;

protected:
    // Traced before the core handles the element, so the element's line comes ahead of the driver
    // and engine lines it causes.
    bool startElement(const QString& name, const QXmlStreamAttributes& attributes) override
    {
        Trace(name, attributes);
        return CZarvoProtocol::startElement(name, attributes);
    }
};

#ifdef ZARVO_TRACE_EARLY
// Hooks in through ElementRead and only traces there, while the core variant has to pass the
// element on to its base class.
class EarlyTraceProtocol : public TraceProtocol<CZarvoEarlyStepProtocol>
{
public:
    using TraceProtocol::TraceProtocol;

protected:
    void ElementRead(const QString& name, const QXmlStreamAttributes& attributes) override { Trace(name, attributes); }
};
#endif

CZarvoProtocol* MakeProtocol(const CZarvoProtocolScript::Protocol& source, const Sink& sink)
{
#ifdef ZARVO_TRACE_EARLY
    if (source.builtIn.isEmpty())
        return new EarlyTraceProtocol(source, sink);
#endif
    return new CoreTraceProtocol(source, sink);
}

// Being a guard, it gives the clock source back on every way out of Run, the early return
// included. Run declares it before the instrument and the engine, so it is destroyed after them
// and their destructors still run on the manual clock.
struct ClockGuard
{
    CZarvoManualClock clock{1000};
    ClockGuard() { ZarvoClock::SetSource(&clock); }
    ~ClockGuard() { ZarvoClock::SetSource(nullptr); }
};
} // namespace

QStringList CZarvoProtocolTracer::Run(const CZarvoProtocolScript& script)
{
    QStringList trace;
    if (script.protocols.empty())
        return trace;
    ClockGuard time;
    qint64 runStart = time.clock.MonotonicMs();
    // Captures by reference, so resetting runStart restarts the time stamps: with a run begun at
    // clock 5000, an event at 5300 prints t=300. The copies handed out refer to these same locals
    // and must not be called once Run has returned.
    Sink sink = [&](const QString& line)
    { trace << QStringLiteral("t=%1 %2").arg(time.clock.MonotonicMs() - runStart).arg(line); };

    CZarvoTraceInstrument instrument(script.channels);
    CZarvoTraceRunDriver& run = instrument.Trace();
    run.SetSink(sink);
    run.SetPumpRunMs(script.pumpRunMs);
    run.SetAcquisitionMs(script.acquisitionMs);
    // Sink, durations and failures are set before the engine is initialised, so they already apply
    // to driver calls made during Initialize.
    for (auto it = script.failures.begin(); it != script.failures.end(); ++it)
        run.FailCall(it.key(), it.value());
    TraceEngine engine(sink);
    if (engine.Initialize(&instrument) != 0)
    {
        trace << QStringLiteral("the engine could not be initialised");
        return trace;
    }
    engine.SetAutomationMode(script.automation);
    // The global points at this local, so it has to be reset before Run returns. The early return
    // above happens before it is set.
    Sink dialogSink = sink;
    g_dialogSink = &dialogSink;
    if (script.dialogs)
        engine.RegisterDisplayDialog(&showDialog);

    std::vector<CZarvoProtocol*> protocols;
    for (const CZarvoProtocolScript::Protocol& source : script.protocols)
    {
        CZarvoProtocol* protocol = MakeProtocol(source, sink);
        engine.AddProtocol(protocol);
        protocol->Create(&engine);
        // Connected after Create, so signals sent during Create are not traced. The lambdas hold
        // sink by reference, and sink is declared before the engine and so outlives it.
        QObject::connect(protocol, &CZarvoProtocol::StartProtocol,
                         [&sink](const QString& name, CZarvoProtocol*)
                         { sink(QStringLiteral("%1: StartProtocol").arg(name)); });
        QObject::connect(protocol, &CZarvoProtocol::EndOfProtocol,
                         [&sink](const QString& name, const QString& text)
                         { sink(QStringLiteral("%1: EndOfProtocol \"%2\"").arg(name, text)); });
        protocols.push_back(protocol);
    }

    CZarvoProtocolEngine* protocolEngine = engine.GetProtocolEngine();
    CZarvoProtocol* main = protocols.front();
    // At least 1 ms: with an interval of 0 the clock would stand still and the time limit could
    // never be reached. Read once, so later changes of the interval do not alter the tick.
    const qint64 tick = std::max(1L, main->GetServiceInterval());
    for (int runNo = 1; runNo <= script.runs; ++runNo)
    {
        runStart = time.clock.MonotonicMs();
        sink(QStringLiteral("run %1").arg(runNo));
        const int started = protocolEngine->StartProtocol(main, 0);
        // A failed start is noted but does not end the trace. If nothing is being serviced, the
        // loop is skipped and the state line follows directly.
        if (started != 0)
            sink(QStringLiteral("StartProtocol -> %1").arg(started));
        size_t next = 0;
        while (protocolEngine->GetServicedProtocolCount() > 0)
        {
            // Tested before the clock moves, so a run can pass its limit by less than one tick:
            // with a limit of 250 and a tick of 100 it stops at 300. A limit of 0 stops before the
            // first tick.
            if (time.clock.MonotonicMs() - runStart >= script.limitMs)
            {
                sink(QStringLiteral("time limit reached"));
                // Children are aborted as well as the main protocol, so that they are not left
                // over for the next run. The break ends the loop whatever the aborts return.
                for (CZarvoProtocol* protocol : protocols)
                    protocolEngine->AbortProtocol(protocol);
                break;
            }
            time.clock.Advance(tick);
            run.Advance();
            const qint64 now = time.clock.MonotonicMs() - runStart;
            // Takes each action whose time has come, so several can fall into one pass. With a
            // tick of 100, an action at 250 is applied at t=300, and one at 0 in the first pass,
            // at t=100.
            for (; next < script.actions.size() && script.actions[next].atMs <= now; ++next)
            {
                const QString& what = script.actions[next].what;
                int result = 0;
                if (what == QLatin1String("suspend"))
                    result = protocolEngine->SuspendProtocol(main);
                else if (what == QLatin1String("resume"))
                    result = protocolEngine->ResumeProtocol(main);
                else if (what == QLatin1String("abort"))
                    result = protocolEngine->AbortProtocol(main);
                else
                    result = main->NextStep();
                sink(QStringLiteral("host %1 -> %2").arg(what).arg(result));
            }
            // Last in the pass, so the protocols are serviced after the driver and the operator
            // have acted for the same time.
            protocolEngine->ServiceTick();
        }
        // Written after normal ends and time limits alike, so the trace shows what a run leaves
        // switched on or open.
        sink(QStringLiteral("state pump %1, acquisition %2, raw collection %3, intake valve %4")
                 .arg(run.IsPumpRunning() ? "on" : "off", run.IsAcquiring() ? "on" : "off",
                      run.IsCollectingRawData() ? "on" : "off", run.IsIntakeValveOpen() ? "open" : "closed"));
    }
    // Shut down while the sinks are still in place, so that lines and dialogs from the shutdown
    // still reach the trace, stamped with the time of the last run.
    engine.Shutdown();
    g_dialogSink = nullptr;
    return trace;
}
