/*
 * Narrows the core tube driver to photodiode 0 and PMTs 0 and 1, and supplies its watchdog steps.
 * Calls for another channel return 1 without reaching the core, except that the photodiode gain
 * ignores its channel. The watchdog shares a skip flag in the library context: a set flag costs
 * one tick, and the other ticks check the acquisition and restart it.
 */
#include "generations/early/CZarvoRunDriverTivanEarly.h"

#include "base/ZarvoLibrary.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "drivers/tube/ZarvoTivanHardware.h"

#include <algorithm>

namespace
{
bool IsPMT(int channel)
{
    return channel == 0 || channel == 1;
}
} // namespace

int CZarvoRunDriverTivanEarly::GetPDParameterState(int channel, bool& on)
{
    if (channel != 0)
    {
        // Cleared so that a caller ignoring the result still reads a defined state; the PMT
        // getters do likewise.
        on = false;
        return 1;
    }
    return CZarvoRunDriverTivan::GetPDParameterState(channel, on);
}

int CZarvoRunDriverTivanEarly::SetPDParameterState(int channel, bool on)
{
    return channel != 0 ? 1 : CZarvoRunDriverTivan::SetPDParameterState(channel, on);
}

int CZarvoRunDriverTivanEarly::SetPDGain(int /*channel*/, int gain)
{
    if (!TivanIsCardPresent())
        return 1;
    // Out-of-range gains are moved to the nearest limit, not refused: 0 becomes 1 and 9 becomes 6.
    TivanSetPD0Gain(std::clamp(gain, 1, 6));
    return 0;
}

int CZarvoRunDriverTivanEarly::GetPMParameterState(int channel, bool& supplyOn)
{
    if (!IsPMT(channel))
    {
        supplyOn = false;
        return 1;
    }
    return CZarvoRunDriverTivan::GetPMParameterState(channel, supplyOn);
}

int CZarvoRunDriverTivanEarly::SetPMParameterState(int channel, bool supplyOn)
{
    return IsPMT(channel) ? CZarvoRunDriverTivan::SetPMParameterState(channel, supplyOn) : 1;
}

int CZarvoRunDriverTivanEarly::GetPMHighVoltage(int channel, int& setting)
{
    if (!IsPMT(channel))
    {
        setting = 0;
        return 1;
    }
    return CZarvoRunDriverTivan::GetPMHighVoltage(channel, setting);
}

int CZarvoRunDriverTivanEarly::GetMeasuredPMHighVoltage(int channel, int& voltage)
{
    if (!IsPMT(channel))
    {
        voltage = 0;
        return 1;
    }
    return CZarvoRunDriverTivan::GetMeasuredPMHighVoltage(channel, voltage);
}

void CZarvoRunDriverTivanEarly::WatchdogStarted()
{
    // Makes the first tick after the start pass without a check.
    CZarvoLibraryContext::Instance().SetTubeStatusSkip(true);
}

void CZarvoRunDriverTivanEarly::WatchdogTick()
{
    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    if (library.GetTubeStatusSkip())
    {
        library.SetTubeStatusSkip(false);
        return;
    }
    // A transfer the card's thread stopped is still reported, as the core's step does.
    CheckAcquisitionFault();
    TivanCheckAcquisition();
    // A null or different driver fails the casts, and the restart is then left out. The run driver
    // restarted is the remembered tube's, not necessarily this object.
    auto* tube = dynamic_cast<CZarvoInstrumentDriverTivan*>(library.GetRememberedDriver());
    if (auto* run = tube ? dynamic_cast<CZarvoRunDriverTivan*>(tube->GetRunDriver()) : nullptr)
        run->RestartAcquisition();
    // Drops a skip set during the calls above, so the next tick checks again.
    library.SetTubeStatusSkip(false);
}
