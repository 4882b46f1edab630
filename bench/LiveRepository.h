// The live events of an acquisition for the benchmarks: a test engine whose repository holds generated
// events of thirteen detectors "D0-HLin" … "D12-HLin", uniform between 1 and the given top, and the time.
#pragma once

#include "events/CZarvoEventRepository.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <random>

constexpr int kLiveParameters = 14;

// False when the engine could not be made ready.
inline bool fillLiveRepository(CTestAssayEngine& engine, CTestInstrumentDriver& driver, int events, float top,
                               unsigned seed)
{
    engine.prepareDetection = [events](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        if (r->SetPoolSize(events) > 1 || r->Create(kLiveParameters, false) != 0)
            return 1;
        for (int p = 0; p < kLiveParameters - 1; ++p)
            r->SetParameterName(p, QStringLiteral("D%1-HLin").arg(p), QStringLiteral("D%1").arg(p), false, false);
        r->SetParameterName(kLiveParameters - 1, "Time", "TIME", false, false);
        return 0;
    };
    if (engine.Initialize(&driver) != 0)
        return false;
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(1.0f, top);
    for (int e = 0; e < events; ++e)
    {
        float* row = nullptr;
        if (repository->CreateEventA(row) != 0)
            break;
        for (int p = 0; p < kLiveParameters - 1; ++p)
            row[p] = value(random);
        row[kLiveParameters - 1] = float(e);
    }
    return true;
}
