/*
 * Fills the one process-wide function table by looking names up with dlsym among the libraries
 * already loaded.
 */
#include "TFynloreCore.h"

#include <dlfcn.h>

#include <vector>

TFynloreCore& TFynloreCore::Instance()
{
    static TFynloreCore core;
    return core;
}

bool TFynloreCore::Resolve(QStringList* missing)
{
    std::vector<const char*> names;
    ZarvoFynloreTable::Resolve(mTable, [](const char* name) { return dlsym(RTLD_DEFAULT, name); }, &names);
    // Resolved once: a test's rows put in afterwards stay.
    mResolved = true;
    // Without a list, the result alone tells that names were missing.
    if (missing)
        for (const char* name : names)
            missing->append(QLatin1String(name));
    return names.empty();
}
