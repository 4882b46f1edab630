#include "TFynloreCore.h"

#include <dlfcn.h>

#include <vector>

TFynloreCore& TFynloreCore::Instance()
{
    static TFynloreCore core;
    return core;
}

bool TFynloreCore::Resolve()
{
    std::vector<const char*> missing;
    ZarvoFynloreTable::Resolve(mTable, [](const char* name) { return dlsym(RTLD_DEFAULT, name); }, &missing);
    // Resolved once: a test's rows put in afterwards stay.
    mResolved = true;
    return missing.empty();
}
