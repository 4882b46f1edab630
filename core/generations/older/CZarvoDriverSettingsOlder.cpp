/*
 * Restores a run's instrument settings from a data set's keywords. The instrument type selects a
 * table row that says which detector each stored channel feeds; the channel assignments are
 * applied first, then photodiode gains, PMT voltages, data rate and serial number. A missing
 * keyword skips its own setting, except the instrument type, without which nothing is applied.
 */
#include "generations/older/CZarvoDriverSettingsOlder.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"

#include <cmath>
#include <limits>

namespace
{
// Marks a channel that feeds no detector and is skipped.
constexpr int N = -1;
constexpr int kPD1 = -2; // the channel feeds photodiode 1 (side scatter of configuration 3)
constexpr int kDetectors = 13;

// PMT fed by "ZRV$CHAN0TOPARAM" .. "ZRV$CHAN4TOPARAM", by configuration.
struct ConfigurationRow
{
    int configuration;
    int forwardScatterChannel;
    int detector[5];
};

// In configuration 5, channel 0 feeds PMT 4, channel 3 PMT 0 and channel 4 PMT 3, with forward
// scatter on channel 5. A forward scatter channel below 5 has N in its detector slot, so no
// channel is assigned twice.
constexpr ConfigurationRow kRows[] = {
    {5, 5, {4, 2, 1, 0, 3}},
    {6, 5, {4, 2, 1, 0, N}},
    {4, 4, {2, 1, 0, 3, N}},
    {3, 3, {kPD1, 1, 0, N, N}},
    {2, 3, {2, 1, 0, N, N}},
    {1, 3, {N, 1, 0, N, N}},
};
// Used for any configuration not listed: only channel 3 is assigned, to photodiode 0.
constexpr ConfigurationRow kOther = {0, 3, {N, N, N, N, N}};

bool InMask(short mask, int bit)
{
    // The cast keeps a mask with bit 15 set from being shifted as a negative number.
    return bit < 16 && (static_cast<unsigned short>(mask) >> bit & 1u) != 0;
}
} // namespace

long CZarvoDriverSettingsOlder::TruncatedRateOfTimeStep(const QString& text)
{
    bool ok = false;
    const double step = text.trimmed().toDouble(&ok);
    if (!ok || step == 0.0)
        return 0;
    const double rate = 1.0 / step;
    // A rate too large for a long would make the cast undefined, so it gives 0, as an unreadable
    // step does. A step of 2 seconds also ends at 0, because 0.5 is rounded down.
    if (!std::isfinite(rate) || rate < 0.0 || rate >= static_cast<double>(std::numeric_limits<long>::max()))
        return 0;
    // A step written with few digits ("0.00005") must not lose a whole hertz to the last bit of 1/t.
    return static_cast<long>(std::floor(rate * (1.0 + 1e-12)));
}

int CZarvoDriverSettingsOlder::ReadSettings(CZarvoInstrumentDriver& driver, const KeywordLookup& keyword)
{
    CZarvoRunDriver* run = driver.GetRunDriver();
    if (!run)
        return 1;
    QString value;
    // A data set without an instrument type is no error: it answers 0 and leaves the driver alone.
    if (!keyword(QStringLiteral("ZRV$INSTRUMENTTYPE"), value))
        return 0;
    const int configuration = static_cast<short>(Decimal(value));
    const ConfigurationRow* row = &kOther;
    for (const ConfigurationRow& candidate : kRows)
        if (candidate.configuration == configuration)
            row = &candidate;

    // The pair is overwritten only when the keyword exists, so callers must check the result
    // before using it.
    const auto channelPair = [&](int channel, ParamPair& pair) {
        if (!keyword(QStringLiteral("ZRV$CHAN%1TOPARAM").arg(channel), value))
            return false;
        pair = Pair(value);
        return true;
    };
    ParamPair pair;
    if (channelPair(row->forwardScatterChannel, pair))
        SetPDParamNo(0, pair.first, pair.second);
    for (int channel = 0; channel < 5; ++channel)
    {
        const int detector = row->detector[channel];
        if (detector == N || !channelPair(channel, pair))
            continue;
        if (detector == kPD1)
            SetPDParamNo(1, pair.first, pair.second);
        else
            SetPMTParamNo(detector, pair.first, pair.second);
    }

    const auto parameterKeyword = [&](const char* form, int parameter, int& number) {
        return ParameterKeyword(keyword, form, parameter, number);
    };
    ApplyPhotodiodeGains(*run, keyword);
    const short pmtMask = run->GetPMTstoUse();
    for (int pmt = 0; pmt < kDetectors; ++pmt)
    {
        // The keyword carries the parameter number, not the PMT's: a PMT mapped to parameter 4
        // takes its voltage from "$P4V". A PMT outside the mask, without a mapping or with a
        // voltage beyond the limits keeps its present setting.
        const auto it = PMTParamMap().find(pmt);
        int volts = 0;
        if (InMask(pmtMask, pmt) && it != PMTParamMap().end() && parameterKeyword("$P%1V", it->second.first, volts) &&
            volts >= kHighVoltageLow && volts <= kHighVoltageHigh)
            run->SetPMHighVoltage(pmt, volts);
    }
    if (keyword(QStringLiteral("$TIMESTEP"), value))
        if (const long rate = TruncatedRateOfTimeStep(value); rate != 0)
            run->SetRawDataRate(rate);
    if (keyword(QStringLiteral("$CYTSN"), value))
        driver.SetSerialNumber(value);
    return 0;
}
