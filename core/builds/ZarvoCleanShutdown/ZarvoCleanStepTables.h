// The step tables of the cleaning build's XML protocols, kept as data.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <cstddef>
#include <vector>

struct ZarvoCleanStep
{
    int number;
    const char* description; // null: a prompt step, which shows no description
    long timeMs;             // 0: no limit
    bool allowSkip;
    const char* xml;
};

struct ZarvoCleanStepTable
{
    const ZarvoCleanStep* steps;
    std::size_t count;
};

namespace ZarvoCleanStepTables
{
extern const ZarvoCleanStepTable BackflushOnly;
extern const ZarvoCleanStepTable Cleaning;
extern const ZarvoCleanStepTable SuperClean;
extern const ZarvoCleanStepTable CleaningSub;
extern const ZarvoCleanStepTable CleaningCycle;
extern const ZarvoCleanStepTable CleanShutdownVimo2;

// The table as a protocol's steps.
std::vector<CZarvoProtocol::ProtocolStep> Steps(const ZarvoCleanStepTable& table);
} // namespace ZarvoCleanStepTables
