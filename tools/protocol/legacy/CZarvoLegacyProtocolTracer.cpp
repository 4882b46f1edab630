#include "CZarvoLegacyProtocolTracer.h"

#include "CZarvoLegacyTraceRunDriver.h"
#include "CZarvoTestLegacyAssayEngine.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/protocols/CZarvoSolvaneProtocols.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoWorklistLog.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <functional>
#include <memory>

using namespace ZarvoLegacy;

namespace
{
QStringList* g_lines = nullptr;
void Emit(const QString& line)
{
    if (g_lines)
        g_lines->push_back(line);
}

const std::vector<std::pair<QString, std::function<CZarvoStepProtocol*()>>>& Registry()
{
    static const std::vector<std::pair<QString, std::function<CZarvoStepProtocol*()>>> registry = {
        {"solvane-adjust", [] { return new CZarvoSolvaneAdjustSettingsProtocol; }},
        {"solvane-adjust-kemwa", [] { return new CZarvoSolvaneAdjustSettingsProtocolKemwa; }},
        {"solvane-sampling", [] { return new CZarvoSolvaneSamplingProtocol; }},
        {"solvane-sampling-kemwa", [] { return new CZarvoSolvaneSamplingProtocolKemwa; }},
    };
    return registry;
}

class CTraceEngine : public ZarvoTestLegacy::CZarvoTestLegacyAssayEngine
{
public:
    int AddLogEntry(int type, const std::string& text) override
    {
        static const char* names[] = {"", "ACTION", "STATUS", "", "WARNING", "", "", "", "ERROR"};
        Emit(QStringLiteral("  log %1: %2").arg(type >= 0 && type <= 8 ? names[type] : "?", QString::fromStdString(text)));
        return CZarvoTestLegacyAssayEngine::AddLogEntry(type, text);
    }
};

class CTraceInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CZarvoLegacyTraceRunDriver run;
    ZarvoLegacy::CZarvoRunDriver* GetRunDriver() override { return &run; }
};

void OnWorklist(int level, const char* text)
{
    Emit(QStringLiteral("  worklist %1: %2").arg(level).arg(QString::fromLocal8Bit(text)));
}
void OnStartAdjust(intptr_t, ZarvoLegacy::CZarvoProtocol*)
{
    Emit(QStringLiteral("  call-back StartAdjustSettings"));
}
void OnAdjustComplete(intptr_t)
{
    Emit(QStringLiteral("  call-back AdjustSettingsComplete"));
}
} // namespace

namespace CZarvoLegacyProtocolTracer
{
QStringList Names()
{
    QStringList names;
    for (const auto& entry : Registry())
        names << entry.first;
    return names;
}

QStringList Run(const CZarvoProtocolScript& script)
{
    QStringList lines;
    g_lines = &lines;
    CZarvoManualClock clock(0, 1700000000);
    ZarvoClock::SetSource(&clock);
    CZarvoLibraryContext::Instance().Reset();
    {
        CTraceInstrument instrument;
        CZarvoLegacyTraceRunDriver& run = instrument.run;
        run.SetPumpRunMs(script.pumpRunMs);
        run.SetAcquisitionMs(script.acquisitionMs);
        for (auto it = script.failures.begin(); it != script.failures.end(); ++it)
            run.FailCall(it.key(), it.value());
        CTraceEngine engine;
        engine.Initialize(&instrument);
        engine.RegisterStartAdjustSettingsCallback(reinterpret_cast<ZarvoEngineCallback>(&OnStartAdjust));
        engine.RegisterAdjustSettingsCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAdjustComplete));
        ZarvoTivan96_RegisterLogWorklistMessageCallback(&OnWorklist);
        run.SetSink(&Emit);

        const CZarvoProtocolScript::Protocol& spec = script.protocols.front();
        std::unique_ptr<CZarvoStepProtocol> protocol;
        for (const auto& entry : Registry())
            if (entry.first == spec.builtIn)
                protocol.reset(entry.second());
        if (!protocol)
            lines << QStringLiteral("no protocol %1").arg(spec.builtIn);
        else if (const int r = protocol->Create(&engine))
            lines << QStringLiteral("Create = %1").arg(r);
        else
        {
            protocol->SetServiceInterval(int(spec.interval));
            const qint64 interval = ZarvoLegacy::CZarvoProtocolEngine::TimerPeriod(int(spec.interval));
            for (int n = 1; n <= script.runs; ++n)
            {
                lines << QStringLiteral("run %1").arg(n);
                const qint64 begin = CZarvoTimerService::InstrumentMs();
                protocol->SetServiceInterval(int(spec.interval));
                lines << QStringLiteral("  OnStart = %1").arg(protocol->OnStart());
                size_t action = 0;
                int lastPending = -1, lastShown = -1;
                std::string lastDescription;
                QStringList lastTick;
                int repeats = 0;
                qint64 lastRepeatMs = 0;
                const auto flushRepeats = [&]
                {
                    if (repeats > 0)
                        lines << QStringLiteral("%1 ms  the same for %2 more ticks").arg(lastRepeatMs, 8).arg(repeats);
                    repeats = 0;
                };
                while (protocol->GetStatus() == ZarvoLegacy::CZarvoProtocol::kRunning)
                {
                    const qint64 at = CZarvoTimerService::InstrumentMs() - begin;
                    if (at > script.limitMs)
                    {
                        lines << QStringLiteral("%1 limit reached").arg(at, 8);
                        break;
                    }
                    clock.Advance(interval);
                    const qint64 now = CZarvoTimerService::InstrumentMs() - begin;
                    QStringList tick;
                    g_lines = &tick;
                    run.Advance(now);
                    for (; action < script.actions.size() && script.actions[action].atMs <= now; ++action)
                    {
                        const QString& what = script.actions[action].what;
                        tick << QStringLiteral("  operator %1").arg(what);
                        if (what == QLatin1String("next"))
                            protocol->NextStep();
                        else if (what == QLatin1String("abort"))
                            tick << QStringLiteral("  OnAbort = %1").arg(protocol->OnAbort());
                    }
                    // The child runs on the timer of this thread.
                    CZarvoTimerService::ForThisThread().Service();
                    int result = 0;
                    if (protocol->GetStatus() == ZarvoLegacy::CZarvoProtocol::kRunning)
                        result = protocol->OnService();
                    g_lines = &lines;
                    std::string description;
                    protocol->GetStepDescription(description);
                    const int pending = protocol->PendingStep(), shown = protocol->GetStepNumber();
                    const bool moved = pending != lastPending || shown != lastShown || description != lastDescription;
                    // A wait polls alike tick after tick: the repeats are counted, not printed.
                    if (!moved && result == 0 && !tick.isEmpty() && tick == lastTick)
                    {
                        ++repeats;
                        lastRepeatMs = now;
                    }
                    else if (!tick.isEmpty() || moved || result != 0)
                    {
                        flushRepeats();
                        lastTick = tick;
                        lines << QStringLiteral("%1 ms  pending %2  shown %3  \"%4\"  tick %5")
                                     .arg(now, 8)
                                     .arg(pending)
                                     .arg(shown)
                                     .arg(QString::fromStdString(description))
                                     .arg(result);
                        lines << tick;
                    }
                    else
                    {
                        flushRepeats();
                        lastTick.clear();
                    }
                    lastPending = pending;
                    lastShown = shown;
                    lastDescription = description;
                }
                flushRepeats();
                lines << QStringLiteral("  status %1").arg(protocol->GetStatus());
            }
        }
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        run.SetSink(nullptr);
        protocol.reset();
        engine.Shutdown();
    }
    CZarvoLibraryContext::Instance().Reset();
    ZarvoClock::SetSource(nullptr);
    g_lines = nullptr;
    return lines;
}
} // namespace CZarvoLegacyProtocolTracer
