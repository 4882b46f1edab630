// The cytotoxicity build's own functions (its engine factory, the display-update callback, the display
// choice and the reset to the connected instrument): a table resolved from the process as the framework's
// core seam is. Tests replace entries.
#pragma once

#include "TFynloreExportTypes.h"
#include "ZarvoFynloreLoader.h"

#include <QStringList>

class TFynloreCore
{
public:
    using Functions = ZarvoFynloreTable::Functions;

    static TFynloreCore& Instance();

    // Every row from the symbols the process has loaded; false with the names not found in missing.
    bool Resolve(QStringList* missing = nullptr);
    bool IsResolved() const { return mResolved; }

    Functions& Table() { return mTable; }

private:
    Functions mTable;
    bool mResolved = false;
};

inline TFynloreCore::Functions& FynloreCore()
{
    TFynloreCore& core = TFynloreCore::Instance();
    if (!core.IsResolved())
        core.Resolve();
    return core.Table();
}
