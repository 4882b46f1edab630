// The card library's exported entry points and controls, forwarding to the one simulated board.
#include "drivers/tube/ZarvoTivanCardApi.h"
#include "sim/card/CZarvoSimCard.h"
#include "sim/card/ZarvoSimCardControl.h"

#include <algorithm>
#include <cstring>

#define ZARVO_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
CZarvoSimCard& Card()
{
    return CZarvoSimCard::Instance();
}
} // namespace

ZARVO_SIM_EXPORT int16_t Init_DA_Brds(int16_t board, int16_t* deviceCode)
{
    return Card().InitBoards(board, deviceCode);
}

ZARVO_SIM_EXPORT int16_t AO_Configure(int16_t board, int16_t channel, int16_t polarity,
                                      int16_t internalReference, double referenceVolts, int16_t updateMode)
{
    return Card().AOConfigure(board, channel, polarity, internalReference, referenceVolts, updateMode);
}

ZARVO_SIM_EXPORT int16_t AI_Configure(int16_t board, int16_t channel, int16_t inputMode, int16_t inputRange,
                                      int16_t polarity, int16_t driveAIS)
{
    return Card().AIConfigure(board, channel, inputMode, inputRange, polarity, driveAIS);
}

ZARVO_SIM_EXPORT int16_t AI_VRead(int16_t board, int16_t channel, int16_t gain, double* volts)
{
    return Card().AIVRead(board, channel, gain, volts);
}

ZARVO_SIM_EXPORT int16_t AO_VWrite(int16_t board, int16_t channel, double volts)
{
    return Card().AOVWrite(board, channel, volts);
}

ZARVO_SIM_EXPORT int16_t DAQ_Clear(int16_t board)
{
    return Card().DAQClear(board);
}

ZARVO_SIM_EXPORT int16_t DAQ_Config(int16_t board, int16_t startTrigger, int16_t externalConversion)
{
    return Card().DAQConfig(board, startTrigger, externalConversion);
}

ZARVO_SIM_EXPORT int16_t DAQ_Check(int16_t board, int16_t* stopped, uint32_t* retrieved)
{
    return Card().DAQCheck(board, stopped, retrieved);
}

ZARVO_SIM_EXPORT int16_t DAQ_Rate(double rate, int16_t units, int16_t* timebase, uint16_t* sampleInterval)
{
    return Card().DAQRate(rate, units, timebase, sampleInterval);
}

ZARVO_SIM_EXPORT int16_t DAQ_DB_Config(int16_t board, int16_t doubleBuffered)
{
    return Card().DAQDBConfig(board, doubleBuffered);
}

ZARVO_SIM_EXPORT int16_t DAQ_DB_Transfer(int16_t board, int16_t* samples, uint32_t capacity, uint32_t* points,
                                         int16_t* stopped)
{
    return Card().DAQDBTransfer(board, samples, capacity, points, stopped);
}

ZARVO_SIM_EXPORT int16_t DIG_Prt_Config(int16_t board, int16_t port, int16_t latchMode, int16_t direction)
{
    return Card().DIGPrtConfig(board, port, latchMode, direction);
}

ZARVO_SIM_EXPORT int16_t ICTR_Reset(int16_t board, int16_t counter, int16_t outputState)
{
    return Card().ICTRReset(board, counter, outputState);
}

ZARVO_SIM_EXPORT int16_t ICTR_Setup(int16_t board, int16_t counter, int16_t mode, uint16_t count,
                                    int16_t binary)
{
    return Card().ICTRSetup(board, counter, mode, count, binary);
}

ZARVO_SIM_EXPORT int16_t Set_DAQ_Device_Info(int16_t board, uint32_t infoType, uint32_t infoValue)
{
    return Card().SetDeviceInfo(board, infoType, infoValue);
}

ZARVO_SIM_EXPORT int16_t DIG_In_Port(int16_t board, int16_t port, int16_t* pattern)
{
    return Card().DIGInPort(board, port, pattern);
}

ZARVO_SIM_EXPORT int16_t DIG_Out_Port(int16_t board, int16_t port, int16_t pattern)
{
    return Card().DIGOutPort(board, port, pattern);
}

ZARVO_SIM_EXPORT int16_t DIG_Out_Line(int16_t board, int16_t port, int16_t line, int16_t state)
{
    return Card().DIGOutLine(board, port, line, state);
}

ZARVO_SIM_EXPORT int16_t DIG_In_Line(int16_t board, int16_t port, int16_t line, int16_t* state)
{
    return Card().DIGInLine(board, port, line, state);
}

ZARVO_SIM_EXPORT int16_t Config_DAQ_Event_Message(int16_t board, int16_t mode, const char* channels,
                                                  int16_t event, int32_t trigger0, int32_t /*trigger1*/,
                                                  uint32_t /*skipCount*/, uint32_t /*preTriggerScans*/,
                                                  uint32_t /*postTriggerScans*/, void* /*window*/,
                                                  int16_t /*message*/, ZarvoDAQEventCallback callback)
{
    return Card().ConfigEventMessage(board, mode, channels, event, trigger0, callback);
}

ZARVO_SIM_EXPORT int16_t Lab_ISCAN_Start(int16_t board, int16_t channels, int16_t gain, int16_t* buffer,
                                         uint32_t count, int16_t timebase, uint16_t sampleInterval,
                                         uint16_t scanInterval)
{
    return Card().LabISCANStart(board, channels, gain, buffer, count, timebase, sampleInterval, scanInterval);
}

ZARVO_SIM_EXPORT void ZarvoSimCard_Reset(void)
{
    Card().Reset();
}

ZARVO_SIM_EXPORT int ZarvoSimCard_SetFault(const char* name, int on)
{
    return name && Card().SetFault(name, on != 0) ? 0 : -1;
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetDeviceCode(int code)
{
    Card().SetDeviceCode(static_cast<int16_t>(code));
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetSwitch(int index, int on)
{
    Card().SetSwitch(index, on != 0);
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetHomeSensor(int atHome)
{
    Card().SetHomeSensor(atHome != 0);
}

ZARVO_SIM_EXPORT double ZarvoSimCard_GetSyringePosition(void)
{
    return Card().GetSyringePosition();
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetClock(PFN_ZarvoSimCard_InstrumentClock nowMs)
{
    Card().SetClock(nowMs);
}

ZARVO_SIM_EXPORT double ZarvoSimCard_GetDataCeiling(void)
{
    return Card().DataCeilingMs();
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetFirmware(int version)
{
    Card().SetFirmware(static_cast<uint8_t>(version));
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetSupplyVoltage(int channel, double volts)
{
    Card().SetSupplyVoltage(channel, volts);
}

ZARVO_SIM_EXPORT int ZarvoSimCard_GetRegister(int reg)
{
    return Card().GetRegister(reg);
}

ZARVO_SIM_EXPORT double ZarvoSimCard_GetAnalogOutput(int channel)
{
    return Card().GetAnalogOutput(channel);
}

ZARVO_SIM_EXPORT void ZarvoSimCard_GetSettingsMemory(unsigned char* out, int size)
{
    Card().GetSettingsMemory(out, size);
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetSettingsMemory(const unsigned char* in, int size)
{
    Card().SetSettingsMemory(in, size);
}

ZARVO_SIM_EXPORT int ZarvoSimCard_SetSampleSource(const char* path)
{
    return Card().SetSampleSource(path ? QString::fromLocal8Bit(path) : QString(), nullptr) ? 0 : 1;
}

ZARVO_SIM_EXPORT void ZarvoSimCard_SetPacing(int stepped, double speed)
{
    Card().SetPacing(stepped != 0, speed);
}

ZARVO_SIM_EXPORT int ZarvoSimCard_DeliverHalfBuffers(int count, int timeoutMs)
{
    return Card().DeliverHalfBuffers(count, timeoutMs);
}

ZARVO_SIM_EXPORT long ZarvoSimCard_GetCallbackCount(void)
{
    return Card().GetCallbackCount();
}

ZARVO_SIM_EXPORT int ZarvoSimCard_GetCommandLog(char* buffer, int size)
{
    const std::string log = Card().GetCommandLog();
    if (buffer && size > 0)
    {
        const size_t n = std::min(log.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, log.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(std::min<size_t>(log.size(), 0x7FFFFFFF));
}

ZARVO_SIM_EXPORT void ZarvoSimCard_ClearCommandLog(void)
{
    Card().ClearCommandLog();
}
