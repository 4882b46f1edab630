#include "app/TZarvoCore.h"

#include "app/TEventLog.h"

#include <dlfcn.h>

#include <cstring>

TZarvoCore& TZarvoCore::Instance()
{
    static TZarvoCore core;
    return core;
}

bool TZarvoCore::Resolve(QStringList* missing)
{
    return ResolveWith([](const char* name) { return dlsym(RTLD_DEFAULT, name); }, missing);
}

QString TZarvoCore::MissingText(const QString& libraryFile, const QStringList& missing)
{
    return QStringLiteral("%1 lacks the functions this program calls:\n%2").arg(libraryFile, missing.join(QLatin1Char('\n')));
}

bool TZarvoCore::LibraryVersion(uint16_t parts[4]) const
{
    parts[0] = parts[1] = parts[2] = parts[3] = 0;
    if (!mTable.GetZarvoDLLVersion)
        return false;
    return mTable.GetZarvoDLLVersion(&parts[0], &parts[1], &parts[2], &parts[3]) == 0;
}

QString TZarvoCore::KeywordValue(ZarvoHandle session, int32_t dataset, const QString& keyword, bool* ok) const
{
    // Room for the longest value a data set's TEXT segment holds in one keyword.
    char buffer[4096];
    buffer[0] = '\0';
    int32_t code = -1;
    if (mTable.ZarvoFCSSession_GetKeywordValue)
        code = mTable.ZarvoFCSSession_GetKeywordValue(session, dataset, keyword.toLatin1().constData(), buffer,
                                                       static_cast<int32_t>(sizeof buffer));
    if (ok)
        *ok = code == 0;
    if (code != 0)
    {
        LogFailure(QStringLiteral("the value of keyword %1 of data set %2").arg(keyword).arg(dataset), code);
        return QString();
    }
    buffer[sizeof buffer - 1] = '\0';
    return QString::fromLatin1(buffer);
}

void TZarvoCore::LogFailure(const QString& what, int32_t code) const
{
    if (mLog)
        mLog->LogError(QStringLiteral("The library did not give %1 (code %2).").arg(what).arg(code));
}
