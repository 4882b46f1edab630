// What the legacy assay engines share in setting themselves up and writing their rows: the ten parameters,
// regions and gates from the blue builds' tables (parameters looked up by their FCS short names), the gate
// state test and the "ZRV$ASSAYTYPE" keyword behind the base's.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"
#include "platform/ZarvoExport.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoEventDetection;
class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoGate;
class CZarvoProtocol;
class CZarvoRegion;
class CZarvoRegionGatingEngine;

namespace ZarvoLegacyAssayLayout
{
// The legacy look-up name of a parameter's FCS short name.
ZARVO_EXPORT const char* LookupName(const char* shortName);
ZARVO_EXPORT int SetParameters(CZarvoEventRepository* repository);
// The forward-scatter trigger the data sets' "$TR" ("FS,...") names, at a level clear of the detectors' noise:
// left at channel 0 and 0 above the baseline, detection would count the noise of an unstained channel.
inline constexpr int kForwardScatterThreshold = 50;
ZARVO_EXPORT int SetForwardScatterTrigger(CZarvoEventDetection* detection);
// Regions in table order; 1 when one is refused.
ZARVO_EXPORT int AddRegions(CZarvoRegionGatingEngine* gating, const std::vector<ZarvoBlueLayout::RegionRow>& rows);
ZARVO_EXPORT int AddGates(CZarvoRegionGatingEngine* gating, const std::vector<ZarvoBlueLayout::GateRow>& rows);
// The first count gates (regions) by index into out; false when one is missing.
ZARVO_EXPORT bool GatesByIndex(const CZarvoRegionGatingEngine* gating, int count, CZarvoGate** out);
ZARVO_EXPORT bool RegionsByIndex(const CZarvoRegionGatingEngine* gating, int count, CZarvoRegion** out);
// The gate exists and is active.
ZARVO_EXPORT bool On(CZarvoGate* gate);
// Creates, binds and lists the protocols in order; those whose index is in blank lose their first step's
// description (the prompt that a plate run must not show). 1 when one cannot be made or bound.
ZARVO_EXPORT int AddProtocols(CZarvoAssayEngine* engine, std::vector<CZarvoProtocol*>& list,
                              std::initializer_list<CZarvoProtocol*> protocols, std::initializer_list<size_t> blank = {});
// The result file's identification: the serial number, the software name (with the automation suffix), the
// version (the last two behind a blank when indented), the plate barcode in automation mode, the empty line.
ZARVO_EXPORT std::string HeaderBlock(const CZarvoAssayEngine& engine, bool indented);
// The result file's identification lines, each led by lead: the instrument's serial number, the engine's
// name (" for ZarvoLink Automation Server" behind it when automation), its version, and in automation
// mode the "Plate Barcode - " line; the texts made safe for a cell, each line ended by CR LF.
ZARVO_EXPORT std::string IdentificationLines(const CZarvoAssayEngine& engine, const char* lead, bool automation);
// The same lines with softwareName in place of the engine's name.
ZARVO_EXPORT std::string IdentificationLines(const CZarvoAssayEngine& engine, const char* lead, bool automation,
                                             const std::string& softwareName);
// The engine's worklist's file name, else the one the host gave.
ZARVO_EXPORT std::string WorklistName(const CZarvoAssayEngine& engine);
// "ZRV$ASSAYTYPE" with the value, then the engine's further keywords, behind the keywords already written
// from the data set's start; 1 on a file error.
ZARVO_EXPORT int AddAssayType(CZarvoFCSFile* file, qint64 start, const char* value,
                              const std::vector<std::pair<std::string, std::string>>& more = {});
// The keywords, in order, behind those already written from the data set's start; 1 on a file error.
ZARVO_EXPORT int AddAssayKeywords(CZarvoFCSFile* file, qint64 start,
                                  const std::vector<std::pair<std::string, std::string>>& keywords);
} // namespace ZarvoLegacyAssayLayout
} // namespace ZarvoLegacy
