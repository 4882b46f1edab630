/*
 * Supplies the operations in which the first plate edition differs from the shared template:
 * events go to the engine base unchanged, and the protocol list puts the MultiDrevane adjustment
 * and sampling between the sequencer and the cleaning protocols.
 */
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"

#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneProtocols.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <new>

namespace ZarvoLegacy
{
CZarvoSolvanePlusAssayEngineTivan96::~CZarvoSolvanePlusAssayEngineTivan96() = default;

void CZarvoSolvanePlusAssayEngineTivan96::SetEventParameters(const float* linear, const float* logarithm, int channels,
                                                             float width, float reserved, float time,
                                                             CZarvoEvent* event)
{
    CZarvoAssayEngine::SetEventParameters(linear, logarithm, channels, width, reserved, time, event);
}

int CZarvoSolvanePlusAssayEngineTivan96::PrepareProtocols()
{
    // With std::nothrow a failed allocation puts a null in the list instead of throwing, so the
    // failure can travel back as the return code, which is passed on as it is. The second edition
    // fills the same six places in the same order.
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoMultiDrevaneAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoMultiDrevaneSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}
} // namespace ZarvoLegacy
