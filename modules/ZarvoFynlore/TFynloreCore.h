// The cytotoxicity build's own functions (its engine factory, the display-update callback, the display
// choice and the reset to the connected instrument). Tests replace entries.
#pragma once

#include "TFynloreExportTypes.h"
#include "ZarvoFynloreLoader.h"
#include "app/TBuildTable.h"

using TFynloreCore = TBuildTable<ZarvoFynloreTable::Functions>;

inline TFynloreCore::Functions& FynloreCore()
{
    return TFynloreCore::Rows();
}
