// The file rows of Zarvo30.tbl: the sample's name and number, FCS sessions, data sets and the result CSV.
// Sessions and CSV files are handed out as handles owned by their engine.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/check/CZarvoCheckCSVFile.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <string>

using LegacyEngine = ZarvoLegacy::CZarvoAssayEngine;
using ZarvoLegacy::CZarvoCSVFile;
using ZarvoLegacy::CZarvoFCSSession;
using ZarvoLegacy::CZarvoPersistenceEngine;
using ZarvoLegacy::FindEngine;
using Kind = CZarvoHandleRegistry::Kind;

namespace
{
CZarvoHandleRegistry& Registry()
{
    return CZarvoHandleRegistry::Instance();
}

CZarvoPersistenceEngine* Persistence(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->GetPersistenceEngine() : nullptr;
}

// The engine's own session or CSV file behind a handle, or null.
template <typename T> T* Owned(ZarvoHandle engine, ZarvoHandle handle, Kind kind)
{
    void* object = Registry().Find(handle, kind);
    return object && Registry().Owner(handle) == engine ? static_cast<T*>(object) : nullptr;
}

CZarvoFCSSession* AnySession(ZarvoHandle handle)
{
    return static_cast<CZarvoFCSSession*>(Registry().Find(handle, Kind::Session));
}

std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// A host's sample without events measured nothing: the host is told (an ERROR and its message call-back)
// and neither a data set nor a result row is written. The instrument check refuses its own empty runs.
bool RefusesEmptySample(ZarvoHandle engine)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return false;
    std::string name;
    assay->GetName(name);
    const ZarvoLegacy::CZarvoEventRepository* repository = assay->GetActiveEventRepository();
    if (name == "Check" || (repository && repository->GetNumEvents() > 0))
        return false;
    assay->AddLogEntry(8, CZarvoPersistenceEngine::kNoEventsText);
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(CZarvoPersistenceEngine::kNoEventsText, 0, 0);
    return true;
}
} // namespace

extern "C"
{
ZARVO_EXPORT int32_t ZarvoAssayEngine_SetSampleID(ZarvoHandle engine, const char* sampleID)
{
    LegacyEngine* assay = FindEngine(engine);
    if (!assay)
        return -1;
    return sampleID ? assay->SetSampleID(sampleID) : 1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_SetSampleCounter(ZarvoHandle engine, int32_t counter)
{
    LegacyEngine* assay = FindEngine(engine);
    return assay ? assay->SetSampleCounter(counter) : -1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_OpenFCSSession(ZarvoHandle engine, const char* path, int32_t mode, bool check,
                                                     ZarvoHandle* session)
{
    if (session)
        *session = 0;
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    if (!persistence)
        return -1;
    if (!path || !session)
        return 1;
    // An empty file to append to is started anew: nothing in it belongs to another assay. So is one that holds
    // only the data set a killed run of ours began, with no event: it would stand in every later run's way.
    QFileInfo existing(QString::fromLocal8Bit(path));
    if (mode == 3 && existing.isFile() && existing.size() > 0 &&
        ZarvoLegacyDataset::OnlyBegun(existing.filePath()) && QFile(existing.filePath()).resize(0))
        existing.refresh();
    if (mode == 0 || mode == 2 || (mode == 3 && check && existing.exists() && existing.size() > 0))
        if (!persistence->DetermineFCSAssayCompatibility(path, mode == 3))
        {
            persistence->TellSessionRefused(path, "it is not a data file of this assay");
            return -1;
        }
    CZarvoFCSSession* opened = nullptr;
    const int result = persistence->OpenFCSSession(path, mode, opened);
    if (result != 0)
        return result;
    *session = Registry().Add(opened, Kind::Session, engine);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_CloseFCSSession(ZarvoHandle engine, ZarvoHandle session, const char* path)
{
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoFCSSession* object = Owned<CZarvoFCSSession>(engine, session, Kind::Session);
    if (!persistence || !object)
        return -1;
    Registry().Remove(session, Kind::Session);
    return persistence->CloseFCSSession(object, Text(path));
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_ReadFCSDataset(ZarvoHandle engine, ZarvoHandle session, int32_t dataset)
{
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoFCSSession* object = Owned<CZarvoFCSSession>(engine, session, Kind::Session);
    return persistence && object ? persistence->ReadFCSDataset(object, dataset) : -1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_AppendFCSDataset(ZarvoHandle engine, ZarvoHandle session, bool fcs30)
{
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoFCSSession* object = Owned<CZarvoFCSSession>(engine, session, Kind::Session);
    if (!persistence || !object)
        return -1;
    return RefusesEmptySample(engine) ? 1 : persistence->AppendFCSDataset(object, fcs30);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_AppendFCSDatasetNoEvents(ZarvoHandle engine, ZarvoHandle session)
{
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoFCSSession* object = Owned<CZarvoFCSSession>(engine, session, Kind::Session);
    return persistence && object ? persistence->AppendFCSDatasetNoEvents(object) : -1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_UpdateFCSDataset(ZarvoHandle engine, ZarvoHandle session, int32_t dataset)
{
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoFCSSession* object = Owned<CZarvoFCSSession>(engine, session, Kind::Session);
    return persistence && object ? persistence->UpdateFCSDataset(object, dataset) : -1;
}

ZARVO_EXPORT int32_t ZarvoFCSSession_GetNumDatasets(ZarvoHandle session)
{
    CZarvoFCSSession* object = AnySession(session);
    return object ? object->GetNumDatasets() : -1;
}

ZARVO_EXPORT int32_t ZarvoFCSSession_GetKeywordValue(ZarvoHandle session, int32_t dataset, const char* keyword,
                                                     char* buffer, int32_t size)
{
    CZarvoFCSSession* object = AnySession(session);
    if (!object)
        return -1;
    if (!keyword || !buffer || size <= 0)
        return 1;
    QString value;
    const int result = object->GetKeywordValue(dataset, QString::fromLatin1(keyword), value);
    if (result != 0)
    {
        buffer[0] = 0;
        return result;
    }
    const QByteArray bytes = value.toLatin1();
    if (bytes.size() >= size)
        return 1;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()) + 1);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_ExportFCS20(ZarvoHandle engine, ZarvoHandle session, int32_t dataset,
                                                  const char* path)
{
    CZarvoFCSSession* object = Owned<CZarvoFCSSession>(engine, session, Kind::Session);
    if (!object)
        return -1;
    return path ? object->ExportFCS20(dataset, QString::fromLocal8Bit(path)) : 1;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_OpenCSVFile(ZarvoHandle engine, const char* path, int32_t mode,
                                                  ZarvoHandle* file)
{
    if (file)
        *file = 0;
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    if (!persistence)
        return -1;
    if (!path || !file)
        return 1;
    CZarvoCSVFile* opened = nullptr;
    const int result = persistence->OpenCSVFile(path, mode, opened);
    if (result != 0)
        return result;
    *file = Registry().Add(opened, Kind::CSVFile, engine);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_AppendCSVDataset(ZarvoHandle engine, ZarvoHandle file)
{
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoCSVFile* object = Owned<CZarvoCSVFile>(engine, file, Kind::CSVFile);
    // The instrument check's history log takes its row the same way.
    if (!object)
        object = Owned<ZarvoLegacy::CZarvoCheckCSVFile>(engine, file, Kind::HistoryFile);
    if (!persistence || !object)
        return -1;
    return RefusesEmptySample(engine) ? 1 : persistence->AppendCSVDataset(object);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_CloseCSVFile(ZarvoHandle engine, ZarvoHandle file)
{
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoCSVFile* object = Owned<CZarvoCSVFile>(engine, file, Kind::CSVFile);
    if (!persistence || !object)
        return -1;
    Registry().Remove(file, Kind::CSVFile);
    return persistence->CloseCSVFile(object);
}

ZARVO_EXPORT int32_t ZarvoAssayEngine_ExportToCSVFile(ZarvoHandle engine, ZarvoHandle session, ZarvoHandle file)
{
    LegacyEngine* assay = FindEngine(engine);
    CZarvoPersistenceEngine* persistence = Persistence(engine);
    CZarvoFCSSession* object = Owned<CZarvoFCSSession>(engine, session, Kind::Session);
    CZarvoCSVFile* csv = Owned<CZarvoCSVFile>(engine, file, Kind::CSVFile);
    if (!assay || !persistence || !object || !csv)
        return -1;
    for (int i = 0; i < object->GetNumDatasets(); ++i)
    {
        if (const int r = persistence->ReadFCSDataset(object, i))
            return r;
        assay->EvaluateSpecialGates();
        if (const int r = persistence->AppendCSVDataset(csv))
            return r;
    }
    return 0;
}
}
