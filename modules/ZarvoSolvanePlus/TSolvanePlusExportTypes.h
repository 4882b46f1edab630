// The build's own exports need the core's handle type first.
#pragma once

#include "ZarvoCoreExports.h"
#include "ZarvoSolvanePlusExports.h"
