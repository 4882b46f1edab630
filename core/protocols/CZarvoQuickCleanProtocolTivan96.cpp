#include "protocols/CZarvoQuickCleanProtocolTivan96.h"

#include "engine/CZarvoAssayEngine.h"
#include "protocols/ZarvoBuiltInSteps.h"
#include "worklist/CZarvoWorklist.h"

namespace
{
const CZarvoTrayPositioning::Form kForm = {
    14,
    &CZarvoWorklist::GetQuickCleanWell,
    &CZarvoAssayEngine::CallQuickCleanWellSelection,
    &CZarvoAssayEngine::CallStartQuickClean,
    &CZarvoAssayEngine::CallQuickCleanComplete,
    "QuickClean protocol aborted",
    "*** STATUS: Perform quick clean using well %c%d.",
    "*** STATUS: Perform quick clean using tube T%d.",
    "Quick Clean Completed",
};
const CZarvoTrayProtocol<CZarvoQuickCleanProtocol>::Steps kSteps = {
    &ZarvoBuiltInSteps::QuickCleanTivan96,
    "AssayQuickClean",
    "AssayQuickCleanComplete",
    nullptr,
    false,
};
} // namespace

CZarvoQuickCleanProtocolTivan96::CZarvoQuickCleanProtocolTivan96() : CZarvoTrayProtocol(kForm, kSteps) {}

CZarvoQuickCleanProtocolTivan96::~CZarvoQuickCleanProtocolTivan96() = default;

// After a pump reset the pump-filling steps are skipped: step 1 is followed by the first waste cycle
// (step 4) or, without it, by the cleaning (step 6).
void CZarvoQuickCleanProtocolTivan96::BeforeStep()
{
    if (m_bPumpReset && m_nNextStepIndex == 2)
        m_nNextStepIndex = m_bWasteWithoutPumpReset ? 4 : 6;
}
