// The simulated plate instrument, plugged into the USB registry by the environment: ZARVO_SIM_PLATE set to
// "plate" gives the 96-well instrument with its tray controller, "tube" its single-tube model; both stream
// generated cells, or the recording ZARVO_SIM_RECORDING names (a recording that cannot be read plugs
// nothing and says why on standard error). Programs and tools call it before they set the instrument up, so that their set-up
// finds an instrument as it would find a connected one.
#pragma once

#include "sim/plate/ZarvoSimPlateTypes.h"

class CZarvoSimPlateDevice;

namespace ZarvoSimPlateEnvironment
{
// Plugs the instrument that ZARVO_SIM_PLATE names, once; the plugged device, or null when the variable is
// unset or names no model.
CZarvoSimPlateDevice* PlugFromEnvironment();
// Plugs the given model ("plate" or "tube") built on the configuration, replacing one plugged before; null
// for another name.
CZarvoSimPlateDevice* Plug(const char* model, ZarvoSimPlateConfig config = ZarvoSimPlateConfig());
// Unplugs and deletes what was plugged, writing what the instrument did to the file ZARVO_SIM_DEVICE_LOG names.
void Unplug();
CZarvoSimPlateDevice* Device();
} // namespace ZarvoSimPlateEnvironment
