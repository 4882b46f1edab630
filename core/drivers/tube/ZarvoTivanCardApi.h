// The entry points of the single-tube instrument's data-acquisition card library, as the card layer
// resolves them by name; the simulated card in sim/card exports the same.
#pragma once

#include <cstdint>

extern "C"
{
    // Called by the card each time a half of the double buffer is full, on the card's own thread.
    typedef void (*ZarvoDAQEventCallback)(int16_t board, int16_t event, uint32_t scans);

    typedef int16_t (*PFN_Init_DA_Brds)(int16_t board, int16_t* deviceCode);
    typedef int16_t (*PFN_AO_Configure)(int16_t board, int16_t channel, int16_t polarity,
                                        int16_t internalReference, double referenceVolts, int16_t updateMode);
    typedef int16_t (*PFN_AI_Configure)(int16_t board, int16_t channel, int16_t inputMode, int16_t inputRange,
                                        int16_t polarity, int16_t driveAIS);
    typedef int16_t (*PFN_AI_VRead)(int16_t board, int16_t channel, int16_t gain, double* volts);
    typedef int16_t (*PFN_AO_VWrite)(int16_t board, int16_t channel, double volts);
    typedef int16_t (*PFN_DAQ_Clear)(int16_t board);
    typedef int16_t (*PFN_DAQ_Config)(int16_t board, int16_t startTrigger, int16_t externalConversion);
    typedef int16_t (*PFN_DAQ_Check)(int16_t board, int16_t* stopped, uint32_t* retrieved);
    typedef int16_t (*PFN_DAQ_Rate)(double rate, int16_t units, int16_t* timebase, uint16_t* sampleInterval);
    typedef int16_t (*PFN_DAQ_DB_Config)(int16_t board, int16_t doubleBuffered);
    // Copies the completed half buffer into samples, at most capacity points; points gives the half's full
    // size, so a half larger than the destination shows as points > capacity without overrunning it.
    typedef int16_t (*PFN_DAQ_DB_Transfer)(int16_t board, int16_t* samples, uint32_t capacity,
                                           uint32_t* points, int16_t* stopped);
    typedef int16_t (*PFN_DIG_Prt_Config)(int16_t board, int16_t port, int16_t latchMode, int16_t direction);
    typedef int16_t (*PFN_ICTR_Reset)(int16_t board, int16_t counter, int16_t outputState);
    typedef int16_t (*PFN_ICTR_Setup)(int16_t board, int16_t counter, int16_t mode, uint16_t count,
                                      int16_t binary);
    typedef int16_t (*PFN_Set_DAQ_Device_Info)(int16_t board, uint32_t infoType, uint32_t infoValue);
    typedef int16_t (*PFN_DIG_In_Port)(int16_t board, int16_t port, int16_t* pattern);
    typedef int16_t (*PFN_DIG_Out_Port)(int16_t board, int16_t port, int16_t pattern);
    typedef int16_t (*PFN_DIG_Out_Line)(int16_t board, int16_t port, int16_t line, int16_t state);
    typedef int16_t (*PFN_DIG_In_Line)(int16_t board, int16_t port, int16_t line, int16_t* state);
    typedef int16_t (*PFN_Config_DAQ_Event_Message)(int16_t board, int16_t mode, const char* channels,
                                                    int16_t event, int32_t trigger0, int32_t trigger1,
                                                    uint32_t skipCount, uint32_t preTriggerScans,
                                                    uint32_t postTriggerScans, void* window, int16_t message,
                                                    ZarvoDAQEventCallback callback);
    typedef int16_t (*PFN_Lab_ISCAN_Start)(int16_t board, int16_t channels, int16_t gain, int16_t* buffer,
                                           uint32_t count, int16_t timebase, uint16_t sampleInterval,
                                           uint16_t scanInterval);
}

namespace ZarvoTivanCard
{
constexpr const char* kLibraryName = "nidaq32";
constexpr int16_t kBoard = 1;
constexpr int16_t kDeviceCodeA = 48;
constexpr int16_t kDeviceCodeB = 201;
constexpr uint32_t kDeviceInfoType = 14000;
constexpr uint32_t kDeviceInfoValue = 19600;
// Config_DAQ_Event_Message modes and the "every N scans" event.
constexpr int16_t kEventAdd = 1;
constexpr int16_t kEventRemove = 2;
constexpr int16_t kEventEveryNScans = 1;
// Digital ports: 0 in, 1 and 2 out.
constexpr int16_t kPortIn = 0;
constexpr int16_t kPortData = 1;
constexpr int16_t kPortSelect = 2;
constexpr int16_t kStrobeLine = 7;
// Every name must resolve, or the library counts as missing.
inline constexpr const char* kEntryPointNames[] = {
    "Init_DA_Brds",    "AO_Configure",   "AI_Configure", "AI_VRead",    "AO_VWrite",
    "DAQ_Clear",       "DAQ_Config",     "DAQ_Check",    "DAQ_Rate",    "DAQ_DB_Config",
    "DAQ_DB_Transfer", "DIG_Prt_Config", "ICTR_Reset",   "ICTR_Setup",  "Set_DAQ_Device_Info",
    "DIG_In_Port",     "DIG_Out_Port",   "DIG_Out_Line", "DIG_In_Line", "Config_DAQ_Event_Message",
    "Lab_ISCAN_Start"};
constexpr int kEntryPointCount = sizeof(kEntryPointNames) / sizeof(kEntryPointNames[0]);
} // namespace ZarvoTivanCard
