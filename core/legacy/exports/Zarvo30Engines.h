// How a factory hands a legacy engine to the host: bound to the driver behind its handle and listed, so that
// every exported engine function finds it by its handle.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;

// Initialises the engine with the driver the handle names (none for a bad handle; the result is not
// examined, as the factories do) and gives its handle; 0, and the engine deleted, when it is null.
ZARVO_EXPORT intptr_t HandOutEngine(CZarvoAssayEngine* engine, intptr_t driver);
// The engine behind a handle, or null.
ZARVO_EXPORT CZarvoAssayEngine* FindEngine(intptr_t handle);
} // namespace ZarvoLegacy
