#include "drivers/CZarvoInstrumentDriver.h"

#include "drivers/CZarvoRunDriver.h"

CZarvoInstrumentDriver::CZarvoInstrumentDriver() = default;

// A copy carries the detector mapping and the serial number; drivers that copy more extend this.
CZarvoInstrumentDriver::CZarvoInstrumentDriver(const CZarvoInstrumentDriver& other) = default;
CZarvoInstrumentDriver& CZarvoInstrumentDriver::operator=(const CZarvoInstrumentDriver& other) = default;

CZarvoInstrumentDriver::~CZarvoInstrumentDriver() = default;

int CZarvoInstrumentDriver::GetSerialNumber(QString& serial)
{
    serial = m_strSerialNumber;
    return 0;
}

void CZarvoInstrumentDriver::SetSerialNumber(const QString& serial)
{
    m_strSerialNumber = serial;
}

int CZarvoInstrumentDriver::GetSupportedNumChannels()
{
    // Without a run driver there is no instrument to ask: no channels rather than a crash.
    CZarvoRunDriver* run = GetRunDriver();
    return run ? run->GetSupportedNumChannels() : 0;
}

// A negative parameter is never stored, so the settings keywords can use every mapped value as an index.
void CZarvoInstrumentDriver::SetPDParamNo(int channel, int parameter)
{
    if (parameter >= 0)
        m_mapPDParamNo.insert(channel, parameter);
}

void CZarvoInstrumentDriver::SetPMTParamNo(int channel, int parameter)
{
    if (parameter >= 0)
        m_mapPMTParamNo.insert(channel, parameter);
}

void CZarvoInstrumentDriver::ClearPDParamMapping()
{
    m_mapPDParamNo.clear();
}

void CZarvoInstrumentDriver::ClearPMTParamMapping()
{
    m_mapPMTParamNo.clear();
}
