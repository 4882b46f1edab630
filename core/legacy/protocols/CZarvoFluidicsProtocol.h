// What the built-in fluidics protocols share: entering a step (its clock, the operator flag, its STATUS
// entry), waiting on a move's status bit within the step's time, and the prompt of step 1.
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoRunDriver;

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

    CZarvoAssayEngine* m_pEngine = nullptr;
};
} // namespace ZarvoLegacy
