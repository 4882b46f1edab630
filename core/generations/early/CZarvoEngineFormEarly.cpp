#include "generations/early/CZarvoEngineFormEarly.h"

#include "files/CZarvoFile.h"

QString CZarvoEngineFormEarly::SessionOpenedLine(int mode, bool fresh) const
{
    if (fresh)
        return QStringLiteral("Data File Created: %1");
    return mode == ZarvoAppend ? QStringLiteral("Data File Appended: %1") : QStringLiteral("Data File Opened: %1");
}
