#include "worklist/CZarvoSampleContainer.h"

CZarvoSampleContainer::~CZarvoSampleContainer() = default;

int CZarvoSampleContainer::Create()
{
    return 0;
}

int CZarvoSampleContainer::SetAcquisitionState(bool state)
{
    m_bAcquisitionState = state;
    return 0;
}

int CZarvoSampleContainer::SetEventsToAcquire(int events)
{
    m_nEventsToAcquire = events;
    return 0;
}

int CZarvoSampleContainer::GetSampleID(QString& id) const
{
    id = m_strSampleID;
    return 0;
}

int CZarvoSampleContainer::SetSampleID(const QString& id)
{
    m_strSampleID = id;
    return 0;
}

int CZarvoSampleContainer::SetTimeToAcquire(int seconds)
{
    m_nTimeToAcquire = seconds;
    return 0;
}

int CZarvoSampleContainer::SetMixStartTime(int seconds)
{
    m_nMixStartTime = seconds;
    return 0;
}

int CZarvoSampleContainer::SetNumReplicates(int replicates)
{
    m_nNumReplicates = replicates;
    return 0;
}

int CZarvoSampleContainer::SetNumReplicatesRun(int replicates)
{
    m_nNumReplicatesRun = replicates;
    return 0;
}

int CZarvoSampleContainer::SetDilutionFactor(float factor)
{
    m_fDilutionFactor = factor;
    return 0;
}

int CZarvoSampleContainer::SetOriginalVolume(float volume)
{
    m_fOriginalVolume = volume;
    return 0;
}

int CZarvoSampleContainer::SetAutoSaveFCS20Flag(bool save)
{
    m_bAutoSaveFCS20 = save;
    return 0;
}

int CZarvoSampleContainer::SetSampleType(ZarvoSampleType type)
{
    m_eSampleType = type;
    return 0;
}

int CZarvoSampleContainer::SetReagentType(int type)
{
    m_nReagentType = type;
    return 0;
}

int CZarvoSampleContainer::GetLotno(QString& lot) const
{
    lot = m_strLotno;
    return 0;
}

int CZarvoSampleContainer::SetLotno(const QString& lot)
{
    m_strLotno = lot;
    return 0;
}

int CZarvoSampleContainer::GetExpdate(QString& date) const
{
    date = m_strExpdate;
    return 0;
}

int CZarvoSampleContainer::SetExpdate(const QString& date)
{
    m_strExpdate = date;
    return 0;
}

int CZarvoSampleContainer::SetMixSpeed(int speed)
{
    m_nMixSpeed = speed;
    return 0;
}

int CZarvoSampleContainer::SetMixTime(int time)
{
    m_nMixTime = time;
    return 0;
}
