/*
 * Restores a run driver's gains, voltages and raw-data rate, and the instrument's serial number,
 * from text keywords. ReadSettingsFCS only wraps the file as a lookup function; ReadSettings does
 * the work against that function. It first finds out whether the parameters can be matched by the
 * trigger's name, then reads either the mapped or the fixed keywords. A keyword that is missing
 * leaves the matching setting as it was.
 */
#include "generations/blue/CZarvoDriverSettingsBlue.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "files/CZarvoFCSFile.h"

namespace
{
// Text that is no whole number makes toInt store 0, so callers test the result before using the
// number.
bool Integer(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}
} // namespace

int CZarvoDriverSettingsBlue::ReadSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    return ReadSettings(driver, [file](const QString& keyword, QString& value) {
        return file->GetKeywordValue(keyword, value) == 0;
    });
}

int CZarvoDriverSettingsBlue::ReadSettings(CZarvoInstrumentDriver& driver, const KeywordLookup& keyword) const
{
    CZarvoRunDriver* run = driver.GetRunDriver();
    if (!run)
        return 1;
    QString value;
    QString trigger;
    if (keyword(QStringLiteral("$TR"), value))
        trigger = value.section(QLatin1Char(','), 0, 0);
    bool numbered = false;
    // The names must match exactly: a "$TR" of "FSC,50" gives "FSC". An empty trigger never
    // matches, which leads to the fixed keywords.
    for (int i = 1; i <= 11 && !numbered; ++i)
        numbered = !trigger.isEmpty() && keyword(QStringLiteral("$P%1N").arg(i), value) && value == trigger;

    const short pds = run->GetPDstoUse();
    const short pmts = run->GetPMTstoUse();
    int number = 0;
    if (numbered)
    {
        for (int pd = 0; pd < 2; ++pd)
        {
            const auto it = driver.GetPDParamMap().find(pd);
            // The end test has to come before it.value(). The map counts parameters from 0, so a
            // mapped 3 reads "$P4G".
            if ((pds & (1 << pd)) && it != driver.GetPDParamMap().end() &&
                keyword(QStringLiteral("$P%1G").arg(it.value() + 1), value) && Integer(value, number))
                run->SetPDGain(pd, number);
        }
        for (int pmt = 0; pmt <= 12; ++pmt)
        {
            const auto it = driver.GetPMTParamMap().find(pmt);
            if ((pmts & (1 << pmt)) && it != driver.GetPMTParamMap().end() &&
                keyword(QStringLiteral("$P%1V").arg(it.value() + 1), value) && Integer(value, number))
                run->SetPMHighVoltage(pmt, number);
        }
    }
    else
    {
        if ((pds & 0x01) && keyword(QStringLiteral("$P1G"), value) && Integer(value, number))
            run->SetPDGain(0, number);
        if ((pmts & 0x01) && keyword(QStringLiteral("$P4V"), value) && Integer(value, number))
            run->SetPMHighVoltage(0, number);
        if ((pmts & 0x03) && keyword(QStringLiteral("$P7V"), value) && Integer(value, number))
            run->SetPMHighVoltage(1, number);
    }
    if (keyword(QStringLiteral("$TIMESTEP"), value))
    {
        bool ok = false;
        const double step = value.trimmed().toDouble(&ok);
        // The test keeps 0 out of the division. The quotient is cut, so a step of 0.3 gives 3.
        if (ok && step > 0.0)
            run->SetRawDataRate(static_cast<long>(1.0 / step));
    }
    if (keyword(QStringLiteral("$CYTSN"), value))
        driver.SetSerialNumber(value);
    return 0;
}
