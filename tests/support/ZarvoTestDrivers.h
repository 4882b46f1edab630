// The stand-in instrument and engine of the tests are the shared fixtures.
#pragma once

#include "sim/fixtures/ZarvoTestDrivers.h"
