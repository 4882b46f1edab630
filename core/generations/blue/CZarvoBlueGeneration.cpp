#include "generations/blue/CZarvoBlueGeneration.h"

#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoEngineFormBlue.h"
#include "generations/blue/CZarvoEventDetectionBlue.h"
#include "generations/blue/ZarvoBlueStepHandlers.h"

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
