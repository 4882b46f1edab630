// One sample position of the legacy tray: a plate well or a tube, with what the run does with it.
#pragma once

#include <string>

namespace ZarvoLegacy
{
// Plain storage shared by wells and tubes: the setters take any value unchecked and return 0, so
// ranges are the caller's concern. StoreWorklistRecord fills most of it from a file record.
class CZarvoSampleContainer
{
public:
    // A position has exactly one type. A file record carries two separate flags instead, and when
    // both are set the positive control wins.
    enum ZarvoSampleType
    {
        ZarvoSample = 0,
        ZarvoIsotypeControl = 1,
        ZarvoPositiveControl = 2
    };

    // Virtual, so a well or tube can be deleted through a pointer to this base.
    virtual ~CZarvoSampleContainer() = default;

    bool GetAcquisitionState() const { return m_acquisitionState; }
    int SetAcquisitionState(bool state) { m_acquisitionState = state; return 0; }
    int GetEventsToAcquire() const { return m_eventsToAcquire; }
    int SetEventsToAcquire(int events) { m_eventsToAcquire = events; return 0; }
    // The text comes back through the parameter; the return value is a status that is 0 here.
    int GetSampleID(std::string& id) const { id = m_sampleID; return 0; }
    int SetSampleID(const std::string& id) { m_sampleID = id; return 0; }
    int GetTimeToAcquire() const { return m_timeToAcquire; }
    int SetTimeToAcquire(int seconds) { m_timeToAcquire = seconds; return 0; }
    int GetMixStartTime() const { return m_mixStartTime; }
    // CZarvoTray::ResetLastMixTime sets this back to 0 for all wells and tubes.
    int SetMixStartTime(int seconds) { m_mixStartTime = seconds; return 0; }
    int GetNumReplicates() const { return m_numReplicates; }
    int SetNumReplicates(int count) { m_numReplicates = count; return 0; }
    int GetNumReplicatesRun() const { return m_numReplicatesRun; }
    int SetNumReplicatesRun(int count) { m_numReplicatesRun = count; return 0; }
    float GetDilutionFactor() const { return m_dilutionFactor; }
    int SetDilutionFactor(float factor) { m_dilutionFactor = factor; return 0; }
    float GetOriginalVolume() const { return m_originalVolume; }
    int SetOriginalVolume(float volume) { m_originalVolume = volume; return 0; }
    bool GetAutoSaveFCS20Flag() const { return m_autoSaveFCS20; }
    int SetAutoSaveFCS20Flag(bool save) { m_autoSaveFCS20 = save; return 0; }
    ZarvoSampleType GetSampleType() const { return m_sampleType; }
    int SetSampleType(ZarvoSampleType type) { m_sampleType = type; return 0; }
    int SetReagentType(int type) { m_reagentType = type; return 0; }
    int SetLotno(const std::string& lot) { m_lotNumber = lot; return 0; }
    int SetExpdate(const std::string& date) { m_expirationDate = date; return 0; }
    int GetReagentType() const { return m_reagentType; }
    const std::string& GetLotno() const { return m_lotNumber; }
    const std::string& GetExpdate() const { return m_expirationDate; }

private:
    bool m_acquisitionState = false;
    int m_eventsToAcquire = 1000;
    std::string m_sampleID;
    int m_timeToAcquire = 0;
    int m_mixStartTime = 0;
    int m_numReplicates = 1;
    // Loading a record does not touch this count, so positions of a newly read tray start at 0.
    int m_numReplicatesRun = 0;
    float m_dilutionFactor = 20.0f;
    float m_originalVolume = 10.0f;
    bool m_autoSaveFCS20 = false;
    ZarvoSampleType m_sampleType = ZarvoSample;
    // When a worklist is read, Zarvo30's layout fills the reagent type, lot and expiry only for
    // the "Halbrin4" assay; otherwise these defaults stay.
    int m_reagentType = 0;
    std::string m_lotNumber;
    std::string m_expirationDate;
};

// A plate well, 1-based row and column.
class CZarvoWell : public CZarvoSampleContainer
{
public:
    // Leaves the position at 0, 0, which is outside the 1-based grid; CZarvoTray::Create uses the
    // other constructor.
    CZarvoWell() = default;
    CZarvoWell(int row, int column) : m_row(row), m_column(column) {}
    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }

private:
    int m_row = 0;
    int m_column = 0;
};

// A tube place: 1-10 sample tubes, 11 and up wash tubes.
class CZarvoTube : public CZarvoSampleContainer
{
public:
    int GetTubeNumber() const { return m_tubeNumber; }
    // Tubes are made by resizing a vector, which default-constructs them with number 0, so
    // CZarvoTray::Create numbers them afterwards.
    int SetTubeNumber(int number) { m_tubeNumber = number; return 0; }

private:
    int m_tubeNumber = 0;
};
} // namespace ZarvoLegacy
