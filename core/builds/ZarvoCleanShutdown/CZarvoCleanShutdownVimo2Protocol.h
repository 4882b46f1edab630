// The small-tube instrument's whole clean and shutdown, with operator prompts; each run leaves a line in
// the clean history.
#pragma once

#include "runner/CZarvoProtocol.h"

class CZarvoCleanShutdownVimo2Protocol : public CZarvoProtocol
{
public:
    CZarvoCleanShutdownVimo2Protocol();
    int Create(IZarvoProtocolHost* host) override;
    // "Complete" in the clean history after the last step, "Aborted" otherwise (an abort ends here too).
    int OnComplete() override;
};
