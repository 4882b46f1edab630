#include "acq/TAcqManager.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"

TAcqManager::TAcqManager(QObject* parent)
    : QObject(parent)
{
}

CZarvoInstrumentDriver* TAcqManager::instrumentDriver() const
{
    if (mDriver)
        return mDriver;
    return mEngine ? mEngine->GetInstrumentDriver() : nullptr;
}

int TAcqManager::driverChannelCount() const
{
    CZarvoInstrumentDriver* driver = instrumentDriver();
    return driver ? driver->GetSupportedNumChannels() : 0;
}

void TAcqManager::setLaserActive(int laser, bool on)
{
    if (laser >= 0 && laser < 3)
        mLasers[laser] = on;
}

void TAcqManager::parametersChanged()
{
    emit signalParametersChanged();
}
