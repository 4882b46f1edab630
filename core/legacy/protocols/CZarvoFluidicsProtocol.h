// What the built-in fluidics protocols share: entering a step (its clock, the operator flag, its STATUS
// entry), waiting on a move's status bit within the step's time, and the prompt of step 1.
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoRunDriver;

// One move of a fluidic sequence: its flow rate, the run driver's commands that start it and the status bit
// it runs under; laserOn switches the laser line on before it.
struct ZarvoFluidicsMove
{
    int rate;
    int (CZarvoRunDriver::*prepare)();
    int (CZarvoRunDriver::*start)();
    int bit;
    bool laserOn = false;
};

class ZARVO_EXPORT CZarvoFluidicsProtocol : public CZarvoProtocol
{
public:
    int GetProtocolVersion(std::string& version) const override;
    // Binds the engine and its run driver (when the engine has an instrument driver); 1 without engine.
    int Create(CZarvoAssayEngine* engine) override;

protected:
    // The step table, built by Create.
    virtual void BuildSteps() = 0;
    void Log(const std::string& text);
    // Step n becomes the current one, its clock starts, the operator flag clears, its description is logged.
    void Enter(int n);
    // True while the current step goes on: the bit (none: 0) still set in the status word, its time (0: no
    // limit) not run out, the operator not having forced the next step.
    bool Waiting(int bit) const;
    // Shows the prompt of step 1; an empty prompt is skipped (the plate engines clear it).
    void ShowPrompt();
    // A command's result: non-zero reinitialises the protocol.
    bool Failed(int result);
    // SetFlowRate(rate), then the move's Prepare and Start; the first non-zero result.
    int Move(int rate, int (CZarvoRunDriver::*prepare)(), int (CZarvoRunDriver::*start)());
    // The tick of a sequence of moves from step first on: step first + 2k starts move k (the first once the
    // operator has gone on, each later one once the step's pause is over), step first + 2k + 1 stops it with
    // Abort once its bit clears; each step done moves the step index on. False for a step outside the
    // sequence; otherwise result is the tick's.
    bool ServiceMoves(int first, const ZarvoFluidicsMove* moves, int count, int& result);
    // Entering a step of the sequence; the plate cleanings also write it to the worklist log.
    virtual void EnterStep(int n) { Enter(n); }

    CZarvoAssayEngine* m_pEngine = nullptr;
};
} // namespace ZarvoLegacy
