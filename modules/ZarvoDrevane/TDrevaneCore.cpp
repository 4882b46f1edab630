#include "TDrevaneCore.h"

#include "TAEightPlotForm.h"

#include <dlfcn.h>

ZarvoDrevaneTable::Functions& DrevaneCore()
{
    static ZarvoDrevaneTable::Functions table;
    return table;
}

bool ResolveDrevaneCore(QStringList* missing)
{
    std::vector<const char*> names;
    ZarvoDrevaneTable::Resolve(DrevaneCore(), [](const char* name) { return dlsym(RTLD_DEFAULT, name); }, &names);
    if (missing)
        for (const char* name : names)
            missing->append(QLatin1String(name));
    const bool rows2011 = ResolveEightPlot2011(missing);
    return names.empty() && rows2011;
}
