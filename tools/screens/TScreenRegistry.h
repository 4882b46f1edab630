// The registry lives in the kit, shared with the module programs' screens tools.
#pragma once

#include "kit/TScreenRegistry.h"
