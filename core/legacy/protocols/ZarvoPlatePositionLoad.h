// Moving the plate loader to a cleaning position (a tube when row < 1, else a well of the 96-well plate),
// shared by the plate backflush and the plate quick clean.
#pragma once

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoLoadDriver;

// Selects and loads the position, writing "*** STATUS: Perform <purpose> using tube T%d." or "... well
// %c%d." to the worklist log, then shows the position to the host; the first failing command's code.
int LoadPlatePosition(CZarvoLoadDriver& loader, CZarvoAssayEngine* engine, int row, int column,
                      const char* purpose);
} // namespace ZarvoLegacy
