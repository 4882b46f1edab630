// The cleaning program's way to its build's own functions (the cleaning engine, parking, the clean
// history). Tests replace entries; the window resolves the table when it is made.
#pragma once

#include "ZarvoCoreExports.h"

#include "ZarvoCleanExports.h"
#include "ZarvoCleanLoader.h"
#include "app/TBuildTable.h"

using TCleanCore = TBuildTable<ZarvoCleanTable::Functions>;

inline TCleanCore::Functions& CleanCore()
{
    return TCleanCore::Instance().Table();
}
