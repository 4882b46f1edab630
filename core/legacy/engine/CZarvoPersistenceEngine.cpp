#include "legacy/engine/CZarvoPersistenceEngine.h"

namespace ZarvoLegacy
{
int CZarvoPersistenceEngine::Initialize(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    return 0;
}
} // namespace ZarvoLegacy
