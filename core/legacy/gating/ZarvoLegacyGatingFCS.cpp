/*
 * Turns the engine's regions and gates into numbered keywords of an FCS data set and rebuilds them
 * from such keywords. Writing collects the whole table in memory first and touches the file only
 * when each object has delivered its part. Reading checks the version, empties the engine's list,
 * then creates the objects one by one, hands each to the engine and lets it parse its own
 * keywords. An object must be in the list before it parses, because a region takes its keyword
 * number from its position there. A failure while the objects are rebuilt empties the list again,
 * so no partial set remains.
 */
#include "legacy/gating/ZarvoLegacyGatingFCS.h"

#include "files/CZarvoFileException.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoCluster.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gating/ZarvoLegacyKeywords.h"

#include <cstdlib>
#include <memory>

namespace ZarvoLegacy
{
namespace
{
// Turns a file exception into the return code 1; other exceptions pass through.
template <typename Operation> int Guarded(Operation operation)
{
    try
    {
        return operation();
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}

// Looks at the six bytes at the current position, which must be the data set's start, and then
// goes back there so that the caller's position is kept.
bool IsFcs30(CZarvoFCSFile& file)
{
    const qint64 start = file.pos();
    char version[6] = {};
    const bool ok = file.ReadBlock(version, 6) == 6 && std::string(version, 6) == "FCS3.0";
    file.Seek(start, 0);
    return ok;
}

ZarvoLegacyKeywords Table(const CZarvoFCSFile& file)
{
    ZarvoLegacyKeywords keywords;
    file.GetKeywords(keywords.entries);
    return keywords;
}

// Gives -1 for a missing keyword, for text that does not start with a number, and for a value
// outside 0 to limit: with a limit of 32, "33" gives -1. Text behind the digits is ignored.
int Count(const ZarvoLegacyKeywords& keywords, const char* keyword, int limit)
{
    const std::string* text = keywords.Find(keyword);
    if (!text)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    return end != text->c_str() && value >= 0 && value <= limit ? int(value) : -1;
}

std::string Key(const char* prefix, int n, const char* suffix)
{
    return prefix + std::to_string(n) + suffix;
}

// The names must match the "TYP" values written by the regions' WriteKeywordsFCS. An unknown type
// gives null, which makes ReadRegionsFCS fail.
std::unique_ptr<CZarvoRegion> MakeRegion(const std::string& type)
{
    if (type == "DOTMARKER")
        return std::make_unique<CZarvoDotPlotMarker>();
    if (type == "HISTMARKER")
        return std::make_unique<CZarvoHistogramMarker>();
    if (type == "RECTREGION")
        return std::make_unique<CZarvoRectRegion>();
    if (type == "CLUSTER")
        return std::make_unique<CZarvoCluster>();
    return nullptr;
}
} // namespace

int WriteRegionsFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file)
{
    if (!engine.GetEventRepository())
        return 1;
    ZarvoLegacyKeywords keywords;
    keywords.Add("ZRV$NREGIONS", std::to_string(engine.GetNumRegions()));
    for (int i = 0; i < engine.GetNumRegions(); ++i)
    {
        CZarvoRegion* region = nullptr;
        engine.GetRegion(i, region);
        // i + 1 is the number the region itself uses through Number(), so "ACT" and its other
        // keywords belong together.
        keywords.Add(Key("ZRV$R", i + 1, "ACT"), region->IsActive() ? "1" : "0");
        if (const int r = region->WriteKeywordsFCS(keywords))
            return r;
    }
    return Guarded(
        [&]
        {
            ZarvoLegacyDataset::StartIfEmpty(file);
            return ZarvoLegacyDataset::AddKeywords(file, file.pos(), keywords.entries);
        });
}

int ReadRegionsFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file)
{
    // Tested before the deletion below, so a data set of another version leaves the present
    // regions in place. A bad count is found only afterwards and leaves the list empty.
    if (!engine.GetEventRepository() || Guarded([&] { return IsFcs30(file) ? 0 : 1; }) != 0)
        return 1;
    engine.DeleteAllRegions();
    const ZarvoLegacyKeywords keywords = Table(file);
    const int count = Count(keywords, "ZRV$NREGIONS", CZarvoRegionGatingEngine::kMaxRegions);
    if (count < 0)
        return 1;
    for (int n = 1; n <= count; ++n)
    {
        const std::string* type = keywords.Find(Key("ZRV$R", n, "TYP"));
        std::unique_ptr<CZarvoRegion> region = type ? MakeRegion(*type) : nullptr;
        CZarvoRegion* made = region.get();
        // The order matters: the region needs its engine and its place in the list before
        // ReadKeywordsFCS can find its number. Until AddRegion succeeds, the unique_ptr still owns
        // the region and frees it on return.
        if (!made || made->SetGatingEngine(&engine) != 0 || engine.AddRegion(made) != 0)
        {
            engine.DeleteAllRegions();
            return 1;
        }
        region.release(); // the engine's now
        const std::string* active = keywords.Find(Key("ZRV$R", n, "ACT"));
        // A missing "ACT" keyword makes the region inactive.
        made->SetState(active && *active == "1" ? 1 : 0);
        if (made->ReadKeywordsFCS(keywords) != 0)
        {
            engine.DeleteAllRegions();
            return 1;
        }
    }
    return 0;
}

int WriteGatesFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file)
{
    if (!engine.GetEventRepository())
        return 1;
    ZarvoLegacyKeywords keywords;
    keywords.Add("ZRV$NGATES", std::to_string(engine.GetNumGates()));
    for (int i = 0; i < engine.GetNumGates(); ++i)
    {
        CZarvoGate* gate = nullptr;
        engine.GetGate(i, gate);
        keywords.Add(Key("ZRV$G", i + 1, "ACT"), gate->IsActive() ? "1" : "0");
        // The first gate that fails ends the call with its code, before the file has been changed.
        if (const int r = gate->WriteKeywordsFCS(keywords))
            return r;
    }
    return Guarded(
        [&]
        {
            ZarvoLegacyDataset::StartIfEmpty(file);
            return ZarvoLegacyDataset::AddKeywords(file, file.pos(), keywords.entries);
        });
}

int ReadGatesFCS(CZarvoRegionGatingEngine& engine, CZarvoFCSFile& file)
{
    if (!engine.GetEventRepository() || Guarded([&] { return IsFcs30(file) ? 0 : 1; }) != 0)
        return 1;
    engine.DeleteAllGates();
    const ZarvoLegacyKeywords keywords = Table(file);
    const int count = Count(keywords, "ZRV$NGATES", CZarvoRegionGatingEngine::kMaxGates);
    if (count < 0)
        return 1;
    for (int n = 1; n <= count; ++n)
    {
        auto gate = std::make_unique<CZarvoGate>();
        CZarvoGate* made = gate.get();
        // As with regions, the gate gets its engine and its place in the list before it reads its
        // keywords.
        if (made->Create(&engine) != 0 || engine.AddGate(made) != 0)
        {
            engine.DeleteAllGates();
            return 1;
        }
        gate.release(); // the engine's now
        const std::string* active = keywords.Find(Key("ZRV$G", n, "ACT"));
        made->SetState(active && *active == "1" ? 1 : 0);
        // The engine owns the gate by now, so a failure is undone through the engine's list,
        // together with the gates read before it.
        if (made->ReadKeywordsFCS(keywords) != 0)
        {
            engine.DeleteAllGates();
            return 1;
        }
    }
    return 0;
}
} // namespace ZarvoLegacy
