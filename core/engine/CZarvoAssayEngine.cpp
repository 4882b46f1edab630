#include "engine/CZarvoAssayEngine.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "protocols/CZarvoProtocol.h"
#include "protocols/CZarvoProtocolEngine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
// Instrument type and PMT mask by the driver's channel count; 0 leaves the type unchanged.
struct ChannelLayout
{
    int channels;
    short type;
    short typeWithoutSideScatter;
    int pmtMask;
    int pmtMaskWithoutSideScatter;
};
constexpr std::array<ChannelLayout, 6> kLayouts{{
    {3, 1, 1, 0x3, 0x3},
    {4, 2, 2, 0x7, 0x7},
    {5, 4, 4, 0xF, 0xF},
    {6, 5, 6, 0x1F, 0x17},
    {8, 7, 7, 0x7F, 0x7F},
    {14, 9, 9, 0x1FFF, 0x1FFF},
}};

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

template <size_t N> const char* nameAt(const char* const (&names)[N], int channel)
{
    return channel >= 0 && channel < static_cast<int>(N) ? names[channel] : "";
}

const QString kAdjustSettingsProtocol = QStringLiteral("Adjust Settings Protocol");
const QString kSamplingProtocol = QStringLiteral("Sampling Protocol");

constexpr int kPmtChannels = 13;
} // namespace

CZarvoAssayEngine::CZarvoAssayEngine() = default;

CZarvoAssayEngine::~CZarvoAssayEngine()
{
    Shutdown();
}

int CZarvoAssayEngine::GetDisplayName(QString& name)
{
    return GetName(name);
}

int CZarvoAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    m_pInstrumentDriver = driver;
    if (!driver)
    {
        Shutdown();
        return 1;
    }
    CZarvoRunDriver* run = driver->GetRunDriver();
    const int channels = driver->GetSupportedNumChannels();
    const bool sideScatter = run && run->CanUseSideScatter();
    for (const ChannelLayout& layout : kLayouts)
    {
        if (layout.channels == channels)
        {
            m_shConnectedInstrumentType = m_shInstrumentType =
                sideScatter ? layout.type : layout.typeWithoutSideScatter;
            break;
        }
    }

    m_pProtocolEngine = new CZarvoProtocolEngine();
    if (m_pProtocolEngine->Initialize() != 0)
    {
        Shutdown();
        return 1;
    }
    m_pDefaultEventRepository = new CZarvoEventRepository(IsTimeInSeconds());
    SetActiveEventRepository(m_pDefaultEventRepository);
    if (run)
        connect(run, &CZarvoRunDriver::SignalSetLinearScale, m_pDefaultEventRepository,
                &CZarvoEventRepository::SetLinearScale);
    m_pEventDetection = new CZarvoEventDetection();
    if (PrepareEventDetection() != 0)
    {
        Shutdown();
        return 1;
    }
    const int bits = run ? run->GetNumBitsPerSample() : 12;
    if (m_pEventDetection->Initialize(m_pActiveEventRepository, std::max(channels, 4), std::max(channels, 4),
                                      5000, bits, this) != 0)
    {
        Shutdown();
        return 1;
    }
    PrepareRegions();
    PrepareGates();
    if (PrepareProtocols() != 0)
    {
        Shutdown();
        return 1;
    }
    auto& engines = CZarvoLibraryContext::Instance().GetEngines();
    if (std::find(engines.begin(), engines.end(), this) == engines.end())
        engines.push_back(this);
    return 0;
}

int CZarvoAssayEngine::Shutdown()
{
    if (m_pProtocolEngine)
    {
        if (m_pProtocolEngine->Shutdown() != 0)
            return 1;
        delete m_pProtocolEngine;
        m_pProtocolEngine = nullptr;
    }
    if (m_pEventDetection)
    {
        // A detection that never got initialised (Initialize failed before it) has nothing to refuse;
        // keeping it would leave every part of a failed Initialize alive.
        const bool initialised = m_pEventDetection->GetEventRepository() != nullptr;
        if (initialised && m_pEventDetection->Shutdown() != 0)
            return 1;
        delete m_pEventDetection;
        m_pEventDetection = nullptr;
    }
    if (m_pActiveEventRepository != m_pDefaultEventRepository)
        delete m_pActiveEventRepository;
    m_pActiveEventRepository = nullptr;
    delete m_pDefaultEventRepository;
    m_pDefaultEventRepository = nullptr;
    auto& engines = CZarvoLibraryContext::Instance().GetEngines();
    auto it = std::find(engines.begin(), engines.end(), this);
    if (it != engines.end())
        engines.erase(it);
    for (CZarvoProtocol* protocol : m_vecProtocols)
        delete protocol;
    m_vecProtocols.clear();
    return 0;
}

int CZarvoAssayEngine::SetActiveEventRepository(CZarvoEventRepository* repository)
{
    if (!repository)
        return 1;
    m_pActiveEventRepository = repository;
    return 0;
}

int CZarvoAssayEngine::FindProtocol(const QString& name, CZarvoProtocol*& protocol)
{
    protocol = nullptr;
    for (CZarvoProtocol* candidate : m_vecProtocols)
    {
        if (candidate && candidate->GetProtocolName() == name)
        {
            protocol = candidate;
            break;
        }
    }
    return 0;
}

CZarvoProtocol* CZarvoAssayEngine::FindServicedAcquisitionProtocol()
{
    if (!m_pProtocolEngine)
        return nullptr;
    const int count = m_pProtocolEngine->GetServicedProtocolCount();
    for (int i = 0; i < count; ++i)
    {
        CZarvoProtocol* protocol = m_pProtocolEngine->GetServicedProtocol(i);
        if (!protocol)
            continue;
        const QString name = protocol->GetProtocolName();
        if (name == kAdjustSettingsProtocol || name == kSamplingProtocol)
            return protocol;
    }
    return nullptr;
}

int CZarvoAssayEngine::AddLogEntry(EZarvoLogType type, const QString& text)
{
    m_log.push_back({type, text});
    switch (type)
    {
    case ZarvoLogAction:
        ++m_alnLogCounts[0];
        break;
    case ZarvoLogStatus:
        ++m_alnLogCounts[1];
        break;
    case ZarvoLogWarning:
        ++m_alnLogCounts[2];
        break;
    default:
        ++m_alnLogCounts[3];
        break;
    }
    return 0;
}

int CZarvoAssayEngine::GetNumLogEntries()
{
    return static_cast<int>(m_alnLogCounts[0] + m_alnLogCounts[1] + m_alnLogCounts[2] + m_alnLogCounts[3]);
}

int CZarvoAssayEngine::GetNumLogEntriesBySeverity(int severity)
{
    switch (severity)
    {
    case ZarvoLogAction:
        return static_cast<int>(m_alnLogCounts[0]);
    case ZarvoLogStatus:
        return static_cast<int>(m_alnLogCounts[1]);
    case ZarvoLogWarning:
        return static_cast<int>(m_alnLogCounts[2]);
    case ZarvoLogError:
        return static_cast<int>(m_alnLogCounts[3]);
    default:
        return 0;
    }
}

void CZarvoAssayEngine::SetEventParameters(float* peaks, float* peakLevels, int /*count*/, float width,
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
}

int CZarvoAssayEngine::ProcessRAWData(short* /*samples*/, long /*count*/)
{
    return 0;
}

bool CZarvoAssayEngine::IsTimeInSeconds()
{
    return true;
}

int CZarvoAssayEngine::GetChannelName(int channel, char* buffer, int size)
{
    if (!buffer || size < 6)
        return 0;
    const char* name = "";
    switch (m_shInstrumentType)
    {
    case 9:
        buffer[0] = '\0';
        name = nameAt(kNames9, channel);
        break;
    case 7:
        buffer[0] = '\0';
        if (channel >= 0 && channel < 32 && !(m_nChannelsToUse & (1 << channel)))
            return nameAt(kNames7, channel)[0] ? 0 : 1;
        name = nameAt(kNames7, channel);
        break;
    case 6:
        name = nameAt(kNames6, channel);
        break;
    case 5:
        name = nameAt(kNames5, channel);
        break;
    case 4:
        name = nameAt(kNames4, channel);
        break;
    case 3:
        name = nameAt(kNames3, channel);
        break;
    case 2:
        name = nameAt(kNames2, channel);
        break;
    default:
        name = nameAt(kNamesOther, channel);
        break;
    }
    if (!name[0])
        return 1;
    std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}

int CZarvoAssayEngine::PrepareEventDetection()
{
    return 0;
}

int CZarvoAssayEngine::PrepareProtocols()
{
    return 0;
}

void CZarvoAssayEngine::DataAcqTimerProc(unsigned /*timerId*/)
{
    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    CAcqBuffMgr* pool = library.GetBufferPool();
    if (!pool)
        return;
    // Copy: a hook may shut an engine down (and so remove it from the list) during the tick.
    const std::vector<CZarvoAssayEngine*> engines = library.GetEngines();
    for (CZarvoAssayEngine* engine : engines)
    {
        CZarvoInstrumentDriver* driver = engine->m_pInstrumentDriver;
        const int supported = driver ? driver->GetSupportedNumChannels() : 0;
        const bool trailingWords = supported == 5 || supported == 6 || supported == 14;
        while (CAcqBuffer* buffer = pool->GetNextFilledBuffer(0))
        {
            long count = buffer->GetCount();
            if (trailingWords)
                count -= 4;
            int error = engine->ProcessRAWData(buffer->GetData(), count);
            if (error == 0 && (!engine->m_pEventDetection || count <= 0))
                error = 1;
            if (error == 0)
            {
                const int channels = engine->m_pEventDetection->GetNumChannels();
                error = channels > 0 ? engine->m_pEventDetection->DetectEvents(buffer->GetData(), count / channels)
                                     : 1;
            }
            // A buffer that cannot be processed is dropped: offering it again at every tick would stall
            // the acquisition for good.
            pool->ReleaseBuffer(buffer, 0);
            if (error != 0)
                return;
        }
        if (engine->m_pActiveEventRepository)
            engine->m_pActiveEventRepository->WriteSharedEventCount();
    }
}

void CZarvoAssayEngine::SetHostContext(intptr_t host)
{
    CZarvoLibraryContext::Instance().SetHostContext(host);
}

intptr_t CZarvoAssayEngine::GetHostContext()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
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

// The calibration voltages themselves come from the instrument's calibration settings, which engines
// holding them apply; the base keeps the run driver's flags and the log in step.
void CZarvoAssayEngine::SetHighCaliberationVoltageForAllChannels()
{
    CZarvoRunDriver* run = m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
    if (!run || run->IsHighCalibrationVoltageSet(0))
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        run->SetHighCalibrationVoltage(channel, true);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("High calibration voltage applied for all PMTs"));
}

void CZarvoAssayEngine::SetLowCaliberationVoltageForAllChannels()
{
    CZarvoRunDriver* run = m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
    if (!run || !run->IsHighCalibrationVoltageSet(0))
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        run->SetHighCalibrationVoltage(channel, false);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Low calibration voltage applied for all PMTs"));
}

void CZarvoAssayEngine::Apply10xGain()
{
    CZarvoRunDriver* run = m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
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
    CZarvoRunDriver* run = m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
    if (!run || !m_b10xGainApplied)
        return;
    for (int channel = 0; channel < kPmtChannels; ++channel)
        run->SetPMGain(channel, m_anSavedGains[channel]);
    AddLogEntry(ZarvoLogStatus, QStringLiteral("Restored the gain for all PMTs to the normal value"));
    m_b10xGainApplied = false;
}

void CZarvoAssayEngine::ExportReplicateDataToFCS(int /*replicate*/) {}
