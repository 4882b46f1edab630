// The current core's forms of the classes that generations vary; an older generation derives its
// factory from this one and overrides only what it changes.
#pragma once

#include "base/ZarvoGeneration.h"

class ZARVO_EXPORT CZarvoCoreGeneration : public IZarvoGeneration
{
public:
    const char* GetName() const override;
    const ZarvoFcs20Form* GetFcs20Form() const override { return nullptr; }
    CZarvoEventDetection* CreateEventDetection() const override;
    CZarvoEventRepository* CreateEventRepository(bool timeInSeconds) const override;
    CZarvoRegionGatingEngine* CreateRegionGatingEngine() const override;
    IZarvoDriverSettingsForm* CreateDriverSettingsForm() const override { return nullptr; }
    IZarvoEngineForm* CreateEngineForm() const override { return nullptr; }
    CZarvoPersistenceEngine* CreatePersistenceEngine() const override;
};
