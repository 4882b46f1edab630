#include "drivers/CZarvoInstrumentDriver.h"

#include "drivers/CZarvoRunDriver.h"

CZarvoInstrumentDriver::CZarvoInstrumentDriver() = default;
CZarvoInstrumentDriver::~CZarvoInstrumentDriver() = default;

int CZarvoInstrumentDriver::GetSupportedNumChannels()
{
    // Without a run driver there is no instrument to ask: no channels rather than a crash.
    CZarvoRunDriver* run = GetRunDriver();
    return run ? run->GetSupportedNumChannels() : 0;
}
