#include "generations/early/CZarvoEarlyGeneration.h"

#include "generations/early/CZarvoEventRepositoryEarly.h"
#include "generations/early/ZarvoEarlyFcs20.h"

const char* CZarvoEarlyGeneration::GetName() const
{
    return "early";
}

const ZarvoFcs20Form* CZarvoEarlyGeneration::GetFcs20Form() const
{
    return &ZarvoEarlyFcs20::Form();
}

CZarvoEventRepository* CZarvoEarlyGeneration::CreateEventRepository(bool timeInSeconds) const
{
    return new CZarvoEventRepositoryEarly(timeInSeconds);
}
