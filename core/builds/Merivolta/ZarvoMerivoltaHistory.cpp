/*
 * Resolves a history-file handle to the engine's file object and forwards run queries and copying
 * to it. Find comes first; the other functions dereference its result unchecked, so callers must
 * stop on null. Result codes pass through unchanged.
 */
#include "ZarvoMerivoltaHistory.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckHistoryFile.h"
#include "base/CZarvoHandleRegistry.h"

#include <cstring>

namespace ZarvoMerivoltaHistory
{
// Only a handle the check build handed out for a file its engine still owns is accepted.
CZarvoCheckCSVFile* Find(intptr_t handle)
{
    CZarvoHandleRegistry& registry = CZarvoHandleRegistry::Instance();
    void* listed = registry.Find(handle, CZarvoHandleRegistry::Kind::HistoryFile);
    auto* owner = static_cast<CZarvoAssayEngine*>(
        registry.Find(registry.Owner(handle), CZarvoHandleRegistry::Kind::Engine));
    CZarvoCheckAssayEngine* engine = owner ? owner->GetInstrumentCheckEngine() : nullptr;
    if (!listed || !engine)
        return nullptr;
    bool refused = false;
    CZarvoCheckCSVFile* file = engine->GetHistoryCSVFile(refused);
    // The listed address is only compared, never dereferenced, so an entry whose file the engine
    // no longer returns yields null.
    return file && static_cast<void*>(file) == listed ? file : nullptr;
}

int32_t NumRuns(CZarvoCheckCSVFile* file)
{
    return file->GetNumRuns();
}

int32_t RunInfo(CZarvoCheckCSVFile* file, int32_t run, QString& date, QString& beadLot)
{
    return file->GetRunInfo(run, date, beadLot);
}

int32_t RunStatistics(CZarvoCheckCSVFile* file, int32_t run, void* statistics, QString& expirationDate)
{
    CheckRunStatistics record{};
    CheckRunInfo info;
    const int32_t result = file->GetRunStatistics(run, record, info);
    // On failure the caller's record and date stay untouched.
    if (result != 0)
        return result;
    // The host's record is a separate type of the same name, so bytes are copied; both layouts
    // must stay identical, 392 bytes.
    std::memcpy(statistics, &record, sizeof record);
    expirationDate = info.beadExpirationDate;
    return 0;
}

int32_t TrendGraphInfo(CZarvoCheckCSVFile* file, int32_t run, int32_t* expected, int32_t* r1, int32_t* r2,
                       int32_t* r3)
{
    return file->GetTrendGraphInfo(run, expected, r1, r2, r3);
}

int32_t Copy(CZarvoCheckCSVFile* file, const QString& destination)
{
    return file->Copy(destination);
}
} // namespace ZarvoMerivoltaHistory
