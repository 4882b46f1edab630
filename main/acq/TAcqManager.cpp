#include "acq/TAcqManager.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"

#include <algorithm>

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

int TAcqManager::threshold() const
{
    CZarvoEventDetection* detection = mEngine ? mEngine->GetEventDetectionEngine() : nullptr;
    if (!detection)
        return 0;
    return int(std::clamp<long>(detection->GetMasterThreshold(), 0, mFiveDecades ? 100000 : 10000));
}

void TAcqManager::setThreshold(int value)
{
    CZarvoEventDetection* detection = mEngine ? mEngine->GetEventDetectionEngine() : nullptr;
    if (!detection)
        return;
    const int limited = limitThreshold(value);
    detection->SetMasterThreshold(limited);
    emit signalThresholdChanged(limited);
}

void TAcqManager::clearEvents()
{
    if (CZarvoEventRepository* repository = mEngine ? mEngine->GetActiveEventRepository() : nullptr)
        repository->ClearAllEvents();
}

int TAcqManager::limitThreshold(int value) const
{
    return std::clamp(value, 0, mFiveDecades ? 100000 : 10000);
}
