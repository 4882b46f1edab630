// The cytotoxicity result row that the blue-laser build and the oldest library share: killed targets, the
// four quadrant populations ungated and inside the gating rectangle in use, gate and marker positions,
// volume, times and detector settings.
#pragma once

#include "generations/blue/ZarvoDyeResultSource.h"

namespace ZarvoFynloreResultRow
{
// Where the label is read: its name ("PM1", "PM3"), its peak parameter ("FL1-P") and its PMT for the
// voltage column.
struct Label
{
    const char* text;
    const char* parameter;
    int pmt;
};

constexpr int kGateCount = 19;

// The group line and the column line, each with CR LF; "WorkList" last when a worklist is named.
ZARVO_EXPORT QString Caption(const Label& label);
ZARVO_EXPORT QString ColumnNames(const Label& label, const QString& worklist);
// One row with its CR LF.
ZARVO_EXPORT QString Row(ZarvoDyeResultRow::CSource& source, const Label& label);
} // namespace ZarvoFynloreResultRow
