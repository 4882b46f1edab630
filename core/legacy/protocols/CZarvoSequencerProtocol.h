// The legacy worklist sequencer: runs the engine's worklist on the plate instrument container by
// container as a state machine on its service ticks: the tray out and in for the samples, then per
// container and replicate washing, mixing, loading, the host's sample information and the engine's
// "Sampling Protocol" as a child; the quick clean at the end, unloading and the host's completion.
// The current core's sequencer (core/protocols/CZarvoSequencerProtocol) walks the same states; this library
// keeps its own, as its design is its own (its engine, worklist and call-backs).
//
// Host call-backs, each skipped when not registered (the host context first): load-sample prompt
// bool(host), abort-protocol void(host), show-selected-well void(host, int row, int column), set-sample-info
// void(host, int number, const char* id, int events, bool autoSave, float volume, float dilution),
// start-sampling void(host), sampling-run-complete void(host), sequencer-complete void(host, bool errors),
// pause/resume text void(host, bool resumed).
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoLoadDriver;
class CZarvoSampleContainer;
class CZarvoTube;
class CZarvoWell;
class CZarvoWorklist;

class ZARVO_EXPORT CZarvoSequencerProtocol : public CZarvoProtocol
{
public:
    static constexpr int kAllWashTubesUsed = 7;

    ~CZarvoSequencerProtocol() override;

    int GetProtocolName(std::string& name) const override;
    int GetProtocolVersion(std::string& version) const override;
    // 1 without the engine or its protocol engine, and without an instrument driver (nothing else bound).
    int Create(CZarvoAssayEngine* engine) override;
    int OnService() override;
    // The pause happens at the next pause point; the status stays running until then.
    int OnSuspend() override;
    int OnResume() override;
    // The child is aborted through the protocol engine and forgotten: it is the engine's own protocol.
    int OnAbort() override;
    void ReinitializeProtocolState() override;
    // The run ends after the current container.
    virtual int StopWorklist();

    void ConstructRunList();
    void ClearRunList() { m_runList.clear(); }
    int GetNextContainerIndex() const;
    CZarvoSampleContainer* GetCurrentContainer() const;
    CZarvoSampleContainer* GetRunningContainer() const { return m_pCurrentContainer; }
    int GetCurrentIndex() const { return m_currentIndex; }
    int GetRunListSize() const { return static_cast<int>(m_runList.size()); }
    bool IsPauseRequested() const { return m_pauseRequested; }
    bool IsTrayMoveStarted() const { return m_trayMoveStarted; }
    int GetState() const { return m_nStepIndex; }

    // A wash when the worklist asks for one: 7 when every wash tube is used and the engine needs them.
    int CheckAndDoWashing();
    bool CheckMixTime(CZarvoSampleContainer* container);
    bool CheckMixTimeForWell(CZarvoWell* well);
    bool CheckMixTimeForTube(CZarvoTube* tube);
    // Mixes the well two columns on while this one is sampled, when it is to be acquired.
    bool DoForwardMix(CZarvoWell* well);

protected:
    // The steps the Zarvo25 builds take their own way (the rest of the tick is shared).
    virtual int State4();
    virtual int State5();
    virtual int State6();
    virtual int State7();
    virtual int State28();
    // The pause before a container (beforeContainer) or before a quick clean.
    virtual int Pause(bool beforeContainer);
    // The host must take the sample information: without the call-back the run ends with 1.
    virtual bool SampleInfoRequired() const { return false; }

    int Advance();
    int Stay();
    int GoTo(int state);
    // Ends the run with code: the child aborted, the host told, the state reset.
    int AbortRun(int code);
    // Reads the tray's status word: false when the tick ends here (waiting, or the run aborted).
    bool TrayAllows(int& result, int waitWhile, int waitFor = 0);
    int StartChild(const std::string& name, bool useDefaultTube);
    CZarvoWorklist* Worklist() const;
    void LogStatus(const std::string& text);
    static intptr_t HostContext();

    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    CZarvoAssayEngine* m_pAssayEngine = nullptr;
    // Set for the whole tick: a host dialog opened from it cannot let the next tick in.
    bool m_hold = false;
    bool m_stopRequested = false;
    int m_word = 0; // the tray's status word as TrayAllows read it last
    // The containers in acquisition order; a form may run containers the worklist's tray does not list.
    std::vector<CZarvoSampleContainer*> m_runList;

private:
    int RunState();
    bool PassPausePoint(int& result, bool beforeContainer);
    bool ChildFinished();
    int BeginRunList();
    int State1();
    int State3();
    int State10();
    int State16();
    int State18();
    int State19();
    int State21();
    int Columns() const;
    int WellIndex(const CZarvoWell* well) const;
    bool MixWell(CZarvoWell* well, int speed, int time, const char* format);

    int m_currentIndex = -1;
    bool m_isCleanAndShutdownEngine = false;
    bool m_isCheckEngine = false;
    bool m_trayMoveStarted = false;
    bool m_pauseRequested = false;
    CZarvoSampleContainer* m_pCurrentContainer = nullptr;
    int m_samplesRun = 0;
    bool m_quickCleanDue = false;
};
} // namespace ZarvoLegacy
