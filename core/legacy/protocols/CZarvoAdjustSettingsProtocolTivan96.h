// The base of the plate instrument's adjust-settings protocols: a sub-machine of eight sub-steps, driven by
// the subclass while its own step is 0, that brings the control sample under the probe (the host's choice
// of well or tube, washing, mixing when the last mix is too old, the tray move). It stands on the step kit:
// a subclass gives its table and rows, the kit runs them once the sub-machine has ended.
#pragma once

#include "legacy/protocols/CZarvoStepProtocol.h"

#include <cstdint>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoLoadDriver;
class CZarvoWorklist;

class ZARVO_EXPORT CZarvoAdjustSettingsProtocolTivan96 : public CZarvoStepProtocol
{
public:
    static constexpr int kRawDataSize = 500000;

    CZarvoAdjustSettingsProtocolTivan96();
    ~CZarvoAdjustSettingsProtocolTivan96() override;

    // The kit's bindings, then the instrument's tray loader (null when it has none).
    int Create(CZarvoAssayEngine* engine) override;
    void ReinitializeProtocolState() override;
    int NextStep() override;
    int OnAbort() override;

    // One sub-step per call: 1 when the sub-machine is not started, a failing command's code, else 0.
    int DoAdjustSteps();
    int KemwaSetAdjustWell();
    int CheckAndDoWashing();
    int CheckMixTime();
    void GetCurrentRowCol(int16_t& row, int16_t& col) const
    {
        row = m_adjustRow;
        col = m_adjustCol;
    }
    int GetAdjustSubStep() const { return m_adjustSubStep; }
    int16_t GetAdjustWellIndex() const { return m_adjustWellIndex; }
    bool IsTrayMoveStarted() const { return m_trayMoveStarted; }
    bool IsAdjustStepBusy() const { return m_adjustStepBusy; }
    bool IsCapillaryRunEnded() const { return m_capillaryRunEnded; }

protected:
    // The subclass's OnService while its step is 0: starts, steps and ends the sub-machine; true once it
    // has ended and the subclass's step 1 begins.
    bool ServiceAdjustSteps();
    // The kit's step 0 is the sub-machine.
    bool Prepare() override { return ServiceAdjustSteps(); }
    // The baseline buffer of the plate's adjustments.
    ZarvoStepTableTraits Traits() const override;
    // Ends the protocol (through the protocol engine when bound) after an ERROR entry.
    void AbortWithError(const char* text);

    CZarvoAssayEngine* m_pAssayEngine = nullptr;
    bool m_capillaryRunEnded = false;
    CZarvoWorklist* m_pWorklist = nullptr;
    bool m_adjustStepBusy = false;
    bool m_trayMoveStarted = false;
    int16_t m_adjustRow = 0;
    int16_t m_adjustCol = 0;
    int16_t m_adjustWellIndex = 0;
    uint32_t m_lastMixTick = 0;
    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    int m_adjustSubStep = 0;

private:
    // The tray's column count: the worklist's, else the 96-well plate's.
    int Columns() const;
    // Polls the loader in a waiting sub-step: true while bit is set; a failing query aborts.
    bool WaitFor(int bit, int& result);
};
} // namespace ZarvoLegacy
