// The early plate's end-of-day run as one protocol, "Zarvo Sequencer": the tray ejected, the host's
// load-sample question, the tray loaded, then twice the plate clean and the plate rinse on tray tubes (14 and
// 15, then 15 and 16), the mixer cleaned with the tube three below after each, the tray unloaded and the
// host told. It has no step table: the host follows the child protocols. Each of its twenty states is a
// handler row.
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

#include <atomic>
#include <cstdint>

namespace ZarvoLegacy
{
class CZarvoLoadDriver;

class ZARVO_EXPORT CZarvoCleanShutdownSequencerProtocolKemwa : public CZarvoProtocol
{
public:
    static constexpr int kFirstTube = 14;
    static constexpr int kLastTube = 16;
    static constexpr int kMixerOffset = 3;
    static constexpr int kMixSpeed = 0, kMixTime = 8;
    static constexpr int kStates = 20;
    static constexpr int kUnloadState = 18;
    // The tick's answer when the operator declines the load-sample question (or the host cannot be asked).
    static constexpr int kPromptCancelled = 100;
    // OnSuspend's answer: the run cannot pause.
    static constexpr int kPauseRefused = 1;

    ~CZarvoCleanShutdownSequencerProtocolKemwa() override;

    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    // 1 for a null engine, an engine without protocol engine or without instrument driver.
    int Create(CZarvoAssayEngine* engine) override;
    int OnService() override;
    // Refused: nothing here could hold the run, so the host must not be told it paused.
    int OnSuspend() override;
    int OnResume() override;
    // The running child aborted through the protocol engine; the run driver is left to it.
    int OnAbort() override;
    // The next tick that is not busy aborts the child and goes on to the unloading.
    virtual int StopWorklist();

    int PendingStep() const { return m_nStepIndex; }
    int CurrentTube() const { return m_nCurrentTube; }
    int SampleIndex() const { return m_nIndex; }
    bool EngineIsCheck() const { return m_bCheckEngine; }
    bool EngineIsClean() const { return m_bCleanEngine; }
    CZarvoLoadDriver* GetLoadDriver() const { return m_pLoadDriver; }

private:
    enum class EOutcome
    {
        Next,
        Stay,
        Fail,
        Loop, // back to the tube load
        Done,
    };
    struct Outcome
    {
        EOutcome kind;
        int code = 0;
    };
    using Handler = Outcome (CZarvoCleanShutdownSequencerProtocolKemwa::*)();
    static const Handler kRows[kStates];

    Outcome EjectIfIn();
    Outcome AskAndHome();
    Outcome RestartLink();
    Outcome WaitReady();
    Outcome LoadCurrent();
    Outcome WaitLoaded();
    Outcome StartClean();
    Outcome WaitChild();
    Outcome CleanMixer();
    Outcome WaitMixed();
    Outcome LoadNext();
    Outcome StartRinse();
    Outcome LoopOnce();
    Outcome Unload();
    Outcome WaitUnloaded();
    Outcome Complete();

    Outcome StartChild(const char* name);
    bool TrayFoundOut();
    // The loader's status word; false (with the code) when it cannot be read.
    bool LoaderStatus(int& word, Outcome& failed);
    void DropChild();
    // The failure path: the host's AbortProtocol, the state reinitialised, the code the tick's answer.
    int Fail(int code);

    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    CZarvoAssayEngine* m_pEngine = nullptr;
    int32_t m_nCurrentTube = 0;
    bool m_bBusy = false;
    // Set by the host's thread, taken by the next tick.
    std::atomic<bool> m_bStopRequest = false;
    int m_nIndex = 0;
    bool m_bCheckEngine = false;
    bool m_bCleanEngine = false;
};
} // namespace ZarvoLegacy
