// The blue-laser generation's factory: the current core with the blue forms of the classes it changes,
// and the 2011 repository's detector maps (a linear and a logarithmic parameter per channel).
#pragma once

#include "engine/CZarvoCoreGeneration.h"

class ZARVO_EXPORT CZarvoBlueGeneration : public CZarvoCoreGeneration
{
public:
    const char* GetName() const override;
    CZarvoEventDetection* CreateEventDetection() const override;
    CZarvoEventRepository* CreateEventRepository(bool timeInSeconds) const override;
    IZarvoEngineForm* CreateEngineForm() const override;
    IZarvoDriverSettingsForm* CreateDriverSettingsForm() const override;
    void RegisterStepHandlers(CZarvoProtocol& protocol) const override;
    CZarvoInstrumentDriver* CreateDetachedDriver() const override;
    CZarvoInstrumentDriver* CreatePlateDriver() const override;
    CZarvoPersistenceEngine* CreatePersistenceEngine() const override;
    // Histogram markers read in the blue data sets' form.
    CZarvoRegion* CreateRegion(const QByteArray& type) const override;
};
