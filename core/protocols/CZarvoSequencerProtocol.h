// The worklist sequencer: runs a worklist position by position on the plate instrument (tray, session,
// adjust settings, washing, mixing, loading, sampling, clog handling, quick clean) as a state machine on
// the protocol engine's service ticks. The legacy library keeps a sequencer of its own over the same states
// (core/legacy/protocols/CZarvoSequencerProtocol), on its own engine and worklist.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <vector>

class CZarvoFCSSession;
class CZarvoSampleContainer;
class CZarvoWell;
class CZarvoWorklist;

class ZARVO_EXPORT CZarvoSequencerProtocol : public CZarvoProtocol
{
    Q_OBJECT
public:
    CZarvoSequencerProtocol();
    ~CZarvoSequencerProtocol() override;

    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    int OnSuspend() override;
    int OnResume() override;
    int OnAbort() override;
    void ReinitializeProtocolState() override;

    void StopWorklist() override { m_bStopRequested = true; }
    CZarvoWorklist* GetWorklistPtr() const { return m_pSavedWorklist; }
    CZarvoSampleContainer* GetCurrentContainer() const;
    int GetNextContainerIndex(int& row, int& column) const;
    void ClearRunList() { m_RunList.clear(); }
    void ConstructRunList();

    int GetState() const { return m_nCurrentStepNumber; }
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    int GetRunListSize() const { return static_cast<int>(m_RunList.size()); }
    CZarvoSampleContainer* GetRunListEntry(int index) const;
    int GetSamplesRun() const { return m_nSamplesRun; }
    int GetConsecutiveClogs() const { return m_shConsecutiveClogs; }
    bool IsHolding() const { return m_bHold; }
    // Why the run ended before its last position (too little disk space); empty otherwise.
    QString GetStopReason() const { return m_strStopReason; }

protected:
    explicit CZarvoSequencerProtocol(const QString& version);
    // Starts the named protocol as this one's child: 0, or the code it could not start with.
    int LaunchChild(const QString& name, bool useDefaultTube, int thread);
    // Mixes the current position before sampling when its last mix is too long ago; true when a mix was
    // requested (the state machine then waits for it).
    virtual bool CheckMixTime();
    // Mixes the well two columns to the right of the one about to be sampled, when it is to be acquired.
    virtual bool DoForwardMix(CZarvoWell* well);
    void SetOperationPending(bool on) { m_bOperationPending = on; }
    bool IsCheckEngine() const { return m_bCheckEngine; }
    // Selects the well for mixing and mixes it: 0, or the load driver's code.
    int MixWell(const CZarvoWell* well, int speed, int time);
    void LogStatus(const QString& text);

private:
    int RunState();
    int Advance();
    int Stay();
    int GoTo(int state);
    int Hold() { return 0; }
    // Ends the run with code: the child stopped, the host told once, the end signalled once.
    int AbortRun(int code);
    int Pause(bool saveWorklist);
    // Reads the tray state word; false when the tick ends here (tray not ready, run aborted), with its result.
    bool TrayAllows(long& state, int& result, long waitWhile, long waitFor = 0);
    bool PassPausePoint(bool saveWorklist, int& result);
    bool DiskSpaceLeft(const QString& folder, const QString& shortage, int& result);
    int FindNextWellToAcquire() const;
    // 0, or the code the run was aborted with.
    int StartChild(const QString& name, bool useDefaultTube);
    bool ChildFinished();
    // 7 when the run must end because every wash tube is used, else 0.
    int CheckAndDoWashing();
    bool MixContainer(CZarvoSampleContainer* container, int speed, int time, bool restartClock);
    void ClearStartLoadedFlag();
    int BeginRunList();
    // Ends the run early (still cleaning and unloading) and tells the host why; it never completes.
    int StopForDiskSpace(const QString& reason);

    int State1();
    int State3();
    int State4();
    int State4Worklist();
    int State6();
    int State7();
    int State10();
    int State16();
    int State18();
    int State19();
    int State20();
    int State21();
    int State22();
    int State28();
    int State201();

    std::vector<CZarvoSampleContainer*> m_RunList;
    int m_nCurrentIndex = 0;
    bool m_bHold = false;
    bool m_bPauseRequested = false;
    bool m_bStopRequested = false;
    bool m_bOperationPending = false;
    bool m_bCheckEngine = false;
    int m_nSamplesRun = 0;
    bool m_bQuickCleanDue = false;
    short m_shConsecutiveClogs = 0;
    QString m_strStopReason;
    CZarvoWorklist* m_pSavedWorklist = nullptr;
    CZarvoFCSSession* m_pSavedSession = nullptr;
};
