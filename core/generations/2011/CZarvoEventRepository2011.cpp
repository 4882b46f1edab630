/*
 * Keeps beside the core's parameter table what each parameter is (linear or logarithmic, width,
 * area) and which pair of parameters each channel feeds. Entries come from SetParameterName or,
 * for parameters the core already knows, from ApplyParameterForm; the lookups between linear and
 * logarithmic parameters then use the channel pairs first and fall back on matching kinds.
 * AmplificationValue and ChannelMapValue produce the text that ApplyParameterForm and
 * ApplyChannelMap take in. Both tables hold parameter numbers and are therefore cleared together.
 */
#include "generations/2011/CZarvoEventRepository2011.h"

#include <QList>

CZarvoEventRepository2011* CZarvoEventRepository2011::Of(CZarvoEventRepository* repository)
{
    return qobject_cast<CZarvoEventRepository2011*>(repository);
}

int CZarvoEventRepository2011::SetParameterName(int number, const QString& longName, const QString& shortName,
                                                bool linear, bool width, bool area)
{
    if (longName.isEmpty() || shortName.isEmpty())
        return 1;
    if (number < 0 || number >= GetNumParameters())
        return 3;
    // A number past the end takes the next free slot, so naming leaves no gaps: with 4 entries,
    // number 9 becomes 4.
    const int index = number < static_cast<int>(m_entries.size()) ? number : static_cast<int>(m_entries.size());
    // The core goes first; when it refuses, the entry here stays unchanged.
    const int result = CZarvoEventRepository::SetParameterName(index, longName, shortName, area, width);
    if (result != 0)
        return result;
    const Entry entry{true, linear, width, area};
    if (index == static_cast<int>(m_entries.size()))
        m_entries.push_back(entry);
    else
        m_entries[index] = entry;
    return 0;
}

int CZarvoEventRepository2011::GetParamType(int number, int& linear, int& kind) const
{
    // Entries not described are the fillers ApplyParameterForm adds, and count as unknown.
    if (number < 0 || number >= static_cast<int>(m_entries.size()) || !m_entries[number].described)
        return 3;
    const Entry& entry = m_entries[number];
    linear = entry.linear ? 1 : 0;
    // The name is checked before the flags, so a parameter called TIME is of the time kind even
    // when flagged as width or area.
    if (FindParameterNum(QStringLiteral("TIME")) == number)
        kind = kTime;
    else if (entry.width)
        kind = kWidth;
    else if (entry.area)
        kind = kArea;
    else
        kind = kHeight;
    return 0;
}

int CZarvoEventRepository2011::MapChannelToParam(int channel, int linear, int logarithmic)
{
    // Both numbers are kept here, while the core is told only the linear one.
    m_channels[channel] = {linear, logarithmic};
    return CZarvoEventRepository::MapChannelToParam(channel, linear);
}

int CZarvoEventRepository2011::GetParamsForChannel(int channel, int& linear, int& logarithmic) const
{
    const auto it = m_channels.find(channel);
    if (it == m_channels.end())
        return 3;
    linear = it->second.first;
    logarithmic = it->second.second;
    return 0;
}

int CZarvoEventRepository2011::GetChannelForParam(int number, int& channel) const
{
    // Channels are tried in ascending order, so a shared parameter belongs to the lowest: with
    // channel 0 on {1, 4} and channel 2 on {1, 5}, parameter 1 gives channel 0.
    for (const auto& [mapped, pair] : m_channels)
        if (pair.first == number || pair.second == number)
        {
            channel = mapped;
            return 0;
        }
    return 3;
}

// Takes the lowest-numbered other parameter of the same kind on the wanted scale; -1 when there is
// none or number is unknown.
int CZarvoEventRepository2011::OtherOfKind(int number, bool linear) const
{
    int ownLinear = 0, kind = 0;
    if (GetParamType(number, ownLinear, kind) != 0)
        return -1;
    for (int other = 0; other < static_cast<int>(m_entries.size()); ++other)
    {
        int otherLinear = 0, otherKind = 0;
        if (other != number && GetParamType(other, otherLinear, otherKind) == 0 && otherKind == kind &&
            (otherLinear == 1) == linear)
            return other;
    }
    return -1;
}

// Falls back on number itself when it is unknown, already linear or without a partner. With a
// channel on {1, 4}, parameter 4 gives 1.
int CZarvoEventRepository2011::GetCorrespondingLinParam(int number) const
{
    int linear = 0, kind = 0;
    if (GetParamType(number, linear, kind) != 0 || linear == 1)
        return number;
    int channel = 0, lin = 0, log = 0;
    if (GetChannelForParam(number, channel) == 0 && GetParamsForChannel(channel, lin, log) == 0)
        return lin;
    const int other = OtherOfKind(number, true);
    return other >= 0 ? other : number;
}

// Not the mirror of the linear lookup: a linear parameter without a logarithmic partner gives -1,
// not itself, and so does any number while the table is empty.
int CZarvoEventRepository2011::GetCorrespondingLogParam(int number) const
{
    int linear = 0, kind = 0;
    if (GetParamType(number, linear, kind) != 0)
        return m_entries.empty() ? -1 : number;
    if (linear == 0)
        return number;
    int channel = 0, lin = 0, log = 0;
    if (GetChannelForParam(number, channel) == 0 && GetParamsForChannel(channel, lin, log) == 0)
        return log;
    return OtherOfKind(number, false);
}

QByteArray CZarvoEventRepository2011::AmplificationValue(int index) const
{
    // An unknown parameter is written as linear.
    int linear = 1, kind = 0;
    if (GetParamType(index, linear, kind) != 0 || linear == 1)
        return QByteArrayLiteral("0.0,0.0");
    return GetLinearScale() == 100000 ? QByteArrayLiteral("5.0,1.0") : QByteArrayLiteral("4.0,1.0");
}

QByteArray CZarvoEventRepository2011::ChannelMapValue(int channel, int parameter) const
{
    // An unmapped channel names the given parameter twice, so parameter 3 is written as "3,3".
    const auto it = m_channels.find(channel);
    const std::pair<int, int> pair = it != m_channels.end() ? it->second : std::pair<int, int>{parameter, parameter};
    return QByteArray::number(pair.first) + ',' + QByteArray::number(pair.second);
}

// A value is split at its commas: the first field the linear, the last the logarithmic number (0 when
// not a number).
void CZarvoEventRepository2011::ApplyChannelMap(const std::map<int, QByteArray>& values)
{
    // Only the channels listed are replaced; others keep their pairs.
    for (const auto& [channel, value] : values)
    {
        const QList<QByteArray> fields = value.split(',');
        bool ok = false;
        int linear = fields.first().trimmed().toInt(&ok);
        if (!ok)
            linear = 0;
        int logarithmic = fields.last().trimmed().toInt(&ok);
        if (!ok)
            logarithmic = 0;
        MapChannelToParam(channel, linear, logarithmic);
    }
}

void CZarvoEventRepository2011::ApplyParameterForm(int index, const QByteArray* amplification)
{
    // The core has to know the parameter already, since its type tells area from width; otherwise
    // nothing is stored.
    int type = 0;
    if (index < 0 || CZarvoEventRepository::GetParamType(index, type) != 0)
        return;
    // "$P%dE/decades,offset/": no decades (or no keyword) is a linear parameter.
    bool logarithmic = false;
    if (amplification)
    {
        bool ok = false;
        // "4.0,1.0" makes the parameter logarithmic and "0.0,0.0" linear, matching what
        // AmplificationValue writes.
        const double decades = amplification->split(',').first().trimmed().toDouble(&ok);
        logarithmic = ok && decades > 0.0;
    }
    // Parameters may arrive out of order: index 5 in a table of 2 adds undescribed entries 2 to 4,
    // which GetParamType reports as unknown until they are filled.
    if (static_cast<int>(m_entries.size()) <= index)
        m_entries.resize(static_cast<size_t>(index) + 1, Entry{false});
    // The core's type keyword: 2 an area, 3 a width.
    m_entries[static_cast<size_t>(index)] = Entry{true, !logarithmic, type == 3, type == 2};
}

// A pair left in the channel map would point at numbers that a new table may give to other
// parameters.
void CZarvoEventRepository2011::ParameterTableCleared()
{
    m_entries.clear();
    m_channels.clear();
}
