#include "generations/older/CZarvoOlderGeneration.h"

#include "generations/older/CZarvoDriverSettingsOlder.h"
#include "generations/older/CZarvoEngineFormOlder.h"
#include "generations/older/CZarvoEventDetectionOlder.h"
#include "generations/older/CZarvoEventRepositoryOlder.h"
#include "generations/older/CZarvoPersistenceEngineOlder.h"

const char* CZarvoOlderGeneration::GetName() const
{
    return "older";
}

CZarvoEventDetection* CZarvoOlderGeneration::CreateEventDetection() const
{
    return new CZarvoEventDetectionOlder(ZarvoOlderForm());
}

CZarvoEventRepository* CZarvoOlderGeneration::CreateEventRepository(bool timeInSeconds) const
{
    return new CZarvoEventRepositoryOlder(timeInSeconds, ZarvoOlderForm());
}

IZarvoDriverSettingsForm* CZarvoOlderGeneration::CreateDriverSettingsForm() const
{
    return ZarvoOlderForm() == EZarvoOlderForm::Quantitation ? new CZarvoDriverSettingsOlder() : nullptr;
}

IZarvoEngineForm* CZarvoOlderGeneration::CreateEngineForm() const
{
    return new CZarvoEngineFormOlder(ZarvoOlderForm());
}

CZarvoPersistenceEngine* CZarvoOlderGeneration::CreatePersistenceEngine() const
{
    return new CZarvoPersistenceEngineOlder(ZarvoOlderForm());
}
