/*
 * Turns an instrument configuration number into parameter numbers, detector maps and event values.
 * BuildLayout numbers the parameters from the channel colours and ApplyLayout writes the result
 * into a repository; DriverMapOf and ImpliedChannelMap hold matching numbers as fixed tables, so a
 * change to the numbering rule has to be carried into them by hand. For acquisition,
 * CEventFill::Resolve reads the repository's short names once and Fill then writes each event from
 * the stored sources. The names are therefore the link between layout and filling: a suffix
 * changed in BuildLayout must change in Resolve too.
 */
#include "generations/2011/Zarvo2011EngineTables.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "files/CZarvoFCSFile.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEngineForm2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Zarvo2011EngineTables
{
namespace
{
// The code is the key compared with ChannelColour's answer, so it keeps the "YEL" form whatever
// spelling the names use.
struct Colour
{
    const char* code;
    const char* word;
    // Decides in which of BuildLayout's four passes the colour gets its linear and its logarithmic
    // number.
    bool scatter;
};
// In the order the layout rule takes the colours.
constexpr Colour kColours[] = {
    {"FSC", "Forward Scatter", true},       {"SSC", "Side Scatter", true},
    {"GRN", "Green Fluorescence", false},   {"YEL", "Yellow Fluorescence", false},
    {"RED", "Red Fluorescence", false},     {"NIR", "Near IR", false},
    {"RED2", "Red2 Fluorescence", false},   {"NIR2", "Near IR2", false},
};

// The apoptosis-enzyme engine's long names carry its reagents.
struct Reagent
{
    const char* code;
    const char* word;
};
constexpr Reagent kReagents[] = {
    {"GRN", "FAM-Peptide Fluor"},
    {"YEL", "SR-Peptide Fluor"},
    {"RED", "7-AAD Fluor"},
};

// Applied only when a name is written. Lookups use the unspelled code, so passing a "YLW" result
// to ColourOf would find nothing.
QString Spelled(const char* code, Spelling spelling)
{
    const QString text = QLatin1String(code);
    return spelling != Spelling::YEL && text == QLatin1String("YEL") ? QStringLiteral("YLW") : text;
}

// The reagent is sought by the unspelled code, "YEL" included. Colours without a reagent, such as
// "FSC", fall through to their plain word.
QString Word(const Colour& colour, Spelling spelling)
{
    if (spelling == Spelling::Reagents)
        for (const Reagent& reagent : kReagents)
            if (std::strcmp(reagent.code, colour.code) == 0)
                return QLatin1String(reagent.word);
    return QLatin1String(colour.word);
}


// The channel of a colour in a configuration; -1 where it is absent.
int ChannelOfColour(int configuration, const char* code)
{
    // The lowest matching channel wins, so a colour carried twice would get parameters for its
    // first channel only.
    for (int channel = 0; channel < 8; ++channel)
        if (ChannelColour(configuration, channel) == QLatin1String(code))
            return channel;
    return -1;
}

// The pointer refers to the constant table and stays valid. An empty code, as ChannelColour gives
// for an unknown configuration, matches no entry and yields null.
const Colour* ColourOf(const QString& code)
{
    for (const Colour& colour : kColours)
        if (code == QLatin1String(colour.code))
            return &colour;
    return nullptr;
}
} // namespace

int LastConfiguration(Spelling spelling)
{
    // The apoptosis-enzyme and quantitation engines know no eight-channel configuration.
    return spelling == Spelling::YEL ? 7 : 6;
}

QString ChannelColour(int configuration, int channel)
{
    if (configuration < 1 || configuration > 7)
        return {};
    return QLatin1String(CZarvoEngineForm2011::ChannelName(configuration, channel));
}

// With one scatter and two fluorescence colours the numbers are: scatter linear 0, fluorescence
// logarithmic 1 and 2, scatter logarithmic 3, fluorescence linear 4 and 5, TIME 6. That makes 7
// parameters, or 10 with area, logarithmic area and width as 7, 8 and 9. These are the numbers in
// DriverMapOf's row for configuration 1.
bool BuildLayout(int configuration, int areaWidthChannel, Spelling spelling, Layout& layout)
{
    // Emptied before the check, so a refused configuration does not leave the caller with an
    // earlier layout.
    layout = Layout();
    if (configuration < 1 || configuration > LastConfiguration(spelling))
        return false;
    struct Present
    {
        const Colour* colour;
        int channel;
    };
    // Filled in the order of kColours, not of the channels; the order within each pass below, and
    // so the numbering, follows from it.
    std::vector<Present> present;
    for (const Colour& colour : kColours)
        if (const int channel = ChannelOfColour(configuration, colour.code); channel >= 0)
            present.push_back({&colour, channel});
    // For the yellow detector in the YLW spelling this gives "YLW-HLog" and "Yellow Fluorescence
    // (YLW-HLog)"; with Reagents the long name becomes "SR-Peptide Fluor (YLW-HLog)".
    const auto height = [&](const Colour& colour, bool linear) {
        const QString shortName = Spelled(colour.code, spelling) + (linear ? "-HLin" : "-HLog");
        layout.parameters.push_back({shortName, Word(colour, spelling) + " (" + shortName + ")", linear});
    };
    std::map<int, int> linearOf, logOf; // channel: parameter number
    // Scatter linear, fluorescence logarithmic, scatter logarithmic, fluorescence linear, then TIME.
    for (const auto& [scatter, linear] : {std::pair{true, true}, {false, false}, {true, false}, {false, true}})
        for (const Present& p : present)
            if (p.colour->scatter == scatter)
            {
                (linear ? linearOf : logOf)[p.channel] = static_cast<int>(layout.parameters.size());
                // Must follow the assignment above: the size before the push is the number of the
                // parameter being added.
                height(*p.colour, linear);
            }
    layout.parameters.push_back({QStringLiteral("TIME"), QStringLiteral("Time"), true});
    layout.count = static_cast<int>(layout.parameters.size());
    if (areaWidthChannel != -1)
    {
        // Configuration 3 gets a width but no areas, so its count grows by 1 instead of 3.
        const bool widthOnly = configuration == 3;
        // Counted before the colour is looked up. A channel without a colour still reserves the
        // numbers, and the parameter list is then shorter than the count.
        layout.count += widthOnly ? 1 : 3;
        if (const Colour* colour = ColourOf(ChannelColour(configuration, areaWidthChannel)))
        {
            const QString code = Spelled(colour->code, spelling);
            const QString word = Word(*colour, spelling);
            if (!widthOnly)
            {
                layout.parameters.push_back({code + "-A", word + " Area (" + code + "-A)", true, false, true});
                layout.parameters.push_back({code + "-ALog", word + " Area (" + code + "-ALog)", false, false, true});
            }
            layout.parameters.push_back({code + "-W", word + " Width (" + code + "-W)", true, true, false});
        }
    }
    // The four passes gave each present colour both scales, so both lookups find an entry and do
    // not insert a zero.
    for (const Present& p : present)
        layout.channels[p.channel] = {linearOf[p.channel], logOf[p.channel]};
    return true;
}

int ApplyLayout(CZarvoEventRepository& repository, const Layout& layout, bool shared)
{
    CZarvoEventRepository2011* r = CZarvoEventRepository2011::Of(&repository);
    if (!r)
        return 1;
    // Creation comes before naming because SetParameterName refuses a number that is not below the
    // parameter count.
    if (const int result = r->Create(layout.count, shared))
        return result;
    // Rising order matters, since a number beyond the named ones names the next entry. Reserved
    // numbers without a name lie at the end and are not named here.
    for (size_t i = 0; i < layout.parameters.size(); ++i)
    {
        const Parameter& p = layout.parameters[i];
        r->SetParameterName(static_cast<int>(i), p.longName, p.shortName, p.linear, p.width, p.area);
    }
    for (auto it = layout.channels.rbegin(); it != layout.channels.rend(); ++it)
        r->MapChannelToParam(it->first, it->second.first, it->second.second);
    return 0;
}

// The count depends on whether an area/width channel is given, not on which one, so channel 0
// stands for any. Three colours, for example, match 7 or 10 parameters. The spelling does not
// affect the count; YEL is used because it also covers configuration 7.
bool IsEngineLayout(int configuration, int parameters)
{
    Layout without, with;
    if (!BuildLayout(configuration, -1, Spelling::YEL, without) || !BuildLayout(configuration, 0, Spelling::YEL, with))
        return false;
    return parameters == without.count || parameters == with.count;
}

bool DriverMapOf(int configuration, bool engineLayout, DriverMap& map)
{
    struct Row
    {
        int configuration;
        bool engineLayout; // rows that hold for both carry true and are found for either
        DriverMap map;
    };
    // Each mask has one bit per detector listed beside it: 23 in the row for configuration 6 is
    // binary 10111, detectors 0, 1, 2 and 4. Mask and list must be changed together.
    static const Row kRows[] = {
        {1, true, {3, {{0, 4, 1}, {1, 5, 2}}, 1, {{0, 0, 3}}}},
        {2, true, {7, {{0, 6, 2}, {1, 7, 3}, {2, 5, 1}}, 1, {{0, 0, 4}}}},
        {3, true, {3, {{0, 6, 2}, {1, 7, 3}}, 3, {{0, 0, 4}, {1, 1, 5}}}},
        {4, true, {15, {{0, 8, 3}, {1, 9, 4}, {2, 7, 2}, {3, 1, 6}}, 1, {{0, 0, 5}}}},
        {5, true, {31, {{0, 9, 3}, {1, 10, 4}, {2, 8, 2}, {3, 1, 7}, {4, 11, 5}}, 1, {{0, 0, 6}}}},
        {5, false, {31, {{0, 8, 3}, {1, 9, 4}, {2, 7, 2}, {3, 1, 6}, {4, 12, 11}}, 1, {{0, 0, 5}}}},
        {6, true, {23, {{0, 7, 2}, {1, 8, 3}, {2, 6, 1}, {4, 9, 4}}, 1, {{0, 0, 5}}}},
        {7, true, {127, {{0, 11, 3}, {1, 12, 4}, {2, 10, 2}, {3, 1, 9}, {4, 13, 5}, {5, 14, 6}, {6, 15, 7}}, 1, {{0, 0, 8}}}},
    };
    for (const Row& row : kRows)
        if (row.configuration == configuration && (row.engineLayout == engineLayout || configuration != 5))
        {
            map = row.map;
            return true;
        }
    return false;
}

// The masks are set on any run driver; the parameter numbers are set only when the driver has 2011
// settings.
void UpdateInstrumentDriver(CZarvoInstrumentDriver* driver, int configuration, bool engineLayout)
{
    DriverMap map;
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    if (!run || !DriverMapOf(configuration, engineLayout, map))
        return;
    CZarvoDriverSettings2011* settings = CZarvoDriverSettings2011::Of(driver);
    run->SetPMTstoUse(map.pmtMask);
    if (settings)
        for (const DetectorPair& pmt : map.pmts)
            settings->SetPMTParamNo(pmt.detector, pmt.linear, pmt.logarithmic);
    run->SetPDstoUse(map.pdMask);
    if (settings)
        for (const DetectorPair& pd : map.photodiodes)
            settings->SetPDParamNo(pd.detector, pd.linear, pd.logarithmic);
}

// Keys are detector channels, unlike the detector numbers in DriverMapOf. The default, which also
// takes unknown configurations, repeats configuration 4's five pairs one channel higher and puts
// channel 0 on parameters 12 and 11, like the older numbering of configuration 5.
ChannelPairs ImpliedChannelMap(int configuration)
{
    switch (configuration)
    {
    case 1: return {{3, {0, 3}}, {2, {4, 1}}, {1, {5, 2}}};
    case 2: return {{3, {0, 4}}, {2, {6, 2}}, {1, {7, 3}}, {0, {5, 1}}};
    case 3: return {{3, {0, 4}}, {2, {6, 2}}, {1, {7, 3}}, {0, {1, 5}}};
    case 4: return {{4, {0, 5}}, {3, {1, 6}}, {2, {8, 3}}, {1, {9, 4}}, {0, {7, 2}}};
    case 7:
        return {{7, {0, 8}}, {6, {1, 9}}, {5, {11, 3}}, {4, {12, 4}}, {3, {10, 2}}, {2, {13, 5}}, {1, {15, 6}}, {0, {14, 7}}};
    default: return {{5, {0, 5}}, {4, {1, 6}}, {3, {8, 3}}, {2, {9, 4}}, {1, {7, 2}}, {0, {12, 11}}};
    }
}

int RepairMissingChannelMap(CZarvoEventRepository& repository, CZarvoFCSFile& file, const ChannelPairs& implied)
{
    QString text;
    // A lookup result of 0 means the keyword is present; the stored map is then left alone.
    if (file.GetKeywordValue(QStringLiteral("ZRV$CHAN0TOPARAM"), text) == 0)
        return 0;
    if (const int missing = file.GetKeywordValue(QStringLiteral("$PAR"), text))
        return missing;
    const int count = text.trimmed().toInt();
    // A repository that already has the right count is kept and only mapped. Text that is not a
    // number reads as 0 and goes to Create as such.
    if (count != repository.GetNumParameters())
        if (const int result = repository.Create(count, false))
            return result;
    if (auto* r2011 = CZarvoEventRepository2011::Of(&repository))
        for (const auto& [channel, pair] : implied)
            r2011->MapChannelToParam(channel, pair.first, pair.second);
    return 0;
}

// Gains and voltages are read only for detectors in the run driver's masks, so those must be set
// beforehand, as UpdateInstrumentDriver does. A missing keyword leaves its setting untouched.
void ReadSolvanePlus10InstrumentSettings(CZarvoInstrumentDriver* driver, CZarvoFCSFile* file)
{
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    if (!run || !file)
        return;
    QString text;
    const auto number = [&](const QString& keyword, int& value) {
        if (file->GetKeywordValue(keyword, text) != 0)
            return false;
        value = text.trimmed().toInt();
        return true;
    };
    int value = 0;
    for (int pd = 0; pd < 2; ++pd)
        if ((run->GetPDstoUse() & (1 << pd)) && number(QStringLiteral("$P%1G").arg(pd + 1), value))
            run->SetPDGain(pd, value);
    // High voltages only within the instrument's range, as data sets of these builds are read.
    const auto voltage = [&](int pmt, const QString& keyword) {
        if ((run->GetPMTstoUse() & (1 << pmt)) && number(keyword, value) &&
            value >= CZarvoDriverSettings2011::kHighVoltageLow && value <= CZarvoDriverSettings2011::kHighVoltageHigh)
            run->SetPMHighVoltage(pmt, value);
    };
    // PMT 0 has a keyword of its own; PMTs 1 to 7 follow as "$P7V" to "$P13V".
    voltage(0, QStringLiteral("$P4V"));
    for (int pmt = 1; pmt <= 7; ++pmt)
        voltage(pmt, QStringLiteral("$P%1V").arg(pmt + 6));
    if (file->GetKeywordValue(QStringLiteral("$TIMESTEP"), text) == 0)
    {
        const double step = text.trimmed().toDouble();
        // The rate is the reciprocal of the step: 0.000025 gives 40000. Unreadable text becomes 0
        // and is skipped before the division matters, and the limit of 1e9 keeps the cast within a
        // 32-bit long.
        if (step != 0.0 && std::isfinite(step) && std::abs(1.0 / step) < 1e9)
            run->SetRawDataRate(static_cast<long>(1.0 / step));
    }
    if (file->GetKeywordValue(QStringLiteral("$CYTSN"), text) == 0)
        driver->SetSerialNumber(text);
}

int SupportedChannels(int configuration)
{
    switch (configuration)
    {
    case 1: return 3;
    case 4: return 5;
    case 5:
    case 6: return 6;
    case 7: return 8;
    // Configurations 2 and 3 end here, as do unknown numbers.
    default: return 4;
    }
}

long MaxTimeToAcquire(int capillarySpeed, bool extended, bool well)
{
    struct Row
    {
        int fromSpeed;
        long plain, extendedTube, extendedWell;
    };
    // Rows run from the highest speed down and the first one reached applies, so their order must
    // be kept. Speed 7 skips the first row and takes the second: 325000 for an extended well. The
    // last row catches anything below 2, zero and negative speeds included.
    static constexpr Row kRows[] = {
        {10, 105000, 185000, 159000},
        {5, 210000, 377000, 325000},
        {2, 420000, 947000, 819000},
        {INT_MIN, 600000, 1904000, 1647000},
    };
    for (const Row& row : kRows)
        if (capillarySpeed >= row.fromSpeed)
            return !extended ? row.plain : well ? row.extendedWell : row.extendedTube;
    return 600000;
}

int PlateFirmware(CZarvoInstrumentDriver* driver)
{
    // The cast yields null for a null pointer as well as for another kind of run driver, so one
    // test covers both.
    auto* plate = dynamic_cast<CZarvoRunDriverTivan96*>(driver ? driver->GetRunDriver() : nullptr);
    return plate ? plate->GetDSPVersion() : 0;
}

// A firmware number of 0 counts as below 688 here and prevents acquisition, whereas
// PlateRawDataRate treats 0 as unknown and answers 40000.
bool CanAcquire(CZarvoInstrumentDriver* driver)
{
    auto* plate = dynamic_cast<CZarvoRunDriverTivan96*>(driver ? driver->GetRunDriver() : nullptr);
    return !plate || plate->GetDSPVersion() >= 688;
}

int PlateRawDataRate(CZarvoInstrumentDriver* driver)
{
    const int firmware = PlateFirmware(driver);
    return firmware != 0 && firmware < 688 ? 20000 : 40000;
}

// ---- the event's values by name --------------------------------------------------------------------

void CEventFill::Resolve(CZarvoEventRepository& repository, int connectedConfiguration)
{
    // The channel of each colour on the connected instrument (RED2 and NIR2 on configuration 7 only).
    struct Channels
    {
        int fsc, ssc, yel, red, grn, nir, red2, nir2;
    };
    // Several colours share channel 0 in the smaller configurations; which of them is meant
    // depends on the names the repository holds. A -1 marks a colour without a channel.
    const Channels c = connectedConfiguration == 7 ? Channels{7, 6, 5, 4, 3, 2, 1, 0}
                       : connectedConfiguration == 5 || connectedConfiguration == 6 ? Channels{5, 4, 3, 2, 1, 0, -1, -1}
                       : connectedConfiguration == 4 ? Channels{4, 3, 2, 1, 0, 0, -1, -1}
                                                     : Channels{3, 0, 2, 1, 0, 0, -1, -1};
    struct Name
    {
        const char* text;
        int channel;
    };
    const Name colours[] = {{"FSC", c.fsc}, {"SSC", c.ssc},  {"YEL", c.yel},  {"YLW", c.yel},
                            {"RED", c.red}, {"GRN", c.grn},  {"NIR", c.nir},  {"RED2", c.red2},
                            {"RD2", c.red2}, {"NIR2", c.nir2}, {"NI2", c.nir2}};
    // The rest of the name must equal a colour exactly, so "RED2-HLin" is not taken for "RED". On
    // configuration 4, "YLW-HLog" gives channel 2.
    const auto colourOf = [&](const QString& name, const char* suffix, int& channel) {
        if (!name.endsWith(QLatin1String(suffix)))
            return false;
        const QString code = name.left(name.size() - static_cast<int>(std::strlen(suffix)));
        for (const Name& colour : colours)
            if (code == QLatin1String(colour.text))
            {
                channel = colour.channel;
                return true;
            }
        return false;
    };
    const int parameters = repository.GetNumParameters();
    // A negative count would become a huge size when cast, hence the lower limit of 0. Entries
    // start as None, so unnamed or unknown parameters are passed over by Fill.
    m_entries.assign(static_cast<size_t>(std::max(parameters, 0)), Entry{Source::None, -1});
    for (int number = 0; number < parameters; ++number)
    {
        QString longName, shortName;
        if (repository.GetParameterName(number, longName, shortName) != 0)
            continue;
        Entry& entry = m_entries[static_cast<size_t>(number)];
        int channel = -1;
        if (colourOf(shortName, "-HLin", channel))
            entry = {Source::LinearHeight, channel};
        else if (shortName == QLatin1String("TIME"))
            entry = {Source::Time, -1};
        else if (colourOf(shortName, "-HLog", channel))
            entry = {Source::LogHeight, channel};
        else if (colourOf(shortName, "-W", channel))
            entry = {Source::Width, -1};
        else if (colourOf(shortName, "-A", channel))
            entry = {Source::Area, -1};
        else if (colourOf(shortName, "-ALog", channel))
            entry = {Source::LogArea, -1};
        // A height of a colour the connected instrument has no channel for gets nothing.
        if ((entry.source == Source::LinearHeight || entry.source == Source::LogHeight) && entry.channel < 0)
            entry = {Source::None, -1};
    }
    // IsResolvedFor compares these three. Renaming parameters in the same repository changes none
    // of them, so Invalidate is needed then.
    m_pResolved = &repository;
    m_nParameters = parameters;
    m_nConfiguration = connectedConfiguration;
}

// The values array must have room for each resolved parameter. Entries without a source, or with a
// channel beyond the measured ones, are not written and keep what the caller put there.
void CEventFill::Fill(const float* linear, const float* logarithmic, int channels, float width, float area,
                      float time, bool sixteenBits, float* values, bool scaleWidths) const
{
    // Sixteen-bit samples are divided by 8, so 65535 becomes 8191.875. Logarithmic heights and the
    // time are stored as given.
    const float scale = sixteenBits ? 0.125f : 1.0f;
    for (size_t number = 0; number < m_entries.size(); ++number)
    {
        const Entry& entry = m_entries[number];
        switch (entry.source)
        {
        case Source::None:
            break;
        case Source::LinearHeight:
            // The height arrays hold one value per channel the detection measures: never read beyond.
            if (entry.channel < channels)
                values[number] = linear[entry.channel] * scale;
            break;
        case Source::LogHeight:
            if (entry.channel < channels)
                values[number] = logarithmic[entry.channel];
            break;
        case Source::Time:
            values[number] = time;
            break;
        case Source::Width:
            values[number] = scaleWidths ? width * scale : width;
            break;
        case Source::Area:
            values[number] = area * scale;
            break;
        case Source::LogArea:
            // Scaled before the logarithm: a 16-bit area of 80000 becomes 10000 and is stored as
            // 4. The lower limit of 1 turns an area of zero into 0 instead of minus infinity.
            values[number] = std::log10(std::max(area * scale, 1.0f));
            break;
        }
    }
}
} // namespace Zarvo2011EngineTables
