#include "drivers/CZarvoSettingsMemoryInstrumentDriver.h"

// Out of line so that the class's type information lives in the library once.
CZarvoSettingsMemoryInstrumentDriver::~CZarvoSettingsMemoryInstrumentDriver() = default;
