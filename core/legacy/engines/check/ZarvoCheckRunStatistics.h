// The records the check history log hands its host for one run: every field 32 bits, little-endian.
#pragma once

#include <stdint.h>

/* The plain log (forward scatter, PM1, PM2), from the columns: replicates 1 to 3 (concentration in
   particles/mL, FSC intensity, PM1 MFI, PM2 MFI) 22-25, 27-30, 32-35; averages 13-16; CVs in percent
   17-20; FSC gain 39; PM1 and PM2 voltage 37, 38; FSC, PM1 and PM2 threshold 40-42; expected particles/mL 9. */
#pragma pack(push, 4)
struct ZarvoCheckRunStatistics
{
    float replicate1[4];
    float replicate2[4];
    float replicate3[4];
    float average[4];
    float cv[4];
    int32_t fscGain;
    int32_t pm1Voltage;
    int32_t pm2Voltage;
    int32_t fscThreshold;
    int32_t pm1Threshold;
    int32_t pm2Threshold;
    int32_t expectedParticles;
};

/* The third-PMT log (adds PM3): replicates 25-29, 31-35, 37-41; averages 14-18; CVs 19-23; FSC gain 46;
   PM1 to PM3 voltage 43-45; FSC, PM1, PM2 and PM3 threshold 47-50; expected particles/mL 9. */
struct ZarvoCheckQuarnelRunStatistics
{
    float replicate1[5];
    float replicate2[5];
    float replicate3[5];
    float average[5];
    float cv[5];
    int32_t fscGain;
    int32_t pm1Voltage;
    int32_t pm2Voltage;
    int32_t pm3Voltage;
    int32_t fscThreshold;
    int32_t pm1Threshold;
    int32_t pm2Threshold;
    int32_t pm3Threshold;
    int32_t expectedParticles;
};
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ZarvoCheckRunStatistics) == 27 * 4, "27 fields of 32 bits");
static_assert(sizeof(ZarvoCheckQuarnelRunStatistics) == 34 * 4, "34 fields of 32 bits");
#endif
