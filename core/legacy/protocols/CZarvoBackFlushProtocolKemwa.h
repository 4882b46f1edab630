// The early plate instrument's backflush: the loader brings the chosen tube or well of cleaning solution to
// the capillary, then the pump is reset, the syringe pushes back and is emptied, and the host is told.
#pragma once

#include "legacy/protocols/CZarvoBackFlushProtocol.h"

namespace ZarvoLegacy
{
class CZarvoLoadDriver;

class ZARVO_EXPORT CZarvoBackFlushProtocolKemwa : public CZarvoBackFlushProtocol
{
public:
    static constexpr int kDefaultTube = 11;
    static constexpr int kResetFlowRate = 500;
    static constexpr int kPushFlowRate = 200;
    // The completion reaches the host this long after the last step.
    static constexpr uint32_t kCompletionDelayMs = 700;

    void ReinitializeProtocolState() override;
    int Create(CZarvoAssayEngine* engine) override;
    int OnService() override;
    void UseDefaultTube(bool use) { m_useDefaultTube = use; }
    // One loading stage per call (0 to 3); 5 for any other stage.
    int GetAndLoadWell();
    int GetBackflushRow() const { return m_backflushRow; }
    int GetBackflushColumn() const { return m_backflushColumn; }

protected:
    void BuildSteps() override;

private:
    void EnterLogged(int n);
    void Complete();
    void Abandon();

    int m_backflushRow = 0;
    int m_backflushColumn = kDefaultTube;
    bool m_loadInProgress = false;
    int m_loadState = 0;
    bool m_useDefaultTube = false;
    CZarvoLoadDriver* m_pLoadDriver = nullptr;
};
} // namespace ZarvoLegacy
