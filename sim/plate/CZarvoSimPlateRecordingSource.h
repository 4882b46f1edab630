// The plate instrument's recorded samples: the recording source every simulated instrument shares.
#pragma once

#include "sim/common/CZarvoSimRecordingSource.h"

using CZarvoSimPlateRecordingSource = CZarvoSimRecordingSource;
