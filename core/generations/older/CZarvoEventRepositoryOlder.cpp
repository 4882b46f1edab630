/*
 * Adapts the keyword pairs of a data set's parameters to the older builds, working in place on the
 * list it is handed. Pairs are first removed or rewritten by form, then the time is inserted after
 * the date. A five-parameter settings file leaves early and gets no time.
 */
#include "generations/older/CZarvoEventRepositoryOlder.h"

#include <QDateTime>

#include <algorithm>

namespace
{
// True for "$P", at least one digit, then the suffix: "$P12S" leaves "12" and matches "S", while
// "$PS" leaves nothing and does not.
bool IsParameterKeyword(const QByteArray& keyword, const char* suffix)
{
    if (!keyword.startsWith("$P") || !keyword.endsWith(suffix))
        return false;
    const QByteArray digits = keyword.mid(2, keyword.size() - 2 - qsizetype(qstrlen(suffix)));
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

CZarvoEventRepositoryOlder::CZarvoEventRepositoryOlder(bool timeInSeconds, EZarvoOlderForm form)
    : CZarvoEventRepository2011(timeInSeconds), m_form(form)
{
}

QByteArray CZarvoEventRepositoryOlder::AmplificationValue(int index) const
{
    // A parameter whose type cannot be read is written as linear.
    int linear = 1, kind = 0;
    if (GetParamType(index, linear, kind) != 0 || linear == 1)
        return QByteArrayLiteral("0.0,0.0");
    return QByteArrayLiteral("4.0,1.0");
}

void CZarvoEventRepositoryOlder::EditParameterKeywords(KeywordPairs& pairs, bool withEvents) const
{
    const bool five = m_form == EZarvoOlderForm::FiveParameter;
    if (five && !withEvents)
    {
        // This keeps a short list rather than dropping known keywords, so a pair added elsewhere
        // is dropped here too unless it is named below. "$DATE" goes as well.
        std::erase_if(pairs, [](const auto& pair) {
            return !IsParameterKeyword(pair.first, "S") && !IsParameterKeyword(pair.first, "N") &&
                   !IsParameterKeyword(pair.first, "E");
        });
        return;
    }
    if (five)
    {
        std::erase_if(pairs, [](const auto& pair) {
            return pair.first == "ZRV$TIMESCALE" || (pair.first.startsWith("ZRV$PARAM") && pair.first.endsWith("TYPE")) ||
                   (pair.first.startsWith("ZRV$CHAN") && pair.first.endsWith("TOPARAM"));
        });
        for (auto& [keyword, value] : pairs)
            if (IsParameterKeyword(keyword, "R"))
                value = QByteArrayLiteral("4096");
    }
    // The search comes after the removals because erasing invalidates iterators; for the same
    // reason date must not be used after the insert below.
    const auto date = std::find_if(pairs.begin(), pairs.end(), [](const auto& pair) { return pair.first == "$DATE"; });
    if (date == pairs.end())
        return;
    qint64 stamp = 0;
    GetTimeStamp(stamp);
    // Local time with a trailing blank, for example "14:05:09 ".
    const QByteArray time = QDateTime::fromSecsSinceEpoch(stamp, Qt::LocalTime).time().toString("HH:mm:ss ").toLatin1();
    pairs.insert(date + 1, {QByteArrayLiteral("$ETIM"), time});
}
