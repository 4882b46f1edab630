// The cytotoxicity build's rows need the core's handle type first.
#pragma once

#include "ZarvoCoreExports.h"
#include "ZarvoFynloreExports.h"
