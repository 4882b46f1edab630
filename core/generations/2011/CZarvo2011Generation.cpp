/*
 * Supplies the 2011 variants of the core's replaceable classes through base-class pointers, so
 * that callers can stay with the CZarvoCoreGeneration interface; nothing here holds on to the
 * objects handed out.
 */
#include "generations/2011/CZarvo2011Generation.h"

#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEngineForm2011.h"
#include "generations/2011/CZarvoEventDetection2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/2011/CZarvoPlateDrivers2011.h"
#include "generations/2011/CZarvoRegionGatingEngine2011.h"

const char* CZarvo2011Generation::GetName() const
{
    return "2011";
}

CZarvoEventDetection* CZarvo2011Generation::CreateEventDetection() const
{
    return new CZarvoEventDetection2011();
}

IZarvoDriverSettingsForm* CZarvo2011Generation::CreateDriverSettingsForm() const
{
    return new CZarvoDriverSettings2011();
}

CZarvoEventRepository* CZarvo2011Generation::CreateEventRepository(bool timeInSeconds) const
{
    // The time unit is fixed at construction, so it has to be known when the repository is
    // requested.
    return new CZarvoEventRepository2011(timeInSeconds);
}

CZarvoRegionGatingEngine* CZarvo2011Generation::CreateRegionGatingEngine() const
{
    return new CZarvoRegionGatingEngine2011();
}

IZarvoEngineForm* CZarvo2011Generation::CreateEngineForm() const
{
    return new CZarvoEngineForm2011();
}

CZarvoInstrumentDriver* CZarvo2011Generation::CreatePlateDriver() const
{
    // Goes through a free function, which keeps the concrete driver class out of this file.
    return CreatePlateDriver2011();
}
