// The instrument check's sampling on the plate instrument: three bead replicates acquired step by step in
// code, each replicate's bead tube prepared on the tray first and its FCS file written afterwards.
#pragma once

#include "runner/CZarvoProtocol.h"

class ZARVO_EXPORT CZarvoCheckSamplingProtocolTivan96 : public CZarvoProtocol
{
    Q_OBJECT
public:
    static constexpr long kBaselineSamples = 32768;
    static constexpr int kPreparationDone = 7;

    CZarvoCheckSamplingProtocolTivan96();
    ~CZarvoCheckSamplingProtocolTivan96() override;

    int Create(IZarvoProtocolHost* host) override;
    int OnService() override;
    int OnComplete() override;
    void ReinitializeProtocolState() override;

    int GetPreparationState() const { return m_nPrepState; }
    long GetBaselineFill() const { return m_lnBaselineFill; }

private:
    int Prepare();
    bool PreviousStepDone();
    bool RunBitClear(long bit);
    void Enter(int step, bool log);
    int Fail(int result);
    int PerformStep();
    bool StartSampling(int step, int& result);
    int FillBaseline();
    bool FindBaseline(int& result);
    void RecordSSCDCLevel(int replicate);
    int PrepareNextReplicate(int step);
    int FinishSampling(int step);

    int m_nPerform = 0; // the step to perform next
    int m_nPrepState = 0;
    bool m_bPrepBusy = false;
    bool m_bAccepted = false;
    short m_shRow = 0;
    short m_shColumn = 0;
    std::vector<short> m_vecBaseline;
    long m_lnBaselineFill = 0;
    bool m_bDetectionStoppedAtPumpEnd = false;
    bool m_bRecordSSCDCLevel = true;
    bool m_bSSCDCLevelRecorded = false;
    bool m_bNextReplicateStarted = false;
};
