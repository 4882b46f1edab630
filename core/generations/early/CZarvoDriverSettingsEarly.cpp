/*
 * Writes the instrument's gains, voltages, serial number, time step and start time as FCS keywords
 * and takes the voltages back from a data set. Keywords builds the text from the run driver, and
 * WriteSettingsFCS appends it to the data set at the file's current position. ReadSettingsFCS runs
 * the driver's base reading first and then overrides its voltages, so both directions must use the
 * same mapping of PMTs to parameter numbers.
 */
#include "generations/early/CZarvoDriverSettingsEarly.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoKeywordWriter.h"

namespace
{
// The keyword writer's form: "/" doubled, an empty value or one starting with "/" behind a blank.
QByteArray Pair(const QByteArray& key, const QByteArray& value)
{
    CZarvoKeywordWriter pair('/');
    pair.Add(key, QByteArrayView(value));
    return pair.Text();
}
} // namespace

QByteArray CZarvoDriverSettingsEarly::Keywords(CZarvoInstrumentDriver& driver)
{
    CZarvoRunDriver* run = driver.GetRunDriver();
    if (!run)
        return {};
    QByteArray text;
    const int photodiodes = run->GetPDstoUse();
    for (int n = 1; n <= 13; ++n)
    {
        // Bit n - 1 stands for parameter n. With a mask of 5 (bits 0 and 2), $P1G and $P3G are
        // asked of the driver and the other eleven stay 1.
        int gain = 1;
        if (photodiodes & (1 << (n - 1)))
            if (run->GetPDGain(n - 1, gain) != 0)
                gain = 0;
        text += Pair("$P" + QByteArray::number(n) + "G", QByteArray::number(gain));
    }
    const int pmts = run->GetPMTstoUse();
    const auto voltage = [&](int pmt)
    {
        int volts = 0;
        if (!(pmts & (1 << pmt)) || run->GetPMHighVoltage(pmt, volts) != 0)
            volts = 0;
        return QByteArray::number(volts);
    };
    // Joined by hand rather than through Pair: the fixed values and the digits of a voltage are
    // never empty and hold no "/" to be doubled.
    text += "$P1V/0/$P2V/0/$P3V/0/$P4V/" + voltage(0) + "/$P5V/0/$P6V/0/";
    for (int pmt = 1; pmt <= 7; ++pmt)
        text += Pair("$P" + QByteArray::number(pmt + 6) + "V", voltage(pmt));
    QString serial;
    text += Pair("$CYTSN", driver.GetSerialNumber(serial) == 0 ? serial.toLatin1() : QByteArray(" "));
    const int rate = run->GetRawDataRate();
    // A rate of 100000 gives "0.000010"; a rate of 0 or less gives "0.000000" instead of a
    // division by zero.
    text += Pair("$TIMESTEP", QByteArray::number(rate > 0 ? 1.0 / rate : 0.0, 'f', 6));
    const QString begin = run->GetDataAcquisitionStartTime();
    text += Pair("$BTIM", begin.isEmpty() ? QByteArray("00:00:00") : begin.toLatin1());
    return text;
}

int CZarvoDriverSettingsEarly::WriteSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file)
{
    if (!file || !driver.GetRunDriver())
        return 1;
    // Kept because reading the HEADER moves the position: the append needs the data set's start,
    // and a failed parse puts the file back there.
    const qint64 start = file->GetPosition();
    QByteArray bytes(ZarvoFcsFormat::kHeaderSize, Qt::Uninitialized);
    file->ReadBlock(bytes.data(), quint32(bytes.size()));
    ZarvoFcsFormat::Header header;
    QString reason;
    if (ZarvoFcsFormat::ParseHeader(bytes, ZarvoFcsFormat::ReadOptions(), header, reason) != 0)
    {
        file->Seek(start, 0);
        return 1;
    }
    return file->AppendToText(start, header, Keywords(driver));
}

int CZarvoDriverSettingsEarly::ReadSettingsFCS(CZarvoInstrumentDriver& driver, CZarvoFCSFile* file)
{
    if (const int read = driver.ReadBaseSettingsFCS(file); read != 0)
        return read;
    CZarvoRunDriver* run = driver.GetRunDriver();
    const int pmts = run->GetPMTstoUse();
    for (int pmt = 0; pmt <= 7; ++pmt)
    {
        QString text;
        bool ok = false;
        // PMT 0 reads $P4V, PMT 1 $P7V and PMT 7 $P13V. A keyword that is absent, not a whole
        // number or negative leaves that PMT as the base reading set it.
        if (!(pmts & (1 << pmt)) ||
            file->GetKeywordValue(QStringLiteral("$P%1V").arg(pmt == 0 ? 4 : pmt + 6), text) != 0)
            continue;
        const int volts = text.trimmed().toInt(&ok);
        if (ok && volts >= 0)
            run->SetPMHighVoltage(pmt, volts);
    }
    return 0;
}
