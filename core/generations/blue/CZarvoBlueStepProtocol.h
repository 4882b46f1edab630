// The blue-laser builds' step protocols as data: a table gives the name, version and constant steps, the
// start log line and the capillary-speed rule; a build's protocols are tables and nothing else. The pair an
// engine prepares follows its instrument driver's class (single-tube or any other), and the fluidics
// protocols follow in both cases.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <vector>

class CZarvoAssayEngine;

namespace ZarvoBlueProtocols
{
struct StepRow
{
    const char* description;
    long ms;
    bool forcedNext;
    const char* xml;
};

struct SpeedTime
{
    int speed;
    long ms;
};

// The capillary-speed rule: the settling step's time by the engine's run speed; a speed the list lacks
// sets the engine's speed to the fallback (through the engine's SetCapillaryRunSpeed, which may run the
// rule again) and gives the fallback time. While the protocol runs at one of the restart steps the run
// driver takes the engine's speed at once. Step 0: no rule.
struct SpeedRule
{
    int step = 0;
    std::vector<SpeedTime> times;
    int fallbackSpeed = 5;
    long fallbackMs = 5000;
    std::vector<int> restartSteps;
    // The engine's SetCapillaryRunSpeed runs the rule again (the adjust-settings forms).
    bool followsSpeedChanges = false;
};

enum class StartLog
{
    None,
    Counter,
    CounterPlusOne,
};

struct ProtocolTable
{
    const char* name;
    const char* version;
    std::vector<StepRow> steps;
    StartLog startLog = StartLog::None;
    SpeedRule rule;
    // The start log line comes before the speed rule rather than after it.
    bool logBeforeRule = false;
    // A STATUS line logged when the protocol completes (null: none).
    const char* completeLog = nullptr;
};

// An adjust-settings and a sampling protocol of one instrument class.
struct ProtocolPair
{
    const ProtocolTable* adjust;
    const ProtocolTable* sampling;
};

// The engine's protocol list: with the single-tube driver the tube pair and the pump reset, else the blue
// pair; then quick clean and back flush. 0.
ZARVO_EXPORT int Prepare(CZarvoAssayEngine& engine, std::vector<CZarvoProtocol*>& list, const ProtocolPair& tube,
                         const ProtocolPair& blue);
// After the engine stored a new run speed: the prepared adjust-settings protocol follows it when its table
// says so.
ZARVO_EXPORT void FollowSpeedChange(CZarvoAssayEngine& engine);
} // namespace ZarvoBlueProtocols

class ZARVO_EXPORT CZarvoBlueStepProtocol : public CZarvoProtocol
{
public:
    explicit CZarvoBlueStepProtocol(const ZarvoBlueProtocols::ProtocolTable& table);

    // The operator's word when a sample is to be taken before the settings were adjusted.
    static inline const QString kNotAdjusted = QStringLiteral(
        "The settings have not been adjusted. Please run Adjust Settings before acquiring a sample.");

    // 1 without steps when the engine's parts are missing (the pump reset needs the engine only).
    int Create(IZarvoProtocolHost* host) override;
    // The sampling protocol does not start (1) before the engine's adjust-settings protocol has
    // completed once: its threshold stands on the baselines that protocol measures. It logs kNotAdjusted
    // as a WARNING and shows it in the host's message box.
    int OnStart() override;
    int OnComplete() override;
    // How often the protocol ran through its last step (not counting aborts and failed steps).
    int GetCompletedRuns() const { return m_nCompletedRuns; }

    const ZarvoBlueProtocols::ProtocolTable& Table() const { return m_table; }
    const std::vector<ProtocolStep>& Steps() const { return m_vecSteps; }
    // The speed rule; withRunDriver restarts the capillary run where the table's restart steps say.
    void ApplySpeedRule(bool withRunDriver);
    // The run driver takes the engine's capillary run speed and runs the capillary at it at once; nothing
    // without engine or run driver.
    void RestartCapillaryRun();

private:
    // True when this is a sampling protocol and the engine's adjust-settings protocol never completed.
    bool SettingsNotAdjusted();

    const ZarvoBlueProtocols::ProtocolTable& m_table;
    int m_nCompletedRuns = 0;
};
