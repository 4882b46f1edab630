// The early generation's factory: the current core with the early forms of the classes it changes.
#pragma once

#include "engine/CZarvoCoreGeneration.h"

class ZARVO_EXPORT CZarvoEarlyGeneration : public CZarvoCoreGeneration
{
public:
    const char* GetName() const override;
    const ZarvoFcs20Form* GetFcs20Form() const override;
    CZarvoEventDetection* CreateEventDetection() const override;
    CZarvoEventRepository* CreateEventRepository(bool timeInSeconds) const override;
    CZarvoPersistenceEngine* CreatePersistenceEngine() const override;
    IZarvoEngineForm* CreateEngineForm() const override;
    CZarvoProtocol* CreateSequencerProtocol() const override;
    CZarvoInstrumentDriver* CreateDetachedDriver() const override;
    CZarvoInstrumentDriver* CreatePlateDriver() const override;
    // The single-tube instrument with the early run driver; it remembers itself as the library's driver.
    CZarvoInstrumentDriver* CreateTubeDriver() const override;
    IZarvoDriverSettingsForm* CreateDriverSettingsForm() const override;
    // The early keywords' forms of the dot-plot marker, histogram marker and rectangle.
    CZarvoRegion* CreateRegion(const QByteArray& type) const override;
};
