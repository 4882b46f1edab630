// The early plate instrument's backflush: the loader brings the chosen tube or well of cleaning solution to
// the capillary, then the pump is reset, the syringe pushes back and is emptied, and the host is told. What
// it shares with the plate quick clean is CZarvoLoaderCleaningProtocol.
#pragma once

#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoLoaderCleaningProtocol.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoBackFlushProtocolKemwa : public CZarvoLoaderCleaningProtocol<CZarvoBackFlushProtocol>
{
public:
    static constexpr int kDefaultTube = 11;
    static constexpr int kResetFlowRate = 500;
    static constexpr int kPushFlowRate = 200;

    CZarvoBackFlushProtocolKemwa();
    int OnService() override;
    // One loading stage per call (0 to 3); 5 for any other stage.
    int GetAndLoadWell();
    int GetBackflushRow() const { return m_row; }
    int GetBackflushColumn() const { return m_column; }

protected:
    void BuildSteps() override;
};
} // namespace ZarvoLegacy
