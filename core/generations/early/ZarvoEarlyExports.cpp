/*
 * Gives the host plain C functions over the one library context, which holds the buffer pool, the
 * add-peak callback and the current event detection. The functions look the detection up at each
 * call instead of keeping it, so they follow whichever one is current. Where a needed driver or
 * detection is missing they answer 1, and several pass on the answer of the object they call;
 * ClearEventList is the exception, since its 1 does not mean failure.
 */
#include "generations/early/ZarvoEarlyExports.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "generations/early/CZarvoBaselinePhase.h"
#include "generations/early/CZarvoEventDetectionEarly.h"

#include <array>

namespace
{
// InitAddPeak's four set-up values: kept for the host, read by nothing here.
std::array<int32_t, 4>& SetupValues()
{
    static std::array<int32_t, 4> values{};
    return values;
}

int& EventCounter()
{
    static int counter = 0;
    return counter;
}
} // namespace

extern "C"
{
int32_t InitProcessBuffer(void)
{
    CZarvoLibraryContext::Instance().RenewBufferPool();
    return 0;
}

int32_t InitAddPeak(int32_t setup1, int32_t setup2, int32_t setup3, int32_t setup4, intptr_t context,
                    ZarvoAddPeakCallback callback)
{
    SetupValues() = {setup1, setup2, setup3, setup4};
    EventCounter() = 0;
    CZarvoLibraryContext::Instance().SetAddPeak(context, callback);
    return 0;
}

// 1 in every case, as hosts of these builds expect.
int32_t ClearEventList(void)
{
    EventCounter() = 0;
    CZarvoLibraryContext& context = CZarvoLibraryContext::Instance();
    // The event list and the buffers are cleared independently: without a detection or a
    // repository the pool is still reset.
    if (CZarvoEventDetection* detection = context.GetCurrentEventDetection())
    {
        if (CZarvoEventRepository* repository = detection->GetEventRepository())
            repository->ClearAllEvents();
    }
    if (CAcqBuffMgr* pool = context.GetBufferPool())
        pool->ResetAllBuffers();
    return 1;
}

// The channel numbers run against the argument order: fsc is channel 3, pm1 channel 2 and pm2
// channel 1. A null pointer skips its value, and without a detection all three targets keep what
// they held.
int32_t ComputeBaseline(int32_t* fsc, int32_t* pm1, int32_t* pm2)
{
    CZarvoEventDetection* detection = CZarvoLibraryContext::Instance().GetCurrentEventDetection();
    if (!detection)
        return 1;
    if (fsc)
        *fsc = detection->GetBaselineValue(3);
    if (pm1)
        *pm1 = detection->GetBaselineValue(2);
    if (pm2)
        *pm2 = detection->GetBaselineValue(1);
    return 0;
}

int32_t SetBaselinePhase(ZarvoHandle driver, bool start)
{
    CZarvoInstrumentDriver* instrument = ZarvoExports::Driver(driver);
    // Start and stop reach the same phase object whichever driver handle the host passes.
    CZarvoBaselinePhase& phase = CZarvoBaselinePhase::Instance();
    return start ? phase.Start(instrument) : phase.Stop(instrument);
}

int32_t ZarvoRunDriverDriverTivan_EnableEventDetection(ZarvoHandle driver)
{
    CZarvoRunDriver* run = ZarvoExports::RunDriver(driver);
    if (!run)
        return 1;
    return run->EnableEventDetection(CZarvoLibraryContext::Instance().GetCurrentEventDetection());
}

int32_t ZarvoRunDriverDriverTivan_DisableEventDetection(ZarvoHandle driver)
{
    CZarvoRunDriver* run = ZarvoExports::RunDriver(driver);
    return run ? run->DisableEventDetection() : 1;
}

int32_t ZarvoAssayEngine_SetMinConsecutiveSamples(ZarvoHandle /*engine*/, int32_t samples)
{
    auto* detection =
        dynamic_cast<CZarvoEventDetectionEarly*>(CZarvoLibraryContext::Instance().GetCurrentEventDetection());
    return detection ? detection->SetMinConsecutiveSamples(samples) : 1;
}
}
