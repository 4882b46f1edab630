/*
 * Turns constant protocol tables into runnable protocols and ties one step's time to the engine's
 * capillary run speed. Create copies the table's rows into m_vecSteps, and the speed rule changes
 * only that copy, so the tables stay as they are. Sampling finds the adjust protocol through the
 * engine and reads its completed-run count, which OnComplete raises. A later speed change comes
 * back in through FollowSpeedChange.
 */
#include "generations/blue/CZarvoBlueStepProtocol.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "base/ZarvoLibrary.h"
#include "engine/CZarvoAssayEngine.h"
#include "generations/older/CZarvoPumpResetProtocol.h"
#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "runner/IZarvoProtocolHost.h"
#include "runner/ZarvoProtocolNames.h"

#include <algorithm>
#include <memory>

namespace ZarvoBlueProtocols
{
int Prepare(CZarvoAssayEngine& engine, std::vector<CZarvoProtocol*>& list, const ProtocolPair& tube,
            const ProtocolPair& blue)
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    // A null driver also fails the cast and so gets the blue pair without the pump reset.
    const bool single = dynamic_cast<CZarvoInstrumentDriverTivan*>(engine.GetInstrumentDriver()) != nullptr;
    const ProtocolPair& pair = single ? tube : blue;
    protocols.push_back(std::make_unique<CZarvoBlueStepProtocol>(*pair.adjust));
    protocols.push_back(std::make_unique<CZarvoBlueStepProtocol>(*pair.sampling));
    if (single)
        protocols.push_back(std::make_unique<CZarvoPumpResetProtocol>());
    protocols.push_back(std::make_unique<CZarvoQuickCleanProtocol>());
    protocols.push_back(std::make_unique<CZarvoBackFlushProtocol>());
    for (auto& protocol : protocols)
    {
        protocol->Create(&engine);
        // The list takes raw pointers, so ownership passes to whoever holds it. Entries already in
        // the list stay in front of the new ones.
        list.push_back(protocol.release());
    }
    return 0;
}

void FollowSpeedChange(CZarvoAssayEngine& engine)
{
    CZarvoProtocol* protocol = nullptr;
    if (engine.FindProtocol(ZarvoProtocolNames::kAdjustSettings, protocol) != 0)
        return;
    auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(protocol);
    if (adjust && adjust->Table().rule.step > 0 && adjust->Table().rule.followsSpeedChanges)
        adjust->ApplySpeedRule(true);
}
} // namespace ZarvoBlueProtocols

using namespace ZarvoBlueProtocols;

// Only a reference to the table is kept, so the table must outlive the protocol.
CZarvoBlueStepProtocol::CZarvoBlueStepProtocol(const ProtocolTable& table)
    : CZarvoProtocol(QString::fromLatin1(table.name), QString::fromLatin1(table.version)), m_table(table)
{
}

int CZarvoBlueStepProtocol::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    UseXML(true);
    // Clearing first keeps a second Create from doubling the steps; it also drops any time the
    // speed rule had set.
    m_vecSteps.clear();
    for (const StepRow& row : m_table.steps)
    {
        ProtocolStep step;
        // Taken before the push, so the first row becomes step 1. ApplySpeedRule relies on this
        // numbering when it indexes with step - 1.
        step.nStepNumber = static_cast<int>(m_vecSteps.size()) + 1;
        step.strDescription = QString::fromLatin1(row.description);
        step.lnTimeAllocated = row.ms;
        step.bAllowForcedNextStep = row.forcedNext;
        step.strXML = QString::fromLatin1(row.xml);
        m_vecSteps.push_back(step);
    }
    return 0;
}

// Blocks only when an adjust protocol of this class is found with no completed run; if the engine
// has none, sampling may start.
bool CZarvoBlueStepProtocol::SettingsNotAdjusted()
{
    if (!m_pEngine || GetProtocolName() != ZarvoProtocolNames::kSampling)
        return false;
    CZarvoProtocol* found = nullptr;
    if (m_pEngine->FindProtocol(ZarvoProtocolNames::kAdjustSettings, found) != 0)
        return false;
    const auto* adjust = dynamic_cast<const CZarvoBlueStepProtocol*>(found);
    return adjust && adjust->GetCompletedRuns() == 0;
}

int CZarvoBlueStepProtocol::OnStart()
{
    // Tested before the base OnStart, so a refused start leaves the base's start work undone.
    if (SettingsNotAdjusted())
    {
        m_pEngine->AddLogEntry(ZarvoLogWarning, kNotAdjusted);
        CZarvoLibraryContext::Instance().ShowHostMessage(kNotAdjusted);
        return 1;
    }
    const int result = CZarvoProtocol::OnStart();
    auto log = [this]
    {
        if (m_table.startLog == StartLog::None || !m_pEngine)
            return;
        // With a sample counter of 7, Counter logs 7 and CounterPlusOne logs 8.
        const int counter = m_pEngine->GetSampleCounter() + (m_table.startLog == StartLog::CounterPlusOne ? 1 : 0);
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol Started for Sample # %1").arg(counter));
    };
    if (m_table.logBeforeRule)
        log();
    if (m_table.rule.step > 0)
        ApplySpeedRule(true);
    if (!m_table.logBeforeRule)
        log();
    return result;
}

int CZarvoBlueStepProtocol::OnComplete()
{
    // The step index is read after the base has completed. With five steps, an index of 6 counts
    // as a full run and 5 does not.
    const int result = CZarvoProtocol::OnComplete();
    // An abort or a failed step completes the protocol too, short of its last step.
    if (m_nNextStepIndex > static_cast<int>(m_vecSteps.size()))
        ++m_nCompletedRuns;
    if (m_table.completeLog && m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, QLatin1String(m_table.completeLog));
    return result;
}

void CZarvoBlueStepProtocol::ApplySpeedRule(bool withRunDriver)
{
    const SpeedRule& rule = m_table.rule;
    if (rule.step <= 0 || !m_pEngine)
        return;
    int speed = 0;
    m_pEngine->GetCapillaryRunSpeed(speed);
    long ms = rule.fallbackMs;
    const auto known = std::find_if(rule.times.begin(), rule.times.end(),
                                    [speed](const SpeedTime& entry) { return entry.speed == speed; });
    // Setting the fallback speed may re-enter this method through FollowSpeedChange. The nested
    // call ends the chain when times lists the fallback speed. This outer call then writes last,
    // so fallbackMs is the time that stands.
    if (known != rule.times.end())
        ms = known->ms;
    else
        m_pEngine->SetCapillaryRunSpeed(rule.fallbackSpeed);
    // Before Create the steps are empty and nothing is written. Otherwise a rule for step 3
    // changes index 2.
    if (rule.step <= static_cast<int>(m_vecSteps.size()))
        m_vecSteps[static_cast<size_t>(rule.step - 1)].lnTimeAllocated = ms;
    // The new time is stored whether or not the protocol runs; only the restart depends on the
    // running state.
    if (!withRunDriver || !m_pRunDriver || GetStatus() != ProtocolRunning)
        return;
    if (std::find(rule.restartSteps.begin(), rule.restartSteps.end(), m_nCurrentStepNumber) == rule.restartSteps.end())
        return;
    RestartCapillaryRun();
}

void CZarvoBlueStepProtocol::RestartCapillaryRun()
{
    if (!m_pEngine || !m_pRunDriver)
        return;
    // Read again rather than passed in, because ApplySpeedRule may just have replaced the speed
    // with the fallback.
    int speed = 0;
    m_pEngine->GetCapillaryRunSpeed(speed);
    m_pRunDriver->SetFlowRate(speed);
    m_pRunDriver->PrepareForCapillaryRun();
    m_pRunDriver->StartCapillaryRun();
}
