// The 96-well plate map of the plate screens, also lent to the report's plate-view item.
#pragma once

class TTableProxyView;

// A dose series across the plate, with a pool, a framed well and a selection; its data lives as long as it.
TTableProxyView* makePlateMap();
