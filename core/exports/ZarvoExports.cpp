#include "exports/ZarvoExports.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "base/CZarvoHandleRegistry.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "runner/CZarvoProtocol.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "worklist/CZarvoWorklist.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

using Kind = CZarvoHandleRegistry::Kind;

namespace ZarvoExports
{
CZarvoHandleRegistry& Registry()
{
    return CZarvoHandleRegistry::Instance();
}

namespace
{
// A session or CSV file passed to another engine than the one that opened it would be unknown to that
// engine's persistence engine, so the owner is part of the check.
template <typename Object> Object* OwnedBy(ZarvoHandle engine, ZarvoHandle handle, Kind kind)
{
    if (Registry().Owner(handle) != engine)
        return nullptr;
    return static_cast<Object*>(Registry().Find(handle, kind));
}

// A part of the engine behind the handle, or null.
template <typename Get> auto PartOf(ZarvoHandle engine, Get get)
{
    CZarvoAssayEngine* assay = Engine(engine);
    return assay ? (assay->*get)() : nullptr;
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

CZarvoFCSSession* Session(ZarvoHandle engine, ZarvoHandle session)
{
    return OwnedBy<CZarvoFCSSession>(engine, session, Kind::Session);
}

CZarvoFCSSession* AnySession(ZarvoHandle session)
{
    return static_cast<CZarvoFCSSession*>(Registry().Find(session, Kind::Session));
}

CZarvoCSVFile* CSVFile(ZarvoHandle engine, ZarvoHandle file)
{
    return OwnedBy<CZarvoCSVFile>(engine, file, Kind::CSVFile);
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
    return PartOf(engine, &CZarvoAssayEngine::GetRegionGatingEngine);
}

CZarvoEventDetection* Detection(ZarvoHandle engine)
{
    return PartOf(engine, &CZarvoAssayEngine::GetEventDetectionEngine);
}

CZarvoEventRepository* Repository(ZarvoHandle engine)
{
    return PartOf(engine, &CZarvoAssayEngine::GetActiveEventRepository);
}

CZarvoPersistenceEngine* PersistenceEngine(ZarvoHandle engine)
{
    return PartOf(engine, &CZarvoAssayEngine::GetPersistenceEngine);
}

CZarvoProtocolEngine* ProtocolEngine(ZarvoHandle engine)
{
    return PartOf(engine, &CZarvoAssayEngine::GetProtocolEngine);
}

CZarvoProtocol* SequencerProtocol(ZarvoHandle engine)
{
    CZarvoAssayEngine* assay = Engine(engine);
    CZarvoProtocol* protocol = nullptr;
    if (assay)
        assay->FindProtocol(QStringLiteral("Zarvo Sequencer"), protocol);
    return protocol;
}

CZarvoSequencerProtocol* Sequencer(ZarvoHandle engine)
{
    return dynamic_cast<CZarvoSequencerProtocol*>(SequencerProtocol(engine));
}

CZarvoWorklist* EngineWorklist(ZarvoHandle engine)
{
    return PartOf(engine, &CZarvoAssayEngine::GetWorklist);
}

// The detection's area and width settings: within this range the setting reads back unchanged and the
// factor stays a finite positive number.
bool IsScaleSetting(int32_t scale)
{
    return scale >= -1000000 && scale <= 1000000;
}

// NaN fails both comparisons of a plain range test, so it is refused explicitly.
bool IsPercent(float value)
{
    return value >= 0.0f && value <= 100.0f;
}

// A laser line the instrument has; the drivers would otherwise read another line's state for it.
bool IsLaserLine(ZarvoHandle driver, int32_t line)
{
    CZarvoRunDriver* run = RunDriver(driver);
    return run && line >= 0 && line < run->GetNumLaserLines();
}

// A parameter number of the engine's active event repository.
bool IsParameter(ZarvoHandle engine, int32_t parameter)
{
    CZarvoEventRepository* repository = Repository(engine);
    return repository && parameter >= 0 && parameter < repository->GetNumParameters();
}

// An event of the engine's active event repository.
bool IsEvent(ZarvoHandle engine, int32_t event)
{
    CZarvoEventRepository* repository = Repository(engine);
    return repository && event >= 0 && event < repository->GetNumEvents();
}

bool IsPlot(int32_t plot)
{
    return plot >= 0 && plot < CZarvoRegionGatingEngine::kPlotCount;
}

// Gate definitions count regions from 1 at the interface and from 0 inside the gating engine.
QString Renumbered(const QString& definition, bool up)
{
    QString text = definition;
    RenumberGateRegions(text, up);
    return text;
}

int32_t Clamp32(long value)
{
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

int32_t Hundredths(float percent)
{
    const double value = std::trunc(static_cast<double>(percent) * 100.0);
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t Changed(ZarvoHandle engine, int32_t status)
{
    if (status == 0)
        SetModified(Engine(engine));
    return status;
}

int32_t Modified(ZarvoHandle engine, int32_t value)
{
    SetModified(Engine(engine));
    return value;
}

QString FromC(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

QString PathFromC(const char* path)
{
    return path ? QString::fromUtf8(path) : QString();
}

int32_t Latin1Length(const QString& text)
{
    return static_cast<int32_t>(text.toLatin1().size());
}

namespace
{
bool CopyBytes(const QByteArray& bytes, char* buffer, int32_t size)
{
    if (!buffer || size <= 0 || size <= bytes.size())
        return false;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}
} // namespace

bool CopyOutUtf8(const QString& text, char* buffer, int32_t size)
{
    return CopyBytes(text.toUtf8(), buffer, size);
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

int32_t CopyOutLength(const QString& text, char* buffer, int32_t size)
{
    return CopyOut(text, buffer, size) ? Latin1Length(text) : -1;
}

// The drivers and the engine write their texts cut or cleared to the size they are given; the host gets a
// text only whole, and its buffer stays as it was otherwise.
bool CopyWhole(const char* text, char* buffer, int32_t size)
{
    const size_t length = strnlen(text, 255);
    if (!buffer || size <= 0 || static_cast<size_t>(size) <= length)
        return false;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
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

// An engine whose Initialize failed may lack its repository, gating engine or protocols; the host gets
// none.
ZarvoHandle AdoptInitialisedEngine(std::unique_ptr<CZarvoAssayEngine> engine, ZarvoHandle driver)
{
    int status = 0;
    const ZarvoHandle handle = AdoptEngine(std::move(engine), driver, &status);
    if (handle != 0 && status != 0)
    {
        ShutdownZarvoAssayEngine(handle);
        return 0;
    }
    return handle;
}

void ResetHandles()
{
    Registry().Reset();
}
} // namespace ZarvoExports
