#include "TSolvanePlusCore.h"

#include <dlfcn.h>

ZarvoSolvanePlusTable::Functions& SolvanePlusCore()
{
    static ZarvoSolvanePlusTable::Functions table;
    return table;
}

bool ResolveSolvanePlusCore(QStringList* missing)
{
    std::vector<const char*> names;
    ZarvoSolvanePlusTable::Resolve(SolvanePlusCore(), [](const char* name) { return dlsym(RTLD_DEFAULT, name); },
                                   &names);
    if (missing)
        for (const char* name : names)
            missing->append(QLatin1String(name));
    return names.empty();
}
