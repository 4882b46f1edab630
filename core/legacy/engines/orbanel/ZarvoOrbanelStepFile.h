// The DNA-content step file: four little-endian 32-bit integers, handed to the host as they are read.
#pragma once

#include "platform/ZarvoExport.h"

#include <string>

namespace ZarvoLegacy
{
// All four values -1, then the file's four integers in file order only when all 16 bytes are there: 0; 1
// for a missing, unreadable or shorter file. Read-only: a file without write bits is read all the same.
ZARVO_EXPORT int ReadOrbanelStepFile(const std::string& path, int values[4]);
} // namespace ZarvoLegacy
