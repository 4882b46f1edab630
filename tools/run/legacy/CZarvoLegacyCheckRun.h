// The instrument check's host in the harness's legacy mode: the bead data, the operator going on at each
// replicate pause, the replicates' time windows taken at each acquisition's end, the history row appended and
// read back. The call-backs (the check-tube prompt answered from --select among them) are the legacy host's.
#pragma once

#include "CZarvoRunCheck.h"

#include <QString>

#include <cstdint>

namespace ZarvoLegacyLoader
{
struct Functions;
}

namespace ZarvoLegacyCheckRun
{
struct Options
{
    int row = 0; // --select ROW,COL: row 0 names a tube
    int column = 1;
    CZarvoRunCheck::Options beads; // the bead data, as the current check's host takes it
    bool thirdPmt = false; // the third-PMT edition: its 34-field read-back
};

// Whether the factory makes a check engine.
bool IsCheckFactory(const QString& factory);
// The bead data and the history log; empty on success, else the reason.
QString Prepare(const ZarvoLegacyLoader::Functions& api, intptr_t engine, const Options& options);
// Each poll while a protocol runs: the sampling protocol's acquisition ends and replicate pauses.
void Poll(const ZarvoLegacyLoader::Functions& api, intptr_t engine);
// After a protocol ended: when it acquired the replicates, the windows set, the data set appended to the
// session (0: none) and the history row written, read back and printed. 0 or 1.
int AfterProtocol(const ZarvoLegacyLoader::Functions& api, intptr_t engine, intptr_t session);
// The history log closed.
int Finish(const ZarvoLegacyLoader::Functions& api, intptr_t engine);
} // namespace ZarvoLegacyCheckRun
