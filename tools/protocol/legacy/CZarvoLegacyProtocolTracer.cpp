#include "CZarvoLegacyProtocolTracer.h"

#include "CZarvoLegacyTraceRunDriver.h"
#include "CZarvoTestLegacyAssayEngine.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engines/check/CZarvoCheckProtocols.h"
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
        {"check-adjust", [] { return new CZarvoCheckAdjustSettingsProtocol; }},
        {"check-adjust-kemwa", [] { return new CZarvoCheckAdjustSettingsProtocolKemwa; }},
        {"check-sampling", [] { return new CZarvoCheckSamplingProtocol; }},
        {"check-sampling-kemwa", [] { return new CZarvoCheckSamplingProtocolKemwa; }},
    };
    return registry;
}

// The check sample of the check's plate protocols stands in tube 5.
class CTraceEngine : public ZarvoTestLegacy::CZarvoTestLegacyAssayEngine, public IZarvoCheckTubeSource
{
public:
    int GetCheckTubeRow() const override { return 0; }
    int GetCheckTubeColumn() const override { return 5; }
    int AddLogEntry(int type, const std::string& text) override
    {
        static const char* names[] = {"", "ACTION", "STATUS", "", "WARNING", "", "", "", "ERROR"};
        Emit(QStringLiteral("  log %1: %2").arg(type >= 0 && type <= 8 ? names[type] : "?", QString::fromStdString(text)));
        return CZarvoTestLegacyAssayEngine::AddLogEntry(type, text);
    }
};

// The tray loader of the plate protocols: ready at once, every command accepted and reported.
class CTraceLoader : public ZarvoLegacy::CZarvoLoadDriver
{
public:
    int GetStatus(int& word) override
    {
        word = 0x01;
        return 0;
    }
    int SelectMixTube(int tube) override { return Call(QStringLiteral("SelectMixTube(%1)").arg(tube)); }
    int MixTube(int tube, int speed, int time) override
    {
        return Call(QStringLiteral("MixTube(%1, %2, %3)").arg(tube).arg(speed).arg(time));
    }
    int SelectMixWell(int plate, int well) override
    {
        return Call(QStringLiteral("SelectMixWell(%1, %2)").arg(plate).arg(well));
    }
    int MixWell(int plate, int well, int speed, int time) override
    {
        return Call(QStringLiteral("MixWell(%1, %2, %3, %4)").arg(plate).arg(well).arg(speed).arg(time));
    }
    int SelectLoadTube(int tube) override { return Call(QStringLiteral("SelectLoadTube(%1)").arg(tube)); }
    int LoadTube(int tube) override { return Call(QStringLiteral("LoadTube(%1)").arg(tube)); }
    int SelectLoadWell(int plate, int well) override
    {
        return Call(QStringLiteral("SelectLoadWell(%1, %2)").arg(plate).arg(well));
    }
    int LoadWell(int plate, int well) override { return Call(QStringLiteral("LoadWell(%1, %2)").arg(plate).arg(well)); }
    int WashBoth(int tube, int speed, int time) override
    {
        return Call(QStringLiteral("WashBoth(%1, %2, %3)").arg(tube).arg(speed).arg(time));
    }
    int WashCapillary(int tube) override { return Call(QStringLiteral("WashCapillary(%1)").arg(tube)); }
    bool CanConnect() override { return true; }
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    bool CanLoadEjectTray() override { return true; }
    int EjectTray() override { return Call(QStringLiteral("EjectTray()")); }
    int HomeTray() override { return Call(QStringLiteral("HomeTray()")); }
    int GetNumTubes() override { return 16; }
    int GetTubeInfo(int, char*) override { return 0; }
    int GetNumPlates() override { return 1; }
    int GetPlateInfo(int, ZarvoLegacy::ZarvoPlateInfo& info) override
    {
        info.rows = 8;
        info.columns = 12;
        return 0;
    }
    bool CanMixTube() override { return true; }
    int GetLoadedTube(int& tube) override { return tube = -1, 0; }
    bool CanMixWell() override { return true; }
    int GetLoadedWell(int& plate, int& well) override { return plate = well = -1, 0; }
    int SendZZ() override { return 0; }
    int GetCurrentTube(int& tube) override { return tube = 0, 0; }
    int GetCurrentWell(int& plate, int& well) override { return plate = well = 0, 0; }
    int SendZZCommand() override { return 0; }
    int ResetWashCount() override { return 0; }
    int ReadLocation() override { return 0; }
    int GetTrayPosition(int& row, int& column, char& height) override { return row = column = 0, height = 0, 0; }
    int UnloadTray() override { return Call(QStringLiteral("UnloadTray()")); }

private:
    int Call(const QString& call)
    {
        Emit(QStringLiteral("  loader %1").arg(call));
        return 0;
    }
};

class CTraceInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CZarvoLegacyTraceRunDriver run;
    CTraceLoader loader;
    ZarvoLegacy::CZarvoRunDriver* GetRunDriver() override { return &run; }
    ZarvoLegacy::CZarvoLoadDriver* GetLoadDriver() override { return &loader; }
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
void OnShowWell(intptr_t, int row, int column)
{
    Emit(QStringLiteral("  call-back ShowSlectedWell(%1, %2)").arg(row).arg(column));
}
void OnNextReplicate(intptr_t)
{
    Emit(QStringLiteral("  call-back StartingNextReplicate"));
}
void OnAbortProtocol(intptr_t)
{
    Emit(QStringLiteral("  call-back AbortProtocol"));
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
        engine.RegisterShowSlectedWellCallback(reinterpret_cast<ZarvoEngineCallback>(&OnShowWell));
        engine.RegisterStartingNextReplicateCallback(reinterpret_cast<ZarvoEngineCallback>(&OnNextReplicate));
        engine.RegisterAbortProtocolCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAbortProtocol));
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
