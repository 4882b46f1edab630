/*
 * Looks every function of the build's table up with dlsym among the loaded libraries and keeps
 * whether none was missing, in one shared instance.
 */
#include "TCleanCore.h"

#include <dlfcn.h>

#include <vector>

TCleanCore& TCleanCore::Instance()
{
    static TCleanCore core;
    return core;
}

bool TCleanCore::Resolve(QStringList* missing)
{
    std::vector<const char*> names;
    ZarvoCleanTable::Resolve(mTable, [](const char* name) { return dlsym(RTLD_DEFAULT, name); }, &names);
    mResolved = names.empty();
    if (missing)
        for (const char* name : names)
            missing->append(QLatin1String(name));
    return mResolved;
}
