#include "TSallowmarCore.h"

#include "TAEightPlotForm.h"

#include <dlfcn.h>

ZarvoSallowmarTable::Functions& SallowmarCore()
{
    static ZarvoSallowmarTable::Functions table;
    return table;
}

bool ResolveSallowmarCore(QStringList* missing)
{
    std::vector<const char*> names;
    ZarvoSallowmarTable::Resolve(SallowmarCore(), [](const char* name) { return dlsym(RTLD_DEFAULT, name); }, &names);
    if (missing)
        for (const char* name : names)
            missing->append(QLatin1String(name));
    const bool rows2011 = ResolveEightPlot2011(missing);
    return names.empty() && rows2011;
}
