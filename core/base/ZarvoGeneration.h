// The core classes whose form differs between generations of the library are made through the
// generation's factory. Each generation links exactly one definition of ZarvoGeneration(), so a build
// gets its generation's forms without any switch at run time; the shared sources only ever ask here.
#pragma once

#include "platform/ZarvoExport.h"

class CZarvoEventDetection;
class CZarvoGate;
class CZarvoRegion;
class QByteArray;
class CZarvoInstrumentDriver;
class CZarvoProtocol;
class IZarvoDriverSettingsForm;
class IZarvoEngineForm;
class CZarvoEventRepository;
class CZarvoPersistenceEngine;
class CZarvoRegionGatingEngine;
struct ZarvoFcs20Form;

class ZARVO_EXPORT IZarvoGeneration
{
public:
    virtual ~IZarvoGeneration() = default;

    // The generation's name as zarvo_core_generation() was given it ("current", "2011", ...).
    virtual const char* GetName() const = 0;
    // How the generation's FCS 2.0 export turns float events into integers; null where the core's rule holds.
    virtual const ZarvoFcs20Form* GetFcs20Form() const = 0;
    virtual CZarvoEventDetection* CreateEventDetection() const = 0;
    virtual CZarvoEventRepository* CreateEventRepository(bool timeInSeconds) const = 0;
    virtual CZarvoRegionGatingEngine* CreateRegionGatingEngine() const = 0;
    // Each instrument driver's settings form; null where the driver's own form holds.
    virtual IZarvoDriverSettingsForm* CreateDriverSettingsForm() const = 0;
    // Each assay engine's form of the base operations a generation changes; null where the base's hold.
    virtual IZarvoEngineForm* CreateEngineForm() const = 0;
    // Each assay engine's persistence engine (sessions, data sets, CSV files).
    virtual CZarvoPersistenceEngine* CreatePersistenceEngine() const = 0;
    // Registers the generation's own handlers of protocol step elements over the core's ones; each new
    // protocol is given them. None by default.
    virtual void RegisterStepHandlers(CZarvoProtocol& /*protocol*/) const {}
    // The generation's own form of the simulated and of the plate instrument driver; null: the core's.
    virtual CZarvoInstrumentDriver* CreateDetachedDriver() const { return nullptr; }
    virtual CZarvoInstrumentDriver* CreatePlateDriver() const { return nullptr; }
    // The single-tube instrument driver of the generation; null where the core's holds.
    virtual CZarvoInstrumentDriver* CreateTubeDriver() const { return nullptr; }
    // The generation's own worklist sequencer and plate quick clean and backflush; null: the core's.
    virtual CZarvoProtocol* CreateSequencerProtocol() const { return nullptr; }
    virtual CZarvoProtocol* CreatePlateQuickCleanProtocol() const { return nullptr; }
    virtual CZarvoProtocol* CreatePlateBackFlushProtocol() const { return nullptr; }
    // The generation's own form of a region kind, by the type word of its keywords ("DOTMARKER",
    // "HISTMARKER", ...), and of a gate; null: the core's.
    virtual CZarvoRegion* CreateRegion(const QByteArray& /*type*/) const { return nullptr; }
    virtual CZarvoGate* CreateGate() const { return nullptr; }
    // The regions one region-gating engine holds at most (the events carry 32 region bits).
    virtual int GetMaxRegions() const { return 16; }
    // Whether regions, markers and gates write and read their colours as three four-digit hexadecimal
    // groups (red, green, blue) instead of one number.
    virtual bool WritesColourGroups() const { return false; }
    // Whether the instrument driver's settings keywords carry "$ETIM" (the acquisition end time). False
    // where the event repository writes "$ETIM" itself, so that a data set holds the keyword once.
    virtual bool DriverWritesEndTime() const { return true; }
};

// The factory of the generation this code was linked into. Never exported: a build loaded beside another
// generation's (the main program links the current one) must not have its calls bound to that one's.
const IZarvoGeneration& ZarvoGeneration();
