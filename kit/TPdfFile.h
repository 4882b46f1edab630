// What the programs need to know of a PDF file they wrote.
#pragma once

#include <QString>

namespace TPdfFile
{
// Qt's PDF writer reports no failed write: a disk that filled part-way leaves a file without its end. A whole
// PDF closes with "%%EOF" (a line end may follow). False for a missing or empty file.
bool isWhole(const QString& path);
} // namespace TPdfFile
