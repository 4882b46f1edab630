// The history-file side of the check build's interface, apart from the public header whose C record
// shares its name with the core's.
#pragma once

#include <QString>

#include <cstdint>

class CZarvoCheckCSVFile;

namespace ZarvoMerivoltaHistory
{
// The history file of a live check engine with that handle, or null.
CZarvoCheckCSVFile* Find(intptr_t handle);
int32_t NumRuns(CZarvoCheckCSVFile* file);
int32_t RunInfo(CZarvoCheckCSVFile* file, int32_t run, QString& date, QString& beadLot);
// statistics: the host's 392-byte record.
int32_t RunStatistics(CZarvoCheckCSVFile* file, int32_t run, void* statistics, QString& expirationDate);
int32_t TrendGraphInfo(CZarvoCheckCSVFile* file, int32_t run, int32_t* expected, int32_t* r1, int32_t* r2,
                       int32_t* r3);
int32_t Copy(CZarvoCheckCSVFile* file, const QString& destination);
} // namespace ZarvoMerivoltaHistory
