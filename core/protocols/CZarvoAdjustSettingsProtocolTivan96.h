// Base of the plate instrument's adjust-settings protocols: before the subclass's steps, choose the well
// or tube, wash as the worklist says, mix an expired sample, load it and wait for the tray. The
// instrument-check form (the check preparation) always washes and mixes the position its engine holds.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <functional>

class CZarvoWorklist;

class ZARVO_EXPORT CZarvoAdjustSettingsProtocolTivan96 : public CZarvoProtocol
{
    Q_OBJECT
public:
    static constexpr int kPreparationDone = 9;
    static constexpr int kCheckPreparationDone = 7;

    explicit CZarvoAdjustSettingsProtocolTivan96(const QString& name = QString(),
                                                 const QString& version = QString());
    ~CZarvoAdjustSettingsProtocolTivan96() override;

    void GetCurrentRowCol(short* row, short* column) const;
    int NextStep() override;
    int OnAbort() override;

    int GetPreparationPhase() const { return m_nPreparationPhase; }

protected:
    void ReinitializeProtocolState() override;
    // A subclass starts a preparation with phase 1 and busy cleared.
    void StartPreparation();
    int DoAdjustSteps();
    // A subclass's tick: the base tick, then the tray preparation where there is a tray, then the steps
    // from the tick the preparation ends on; beforeFirstStep runs just before the first step, and the host
    // hears that adjusting began.
    int ServicePreparationThenSteps(const std::function<void()>& beforeFirstStep = {});
    // The host's start-adjust-settings call-back with this protocol, when registered.
    void TellHostAdjustingBegan();
    int KemwaSetAdjustWell();
    int CheckAndDoWashing();
    void CheckMixTime();
    int DoCheckAdjustSteps();
    int DoCheckWashing();
    void DoCheckMixing();
    // The adjust-settings position the instrument-check engine holds; false when there is none.
    virtual bool GetCheckEnginePosition(int& row, int& column);

    bool m_bSubclassFlag = false;
    CZarvoWorklist* m_pWorklist = nullptr;
    bool m_bBusy = false;
    bool m_bActionStarted = false;
    short m_shRow = 0;
    short m_shColumn = 0;
    short m_shWellIndex = 0;
    int m_nSubclassValue = 0;
    int m_nPreparationPhase = 0;

private:
    void StorePosition(int row, int column);
    // The operator or the system gave up the choice: the running worklist run is aborted, or else this
    // protocol.
    void AbortRun();
    int LoadPosition();
    // 0 with `done` saying whether the tray has ended the action of `bit`; on a failure the run is
    // reinitialised and the failure returned.
    int TrayActionDone(long bit, bool& done);
    CZarvoWorklist* FindWorklist();
};
