// The DNA-content assay's step machines on the single-tube and plate instruments: the adjustment on a
// control sample (a waste cycle, the fast prime, the steady flow, two baselines around the operator's
// adjustment) and the sampling run (purge, steady flow, acquisition until the termination count, waste).
#pragma once

#include "legacy/protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "legacy/runner/CZarvoProtocol.h"

#include <vector>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoEventDetection;

// What the machines share: the engine's parts, step entries with or without their STATUS entry, the waits
// on a step's time and a status bit, and the raw collection that gives the baselines. TBase is the plain
// protocol base, or the plate adjust-settings base, whose engine, detection, loader and raw buffer it fills.
template <class TBase>
class ZARVO_EXPORT CZarvoOrbanelSteps : public TBase
{
public:
    // A pump-reset child still bound goes with its parent.
    ~CZarvoOrbanelSteps() override;
    int Create(CZarvoAssayEngine* engine) override;

protected:
    // Binds the engine, its protocol engine, run driver and event detection; 1 when one is missing.
    int Bind(CZarvoAssayEngine* engine);
    void Enter(int step, bool logged = true);
    void Log(int type, const std::string& text) const;
    // The step's time has passed (or the operator forced the next step).
    bool TimeUp(int step) const;
    // The status word holds the bit.
    bool Bit(int bit) const;
    // The wait for a step's time, which a bit (when given) holds only while it is set.
    bool Waited(int step, int bit = 0) const { return TimeUp(step) || (bit != 0 && !Bit(bit)); }
    int CapillarySpeed() const;
    // A tested command's failure: the state reinitialised, the result passed on.
    int Fail(int result)
    {
        this->ReinitializeProtocolState();
        return result;
    }
    int Capillary(int rate);
    int Waste(int rate);
    int StartCollection();
    int Collect();
    int StopCollectionAndFindBaseline();
    // A pump-reset child bound and started at this protocol's interval; its start's result.
    int StartPumpReset();
    void DropChild();
    // The child has ended (idle or aborted); true without a child.
    bool ChildEnded() const;
    virtual int BuildSteps() = 0;

    // The baseline buffer and its fill: the plate adjustment's are its base's.
    std::vector<char>& RawBuffer();
    int& RawByteCount();

    CZarvoAssayEngine* m_pEngine = nullptr;
    CZarvoEventDetection* m_pEventDetection = nullptr;
    // The plate forms pass every step entry, logged or silent, to the worklist log as "*** STATUS: %s".
    bool m_bWorklistStatus = false;
    std::vector<char> m_RawBuffer;
    int m_nRawByteCount = 0;
};
extern template class CZarvoOrbanelSteps<CZarvoProtocol>;
extern template class CZarvoOrbanelSteps<CZarvoAdjustSettingsProtocolTivan96>;
using CZarvoOrbanelStepProtocol = CZarvoOrbanelSteps<CZarvoProtocol>;

class ZARVO_EXPORT CZarvoOrbanelAdjustSettingsProtocol : public CZarvoOrbanelStepProtocol
{
public:
    static constexpr int kRawBufferBytes = 100000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    int NextStep() override;
    int OnService() override;
    int OnAbort() override;
    bool PumpResetPending() const { return m_bPumpResetPending; }

protected:
    int BuildSteps() override;

private:
    bool m_bRunEndReached = false;
    // Only the first adjustment after the engine's creation resets the pump.
    bool m_bPumpResetPending = true;
};

// The plate form of the adjustment: the plate base brings the control sample, then 17 steps without a
// prompt or pump reset, no raw rate before the baselines, every step to the worklist log.
class ZARVO_EXPORT CZarvoOrbanelAdjustSettingsProtocolKemwa
    : public CZarvoOrbanelSteps<CZarvoAdjustSettingsProtocolTivan96>
{
public:
    static constexpr int kAutomationAdjustMs = 100;
    CZarvoOrbanelAdjustSettingsProtocolKemwa() { m_bWorklistStatus = true; }
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    int OnService() override;

protected:
    int BuildSteps() override;
};

class ZARVO_EXPORT CZarvoOrbanelSamplingProtocol : public CZarvoOrbanelStepProtocol
{
public:
    static constexpr int kAcquireMs = 600000;
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    int OnStart() override;
    int OnService() override;
    int RunsStarted() const { return m_nRunsStarted; }

protected:
    int BuildSteps() override;

private:
    int m_nRunsStarted = 0;
    bool m_bSyringeEndSeen = false;
};
// The plate form of the sampling run: no pump reset, the purge at 15, the waste at 500, the syringe's end and
// the time-out reported to the worklist log as well.
class ZARVO_EXPORT CZarvoOrbanelSamplingProtocolKemwa : public CZarvoOrbanelStepProtocol
{
public:
    static constexpr int kAcquireMs = 600000;
    CZarvoOrbanelSamplingProtocolKemwa() { m_bWorklistStatus = true; }
    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    int OnStart() override;
    int OnService() override;
    int RunsStarted() const { return m_nRunsStarted; }

protected:
    int BuildSteps() override;

private:
    int m_nRunsStarted = 0;
};
} // namespace ZarvoLegacy
