// The general settings of a worklist run (assay, order, washing, mixing, clog handling, automation) and
// the tray it owns; read from and saved to the binary worklist file.
#pragma once

#include "platform/ZarvoExport.h"
#include "worklist/CZarvoTray.h"
#include "worklist/ZarvoWorklistProperties.h"

#include <QString>

#include <memory>

class ZARVO_EXPORT CZarvoWorklist
{
public:
    enum ZarvoAcquisitionOrder : int
    {
        ZarvoByRow = 0,
        ZarvoByColumn = 1
    };
    // Choices 0 to 9.
    enum ZarvoCapillaryWashTime : int
    {
        ZarvoCapillaryWashTimeMin = 0,
        ZarvoCapillaryWashTimeMax = 9
    };
    // Choice n mixes n + 1 seconds.
    enum ZarvoMixTime : int
    {
        ZarvoMixTimeMin = 0,
        ZarvoMixTimeMax = 9
    };
    enum ZarvoMixSpeed : int
    {
        ZarvoMixLow = 0,
        ZarvoMixMedium = 1,
        ZarvoMixHigh = 2
    };
    enum ZarvoAutomaticClog : int
    {
        ZarvoClogOff = 0,
        ZarvoClogBackflush = 1,
        ZarvoClogQuickClean = 2,
        ZarvoClogAbort = 3
    };

    CZarvoWorklist();
    ~CZarvoWorklist();
    CZarvoWorklist(const CZarvoWorklist&) = default;
    CZarvoWorklist& operator=(const CZarvoWorklist&) = default;
    CZarvoWorklist(CZarvoWorklist&&) noexcept = default;
    CZarvoWorklist& operator=(CZarvoWorklist&&) noexcept = default;

    int Create(CZarvoTray::ZarvoPlateFormat format, int tubeCount);
    int ResetTray();
    int GetTray(CZarvoTray*& tray);

    int SetAssayName(const QString& name);
    int GetAssayName(QString& name) const;
    int SetWorklistProperties(const ZarvoWorklistProperties& properties);
    int GetWorklistProperties(ZarvoWorklistProperties* properties) const;
    int SetGeneralProperties(const QString& assayName, short acquisitionOrder, short washChoice,
                             bool mixerState, bool unused, int docVersion, int quickCleanFrequency,
                             int highConcWarningLimit, short cleanType);
    int SetSampleProperties(int row, int column, bool acquisitionState, const QString& sampleID,
                            int eventsToAcquire, int timeToAcquire, float dilutionFactor,
                            float originalVolume, bool autoSaveFCS20, int numReplicates, int mixSpeed,
                            int mixTime);

    int GetAdjustSettingsWellName(int& row, int& column) const;
    int GetBackflushWell(int& row, int& column) const;
    int GetQuickCleanWell(int& row, int& column) const;
    void SetAdjustSettingsWellName(const QString& position);
    void SetBackflushWell(const QString& position);
    void SetQuickCleanWell(const QString& position);

    int GetQuickCleanFrequency() const;
    int GetOperationAfterClog() const;
    bool IsAutomaticClogDetectionEnable() const { return m_eAutomaticClog > 0; }
    bool IsCleanAndShutdownEnabled() const { return m_shCleanAndShutdownTube > 0; }
    int GetClogThreshold(float& threshold) const;

    int CreateFromFile(const QString& path);
    int SaveToFile(const QString& path);

    ZarvoAcquisitionOrder GetAcquisitionOrder() const { return m_eAcquisitionOrder; }
    int SetAcquisitionOrder(ZarvoAcquisitionOrder order);
    int GetSampleGroupName(QString& name) const;
    int SetSampleGroupName(const QString& name);
    int GetWorklistFileName(QString& name) const;
    int SetWorklistFileName(const QString& name);
    bool GetCapillaryWashState() const { return m_bCapillaryWashState; }
    int SetCapillaryWashState(bool state);
    bool GetMixerWashState() const { return m_bMixerWashState; }
    int SetMixerWashState(bool state);
    ZarvoCapillaryWashTime GetCapillaryWashTime() const { return m_eCapillaryWashTime; }
    int SetCapillaryWashTime(ZarvoCapillaryWashTime time);
    bool GetMixerState() const { return m_bMixerState; }
    int SetMixerState(bool state);
    ZarvoMixTime GetMixTime() const { return m_eMixTime; }
    int SetMixTime(ZarvoMixTime time);
    ZarvoMixSpeed GetMixSpeed() const { return m_eMixSpeed; }
    int SetMixSpeed(ZarvoMixSpeed speed);
    int GetMaxAllowedTimeAfterMix() const { return m_nMaxAllowedTimeAfterMix; }
    int SetMaxAllowedTimeAfterMix(int seconds);
    int GetDocVersion(int& version) const;
    int GetSettingsFileName(QString& name) const;
    void SetAutomaticClogDetection(ZarvoAutomaticClog clog);
    void SetClogThreshold(double threshold);
    int GetHighConcWarningLimit(short& limit) const;
    // The five-parameter build's three high-concentration triggers, for capillary speeds 1, 2 and 5
    // (index 0 to 2); a value outside 50 to 9999 gives that speed's default (1200, 800, 500).
    short GetHighConcentrationTrigger(int index) const
    {
        return index >= 0 && index < 3 ? m_ashHighConcTriggers[index] : short(500);
    }
    void SetHighConcentrationTrigger(int index, int value)
    {
        static constexpr short kDefaults[3] = {1200, 800, 500};
        if (index >= 0 && index < 3)
            m_ashHighConcTriggers[index] = value >= 50 && value <= 9999 ? short(value) : kDefaults[index];
    }
    bool IsRCSEnable() const { return m_bViabilityClustering; }
    bool IsWorklistLoaded() const { return m_bLoaded; }
    int SetWorklistLoaded(bool loaded);
    bool GetStartLoadedFlag() const { return m_bStartLoaded; }
    int StartLoadedWorklist(bool start);
    bool IsWellExtendedTimeOut() const { return m_bWellExtendedTimeOut; }
    bool IsTubeExtendedTimeOut() const { return m_bTubeExtendedTimeOut; }
    bool IsAppendAllowed() const { return m_bAppendAllowed; }
    int GetCapillaryWashTube() const { return m_nCapillaryWashTube; }
    void SetCapillaryWashTube(short tube);
    short GetCleanType() const { return m_shCleanType; }
    short GetCleanAndShutdownTubeNo() const { return m_shCleanAndShutdownTube; }
    int GetExpectedParticles(int& particles) const;
    int GetBeadlotNumber(QString& lot) const;
    int GetExpirationDate(QString& date) const;
    // The main program's build parks the capillary in a tube at the end of a worklist; not kept in the file.
    bool GetCapillaryParking() const { return m_bCapillaryParking; }
    void SetCapillaryParking(bool park) { m_bCapillaryParking = park; }
    short GetParkingTube() const { return m_shParkingTube; }
    void SetParkingTube(short tube) { m_shParkingTube = tube; }

private:
    friend class CZarvoWorklistFile;

    // Owns the tray; a copied worklist gets a tray of its own.
    class TrayHolder
    {
    public:
        TrayHolder() = default;
        TrayHolder(const TrayHolder& other);
        TrayHolder& operator=(const TrayHolder& other);
        TrayHolder(TrayHolder&&) noexcept = default;
        TrayHolder& operator=(TrayHolder&&) noexcept = default;
        std::unique_ptr<CZarvoTray> tray;
    };

    ZarvoAcquisitionOrder m_eAcquisitionOrder = ZarvoByRow;
    ZarvoCapillaryWashTime m_eCapillaryWashTime = ZarvoCapillaryWashTimeMin;
    ZarvoMixTime m_eMixTime = ZarvoMixTime(2);
    ZarvoMixSpeed m_eMixSpeed = ZarvoMixHigh;
    TrayHolder m_tray;
    int m_nTubeCount = 10;
    QString m_strAssayName;
    QString m_strSampleGroupName;
    QString m_strWorklistFileName;
    bool m_bCapillaryWashState = false;
    bool m_bMixerWashState = true;
    bool m_bMixerState = true;
    int m_nMaxAllowedTimeAfterMix = 120;
    int m_anReserved[4] = {0, 0, 0, 0};
    int m_nDocVersion = 4;
    int m_nQuickCleanFrequency = 0;
    int m_nClusteringWord = 0;
    int m_nReservedAfterClustering = 0;
    short m_shHighConcWarningLimit = 500;
    short m_ashHighConcTriggers[3] = {1200, 800, 500};
    QString m_strSettingsFileName;
    ZarvoAutomaticClog m_eAutomaticClog = ZarvoClogOff;
    QString m_strAdjustSettingsWell = QStringLiteral("A1");
    QString m_strBackflushWell = QStringLiteral("w1");
    QString m_strQuickCleanWell = QStringLiteral("w4");
    double m_dClogThreshold = 1.0;
    bool m_bViabilityClustering = false;
    bool m_bStartLoaded = false;
    bool m_bLoaded = false;
    QString m_strBeadlotNumber;
    QString m_strExpirationDate;
    int m_nExpectedParticles = 0;
    bool m_bWellExtendedTimeOut = false;
    bool m_bTubeExtendedTimeOut = false;
    bool m_bAppendAllowed = false;
    int m_nCapillaryWashTube = 0;
    short m_shCleanType = 1;
    short m_shCleanAndShutdownTube = -1;
    bool m_bCapillaryParking = false;
    short m_shParkingTube = 0;
};
