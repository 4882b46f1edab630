// The legacy worklist: the general settings of a plate or tube run and the tray it runs, read from a
// binary worklist file (".zwl").
#pragma once

#include "legacy/worklist/CZarvoTray.h"

#include <memory>
#include <string>

namespace ZarvoLegacy
{
// Holds the run settings and owns the tray. The setters store any value unchecked and return 0;
// the ranges are tested only while a file is read. It does no locking of its own.
class CZarvoWorklist
{
public:
    enum ZarvoAcquisitionOrder
    {
        ZarvoByRow = 0,
        ZarvoByColumn = 1
    };
    // Capillary wash and mixing times are indices 0 to 9.
    using ZarvoCapillaryWashTime = int;
    using ZarvoMixTime = int;
    // GetOperationAfterClog returns only the last three of these, since none is reported as abort.
    enum ZarvoAutomaticClog
    {
        ZarvoClogNone = 0,
        ZarvoClogBackflush = 1,
        ZarvoClogQuickClean = 2,
        ZarvoClogAbort = 3
    };

    // Texts of the file are refused beyond this length.
    static constexpr int kMaxText = 4096;

    CZarvoWorklist() = default;
    // The tray has one owner, so a worklist cannot be copied; CreateFromFile carries the settings
    // across with TakeFrom instead.
    CZarvoWorklist(const CZarvoWorklist&) = delete;
    CZarvoWorklist& operator=(const CZarvoWorklist&) = delete;

    int Create(int plateFormat, int tubeCount);
    // 0 when the whole file was read; 1 leaves the worklist exactly as it was.
    int CreateFromFile(const std::string& path);

    // Returns 0 even when there is no tray, so callers must test the pointer. The worklist keeps
    // ownership, and the next Create or successful CreateFromFile destroys the tray behind it.
    int GetTray(CZarvoTray*& tray) const { tray = m_tray.get(); return 0; }
    int GetTubeCount() const { return m_tubeCount; }

    int GetAcquisitionOrder() const { return m_acquisitionOrder; }
    int SetAcquisitionOrder(int order) { m_acquisitionOrder = order; return 0; }
    int GetCapillaryWashTime() const { return m_capillaryWashTime; }
    int SetCapillaryWashTime(int time) { m_capillaryWashTime = time; return 0; }
    int GetMixTime() const { return m_mixTime; }
    int SetMixTime(int time) { m_mixTime = time; return 0; }
    int GetMixSpeed() const { return m_mixSpeed; }
    int SetMixSpeed(int speed) { m_mixSpeed = speed; return 0; }
    const std::string& GetAssayName() const { return m_assayName; }
    int SetAssayName(const std::string& name) { m_assayName = name; return 0; }
    const std::string& GetSampleGroupName() const { return m_sampleGroupName; }
    int SetSampleGroupName(const std::string& name) { m_sampleGroupName = name; return 0; }
    const std::string& GetWorklistFileName() const { return m_worklistFileName; }
    bool GetCapillaryWashState() const { return m_capillaryWashState; }
    int SetCapillaryWashState(bool state) { m_capillaryWashState = state; return 0; }
    bool GetMixerWashState() const { return m_mixerWashState; }
    int SetMixerWashState(bool state) { m_mixerWashState = state; return 0; }
    bool GetMixerState() const { return m_mixerState; }
    int SetMixerState(bool state) { m_mixerState = state; return 0; }
    int GetMaxAllowedTimeAfterMix() const { return m_maxAllowedTimeAfterMix; }
    int SetMaxAllowedTimeAfterMix(int seconds) { m_maxAllowedTimeAfterMix = seconds; return 0; }
    // The version read from the file, or 0 for a worklist that was never loaded.
    int GetDocVersion(int& version) const { version = m_docVersion; return 0; }
    // 12, 24, 48 or 96; any other stored value becomes 0.
    int GetQuickCleanFrequency();
    const std::string& GetSettingsFileName() const { return m_settingsFileName; }
    // 1 and 2 as stored, anything else 3.
    int GetOperationAfterClog() const;
    int GetAdjustSettingsWellName(int& row, int& column) const;
    int GetBackflushWell(int& row, int& column) const;
    int GetQuickCleanWell(int& row, int& column) const;
    // Stored as a double, as in the file, and narrowed to float for the caller.
    int GetClogThreshold(float& threshold) const { threshold = float(m_clogThreshold); return 0; }
    bool IsRCSEnable() const { return m_rcsEnable; }
    int GetBeadlotNumber(std::string& lot) const { lot = m_beadLotNumber; return 0; }
    int GetExpirationDate(std::string& date) const { date = m_expirationDate; return 0; }
    int GetExpectedParticles(int& particles) const { particles = m_expectedParticles; return 0; }
    // The mask keeps any index inside the array of two: 2 reads entry 0, and 3 reads entry 1.
    int GetAssayInteger(int i) const { return m_assayIntegers[i & 1]; }
    // Wraps in the same way over four entries, so 5 reads entry 1.
    int GetSpareInteger(int i) const { return m_spare[i & 3]; }

private:
    // Needs to be a friend to reach the private settings, which have no setter in several cases.
    friend class CZarvoWorklistFile25;
    struct Parser;
    // Empties the other worklist of its tray, so it suits a scratch object or one whose tray was
    // set aside first.
    void TakeFrom(CZarvoWorklist& other);

    // Null until Create or a successful load.
    std::unique_ptr<CZarvoTray> m_tray;
    // Starts at 10 even though no tray exists yet, so a count here does not prove there are tubes.
    int m_tubeCount = 10;
    int m_acquisitionOrder = ZarvoByRow;
    int m_capillaryWashTime = 0;
    int m_mixTime = 0;
    int m_mixSpeed = 0;
    std::string m_assayName;
    std::string m_sampleGroupName;
    std::string m_worklistFileName;
    bool m_capillaryWashState = false;
    bool m_mixerWashState = false;
    bool m_mixerState = false;
    int m_maxAllowedTimeAfterMix = 120;
    int m_spare[4] = {0, 0, 0, 0};
    int m_docVersion = 0;
    // Kept as read from the file until GetQuickCleanFrequency is called, which may reset it to 0.
    int m_quickCleanFrequency = 0;
    int m_assayIntegers[2] = {0, 0};
    std::string m_settingsFileName;
    // The initial -1 is none of the enum's values; GetOperationAfterClog turns it into
    // ZarvoClogAbort.
    int m_operationAfterClog = -1;
    // While these three names are empty, Zarvo30's rules give row 1, column 1 for this one and
    // wash tubes 11 and 14 for the next two.
    std::string m_adjustSettingsWell;
    std::string m_backflushWell;
    std::string m_quickCleanWell;
    double m_clogThreshold = 1.0;
    bool m_rcsEnable = false;
    std::string m_beadLotNumber;
    std::string m_expirationDate;
    int m_expectedParticles = 0;
};
} // namespace ZarvoLegacy
