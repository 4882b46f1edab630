// What the two mitochondrial-potential engines (the plate engine and its blue-laser form) share: the
// four regions, the thirteen gates, the two 97-text caption rows and the result row written from the
// engine's statistics. An engine names its parameters and chooses how the dot plot's axis word and the
// forward-scatter columns are found; everything else is one table for both.
#pragma once

#include "generations/blue/ZarvoBlueLayout.h"

#include <QString>

#include <array>

class CZarvoAssayEngine;
class CZarvoCSVFile;

namespace ZarvoSybrathAssay
{
constexpr int kColumns = 97;

// R0 "Events of Interest" and the markers of the JC-1 and 7-AAD plots, by the parameters' names.
ZARVO_EXPORT const std::vector<ZarvoBlueLayout::RegionRow>& Regions();
ZARVO_EXPORT const std::vector<ZarvoBlueLayout::GateRow>& Gates();

// The group caption row and the column caption row.
ZARVO_EXPORT const std::array<const char*, kColumns>& GroupCaptions();
ZARVO_EXPORT const std::array<const char*, kColumns>& ColumnCaptions();
// Both rows, each text followed by ","; the second ends with " WorkList" when a worklist is named.
ZARVO_EXPORT QString CaptionRows(bool worklist);

enum class AxisWord
{
    // "Log" unless the region's X parameter is linear.
    LinearFlag,
    // "Log" when "Log" occurs in the X parameter's long name after its first character.
    LogInLongName,
};

enum class ForwardScatterGate
{
    // The events-of-interest gate, evaluated on the spot when it is off; all events without it.
    RegionGate,
    // The counting gate while it is on, else all events.
    CountingGate,
};

struct ReportForm
{
    // The forward-scatter, PM1, PM2 and PM3 heights, each by its name or long name.
    const char* fsc;
    const char* pm1;
    const char* pm2;
    const char* pm3;
    AxisWord axis;
    ForwardScatterGate fscGate;
};

// The sample's row, "\r\n" included.
ZARVO_EXPORT QString Row(CZarvoAssayEngine& engine, const ReportForm& form);
// The header block ("Current Date - " first) and caption rows into an empty file, then the row. 0; 1
// without file, repository or gating engine.
ZARVO_EXPORT int Write(CZarvoAssayEngine& engine, CZarvoCSVFile* file, const ReportForm& form);
} // namespace ZarvoSybrathAssay
