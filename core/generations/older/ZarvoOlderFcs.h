// What the five-parameter build's keyword readers ask of a data set before reading it.
#pragma once

#include "files/CZarvoFCSFile.h"

#include <cstring>

namespace ZarvoOlderFcs
{
// Whether the data set at the file's position begins "FCS3.0"; the position is left where it was.
inline bool IsFcs30AtPosition(CZarvoFCSFile* file)
{
    if (!file)
        return false;
    const qint64 start = file->GetPosition();
    if (start < 0 || start + 6 > file->GetLength())
        return false;
    char version[6] = {};
    file->ReadBlock(version, 6);
    file->Seek(start, 0);
    return std::memcmp(version, "FCS3.0", 6) == 0;
}
} // namespace ZarvoOlderFcs
