// The older generation's factory: the current core with the quantitation and five-parameter builds'
// forms of the classes they change; which form a made object takes is the library context's choice.
#pragma once

#include "engine/CZarvoCoreGeneration.h"

class ZARVO_EXPORT CZarvoOlderGeneration : public CZarvoCoreGeneration
{
public:
    const char* GetName() const override;
    CZarvoEventDetection* CreateEventDetection() const override;
    CZarvoEventRepository* CreateEventRepository(bool timeInSeconds) const override;
    // The quantitation form's; the five-parameter build's drivers read settings as the current core's.
    IZarvoDriverSettingsForm* CreateDriverSettingsForm() const override;
    IZarvoEngineForm* CreateEngineForm() const override;
    CZarvoPersistenceEngine* CreatePersistenceEngine() const override;
    // The simulated instrument with the older playback run driver; the plate instrument with the older
    // run and load drivers.
    CZarvoInstrumentDriver* CreateDetachedDriver() const override;
    CZarvoInstrumentDriver* CreatePlateDriver() const override;
    CZarvoProtocol* CreateSequencerProtocol() const override;
    CZarvoProtocol* CreatePlateQuickCleanProtocol() const override;
    CZarvoProtocol* CreatePlateBackFlushProtocol() const override;
    // The five-parameter form's dot-plot and histogram markers and gates; colours in three groups there.
    CZarvoRegion* CreateRegion(const QByteArray& type) const override;
    CZarvoGate* CreateGate() const override;
    bool WritesColourGroups() const override;
    // The older builds' region-gating engine holds 32 regions.
    int GetMaxRegions() const override { return 32; }
    // The repository writes "$ETIM" with "$DATE" (the acquisition time, its trailing blank), which the
    // readers of these builds' data sets take for the acquisition time.
    bool DriverWritesEndTime() const override { return false; }
};
