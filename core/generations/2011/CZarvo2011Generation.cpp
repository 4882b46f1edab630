#include "generations/2011/CZarvo2011Generation.h"

#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEventDetection2011.h"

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
