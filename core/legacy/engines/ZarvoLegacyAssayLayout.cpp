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

std::string HeaderBlock(const CZarvoAssayEngine& engine, bool indented)
{
    std::string serial, name, version;
    if (CZarvoInstrumentDriver* driver = engine.GetInstrumentDriver())
        driver->GetSerialNumber(serial);
    engine.GetName(name);
    engine.GetVersion(version);
    if (engine.GetAutomationMode())
        name += " for ZarvoLink Automation Server";
    const std::string indent = indented ? " " : "";
    std::string header = ZarvoLegacyText::Line("Instrument Serial Number - " + ZarvoLegacyText::CleanCell(serial));
    header += ZarvoLegacyText::Line(indent + "Software Name - " + ZarvoLegacyText::CleanCell(name));
    header += ZarvoLegacyText::Line(indent + "Version Number - " + ZarvoLegacyText::CleanCell(version));
    if (engine.GetAutomationMode())
    {
        std::string barcode;
        engine.GetPlateBarcode(barcode);
        header += ZarvoLegacyText::Line("Plate Barcode - " + ZarvoLegacyText::CleanCell(barcode));
    }
    return header + ZarvoLegacyText::Line("");
}

std::string WorklistName(const CZarvoAssayEngine& engine)
{
    std::string name;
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
        if (!region)
            return 1;
        region->SetName(row.name);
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
        if (gate->SetDefinition(row.definition) != 0 || gating->AddGate(gate) != 0)
        {
            delete gate;
            result = 1;
        }
    }
    return result;
}

bool On(CZarvoGate* gate)
{
    bool active = false;
    return gate && gate->GetState(active) == 0 && active;
}

int AddProtocols(CZarvoAssayEngine* engine, std::vector<CZarvoProtocol*>& list,
                 std::initializer_list<CZarvoProtocol*> protocols, std::initializer_list<size_t> blank)
{
    int result = 0;
    size_t i = 0;
    for (CZarvoProtocol* protocol : protocols)
    {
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

int AddAssayType(CZarvoFCSFile* file, qint64 start, const char* value)
{
    return AddAssayKeywords(file, start, {{"ZRV$ASSAYTYPE", value}});
}

int AddAssayKeywords(CZarvoFCSFile* file, qint64 start,
                     const std::vector<std::pair<std::string, std::string>>& keywords)
{
    if (!file || !file->seek(start))
        return 1;
    // The keyword writer answers 1 when it wrote.
    for (const auto& [keyword, value] : keywords)
        if (CZarvoAssayEngine::WriteFCSKeywordValuePair(file, keyword, value) != 1)
            return 1;
    return 0;
}
} // namespace ZarvoLegacy::ZarvoLegacyAssayLayout
