// The plate instrument's synthetic samples: the generator source every simulated instrument shares.
#pragma once

#include "sim/common/CZarvoSimGeneratorSource.h"

using CZarvoSimPlateGeneratorSource = CZarvoSimGeneratorSource;
