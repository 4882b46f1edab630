// The instrument, run and load driver functions: each asks the instrument driver behind the handle for
// the part it needs on every call.
#include "exports/ZarvoExports.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/CZarvoRunDriverDetached.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace ZarvoExports;

namespace
{
int32_t Hundredths(float percent)
{
    const double value = std::trunc(static_cast<double>(percent) * 100.0);
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// NaN fails both comparisons of a plain range test, so it is refused explicitly.
bool IsPercent(float value)
{
    return value >= 0.0f && value <= 100.0f;
}

// The drivers write their texts cut or cleared to the size they are given; the host gets a text only
// whole, and its buffer stays as it was otherwise.
bool CopyWhole(const char* text, char* buffer, int32_t size)
{
    const size_t length = strnlen(text, 255);
    if (!buffer || size <= 0 || static_cast<size_t>(size) <= length)
        return false;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return true;
}

// A laser line the instrument has; the drivers would otherwise read another line's state for it.
bool IsLaserLine(ZarvoHandle driver, int32_t line)
{
    CZarvoRunDriver* run = RunDriver(driver);
    return run && line >= 0 && line < run->GetNumLaserLines();
}

// The driver's answer, or -1 when the handle has no driver of that kind.
template <typename D, typename M, typename... A> int32_t Forward(D* target, M method, A... args)
{
    return target ? std::invoke(method, target, args...) : -1;
}

// A value the run driver hands back through a reference: its status, the value copied out when asked for.
template <typename V, typename Out, typename T> int32_t GetValue(ZarvoHandle driver, Out* out, T operation)
{
    CZarvoRunDriver* run = RunDriver(driver);
    if (!run)
        return -1;
    V value{};
    const int status = operation(run, value);
    if (out)
        *out = value;
    return status;
}

// The value itself is the answer, so the driver's status is not passed on; -1 without a run driver.
float FloatValue(ZarvoHandle driver, int (CZarvoRunDriver::*get)(float&))
{
    CZarvoRunDriver* run = RunDriver(driver);
    if (!run)
        return -1.0f;
    float value = 0.0f;
    (run->*get)(value);
    return value;
}

// A percentage outside 0 to 100 never reaches the driver.
int32_t SetPercent(ZarvoHandle driver, float percent, int (CZarvoRunDriver::*set)(float))
{
    CZarvoRunDriver* run = RunDriver(driver);
    if (!run || !IsPercent(percent))
        return -1;
    (run->*set)(percent);
    return 0;
}
} // namespace

extern "C"
{
    ZARVO_EXPORT void ZarvoInstrumentDriverTivan_GetInstrumentName(ZarvoHandle driver, char* buffer,
                                                                   int32_t size)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument || !buffer || size <= 0)
            return;
        char name[256] = {};
        instrument->GetInstrumentName(name, static_cast<int>(sizeof name));
        CopyWhole(name, buffer, size);
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_GetFirmwareVersion(ZarvoHandle driver, char* buffer,
                                                                       int32_t size)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument || !buffer || size <= 0)
            return -1;
        char version[256] = {};
        const int status = instrument->GetFirmwareVersion(version, static_cast<int>(sizeof version));
        if (status != 0)
            return status;
        return CopyWhole(version, buffer, size) ? 0 : -1;
    }

    ZARVO_EXPORT bool ZarvoInstrumentDriverTivan_CanConnect(ZarvoHandle driver)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        return instrument && instrument->CanConnect();
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_Connect(ZarvoHandle driver)
    {
        return Forward(Driver(driver), &CZarvoInstrumentDriver::Connect);
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_Disconnect(ZarvoHandle driver)
    {
        return Forward(Driver(driver), &CZarvoInstrumentDriver::Disconnect);
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_Initialize(ZarvoHandle driver)
    {
        return Forward(Driver(driver), &CZarvoInstrumentDriver::Initialize);
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_Shutdown(ZarvoHandle driver)
    {
        return Forward(Driver(driver), &CZarvoInstrumentDriver::Shutdown);
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_RetrieveNextPersistentSettingsPacket(ZarvoHandle driver,
                                                                                         char* buffer,
                                                                                         int32_t size,
                                                                                         int32_t* count)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument || !buffer || size < 0)
            return -1;
        long length = 0;
        const int status = instrument->RetrieveNextPersistentSettingsPacket(buffer, size, length);
        if (count)
            *count = static_cast<int32_t>(length);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan96_RegisterDeviceNotification(ZarvoHandle driver,
                                                                                 int32_t windowHandle)
    {
        return Forward(Driver(driver), &CZarvoInstrumentDriver::RegisterDvcNotification, windowHandle);
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriver_GetSerialNumber(ZarvoHandle driver, char* buffer, int32_t size)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument)
            return -1;
        QString serial;
        if (instrument->GetSerialNumber(serial) != 0)
            return -1;
        if (!CopyOut(serial, buffer, size))
            return -1;
        return static_cast<int32_t>(serial.toLatin1().size());
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriver_ReadTrayLocation(ZarvoHandle driver, int32_t* row,
                                                                int32_t* column, char* status)
    {
        CZarvoLoadDriver* load = LoadDriver(driver);
        if (!load)
            return -1;
        int r = 0;
        int c = 0;
        char s = 0;
        const int result = load->GetTrayLocation(r, c, s);
        if (row)
            *row = r;
        if (column)
            *column = c;
        if (status)
            *status = s;
        return result;
    }

    ZARVO_EXPORT bool ZarvoInstrumentDriver_IsConnectedToVimo2Instrument(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = RunDriver(driver);
        return run && run->IsConnectedToVimo2Instrument();
    }

    ZARVO_EXPORT void ZarvoInstrumentDriver_SetNumChannelsSupported(ZarvoHandle driver, int32_t channels)
    {
        if (CZarvoRunDriver* run = RunDriver(driver))
            run->SetSupportedNumChannels(channels);
    }

    ZARVO_EXPORT void ZarvoInstrumentDriver_SetSideScatterState(ZarvoHandle driver, bool on)
    {
        if (CZarvoRunDriver* run = RunDriver(driver))
            run->SetSideScatterState(on);
    }

    ZARVO_EXPORT bool ZarvoInstrumentDriver_CanUseThisRAWFile(ZarvoHandle driver, const char* path)
    {
        auto* simulated = dynamic_cast<CZarvoRunDriverDetached*>(RunDriver(driver));
        if (!simulated)
            return false;
        QString file = FromC(path);
        return simulated->CanUseThisRAWFile(file);
    }

    ZARVO_EXPORT void ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(ZarvoHandle driver, bool on)
    {
        if (auto* simulated = dynamic_cast<CZarvoRunDriverDetached*>(RunDriver(driver)))
            simulated->EnableRAWDataFileSelection(on);
    }

    // ---- run driver
    // ----------------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetLaserLineState(ZarvoHandle driver, int32_t line,
                                                                     bool* on)
    {
        if (!IsLaserLine(driver, line))
            return -1;
        return GetValue<bool>(
            driver, on, [line](CZarvoRunDriver* run, bool& v) { return run->GetLaserLineState(line, v); });
    }

    // Forwarded: answering 0 without switching the laser would tell the host a change happened that did not.
    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_SetLaserLineState(ZarvoHandle driver, int32_t line,
                                                                     bool on)
    {
        if (!IsLaserLine(driver, line))
            return -1;
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetLaserLineState, line, on);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetPDGain(ZarvoHandle driver, int32_t photodiode,
                                                             int32_t* gain)
    {
        return GetValue<int>(driver, gain,
                             [photodiode](CZarvoRunDriver* run, int& v)
                             { return run->GetPDGain(photodiode, v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_SetPDGain(ZarvoHandle driver, int32_t photodiode,
                                                             int32_t gain)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetPDGain, photodiode, gain);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetPMHighVoltage(ZarvoHandle driver,
                                                                    int32_t photomultiplier, int32_t* value)
    {
        return GetValue<int>(driver, value,
                             [photomultiplier](CZarvoRunDriver* run, int& v)
                             { return run->GetPMHighVoltage(photomultiplier, v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_SetPMHighVoltage(ZarvoHandle driver,
                                                                    int32_t photomultiplier, int32_t value)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetPMHighVoltage, photomultiplier, value);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetMeasuredPMHighVoltage(ZarvoHandle driver,
                                                                            int32_t photomultiplier,
                                                                            int32_t* value)
    {
        return GetValue<int>(driver, value,
                             [photomultiplier](CZarvoRunDriver* run, int& v)
                             { return run->GetMeasuredPMHighVoltage(photomultiplier, v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetFlowRate(ZarvoHandle driver, int32_t* rate)
    {
        return GetValue<int>(driver, rate, [](CZarvoRunDriver* run, int& v) { return run->GetFlowRate(v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_SetFlowRate(ZarvoHandle driver, int32_t rate)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetFlowRate, rate);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_StartCapillaryRun(ZarvoHandle driver)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::StartCapillaryRun);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_StartBackFlush(ZarvoHandle driver)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::StartBackFlush);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_StartWaste(ZarvoHandle driver)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::StartWaste);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_StartReset(ZarvoHandle driver)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::StartReset);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_Abort(ZarvoHandle driver)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::Abort);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_GetRawDataRate(ZarvoHandle driver)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::GetRawDataRate);
    }

    ZARVO_EXPORT void ZarvoRunDriverDriverTivan_SetRawDataRate(ZarvoHandle driver, int32_t rate)
    {
        if (CZarvoRunDriver* run = RunDriver(driver))
            run->SetRawDataRate(rate);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetStatus(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = RunDriver(driver);
        if (!run)
            return -1;
        long status = 0;
        run->GetStatus(status);
        return static_cast<int32_t>(status);
    }

    ZARVO_EXPORT float ZarvoRunDriver_GetMotorPosition(ZarvoHandle driver)
    {
        return FloatValue(driver, &CZarvoRunDriver::GetMotorPosition);
    }

    ZARVO_EXPORT float ZarvoRunDriver_GetMotorActualSpeed(ZarvoHandle driver)
    {
        return FloatValue(driver, &CZarvoRunDriver::GetMotorActualSpeed);
    }

    ZARVO_EXPORT float ZarvoRunDriver_GetFlowConstant(ZarvoHandle driver)
    {
        return FloatValue(driver, &CZarvoRunDriver::GetFlowConstant);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetMotorHalfStepStatus(ZarvoHandle driver)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::GetMotorHalfStepStatus);
    }

    ZARVO_EXPORT bool ZarvoRunDriver_IsMotorAtEOS(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = RunDriver(driver);
        return run && run->IsMotorAtHomeEOS();
    }

    ZARVO_EXPORT bool ZarvoRunDriver_IsMotorAtWaste(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = RunDriver(driver);
        return run && run->IsMotorAtWasteEOS();
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_SetLEDState(ZarvoHandle driver, uint8_t led, int32_t state)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetLEDState, led, state);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetSwitchStatus(ZarvoHandle driver, uint8_t switchNumber)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::GetSwitchStatus, switchNumber);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetWaterValveStatus(ZarvoHandle driver, bool* open)
    {
        return GetValue<bool>(driver, open,
                              [](CZarvoRunDriver* run, bool& v) { return run->GetWaterValveStatus(v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_SetWaterValveStatus(ZarvoHandle driver, bool open)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetWaterValveStatus, open);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetIntakeValveStatus(ZarvoHandle driver, bool* open)
    {
        return GetValue<bool>(driver, open,
                              [](CZarvoRunDriver* run, bool& v) { return run->GetIntakeValveStatus(v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_SetIntakeValveStatus(ZarvoHandle driver, bool open)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetIntakeValveStatus, open);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetPMGain(ZarvoHandle driver, int32_t photomultiplier, int32_t* gain)
    {
        return GetValue<int>(driver, gain,
                             [photomultiplier](CZarvoRunDriver* run, int& v)
                             { return run->GetPMGain(photomultiplier, v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_SetPMGain(ZarvoHandle driver, int32_t photomultiplier, int32_t gain)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetPMGain, photomultiplier, gain);
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_GetPMGainVoltageEquivalent(ZarvoHandle driver,
                                                                   int32_t photomultiplier, int32_t* value)
    {
        return GetValue<int>(driver, value,
                             [photomultiplier](CZarvoRunDriver* run, int& v)
                             { return run->GetPMGainVoltageEquivalent(photomultiplier, v); });
    }

    ZARVO_EXPORT int32_t ZarvoRunDriver_SetPMGainVoltageEquivalent(ZarvoHandle driver,
                                                                   int32_t photomultiplier, int32_t value)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetPMGainVoltageEquivalent, photomultiplier,
                       value);
    }

    ZARVO_EXPORT void ZarvoRunDriver_StartAutoLoaderTimer(ZarvoHandle driver, bool on)
    {
        if (CZarvoRunDriver* run = RunDriver(driver))
            run->StartAutoLoaderTimer(on);
    }

    ZARVO_EXPORT int32_t ZarvoTivan96_SetPMSupplyStatus(ZarvoHandle driver, bool on)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetPMParameterState, 0, on);
    }

    ZARVO_EXPORT bool ZarvoTivan96_GetPMSupplyStatus(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = RunDriver(driver);
        if (!run)
            return false;
        bool on = true;
        run->GetPMParameterState(0, on);
        return on;
    }

    ZARVO_EXPORT int32_t ZarvoTivan96_SetMicrosteppingStatus(ZarvoHandle driver, bool on)
    {
        return Forward(RunDriver(driver), &CZarvoRunDriver::SetMicrosteppingStatus, on);
    }

    ZARVO_EXPORT int32_t ZarvoTivan96_SetCompensationPM1(ZarvoHandle driver, float percent)
    {
        return SetPercent(driver, percent, &CZarvoRunDriver::SetCompensationPM1);
    }

    ZARVO_EXPORT int32_t ZarvoTivan96_SetCompensationPM3(ZarvoHandle driver, float percent)
    {
        return SetPercent(driver, percent, &CZarvoRunDriver::SetCompensationPM3);
    }

    ZARVO_EXPORT int32_t ZarvoTivan96_GetCompensationPM1(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = RunDriver(driver);
        return run ? Hundredths(run->GetCompensationPM1()) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoTivan96_GetCompensationPM3(ZarvoHandle driver)
    {
        CZarvoRunDriver* run = RunDriver(driver);
        return run ? Hundredths(run->GetCompensationPM3()) : -1;
    }

    // ---- load driver: the single-tube instrument has none, and its handle gets -1 (false)
    // ---------------------

    ZARVO_EXPORT int32_t ZarvoLoadDriver_LoadEjectTray(ZarvoHandle driver, bool load)
    {
        CZarvoLoadDriver* loader = LoadDriver(driver);
        if (!loader)
            return -1;
        return load ? loader->HomeTray() : loader->EjectTray();
    }

    ZARVO_EXPORT bool ZarvoLoadDriver_IsTrayMoving(ZarvoHandle driver)
    {
        CZarvoLoadDriver* loader = LoadDriver(driver);
        return loader && loader->IsTrayMoving();
    }

    // Rows 1 to 8 with columns 1 to 12 are wells, row 0 the tube rack with the column as tube number; any
    // other place is refused with 6 before the loader sees it.
    ZARVO_EXPORT int32_t ZarvoLoadDriver_ParkCapillary(ZarvoHandle driver, int32_t row, int32_t column)
    {
        CZarvoLoadDriver* loader = LoadDriver(driver);
        if (!loader)
            return -1;
        if (!loader->CanPerformParking())
            return 4;
        if (row > 0)
        {
            if (row > 8 || column < 1 || column > 12)
                return 6;
            return loader->PlaceCapillaryInWell(0, 12 * row + column - 13);
        }
        if (row < 0 || column < 1)
            return 6;
        return loader->PlaceCapillaryInTube(column);
    }
}
