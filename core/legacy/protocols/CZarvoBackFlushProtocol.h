// The single-tube backflush: after the operator has loaded a tube of bleach, the pump is reset, the
// syringe pushes back through the capillary and is emptied to waste.
#pragma once

#include "legacy/protocols/CZarvoFluidicsProtocol.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoBackFlushProtocol : public CZarvoFluidicsProtocol
{
public:
    static constexpr int kFlowRate = 250;
    static constexpr int kPushFlowRate = 100;

    int GetProtocolName(std::string& name) const override;
    int OnService() override;

protected:
    // Nine entries; the ninth is empty and never reached.
    void BuildSteps() override;
};
} // namespace ZarvoLegacy
