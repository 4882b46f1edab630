// The proliferation result row that the blue and the early proliferation builds share: the quadrants of
// PM3 against PM2 or three PM3 histogram markers, optionally inside one of two forward-scatter rectangles,
// chosen by the active flags of the engine's 29 gates; then gate and marker positions, volume, time and
// detector settings. The header block and both caption lines come first when the file is empty.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

class CZarvoAssayEngine;
class CZarvoCSVFile;

namespace ZarvoBrastelResultRow
{
struct Form
{
    // Whether the rectangle's X parameter is held as it is (a linear height) rather than in decades.
    bool (*xLinear)(CZarvoAssayEngine& engine, int parameter);
    // The placeholder gates 11, 12 and 19 must exist too.
    bool requirePlaceholders;
    // Written behind the analysis date and time (the early builds store them with a trailing blank).
    const char* analysisSuffix;
};

// The group captions and the column names (with "WorkList" when the row has a worklist name).
ZARVO_EXPORT QString Caption();
ZARVO_EXPORT QString ColumnNames(const QString& worklist);
// The header block (when the file is empty) and the row, as written: 0, or 1 (text empty) when the
// gating engine, repository, detection or one of the gates and regions the row reads is missing.
ZARVO_EXPORT int Compose(CZarvoAssayEngine& engine, const Form& form, bool withHeader, QString& text);
// Compose, then one write to the file; file errors pass on as CZarvoFileException.
ZARVO_EXPORT int Write(CZarvoAssayEngine& engine, CZarvoCSVFile* file, const Form& form);
} // namespace ZarvoBrastelResultRow
