// The early plate's whole instrument check from one start ("Zarvo Sequencer"): the tray out and the host
// asked where the check sample stands, the tray in, the check adjustment and the three replicates, a wash
// of capillary and mixer, the quick clean on its default tube, the tray unloaded and the host told.
#pragma once

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

namespace ZarvoLegacy
{
class CZarvoLoadDriver;

class ZARVO_EXPORT CZarvoCheckSequencerProtocol : public CZarvoProtocol
{
public:
    // The tick's answer when the operator cancels the check-tube prompt (or no host answers it); the clean
    // and shutdown sequencer's code for its declined load question, so a host reads both alike.
    static constexpr int kPromptCancelled = 100;
    static constexpr int kLastStep = 15;

    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    // 1 for a null engine, one without a protocol engine or without an instrument driver.
    int Create(CZarvoAssayEngine* engine) override;
    int OnService() override;
    // The running child is aborted and forgotten, then the sequencer ends aborted.
    int OnAbort() override;
    // Nothing of the sequencer pauses: non-zero, and the status stays.
    int OnSuspend() override;
    // Running again; the host's pause button shows "pause".
    int OnResume() override;
    void ReinitializeProtocolState() override;
    // The next free tick aborts the child and goes on with the tray's unload.
    int StopWorklist();

    int PendingStep() const { return m_nStepIndex; }
    CZarvoProtocol* Child() const { return m_pChild; }
    bool QuickCleanRunning() const { return m_bQuickCleanRunning; }

private:
    // One step's work: 0 and advanced, staying or done; a failure gives its code through fails.
    int Step(int step, bool& fails);
    int StartChild(const char* name, bool& fails);
    void DropChild();
    // Host call-backs with the host context first; the unregistered ones are skipped.
    void Host(ZarvoEngineCallback callback);
    int Fail(int code);

    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    CZarvoAssayEngine* m_pEngine = nullptr;
    CZarvoProtocol* m_pChild = nullptr;
    bool m_bBusy = false;
    bool m_bPauseSeen = false;
    std::atomic<bool> m_bStopRequest = false;
    bool m_bWashAccepted = false;
    bool m_bQuickCleanRunning = false;
};
} // namespace ZarvoLegacy
