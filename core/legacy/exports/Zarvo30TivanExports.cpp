// The single-tube instrument's rows of Zarvo30.tbl. A handle is checked against the live drivers on every
// call; a handle of another instrument reaches its run driver through the same operations.
#include "Zarvo30.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/drivers/tivan/CZarvoInstrumentDriverTivan.h"

using ZarvoLegacy::CZarvoInstrumentDriverTivan;
using ZarvoLegacy::CZarvoLegacyInstance;
using ZarvoLegacy::CZarvoRunDriver;
using LegacyDriver = ZarvoLegacy::CZarvoInstrumentDriver;

namespace
{
CZarvoRunDriver* FindRun(ZarvoHandle handle)
{
    auto* driver = static_cast<LegacyDriver*>(
        CZarvoHandleRegistry::Instance().Find(handle, CZarvoHandleRegistry::Kind::Driver));
    return driver ? driver->GetRunDriver() : nullptr;
}
} // namespace

extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoInstrumentDriverTivan(void)
    {
        CZarvoLegacyInstance& instance = CZarvoLegacyInstance::Instance();
        if (!instance.ClaimForDriver())
            return 0;
        auto* driver = new CZarvoInstrumentDriverTivan;
        return instance.AddDriver(static_cast<LegacyDriver*>(driver),
                                  [](void* object) { delete static_cast<LegacyDriver*>(object); });
    }

    ZARVO_EXPORT void ZarvoInstrumentDriver_SetNumChannelsSupported(ZarvoHandle, int32_t) {}

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_SetFlowRate(ZarvoHandle driver, int32_t rate)
    {
        CZarvoRunDriver* run = FindRun(driver);
        return run ? run->SetFlowRate(rate) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_StartCapillaryRun(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = FindRun(driver);
        return run ? run->StartCapillaryRun() : -1;
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_SetPMHighVoltage(ZarvoHandle driver,
                                                                    int32_t photomultiplier, int32_t value)
    {
        CZarvoRunDriver* run = FindRun(driver);
        return run ? run->SetPMHighVoltage(photomultiplier, value) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetPMHighVoltage(ZarvoHandle driver,
                                                                    int32_t photomultiplier, int32_t* value)
    {
        CZarvoRunDriver* run = FindRun(driver);
        if (!run || !value)
            return -1;
        int volts = 0;
        const int result = run->GetPMHighVoltage(photomultiplier, volts);
        *value = volts;
        return result;
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_SetLaserLineState(ZarvoHandle driver, int32_t line,
                                                                     bool on)
    {
        CZarvoRunDriver* run = FindRun(driver);
        return run ? run->SetLaserLineState(line, on) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetPDGain(ZarvoHandle driver, int32_t photodiode,
                                                             int32_t* gain)
    {
        CZarvoRunDriver* run = FindRun(driver);
        if (!run || !gain)
            return -1;
        int value = 0;
        const int result = run->GetPDGain(photodiode, value);
        *gain = value;
        return result;
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetIntakeValveStatus(ZarvoHandle driver, bool* open)
    {
        CZarvoRunDriver* run = FindRun(driver);
        if (!run || !open)
            return -1;
        bool state = false;
        const int result = run->GetValveStatus(state);
        *open = state;
        return result;
    }
}
