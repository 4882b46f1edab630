// The early test build's regions, one of each early kind over its first two parameters: a rectangle
// region and a histogram marker whose names hold a "/", and the dot-plot marker "Nucleated Cells".
#pragma once

class CZarvoAssayEngine;

namespace ZarvoTestEarlyRegions
{
// 0, or 1 when a region cannot be made or listed.
int Add(CZarvoAssayEngine& engine);
}
