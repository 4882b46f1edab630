// The proliferation build's hand-written exports: the engine factory and the two option setters, which
// mark the data modified.
#include "ZarvoBrastelBlue.h"

#include "CZarvoBrastelAssayEngine.h"

#include "exports/ZarvoExports.h"

using namespace ZarvoExports;

namespace
{
// Gives null when the handle's engine is of another class, which makes the setters below do
// nothing.
CZarvoBrastelAssayEngine* BrastelEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoBrastelAssayEngine*>(Engine(handle));
}
} // namespace

extern "C" {

// The shared template builds the engine for this driver and is handed the caller's result pointer
// unchanged.
ZARVO_EXPORT ZarvoHandle CreateZarvoBrastelTivanAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoBrastelAssayEngine>(driver, result);
}

ZARVO_EXPORT void ZarvoBrastelAssayEngine_SetDisplayEventsOption(ZarvoHandle engine, int32_t option)
{
    CZarvoBrastelAssayEngine* brastel = BrastelEngine(engine);
    if (!brastel)
        return;
    // The option is stored as a short, so a value has to lie between -32768 and 32767 to arrive
    // unchanged. The setter itself does not touch the modified flag, hence the separate call after
    // it.
    brastel->SetDisplayEventsOption(static_cast<short>(option));
    brastel->SetDataModifiedFlag(true);
}

ZARVO_EXPORT void ZarvoBrastelAssayEngine_SetHistoDisplayEventsOption(ZarvoHandle engine, int32_t option)
{
    CZarvoBrastelAssayEngine* brastel = BrastelEngine(engine);
    if (!brastel)
        return;
    brastel->SetHistoDisplayEventsOption(static_cast<short>(option));
    brastel->SetDataModifiedFlag(true);
}

} // extern "C"
