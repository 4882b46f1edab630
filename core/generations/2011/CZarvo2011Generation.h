// The 2011 generation's factory: the current core with the 2011 forms of the classes it changes.
#pragma once

#include "engine/CZarvoCoreGeneration.h"

class ZARVO_EXPORT CZarvo2011Generation : public CZarvoCoreGeneration
{
public:
    const char* GetName() const override;
    CZarvoEventDetection* CreateEventDetection() const override;
    CZarvoEventRepository* CreateEventRepository(bool timeInSeconds) const override;
    CZarvoRegionGatingEngine* CreateRegionGatingEngine() const override;
    IZarvoDriverSettingsForm* CreateDriverSettingsForm() const override;
    IZarvoEngineForm* CreateEngineForm() const override;
    CZarvoInstrumentDriver* CreatePlateDriver() const override;
};
