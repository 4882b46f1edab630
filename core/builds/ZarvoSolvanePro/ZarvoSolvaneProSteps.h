// The step tables of the protein-expression protocols, small-tube and plate.
#pragma once

#include "runner/ZarvoStepTable.h"

#include <vector>

namespace ZarvoSolvaneProSteps
{
using Steps = ZarvoStepTable::Steps;
Steps TubeAdjustSettings();
Steps TubeSampling();
Steps PlateAdjustSettings();
// Step 1 sets the raw-data rate given (20000 or 40000 Hz).
Steps PlateSampling(int rawDataRate);
// A step's time by its number (from 1); nothing for a number the table does not have.
void SetStepTime(Steps& steps, int number, long ms);
} // namespace ZarvoSolvaneProSteps
