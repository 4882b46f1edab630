#include "generations/blue/ZarvoBlueDetectorMaps.h"

#include "drivers/CZarvoInstrumentDriver.h"

namespace ZarvoBlueDetectorMaps
{
void Set(CZarvoInstrumentDriver* driver, std::initializer_list<Entry> pmts, std::initializer_list<Entry> photodiodes)
{
    if (!driver)
        return;
    driver->ClearPMTParamMapping();
    driver->ClearPDParamMapping();
    // The blue drivers' settings read and write a detector's linear parameter; the logarithmic one is
    // the repository's pair of it.
    for (const Entry& e : pmts)
        driver->SetPMTParamNo(e.detector, e.linear);
    for (const Entry& e : photodiodes)
        driver->SetPDParamNo(e.detector, e.linear);
}

int ForwardScatterChannel(CZarvoInstrumentDriver* driver, int withoutDriver)
{
    if (!driver)
        return withoutDriver;
    return driver->GetSupportedNumChannels() == 5 ? 4 : 3;
}
} // namespace ZarvoBlueDetectorMaps
