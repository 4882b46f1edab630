// Factories and destroyers, library-wide host call-backs and the utility functions of the interface.
#include "exports/ZarvoExports.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoGeneration.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "drivers/tube/ZarvoTivanHardware.h"
#include "engine/CZarvoAssayEngine.h"
#include "base/CZarvoUtility.h"
#include "base/ZarvoGeneration.h"
#include "base/ZarvoLibrary.h"
#include "base/CZarvoHandleRegistry.h"
#include "files/ZarvoWorkingCopies.h"
#include "worklist/CZarvoWorklist.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

using namespace ZarvoExports;
using Kind = CZarvoHandleRegistry::Kind;

namespace
{
bool IsDriverInUse(const CZarvoInstrumentDriver* driver)
{
    for (void* object : Registry().Objects(Kind::Engine))
        if (static_cast<CZarvoAssayEngine*>(object)->GetInstrumentDriver() == driver)
            return true;
    return false;
}

// Drivers the host destroyed before their engine go when no live engine uses them any more.
void ReleaseRetiredDrivers()
{
    bool terminate = false;
    for (const CZarvoHandleRegistry::RetiredDriver& retired : Registry().TakeRetiredDrivers())
    {
        if (IsDriverInUse(retired.driver))
        {
            Registry().RetireDriver(retired.driver, retired.terminateLibrary);
            continue;
        }
        delete retired.driver;
        terminate = terminate || retired.terminateLibrary;
    }
    if (terminate)
        TerminateZarvo13();
}

// The generation's driver of that kind, else the core's, once the library is started.
template <typename CoreDriver>
ZarvoHandle CreateStarted(CZarvoInstrumentDriver* (IZarvoGeneration::*generations)() const)
{
    if (!InitZarvo13())
        return 0;
    CZarvoInstrumentDriver* driver = (ZarvoGeneration().*generations)();
    if (!driver)
        driver = new (std::nothrow) CoreDriver();
    return Registry().Add(driver, Kind::Driver);
}

// A driver whose engine still uses it stays alive (without a handle) until that engine is shut down;
// destroying it now would leave the engine with a dangling driver.
void DestroyDriver(ZarvoHandle handle, bool terminateLibrary)
{
    CZarvoInstrumentDriver* driver = Driver(handle);
    if (!driver)
        return;
    Registry().Remove(handle, Kind::Driver);
    if (IsDriverInUse(driver))
    {
        Registry().RetireDriver(driver, terminateLibrary);
        return;
    }
    delete driver;
    if (terminateLibrary)
        TerminateZarvo13();
}
} // namespace

extern "C"
{
    // The plate driver is only of use with both of its drivers: without them it cannot even connect.
    ZARVO_EXPORT ZarvoHandle CreateZarvoInstrumentDriverTivan96(void)
    {
        if (!InitZarvo13())
            return 0;
        // A generation's own plate instrument may have no load driver; its run driver is still required.
        if (CZarvoInstrumentDriver* own = ZarvoGeneration().CreatePlateDriver())
        {
            if (!own->GetRunDriver())
            {
                delete own;
                return 0;
            }
            return Registry().Add(own, Kind::Driver);
        }
        CZarvoInstrumentDriverTivan96* driver = nullptr;
        try
        {
            driver = new CZarvoInstrumentDriverTivan96();
        }
        catch (const std::bad_alloc&)
        {
            return 0;
        }
        if (!driver->GetRunDriver() || !driver->GetLoadDriver())
        {
            delete driver;
            return 0;
        }
        return Registry().Add(static_cast<CZarvoInstrumentDriver*>(driver), Kind::Driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoInstrumentDriverTivan(void)
    {
        return CreateStarted<CZarvoInstrumentDriverTivan>(&IZarvoGeneration::CreateTubeDriver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoInstrumentDriverDetached(void)
    {
        return CreateStarted<CZarvoInstrumentDriverDetached>(&IZarvoGeneration::CreateDetachedDriver);
    }

    // The analysis-mode driver starts nothing, so that it can be made while another program holds the
    // library. Without a started library there is no buffer pool; its playback then has nothing to fill
    // and stops, as every user of the pool checks for it.
    ZARVO_EXPORT ZarvoHandle CreateDummyInstrumentDriver(void)
    {
        auto* driver = new (std::nothrow) CZarvoInstrumentDriverDetached();
        if (!driver)
            return 0;
        if (CZarvoRunDriver* run = driver->GetRunDriver())
            run->SetConvertFSCGainFlag(true);
        return Registry().Add(static_cast<CZarvoInstrumentDriver*>(driver), Kind::Driver);
    }

    // 0 still shuts the library down; a handle the library does not know changes nothing.
    ZARVO_EXPORT void DestroyZarvoInstrumentDriverTivan(ZarvoHandle driver)
    {
        if (driver == 0)
        {
            TerminateZarvo13();
            return;
        }
        DestroyDriver(driver, true);
    }

    ZARVO_EXPORT void DestroyDummyInstrumentDriver(ZarvoHandle driver)
    {
        DestroyDriver(driver, false);
    }

    // The handles go first, so that a call-back reached during the shut-down finds the engine gone.
    ZARVO_EXPORT void ShutdownZarvoAssayEngine(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return;
        Registry().Remove(engine, Kind::Engine);
        Registry().RemoveOwnedBy(engine);
        assay->Shutdown();
        delete assay;
        ReleaseRetiredDrivers();
    }

    ZARVO_EXPORT ZarvoHandle ZarvoWorklist_CreateFromFile(const char* path)
    {
        if (!path || !*path)
            return -1;
        auto* worklist = new (std::nothrow) CZarvoWorklist();
        if (!worklist)
            return -1;
        if (worklist->CreateFromFile(PathFromC(path)) != 0)
        {
            delete worklist;
            return -1;
        }
        return Registry().Add(worklist, Kind::Worklist);
    }

    // An engine that was given this worklist as its active one forgets it first.
    ZARVO_EXPORT void ZarvoWorklist_DeletePtr(ZarvoHandle worklist)
    {
        CZarvoWorklist* list = Worklist(worklist);
        if (!list)
            return;
        Registry().Remove(worklist, Kind::Worklist);
        for (void* object : Registry().Objects(Kind::Engine))
        {
            auto* engine = static_cast<CZarvoAssayEngine*>(object);
            if (engine->GetActiveWorklist() == list)
                engine->SetActiveWorklist(nullptr);
        }
        delete list;
    }

    // Only buffers that ZarvoAssayEngine_GetAllLogEntries handed out are freed.
    ZARVO_EXPORT void FreeLogBuffer(char* buffer)
    {
        if (!buffer || !Registry().RemoveObject(buffer, Kind::LogBuffer))
            return;
        Registry().RetireAddress(buffer);
        delete[] buffer;
    }

    // The load drivers' and the protocol-status registrations are the call-backs' own
    // (drivers/ZarvoDriverCallbacks.cpp).

    ZARVO_EXPORT void ZarvoRunDriver_RegisterGetRAWFileNameCallback(ZarvoGetRAWFileNameCallback callback)
    {
        CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(callback);
    }

    // The host's message box, void (*)(const char* text); null removes it. Only the blue builds tell the
    // operator through it (a sample refused before the settings were adjusted).
    ZARVO_EXPORT void RegisterCallback_ZarvoMessageBox(void* callback)
    {
        CZarvoLibraryContext::Instance().SetMessageBoxCallback(
            reinterpret_cast<CZarvoLibraryContext::MessageBoxCallback>(callback));
    }

    ZARVO_EXPORT bool IsUserAllowedToSetAdminConfiguration(void)
    {
        return CZarvoUtility::IsUserAllowedToSetAdminConfiguration();
    }

    ZARVO_EXPORT bool ZarvoUtility_IsMinimumDiskSpaceAvailable(const char* path, int32_t minimumMB,
                                                               int32_t* freeMB)
    {
        long free = 0;
        const int enough = CZarvoUtility::IsMinimumDiskSpaceAvailable(PathFromC(path), minimumMB, free);
        if (freeMB)
            *freeMB = static_cast<int32_t>(std::clamp<long>(free, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
        return enough == 1;
    }

    ZARVO_EXPORT int32_t ZarvoUtility_KeepWorkingCopy(const char* name, char* message, int32_t size)
    {
        ZarvoWorkingCopies::LeftCopy left;
        if (!ZarvoWorkingCopies::FindLeftByName(QString::fromUtf8(name ? name : ""), left))
            return 1;
        ZarvoWorkingCopies::Keep(left);
        CopyOutUtf8(ZarvoWorkingCopies::KeptText(left), message, size);
        return 0;
    }

    ZARVO_EXPORT void ZarvoTivan_SetPMSupplyStatus(bool on)
    {
        SetPMSupplyBit(on);
    }

    ZARVO_EXPORT bool ZarvoTivan_GetPMSupplyStatus(void)
    {
        return ReadRegisterBit(2, 2);
    }
}
