#include "drivers/CZarvoInstrumentDriver.h"

#include "base/ZarvoLibrary.h"

#include "base/CZarvoUtility.h"
#include "base/ZarvoGeneration.h"
#include "drivers/IZarvoDriverSettingsForm.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/ZarvoDriverStatus.h"
#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

CZarvoInstrumentDriver::CZarvoInstrumentDriver()
    : m_pSettingsForm(ZarvoGeneration().CreateDriverSettingsForm())
{
}

// A copy carries the detector mapping, the serial number and its own copy of the settings form; drivers
// that copy more extend this.
CZarvoInstrumentDriver::CZarvoInstrumentDriver(const CZarvoInstrumentDriver& other)
    : m_mapPDParamNo(other.m_mapPDParamNo), m_mapPMTParamNo(other.m_mapPMTParamNo),
      m_strSerialNumber(other.m_strSerialNumber),
      m_pSettingsForm(other.m_pSettingsForm ? other.m_pSettingsForm->Clone() : nullptr)
{
}

CZarvoInstrumentDriver& CZarvoInstrumentDriver::operator=(const CZarvoInstrumentDriver& other)
{
    if (this != &other)
    {
        m_mapPDParamNo = other.m_mapPDParamNo;
        m_mapPMTParamNo = other.m_mapPMTParamNo;
        m_strSerialNumber = other.m_strSerialNumber;
        m_pSettingsForm.reset(other.m_pSettingsForm ? other.m_pSettingsForm->Clone() : nullptr);
    }
    return *this;
}

CZarvoInstrumentDriver::~CZarvoInstrumentDriver()
{
    CZarvoLibraryContext::Instance().ForgetDriver(this);
}

int CZarvoInstrumentDriver::GetFirmwareVersion(char*, int)
{
    return kDriverNotSupported;
}

CZarvoLoadDriver* CZarvoInstrumentDriver::GetLoadDriver()
{
    return nullptr;
}

bool CZarvoInstrumentDriver::CanDownloadFirmware()
{
    return false;
}

long CZarvoInstrumentDriver::GetMaxFirmwarePacketSize()
{
    return 0;
}

int CZarvoInstrumentDriver::BeginFirmwareDownload()
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::SendNextFirmwarePacket(const char*, long)
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::EndFirmwareDownload()
{
    return kDriverNotSupported;
}

bool CZarvoInstrumentDriver::HasPersistentSettings()
{
    return false;
}

long CZarvoInstrumentDriver::GetMaxPersistentSettingsPacketSize()
{
    return 0;
}

int CZarvoInstrumentDriver::BeginPersistentSettingsDownload()
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::RetrieveNextPersistentSettingsPacket(char*, long, long&)
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::EndPersistentSettingsDownload()
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::BeginPersistentSettingsUpload()
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::SendNextPersistentSettingsPacket(const char*, long)
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::EndPersistentSettingsUpload()
{
    return kDriverNotSupported;
}

int CZarvoInstrumentDriver::WriteSettingsCSV(CZarvoCSVFile*)
{
    return 0;
}

int CZarvoInstrumentDriver::RegisterDvcNotification(long)
{
    return 0;
}

int CZarvoInstrumentDriver::GetSerialNumber(QString& serial)
{
    serial = m_strSerialNumber;
    return 0;
}

void CZarvoInstrumentDriver::SetSerialNumber(const QString& serial)
{
    m_strSerialNumber = serial;
}

int CZarvoInstrumentDriver::GetSupportedNumChannels()
{
    // Without a run driver there is no instrument to ask: no channels rather than a crash.
    CZarvoRunDriver* run = GetRunDriver();
    return run ? run->GetSupportedNumChannels() : 0;
}

// A negative parameter is never stored, so the settings keywords can use every mapped value as an index.
void CZarvoInstrumentDriver::SetPDParamNo(int channel, int parameter)
{
    if (parameter >= 0)
        m_mapPDParamNo.insert(channel, parameter);
}

void CZarvoInstrumentDriver::SetPMTParamNo(int channel, int parameter)
{
    if (parameter >= 0)
        m_mapPMTParamNo.insert(channel, parameter);
}

void CZarvoInstrumentDriver::ClearPDParamMapping()
{
    m_mapPDParamNo.clear();
}

void CZarvoInstrumentDriver::ClearPMTParamMapping()
{
    m_mapPMTParamNo.clear();
}

// ---------------------------------------------------------------------------------------------------
// Instrument settings keywords

namespace
{
constexpr int kSettingsParameters = 13;
constexpr int kPmtChannels = 13;
constexpr int kPdChannels = 2;

QByteArray Pair(const char* keyword, const QByteArray& value, char delimiter)
{
    return QByteArray(keyword) + delimiter + ZarvoFcsFormat::EscapeDelimiter(value, delimiter) + delimiter;
}

// Exact half steps go down, anything above up.
long RoundHalfDown(double value)
{
    const double whole = std::floor(value);
    return static_cast<long>(value - whole > 0.5 ? whole + 1.0 : whole);
}
} // namespace

// Six decimals, as the keyword was always written, where they suffice; 1/60000 needs more, or it reads
// back as 58,824 per second.
QByteArray CZarvoInstrumentDriver::FormatTimeStep(int rate)
{
    if (rate <= 0)
        return QByteArrayLiteral("0");
    const double step = 1.0 / rate;
    QByteArray text;
    for (int decimals = 6; decimals <= 20; ++decimals)
    {
        text = QByteArray::number(step, 'f', decimals);
        if (RateFromTimeStep(QString::fromLatin1(text)) == rate)
            break;
    }
    return text;
}

long CZarvoInstrumentDriver::RateFromTimeStep(const QString& value)
{
    bool ok = false;
    const double step = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(step) || step <= 0.0)
        return 0;
    const double rate = 1.0 / step;
    if (!(rate >= 1.0) || rate > std::numeric_limits<int>::max())
        return 0;
    return RoundHalfDown(rate);
}

// Gain factors and voltages by the driver's own maps: one parameter per detector.
void CZarvoInstrumentDriver::ParameterSettings(CZarvoRunDriver& run, int written, QList<QByteArray>& gainTexts,
                                               QList<QByteArray>& voltageTexts) const
{
    float gains[kSettingsParameters] = {};
    int voltages[kSettingsParameters] = {};
    auto store = [written](const QMap<int, int>& map, int channel, auto* table, auto value) {
        const auto it = map.constFind(channel);
        if (it != map.cend() && it.value() < written)
            table[it.value()] = value;
    };
    // Only photodiode 0 feeds a parameter of its own.
    int index = 0;
    if (run.GetPDGain(0, index) != 0)
        index = 0;
    store(m_mapPDParamNo, 0, gains, CZarvoUtility::GetGainFromIndex(index));
    const int pmtMask = run.GetPMTstoUse();
    for (int channel = 0; channel < kPmtChannels; ++channel)
    {
        if (!(pmtMask & (1 << channel)))
            continue;
        if (run.GetPMGain(channel, index) != 0)
            index = 0;
        float factor = CZarvoUtility::GetGainFromIndex(index);
        if (run.IsHighCalibrationVoltageSet(channel))
            factor *= 10.0f;
        store(m_mapPMTParamNo, channel, gains, factor);
        int voltage = 0;
        if (run.GetPMHighVoltage(channel, voltage) != 0)
            voltage = 0;
        store(m_mapPMTParamNo, channel, voltages, voltage);
    }
    for (int p = 0; p < written; ++p)
    {
        gainTexts.append(QByteArray::number(gains[p], 'f', 6));
        voltageTexts.append(QByteArray::number(voltages[p]));
    }
}

int CZarvoInstrumentDriver::WriteSettingsFCS(CZarvoFCSFile* file, int parameterCount)
{
    if (m_pSettingsForm && m_pSettingsForm->WritesSettings())
        return m_pSettingsForm->WriteSettingsFCS(*this, file);
    CZarvoRunDriver* run = GetRunDriver();
    if (!file || !run)
        return 1;

    // The data set whose HEADER is at the position; its TEXT must end with its delimiter, or text appended
    // behind it would not be keywords.
    const qint64 start = file->GetPosition();
    QByteArray bytes(ZarvoFcsFormat::kHeaderSize, Qt::Uninitialized);
    file->ReadBlock(bytes.data(), quint32(bytes.size()));
    ZarvoFcsFormat::Header header;
    QString reason;
    if (ZarvoFcsFormat::ParseHeader(bytes, ZarvoFcsFormat::ReadOptions(), header, reason) != 0)
        return 1;
    char delimiter = 0;
    char last = 0;
    file->Seek(start + header.textBegin, 0);
    file->ReadBlock(&delimiter, 1);
    file->Seek(start + header.textEnd, 0);
    file->ReadBlock(&last, 1);
    if (last != delimiter)
        return 1;

    const int written = std::clamp(parameterCount, 0, kSettingsParameters);
    QList<QByteArray> gainTexts;
    QList<QByteArray> voltageTexts;
    if (!m_pSettingsForm || !m_pSettingsForm->ParameterSettings(*this, written, gainTexts, voltageTexts))
        ParameterSettings(*run, written, gainTexts, voltageTexts);

    QByteArray text;
    for (int p = 0; p < written; ++p)
        text += Pair(QByteArray("$P" + QByteArray::number(p + 1) + "G").constData(),
                     p < gainTexts.size() ? gainTexts[p] : QByteArrayLiteral("0"), delimiter);
    for (int p = 0; p < written; ++p)
        text += Pair(QByteArray("$P" + QByteArray::number(p + 1) + "V").constData(),
                     p < voltageTexts.size() ? voltageTexts[p] : QByteArrayLiteral("0"), delimiter);

    QString serial;
    GetSerialNumber(serial);
    if (serial.isEmpty())
        serial = QStringLiteral("N/A");
    text += Pair("$CYTSN", serial.toLatin1(), delimiter);
    // The next data set asks the instrument again.
    SetSerialNumber(QString());

    const QString begin = run->GetDataAcquisitionStartTime();
    const QString end = run->GetDataAcquisitionEndTime();
    text += Pair("$TIMESTEP", FormatTimeStep(run->GetRawDataRate()), delimiter);
    text += Pair("$BTIM", begin.isEmpty() ? QByteArrayLiteral("00:00:00") : begin.toLatin1(), delimiter);
    if (ZarvoGeneration().DriverWritesEndTime())
        text += Pair("$ETIM", end.isEmpty() ? QByteArrayLiteral("00:00:00") : end.toLatin1(), delimiter);

    return file->AppendToText(start, header, text);
}

// The detector maps stay as the engine filled them: emptying them here made every later data set carry
// gains and voltages of 0. Gains are applied to the mapped detectors of the in-use masks, from data sets
// that name their cytometer ($CYT); older files of the single-tube instrument hold gain indices.
int CZarvoInstrumentDriver::ReadSettingsFCS(CZarvoFCSFile* file)
{
    if (m_pSettingsForm && m_pSettingsForm->ReadsSettings())
        return m_pSettingsForm->ReadSettingsFCS(*this, file);
    return ReadBaseSettingsFCS(file);
}

int CZarvoInstrumentDriver::ReadBaseSettingsFCS(CZarvoFCSFile* file)
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!file || !run)
        return 1;

    QString value;
    QString cytometer;
    if (file->GetKeywordValue(QStringLiteral("$CYT"), cytometer) == 0)
    {
        const bool indices = cytometer.contains(QStringLiteral("Zarvo Tivan(tm)"));
        // The gain index of a channel's parameter keyword; false when there is none to apply.
        auto gainIndex = [&](const QMap<int, int>& map, int channel, bool pmt, int& index) {
            const auto it = map.constFind(channel);
            if (it == map.cend())
                return false;
            QString text;
            if (file->GetKeywordValue(QStringLiteral("$P%1G").arg(it.value() + 1), text) != 0)
                return false;
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(number))
                return false;
            if (indices)
            {
                if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
                    return false;
                index = static_cast<int>(number);
                return true;
            }
            // 0 is written for a parameter no detector fed: it is not a gain.
            double factor = number;
            if (pmt && run->IsHighCalibrationVoltageSet(channel))
                factor /= 10.0;
            if (!(factor > 0.0))
                return false;
            index = CZarvoUtility::GetIndexFromGain(static_cast<float>(factor));
            return true;
        };
        const int pdMask = run->GetPDstoUse();
        for (int channel = 0; channel < kPdChannels; ++channel)
        {
            int index = 0;
            if ((pdMask & (1 << channel)) && gainIndex(m_mapPDParamNo, channel, false, index))
                run->SetPDGain(channel, index);
        }
        const int pmtMask = run->GetPMTstoUse();
        for (int channel = 0; channel < kPmtChannels; ++channel)
        {
            int index = 0;
            if ((pmtMask & (1 << channel)) && gainIndex(m_mapPMTParamNo, channel, true, index))
                run->SetPMGain(channel, index);
        }
    }

    if (file->GetKeywordValue(QStringLiteral("$TIMESTEP"), value) == 0)
    {
        const long rate = RateFromTimeStep(value);
        if (rate > 0)
            run->SetRawDataRate(rate);
    }
    if (file->GetKeywordValue(QStringLiteral("$CYTSN"), value) == 0)
        SetSerialNumber(value);
    if (file->GetKeywordValue(QStringLiteral("$BTIM"), value) == 0)
        run->SetDataAcquisitionStartTime(value);
    if (file->GetKeywordValue(QStringLiteral("$ETIM"), value) == 0)
        run->SetDataAcquisitionEndTime(value);
    return 0;
}
