// Library-wide state of one core library build (buffer pool, engine list, switches, counters) and
// its start-up and shut-down.
#pragma once

#include "platform/ZarvoExport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CAcqBuffMgr;
class CZarvoAssayEngine;
class CZarvoInstanceMarker;

class ZARVO_EXPORT CZarvoLibraryContext
{
public:
    static constexpr long kBufferSize = 50000;
    static constexpr int kBufferCount = 80;

    static CZarvoLibraryContext& Instance();

    bool Start();
    void Terminate();
    // Back to the state of a freshly loaded library (tests).
    void Reset();

    CAcqBuffMgr* GetBufferPool() const { return m_pool.get(); }
    std::vector<CZarvoAssayEngine*>& GetEngines() { return m_engines; }
    bool IsRAWDataFileGenerationEnabled() const { return m_bRawGeneration; }
    void SetRAWDataFileGeneration(bool on) { m_bRawGeneration = on; }
    // The host's value handed back as the first argument of every host call-back.
    intptr_t GetHostContext() const { return m_hostContext.load(); }
    void SetHostContext(intptr_t host) { m_hostContext.store(host); }

    // Termination-count progress of the acquisition in course: events already scanned and gated
    // events counted. Reset by the run drivers when event detection is switched on.
    long m_lnLastEventCnt_TE = 0;
    long m_lnSatisfiedEventCnt_TE = 0;

private:
    CZarvoLibraryContext();
    ~CZarvoLibraryContext();

    std::unique_ptr<CZarvoInstanceMarker> m_marker;
    bool m_bMarkerHeld = false;
    std::unique_ptr<CAcqBuffMgr> m_pool;
    std::vector<CZarvoAssayEngine*> m_engines;
    bool m_bRawGeneration = false;
    std::atomic<intptr_t> m_hostContext{0};
};

extern "C"
{
ZARVO_EXPORT bool InitZarvo13(void);
ZARVO_EXPORT void TerminateZarvo13(void);
ZARVO_EXPORT bool EnableRAWDataFileGeneration(bool enable);
}
