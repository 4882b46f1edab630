// The plate instrument's end-of-day routine: a fixed series of quick cleans, backflushes, pump, capillary
// and mixer cleaning and rinses over fixed tubes, each a child protocol, ending with the capillary parked
// where the host chose (or the plate unloaded). A state machine of 51 states, one action per tick.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <cstdint>

class CZarvoCleanShutdownAssayEngine;

class CZarvoCleanShutdownSequencerProtocol : public CZarvoProtocol
{
public:
    CZarvoCleanShutdownSequencerProtocol();

    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    // A paused sequence holds, its child with it, until resumed.
    int OnSuspend() override;
    int OnResume() override;
    int OnAbort() override;
    void StopWorklist() override { m_bStopRequested = true; }
    void ReinitializeProtocolState() override;

    int GetStateNumber() const { return m_nState; }
    int GetCurrentPosition() const { return m_nPosition; }

private:
    // One state's action: 0 (waiting or moved on) or the error code that stops the sequence.
    int Act();
    int Stop(int code);
    void MoveTo(int state) { m_nState = state; }
    void Next() { ++m_nState; }
    void Log(const QString& text);
    void WorklistMessage(const char* text);
    int StartChild(const QString& name);
    int QuickClean(int tube, bool wasteWithoutPumpReset);
    int WaitForChild(const char* message);
    int LoadTube(int tube);
    int WaitForLoad();
    int CleanMixer(int tube);
    int WaitForMixing();
    int WaitWhileTray(long bit, int next);
    int Park();
    void Complete();
    void AbortChild();
    intptr_t ChildHandle();

    CZarvoCleanShutdownAssayEngine* m_pCleanEngine = nullptr;
    CZarvoProtocol* m_pChild = nullptr;
    bool m_bChildRunning = false;
    int m_nPosition = 0;
    int m_nState = 0;
    bool m_bBusy = false;
    bool m_bStopRequested = false;
    bool m_bLocationRequested = false;
};
