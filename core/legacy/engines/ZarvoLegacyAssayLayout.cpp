/*
 * Sets up an engine's parameters, trigger, regions, gates and protocols, and builds the
 * identification text and keywords of its result files. The functions keep no state of their own
 * and work on the objects passed in. Setup and keyword calls answer 0 for success and 1 for
 * failure, while GatesByIndex, RegionsByIndex and On answer true for success. A failure does not
 * undo the steps before it, so a 1 can leave a partly filled repository, gating engine or protocol
 * list.
 */
#include "legacy/engines/ZarvoLegacyAssayLayout.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <cstring>
#include <new>

namespace ZarvoLegacy::ZarvoLegacyAssayLayout
{
// A name missing from the table comes back as the caller's own pointer, so a name that is already
// long passes through, and the result then lives no longer than the argument. shortName must not
// be null, since strcmp reads it.
const char* LookupName(const char* shortName)
{
    for (const ZarvoLegacyParameter& p : kLegacyParameters)
        if (std::strcmp(p.shortName, shortName) == 0)
            return p.name;
    return shortName;
}

int SetParameters(CZarvoEventRepository* repository)
{
    if (!repository)
        return 1;
    for (int n = 0; n < kLegacyParameterCount; ++n)
        if (repository->SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName))
            return 1;
    return 0;
}

int SetForwardScatterTrigger(CZarvoEventDetection* detection)
{
    if (!detection)
        return 1;
    if (detection->SetMasterChannel(kFscChannel) != 0)
        return 1;
    return detection->SetMasterThreshold(kForwardScatterThreshold) != 0 ? 1 : 0;
}

namespace
{
// The identification lines: the serial number led by first, the name and version by lead, the barcode line
// in automation mode.
std::string Identification(const CZarvoAssayEngine& engine, const std::string& first, const std::string& lead,
                           bool automation, const std::string* softwareName = nullptr)
{
    std::string serial, name, version;
    if (CZarvoInstrumentDriver* driver = engine.GetInstrumentDriver())
        driver->GetSerialNumber(serial);
    if (softwareName)
        name = *softwareName;
    else
        engine.GetName(name);
    engine.GetVersion(version);
    if (automation)
        name += " for ZarvoLink Automation Server";
    using ZarvoLegacyText::CleanCell;
    using ZarvoLegacyText::Line;
    // CleanCell is applied to the values, not to the labels or leads. Without a driver serial
    // stays empty, but its line is still written.
    std::string lines = Line(first + "Instrument Serial Number - " + CleanCell(serial));
    lines += Line(lead + "Software Name - " + CleanCell(name));
    lines += Line(lead + "Version Number - " + CleanCell(version));
    if (automation)
    {
        std::string barcode;
        engine.GetPlateBarcode(barcode);
        lines += Line("Plate Barcode - " + CleanCell(barcode));
    }
    return lines;
}
} // namespace

std::string HeaderBlock(const CZarvoAssayEngine& engine, bool indented)
{
    // When indented, the serial number line starts at the margin and the name and version lines
    // one blank in. The barcode line takes no lead either way.
    const std::string indent = indented ? " " : "";
    return Identification(engine, "", indent, engine.GetAutomationMode()) + ZarvoLegacyText::Line("");
}

std::string IdentificationLines(const CZarvoAssayEngine& engine, const char* lead, bool automation)
{
    return Identification(engine, lead, lead, automation);
}

std::string IdentificationLines(const CZarvoAssayEngine& engine, const char* lead, bool automation,
                                const std::string& softwareName)
{
    return Identification(engine, lead, lead, automation, &softwareName);
}

std::string WorklistName(const CZarvoAssayEngine& engine)
{
    std::string name;
    // The choice rests on whether a worklist exists, not on its name: a worklist with an empty
    // file name still yields the empty name.
    if (CZarvoWorklist* list = engine.GetWorklist())
        name = list->GetWorklistFileName();
    else
        engine.GetWorklistFileName(name);
    return name;
}

int AddRegions(CZarvoRegionGatingEngine* gating, const std::vector<ZarvoBlueLayout::RegionRow>& rows)
{
    if (!gating)
        return 1;
    int result = 0;
    for (const ZarvoBlueLayout::RegionRow& row : rows)
    {
        CZarvoRegion* region = nullptr;
        switch (row.kind)
        {
        case ZarvoBlueLayout::RegionKind::Rectangle:
            if (auto* rect = new (std::nothrow) CZarvoRectRegion)
            {
                rect->Create(gating, LookupName(row.x), LookupName(row.y));
                region = rect;
            }
            break;
        case ZarvoBlueLayout::RegionKind::DotPlotMarker:
            if (auto* marker = new (std::nothrow) CZarvoDotPlotMarker)
            {
                marker->Create(gating, LookupName(row.x), LookupName(row.y));
                region = marker;
            }
            break;
        case ZarvoBlueLayout::RegionKind::HistogramMarker:
            if (auto* marker = new (std::nothrow) CZarvoHistogramMarker)
            {
                marker->Create(gating, LookupName(row.x));
                region = marker;
            }
            break;
        }
        // region is still null when the allocation failed or row.kind is none of the three cases.
        // The loop ends at once, and the regions added before stay.
        if (!region)
            return 1;
        region->SetName(row.name);
        // A refused region still belongs to this function, so it is deleted; the later rows are
        // tried all the same and the 1 is kept until the end.
        if (gating->AddRegion(region) != 0)
        {
            delete region;
            result = 1;
        }
    }
    return result;
}

int AddGates(CZarvoRegionGatingEngine* gating, const std::vector<ZarvoBlueLayout::GateRow>& rows)
{
    if (!gating)
        return 1;
    int result = 0;
    for (const ZarvoBlueLayout::GateRow& row : rows)
    {
        auto* gate = new (std::nothrow) CZarvoGate;
        if (!gate)
            return 1;
        gate->Create(gating);
        gate->SetName(row.name);
        // A placeholder row (no or a blank definition) keeps the numbers of the gates after it; this gating
        // takes no empty definition, so it holds no event.
        const bool placeholder = !row.definition || std::strspn(row.definition, " ") == std::strlen(row.definition);
        // The test stops at the first failure, so a gate whose definition is refused is never
        // offered to the engine. A definition of two blanks gives strspn 2 and strlen 2, and so
        // becomes FALSE.
        if (gate->SetDefinition(placeholder ? "FALSE" : row.definition) != 0 || gating->AddGate(gate) != 0)
        {
            delete gate;
            result = 1;
        }
    }
    return result;
}

bool GatesByIndex(const CZarvoRegionGatingEngine* gating, int count, CZarvoGate** out)
{
    // out needs room for count pointers; after a false the entries behind the failing index are
    // not written. With count 0 the answer is true even without a gating engine.
    for (int i = 0; i < count; ++i)
        if (!gating || gating->GetGate(i, out[i]) != 0 || !out[i])
            return false;
    return true;
}

bool RegionsByIndex(const CZarvoRegionGatingEngine* gating, int count, CZarvoRegion** out)
{
    for (int i = 0; i < count; ++i)
        if (!gating || gating->GetRegion(i, out[i]) != 0 || !out[i])
            return false;
    return true;
}

bool On(CZarvoGate* gate)
{
    bool active = false;
    return gate && gate->GetState(active) == 0 && active;
}

// Takes over the pointers passed in: a protocol ends up in list or is deleted. After the first
// failure the rest are deleted without a call to Create, so when the second of three fails, the
// first stays listed, the other two are gone and the result is 1. A null entry counts as a
// failure.
int AddProtocols(CZarvoAssayEngine* engine, std::vector<CZarvoProtocol*>& list,
                 std::initializer_list<CZarvoProtocol*> protocols, std::initializer_list<size_t> blank)
{
    int result = 0;
    size_t i = 0;
    for (CZarvoProtocol* protocol : protocols)
    {
        // The index counts positions in protocols, not in list: a blank of {1} means the second
        // protocol passed, even when list already held entries.
        const size_t index = i++;
        if (protocol && result == 0 && protocol->Create(engine) == 0)
        {
            for (size_t b : blank)
                if (b == index)
                    protocol->ChangeStepDescription(0, std::string());
            list.push_back(protocol);
            continue;
        }
        delete protocol;
        result = 1;
    }
    return result;
}

int AddAssayType(CZarvoFCSFile* file, qint64 start, const char* value,
                 const std::vector<std::pair<std::string, std::string>>& more)
{
    std::vector<std::pair<std::string, std::string>> keywords = {{"ZRV$ASSAYTYPE", value}};
    keywords.insert(keywords.end(), more.begin(), more.end());
    return AddAssayKeywords(file, start, keywords);
}

int AddAssayKeywords(CZarvoFCSFile* file, qint64 start,
                     const std::vector<std::pair<std::string, std::string>>& keywords)
{
    // An empty list still needs the seek to succeed. When a later keyword fails, the ones before
    // it have already been written.
    if (!file || !file->seek(start))
        return 1;
    // The keyword writer answers 1 when it wrote.
    for (const auto& [keyword, value] : keywords)
        if (CZarvoAssayEngine::WriteFCSKeywordValuePair(file, keyword, value) != 1)
            return 1;
    return 0;
}
} // namespace ZarvoLegacy::ZarvoLegacyAssayLayout
