#include "LauncherResources.h"

#include <QtGlobal>

// Resources of a static library are registered by hand before the first picture is loaded.
void initLauncherResources()
{
    Q_INIT_RESOURCE(zarvoSoft);
}
