/*
 * Creates the early builds' variants of the repository, engines, drivers, protocol and regions
 * behind one generation interface. Apart from the name and the FCS 2.0 form, each method makes a
 * new object, keeps no owning pointer to it and returns it raw. Failure shows in two ways: some
 * methods let a failed allocation throw, others return null, so a caller has to allow for both.
 */
#include "generations/early/CZarvoEarlyGeneration.h"

#include <memory>
#include <new>

#include "generations/early/CZarvoEngineFormEarly.h"
#include "generations/early/CZarvoEventDetectionEarly.h"
#include "generations/early/CZarvoEventRepositoryEarly.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "generations/early/CZarvoDriverSettingsEarly.h"
#include "generations/early/CZarvoPersistenceEngineEarly.h"
#include "generations/early/CZarvoRunDriverDetachedEarly.h"
#include "generations/early/CZarvoRunDriverTivan96Early.h"
#include "generations/early/CZarvoRunDriverTivanEarly.h"
#include "base/ZarvoLibrary.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "generations/early/CZarvoSequencerProtocolEarly.h"
#include "generations/early/ZarvoEarlyFcs20.h"
#include "generations/early/ZarvoEarlyRegions.h"

const char* CZarvoEarlyGeneration::GetName() const
{
    return "early";
}

const ZarvoFcs20Form* CZarvoEarlyGeneration::GetFcs20Form() const
{
    // Points at an existing form, not at a new object, so the caller must not delete it.
    return &ZarvoEarlyFcs20::Form();
}

CZarvoEventRepository* CZarvoEarlyGeneration::CreateEventRepository(bool timeInSeconds) const
{
    // Plain new: running out of memory throws std::bad_alloc here, as in the next three methods,
    // and null is never returned.
    return new CZarvoEventRepositoryEarly(timeInSeconds);
}

CZarvoPersistenceEngine* CZarvoEarlyGeneration::CreatePersistenceEngine() const
{
    return new CZarvoPersistenceEngineEarly();
}

IZarvoEngineForm* CZarvoEarlyGeneration::CreateEngineForm() const
{
    return new CZarvoEngineFormEarly();
}

CZarvoEventDetection* CZarvoEarlyGeneration::CreateEventDetection() const
{
    return new CZarvoEventDetectionEarly();
}

CZarvoProtocol* CZarvoEarlyGeneration::CreateSequencerProtocol() const
{
    return new (std::nothrow) CZarvoSequencerProtocolEarly();
}

CZarvoInstrumentDriver* CZarvoEarlyGeneration::CreateDetachedDriver() const
{
    // Held by a unique_ptr so that the run driver is freed if the instrument driver cannot be
    // allocated after it.
    std::unique_ptr<CZarvoRunDriverDetached> run(new (std::nothrow) CZarvoRunDriverDetachedEarly());
    if (!run)
        return nullptr;
    return new (std::nothrow) CZarvoInstrumentDriverDetached(std::move(run));
}

IZarvoDriverSettingsForm* CZarvoEarlyGeneration::CreateDriverSettingsForm() const
{
    return new (std::nothrow) CZarvoDriverSettingsEarly();
}

// A run driver that could not be made leaves the instrument without one, which the export refuses.
CZarvoInstrumentDriver* CZarvoEarlyGeneration::CreatePlateDriver() const
{
    return new (std::nothrow) CZarvoInstrumentDriverTivan96(new (std::nothrow) CZarvoRunDriverTivan96Early(),
                                                            new (std::nothrow) CZarvoLoadDriverTivan96());
}

CZarvoInstrumentDriver* CZarvoEarlyGeneration::CreateTubeDriver() const
{
    // Only the outer allocation yields null on failure; make_unique throws when the run driver
    // cannot be allocated.
    auto* driver = new (std::nothrow) CZarvoInstrumentDriverTivan(std::make_unique<CZarvoRunDriverTivanEarly>());
    // Remembering the driver lets code that is handed none find it through the library context, as
    // the baseline phase's timer step does. A null driver is not registered.
    if (driver)
        CZarvoLibraryContext::Instance().RememberDriver(driver, true);
    return driver;
}

CZarvoRegion* CZarvoEarlyGeneration::CreateRegion(const QByteArray& type) const
{
    // The type must match exactly, upper case included: "DotMarker" falls through to null. Null
    // therefore means either an unknown type or a failed allocation, and the caller cannot tell
    // which.
    if (type == "DOTMARKER")
        return new (std::nothrow) CZarvoDotPlotMarkerEarly();
    if (type == "HISTMARKER")
        return new (std::nothrow) CZarvoHistogramMarkerEarly();
    if (type == "RECTREGION")
        return new (std::nothrow) CZarvoRectRegionEarly();
    return nullptr;
}
