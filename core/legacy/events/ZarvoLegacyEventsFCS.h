// The event list of a repository as the list-mode DATA of the current FCS data set, with its parameter
// keywords: 32-bit floats, byte order 1,2,3,4.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoLegacy
{
class CZarvoEventRepository;
class CZarvoFCSFile;

// "$PAR", "$TOT", "$BYTEORD", "$DATATYPE", "$MODE", "$DATE" (capitals), per parameter "$P%dN" (short
// name), "$P%dS", "$P%dR" 4096, "$P%dB" 32, "$P%dE" ("4.0,1.0" for a log parameter), then the DATA.
ZARVO_EXPORT int WriteEventsFCS(CZarvoEventRepository& repository, CZarvoFCSFile& file);
// Checks before it allocates anything: an FCS 3.0 data set, "$PAR" the repository's parameter count,
// "$DATATYPE" F, "$BYTEORD" 1,2,3,4, a DATA segment inside the file of exactly $TOT x $PAR x 4 bytes.
// Then the events replace the repository's, readings processed from the last event's "TimeMax". 0 or 1.
ZARVO_EXPORT int ReadEventsFCS(CZarvoEventRepository& repository, CZarvoFCSFile& file);
} // namespace ZarvoLegacy
