// The reduced programs' way to the blue-laser builds' own instrument functions (the plate driver of the blue
// form, the channel count with side scatter, the simulated instrument's demo mode): a table resolved from
// the process as the framework's core seam is. Tests replace entries.
#pragma once

#include "TReducedExportTypes.h"
#include "ZarvoReducedLoader.h"

#include <QStringList>

class TReducedCore
{
public:
    using Functions = ZarvoReducedTable::Functions;

    static TReducedCore& Instance();

    // Every row from the symbols the process has loaded; false with the names not found in missing.
    bool Resolve(QStringList* missing = nullptr);
    bool IsResolved() const { return mResolved; }

    Functions& Table() { return mTable; }

private:
    Functions mTable;
    bool mResolved = false;
};

inline TReducedCore::Functions& ReducedCore()
{
    TReducedCore& core = TReducedCore::Instance();
    if (!core.IsResolved())
        core.Resolve();
    return core.Table();
}
