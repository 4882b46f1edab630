// The well details list without its grid: its columns and the rows FillWellDetails puts into it, in the
// chosen order, from the engine's records of the 112 positions.
#pragma once

#include "TKelvaraPlate.h"

#include <QStringList>

#include <array>
#include <vector>

namespace Kelvara
{
struct TWellListColumn
{
    const char* Title;
    int Width;
};
const std::array<TWellListColumn, 10>& WellListColumns();

enum ESortOrder
{
    SortByRow = 0,
    SortByColumn = 1,
    SortByReplicate = 2
};

struct TWellRow
{
    QStringList Cells; // the ten columns
    TWell* Record = nullptr;
};

// Every position with an MFI, in the sort order; with reread the plate model's types are reset and taken
// from the engine first.
std::vector<TWellRow> WellDetailsRows(const TEnginePort& port, TPlateModel& plate, int sortOrder, bool reread);

// The list's width for its row count (header included): expanded lists (wider than 269) 520, else 240,
// 17 more for the scroll bar from 10 rows on.
int WellListWidth(int currentWidth, int rowCount);
} // namespace Kelvara
