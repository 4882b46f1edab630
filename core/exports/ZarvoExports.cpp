#include "exports/ZarvoExports.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "exports/CZarvoHandleRegistry.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "protocols/CZarvoProtocol.h"
#include "worklist/CZarvoWorklist.h"

#include <cstring>

using Kind = CZarvoHandleRegistry::Kind;

namespace ZarvoExports
{
namespace
{
CZarvoHandleRegistry& Registry()
{
    return CZarvoHandleRegistry::Instance();
}
} // namespace

CZarvoAssayEngine* Engine(ZarvoHandle handle)
{
    return static_cast<CZarvoAssayEngine*>(Registry().Find(handle, Kind::Engine));
}

CZarvoInstrumentDriver* Driver(ZarvoHandle handle)
{
    return static_cast<CZarvoInstrumentDriver*>(Registry().Find(handle, Kind::Driver));
}

CZarvoRunDriver* RunDriver(ZarvoHandle driver)
{
    CZarvoInstrumentDriver* instrument = Driver(driver);
    return instrument ? instrument->GetRunDriver() : nullptr;
}

CZarvoLoadDriver* LoadDriver(ZarvoHandle driver)
{
    CZarvoInstrumentDriver* instrument = Driver(driver);
    return instrument ? instrument->GetLoadDriver() : nullptr;
}

// A session passed to another engine than the one that opened it would be unknown to that engine's
// persistence engine, so the owner is part of the check.
CZarvoFCSSession* Session(ZarvoHandle engine, ZarvoHandle session)
{
    if (Registry().Owner(session) != engine)
        return nullptr;
    return static_cast<CZarvoFCSSession*>(Registry().Find(session, Kind::Session));
}

CZarvoFCSSession* AnySession(ZarvoHandle session)
{
    return static_cast<CZarvoFCSSession*>(Registry().Find(session, Kind::Session));
}

CZarvoCSVFile* CSVFile(ZarvoHandle engine, ZarvoHandle file)
{
    if (Registry().Owner(file) != engine)
        return nullptr;
    return static_cast<CZarvoCSVFile*>(Registry().Find(file, Kind::CSVFile));
}

CZarvoWorklist* Worklist(ZarvoHandle handle)
{
    return static_cast<CZarvoWorklist*>(Registry().Find(handle, Kind::Worklist));
}

// Protocols reach hosts from ZarvoAssayEngine_FindProtocol and through the start call-backs; both list
// them under the engine that runs them.
CZarvoProtocol* Protocol(ZarvoHandle handle)
{
    return static_cast<CZarvoProtocol*>(Registry().Find(handle, Kind::Protocol));
}

CZarvoRegionGatingEngine* Gating(ZarvoHandle engine)
{
    CZarvoAssayEngine* assay = Engine(engine);
    return assay ? assay->GetRegionGatingEngine() : nullptr;
}

QString FromC(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

bool CopyOut(const QString& text, char* buffer, int32_t size)
{
    const QByteArray bytes = text.toLatin1();
    if (!buffer || size <= 0 || size <= bytes.size())
        return false;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}

void SetModified(CZarvoAssayEngine* engine)
{
    engine->SetDataModifiedFlag(true);
}

ZarvoHandle AdoptEngine(std::unique_ptr<CZarvoAssayEngine> engine, ZarvoHandle driver, int* status)
{
    if (!engine)
        return 0;
    const int result = engine->Initialize(Driver(driver));
    if (status)
        *status = result;
    return Registry().Add(static_cast<CZarvoAssayEngine*>(engine.release()), Kind::Engine);
}

void ResetHandles()
{
    Registry().Reset();
}
} // namespace ZarvoExports
