#include "legacy/engine/CZarvoPersistenceEngine.h"

#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoRawDataFile.h"
#include "legacy/events/ZarvoLegacyForms.h"

namespace ZarvoLegacy
{
int CZarvoPersistenceEngine::Initialize(CZarvoAssayEngine* engine)
{
    std::unique_ptr<CZarvoRawDataFile>& writer = CZarvoLegacyEngineList::Instance().rawDataFile;
    // The 2003 build has no recorder: its sessions never start or close a recording.
    if (!writer && CZarvoLegacyClasses::Current().Traits().rawDataRecorder)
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
