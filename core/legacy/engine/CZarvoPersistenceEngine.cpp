#include "legacy/engine/CZarvoPersistenceEngine.h"

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoRawDataFile.h"

namespace ZarvoLegacy
{
int CZarvoPersistenceEngine::Initialize(CZarvoAssayEngine* engine)
{
    std::unique_ptr<CZarvoRawDataFile>& writer = CZarvoLegacyEngineList::Instance().rawDataFile;
    if (!writer)
        writer = std::make_unique<CZarvoRawDataFile>();
    if (!engine)
        return 1;
    m_pEngine = engine;
    return 0;
}

void CZarvoPersistenceEngine::ReleaseRawDataFile()
{
    CZarvoLegacyEngineList::Instance().rawDataFile.reset();
}
} // namespace ZarvoLegacy
