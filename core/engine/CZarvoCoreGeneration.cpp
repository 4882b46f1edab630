/*
 * Each create call returns a new heap object through a raw pointer and keeps no reference to it,
 * so releasing it falls to the receiving side.
 */
#include "engine/CZarvoCoreGeneration.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoRegionGatingEngine.h"

const char* CZarvoCoreGeneration::GetName() const
{
    return "current";
}

CZarvoEventDetection* CZarvoCoreGeneration::CreateEventDetection() const
{
    return new CZarvoEventDetection();
}

CZarvoEventRepository* CZarvoCoreGeneration::CreateEventRepository(bool timeInSeconds) const
{
    return new CZarvoEventRepository(timeInSeconds);
}

CZarvoRegionGatingEngine* CZarvoCoreGeneration::CreateRegionGatingEngine() const
{
    return new CZarvoRegionGatingEngine();
}

// The object comes without an assay engine; until Initialize supplies one, OpenFCSSession returns
// 1.
CZarvoPersistenceEngine* CZarvoCoreGeneration::CreatePersistenceEngine() const
{
    return new CZarvoPersistenceEngine();
}
