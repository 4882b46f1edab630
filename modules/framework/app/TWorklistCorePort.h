// Fills the worklist model's port from the program's core seam.
#pragma once

#include "app/TZarvoCore.h"

struct TWorklistPort;

// The library's worklist functions of the table, for the engine of the acquisition window (0: none yet).
void FillWorklistPort(TWorklistPort& port, const TZarvoCore::Functions& table, ZarvoHandle engine);

// WorklistAssayCode and WorklistAssayName from the engine's GetAssayName; the code, -1 for an assay the
// library does not know.
int TakeWorklistAssay(const TZarvoCore::Functions& table, ZarvoHandle engine);
