// The engine's instrument settings and calibration: the settings block and the application parameters it
// reads from the instrument, the assay settings applied to the run driver and the detection, the PMTs'
// voltages and calibration, the capillary speed, the pulse measures and the channels' names.
#include "engine/CZarvoAssayEngine.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/IZarvoEngineForm.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

namespace
{
// Channel names by instrument type; an empty name is a channel the type does not have.
const char* const kNames9[] = {"BLU-V", "NIR-V", "RED-X", "RED-V", "YEL-V", "GRN-V", "NIR-R",
                               "RED-R", "NIR-B", "GRN-B", "RED-B", "YEL-B", "SSC",   "FSC"};
const char* const kNames7[] = {"NIR2", "RED2", "NIR", "GRN", "RED", "YEL", "SSC", "FSC"};
const char* const kNames6[] = {"NIR", "GRN", "RED", "YEL", "", "FSC"};
const char* const kNames5[] = {"NIR", "GRN", "RED", "YEL", "SSC", "FSC"};
const char* const kNames4[] = {"GRN", "RED", "YEL", "SSC", "FSC"};
const char* const kNames3[] = {"SSC", "RED", "YEL", "FSC"};
const char* const kNames2[] = {"GRN", "RED", "YEL", "FSC"};
const char* const kNamesOther[] = {"", "RED", "YEL", "FSC"};

// Instrument types without a list of their own name their channels by the last.
const struct
{
    int type;
    std::span<const char* const> names;
} kChannelNames[] = {{9, kNames9}, {7, kNames7}, {6, kNames6}, {5, kNames5},
                     {4, kNames4}, {3, kNames3}, {2, kNames2}};

const char* ChannelName(int type, int channel)
{
    std::span<const char* const> names = kNamesOther;
    for (const auto& list : kChannelNames)
        if (list.type == type)
            names = list.names;
    return channel >= 0 && channel < static_cast<int>(names.size()) ? names[size_t(channel)] : "";
}

constexpr int kPmtChannels = 13;

// Calibration slot of PMTs 0 to 5 in the settings words.
constexpr int kCalibrationSlot[6] = {1, 2, 3, 0, 4, 5};

bool settingsMarkerValid(const unsigned char* block)
{
    return block[416] == 4 && block[417] == 'E' && block[418] == 'E' && block[419] == '0' &&
           (block[420] == '2' || block[420] == '3');
}
} // namespace

int CZarvoAssayEngine::ReadEEPROMParams()
{
    unsigned char block[512] = {};
    std::memset(m_EEPROMParams, 0, sizeof m_EEPROMParams);
    if (m_pGenerationForm)
    {
        const int result = m_pGenerationForm->ReadEEPROMParams(*this, m_EEPROMParams, 100);
        if (result >= 0)
            return result;
    }
    if (!m_pInstrumentDriver)
        return 8;
    long length = 0;
    if (m_pInstrumentDriver->RetrieveNextPersistentSettingsPacket(reinterpret_cast<char*>(block), sizeof block,
                                                                  length) != 0)
        return 8;
    if (!settingsMarkerValid(block))
        return 8;
    for (int w = 0; w < 100; ++w)
        m_EEPROMParams[w] = static_cast<short>(block[2 * w] | (block[2 * w + 1] << 8));
    if (GetApplicationParams() != 0)
        return 8;
    return ApplyAssaySettings();
}

int CZarvoAssayEngine::GetApplicationParams()
{
    std::memset(m_AppParams, 0, sizeof m_AppParams);
    if (m_pGenerationForm)
    {
        const int result = m_pGenerationForm->GetApplicationParams(*this, m_AppParams, 21);
        if (result >= 0)
            return result;
    }
    CZarvoRunDriver* run = GetRunDriver();
    m_AppParams[0] = static_cast<short>(m_EEPROMParams[0] + (run ? run->GetPDGainCorrectionFactor() : 0));
    m_AppParams[2] = 400;
    m_AppParams[3] = 400;
    const int channels = m_pInstrumentDriver ? m_pInstrumentDriver->GetSupportedNumChannels() : 0;
    switch (channels)
    {
    case 14:
        m_AppParams[13] = 13;
        break;
    case 8:
        m_AppParams[13] = 7;
        break;
    case 6:
        m_AppParams[13] = 5;
        break;
    case 5:
        m_AppParams[13] = 4;
        break;
    default:
        m_AppParams[13] = 3;
        break;
    }
    m_AppParams[14] = 50;
    return 0;
}

int CZarvoAssayEngine::ApplyAssaySettings()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run)
        return 8;
    const short* a = m_AppParams;
    auto voltage = [run](int pmt, short value) {
        if (value > 0)
            run->SetPMHighVoltage(pmt, value);
    };
    switch (m_shConnectedInstrumentType)
    {
    case 9:
    {
        const int pmts[7] = {3, 0, 1, 2, 4, 5, 12};
        for (int i = 0; i < 7; ++i)
            voltage(pmts[i], a[6 + i]);
        int unused = 0;
        run->GetPDGain(0, unused); // a driver that does not know a gain yet fetches it now
        for (int pmt = 0; pmt < 12; ++pmt)
            run->GetPMGain(pmt, unused);
        break;
    }
    case 7:
    {
        const int pmts[6] = {3, 0, 1, 2, 4, 5};
        for (int i = 0; i < 6; ++i)
            voltage(pmts[i], a[6 + i]);
        run->SetPDGain(0, 48);
        for (int pmt = 0; pmt < 7; ++pmt)
            run->SetPMGain(pmt, 48);
        break;
    }
    default:
        run->SetConvertFSCGainFlag(true);
        if (a[0] > 0)
            run->SetPDGain(0, a[0]);
        voltage(0, a[2]);
        voltage(1, a[3]);
        voltage(2, a[4]);
        if (m_shConnectedInstrumentType == 3 && a[1] > 0)
            run->SetPDGain(1, a[1]);
        if (m_shConnectedInstrumentType == 4 || m_shConnectedInstrumentType == 5)
            voltage(3, a[5]);
        if (m_shConnectedInstrumentType == 5 || m_shConnectedInstrumentType == 6)
            voltage(4, a[1]);
        break;
    }
    if (!m_pEventDetection)
        return 8;
    if (a[13] < m_pEventDetection->GetNumChannels())
    {
        m_pEventDetection->SetMasterChannel(a[13]);
        m_pEventDetection->SetMasterThreshold(a[14]);
    }
    return 0;
}

void CZarvoAssayEngine::ResetAssayParams()
{
    if (!m_pEventDetection)
        return;
    m_pEventDetection->Shutdown();
    int channels = 4;
    switch (m_shConnectedInstrumentType)
    {
    case 9:
        channels = 14;
        break;
    case 7:
        channels = 8;
        break;
    case 5:
    case 6:
        channels = 6;
        break;
    case 4:
        channels = 5;
        break;
    default:
        break;
    }
    CZarvoRunDriver* run = GetRunDriver();
    m_pEventDetection->Initialize(m_pActiveEventRepository, channels, channels, 5000,
                                  run ? run->GetNumBitsPerSample() : 12, this);
    GetApplicationParams();
    ApplyAssaySettings();
}

long CZarvoAssayEngine::ResetPMTVoltage(int channel, bool high)
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run)
        return 0;
    if (channel == 12)
    {
        const short voltage = high ? m_EEPROMParams[70] : m_EEPROMParams[71];
        run->SetHighCalibrationVoltage(12, high);
        run->SetPMHighVoltage(12, voltage);
        return voltage;
    }
    int pmt = -1;
    if (channel >= 0 && channel <= 5)
        pmt = channel;
    else if (channel >= 6 && channel <= 9)
        pmt = std::array<int, 4>{4, 2, 0, 1}[static_cast<size_t>(channel - 6)];
    if (pmt < 0)
        return 0;
    const int slot = kCalibrationSlot[pmt];
    const short voltage = high ? m_EEPROMParams[6 + slot] : m_EEPROMParams[12 + slot];
    run->SetHighCalibrationVoltage(pmt, high);
    run->SetPMHighVoltage(pmt, voltage);
    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kCalibrationVoltages))
        form->PMTVoltageReset(channel, high);
    return voltage;
}

bool CZarvoAssayEngine::IsHighCalibrationVoltageSet(int channel)
{
    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kCalibrationVoltages))
        return form->IsHighCalibrationVoltageSet(channel);
    CZarvoRunDriver* run = GetRunDriver();
    return run && run->IsHighCalibrationVoltageSet(channel);
}

void CZarvoAssayEngine::SetHighCaliberationVoltageForAllChannels()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || run->IsHighCalibrationVoltageSet(0))
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        ResetPMTVoltage(channel, true);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("High calibration voltage applied for all PMTs"));
}

void CZarvoAssayEngine::SetLowCaliberationVoltageForAllChannels()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || !run->IsHighCalibrationVoltageSet(0))
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        ResetPMTVoltage(channel, false);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Low calibration voltage applied for all PMTs"));
}

void CZarvoAssayEngine::Apply10xGain()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || m_b10xGainApplied)
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
    {
        run->GetPMGain(channel, m_anSavedGains[channel]);
        const float factor = std::pow(2.0f, static_cast<float>(m_anSavedGains[channel]) / 16.0f);
        float actual = 0.0f;
        run->SetPMGainFloat(channel, 10.0f * factor, actual);
    }
    AddLogEntry(ZarvoLogStatus, QStringLiteral("10x gain applied for all PMTs"));
    m_b10xGainApplied = true;
}

void CZarvoAssayEngine::RestoreNormalGain()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || !m_b10xGainApplied)
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        run->SetPMGain(channel, m_anSavedGains[channel]);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Restored the gain for all PMTs to the normal value"));
    m_b10xGainApplied = false;
}

int CZarvoAssayEngine::SetCapillaryRunSpeed(int speed)
{
    m_nCapillaryRunSpeed = speed > 0 ? speed : 5;
    return 0;
}

int CZarvoAssayEngine::GetCapillaryRunSpeed(int& speed)
{
    speed = m_nCapillaryRunSpeed;
    return 0;
}

void CZarvoAssayEngine::GetCompensationMatrixSettings(QString& spillover, QString& identifier) const
{
    spillover = m_strSpillover;
    identifier = m_strSpilloverUUID;
}

int CZarvoAssayEngine::SetChannelForAreaWidthCalc(int channel)
{
    if (m_pEventDetection)
        m_pEventDetection->SetChannelForAreaWidthCalc(channel);
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return PrepareEventDetection();
    repository->ClearAllEvents();
    QStringList longNames;
    QStringList shortNames;
    for (int i = 0; i < repository->GetNumParameters(); ++i)
    {
        QString l;
        QString s;
        repository->GetParameterName(i, l, s);
        longNames << l;
        shortNames << s;
    }
    if (int r = PrepareEventDetection())
        return r;
    const int keep = std::min(static_cast<int>(longNames.size()), repository->GetNumParameters());
    for (int i = 0; i < keep; ++i)
    {
        int type = 0;
        repository->GetParamType(i, type);
        if (type != 2 && type != 3 && !longNames[i].isEmpty() && !shortNames[i].isEmpty())
            repository->SetParameterName(i, longNames[i], shortNames[i], false, false);
    }
    return 0;
}

void CZarvoAssayEngine::SetEventParameters(float* peaks, float* peakLevels, int count, float width,
                                           float area, float time, float* values)
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository || !values)
        return;
    CZarvoRunDriver* run = m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
    const float peakFactor = run && run->GetNumBitsPerSample() == 16 ? 0.125f : 1.0f;
    // Which detector index feeds each of the base assay's parameter names.
    struct Source
    {
        const char* peak;
        const char* level;
        const char* widthName;
        const char* areaName;
        int index;
    };
    static const Source kSources[] = {
        {"FS-P", "FS-PL", "FS-W", "FS-A", 3},     {"FL1-P", "FL1-PL", "FL1-W", "FL1-A", 2},
        {"FL2-P", "FL2-PL", "FL2-W", "FL2-A", 1}, {"FL3-P", "FL3-PL", "FL3-W", "FL3-A", 0},
        {"SS-P", "SS-PL", "SS-W", "SS-A", 0},
    };
    const int parameters = repository->GetNumParameters();
    QString longName;
    QString shortName;
    for (int i = 0; i < parameters; ++i)
    {
        repository->GetParameterName(i, longName, shortName);
        if (shortName == QLatin1String("TIME"))
        {
            values[i] = time;
            continue;
        }
        for (const Source& s : kSources)
        {
            if (shortName == QLatin1String(s.peak))
                values[i] = peaks[s.index] * peakFactor;
            else if (shortName == QLatin1String(s.level))
                values[i] = peakLevels[s.index];
            else if (shortName == QLatin1String(s.widthName))
                values[i] = width;
            else if (shortName == QLatin1String(s.areaName))
                values[i] = area;
            else
                continue;
            break;
        }
    }
    if (m_pGenerationForm)
        m_pGenerationForm->MapEventParameters(*this, peaks, peakLevels, count, peakFactor, values);
}

bool CZarvoAssayEngine::IsTimeInSeconds()
{
    return true;
}

IZarvoEngineForm* CZarvoAssayEngine::GenerationForm(unsigned what) const
{
    return m_pGenerationForm && (m_pGenerationForm->Overrides() & what) ? m_pGenerationForm.get() : nullptr;
}

QString CZarvoAssayEngine::CompensationKeyword(int first, int second) const
{
    if (m_pGenerationForm)
        return m_pGenerationForm->CompensationKeyword(first, second);
    return QStringLiteral("ZRV$COMPENSATIONPM%1PM%2").arg(first).arg(second);
}

int CZarvoAssayEngine::GetChannelName(int channel, char* buffer, int size)
{
    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kChannelNames))
        return form->GetChannelName(*this, channel, buffer, size);
    if (!buffer || size < 6)
        return 0;
    const char* name = ChannelName(m_shInstrumentType, channel);
    // The two largest types start from an empty buffer; a channel the eight-channel type does not use is
    // answered without its name.
    if (m_shInstrumentType == 9 || m_shInstrumentType == 7)
        buffer[0] = '\0';
    if (m_shInstrumentType == 7 && channel >= 0 && channel < 32 && !(m_nChannelsToUse & (1 << channel)))
        return name[0] ? 0 : 1;
    if (!name[0])
        return 1;
    std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}
