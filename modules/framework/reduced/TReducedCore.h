// The reduced programs' way to the blue-laser builds' own instrument functions (the plate driver of the blue
// form, the channel count with side scatter, the simulated instrument's demo mode). Tests replace entries.
#pragma once

#include "TReducedExportTypes.h"
#include "ZarvoReducedLoader.h"
#include "app/TBuildTable.h"

using TReducedCore = TBuildTable<ZarvoReducedTable::Functions>;

inline TReducedCore::Functions& ReducedCore()
{
    return TReducedCore::Rows();
}
