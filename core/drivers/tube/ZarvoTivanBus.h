// What every generation's single-tube layer does the same way over the card's entry points: binding them,
// the register bus (address on port 2, data out on port 1, data in on port 0, the idle address 6, the
// strobe on port 2 line 7), the settings memory's serial exchange and its CRC, and the scan-rate rule.
// The callers keep their own state; these routines keep none.
#pragma once

#include "drivers/tube/ZarvoTivanCardApi.h"
#include "platform/ZarvoExport.h"

class IZarvoCardLibrary;

struct ZarvoTivanCardEntries
{
    PFN_Init_DA_Brds Init_DA_Brds = nullptr;
    PFN_AO_Configure AO_Configure = nullptr;
    PFN_AI_Configure AI_Configure = nullptr;
    PFN_AI_VRead AI_VRead = nullptr;
    PFN_AO_VWrite AO_VWrite = nullptr;
    PFN_DAQ_Clear DAQ_Clear = nullptr;
    PFN_DAQ_Config DAQ_Config = nullptr;
    PFN_DAQ_Check DAQ_Check = nullptr;
    PFN_DAQ_Rate DAQ_Rate = nullptr;
    PFN_DAQ_DB_Config DAQ_DB_Config = nullptr;
    PFN_DAQ_DB_Transfer DAQ_DB_Transfer = nullptr;
    PFN_DIG_Prt_Config DIG_Prt_Config = nullptr;
    PFN_ICTR_Reset ICTR_Reset = nullptr;
    PFN_ICTR_Setup ICTR_Setup = nullptr;
    PFN_Set_DAQ_Device_Info Set_DAQ_Device_Info = nullptr;
    PFN_DIG_In_Port DIG_In_Port = nullptr;
    PFN_DIG_Out_Port DIG_Out_Port = nullptr;
    PFN_DIG_Out_Line DIG_Out_Line = nullptr;
    PFN_DIG_In_Line DIG_In_Line = nullptr;
    PFN_Config_DAQ_Event_Message Config_DAQ_Event_Message = nullptr;
    PFN_Lab_ISCAN_Start Lab_ISCAN_Start = nullptr;
};

namespace ZarvoTivanBus
{
constexpr int kSettingsSize = 512;

// Every entry point resolved, or false with entries left empty.
ZARVO_EXPORT bool Bind(IZarvoCardLibrary& library, ZarvoTivanCardEntries& entries);

// The register bus; the caller makes sure the entries are bound.
ZARVO_EXPORT void Strobe(const ZarvoTivanCardEntries& api);
ZARVO_EXPORT unsigned char ReadRegister(const ZarvoTivanCardEntries& api, int reg);
// The register's read-back.
ZARVO_EXPORT unsigned char WriteRegister(const ZarvoTivanCardEntries& api, int reg, unsigned char value);
ZARVO_EXPORT bool ReadRegisterBit(const ZarvoTivanCardEntries& api, int reg, int bit);
// Whether the bit reads back set.
ZARVO_EXPORT bool WriteRegisterBit(const ZarvoTivanCardEntries& api, int reg, int bit, bool state);

// The settings memory: the 512 bytes clocked in; the write-enable command (true when the memory's
// line 7 then shows writes enabled); one write of a byte with its wait for ready (true when ready came
// within 100 ms on the project clock); the write-disable command.
ZARVO_EXPORT void ReadSettings(const ZarvoTivanCardEntries& api, unsigned char* buffer);
ZARVO_EXPORT bool EnableSettingsWrite(const ZarvoTivanCardEntries& api);
ZARVO_EXPORT bool WaitSettingsReady(const ZarvoTivanCardEntries& api);
ZARVO_EXPORT bool WriteSettingsByteOnce(const ZarvoTivanCardEntries& api, int address, unsigned char value);
ZARVO_EXPORT void DisableSettingsWrite(const ZarvoTivanCardEntries& api);
constexpr int kSettingsWriteTries = 3;

// The CRC-16 (0x1021, start 0) table-driven over the 512 bytes with bytes 510-511 taken as 0: the CRC of
// bytes 0-509. Zeroes bytes 510-511.
ZARVO_EXPORT unsigned SettingsImageCrc(unsigned char* buffer);
// True, the block as it was, when bytes 510-511 hold its CRC; false with those two bytes 0.
ZARVO_EXPORT bool AcceptSettingsCrc(unsigned char* buffer);

// The rate the card really scans for rate per channel over channels: DAQ_Rate's timebase t and interval
// s give floor(10^(7 - t) / (channels x s)); 0 for no rate, a failing DAQ_Rate or no interval.
ZARVO_EXPORT int ActualScanRate(const ZarvoTivanCardEntries& api, int channels, long rate);
} // namespace ZarvoTivanBus
