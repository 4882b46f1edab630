// The worklist property record that module programs exchange with the library: 2124 bytes, packed,
// little-endian, texts 8-bit Latin-1 and zero-terminated.
#pragma once

#include <stdint.h>

#pragma pack(push, 1)
// Fixes the byte layout of a record that programs built separately can share as raw memory. The
// struct sets the order and widths of the fields under one-byte packing, and the assertions after
// it stop a C++ build whose layout differs. A C build gets the struct without those checks. A
// changed field therefore needs its assertions changed too, and breaks exchange with programs
// built against the former layout.
struct ZarvoWorklistProperties
{
    int16_t assayType;
    int16_t acquisitionOrder;
    // The terminator counts towards the size, so at most 1023 characters fit.
    char worklistName[1024];
    uint8_t capillaryWashState;
    uint8_t mixerWashState;
    // Fills bytes 1030 and 1031 so that the 32-bit field after it starts at 1032, a multiple of
    // four.
    uint8_t reserved1[2];
    int32_t capillaryWashTime;
    uint8_t mixerState;
    uint8_t reserved2[3];
    int32_t mixTime;
    int32_t mixSpeed;
    int32_t maxAllowedTimeAfterMix;
    int32_t docVersion;
    int32_t quickCleanFrequency;
    int16_t wellExtendedTimeOut;
    int16_t tubeExtendedTimeOut;
    int16_t highConcWarningLimit;
    char settingsFileName[1024];
    int16_t automaticClogDetection;
    char adjustSettingsWell[5];
    char backflushWell[5];
    // One byte longer than the two wells before it: 2092 + 5 + 5 + 6 = 2108, which keeps the float
    // on a multiple of four.
    char quickCleanWell[6];
    float clogThreshold;
    uint8_t appendAllowed;
    uint8_t reserved3[3];
    int32_t capillaryWashTube;
    int16_t cleanType;
    int16_t cleanAndShutdownTube;
};
#pragma pack(pop)

#ifdef __cplusplus
#include <bit>
#include <cstddef>

// The fields are plain native integers with no byte swapping, so a big-endian build has to stop
// here.
static_assert(std::endian::native == std::endian::little, "the record is exchanged in little-endian order");
static_assert(sizeof(float) == 4);
// Catches bytes added after the last field, which no offset check would notice.
static_assert(sizeof(ZarvoWorklistProperties) == 2124);
// The offsets catch what the total size misses: swapping mixTime and mixSpeed keeps 2124 bytes but
// moves mixTime from 1040 to 1044.
static_assert(offsetof(ZarvoWorklistProperties, assayType) == 0);
static_assert(offsetof(ZarvoWorklistProperties, acquisitionOrder) == 2);
static_assert(offsetof(ZarvoWorklistProperties, worklistName) == 4);
static_assert(offsetof(ZarvoWorklistProperties, capillaryWashState) == 1028);
static_assert(offsetof(ZarvoWorklistProperties, mixerWashState) == 1029);
static_assert(offsetof(ZarvoWorklistProperties, reserved1) == 1030);
static_assert(offsetof(ZarvoWorklistProperties, capillaryWashTime) == 1032);
static_assert(offsetof(ZarvoWorklistProperties, mixerState) == 1036);
static_assert(offsetof(ZarvoWorklistProperties, reserved2) == 1037);
static_assert(offsetof(ZarvoWorklistProperties, mixTime) == 1040);
static_assert(offsetof(ZarvoWorklistProperties, mixSpeed) == 1044);
static_assert(offsetof(ZarvoWorklistProperties, maxAllowedTimeAfterMix) == 1048);
static_assert(offsetof(ZarvoWorklistProperties, docVersion) == 1052);
static_assert(offsetof(ZarvoWorklistProperties, quickCleanFrequency) == 1056);
static_assert(offsetof(ZarvoWorklistProperties, wellExtendedTimeOut) == 1060);
static_assert(offsetof(ZarvoWorklistProperties, tubeExtendedTimeOut) == 1062);
static_assert(offsetof(ZarvoWorklistProperties, highConcWarningLimit) == 1064);
static_assert(offsetof(ZarvoWorklistProperties, settingsFileName) == 1066);
static_assert(offsetof(ZarvoWorklistProperties, automaticClogDetection) == 2090);
static_assert(offsetof(ZarvoWorklistProperties, adjustSettingsWell) == 2092);
static_assert(offsetof(ZarvoWorklistProperties, backflushWell) == 2097);
static_assert(offsetof(ZarvoWorklistProperties, quickCleanWell) == 2102);
static_assert(offsetof(ZarvoWorklistProperties, clogThreshold) == 2108);
static_assert(offsetof(ZarvoWorklistProperties, appendAllowed) == 2112);
static_assert(offsetof(ZarvoWorklistProperties, reserved3) == 2113);
static_assert(offsetof(ZarvoWorklistProperties, capillaryWashTube) == 2116);
static_assert(offsetof(ZarvoWorklistProperties, cleanType) == 2120);
// The last field takes two bytes, 2122 + 2 = 2124, so the record has no tail padding.
static_assert(offsetof(ZarvoWorklistProperties, cleanAndShutdownTube) == 2122);
#endif
