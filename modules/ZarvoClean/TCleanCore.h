// The cleaning program's way to its build's own functions (the cleaning engine, parking, the clean
// history): a table resolved from the process as the framework's core seam is. Tests replace entries.
#pragma once

#include "ZarvoCoreExports.h"

#include "ZarvoCleanExports.h"
#include "ZarvoCleanLoader.h"

#include <QStringList>

class TCleanCore
{
public:
    using Functions = ZarvoCleanTable::Functions;

    static TCleanCore& Instance();

    // Every row from the symbols the process has loaded; false with the names not found in missing.
    bool Resolve(QStringList* missing = nullptr);
    bool IsResolved() const { return mResolved; }

    Functions& Table() { return mTable; }

private:
    Functions mTable;
    bool mResolved = false;
};

inline TCleanCore::Functions& CleanCore()
{
    return TCleanCore::Instance().Table();
}
