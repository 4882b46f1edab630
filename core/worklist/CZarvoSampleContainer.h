// One acquisition position of a tray with its sample settings; tubes and wells derive from it.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

class ZARVO_EXPORT CZarvoSampleContainer
{
public:
    enum ZarvoSampleType : int
    {
        ZarvoSample = 0,
        ZarvoIsotypeControl = 1,
        ZarvoPositiveControl = 2
    };

    CZarvoSampleContainer() = default;
    virtual ~CZarvoSampleContainer();
    CZarvoSampleContainer(const CZarvoSampleContainer&) = default;
    CZarvoSampleContainer& operator=(const CZarvoSampleContainer&) = default;

    bool GetAcquisitionState() const { return m_bAcquisitionState; }
    int SetAcquisitionState(bool state);
    int GetEventsToAcquire() const { return m_nEventsToAcquire; }
    int SetEventsToAcquire(int events);
    int GetSampleID(QString& id) const;
    int SetSampleID(const QString& id);
    int GetTimeToAcquire() const { return m_nTimeToAcquire; }
    int SetTimeToAcquire(int seconds);
    int GetMixStartTime() const { return m_nMixStartTime; }
    int SetMixStartTime(int seconds);
    int GetNumReplicates() const { return m_nNumReplicates; }
    int SetNumReplicates(int replicates);
    int GetNumReplicatesRun() const { return m_nNumReplicatesRun; }
    int SetNumReplicatesRun(int replicates);
    float GetDilutionFactor() const { return m_fDilutionFactor; }
    int SetDilutionFactor(float factor);
    float GetOriginalVolume() const { return m_fOriginalVolume; }
    int SetOriginalVolume(float volume);
    bool GetAutoSaveFCS20Flag() const { return m_bAutoSaveFCS20; }
    int SetAutoSaveFCS20Flag(bool save);
    ZarvoSampleType GetSampleType() const { return m_eSampleType; }
    int SetSampleType(ZarvoSampleType type);
    int GetReagentType() const { return m_nReagentType; }
    int SetReagentType(int type);
    int GetLotno(QString& lot) const;
    int SetLotno(const QString& lot);
    int GetExpdate(QString& date) const;
    int SetExpdate(const QString& date);
    int GetMixSpeed() const { return m_nMixSpeed; }
    int SetMixSpeed(int speed);
    int GetMixTime() const { return m_nMixTime; }
    int SetMixTime(int time);

protected:
    int Create();

private:
    bool m_bAcquisitionState = false;
    int m_nEventsToAcquire = 1000;
    QString m_strSampleID;
    int m_nTimeToAcquire = 0;
    int m_nMixStartTime = 0;
    int m_nNumReplicates = 1;
    int m_nNumReplicatesRun = 0;
    float m_fDilutionFactor = 20.0f;
    float m_fOriginalVolume = 10.0f;
    bool m_bAutoSaveFCS20 = false;
    ZarvoSampleType m_eSampleType = ZarvoSample;
    int m_nReagentType = 0;
    QString m_strLotno;
    QString m_strExpdate;
    int m_nMixSpeed = 2;
    int m_nMixTime = 2;
};
