/*
 * Names detector channels by instrument configuration and keeps six high-voltage flags that travel
 * through the data set's keywords. EditWrittenKeywords writes the flags held here, while
 * ReadCalibrationVoltages hands the values it reads to the engine's ResetPMTVoltage instead of
 * setting the flags itself. PMTVoltageReset is where the flags change. Channel 6 has no flag of
 * its own and shares that of PMT 4.
 */
#include "generations/2011/CZarvoEngineForm2011.h"

#include "engine/CZarvoAssayEngine.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFile.h"

#include <algorithm>

#include <cstring>

namespace
{
// Names are indexed by channel. Slots left out at the end are null and an empty string marks a
// gap, as for channel 4 of configuration 6; ChannelName returns an empty name for both.
struct ChannelNames
{
    int configuration;
    const char* names[8];
};

constexpr ChannelNames kNames[] = {
    {7, {"NIR2", "RED2", "NIR", "GRN", "RED", "YEL", "SSC", "FSC"}},
    {6, {"NIR", "GRN", "RED", "YEL", "", "FSC"}},
    {5, {"NIR", "GRN", "RED", "YEL", "SSC", "FSC"}},
    {4, {"GRN", "RED", "YEL", "SSC", "FSC"}},
    {3, {"SSC", "RED", "YEL", "FSC"}},
    {2, {"GRN", "RED", "YEL", "FSC"}},
};
// Used for configuration 1 and for each code without a row above.
constexpr ChannelNames kOtherNames = {0, {"", "RED", "YEL", "FSC"}};
} // namespace

const char* CZarvoEngineForm2011::ChannelName(int configuration, int channel)
{
    const ChannelNames* names = &kOtherNames;
    for (const ChannelNames& row : kNames)
        if (row.configuration == configuration)
            names = &row;
    if (channel < 0 || channel >= 8 || !names->names[channel])
        return "";
    return names->names[channel];
}

int CZarvoEngineForm2011::GetChannelName(const CZarvoAssayEngine& engine, int channel, char* buffer, int size) const
{
    // The older form answered success here with nothing written, which callers took for a name.
    if (!buffer || size < kMinNameBuffer)
        return 6;
    // The configuration is also needed below, where 7 alone checks which channels are in use.
    const int configuration = engine.GetInstrumentType();
    const char* name = ChannelName(configuration, channel);
    if (!name[0])
        return 1;
    buffer[0] = '\0';
    // The shift stays in range because a channel that got a name lies between 0 and 7. Channel 5
    // is tested with bit 32; when that is clear, the caller gets success and an empty string.
    if (configuration == 7 && !(engine.GetChannelsToUse() & (1 << channel)))
        return 0;
    // strncpy adds no terminator when the name fills the space, hence the explicit one. The
    // minimum of 5 bytes holds the longest names, such as "RED2", uncut.
    std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}

// Channels outside 0-6 are ignored.
void CZarvoEngineForm2011::PMTVoltageReset(int channel, bool high)
{
    if (channel >= 0 && channel <= 5)
        m_highVoltage[channel] = high;
    else if (channel == 6)
        m_highVoltage[4] = high;
}

bool CZarvoEngineForm2011::IsHighCalibrationVoltageSet(int channel) const
{
    if (channel == 6)
        return m_highVoltage[4];
    return channel >= 0 && channel <= 5 && m_highVoltage[channel];
}

namespace
{
QString HighVoltageKeyword(int pmtNumber)
{
    return QStringLiteral("ZRV$PMT%1USEHIGHVOLTAGE").arg(pmtNumber);
}
} // namespace

void CZarvoEngineForm2011::EditWrittenKeywords(CZarvoAssayEngine& engine, KeywordPairs& pairs) const
{
    std::erase_if(pairs, [](const auto& pair) {
        return pair.first.startsWith(QLatin1String("ZRV$HIGHGAIN.")) || pair.first == QLatin1String("ZRV$LASERACTIVATIONMASK");
    });
    QString version;
    engine.GetVersion(version);
    const QString cyt = QStringLiteral("Zarvo Tivan(tm), ") +
                        (engine.GetAutomationMode() ? QStringLiteral("ZarvoLink Automation Server ")
                                                    : QStringLiteral("Fennoxar ")) +
                        version;
    for (auto& [keyword, value] : pairs)
        if (keyword == QLatin1String("$CYT"))
            value = cyt.left(255);
    // Searched only after the erasure above, which would invalidate the position. Without a
    // refresh rate keyword the flags go to the end of the list.
    auto at = std::find_if(pairs.begin(), pairs.end(),
                           [](const auto& pair) { return pair.first == QLatin1String("ZRV$REFRESHRATE"); });
    at = at == pairs.end() ? pairs.end() : at + 1;
    KeywordPairs flags;
    for (int pmt = 0; pmt < 6; ++pmt)
        flags.emplace_back(HighVoltageKeyword(pmt + 1), m_highVoltage[pmt] ? QStringLiteral("1") : QStringLiteral("0"));
    // Inserted as one block, which keeps the PMTs in ascending order.
    pairs.insert(at, flags.begin(), flags.end());
}

void CZarvoEngineForm2011::ReadCalibrationVoltages(CZarvoAssayEngine& engine, CZarvoFCSFile* file)
{
    for (int pmt = 0; pmt < 6; ++pmt)
    {
        QString value;
        // Flag 0 belongs to the keyword of PMT 1. A keyword that is present with a value other
        // than "1" switches the high voltage off.
        if (file->GetKeywordValue(HighVoltageKeyword(pmt + 1), value) == 0)
            engine.ResetPMTVoltage(pmt, value == QLatin1String("1"));
    }
}

bool CZarvoEngineForm2011::ReadsKeyword(const QString& keyword) const
{
    return keyword != QLatin1String("$P1R") && keyword != QLatin1String("ZRV$SPILLOVERUUID");
}

QString CZarvoEngineForm2011::SessionOpenedLine(int mode, bool fresh) const
{
    // A fresh file is logged as created whatever the mode. The "%1" is left in the returned line
    // for the caller to fill.
    if (fresh)
        return QStringLiteral("Data File Created: %1");
    return mode == ZarvoAppend ? QStringLiteral("Data File Appended: %1") : QStringLiteral("Data File Opened: %1");
}

int CZarvoEngineForm2011::RawHeaderConfiguration(int configuration) const
{
    return configuration >= 1 && configuration <= 7 ? configuration : 0;
}
