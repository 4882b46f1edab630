// How a factory hands a legacy engine to the host: bound to the driver behind its handle and listed, so that
// every exported engine function finds it by its handle.
#pragma once

#include "platform/ZarvoExport.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/events/ZarvoLegacyForms.h"

#include <cstdint>
#include <new>
#include <string>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;

// Initialises the engine with the driver the handle names (none for a bad handle) and gives its handle; 0
// when it is null. An engine whose Initialize failed is handed out too, with an ERROR in its log.
ZARVO_EXPORT intptr_t HandOutEngine(CZarvoAssayEngine* engine, intptr_t driver);
// The engine the exported factory named factory makes: the build's form's own class where it has one (a
// subclass of Engine), else an Engine.
template <class Engine> Engine* NewEngine(const char* factory)
{
    CZarvoAssayEngine* own = CZarvoLegacyClasses::Current().CreateEngine(factory);
    if (!own)
        return new (std::nothrow) Engine;
    if (auto* engine = dynamic_cast<Engine*>(own))
        return engine;
    delete own;
    return nullptr;
}
// The engine behind a handle, or null.
ZARVO_EXPORT CZarvoAssayEngine* FindEngine(intptr_t handle);
// A text getter's copy: the text and its terminator into a buffer longer than it (0); otherwise the buffer
// stays untouched and the answer is refused.
ZARVO_EXPORT int CopyOutText(const std::string& text, char* buffer, int32_t size, int refused);
} // namespace ZarvoLegacy
