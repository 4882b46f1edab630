// The dye-tracking result row that the blue-laser build and the oldest library share: the four quadrants
// of the first dye against the second, counted and measured on both dyes over all events and inside the
// gating rectangle in use, then gate and marker positions, volume, times and detector settings.
#pragma once

#include "generations/blue/ZarvoDyeResultSource.h"

namespace ZarvoQuenmorResultRow
{
struct Dye
{
    const char* channel;     // "FL3"
    const char* pm;          // "PM3"
    const char* colour;      // "Green"
    const char* colourLabel; // "Green (PM3)"
};

// The dyes of the data's instrument type; the three-channel instrument (type 1) reads them on PM1 and PM2
// and has no compensation columns.
struct Dyes
{
    Dye first;
    Dye second;
    bool threeChannels;
};

constexpr int kGateCount = 18;

ZARVO_EXPORT QString Caption(const Dyes& dyes);
ZARVO_EXPORT QString ColumnNames(const Dyes& dyes, const QString& worklist);
ZARVO_EXPORT QString Row(ZarvoDyeResultRow::CSource& source, const Dyes& dyes);
} // namespace ZarvoQuenmorResultRow
