// The single-tube instrument's quick clean: after the operator has loaded a tube of cleaning solution,
// the pump is reset and emptied, the solution is drawn through the capillary and the syringe emptied again.
#pragma once

#include "legacy/protocols/CZarvoFluidicsProtocol.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoQuickCleanProtocol : public CZarvoFluidicsProtocol
{
public:
    static constexpr int kFlowRate = 250;
    static constexpr int kCleaningFlowRate = 25;

    int GetProtocolName(std::string& name) const override;
    // Ends with the result of its last Abort.
    int OnService() override;

protected:
    void BuildSteps() override;
};
} // namespace ZarvoLegacy
