// A legacy procedure as a step machine: Create fills the step table, OnService works through it a few
// instrument commands per service tick. The host sees a protocol only through the step queries and
// drives it through NextStep; a step description beginning "MSG::" is an operator prompt.
#pragma once

#include "platform/ZarvoExport.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoProtocolEngine;
class CZarvoRunDriver;

struct ZarvoProtocolStep
{
    int number = 0;
    std::string description;
    int timeAllocated = 0; // ms; 0: the step waits for the operator or for nothing
    bool allowForcedNextStep = false;
};

class ZARVO_EXPORT CZarvoProtocol
{
public:
    enum ProtocolStatus : int
    {
        kIdle = 0,
        kRunning = 1,
        kSuspended = 2,
        kAborted = 3,
    };
    // The step number reported while a child protocol runs.
    static constexpr int kChildStep = 1000;
    static constexpr int kDefaultServiceInterval = 100;

    CZarvoProtocol() = default;
    // Aborts the child, then deletes it: the base owns its child, as OnAbort does. A subclass whose child is
    // one of the engine's own protocols forgets it in its own destructor. Neither keeps a service timer.
    virtual ~CZarvoProtocol();
    CZarvoProtocol(const CZarvoProtocol&) = delete;
    CZarvoProtocol& operator=(const CZarvoProtocol&) = delete;

    // Back to the state before the first start; the step table, bindings and child stay.
    virtual void ReinitializeProtocolState();
    // -1 sets the default; below -1 gives 6; any other value, 0 included, is stored.
    virtual int SetServiceInterval(int ms);
    virtual int GetServiceInterval() const { return m_nServiceInterval; }
    virtual int GetDefaultServiceInterval() const { return m_nDefaultServiceInterval; }
    virtual int GetProtocolName(std::string& name) const = 0;
    virtual int GetProtocolVersion(std::string& version) const = 0;
    virtual int Create(CZarvoAssayEngine* engine) = 0;
    virtual int GetStepNumber() const;
    virtual int GetStepDescription(std::string& description) const;
    // Signed: negative once the step has overrun.
    virtual int32_t GetStepTimeRemaining() const;
    virtual int GetStepTimeAllocated() const;
    virtual bool AllowForcedNextStep() const;
    // Sets the flag whether or not the step allows it: the host asks AllowForcedNextStep first.
    virtual int NextStep();
    virtual int OnStart();
    virtual int OnService();
    virtual int OnSuspend();
    virtual int OnResume();
    virtual int OnAbort();
    virtual int GetStartTime(int64_t& time) const;
    virtual int GetRunTime() const;
    virtual int GetServiceCount() const;

    void GetStatus(int& status) const { status = m_nStatus; }
    int GetStatus() const { return m_nStatus; }
    void SetStatus(int status) { m_nStatus = status; }
    // index counts from 0, unlike step numbers; outside the table nothing happens.
    void ChangeStepDescription(int index, const std::string& text);

    CZarvoProtocol* GetChildProtocol() const { return m_pChildProtocol; }
    int GetStepCount() const { return m_nStepCount; }

    // The library's tick count as the step clock reads it (32 bits, wrapping).
    static uint32_t TickCount();

protected:
    // Makes the step table of count empty entries, numbered 1 to count.
    void AllocateSteps(int count);
    void SetStep(int number, const std::string& description, int timeAllocated, bool allowForced);
    const ZarvoProtocolStep* Step(int number) const;
    // The ms since the current step began.
    uint32_t StepElapsed() const { return TickCount() - m_nStepStartTick; }
    // Enters step stepIndex: reported number, step clock, operator flag.
    void EnterStep();

    int m_nStepCount = 0;
    int m_nStepIndex = 0;
    int m_nCurrentStep = 0;
    int m_nServiceCount = 0;
    std::vector<ZarvoProtocolStep> m_Steps;
    // Written by the host's thread (NextStep, abort, suspend), read by the tick's.
    std::atomic<bool> m_bForcedNextStep = false;
    CZarvoProtocol* m_pChildProtocol = nullptr;
    CZarvoProtocolEngine* m_pProtocolEngine = nullptr;
    uint32_t m_nStepStartTick = 0;
    CZarvoRunDriver* m_pRunDriver = nullptr;
    int m_nServiceInterval = kDefaultServiceInterval;
    int m_nDefaultServiceInterval = kDefaultServiceInterval;
    std::atomic<int> m_nStatus = kIdle;
    int64_t m_nStartTime = 0;
    uint32_t m_nStartTick = 0;
};
} // namespace ZarvoLegacy
