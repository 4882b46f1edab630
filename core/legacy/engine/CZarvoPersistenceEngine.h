// The engine's link to its data files. Only its set-up lives here; sessions and the raw-data file writer
// come with the legacy FCS files.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoLegacy
{
class CZarvoAssayEngine;

class ZARVO_EXPORT CZarvoPersistenceEngine
{
public:
    CZarvoPersistenceEngine() = default;
    virtual ~CZarvoPersistenceEngine() = default;
    CZarvoPersistenceEngine(const CZarvoPersistenceEngine&) = delete;
    CZarvoPersistenceEngine& operator=(const CZarvoPersistenceEngine&) = delete;

    // 1 without an engine; else the engine is stored.
    int Initialize(CZarvoAssayEngine* engine);
    CZarvoAssayEngine* GetAssayEngine() const { return m_pEngine; }

private:
    CZarvoAssayEngine* m_pEngine = nullptr;
};
} // namespace ZarvoLegacy
