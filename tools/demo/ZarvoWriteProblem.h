// Why a write of the engine's files did not happen, in the words a tool prints: "disk full" when the disk
// had no room, else what the engine logged about it.
#pragma once

#include <QString>

class CZarvoAssayEngine;

namespace ZarvoWriteProblem
{
inline constexpr const char* kDiskFull = "disk full";

// reported: what the engine told the host about the failure (its file-write-error message), if anything;
// logEntriesBefore: the engine's log entry count before the write; path: the file written.
QString Reason(const QString& reported, CZarvoAssayEngine* engine, int logEntriesBefore, const QString& path);
} // namespace ZarvoWriteProblem
