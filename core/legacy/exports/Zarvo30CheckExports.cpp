// The instrument check's rows of Zarvo30.tbl: the factories, the bead data and the history log (the
// sequencer's stop, pause and abort are the sequencer control rows, Zarvo30CleaningExports.cpp).
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/check/CZarvoCheckAssayEngine.h"
#include "legacy/engines/check/CZarvoCheckCSVFile.h"
#include "legacy/drivers/CZarvoRunDriver.h"

#include <cstring>
#include <new>
#include <string>

using namespace ZarvoLegacy;
using Kind = CZarvoHandleRegistry::Kind;

// The host passes its own record by pointer and the library writes straight into it, so both sides
// must agree on its size. A member added here stops the build; a swap of two members of the same
// size does not, so member order has to be checked by hand.
static_assert(sizeof(ZarvoCheckRunStatistics) == 108, "the host's record");
static_assert(sizeof(ZarvoCheckQuarnelRunStatistics) == 136, "the host's record");

namespace
{
CZarvoHandleRegistry& Registry()
{
    return CZarvoHandleRegistry::Instance();
}

// True only for a nonzero handle that finds no object of that kind. Zero is let through on
// purpose: the factories take it as "no driver" and HandOutEngine then initializes the engine with
// what the lookup of 0 gives.
bool Bad(ZarvoHandle handle, Kind kind)
{
    return handle != 0 && !Registry().Find(handle, kind);
}

// The cast also sorts out live engines of another type: a handle of a cleaning engine gives
// nullptr here just as an unknown handle does, and the callers answer -1 for both.
CZarvoCheckAssayEngine* Check(ZarvoHandle engine)
{
    return dynamic_cast<CZarvoCheckAssayEngine*>(FindEngine(engine));
}

// The static cast rests on the kind: OpenHistoryCSVFile registers its object as a
// CZarvoCheckCSVFile pointer under HistoryFile, and a new use of that kind has to keep to that
// type.
CZarvoCheckCSVFile* Log(ZarvoHandle file)
{
    return static_cast<CZarvoCheckCSVFile*>(Registry().Find(file, Kind::HistoryFile));
}

// text into a buffer longer than it; 1 otherwise (the buffer untouched).
int CopyOut(const std::string& text, char* buffer, int32_t size)
{
    return CopyOutText(text, buffer, size, 1);
}

// A run's record of either layout and its expiration date into the caller's buffer.
template <class Record>
int Statistics(ZarvoHandle file, int32_t run, Record* statistics, char* expirationDate, int32_t size,
               int (CZarvoCheckCSVFile::*read)(int, Record&, std::string&) const)
{
    // The member pointer chooses the record layout, so both exports share one order of checks:
    // handle first (-1), then the record pointer (1), then the reader's own nonzero answer
    // unchanged.
    CZarvoCheckCSVFile* log = Log(file);
    if (!log)
        return -1;
    if (!statistics)
        return 1;
    std::string expiration;
    if (const int r = (log->*read)(run, *statistics, expiration))
        return r;
    // The record is already filled at this point. A date that does not fit therefore gives 1 with
    // valid statistics but an untouched date buffer.
    return CopyOut(expiration, expirationDate, size);
}
} // namespace

extern "C"
{
// The driver handle is checked before the engine is created, so a refused call has nothing to
// undo. If the allocation fails, HandOutEngine gets nullptr and the host gets 0 as well.
ZARVO_EXPORT ZarvoHandle CreateZarvoCheckAssayEngineTivan(ZarvoHandle driver)
{
    if (Bad(driver, Kind::Driver))
        return 0;
    return HandOutEngine(new (std::nothrow) CZarvoCheckAssayEngine, driver);
}

ZARVO_EXPORT ZarvoHandle CreateZarvoCheckAssayEngineKemwa(ZarvoHandle driver)
{
    if (Bad(driver, Kind::Driver))
        return 0;
    return HandOutEngine(new (std::nothrow) CZarvoCheckAssayEngineKemwa, driver);
}

ZARVO_EXPORT ZarvoHandle CreateZarvoCheckAssayQuarnelEngineKemwa(ZarvoHandle driver)
{
    if (Bad(driver, Kind::Driver))
        return 0;
    return HandOutEngine(new (std::nothrow) CZarvoCheckAssayEngineQuarnel, driver);
}

// A null lot is passed on as an empty text, since the setter is not to see a null pointer; the
// setter's own answer goes back to the host.
ZARVO_EXPORT int32_t ZarvoCheckAssayEngine_SetBeadLotNumber(ZarvoHandle engine, const char* lot)
{
    CZarvoCheckAssayEngine* check = Check(engine);
    return check ? check->SetBeadLotNumber(lot ? lot : "") : -1;
}

ZARVO_EXPORT int32_t ZarvoCheckAssayEngine_SetBeadExpirationDate(ZarvoHandle engine, const char* date)
{
    CZarvoCheckAssayEngine* check = Check(engine);
    return check ? check->SetBeadExpirationDate(date ? date : "") : -1;
}

ZARVO_EXPORT int32_t ZarvoCheckAssayEngine_SetExpectedParticles(ZarvoHandle engine, int32_t particles)
{
    CZarvoCheckAssayEngine* check = Check(engine);
    return check ? check->SetExpectedParticles(particles) : -1;
}

// The handle is registered with the engine as its owner. CloseHistoryCSVFile compares that owner,
// and ShutdownZarvoAssayEngine drops the handles owned by the engine.
ZARVO_EXPORT ZarvoHandle ZarvoCheckAssayEngine_OpenHistoryCSVFile(ZarvoHandle engine)
{
    CZarvoCheckAssayEngine* check = Check(engine);
    CZarvoCheckCSVFile* log = nullptr;
    if (!check || check->OpenHistoryCSVFile(log) != 0 || !log)
        return 0;
    return Registry().Add(log, Kind::HistoryFile, engine);
}

ZARVO_EXPORT int32_t ZarvoCheckAssayEngine_CloseHistoryCSVFile(ZarvoHandle engine, ZarvoHandle file)
{
    CZarvoCheckAssayEngine* check = Check(engine);
    CZarvoCheckCSVFile* log = Log(file);
    // A log can be closed only through the engine that opened it: with two check engines open, the
    // file of the first given with the handle of the second answers 1 and stays open.
    if (!check || !log || Registry().Owner(file) != engine)
        return 1;
    // The handle goes with the object: a later close or use of it answers as for any bad handle.
    Registry().Remove(file, Kind::HistoryFile);
    // A nonzero answer means the engine did not take the log back. Its handle is already gone, so
    // nobody else could reach the object, and it is deleted here; after 0 it must not be touched
    // again.
    if (const int r = check->CloseHistoryCSVFile(log))
    {
        delete log;
        return r;
    }
    return 0;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_GetNumRuns(ZarvoHandle file)
{
    CZarvoCheckCSVFile* log = Log(file);
    return log ? log->GetNumRuns() : -1;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_GetRunInfo(ZarvoHandle file, int32_t run, char* date, int32_t dateSize,
                                                  char* lot, int32_t lotSize)
{
    CZarvoCheckCSVFile* log = Log(file);
    if (!log)
        return -1;
    std::string d, l;
    if (const int r = log->GetRunInfo(run, d, l))
        return r;
    // Both texts are checked before either is copied, so the host never gets a date without its
    // lot. A 10-character date needs a dateSize of at least 11 for the terminator. The clamp turns
    // a negative size into 0, which refuses even an empty text; cast directly, it would become a
    // huge size.
    if (d.size() >= size_t(std::max(0, dateSize)) || l.size() >= size_t(std::max(0, lotSize)) || !date || !lot)
        return 1;
    CopyOut(d, date, dateSize);
    CopyOut(l, lot, lotSize);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_GetRunStatistics(ZarvoHandle file, int32_t run,
                                                        ZarvoCheckRunStatistics* statistics, char* expirationDate,
                                                        int32_t size)
{
    return Statistics(file, run, statistics, expirationDate, size, &CZarvoCheckCSVFile::GetRunStatistics);
}

ZARVO_EXPORT int32_t ZarvoCheckQuarnelCSVFile_GetRunStatistics(ZarvoHandle file, int32_t run,
                                                               ZarvoCheckQuarnelRunStatistics* statistics,
                                                               char* expirationDate, int32_t size)
{
    return Statistics(file, run, statistics, expirationDate, size, &CZarvoCheckCSVFile::GetQuarnelRunStatistics);
}

ZARVO_EXPORT float ZarvoCheckQuarnelCSVFile_GetLogVersion(ZarvoHandle file)
{
    CZarvoCheckCSVFile* log = Log(file);
    return log ? log->GetLogVersion() : -1.0f;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_PopulateHistoryList(ZarvoHandle file, intptr_t hostValue,
                                                           ZarvoLegacyCheckHistoryListCallback callback)
{
    CZarvoCheckCSVFile* log = Log(file);
    if (!log)
        return -1;
    const int runs = log->GetNumRuns();
    // The strings are made anew for each run, so a run that cannot be read does not repeat the
    // texts of the one before. The pointers given to the callback hold only during that call.
    // Without a callback the host still gets the number of runs.
    for (int i = 0; i < runs; ++i)
    {
        std::string date, lot;
        log->GetRunInfo(i, date, lot);
        if (callback)
            callback(hostValue, date.c_str(), lot.c_str());
    }
    return runs;
}

ZARVO_EXPORT int32_t ZarvoCheckCSVFile_Copy(ZarvoHandle file, const char* path)
{
    CZarvoCheckCSVFile* log = Log(file);
    if (!log)
        return -1;
    return path ? log->Copy(path) : 1;
}
}

// Works for any engine, not just the check. A bad handle and an engine without a run driver both
// answer -1.
extern "C" ZARVO_EXPORT int32_t ZarvoAssayEngine_GetRawDataRate(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = FindEngine(engine);
    ZarvoLegacy::CZarvoRunDriver* run = assay ? assay->GetRunDriver() : nullptr;
    return run ? run->GetRawDataRate() : -1;
}
