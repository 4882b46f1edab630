/*
 * Looks up the library's functions for one program-wide table and wraps some of them for callers
 * that use Qt types. LibraryVersion and KeywordValue check that a function is present before
 * calling it and report its absence as a failure. Failed keyword reads go to the log, if one is
 * set.
 */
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
    // RTLD_DEFAULT searches what the process has already loaded; no library is opened here.
    return ResolveWith([](const char* name) { return dlsym(RTLD_DEFAULT, name); }, missing);
}

QString TZarvoCore::MissingText(const QString& libraryFile, const QStringList& missing)
{
    return QStringLiteral("%1 lacks the functions this program calls:\n%2").arg(libraryFile, missing.join(QLatin1Char('\n')));
}

void TZarvoCore::BlocksThroughSingleRows(Functions& table)
{
    // A lambda without captures converts to a plain function pointer, so it cannot remember the
    // table passed in. The single-row function is taken from Instance() at each call and must be
    // present there. A count of 0 is valid even with a null buffer and returns 0.
    table.Zarvo13_GetParamValues = [](ZarvoHandle engine, int32_t first, int32_t count, int32_t parameter, float* values) {
        if (count < 0 || (count > 0 && !values))
            return int32_t(-1);
        for (int32_t i = 0; i < count; ++i)
            values[i] = Instance().Table().Zarvo13_GetParamValue(engine, first + i, parameter);
        return count;
    };
    table.Zarvo13_GetGateConditions = [](ZarvoHandle engine, int32_t first, int32_t count, int32_t gate, uint8_t* passes) {
        if (count < 0 || (count > 0 && !passes))
            return int32_t(-1);
        // Any nonzero answer is stored as 1, so callers may add up the bytes.
        for (int32_t i = 0; i < count; ++i)
            passes[i] = Instance().Table().Zarvo13_GetGateCondition(engine, first + i, gate) ? 1 : 0;
        return count;
    };
    table.ZarvoAssayEngine_EvaluateMarkers = [](ZarvoHandle engine, int32_t plot, int32_t first, int32_t count,
                                                const char* name, int32_t* colours) {
        if (count < 0 || (count > 0 && !colours))
            return int32_t(-1);
        for (int32_t i = 0; i < count; ++i)
            colours[i] = Instance().Table().ZarvoAssayEngine_EvaluateMarker(engine, plot, first + i, name);
        return count;
    };
}

bool TZarvoCore::LibraryVersion(uint16_t parts[4]) const
{
    // Zeroed first, so a missing function leaves 0.0.0.0.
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
    // Stays -1 when the library lacks the function, which then takes the same failure path as an
    // error code.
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
    // Ends the text even if the library filled the whole buffer; at most 4,095 characters are
    // returned.
    buffer[sizeof buffer - 1] = '\0';
    return QString::fromLatin1(buffer);
}

void TZarvoCore::LogFailure(const QString& what, int32_t code) const
{
    // Without a log the failure goes unrecorded, and the caller learns of it only through its own
    // result.
    if (mLog)
        mLog->LogError(QStringLiteral("The library did not give %1 (code %2).").arg(what).arg(code));
}
