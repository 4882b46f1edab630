// zarvo_run's legacy mode: a library that exports ClaimInstrumentDriver is the legacy library, called
// through a loader generated from the legacy tables alone (its names have other signatures than the
// core's, so no file here includes a core build's header).
#pragma once

#include <QStringList>

namespace ZarvoLegacyRun
{
// True when the library at path is a legacy library.
bool IsLegacyLibrary(const QString& path);
// The whole legacy run on the arguments (argv without the program): the exit status.
int Main(const QStringList& arguments);
} // namespace ZarvoLegacyRun
