// The plate instrument's samples come through the sample source every simulated instrument shares.
#pragma once

#include "sim/common/IZarvoSimSampleSource.h"

using IZarvoSimPlateSampleSource = IZarvoSimSampleSource;
