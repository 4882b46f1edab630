// The legacy worklist sequencer: runs the engine's worklist on the plate instrument container by
// container as a state machine on its service ticks: the tray out and in for the samples, then per
// container and replicate washing, mixing, loading, the host's sample information and the engine's
// "Sampling Protocol" as a child; the quick clean at the end, unloading and the host's completion.
//
// Host call-backs, each skipped when not registered (the host context first): load-sample prompt
// bool(host), abort-protocol void(host), show-selected-well void(host, int row, int column), set-sample-info
// void(host, int number, const char* id, int events, bool autoSave, float volume, float dilution),
// start-sampling void(host), sampling-run-complete void(host), sequencer-complete void(host, bool errors),
// pause/resume text void(host, bool resumed).
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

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

private:
    int RunState();
    int Advance();
    int Stay();
    int GoTo(int state);
    // Ends the run with code: the child aborted, the host told, the state reset.
    int AbortRun(int code);
    int Pause();
    // Reads the tray's status word: false when the tick ends here (waiting, or the run aborted).
    bool TrayAllows(int& result, int waitWhile, int waitFor = 0);
    bool PassPausePoint(int& result);
    bool ChildFinished();
    int StartChild(const std::string& name, bool useDefaultTube);
    int BeginRunList();
    int State1();
    int State3();
    int State7();
    int State10();
    int State16();
    int State18();
    int State19();
    int State21();
    int State28();
    CZarvoWorklist* Worklist() const;
    int Columns() const;
    int WellIndex(const CZarvoWell* well) const;
    bool MixWell(CZarvoWell* well, int speed, int time, const char* format);
    void LogStatus(const std::string& text);

    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    CZarvoAssayEngine* m_pAssayEngine = nullptr;
    int m_currentIndex = -1;
    bool m_isCleanAndShutdownEngine = false;
    bool m_isCheckEngine = false;
    bool m_trayMoveStarted = false;
    std::vector<CZarvoSampleContainer*> m_runList;
    bool m_pauseRequested = false;
    bool m_stopRequested = false;
    CZarvoSampleContainer* m_pCurrentContainer = nullptr;
    // Set for the whole tick: a host dialog opened from it cannot let the next tick in.
    bool m_hold = false;
    int m_word = 0; // the tray's status word as TrayAllows read it last
    int m_samplesRun = 0;
    bool m_quickCleanDue = false;
};
} // namespace ZarvoLegacy
