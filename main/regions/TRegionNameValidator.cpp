#include "regions/TRegionNameValidator.h"
