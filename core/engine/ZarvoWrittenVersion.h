// Where a data set's "$CYT" value holds the writer's software version: what the compatibility check
// compares, for readers that need more of it.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>

#include <optional>

// The first length characters of the version in a "$CYT" value; none when the value has no version.
ZARVO_EXPORT std::optional<QByteArray> ZarvoWrittenSoftwareVersion(const QByteArray& cyt, int length);
