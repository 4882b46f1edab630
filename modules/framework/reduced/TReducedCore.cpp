#include "TReducedCore.h"

#include <dlfcn.h>

#include <vector>

TReducedCore& TReducedCore::Instance()
{
    static TReducedCore core;
    return core;
}

bool TReducedCore::Resolve(QStringList* missing)
{
    std::vector<const char*> names;
    ZarvoReducedTable::Resolve(mTable, [](const char* name) { return dlsym(RTLD_DEFAULT, name); }, &names);
    // Resolved once: a test's rows put in afterwards stay.
    mResolved = true;
    if (missing)
        for (const char* name : names)
            missing->append(QLatin1String(name));
    return names.empty();
}
