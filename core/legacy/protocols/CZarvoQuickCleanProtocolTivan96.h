// The plate instrument's quick clean: the loader brings the cleaning tube or well to the capillary, the
// single-tube quick clean's fluidics run, and the host is told once the completion text has been shown. What
// it shares with the plate backflush is CZarvoLoaderCleaningProtocol.
#pragma once

#include "legacy/protocols/CZarvoLoaderCleaningProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoQuickCleanProtocolTivan96 : public CZarvoLoaderCleaningProtocol<CZarvoQuickCleanProtocol>
{
public:
    static constexpr int kDefaultTube = 14;
    static constexpr int kPlateFlowRate = 500;
    static constexpr int kPlateCleaningFlowRate = 20;

    CZarvoQuickCleanProtocolTivan96();
    int OnService() override;
    // The loading phase, one call a tick while the step index is 0.
    int GetAndLoadWell();
    int GetCleanRow() const { return m_row; }
    int GetCleanColumn() const { return m_column; }

protected:
    void BuildSteps() override;
};
} // namespace ZarvoLegacy
