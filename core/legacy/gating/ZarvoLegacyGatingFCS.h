// The regions and gates of a gating engine as keywords of the current FCS data set: written behind its TEXT
// at the file's position (the data set's start), read back from the file's keyword table.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoLegacy
{
class CZarvoFCSFile;
class CZarvoRegionGatingEngine;

// "ZRV$NREGIONS", then per region "ZRV$R%dACT" and its own keywords. 1 without a repository.
ZARVO_EXPORT int WriteRegionsFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file);
// Deletes the regions and makes the data set's; a region that fails deletes them all again (non-zero).
// 1 without a repository or for a data set that is not FCS 3.0.
ZARVO_EXPORT int ReadRegionsFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file);
ZARVO_EXPORT int WriteGatesFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file);
ZARVO_EXPORT int ReadGatesFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file);
} // namespace ZarvoLegacy
