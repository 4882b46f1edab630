// A legacy instrument: it names the instrument, owns its run driver (and, on the plate instrument, its
// loader), connects and initialises both in a fixed order, and transfers firmware and persistent settings.
#pragma once

#include "platform/ZarvoExport.h"

#include <functional>
#include <string>

namespace ZarvoLegacy
{
class CZarvoCSVFile;
class CZarvoFCSFile;
class CZarvoLoadDriver;
class CZarvoRunDriver;

class ZARVO_EXPORT CZarvoInstrumentDriver
{
public:
    // The answer of a transfer the instrument does not support.
    static constexpr int kNotSupported = 4;

    CZarvoInstrumentDriver() = default;
    virtual ~CZarvoInstrumentDriver() = default;
    CZarvoInstrumentDriver(const CZarvoInstrumentDriver&) = delete;
    CZarvoInstrumentDriver& operator=(const CZarvoInstrumentDriver&) = delete;

    // Texts into a caller's buffer of size bytes: 0 when the text fits with its terminator, else 1 and "".
    virtual int GetInstrumentName(char* text, int size) = 0;
    virtual int GetFirmwareVersion(char* text, int size) = 0;
    virtual int GetSerialNumber(std::string& serial) = 0;
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;
    virtual CZarvoRunDriver* GetRunDriver() = 0;
    virtual CZarvoLoadDriver* GetLoadDriver() = 0;
    virtual bool CanDownloadFirmware() = 0;
    virtual int GetMaxFirmwarePacketSize() = 0;
    virtual int BeginFirmwareDownload() = 0;
    virtual int SendNextFirmwarePacket(const void* data, int size) = 0;
    virtual int EndFirmwareDownload() = 0;
    virtual bool HasPersistentSettings() = 0;
    virtual int GetMaxPersistentSettingsPacketSize() = 0;
    virtual int BeginPersistentSettingsDownload() = 0;
    virtual int RetrieveNextPersistentSettingsPacket(void* buffer, int size, int& count) = 0;
    virtual int EndPersistentSettingsDownload() = 0;
    virtual int BeginPersistentSettingsUpload() = 0;
    virtual int SendNextPersistentSettingsPacket(const void* data, int size) = 0;
    virtual int EndPersistentSettingsUpload() = 0;
    virtual int RegisterDvcNotification(void* window) = 0;

    // ---- Detector settings in the FCS data set (CZarvoInstrumentDriverFCS.cpp) ----
    // The detached and plate form: "$P1G", the voltages of the PMTs in use, "$TIMESTEP"; a value outside
    // the run driver's range (gain 1-6, 300-950 V in Zarvo30; gain 1-8, 5-5000 V, converter codes 0-1023, in
    // the 2.5 builds; a rate up to its maximum) is logged and not applied. 1 without a file, else 0.
    virtual int ReadSettingsFCS(CZarvoFCSFile* file) { return ReadSettingsInForm(file, FormOfBuild()); }
    // The gain, voltage, serial, time-step and start-time blocks behind the TEXT, written at once; a file
    // error cuts the file back to its length before. 1 without a file or on a file error.
    virtual int WriteSettingsFCS(CZarvoFCSFile* file) { return WriteSettingsInForm(file, FormOfBuild()); }
    virtual int WriteSettingsCSV(CZarvoCSVFile* /*file*/) { return 0; }
    // Where the settings' warnings go (the engine's log); none by default.
    void SetSettingsLog(std::function<void(int, const std::string&)> log) { m_SettingsLog = std::move(log); }

protected:
    // Where an instrument keeps its detector settings in a data set; the default is the detached and plate
    // form.
    struct SettingsForm
    {
        // The photodiode whose gain is "$P1G".
        int gainIndex = 0;
        // A whole gain outside 1-6 is limited to the range (the single tube), else it is refused.
        bool limitGain = false;
        const char* secondGain = "0";
        // PMT i of the mask at "$P4V" (i 0) or "$P%dV" (i + 6); otherwise PMTs 0 and 1 at "$P4V" and "$P7V"
        // whatever the mask.
        bool voltagesByMask = true;
        // What a data set may set.
        int maxGain = 6;
        int minVolts = 300;
        int maxVolts = 950;
    };
    // The detached and plate form of the build loaded.
    static SettingsForm FormOfBuild();
    int ReadSettingsInForm(CZarvoFCSFile* file, const SettingsForm& form);
    int WriteSettingsInForm(CZarvoFCSFile* file, const SettingsForm& form);
    // "$CYTSN" of a data set read: only the detached driver takes it.
    virtual void TakeSerialNumber(const std::string& /*serial*/) {}
    void SettingsWarning(const std::string& text) const
    {
        if (m_SettingsLog)
            m_SettingsLog(4, text);
    }

private:
    std::function<void(int, const std::string&)> m_SettingsLog;

protected:
    // text into buffer when it fits with its terminator (0), else an empty buffer (1).
    static int CopyText(const char* text, char* buffer, int size);
};
} // namespace ZarvoLegacy
