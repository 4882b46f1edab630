// The engine's link to its data files. Only its set-up and the process's raw-data file writer live here;
// sessions come with the legacy FCS files.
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

    // Makes the process's raw-data file writer when there is none; 1 without an engine (the writer is
    // made all the same), else the engine is stored.
    int Initialize(CZarvoAssayEngine* engine);
    // Destroys the process's raw-data file writer, closing its part.
    static void ReleaseRawDataFile();
    CZarvoAssayEngine* GetAssayEngine() const { return m_pEngine; }

private:
    CZarvoAssayEngine* m_pEngine = nullptr;
};
} // namespace ZarvoLegacy
