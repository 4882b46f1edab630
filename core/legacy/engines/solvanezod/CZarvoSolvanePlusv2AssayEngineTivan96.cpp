/*
 * Makes the engine base, which stores PM2, serve an edition that reads PM3. Initialize selects the
 * tubes once the base is up, SetEventParameters then overwrites two slots of each event, and
 * PrepareProtocols lists this edition's own adjustment and sampling.
 */
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"

#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/solvanezod/CZarvoSolvaneZODProtocols.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <new>

namespace ZarvoLegacy
{
namespace
{
// The frame's first channel is PM3 (PM3, PM2, PM1, FSC); its peak and log peak go where the base puts PM2's.
constexpr int kPm3Slot = 4;
// Both slots count from 0 in the edition's parameter table: 4 is PM3Max and 9 is PM3LogMax.
// Reordering that table means changing these numbers too.
constexpr int kPm3LogSlot = 9;
} // namespace

CZarvoSolvanePlusv2AssayEngineTivan96::~CZarvoSolvanePlusv2AssayEngineTivan96() = default;

int CZarvoSolvanePlusv2AssayEngineTivan96::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int base = CZarvoAssayEngine::Initialize(driver))
        return base;
    // Without a run driver the mask is skipped, yet the flag below is still set and the answer is
    // still 0.
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPMTstoUse(5);
    SetPM3InUse(true);
    return 0;
}

void CZarvoSolvanePlusv2AssayEngineTivan96::SetEventParameters(const float* linear, const float* logarithm,
                                                               int channels, float width, float reserved, float time,
                                                               CZarvoEvent* event)
{
    CZarvoAssayEngine::SetEventParameters(linear, logarithm, channels, width, reserved, time, event);
    // A frame too short to hold the PM3 channel keeps the base's values in both slots.
    if (!event || channels <= kPm3Channel)
        return;
    // These writes must follow the base call, which would otherwise put PM2 back.
    event->SetParamValue(kPm3Slot, linear[kPm3Channel]);
    event->SetParamValue(kPm3LogSlot, logarithm[kPm3Channel]);
}

int CZarvoSolvanePlusv2AssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoSolvaneZODAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoSolvaneZODSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}
} // namespace ZarvoLegacy
