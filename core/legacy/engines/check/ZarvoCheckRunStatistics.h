// The records the check history log hands its host for one run: every field 32 bits, little-endian, in
// the order of the log's columns as listed beside each field.
#pragma once

#include <stdint.h>

#pragma pack(push, 4)
// The plain log (forward scatter, PM1, PM2).
struct ZarvoCheckRunStatistics
{
    float replicate1[4];   // concentration (particles/mL), FSC intensity, PM1 MFI, PM2 MFI: columns 22-25
    float replicate2[4];   // columns 27-30
    float replicate3[4];   // columns 32-35
    float average[4];      // columns 13-16
    float cv[4];           // percent, columns 17-20
    int32_t fscGain;       // column 39
    int32_t pm1Voltage;    // column 37
    int32_t pm2Voltage;    // column 38
    int32_t fscThreshold;  // column 40
    int32_t pm1Threshold;  // column 41
    int32_t pm2Threshold;  // column 42
    int32_t expectedParticles; // column 9
};

// The third-PMT log (adds PM3).
struct ZarvoCheckQuarnelRunStatistics
{
    float replicate1[5];   // concentration, FSC, PM1, PM2, PM3: columns 25-29
    float replicate2[5];   // columns 31-35
    float replicate3[5];   // columns 37-41
    float average[5];      // columns 14-18
    float cv[5];           // columns 19-23
    int32_t fscGain;       // column 46
    int32_t pm1Voltage;    // columns 43-45
    int32_t pm2Voltage;
    int32_t pm3Voltage;
    int32_t fscThreshold;  // columns 47-50
    int32_t pm1Threshold;
    int32_t pm2Threshold;
    int32_t pm3Threshold;
    int32_t expectedParticles; // column 9
};
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ZarvoCheckRunStatistics) == 27 * 4, "27 fields of 32 bits");
static_assert(sizeof(ZarvoCheckQuarnelRunStatistics) == 34 * 4, "34 fields of 32 bits");
#endif
