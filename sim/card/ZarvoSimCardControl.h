// The simulated card's controls for tests and the probe: fault switches, instrument inputs, pacing,
// sample source and the command log. Resolved by name from the simulated card library.
#pragma once

#include <cstdint>

extern "C"
{
    typedef void (*PFN_ZarvoSimCard_Reset)(void);
    // The card's faults by their shared names (sim/common/ZarvoSimFault.h; any case, blank or hyphen):
    // "power-off", "stalled-callback" (no call-backs until the acquisition is started again),
    // "oversize-transfer", "eeprom-busy", "eeprom-write-protect", "high-voltage-interface". 0, or -1 for a
    // name the card does not know.
    typedef int (*PFN_ZarvoSimCard_SetFault)(const char* name, int on);
    typedef void (*PFN_ZarvoSimCard_SetDeviceCode)(int code);
    typedef void (*PFN_ZarvoSimCard_SetSwitch)(int index, int on);
    // The syringe on its home (waste-end) switch, or at mid-travel. At power-on it stands at mid-travel and
    // moves only while its motor clock runs, in the card's instrument time.
    typedef void (*PFN_ZarvoSimCard_SetHomeSensor)(int atHome);
    // Motor steps from the home switch (0 to 1000).
    typedef double (*PFN_ZarvoSimCard_GetSyringePosition)(void);
    // Instrument milliseconds from the host's clock; null gives the card its own (real time times the
    // pacing speed). A reset gives it back its own.
    typedef long long (*PFN_ZarvoSimCard_InstrumentClock)(void);
    typedef void (*PFN_ZarvoSimCard_SetClock)(PFN_ZarvoSimCard_InstrumentClock nowMs);
    // While a scan runs on the host's clock, the instrument ms at which its next half-buffer is due: the
    // host's clock must not pass it before that half is called back. Below 0 at other times.
    typedef double (*PFN_ZarvoSimCard_GetDataCeiling)(void);
    typedef void (*PFN_ZarvoSimCard_SetFirmware)(int version);
    // Multiplexer channel 12 to 15's supply monitor reads volts; below 0: its own value again.
    typedef void (*PFN_ZarvoSimCard_SetSupplyVoltage)(int channel, double volts);
    typedef int (*PFN_ZarvoSimCard_GetRegister)(int reg);
    typedef double (*PFN_ZarvoSimCard_GetAnalogOutput)(int channel);
    typedef void (*PFN_ZarvoSimCard_GetSettingsMemory)(unsigned char* out, int size);
    typedef void (*PFN_ZarvoSimCard_SetSettingsMemory)(const unsigned char* in, int size);
    // A ".RAW" recording of four channels, or null/empty for the generator; 0, or 1 with nothing changed.
    typedef int (*PFN_ZarvoSimCard_SetSampleSource)(const char* path);
    typedef void (*PFN_ZarvoSimCard_SetPacing)(int stepped, double speed);
    typedef int (*PFN_ZarvoSimCard_DeliverHalfBuffers)(int count, int timeoutMs);
    typedef long (*PFN_ZarvoSimCard_GetCallbackCount)(void);
    // The log's length; as much as fits is copied, terminated.
    typedef int (*PFN_ZarvoSimCard_GetCommandLog)(char* buffer, int size);
    typedef void (*PFN_ZarvoSimCard_ClearCommandLog)(void);
}
