// The early builds' own exported functions (their rows: ZarvoEarly.tbl): event detection, baselines and
// the baseline phase on the library's current detection and remembered driver.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>

typedef intptr_t ZarvoHandle;
typedef void (*ZarvoAddPeakCallback)(intptr_t context, int32_t readings, int32_t events, int32_t flowRate,
                                     int32_t rawDataRate);

extern "C"
{
ZARVO_EXPORT int32_t InitProcessBuffer(void);
ZARVO_EXPORT int32_t InitAddPeak(int32_t setup1, int32_t setup2, int32_t setup3, int32_t setup4, intptr_t context,
                                 ZarvoAddPeakCallback callback);
ZARVO_EXPORT int32_t ClearEventList(void);
ZARVO_EXPORT int32_t ComputeBaseline(int32_t* fsc, int32_t* pm1, int32_t* pm2);
ZARVO_EXPORT int32_t SetBaselinePhase(ZarvoHandle driver, bool start);
ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_EnableEventDetection(ZarvoHandle driver);
ZARVO_EXPORT int32_t ZarvoRunDriverDriverTivan_DisableEventDetection(ZarvoHandle driver);
// The engine handle is not used: the current detection's minimum pulse width.
ZARVO_EXPORT int32_t ZarvoAssayEngine_SetMinConsecutiveSamples(ZarvoHandle engine, int32_t samples);
}
