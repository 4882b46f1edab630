// The pump reset: the syringe driven to its reset end, then emptied to waste. Most engines run it as the
// child of their adjust-settings protocol.
#pragma once

#include "legacy/protocols/CZarvoFluidicsProtocol.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoPumpResetProtocol : public CZarvoFluidicsProtocol
{
public:
    static constexpr int kFlowRate = 250;

    int GetProtocolName(std::string& name) const override;
    // Ends with the result of its last Abort.
    int OnService() override;

protected:
    void BuildSteps() override;
};
} // namespace ZarvoLegacy
