// The constants the reduced programs share: their instrument data module, no check of the build's version,
// the switches "-demo", "-channels" and "-raw", and demo recordings of three channels at 20,000 samples
// per second.
#pragma once

#include "app/TModuleStart.h"

TModuleProgram ReducedModuleProgram(const QString& title, const QString& libraryFile, const QString& populations);
