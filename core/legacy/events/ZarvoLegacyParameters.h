// The legacy engines' ten event parameters: index, look-up name and FCS short name.
#pragma once

namespace ZarvoLegacy
{
struct ZarvoLegacyParameter
{
    const char* name;
    const char* shortName;
};

constexpr int kLegacyParameterCount = 10;
constexpr ZarvoLegacyParameter kLegacyParameters[kLegacyParameterCount] = {
    {"FSCMax", "FS-P"},       {"FSCWidth", "FS-W"},     {"PM1Max", "FL1-P"},    {"PM1Width", "FL1-W"},
    {"PM2Max", "FL2-P"},      {"PM2Width", "FL2-W"},    {"TimeMax", "TIME"},    {"FSCLogMax", "FS-PL"},
    {"PM1LogMax", "FL1-PL"},  {"PM2LogMax", "FL2-PL"}};

// Detector channels of the four-channel frame (PM3, PM2, PM1, FSC) behind the parameters.
constexpr int kFscChannel = 3;
constexpr int kPm1Channel = 2;
constexpr int kPm2Channel = 1;
constexpr int kPm3Channel = 0;
} // namespace ZarvoLegacy
