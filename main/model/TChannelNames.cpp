/*
 * Translates channel names through two constant tables and numbers through a built-in list. Names
 * are rewritten in steps, each working on the result of the one before, and a name already in the
 * current form comes out unchanged.
 */
#include "model/TChannelNames.h"

#include <utility>

namespace
{
constexpr std::pair<const char*, const char*> kOldNames[] = {
    {"FS-P", "FSC-HLin"},     {"FS-W", "FSC-WLin"},     {"FL1-P", "YEL-B-HLin"}, {"FL1-W", "YEL-B-WLin"},
    {"FL2-P", "RED-B-HLin"},  {"FL2-W", "RED-B-WLin"},  {"FS-PL", "FSC-HLog"},   {"FL1-PL", "YEL-B-HLog"},
    {"FL2-PL", "RED-B-HLog"}, {"FS", "FSC-HLin"},       {"FL1", "YEL-B-HLin"},   {"FL2", "RED-B-HLin"},
};

constexpr std::pair<const char*, const char*> kColourPrefixes[] = {
    {"YLW-", "YEL-"},
    {"NI2-", "NIR2-"},
    {"RD2-", "RED2-"},
};

const QStringList& defaultNames()
{
    static const QStringList names =
        QStringLiteral("FSC-HLin,SSC-HLin,GRN-HLog,YEL-HLog,RED-HLog,NIR-HLog,RED2-HLog,NIR2-HLog,FSC-HLog,"
                       "SSC-HLog,GRN-HLin,YEL-HLin,RED-HLin,NIR-HLin,RED2-HLin,NIR2-HLin,TIME,NIR2-A,NIR2-ALog,"
                       "NIR2-W")
            .split(QLatin1Char(','));
    return names;
}
} // namespace

namespace TChannelNames
{
QString mapped(const QString& name)
{
    QString result = name;
    // Whole names only: "FL1" becomes "YEL-B-HLin", while "FL1-X" is left for the steps below.
    for (const auto& [from, to] : kOldNames)
    {
        if (result == QLatin1String(from))
        {
            result = QLatin1String(to);
            break;
        }
    }
    // This must come before the suffix step, though neither undoes the other: "YLW-A" becomes
    // "YEL-A" and then "YEL-ALin".
    for (const auto& [from, to] : kColourPrefixes)
        result.replace(QLatin1String(from), QLatin1String(to));
    if (result.endsWith(QLatin1String("-A")))
        result += QLatin1String("Lin");
    return result;
}

QString mappedInText(const QString& text)
{
    QString result = text;
    // The bracket anchors the prefix, so "FL1 (YLW-A)" changes inside the brackets but "YLW-"
    // elsewhere in the text stays.
    for (const auto& [from, to] : kColourPrefixes)
        result.replace(QLatin1Char('(') + QLatin1String(from), QLatin1Char('(') + QLatin1String(to));
    if (result.endsWith(QLatin1String("-A)")))
        result.replace(QLatin1String("-A)"), QLatin1String("-ALin)"));
    return result;
}

QString parameterName(int index, const QStringList& parameterNames)
{
    if (parameterNames.isEmpty())
        return defaultParameterName(index);
    // An index outside the given names yields an empty string; the built-in list is not used as a
    // fallback for it.
    return parameterNames.value(index);
}

QString defaultParameterName(int index)
{
    return defaultNames().value(index);
}
} // namespace TChannelNames
