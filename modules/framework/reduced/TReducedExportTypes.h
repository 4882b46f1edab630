// The blue-laser rows need the core's handle type first.
#pragma once

#include "ZarvoCoreExports.h"
#include "ZarvoReducedExports.h"
