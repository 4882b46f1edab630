#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "platform/ZarvoClock.h"

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace ZarvoLegacy
{
namespace
{
constexpr size_t kPathBufferSize = 1024;

// The driver whose engine the playback timer serves (the last to start it).
CZarvoRunDriverDetached* g_pPlaybackOwner = nullptr;

bool IsReadable(const std::string& name)
{
    if (name.empty())
        return false;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}
} // namespace

CZarvoDetachedPlayback& CZarvoDetachedPlayback::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoDetachedPlayback>(
        CZarvoLibraryContext::EPart::LegacyPlayback);
}

CZarvoDetachedPlayback::~CZarvoDetachedPlayback()
{
    CloseFile();
}

void CZarvoDetachedPlayback::CloseFile()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

void CZarvoDetachedPlayback::Reset()
{
    if (playbackTimer)
        CZarvoTimerService::ForThisThread().Kill(playbackTimer);
    CloseFile();
    *this = CZarvoDetachedPlayback();
    g_pPlaybackOwner = nullptr;
}

CZarvoRunDriverDetached::CZarvoRunDriverDetached()
{
    m_pmtMask = 3;
    // Every playback driver's construction starts the shared playback afresh, for the drivers made before it
    // too: rate, block, no timer (a running one is stopped, never left to tick unowned), no ticks, no file.
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    if (playback.playbackTimer)
        CZarvoTimerService::ForThisThread().Kill(playback.playbackTimer);
    playback.playbackTimer = 0;
    playback.rawDataRate = CZarvoDetachedPlayback::kDefaultRate;
    playback.blockSamples = CZarvoDetachedPlayback::kBlockSamples;
    playback.ticks = 0;
    SetPlaybackFileName(std::string());
}

CZarvoRunDriverDetached::~CZarvoRunDriverDetached()
{
    StopEngineTick();
    if (g_pPlaybackOwner == this)
    {
        StopPlayback();
        CZarvoDetachedPlayback::Instance().CloseFile();
        g_pPlaybackOwner = nullptr;
    }
}

std::string CZarvoRunDriverDetached::Now()
{
    const std::time_t now = static_cast<std::time_t>(ZarvoClock::WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::string CZarvoRunDriverDetached::DefaultRawFileName()
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return {};
    std::string name = program.substr(slash + 1);
    // The program's own extension gives way to .RAW; a program without one gets it appended.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (name.compare(dot, 4, ".EXE") == 0 || name.compare(dot, 4, ".exe") == 0))
        name = name.substr(0, dot) + (name[dot + 1] == 'E' ? ".RAW" : ".raw");
    else
        name += ".RAW";
    std::string base;
    if (const char* root = std::getenv("ZARVO_ROOT"); root && *root)
        base = root;
    else
    {
        const std::string folder = program.substr(0, slash);
        const size_t up = folder.rfind('/');
        base = up == std::string::npos ? std::string(".") : folder.substr(0, up);
    }
    return base + "/Samples/" + name;
}

void CZarvoRunDriverDetached::SetPlaybackFileName(const std::string& name)
{
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    if (playback.fileName != name)
    {
        playback.CloseFile();
        playback.position = 0;
    }
    playback.fileName = name;
}

std::string CZarvoRunDriverDetached::GetPlaybackFileName()
{
    return CZarvoDetachedPlayback::Instance().fileName;
}

int CZarvoRunDriverDetached::GetStatus(int& word)
{
    const int status = CZarvoDetachedPlayback::Instance().statusWord;
    if (status <= 0)
        return 1;
    word = status;
    return 0;
}

int CZarvoRunDriverDetached::Connect()
{
    if (!m_bFileSelectionEnabled)
        return 0;
    const std::string fallback = DefaultRawFileName();
    if (IsReadable(fallback))
    {
        SetPlaybackFileName(fallback);
        return 0;
    }
    // No dialog in the library: the host's RAW-file-name call-back chooses the file.
    ZarvoGetRAWFileNameCallback callback = ZarvoDriverCallbacks::Instance().getRAWFileName.load();
    if (!callback)
        return 1;
    char buffer[kPathBufferSize] = {};
    const std::string current = GetPlaybackFileName().substr(0, kPathBufferSize - 1);
    std::memcpy(buffer, current.data(), current.size());
    if (!callback(CZarvoLibraryContext::Instance().GetHostContext(), buffer))
        return 1;
    buffer[kPathBufferSize - 1] = '\0';
    if (!IsReadable(buffer))
    {
        if (m_hooks.logError)
            m_hooks.logError(std::string("The RAW data file ") + buffer + " could not be opened");
        return 1;
    }
    SetPlaybackFileName(buffer);
    return 0;
}

int CZarvoRunDriverDetached::Initialize()
{
    CZarvoDetachedPlayback::Instance().statusWord = kIdle;
    if (CZarvoLegacyClasses::Current().Traits().simulatedFlowConstant)
        m_fFlowConstant = 0.0995f;
    return 0;
}

int CZarvoRunDriverDetached::GetPDParameterState(int index, bool& on)
{
    if (index != 0)
        return 1;
    on = m_bPDParameterState;
    return 0;
}

int CZarvoRunDriverDetached::SetPDParameterState(int index, bool on)
{
    if (index != 0)
        return 1;
    m_bPDParameterState = on;
    return 0;
}

int CZarvoRunDriverDetached::GetPDGain(int index, int& gain)
{
    if (index != 0 && !CZarvoLegacyClasses::Current().Traits().simulatedGainIgnoresIndex)
        return 1;
    gain = m_nPDGain;
    return 0;
}

int CZarvoRunDriverDetached::SetPDGain(int index, int gain)
{
    if (index != 0 && !CZarvoLegacyClasses::Current().Traits().simulatedGainIgnoresIndex)
        return 1;
    m_nPDGain = gain;
    return 0;
}

int CZarvoRunDriverDetached::GetNumPMParameters()
{
    return CountPMTs();
}

int CZarvoRunDriverDetached::GetPMParameterState(int index, bool& on)
{
    if (!IsPMTIndex(index))
    {
        on = false;
        return 1;
    }
    on = m_PMSupplyState[index] != 0;
    return 0;
}

int CZarvoRunDriverDetached::SetPMParameterState(int index, bool on)
{
    if (!IsPMTIndex(index))
        return 1;
    m_PMSupplyState[index] = on ? 1 : 0;
    return 0;
}

int CZarvoRunDriverDetached::GetPMHighVoltage(int index, int& volts)
{
    if (!IsPMTIndex(index))
        return 1;
    volts = m_PMHighVoltage[index];
    return 0;
}

int CZarvoRunDriverDetached::SetPMHighVoltage(int index, int volts)
{
    if (!IsPMTIndex(index))
        return 1;
    m_PMHighVoltage[index] = volts;
    return 0;
}

int CZarvoRunDriverDetached::GetFlowConstant(float& constant)
{
    constant = m_fFlowConstant > 0.0f ? m_fFlowConstant : 0.1180003f;
    return 0;
}

int CZarvoRunDriverDetached::StartMove(int bit)
{
    int& status = CZarvoDetachedPlayback::Instance().statusWord;
    status = (status & ~kIdle) | bit;
    return 0;
}

void CZarvoRunDriverDetached::StartPlayback()
{
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    g_pPlaybackOwner = this;
    if (playback.playbackTimer)
        return;
    playback.position = 0;
    playback.playbackTimer =
        CZarvoTimerService::ForThisThread().Start(CZarvoDetachedPlayback::kPlaybackPeriodMs,
                                                  []
                                                  {
                                                      if (g_pPlaybackOwner)
                                                          g_pPlaybackOwner->PlaybackTick();
                                                  });
}

void CZarvoRunDriverDetached::StopPlayback()
{
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    if (playback.playbackTimer)
        CZarvoTimerService::ForThisThread().Kill(playback.playbackTimer);
    playback.playbackTimer = 0;
    playback.endTime = Now();
}

void CZarvoRunDriverDetached::StopEngineTick()
{
    if (m_nEngineTickTimer)
        CZarvoTimerService::ForThisThread().Kill(m_nEngineTickTimer);
    m_nEngineTickTimer = 0;
}

void CZarvoRunDriverDetached::PlaybackTick()
{
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    ++playback.ticks;
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    CAcqBuffer* buffer = pool ? pool->GetFreeBuffer() : nullptr;
    if (!buffer)
    {
        StopPlayback();
        playback.CloseFile();
        // The system only traced this; the acquisition silently stopped.
        if (m_hooks.logError)
        {
            char text[160];
            std::snprintf(text, sizeof text,
                          "No Free buffers available in the ACQ Manager after %d Calls. DAQ for Detached Run "
                          "Driver Stopped!!!",
                          playback.ticks);
            m_hooks.logError(text);
        }
        return;
    }
    if (!playback.file)
    {
        playback.file = playback.fileName.empty() ? nullptr : std::fopen(playback.fileName.c_str(), "rb");
        if (!playback.file)
        {
            pool->ReleaseBuffer(buffer, 0);
            return;
        }
    }
    if (playback.blockSamples <= 0 || playback.blockSamples > buffer->GetCapacity() ||
        std::fseek(playback.file, static_cast<long>(playback.position), SEEK_SET) != 0)
    {
        pool->ReleaseBuffer(buffer, 0);
        return;
    }
    const size_t wanted = static_cast<size_t>(playback.blockSamples) * 2;
    const size_t got = std::fread(buffer->GetData(), 1, wanted, playback.file);
    if (got > 0)
    {
        playback.position = std::ftell(playback.file);
        buffer->SetCount(static_cast<long>(got / 2));
        pool->QueueFilledBuffer(buffer);
    }
    else
        pool->ReleaseBuffer(buffer, 0);
    if (got < wanted)
    {
        playback.position = 0;
        std::clearerr(playback.file);
    }
}

int CZarvoRunDriverDetached::Abort()
{
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
    {
        pool->SetConsumerActive(0, false);
        pool->SetConsumerActive(1, false);
    }
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    StopPlayback();
    StopEngineTick();
    playback.CloseFile();
    m_bDetectionOn = false;
    playback.collectionOn = false;
    playback.statusWord &= ~(kDetection | kCollection);
    return 0;
}

int CZarvoRunDriverDetached::EnableEventDetection(CZarvoEventDetection* detection)
{
    if (m_bDetectionOn)
        return 0;
    if (m_hooks.resetTermination)
        m_hooks.resetTermination();
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    StartPlayback();
    if (!playback.collectionOn)
        m_strStartTime = Now();
    m_pDetectionArgument = detection;
    m_bDetectionOn = true;
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
        pool->SetConsumerActive(0, true);
    playback.statusWord |= kDetection;
    if (m_nEngineTickTimer == 0)
        m_nEngineTickTimer = CZarvoTimerService::ForThisThread().Start(kEngineTickMs,
                                                                       [this]
                                                                       {
                                                                           if (m_hooks.acquisitionTick)
                                                                               m_hooks.acquisitionTick();
                                                                       });
    return 0;
}

int CZarvoRunDriverDetached::DisableEventDetection()
{
    if (!m_bDetectionOn)
        return 0;
    m_bDetectionOn = false;
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
        pool->SetConsumerActive(0, false);
    StopPlayback();
    StopEngineTick();
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    playback.CloseFile();
    playback.statusWord &= ~kDetection;
    return 0;
}

int CZarvoRunDriverDetached::GetRawDataRate()
{
    return CZarvoDetachedPlayback::Instance().rawDataRate;
}

void CZarvoRunDriverDetached::SetRawDataRate(int samplesPerSecond)
{
    CZarvoDetachedPlayback::Instance().rawDataRate = samplesPerSecond;
}

int CZarvoRunDriverDetached::EnableRawDataCollection()
{
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    if (playback.collectionOn)
        return 0;
    StartPlayback();
    m_strStartTime = Now();
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
        pool->SetConsumerActive(1, true);
    playback.collectionOn = true;
    playback.statusWord |= kCollection;
    return 0;
}

int CZarvoRunDriverDetached::DisableRawDataCollection()
{
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    if (!playback.collectionOn)
        return 0;
    playback.collectionOn = false;
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
        pool->SetConsumerActive(1, false);
    StopPlayback();
    playback.CloseFile();
    playback.statusWord &= ~kCollection;
    return 0;
}

int CZarvoRunDriverDetached::GetRawData(void* buffer, int sizeBytes, int& bytes)
{
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    if (!playback.collectionOn || !buffer || sizeBytes <= 0 || !pool)
        return 1;
    bytes = 0;
    char* out = static_cast<char*>(buffer);
    while (CAcqBuffer* block = pool->GetNextFilledBuffer(1))
    {
        const long blockBytes = block->GetCount() * 2;
        if (blockBytes > sizeBytes - bytes)
            break;
        std::memcpy(out + bytes, block->GetData(), static_cast<size_t>(blockBytes));
        bytes += static_cast<int>(blockBytes);
        pool->ReleaseBuffer(block, 1);
    }
    return 0;
}

std::string CZarvoRunDriverDetached::GetDataAcquisitionEndTime()
{
    return CZarvoDetachedPlayback::Instance().endTime;
}
} // namespace ZarvoLegacy
