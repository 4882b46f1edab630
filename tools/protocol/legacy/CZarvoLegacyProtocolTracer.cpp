/*
 * Runs one built-in legacy protocol tick by tick on a manual clock and returns what happened as
 * lines of text. Run builds an instrument, an engine and the protocol the script names, then moves
 * the clock by one timer period per loop turn and services the protocol until it stops running or
 * the limit is passed. Drivers, engine log and call-backs write through Emit into the list g_lines
 * points to, which Run switches between the whole trace and the current tick. That pointer, the
 * clock source and the worklist call-back are shared by the process, so two runs must not overlap.
 */
#include "CZarvoLegacyProtocolTracer.h"

#include "CZarvoLegacyTraceRunDriver.h"
#include "CZarvoTestLegacyAssayEngine.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engines/check/CZarvoCheckProtocols.h"
#include "legacy/engines/marlo/CZarvoMarloProtocols.h"
#include "legacy/engines/tramo/CZarvoTramoProtocols.h"
#include "legacy/engines/cfse/CZarvoCFSEProtocols.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionCleaningProtocol.h"
#include "legacy/engines/orbanel/CZarvoOrbanelProtocols.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinProtocols.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneProtocols.h"
#include "legacy/engines/solvanezod/CZarvoSolvaneZODProtocols.h"
#include "legacy/engines/solvaneplus4/CZarvo4ParamSolvanePlusProtocols.h"
#include "legacy/protocols/CZarvoCleaningProtocols.h"
#include "legacy/protocols/CZarvoSolvaneProtocols.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4Protocols.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoWorklistLog.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <functional>
#include <memory>

using namespace ZarvoLegacy;

namespace
{
// Null outside Run, and Emit then drops the line. The lists it points to are locals of Run, so it
// has to be moved on before such a list goes away.
QStringList* g_lines = nullptr;
void Emit(const QString& line)
{
    if (g_lines)
        g_lines->push_back(line);
}

using LegacyProtocol = ZarvoLegacy::CZarvoProtocol;

// A traced protocol and what its "pending" column shows: the step kit's next step, the walk's service state.
struct TraceEntry
{
    // The key a script gives as builtIn; Run compares it exactly, upper and lower case included.
    QString name;
    // Returns a new object that the caller owns.
    std::function<LegacyProtocol*()> make;
    std::function<int(const LegacyProtocol&)> pending;
};

// The cast is not checked at run time: an entry may use this function only if its make returns a
// class derived from CZarvoStepProtocol. The end-of-session entry reads GetServiceState through a
// function of its own instead.
int StepPending(const LegacyProtocol& protocol)
{
    return static_cast<const CZarvoStepProtocol&>(protocol).PendingStep();
}

// Built at the first call and kept from then on, so the reference stays valid. Names have to be
// unique: Run goes through the whole table without stopping at a match, so of two equal names the
// later entry would win.
const std::vector<TraceEntry>& Registry()
{
    static const std::vector<TraceEntry> registry = {
        {"solvane-adjust", [] { return new CZarvoSolvaneAdjustSettingsProtocol; }, &StepPending},
        {"solvane-adjust-kemwa", [] { return new CZarvoSolvaneAdjustSettingsProtocolKemwa; }, &StepPending},
        {"solvane-sampling", [] { return new CZarvoSolvaneSamplingProtocol; }, &StepPending},
        {"solvane-sampling-kemwa", [] { return new CZarvoSolvaneSamplingProtocolKemwa; }, &StepPending},
        {"end-of-session", [] { return new CZarvoEndofSessionCleaningProtocol; },
         [](const LegacyProtocol& p) { return static_cast<const CZarvoEndofSessionCleaningProtocol&>(p).GetServiceState(); }},
        {"clean-shutdown", [] { return new CZarvoCleanAndShutdownProtocol; }, &StepPending},
        {"clean-tivan96", [] { return new CZarvoCleanProtocolTivan96; }, &StepPending},
        {"rinse-tivan96", [] { return new CZarvoRinseProtocolTivan96; }, &StepPending},
        {"check-adjust", [] { return new CZarvoCheckAdjustSettingsProtocol; }, &StepPending},
        {"check-adjust-kemwa", [] { return new CZarvoCheckAdjustSettingsProtocolKemwa; }, &StepPending},
        {"check-sampling", [] { return new CZarvoCheckSamplingProtocol; }, &StepPending},
        {"check-sampling-kemwa", [] { return new CZarvoCheckSamplingProtocolKemwa; }, &StepPending},
        // The DNA-content protocols.
        {"orbanel-adjust", [] { return new CZarvoOrbanelAdjustSettingsProtocol; }, &StepPending},
        {"orbanel-adjust-kemwa", [] { return new CZarvoOrbanelAdjustSettingsProtocolKemwa; }, &StepPending},
        {"orbanel-sampling", [] { return new CZarvoOrbanelSamplingProtocol; }, &StepPending},
        {"orbanel-sampling-kemwa", [] { return new CZarvoOrbanelSamplingProtocolKemwa; }, &StepPending},
        // The annexin adjustments and the DNA-fragmentation adjustments and sampling runs.
        {"tramo-adjust", [] { return new CZarvoTramoAdjustSettingsProtocol; }, &StepPending},
        {"tramo-adjust-tivan96", [] { return new CZarvoTramoAdjustSettingsProtocolTivan96; }, &StepPending},
        {"marlo-adjust", [] { return new CZarvoMarloAdjustSettingsProtocol; }, &StepPending},
        {"marlo-adjust-tivan96", [] { return new CZarvoMarloAdjustSettingsProtocolTivan96; }, &StepPending},
        {"marlo-sampling", [] { return new CZarvoMarloSamplingProtocol; }, &StepPending},
        {"marlo-sampling-tivan96", [] { return new CZarvoMarloSamplingProtocolTivan96; }, &StepPending},
        // The viability-count protocols.
        {"ferrowin-adjust", [] { return new CZarvoFerrowinAdjustSettingsProtocol; }, &StepPending},
        {"ferrowin-adjust-kemwa", [] { return new CZarvoFerrowinAdjustSettingsProtocolKemwa; }, &StepPending},
        {"ferrowin-sampling", [] { return new CZarvoFerrowinSamplingProtocol; }, &StepPending},
        {"ferrowin-sampling-kemwa", [] { return new CZarvoFerrowinSamplingProtocolKemwa; }, &StepPending},
        // The apoptosis-enzyme protocols.
        {"multidrevane-adjust", [] { return new CZarvoMultiDrevaneAdjustSettingsProtocol; }, &StepPending},
        {"multidrevane-adjust-plate", [] { return new CZarvoMultiDrevaneAdjustSettingsProtocolTivan96; }, &StepPending},
        {"multidrevane-sampling", [] { return new CZarvoMultiDrevaneSamplingProtocol; }, &StepPending},
        {"multidrevane-sampling-plate", [] { return new CZarvoMultiDrevaneSamplingProtocolTivan96; }, &StepPending},
        // The second plate expression edition's protocols.
        {"zod-adjust", [] { return new CZarvoSolvaneZODAdjustSettingsProtocolTivan96; }, &StepPending},
        {"zod-sampling", [] { return new CZarvoSolvaneZODSamplingProtocolTivan96; }, &StepPending},
        // The CD3/CD4 sampling runs.
        {"halbrin4-sampling", [] { return new CZarvoHalbrin4SamplingProtocol; }, &StepPending},
        {"halbrin4-sampling-tivan96", [] { return new CZarvoHalbrin4SamplingProtocolTivan96; }, &StepPending},
        // The four-parameter expression protocols.
        {"solvaneplus4-adjust", [] { return new CZarvo4ParamSolvanePlusAdjustSettingsProtocol; }, &StepPending},
        {"solvaneplus4-sampling", [] { return new CZarvo4ParamSolvanePlusSamplingProtocol; }, &StepPending},
        // The CFSE cytotoxicity and screening protocols.
        {"cfse-vellox-adjust", [] { return new CZarvoCFSEVelloxAdjustSettingsProtocolTivan; }, &StepPending},
        {"cfse-vellox-adjust-tivan96", [] { return new CZarvoCFSEVelloxAdjustSettingsProtocolTivan96; }, &StepPending},
        {"cfse-vellox-sampling", [] { return new CZarvoCFSEVelloxSamplingProtocol; }, &StepPending},
        {"cfse-vellox-sampling-tivan96", [] { return new CZarvoCFSEVelloxSamplingProtocolTivan96; }, &StepPending},
        {"cfse-screen-adjust", [] { return new CZarvoCFSEScreenAdjustSettingsProtocolTivan; }, &StepPending},
        {"cfse-screen-adjust-tivan96", [] { return new CZarvoCFSEScreenAdjustSettingsProtocolTivan96; }, &StepPending},
        {"cfse-screen-sampling", [] { return new CZarvoCFSEScreenSamplingProtocol; }, &StepPending},
        {"cfse-screen-sampling-tivan96", [] { return new CZarvoCFSEScreenSamplingProtocolTivan96; }, &StepPending},
    };
    return registry;
}

// The stand-in tray of the trace: every command done at once, so the loader is always ready; the tray starts
// home and is out after an eject. Its commands are reported, its status and position reads are not.
class CTraceLoader : public ZarvoLegacy::CZarvoLoadDriver
{
public:
    // Bit 0x01 is always set and 0x08 follows m_ejected: the word is 0x01 with the tray home and
    // 0x09 after EjectTray.
    int GetStatus(int& word) override
    {
        word = 0x01 | (m_ejected ? 0x08 : 0);
        return 0;
    }
    int GetTrayPosition(int& row, int& column, char& height) override
    {
        // One assignment fills both: -1 and -1 while the tray is out, otherwise 0 and 0.
        row = column = m_ejected ? -1 : 0;
        height = 'X';
        return 0;
    }
    int EjectTray() override
    {
        // Takes effect within the call, so a status read straight after the command already shows
        // the tray out.
        m_ejected = true;
        return Report("EjectTray()");
    }
    int HomeTray() override
    {
        m_ejected = false;
        return Report("HomeTray()");
    }
    // Leaves m_ejected alone; only EjectTray and HomeTray change where the tray is.
    int UnloadTray() override { return Report("UnloadTray()"); }
    int SelectLoadTube(int tube) override { return Report(QStringLiteral("SelectLoadTube(%1)").arg(tube)); }
    int LoadTube(int tube) override { return Report(QStringLiteral("LoadTube(%1)").arg(tube)); }
    int SelectMixTube(int tube) override { return Report(QStringLiteral("SelectMixTube(%1)").arg(tube)); }
    int MixTube(int tube, int speed, int time) override
    {
        return Report(QStringLiteral("MixTube(%1, %2, %3)").arg(tube).arg(speed).arg(time));
    }

    bool CanConnect() override { return true; }
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    bool CanLoadEjectTray() override { return true; }
    int GetNumTubes() override { return 16; }
    int GetTubeInfo(int, char*) override { return 0; }
    int GetNumPlates() override { return 1; }
    int GetPlateInfo(int, ZarvoLegacy::ZarvoPlateInfo&) override { return 0; }
    bool CanMixTube() override { return true; }
    // Loads are reported but not remembered, so the answer is -1 even after LoadTube.
    // GetLoadedWell does the same for wells.
    int GetLoadedTube(int& tube) override
    {
        tube = -1;
        return 0;
    }
    bool CanMixWell() override { return true; }
    int SelectMixWell(int plate, int well) override
    {
        return Report(QStringLiteral("SelectMixWell(%1, %2)").arg(plate).arg(well));
    }
    int MixWell(int plate, int well, int speed, int time) override
    {
        return Report(QStringLiteral("MixWell(%1, %2, %3, %4)").arg(plate).arg(well).arg(speed).arg(time));
    }
    int GetLoadedWell(int& plate, int& well) override
    {
        plate = well = -1;
        return 0;
    }
    int SendZZ() override { return 0; }
    int GetCurrentTube(int& tube) override
    {
        tube = 0;
        return 0;
    }
    int SelectLoadWell(int plate, int well) override
    {
        return Report(QStringLiteral("SelectLoadWell(%1, %2)").arg(plate).arg(well));
    }
    int LoadWell(int plate, int well) override { return Report(QStringLiteral("LoadWell(%1, %2)").arg(plate).arg(well)); }
    int GetCurrentWell(int& plate, int& well) override
    {
        plate = well = 0;
        return 0;
    }
    int SendZZCommand() override { return 0; }
    int WashBoth(int tube, int speed, int time) override
    {
        return Report(QStringLiteral("WashBoth(%1, %2, %3)").arg(tube).arg(speed).arg(time));
    }
    int WashCapillary(int tube) override { return Report(QStringLiteral("WashCapillary(%1)").arg(tube)); }
    int ResetWashCount() override { return 0; }
    int ReadLocation() override { return 0; }

private:
    // The result in the text is fixed, as a tray command can't fail here. The line goes straight
    // to Emit and not through a sink, so tray commands are written even while the engine is being
    // initialized.
    int Report(const QString& call)
    {
        Emit(QStringLiteral("  tray %1 = 0").arg(call));
        return 0;
    }
    // Lasts from one run of the script to the next, as the instrument is built once per call of
    // Run: a tray left out by run 1 is still out when run 2 starts.
    bool m_ejected = false;
};

// The check sample of the check's plate protocols stands in tube 5.
class CTraceEngine : public ZarvoTestLegacy::CZarvoTestLegacyAssayEngine, public IZarvoCheckTubeSource
{
public:
    int GetCheckTubeRow() const override { return 0; }
    int GetCheckTubeColumn() const override { return 5; }
    int AddLogEntry(int type, const std::string& text) override
    {
        // Indexed by the type number: 1, 2, 4 and 8 have a name, the gaps give an empty one, and a
        // type outside 0 to 8 gives "?". Type 4 with the text "low" is written as "  log WARNING:
        // low".
        static const char* names[] = {"", "ACTION", "STATUS", "", "WARNING", "", "", "", "ERROR"};
        Emit(QStringLiteral("  log %1: %2").arg(type >= 0 && type <= 8 ? names[type] : "?", QString::fromStdString(text)));
        // The entry still goes to the base class, so tracing adds to its log handling and doesn't
        // replace it.
        return CZarvoTestLegacyAssayEngine::AddLogEntry(type, text);
    }
};

// Hands out pointers to its own members, so it has to outlive the engine that is initialized with
// it.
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
// The call-backs from here on are free functions because they are registered as bare function
// pointers. They reach the trace through g_lines and leave the intptr_t they are given unused.
void OnStartAdjust(intptr_t, ZarvoLegacy::CZarvoProtocol*)
{
    Emit(QStringLiteral("  call-back StartAdjustSettings"));
}
void OnAdjustComplete(intptr_t)
{
    Emit(QStringLiteral("  call-back AdjustSettingsComplete"));
}
// The end-of-session walk's host: both prompts confirmed.
int OnDialog(intptr_t, const char* text)
{
    Emit(QStringLiteral("  call-back EoSCleaningDlg %1").arg(QString::fromLatin1(text)));
    return 1;
}
void OnShowWell(intptr_t, int row, int position)
{
    Emit(QStringLiteral("  call-back ShowSlectedWell %1 %2").arg(row).arg(position));
}
void OnComplete(intptr_t)
{
    Emit(QStringLiteral("  call-back CheckSequencerProtocolComplete"));
}
void OnStartQuickClean(intptr_t, ZarvoLegacy::CZarvoProtocol*)
{
    Emit(QStringLiteral("  call-back StartQuickClean"));
}
void OnQuickCleanComplete(intptr_t)
{
    Emit(QStringLiteral("  call-back QuickCleanComplete"));
}
void OnNextReplicate(intptr_t)
{
    Emit(QStringLiteral("  call-back StartingNextReplicate"));
}
void OnAbortProtocol(intptr_t)
{
    Emit(QStringLiteral("  call-back AbortProtocol"));
}
// The plate adjustments' control sample: well B05.
bool OnTraySelection(intptr_t, short* row, short* column)
{
    *row = 2;
    *column = 5;
    // The pair in this text is written out by hand and doesn't follow the values set above, so the
    // two have to be changed together.
    Emit(QStringLiteral("  call-back TraySelection => 2 5"));
    return true;
}
} // namespace

namespace CZarvoLegacyProtocolTracer
{
QStringList Names()
{
    QStringList names;
    for (const auto& entry : Registry())
        names << entry.name;
    return names;
}

// Takes the first protocol of the script and runs it script.runs times on the same engine and the
// same protocol object, so what one run leaves in them is there for the next. An unknown name or a
// failed Create shows up as a line in the result, not as an error to the caller.
QStringList Run(const CZarvoProtocolScript& script)
{
    QStringList lines;
    g_lines = &lines;
    CZarvoManualClock clock(0, 1700000000);
    // Set before the instrument, engine and protocol are built, so they find the manual clock from
    // the start. It begins at the same values in every call, which keeps the times repeatable.
    ZarvoClock::SetSource(&clock);
    CZarvoLibraryContext::Instance().Reset();
    {
        // The order of declaration matters: locals are destroyed in reverse, so the engine goes
        // before the instrument it was given.
        CTraceInstrument instrument;
        CZarvoLegacyTraceRunDriver& run = instrument.run;
        run.SetPumpRunMs(script.pumpRunMs);
        run.SetAcquisitionMs(script.acquisitionMs);
        // Set once before the first run, not anew for each run.
        for (auto it = script.failures.begin(); it != script.failures.end(); ++it)
            run.FailCall(it.key(), it.value());
        CTraceEngine engine;
        engine.Initialize(&instrument);
        // These casts drop the signature, so the compiler can't tell whether a function fits its
        // call-back. Each function must keep exactly the parameters and return type the engine
        // calls it with.
        engine.RegisterStartAdjustSettingsCallback(reinterpret_cast<ZarvoEngineCallback>(&OnStartAdjust));
        engine.RegisterAdjustSettingsCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAdjustComplete));
        engine.RegisterEoSCleaningDlgCallback(reinterpret_cast<ZarvoEngineCallback>(&OnDialog));
        engine.RegisterShowSlectedWellCallback(reinterpret_cast<ZarvoEngineCallback>(&OnShowWell));
        engine.RegisterCheckSequencerProtocolCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnComplete));
        engine.RegisterStartQuickCleanCallback(reinterpret_cast<ZarvoEngineCallback>(&OnStartQuickClean));
        engine.RegisterQuickCleanCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnQuickCleanComplete));
        engine.RegisterStartingNextReplicateCallback(reinterpret_cast<ZarvoEngineCallback>(&OnNextReplicate));
        engine.RegisterAbortProtocolCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAbortProtocol));
        engine.RegisterTraySelection(reinterpret_cast<ZarvoEngineCallback>(&OnTraySelection));
        engine.SetAutomationMode(script.automation);
        // An adjusted instrument: the baselines the adjustment measured are known (at 0 here).
        if (ZarvoLegacy::CZarvoEventDetection* detection = engine.GetEventDetectionEngine(); detection && script.adjusted)
            for (int channel = 0; channel < detection->GetNumChannels(); ++channel)
                detection->SetBaselineValue(channel, 0);
        ZarvoTivan96_RegisterLogWorklistMessageCallback(&OnWorklist);
        // Connected only after the engine is initialized, so driver calls made during Initialize
        // stay out of the trace.
        run.SetSink(&Emit);

        // The list must hold at least one protocol, as front on an empty one is undefined. Later
        // entries are not looked at.
        const CZarvoProtocolScript::Protocol& spec = script.protocols.front();
        std::unique_ptr<LegacyProtocol> protocol;
        std::function<int(const LegacyProtocol&)> pendingOf;
        for (const auto& entry : Registry())
            if (entry.name == spec.builtIn)
            {
                protocol.reset(entry.make());
                pendingOf = entry.pending;
            }
        // Both failures skip the runs but not the clean-up below, so the shared state is put back
        // in these cases too.
        if (!protocol)
            lines << QStringLiteral("no protocol %1").arg(spec.builtIn);
        else if (const int r = protocol->Create(&engine))
            lines << QStringLiteral("Create = %1").arg(r);
        else
        {
            protocol->SetServiceInterval(int(spec.interval));
            // The clock moves by this much per loop turn, so one turn stands for one timer tick.
            // It has to be above 0: with time standing still, the limit check below would never
            // end a waiting protocol.
            const qint64 interval = ZarvoLegacy::CZarvoProtocolEngine::TimerPeriod(int(spec.interval));
            for (int n = 1; n <= script.runs; ++n)
            {
                lines << QStringLiteral("run %1").arg(n);
                // The clock isn't set back between runs; times are counted from here instead. If
                // run 2 begins at 5000 ms, a tick at 5250 is written as 250.
                const qint64 begin = CZarvoTimerService::InstrumentMs();
                // Set again for each run, because the same protocol object is used again and may
                // have changed its interval.
                protocol->SetServiceInterval(int(spec.interval));
                // The call is made before its line is added, so whatever OnStart emits stands
                // above the "OnStart" line. The result is only written down; whether the loop runs
                // depends on GetStatus.
                lines << QStringLiteral("  OnStart = %1").arg(protocol->OnStart());
                // Starts over in each run, so an action with run 0 comes again in every run that
                // lasts long enough.
                size_t action = 0;
                int lastPending = -1, lastShown = -1;
                std::string lastDescription;
                QStringList lastTick;
                int repeats = 0;
                qint64 lastRepeatMs = 0;
                // Writes the count of equal ticks with the time of the last one. After a tick
                // printed at 200, equal ones at 300, 400 and 500 become "500 ms  the same for 3
                // more ticks".
                const auto flushRepeats = [&]
                {
                    if (repeats > 0)
                        lines << QStringLiteral("%1 ms  the same for %2 more ticks").arg(lastRepeatMs, 8).arg(repeats);
                    repeats = 0;
                };
                while (protocol->GetStatus() == ZarvoLegacy::CZarvoProtocol::kRunning)
                {
                    // Checked before the clock moves, so the last tick can lie up to one interval
                    // past the limit. With an interval of 100 and a limit of 1000, the turn at
                    // 1000 still runs the tick at 1100, and the next turn stops.
                    const qint64 at = CZarvoTimerService::InstrumentMs() - begin;
                    if (at > script.limitMs)
                    {
                        lines << QStringLiteral("%1 limit reached").arg(at, 8);
                        break;
                    }
                    clock.Advance(interval);
                    const qint64 now = CZarvoTimerService::InstrumentMs() - begin;
                    QStringList tick;
                    // What is emitted during this tick is gathered apart, so it can be compared
                    // with the tick before, and its heading line written first, before it joins
                    // the trace.
                    g_lines = &tick;
                    // The driver moves on first, so the operator's actions and the protocol's
                    // service meet the instrument as it is at this time.
                    run.Advance(now);
                    // Stops at the first action that isn't due, so the script's actions must be
                    // sorted by atMs; a due action behind a later one would have to wait for it.
                    // Several due in one tick are all done in that tick.
                    for (; action < script.actions.size() && script.actions[action].atMs <= now; ++action)
                    {
                        if (script.actions[action].run != 0 && script.actions[action].run != n)
                            continue;
                        const QString& what = script.actions[action].what;
                        // Written before the action is carried out, so the lines it causes stand
                        // below it. A word other than "next" or "abort" is written and does
                        // nothing more.
                        tick << QStringLiteral("  operator %1").arg(what);
                        if (what == QLatin1String("next"))
                            protocol->NextStep();
                        else if (what == QLatin1String("abort"))
                            tick << QStringLiteral("  OnAbort = %1").arg(protocol->OnAbort());
                    }
                    // The child runs on the timer of this thread.
                    CZarvoTimerService::ForThisThread().Service();
                    // An abort or the timer service above may already have ended the protocol. It
                    // isn't serviced then, and the tick counts with the result 0.
                    int result = 0;
                    if (protocol->GetStatus() == ZarvoLegacy::CZarvoProtocol::kRunning)
                        result = protocol->OnService();
                    // Has to come before the end of this turn, when tick is destroyed and the
                    // pointer would be left dangling.
                    g_lines = &lines;
                    std::string description;
                    protocol->GetStepDescription(description);
                    const int pending = pendingOf(*protocol), shown = protocol->GetStepNumber();
                    // A change in any of the three makes the tick worth a line, even if nothing
                    // was emitted during it.
                    const bool moved = pending != lastPending || shown != lastShown || description != lastDescription;
                    // A wait polls alike tick after tick: the repeats are counted, not printed.
                    if (!moved && result == 0 && !tick.isEmpty() && tick == lastTick)
                    {
                        ++repeats;
                        lastRepeatMs = now;
                    }
                    else if (!tick.isEmpty() || moved || result != 0)
                    {
                        // The count of the ticks before has to come out ahead of this tick's line,
                        // or the times would be out of order.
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
                        // A tick with nothing to show breaks a series. Equal ticks A, A, then a
                        // silent one, then A give A, "the same for 1 more ticks" and A printed in
                        // full again.
                        lastTick.clear();
                    }
                    lastPending = pending;
                    lastShown = shown;
                    lastDescription = description;
                }
                // A wait still being counted when the loop ended would otherwise be missing from
                // the trace.
                flushRepeats();
                lines << QStringLiteral("  status %1").arg(protocol->GetStatus());
            }
        }
        // From here on worklist messages and run driver calls are no longer written. Tray commands
        // and log entries during the clean-up still are, as g_lines stays set.
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        run.SetSink(nullptr);
        // Deleted while the engine it was created with is still up, and before Shutdown takes that
        // engine down.
        protocol.reset();
        engine.Shutdown();
    }
    // Comes after the inner block, so the engine and instrument are already destroyed when the
    // shared context is reset.
    CZarvoLibraryContext::Instance().Reset();
    // The clock is a local, so the source has to be taken back before this function returns. The
    // same goes for g_lines, which still points to lines.
    ZarvoClock::SetSource(nullptr);
    g_lines = nullptr;
    return lines;
}
} // namespace CZarvoLegacyProtocolTracer
