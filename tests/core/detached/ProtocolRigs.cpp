/*
 * Records what an engine tells its host, so that a test can compare the calls as plain text, and
 * builds the fixture that drives protocols by hand. The callbacks capture nothing; they reach the
 * test's host through one static pointer, which also supplies the answers they give back. A test
 * sets those answers or hooks, ticks the manual clock, then reads the recorded calls and worklist
 * lines.
 */
#include "ProtocolRigs.h"

#include "drivers/ZarvoDriverCallbacks.h"
#include "protocols/ZarvoWorklistLog.h"

#include <cstring>

namespace
{
void OnWorklistLine(int level, const char* text)
{
    WorklistLines() << QStringLiteral("%1 %2").arg(level).arg(QString::fromLatin1(text));
}

// Writes down the row and column as they came in, before overwriting them: an incoming (0,0)
// answered with row 2 is logged as (0,0) and returned as 2. Without a host, or when the answer is
// switched off, both references stay unchanged and the result is false.
bool Select(const char* what, long& row, long& column)
{
    HostLog* host = HostLog::Current();
    HostLog::Add(QStringLiteral("%1(%2,%3)").arg(QLatin1String(what)).arg(row).arg(column));
    if (!host || !host->selectionAnswer)
        return false;
    row = host->selectRow;
    column = host->selectColumn;
    return true;
}
} // namespace

QStringList& WorklistLines()
{
    // Created on first use and shared by the whole process, so lines outlive a test until the next
    // registration clears them.
    static QStringList lines;
    return lines;
}

void RegisterWorklistLog()
{
    WorklistLines().clear();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(OnWorklistLine);
}

void HostLog::RegisterAll(CZarvoAssayEngine& engine)
{
    // One host receives calls at a time: registering a second one redirects the callbacks of
    // engines registered earlier too.
    Current() = this;
    engine.RegisterBackFlushWellSelectionCallback([](intptr_t, long& row, long& column)
                                                  { return Select("BackFlushWellSelection", row, column); });
    engine.RegisterQuickCleanWellSelectionCallback(
        [](intptr_t, long& row, long& column) { return Select("QuickCleanWellSelection", row, column); });
    engine.RegisterAdjustWellSelectionCallback([](intptr_t, long& row, long& column)
                                               { return Select("AdjustWellSelection", row, column); });
    engine.RegisterShowSlectedWellCallback(
        [](intptr_t, long row, long column)
        { Add(QStringLiteral("ShowSlectedWell(%1,%2)").arg(row).arg(column)); });
    engine.RegisterStartBackflushCallback([](intptr_t, intptr_t) { Add("StartBackflush"); });
    engine.RegisterBackflushCompleteCallback([](intptr_t) { Add("BackflushComplete"); });
    engine.RegisterStartQuickCleanCallback([](intptr_t, intptr_t) { Add("StartQuickClean"); });
    engine.RegisterQuickCleanCompleteCallback([](intptr_t) { Add("QuickCleanComplete"); });
    engine.RegisterAbortProtocolCallback([](intptr_t) { Add("AbortProtocol"); });
    engine.RegisterAdjustSettingsAbortedCallback([](intptr_t) { Add("AdjustSettingsAborted"); });
    engine.RegisterWorkListErrMsgCallback(
        [](intptr_t, char* text)
        { Add(QStringLiteral("WorkListErrMsg(%1)").arg(QString::fromLatin1(text))); });
    engine.RegisterLoadSampleMsgCallback(
        [](intptr_t)
        {
            Add("LoadSampleMsg");
            return Current() && Current()->loadSampleAnswer;
        });
    engine.RegisterGetWorklistFileNameCallback(
        [](intptr_t, char* buffer)
        {
            Add("GetWorklistFileName");
            // An empty file name makes the callback report false and leaves the buffer untouched.
            if (!Current() || Current()->worklistFile.isEmpty())
                return false;
            // The buffer must hold at least 1023 bytes, since strncpy fills the rest with zeros
            // even for a short name.
            std::strncpy(buffer, Current()->worklistFile.constData(), 1023);
            return true;
        });
    engine.RegisterStartNewSessionCallback(
        [](intptr_t, intptr_t& session, intptr_t& csv)
        {
            Add("StartNewSession");
            if (!Current() || !Current()->newSessionAnswer)
                return false;
            session = Current()->session;
            csv = 0;
            return true;
        });
    engine.RegisterSetSampleInfoCallback(
        [](intptr_t, long sample, char* id, long events, bool, float, float) {
            Add(QStringLiteral("SetSampleInfo(%1,%2,%3)")
                    .arg(sample)
                    .arg(QString::fromLatin1(id))
                    .arg(events));
        });
    engine.RegisterStartSamplingCallback([](intptr_t, intptr_t) { Add("StartSampling"); });
    engine.RegisterSamplingRunCompleteCallback(
        [](intptr_t)
        {
            // Logged before the hook runs, so the hook already finds this call in the list.
            Add("SamplingRunComplete");
            if (Current() && Current()->onSamplingComplete)
                Current()->onSamplingComplete();
        });
    engine.RegisterSetPauseResumeBtnTextCallback(
        [](intptr_t, bool resumed)
        {
            // The bool is written as a number: true gives "SetPauseResumeBtnText(1)".
            Add(QStringLiteral("SetPauseResumeBtnText(%1)").arg(resumed));
            if (Current() && Current()->onPauseText)
                Current()->onPauseText(resumed);
        });
    engine.RegisterSequencerProtocolCompleteCallback(
        [](intptr_t, bool errors) { Add(QStringLiteral("SequencerProtocolComplete(%1)").arg(errors)); });
    engine.RegisterDisplaySettingsCallback(
        [](intptr_t)
        {
            Add("DisplaySettings");
            return Current() ? Current()->displaySettingsAnswer : 1;
        });
    // These two hooks sit on a process-wide object, not on the engine, so destroying the engine
    // does not remove them; TearDown resets them.
    ZarvoDriverCallbacks::Instance().showProtocolStatusMsg = [](intptr_t, const char* text, int, int)
    { Add(QStringLiteral("ShowProtocolStatusMsg(%1)").arg(QString::fromLatin1(text))); };
    ZarvoDriverCallbacks::Instance().worklistAbort = [](intptr_t) { Add("WorklistAbort"); };
}

void ProtocolRigTest::SetUp()
{
    CZarvoLibraryContext::Instance().Reset();
    ASSERT_TRUE(CZarvoLibraryContext::Instance().Start());
    ZarvoClock::SetSource(&clock);
    ZarvoClock::SetTimeScale(1.0);
    RegisterWorklistLog();
    engine = std::make_unique<CLoggingEngine>();
    ASSERT_EQ(engine->Initialize(&instrument), 0);
    host.RegisterAll(*engine);
    // The capillary starts in the first tube: the tray knows where it is.
    instrument.Load().PlaceCapillaryInTube(1);
    // Drops the calls made by the placement above, so a test sees just its own.
    instrument.Load().calls.clear();
}

void ProtocolRigTest::TearDown()
{
    // A failed assertion in SetUp can leave no engine, and googletest still runs TearDown.
    if (engine)
        engine->Shutdown();
    engine.reset();
    // Cleared after the engine is gone, so callbacks during its shutdown still find a host.
    HostLog::Current() = nullptr;
    ZarvoDriverCallbacks::Instance().Reset();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
    // The clock is a member of the fixture, so the global source must let go of it before the
    // fixture is destroyed.
    ZarvoClock::SetSource(nullptr);
    CZarvoLibraryContext::Instance().Reset();
}

void ProtocolRigTest::Tick(qint64 ms)
{
    // Time moves first, so the protocols serviced next already see the new time.
    clock.Advance(ms);
    engine->GetProtocolEngine()->ServiceTick();
}

// Checks before each tick, so a condition that already holds costs no time. The defaults allow
// 2000 ticks of 100 ms, or 200 seconds on the manual clock.
bool ProtocolRigTest::TickUntil(const std::function<bool()>& done, int limit, qint64 ms)
{
    for (int i = 0; i < limit; ++i)
    {
        if (done())
            return true;
        Tick(ms);
    }
    // Catches a condition that became true on the very last tick.
    return done();
}
