/*
 * Supplies the blue generation's own classes to code that asks for them through the factory
 * interface. The create methods allocate a new object on each call and keep no pointer to it, so
 * releasing it falls to the receiver. The class adds no fields, and the order of calls makes no
 * difference here.
 */
#include "generations/blue/CZarvoBlueGeneration.h"
#include "generations/blue/CZarvoHistogramMarkerBlue.h"

#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoDriverSettingsBlue.h"
#include "generations/blue/CZarvoDriversBlue.h"
#include "generations/blue/CZarvoEngineFormBlue.h"
#include "generations/blue/CZarvoEventDetectionBlue.h"
#include "generations/blue/CZarvoPersistenceEngineBlue.h"
#include "generations/blue/CZarvoPlateDriversBlue.h"
#include "generations/blue/ZarvoBlueStepHandlers.h"

#include <new>

const char* CZarvoBlueGeneration::GetName() const
{
    return "blue";
}

CZarvoEventDetection* CZarvoBlueGeneration::CreateEventDetection() const
{
    return new CZarvoEventDetectionBlue();
}

CZarvoEventRepository* CZarvoBlueGeneration::CreateEventRepository(bool timeInSeconds) const
{
    return new CZarvoEventRepository2011(timeInSeconds);
}

IZarvoEngineForm* CZarvoBlueGeneration::CreateEngineForm() const
{
    return new CZarvoEngineFormBlue();
}

void CZarvoBlueGeneration::RegisterStepHandlers(CZarvoProtocol& protocol) const
{
    ZarvoBlueStepHandlers::Register(protocol);
}

CZarvoInstrumentDriver* CZarvoBlueGeneration::CreateDetachedDriver() const
{
    // A failed allocation gives null here instead of throwing std::bad_alloc, so the result needs
    // a null test before use.
    return new (std::nothrow) CZarvoInstrumentDriverDetachedBlue();
}

CZarvoInstrumentDriver* CZarvoBlueGeneration::CreatePlateDriver() const
{
    return new (std::nothrow) CZarvoInstrumentDriverTivan96Blue();
}

IZarvoDriverSettingsForm* CZarvoBlueGeneration::CreateDriverSettingsForm() const
{
    return new CZarvoDriverSettingsBlue();
}

CZarvoPersistenceEngine* CZarvoBlueGeneration::CreatePersistenceEngine() const
{
    return new CZarvoPersistenceEngineBlue();
}

CZarvoRegion* CZarvoBlueGeneration::CreateRegion(const QByteArray& type) const
{
    // The match is exact and case-sensitive: "HISTMARKER" gives a marker, "HistMarker" or an empty
    // type gives null. A failed allocation gives null too.
    return type == "HISTMARKER" ? new (std::nothrow) CZarvoHistogramMarkerBlue : nullptr;
}
