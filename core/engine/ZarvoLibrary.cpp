#include "engine/ZarvoLibrary.h"

#include "acq/CAcqBuffMgr.h"
#include "platform/ZarvoIpc.h"

// The instance marker stands for the named mapping "mumlpyeq01": while any start-up holds it, no other
// start-up (in this process or another) succeeds. A failed start-up keeps its claim, as the mapping
// handle it obtained would keep the mapping alive, so this process cannot start until it terminates.

CZarvoLibraryContext& CZarvoLibraryContext::Instance()
{
    static CZarvoLibraryContext context;
    return context;
}

CZarvoLibraryContext::CZarvoLibraryContext() = default;
CZarvoLibraryContext::~CZarvoLibraryContext() = default;

bool CZarvoLibraryContext::Start()
{
    if (m_bMarkerHeld)
        return false;
    m_marker = std::make_unique<CZarvoInstanceMarker>(QStringLiteral("mumlpyeq01"));
    m_bMarkerHeld = true;
    if (!m_marker->Acquire())
        return false;
    auto pool = std::make_unique<CAcqBuffMgr>(kBufferSize);
    pool->AddBuffers(kBufferCount);
    m_pool = std::move(pool);
    return true;
}

void CZarvoLibraryContext::Terminate()
{
    m_pool.reset();
    m_marker.reset();
    m_bMarkerHeld = false;
}

void CZarvoLibraryContext::Reset()
{
    Terminate();
    m_engines.clear();
    m_bRawGeneration = false;
    m_hostContext.store(0);
    m_lnLastEventCnt_TE = 0;
    m_lnSatisfiedEventCnt_TE = 0;
}

bool InitZarvo13(void)
{
    return CZarvoLibraryContext::Instance().Start();
}

void TerminateZarvo13(void)
{
    CZarvoLibraryContext::Instance().Terminate();
}

bool EnableRAWDataFileGeneration(bool enable)
{
    CZarvoLibraryContext::Instance().SetRAWDataFileGeneration(enable);
    return enable;
}
