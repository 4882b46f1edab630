#include "regions/TAnalysisMethod.h"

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
} // namespace

QString TAnalysisMethod::convertParameterName(const QString& name)
{
    QString result = name;
    for (const auto& [from, to] : kOldNames)
    {
        if (result == QLatin1String(from))
        {
            result = QLatin1String(to);
            break;
        }
    }
    for (const auto& [from, to] : kColourPrefixes)
        result.replace(QLatin1String(from), QLatin1String(to));
    if (result.endsWith(QLatin1String("-A")))
        result += QLatin1String("Lin");
    return result;
}

QString TAnalysisMethod::convertShortName(const QString& name)
{
    QString result = name;
    for (const auto& [from, to] : kColourPrefixes)
        result.replace(QLatin1Char('(') + QLatin1String(from), QLatin1Char('(') + QLatin1String(to));
    if (result.endsWith(QLatin1String("-A)")))
        result.replace(result.size() - 3, 3, QStringLiteral("-ALin)"));
    return result;
}
