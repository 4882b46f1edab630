// The cleaning build's exported functions: its engine factory, capillary parking and the clean history.
#include "ZarvoCleanShutdown.h"

#include "CZarvoCleanShutdownAssayEngine.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "exports/ZarvoExports.h"

#include <new>

using namespace ZarvoExports;

namespace
{
// Null also when the handle names an engine of another class, so each caller tests one pointer.
CZarvoCleanShutdownAssayEngine* CleanEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoCleanShutdownAssayEngine*>(Engine(handle));
}

// Takes a null engine, so the result of CleanEngine can be passed straight in; null comes back if
// any link is absent.
CZarvoLoadDriver* EngineLoadDriver(CZarvoCleanShutdownAssayEngine* engine)
{
    CZarvoInstrumentDriver* driver = engine ? engine->GetInstrumentDriver() : nullptr;
    return driver ? driver->GetLoadDriver() : nullptr;
}
} // namespace

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoCleanShutdownAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoCleanShutdownAssayEngine>(driver, result);
}

// False means either that the driver cannot park or that there is no load driver to ask.
ZARVO_EXPORT bool ZarvoCleanShutdownAssayEngine_CanPerformParking(ZarvoHandle engine)
{
    CZarvoLoadDriver* load = EngineLoadDriver(CleanEngine(engine));
    return load && load->CanPerformParking();
}

ZARVO_EXPORT bool ZarvoCleanShutdownAssayEngine_IsParkingAllowed(ZarvoHandle engine, long* version)
{
    CZarvoLoadDriver* load = EngineLoadDriver(CleanEngine(engine));
    if (!load)
        return false;
    // Asked before the tray controller has run, the answer would rest on a version not read yet.
    auto* plate = dynamic_cast<CZarvoLoadDriverTivan96*>(load);
    if (plate)
        plate->AskTrayFirmwareVersion();
    if (load->CanPerformParking())
        return true;
    // The version is written only when parking is refused on a plate driver; otherwise the
    // caller's value stays as it was. Text that is not a whole number gives 0.
    if (version && plate)
        *version = plate->GetTrayFirmwareVersion().toLong();
    return false;
}

ZARVO_EXPORT int ZarvoAssayEngine_GetCleanHistoryFileName(ZarvoHandle engine, char* buffer, int size)
{
    CZarvoCleanShutdownAssayEngine* clean = CleanEngine(engine);
    if (!clean || !buffer)
        return -1;
    const QString path = clean->GetCleanHistoryFileName();
    // The path only whole, with its terminator; the buffer is left as it was otherwise.
    return !path.isEmpty() && CopyOut(path, buffer, size) ? 0 : -1;
}

// A bad handle or null name gives -1; otherwise the engine's own result is passed on, 0 for
// success. The name is read in the local 8-bit encoding.
ZARVO_EXPORT int ZarvoAssayEngine_ExportHistoryLog(ZarvoHandle engine, const char* fileName)
{
    CZarvoCleanShutdownAssayEngine* clean = CleanEngine(engine);
    if (!clean || !fileName)
        return -1;
    return clean->ExportHistoryLog(QString::fromLocal8Bit(fileName));
}

ZARVO_EXPORT int ZarvoAssayEngine_GetHistoryContent(ZarvoHandle engine, char** text)
{
    CZarvoCleanShutdownAssayEngine* clean = CleanEngine(engine);
    if (!clean || !text)
        return -1;
    *text = nullptr;
    QByteArray content;
    // No history is not an error: the result is 0 and the text stays null, so the host must test
    // the pointer as well as the result.
    if (!clean->GetHistoryContent(content))
        return 0;
    *text = HostText(content);
    return 0;
}

} // extern "C"
