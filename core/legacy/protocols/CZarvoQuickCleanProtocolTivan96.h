// The plate instrument's quick clean: the loader brings the cleaning tube or well to the capillary, the
// single-tube quick clean's fluidics run, and the host is told once the completion text has been shown.
#pragma once

#include "legacy/protocols/CZarvoQuickCleanProtocol.h"

#include <cstdint>

namespace ZarvoLegacy
{
class CZarvoLoadDriver;

class ZARVO_EXPORT CZarvoQuickCleanProtocolTivan96 : public CZarvoQuickCleanProtocol
{
public:
    static constexpr int kDefaultTube = 14;
    static constexpr int kPlateFlowRate = 500;
    static constexpr int kPlateCleaningFlowRate = 20;
    static constexpr uint32_t kCompletionDelayMs = 700;

    void ReinitializeProtocolState() override;
    int Create(CZarvoAssayEngine* engine) override;
    int OnService() override;
    void UseDefaultTube(bool use) { m_useDefaultTube = use; }
    // The loading phase, one call a tick while the step index is 0.
    int GetAndLoadWell();
    int GetCleanRow() const { return m_cleanRow; }
    int GetCleanColumn() const { return m_cleanColumn; }

protected:
    void BuildSteps() override;

private:
    void EnterLogged(int n);
    void Complete();
    void Abandon();

    int m_cleanRow = 0;
    int m_cleanColumn = kDefaultTube;
    bool m_loadInProgress = false;
    int m_loadState = 0;
    bool m_useDefaultTube = false;
    CZarvoLoadDriver* m_pLoadDriver = nullptr;
};
} // namespace ZarvoLegacy
