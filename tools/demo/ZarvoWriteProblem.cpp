#include "demo/ZarvoWriteProblem.h"

#include "engine/CZarvoAssayEngine.h"
#include "base/ZarvoLogType.h"
#include "platform/ZarvoSystem.h"

#include <QFileInfo>

#include <algorithm>

namespace
{
// The engine's own words for it, or the system's.
bool IsDiskFull(const QString& text)
{
    return text.contains(QLatin1String("disk space"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive);
}
} // namespace

namespace ZarvoWriteProblem
{
// A full disk shows in what the engine said ("insufficient disk space") or in what the volume has left;
// anything else is told by the engine's message or its last warning or error since the write began.
QString Reason(const QString& reported, CZarvoAssayEngine* engine, int logEntriesBefore, const QString& path)
{
    if (IsDiskFull(reported))
        return QLatin1String(kDiskFull);
    QString logged = reported.section(QLatin1Char('\n'), 0, 0).remove(QLatin1String("ERROR::")).trimmed();
    if (engine)
    {
        for (int i = std::max(logEntriesBefore, 0); i < engine->GetNumLogEntries(); ++i)
        {
            int severity = 0;
            QString text;
            if (engine->GetLogEntry(i, severity, text) != 0)
                continue;
            if (IsDiskFull(text))
                return QLatin1String(kDiskFull);
            if (logged.isEmpty() && (severity == ZarvoLogWarning || severity == ZarvoLogError))
                logged = text.mid(text.indexOf(QLatin1String(" : ")) + 3).trimmed();
        }
    }
    const qint64 free = ZarvoSystem::FreeBytes(QFileInfo(path).absolutePath());
    if (free >= 0 && free < (qint64(1) << 20))
        return QLatin1String(kDiskFull);
    return logged.isEmpty() ? QStringLiteral("the file could not be written") : logged;
}
} // namespace ZarvoWriteProblem
