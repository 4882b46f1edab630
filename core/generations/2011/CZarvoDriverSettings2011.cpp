/*
 * Ties detectors to data-set parameters and moves gains, voltages, rate, serial number and times
 * from a data set's keywords into the run driver. ReadSettings first rebuilds the photodiode and
 * PMT maps from the instrument type, and its later gain and voltage steps look detectors up in
 * those maps, so the mapping pass has to come first. ParameterSettings goes the other way and
 * spreads the run driver's present gains and voltages over the mapped parameters. The calibration
 * switch is independent of the maps and only saves and restores PMT settings.
 */
#include "generations/2011/CZarvoDriverSettings2011.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "files/CZarvoFCSFile.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Marks a channel that feeds no detector in that configuration; ReadSettings skips the step.
constexpr int N = -1;
// Bounds parameter numbers as well as PMT numbers: a linear parameter of 13 or more counts as
// unusable and the logarithmic one is used instead.
constexpr int kDetectors = 13;

// Which detector each channel keyword feeds, by instrument configuration (column 0: any code not 1-7).
struct ChannelStep
{
    int channel; // -1: the configuration's photodiode channel
    bool photodiode;
    int detector[8];
};

// Read down a column to get one configuration. In configuration 3, channel 3 feeds photodiode 0,
// channel 0 photodiode 1, channel 1 PMT 1 and channel 2 PMT 0.
constexpr ChannelStep kSteps[] = {
    {-1, true, {0, 0, 0, 0, 0, 0, 0, 0}},
    {0, true, {N, N, N, 1, N, N, N, N}},
    {0, false, {N, N, 2, N, 2, 4, 4, 6}},
    {1, false, {N, 1, 1, 1, 1, 2, 2, 5}},
    {2, false, {N, 0, 0, 0, 0, 1, 1, 4}},
    {3, false, {N, N, N, N, 3, 0, 0, 2}},
    {4, false, {N, N, N, N, N, 3, N, 1}},
    {5, false, {N, N, N, N, N, N, N, 0}},
    {6, false, {N, N, N, N, N, N, N, 3}},
};

// Takes the configuration as read, not the table column, so codes outside 1-7 end in the default,
// channel 3.
int PhotodiodeChannel(int configuration)
{
    switch (configuration)
    {
    case 7:
        return 7;
    case 5:
    case 6:
        return 5;
    case 4:
        return 4;
    default:
        return 3;
    }
}

// A mask holds 16 detectors, so number 16 and up counts as not in use. Mask 5 has detectors 0 and
// 2 in use.
bool InMask(short mask, int bit)
{
    return bit < 16 && (static_cast<unsigned short>(mask) >> bit & 1u) != 0;
}
} // namespace

CZarvoDriverSettings2011* CZarvoDriverSettings2011::Of(CZarvoInstrumentDriver* driver)
{
    return driver ? dynamic_cast<CZarvoDriverSettings2011*>(driver->GetSettingsForm()) : nullptr;
}

// Only whole numbers pass: " 12 " gives 12, but "12.5" gives 0 because toInt rejects it.
int CZarvoDriverSettings2011::Decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

CZarvoDriverSettings2011::ParamPair CZarvoDriverSettings2011::Pair(const QString& text)
{
    // The split yields at least one field, so first and last exist. "5" gives {5, 5} and "1,2,8"
    // gives {1, 8}.
    const QStringList fields = text.split(QLatin1Char(','));
    return {Decimal(fields.first()), Decimal(fields.last())};
}

long CZarvoDriverSettings2011::RateOfTimeStep(const QString& text)
{
    bool ok = false;
    const double step = text.trimmed().toDouble(&ok);
    if (!ok || step == 0.0)
        return 0;
    const double rate = 1.0 / step;
    // A rate no instrument can have (negative, infinite, beyond a long) is no rate at all.
    if (!std::isfinite(rate) || rate < 0.0 || rate >= static_cast<double>(std::numeric_limits<long>::max()))
        return 0;
    // A step of 0.4 gives 2.5 and so 2; a step of 0.15 gives 6.67 and so 7.
    const double whole = std::floor(rate);
    return static_cast<long>(rate - whole > 0.5 ? whole + 1 : whole);
}

int CZarvoDriverSettings2011::ReadSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    return ReadSettings(driver, [file](const QString& keyword, QString& value) {
        return file->GetKeywordValue(keyword, value) == 0;
    });
}

bool CZarvoDriverSettings2011::ParameterSettings(CZarvoInstrumentDriver& driver, int count, QList<QByteArray>& gains,
                                                 QList<QByteArray>& voltages)
{
    CZarvoRunDriver* run = driver.GetRunDriver();
    if (!run)
        return false;
    // A count above 13 yields 13 entries and a negative one yields none, so callers can't assume
    // that the lists grow by the count they asked for.
    count = std::clamp(count, 0, kDetectors);
    std::vector<int> gain(count, 0);
    std::vector<int> volts(count, 0);
    // The parameter the reading takes the detector's settings from is stored last, so that it wins.
    const auto store = [count](std::vector<int>& table, const ParamPair& pair, int read, int value) {
        // Parameters outside the table are skipped. When two detectors share a parameter, the one
        // stored later keeps it, and the maps are walked in ascending detector number.
        for (int parameter : {read == pair.first ? pair.second : pair.first, read})
            if (parameter >= 0 && parameter < count)
                table[parameter] = value;
    };
    // Photodiodes go before PMTs, so a parameter shared by both ends with the PMT's gain.
    const short pdMask = run->GetPDstoUse();
    for (const auto& [pd, pair] : m_pd)
    {
        int index = 0;
        if (InMask(pdMask, pd) && run->GetPDGain(pd, index) == 0)
            store(gain, pair, pair.first, index);
    }
    const short pmtMask = run->GetPMTstoUse();
    for (const auto& [pmt, pair] : m_pmt)
    {
        if (!InMask(pmtMask, pmt))
            continue;
        // The same choice as ReadSettings makes for gains, so that what is written here is found
        // again on reading: pair {13, 4} reads parameter 4.
        const int read = pair.first >= 0 && pair.first < kDetectors ? pair.first : pair.second;
        int index = 0;
        if (run->GetPMGain(pmt, index) == 0)
            store(gain, pair, read, index);
        int high = 0;
        if (run->GetPMHighVoltage(pmt, high) == 0)
            store(volts, pair, read, high);
    }
    // Appends to whatever the lists already hold, in parameter order; a parameter no detector has
    // written goes out as "0".
    for (int p = 0; p < count; ++p)
    {
        gains.append(QByteArray::number(gain[p]));
        voltages.append(QByteArray::number(volts[p]));
    }
    return true;
}

bool CZarvoDriverSettings2011::ParameterKeyword(const KeywordLookup& keyword, const char* form, int parameter,
                                                int& number)
{
    // Keywords count parameters from 1, so parameter 0 is looked up as "$P1G". When the keyword is
    // missing, number keeps the caller's value.
    QString value;
    if (!keyword(QString::fromLatin1(form).arg(parameter + 1), value))
        return false;
    number = Decimal(value);
    return true;
}

void CZarvoDriverSettings2011::ApplyPhotodiodeGains(CZarvoRunDriver& run, const KeywordLookup& keyword) const
{
    const short pdMask = run.GetPDstoUse();
    // The step table names only photodiodes 0 and 1. One that is unmapped, out of use or without a
    // gain keyword keeps its present gain.
    for (int pd = 0; pd < 2; ++pd)
    {
        const auto it = m_pd.find(pd);
        int gain = 0;
        if (InMask(pdMask, pd) && it != m_pd.end() && ParameterKeyword(keyword, "$P%1G", it->second.first, gain))
            run.SetPDGain(pd, gain);
    }
}

int CZarvoDriverSettings2011::ReadSettings(CZarvoInstrumentDriver& driver, const KeywordLookup& keyword)
{
    CZarvoRunDriver* run = driver.GetRunDriver();
    if (!run)
        return 1;
    // Without an instrument type there is nothing to choose a mapping by, so the call succeeds
    // with the maps and the run driver unchanged.
    QString value;
    if (!keyword(QStringLiteral("ZRV$INSTRUMENTTYPE"), value))
        return 0;
    // The value is narrowed to 16 bits, so 65543 is taken as configuration 7.
    const int configuration = static_cast<short>(Decimal(value));
    const int column = configuration >= 1 && configuration <= 7 ? configuration : 0;

    // Emptied first so that no detector of a previously read data set stays mapped under the new
    // configuration.
    m_pd.clear();
    m_pmt.clear();
    // In configuration 5 the first step looks up channel 5; a value of "3,9" maps photodiode 0 to
    // linear parameter 3 and logarithmic parameter 9.
    for (const ChannelStep& step : kSteps)
    {
        const int detector = step.detector[column];
        if (detector == N)
            continue;
        const int channel = step.channel < 0 ? PhotodiodeChannel(configuration) : step.channel;
        // A missing keyword leaves the detector unmapped, and the map-based gain and voltage steps
        // below then pass it over.
        if (!keyword(QStringLiteral("ZRV$CHAN%1TOPARAM").arg(channel), value))
            continue;
        const ParamPair pair = Pair(value);
        if (step.photodiode)
            SetPDParamNo(detector, pair.first, pair.second);
        else
            SetPMTParamNo(detector, pair.first, pair.second);
    }

    const auto parameterKeyword = [&](const char* form, int parameter, int& number) {
        return ParameterKeyword(keyword, form, parameter, number);
    };
    ApplyPhotodiodeGains(*run, keyword);
    const short pmtMask = run->GetPMTstoUse();
    // From configuration 7 up, the data set's voltages are not applied and the run driver keeps
    // its own.
    if (configuration < 7)
        for (int pmt = 0; pmt < kDetectors; ++pmt)
        {
            const auto it = m_pmt.find(pmt);
            if (!InMask(pmtMask, pmt) || it == m_pmt.end())
                continue;
            // With pair {13, 2} the voltage comes from "$P3V", parameter 2 counted from 1.
            const int parameter = it->second.first < kDetectors ? it->second.first : it->second.second;
            int volts = 0;
            // The range check also drops text that is not a number, since Decimal turns it into 0,
            // which is below 250.
            if (parameterKeyword("$P%1V", parameter, volts) && volts >= kHighVoltageLow && volts <= kHighVoltageHigh)
                run->SetPMHighVoltage(pmt, volts);
        }
    // A rate of 0 means no usable time step, so the run driver's rate stays.
    if (keyword(QStringLiteral("$TIMESTEP"), value))
        if (const long rate = RateOfTimeStep(value); rate != 0)
            run->SetRawDataRate(rate);
    if (keyword(QStringLiteral("$CYTSN"), value))
        driver.SetSerialNumber(value);
    if (keyword(QStringLiteral("$BTIM"), value))
        run->SetDataAcquisitionStartTime(value);
    if (keyword(QStringLiteral("$ETIM"), value))
        run->SetDataAcquisitionEndTime(value);
    // The presence of the first keyword decides the source for all PMTs. These keywords go by PMT
    // number, 1 for PMT 0, and are applied without regard to the map or the mask of PMTs in use; a
    // missing one leaves its PMT alone.
    if (keyword(QStringLiteral("ZRV$PM1Gain"), value))
    {
        for (int k = 1; k <= 7; ++k)
            if (keyword(QStringLiteral("ZRV$PM%1Gain").arg(k), value))
                run->SetPMGain(k - 1, Decimal(value));
    }
    else
        for (int pmt = 0; pmt < kDetectors; ++pmt)
        {
            const auto it = m_pmt.find(pmt);
            if (!InMask(pmtMask, pmt) || it == m_pmt.end())
                continue;
            // Gains are passed on without a range check, unlike voltages, so text that is not a
            // number sets gain 0.
            const int linear = it->second.first;
            const int parameter = linear >= 0 && linear < kDetectors ? linear : it->second.second;
            int gain = 0;
            if (parameterKeyword("$P%1G", parameter, gain))
                run->SetPMGain(pmt, gain);
        }
    return 0;
}

void CZarvoDriverSettings2011::SetReadCalibrationSettings(CZarvoInstrumentDriver& driver, bool on)
{
    // A repeated "on" must not save again, or the calibration's own settings would replace the
    // ones to be given back.
    if (on == m_bCalibration)
        return;
    // Without a run driver the flag stays as it was, so the same call can be made again later.
    CZarvoRunDriver* run = driver.GetRunDriver();
    if (!run)
        return;
    constexpr int kGainPmts[] = {0, 1, 2, 3, 5};
    if (on)
    {
        for (int pmt : kGainPmts)
        {
            int gain = 0;
            if (run->GetPMGain(pmt, gain) == 0)
                m_savedGains[pmt] = gain;
        }
        int volts = 0;
        if (run->GetPMHighVoltage(4, volts) == 0)
            m_nSavedPmt4Voltage = volts;
    }
    else
    {
        for (int pmt : kGainPmts)
            run->SetPMGain(pmt, m_savedGains[pmt]);
        run->SetPMHighVoltage(4, m_nSavedPmt4Voltage);
    }
    m_bCalibration = on;
}
