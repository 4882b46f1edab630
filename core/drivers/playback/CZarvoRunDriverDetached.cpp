#include "drivers/playback/CZarvoRunDriverDetached.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/playback/ZarvoDetachedSettings.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "base/ZarvoLibrary.h"
#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimerEvent>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kNoSettings = 8;
constexpr float kInitialFlowConstant = 0.0995f;
constexpr quint16 kTrailingWord = 0x8000;
constexpr int kWarningLevel = 2; // the host worklist log's warning
constexpr int kMinVoltageEquivalent = 342;
constexpr int kMaxVoltageEquivalent = 900;
constexpr int kMaxStepFromVoltage = 160;

QString SamplesFile(const char* name)
{
    return CZarvoRunDriverDetached::SamplesFolder() + QLatin1Char('/') + QLatin1String(name);
}

// Gains are factors of 2 to the power index / 16; the run driver starts at index 1.
const double kPowerOnGain = std::exp2(1.0 / 16.0);
// The power law of a photomultiplier's gain in its voltage, as in the voltage equivalent of a gain step.
constexpr double kVoltageExponent = ZarvoDetachedSettings::kVoltageExponent;
constexpr int kPhotodiode = -1;
constexpr int kNoDetector = -2;

double GainOfIndex(int index)
{
    return std::exp2(static_cast<double>(index) / 16.0);
}

// The detector that feeds a channel of the recording, by the channel's name: the forward-scatter
// photodiode, a photomultiplier (0 to 12, as the engines pair them with their parameters) or none.
int DetectorOfChannel(const QString& name)
{
    static const struct
    {
        const char* name;
        int detector;
    } wiring[] = {
        {"FSC", kPhotodiode}, {"SSC", 3},  {"YEL", 0},  {"YLW", 0},  {"RED", 1},  {"GRN", 2},
        {"NIR", 4},           {"RED2", 5}, {"RD2", 5},  {"NIR2", 6}, {"NI2", 6},  {"GRNV", 7},
        {"YELV", 8},          {"REDV", 9}, {"BLUV", 12},
    };
    for (const auto& wire : wiring)
        if (name == QLatin1String(wire.name))
            return wire.detector;
    return kNoDetector;
}

// 16-bit divisor of full scale for a gain factor from 1 to 2048.
bool GainStep(float factor, int& step)
{
    if (!(factor >= 1.0f && factor <= 2048.0f))
        return false;
    step = static_cast<int>(std::lround(65535.0f / factor)) & 0xFFFF;
    return step > 0;
}
} // namespace

CZarvoRunDriverDetached::CZarvoRunDriverDetached(QObject* parent) : CZarvoRunDriver(parent)
{
    m_lnRawDataRate = 40000;
    m_nSupportedNumChannels = 14;
    m_nPMTstoUse = 3;
    std::fill(std::begin(m_adPDGain), std::end(m_adPDGain), kPowerOnGain);
    std::fill(std::begin(m_adPMGain), std::end(m_adPMGain), kPowerOnGain);
    if (QFileInfo(SamplesFolder()).isDir())
    {
        if (QFileInfo::exists(SamplesFile("Rate60k.txt")))
            m_lnRawDataRate = 60000;
        QFile pld(SamplesFile("PLD.txt"));
        if (pld.open(QIODevice::ReadOnly))
        {
            // Only the first line counts; a line that is no number leaves the default.
            bool ok = false;
            const int version = pld.readLine(64).trimmed().toInt(&ok, 10);
            if (ok)
                m_nAnalogPLDMajorVersion = version;
        }
    }
}

CZarvoRunDriverDetached::~CZarvoRunDriverDetached()
{
    StopTimer(m_nDataTimerId);
    StopTimer(m_nMotorTimerId);
    StopTimer(m_nLoaderTimerId);
    ClosePlaybackFile();
}

QString CZarvoRunDriverDetached::SamplesFolder()
{
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    const QString base = root.isEmpty() ? QFileInfo(ZarvoSystem::ProgramFolder()).absolutePath() : root;
    return QDir::cleanPath(base + QStringLiteral("/Samples"));
}

void CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(ZarvoGetRAWFileNameCallback callback)
{
    ZarvoDriverCallbacks::Instance().getRAWFileName.store(callback);
}

// ---- timers -------------------------------------------------------------------------------------------

void CZarvoRunDriverDetached::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == 0)
        return;
    if (id == m_nDataTimerId)
        PlayDueBlocks();
    else if (id == m_nMotorTimerId)
        MotorTimerProc();
    else if (id == m_nLoaderTimerId)
        AutoLoaderTimerProc(id);
}

// Intervals follow the project's time scale, so that a demo or a test plays faster than the instrument.
void CZarvoRunDriverDetached::StartDataTimer()
{
    if (m_nDataTimerId != 0)
        return;
    m_nDataTimerId = startTimer(ScaledInterval(m_nPlaybackIntervalMs, kMaxPlaybackIntervalMs));
    m_llLastPlaybackMs = ZarvoClock::MonotonicMs();
    m_dPlaybackDueMs = 0.0;
}

// A timer cannot fire faster than every millisecond, and the event loop may be late: each tick plays
// the blocks its share of the scaled time calls for, so playback keeps the pace of the time scale.
void CZarvoRunDriverDetached::PlayDueBlocks()
{
    const qint64 now = ZarvoClock::MonotonicMs();
    m_dPlaybackDueMs += static_cast<double>(now - m_llLastPlaybackMs) * ZarvoClock::TimeScale();
    m_llLastPlaybackMs = now;
    int blocks = 0;
    while (m_nDataTimerId != 0 && m_dPlaybackDueMs >= m_nPlaybackIntervalMs && blocks < kMaxBlocksPerTick)
    {
        AcquireDataTimerProc(m_nDataTimerId);
        m_dPlaybackDueMs -= m_nPlaybackIntervalMs;
        ++blocks;
    }
    // What one tick cannot catch up is dropped rather than carried into ever longer ticks.
    if (blocks == kMaxBlocksPerTick)
        m_dPlaybackDueMs = 0.0;
}

void CZarvoRunDriverDetached::StartMotorTimer()
{
    if (m_nMotorTimerId == 0)
        m_nMotorTimerId = startTimer(ScaledInterval(kMotorTimerMs, kMotorTimerMs));
}

void CZarvoRunDriverDetached::StopMotorTimer()
{
    StopTimer(m_nMotorTimerId);
}

// ---- connection and settings --------------------------------------------------------------------------

int CZarvoRunDriverDetached::GetStatus(long& status)
{
    status = m_lnStatus;
    return m_lnStatus < 1 ? 1 : 0;
}

int CZarvoRunDriverDetached::Connect()
{
    if (!IsRAWDataFileSelectionEnabled())
        return 0;
    QString path = FindDefaultRawFile();
    if (CanUseThisRAWFile(path))
    {
        SetPlaybackPath(path);
        return 0;
    }
    return SelectRAWPlaybackFile();
}

int CZarvoRunDriverDetached::Shutdown()
{
    StopTimer(m_nLoaderTimerId);
    return 0;
}

QStringList CZarvoRunDriverDetached::CommandLineArguments() const
{
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

int CZarvoRunDriverDetached::Initialize()
{
    m_fFlowConstant = kInitialFlowConstant;
    m_lnStatus = kStatusReady;
    char image[ZarvoDetachedSettings::kImageSize] = {};
    long length = 0;
    if (GetPersistentSettings(image, sizeof image, length) != 0 ||
        length != ZarvoDetachedSettings::kImageSize)
        return kNoSettings;
    const QByteArray bytes(image, sizeof image);
    m_bRedLaserAvailable = bytes[ZarvoDetachedSettings::kRedLaserOffset] == 0;
    m_bVioletLaserAvailable = bytes[ZarvoDetachedSettings::kVioletLaserOffset] == 0;
    m_fFlowConstant = ZarvoDetachedSettings::FlowConstant(bytes);
    // Types 15 to 18 decide the channels and the loader (the small tube model's); any other type keeps the
    // channels and has no loader.
    m_bLoaderPresent = false;
    CZarvoTivan96SettingsImage::ChannelsAndModelOfLargeTypes(reinterpret_cast<const unsigned char*>(image),
                                                             m_nSupportedNumChannels, m_bLoaderPresent);
    if (!m_bLoaderPresent)
    {
        for (const QString& argument : CommandLineArguments())
        {
            if (argument.compare(QLatin1String("-vimo2"), Qt::CaseInsensitive) == 0)
                m_bLoaderPresent = true;
        }
    }
    if (m_bLoaderPresent)
        m_bLoaderSwitchState = GetSwitchStatus(0) > 0;
    return 0;
}

// The file image is used only when it is one of ours and its CRC matches; anything else gives the
// built-in instrument. A buffer too small for the image is refused rather than overrun.
int CZarvoRunDriverDetached::GetPersistentSettings(char* buffer, long size, long& length)
{
    length = 0;
    if (!buffer || size < ZarvoDetachedSettings::kImageSize)
        return 1;
    QByteArray image = ZarvoDetachedSettings::DefaultImage();
    char fileImage[ZarvoDetachedSettings::kImageSize] = {};
    long fileLength = 0;
    if (GetEEPROMSettingsFromFile(fileImage, sizeof fileImage, fileLength) == 0 &&
        fileLength == ZarvoDetachedSettings::kImageSize)
    {
        QByteArray candidate(fileImage, sizeof fileImage);
        if (ZarvoDetachedSettings::IsUsable(candidate))
            image = candidate;
    }
    std::memcpy(buffer, image.constData(), ZarvoDetachedSettings::kImageSize);
    length = ZarvoDetachedSettings::kImageSize;
    return 0;
}

int CZarvoRunDriverDetached::GetEEPROMSettingsFromFile(char* buffer, long size, long& length)
{
    length = 0;
    if (!buffer || size < ZarvoDetachedSettings::kImageSize)
        return 1;
    QFile file(SamplesFile("EEPROM.txt"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > ZarvoDetachedSettings::kMaxTextBytes)
        return 1;
    QByteArray image;
    if (!ZarvoDetachedSettings::ParseText(file.readAll(), image))
        return 1;
    std::memcpy(buffer, image.constData(), ZarvoDetachedSettings::kImageSize);
    length = ZarvoDetachedSettings::kImageSize;
    return 0;
}

// ---- choosing the recording ---------------------------------------------------------------------------

// The program's own name with ".RAW" for ".EXE" (".raw" for ".exe"); a program without that extension,
// as programs here are, gets ".RAW" added.
QString CZarvoRunDriverDetached::FindDefaultRawFile() const
{
    QString name;
    if (QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        return QString();
    if (name.endsWith(QLatin1String(".EXE")))
        name = name.left(name.size() - 4) + QStringLiteral(".RAW");
    else if (name.endsWith(QLatin1String(".exe")))
        name = name.left(name.size() - 4) + QStringLiteral(".raw");
    else
        name += QStringLiteral(".RAW");
    return SamplesFolder() + QLatin1Char('/') + name;
}

bool CZarvoRunDriverDetached::CanUseThisRAWFile(QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(ZarvoRawFormat::kHeaderSize);
    if (head.size() < 8)
        return false;
    return ZarvoRawFormat::InspectLayout(head, file.size(), FrameChannels()).kind !=
           ZarvoRawFormat::Kind::Invalid;
}

void CZarvoRunDriverDetached::SetPlaybackPath(const QString& path)
{
    m_strPlaybackPath = path;
    // Reopened on the next playback tick, from its first sample.
    ClosePlaybackFile();
    m_llResumePosition = -1;
}

// The sequencer offers the choice before every sample: the same recording chosen again goes on where the
// last sample stopped, another starts at its first sample.
bool CZarvoRunDriverDetached::IsRAWDataFileSelectionEnabled() const
{
    return m_optRAWFileSelection.value_or(CZarvoLibraryContext::Instance().IsRAWDataFileSelectionEnabled());
}

int CZarvoRunDriverDetached::SelectRAWPlaybackFile()
{
    if (!IsRAWDataFileSelectionEnabled())
        return 5;
    const QString previous = m_strPlaybackPath;
    if (ZarvoGetRAWFileNameCallback callback = ZarvoDriverCallbacks::Instance().getRAWFileName.load())
    {
        char buffer[kPathBufferSize] = {};
        const QByteArray current = m_strPlaybackPath.toLocal8Bit().left(kPathBufferSize - 1);
        std::memcpy(buffer, current.constData(), static_cast<size_t>(current.size()));
        if (callback(CZarvoLibraryContext::Instance().GetHostContext(), buffer))
        {
            // The host may fill the whole buffer; its last byte always ends the text.
            buffer[kPathBufferSize - 1] = '\0';
            QString chosen = QString::fromLocal8Bit(buffer);
            if (CanUseThisRAWFile(chosen))
                m_strPlaybackPath = chosen;
        }
    }
    if (m_strPlaybackPath.isEmpty())
        return 1;
    ClosePlaybackFile();
    if (m_strPlaybackPath != previous)
        m_llResumePosition = -1;
    return 0;
}

// ---- playback -----------------------------------------------------------------------------------------

bool CZarvoRunDriverDetached::OpenPlaybackFile()
{
    if (m_PlaybackFile.isOpen())
        return true;
    if (m_strPlaybackPath.isEmpty())
        return false;
    m_PlaybackFile.setFileName(m_strPlaybackPath);
    if (!m_PlaybackFile.open(QIODevice::ReadOnly))
        return false;
    m_bToldPlaybackEnd = false;
    const QByteArray head = m_PlaybackFile.read(ZarvoRawFormat::kHeaderSize);
    const ZarvoRawFormat::Layout layout =
        ZarvoRawFormat::InspectLayout(head, m_PlaybackFile.size(), FrameChannels());
    if (layout.kind == ZarvoRawFormat::Kind::Invalid)
    {
        m_PlaybackFile.close();
        return false;
    }
    // The data start behind the header length the file gives, plus the padding that completes a frame.
    m_bHasHeader = layout.kind == ZarvoRawFormat::Kind::Recording;
    m_llDataOffset = m_bHasHeader ? layout.dataOffset : 0;
    // A sample goes on where the one before it stopped, so that each draws cells of its own from the
    // recording rather than replaying its start.
    const qint64 frameBytes = 2 * FrameChannels();
    qint64 start = m_llDataOffset;
    if (m_llResumePosition > m_llDataOffset && m_llResumePosition < m_PlaybackFile.size())
        start = m_llDataOffset + (m_llResumePosition - m_llDataOffset) / frameBytes * frameBytes;
    if (!m_PlaybackFile.seek(start))
    {
        m_PlaybackFile.close();
        return false;
    }
    return true;
}

void CZarvoRunDriverDetached::ClosePlaybackFile()
{
    if (!m_PlaybackFile.isOpen())
        return;
    m_llResumePosition = m_PlaybackFile.pos();
    m_PlaybackFile.close();
}

// Whole frames only: a partial frame at the end of the file is left for the next read, which then finds
// the end and loops.
qint64 CZarvoRunDriverDetached::ReadFrames(char* target, qint64 frames, int frameBytes)
{
    const qint64 got = m_PlaybackFile.read(target, frames * frameBytes);
    if (got <= 0)
        return 0;
    const qint64 whole = got / frameBytes;
    const qint64 partial = got - whole * frameBytes;
    if (partial > 0)
        m_PlaybackFile.seek(m_PlaybackFile.pos() - partial);
    return whole;
}

void CZarvoRunDriverDetached::AcquireDataTimerProc(int)
{
    ++m_lnTickCounter;
    CAcqBuffMgr* pool = BufferPool();
    CAcqBuffer* buffer = pool ? pool->GetFreeBuffer() : nullptr;
    if (!buffer)
    {
        // Nobody empties the pool: playback stops, and the newest block is handed out too.
        StopTimer(m_nDataTimerId);
        m_strEndTime = LocalTimeText();
        ClosePlaybackFile();
        if (pool)
            pool->ProducerStopped();
        return;
    }
    // A tick that cannot play gives its buffer back: a held buffer would be lost to the pool for good.
    if (!OpenPlaybackFile())
    {
        pool->ReleaseBuffer(buffer, 0);
        return;
    }

    const long capacityBytes = buffer->GetCapacity() * 2;
    if (m_lnBlockBytes <= capacityBytes && m_bLoaderPresent)
    {
        NoteLoaderSwitch(m_bLoaderSwitchState, GetSwitchStatus(0) > 0);
    }

    const int channels = FrameChannels();
    const int frameBytes = 2 * channels;
    const bool trailing = HasTrailingWords();
    const long blockBytes = std::min(m_lnBlockBytes, capacityBytes);
    const long payloadBytes = blockBytes - (trailing ? 2 * kTrailingWords : 0);
    const qint64 wanted = std::max<long>(payloadBytes, 0) / frameBytes;
    char* target = reinterpret_cast<char*>(buffer->GetData());
    qint64 frames = wanted > 0 ? ReadFrames(target, wanted, frameBytes) : 0;
    if (frames == 0 && wanted > 0)
    {
        // The end of the recording: playback loops to its first sample, and the log says so once a sample
        // (a short recording loops on every tick), because the events of the sample repeat from here on.
        m_PlaybackFile.seek(m_llDataOffset);
        frames = ReadFrames(target, wanted, frameBytes);
        if (!m_bToldPlaybackEnd)
        {
            m_bToldPlaybackEnd = true;
            const QByteArray line = QStringLiteral("*** WARNING: The recording %1 has been played to its end: "
                                                   "playback starts again from its first event, so the events "
                                                   "of this sample repeat.")
                                        .arg(QFileInfo(m_strPlaybackPath).fileName())
                                        .toLatin1();
            ZarvoDriverCallbacks::LogWorklistText(kWarningLevel, line.constData());
        }
    }
    if (frames == 0)
    {
        pool->ReleaseBuffer(buffer, 0);
        return;
    }
    long samples = static_cast<long>(frames) * channels;
    short* data = buffer->GetData();
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
    {
        for (long i = 0; i < samples; ++i)
            data[i] = qFromLittleEndian<qint16>(data + i);
    }
    ApplyDetectorModel(data, static_cast<long>(frames), channels);
    if (trailing)
    {
        for (int k = 0; k < kTrailingWords; ++k)
            data[samples + k] = static_cast<short>(kTrailingWord);
        samples += kTrailingWords;
    }
    buffer->SetCount(samples);
    pool->QueueFilledBuffer(buffer);

    if (m_bEventDetectionOn)
        NotifyBuffersFilled(static_cast<unsigned>(m_nDataTimerId));
}

// ---- detector model -----------------------------------------------------------------------------------

// A recording holds what the detectors gave at the run driver's power-on gains and, for the
// photomultipliers, at the reference voltage. A channel's signal is its excursion above the baseline, which
// the settings scale as an instrument's electronics would:
//   photodiode (FSC):     gain / power-on gain
//   photomultiplier:      gain / power-on gain x (V / reference voltage) ^ 7.141
// with V the high voltage of the photomultiplier's supply; a supply never set (0) leaves the recording's own
// level. The baseline itself (the offset of the converter) does not move with gain or voltage.
std::vector<double> CZarvoRunDriverDetached::ChannelSignalFactors() const
{
    const QStringList names = ZarvoRawFormat::ChannelNames(ZarvoRawFormat::InstrumentTypeOfChannels(FrameChannels()));
    std::vector<double> factors(static_cast<size_t>(FrameChannels()), 1.0);
    for (size_t c = 0; c < factors.size() && c < static_cast<size_t>(names.size()); ++c)
    {
        const int detector = DetectorOfChannel(names[static_cast<qsizetype>(c)]);
        if (detector == kPhotodiode)
            factors[c] = m_adPDGain[0] / kPowerOnGain;
        else if (detector >= 0)
        {
            factors[c] = m_adPMGain[detector] / kPowerOnGain;
            const int voltage = m_nPMHighVoltages[HighVoltageSlot(detector)];
            if (voltage > 0)
                factors[c] *= std::pow(static_cast<double>(voltage) / kReferenceVoltage, kVoltageExponent);
        }
    }
    return factors;
}

// The baseline of a block is each channel's median: cells cover a small share of its samples.
void CZarvoRunDriverDetached::ApplyDetectorModel(short* samples, long frames, int channels)
{
    if (frames <= 0 || channels <= 0)
        return;
    const std::vector<double> factors = ChannelSignalFactors();
    const bool scaled = std::any_of(factors.begin(), factors.end(), [](double f) { return f != 1.0; });
    if (!scaled && !m_bRecordDCLevels)
        return;
    m_vecDCLevels.resize(static_cast<size_t>(channels), 0);
    m_vecScratch.resize(static_cast<size_t>(frames));
    for (int c = 0; c < channels; ++c)
    {
        for (long f = 0; f < frames; ++f)
            m_vecScratch[static_cast<size_t>(f)] = samples[f * channels + c];
        const auto middle = m_vecScratch.begin() + frames / 2;
        std::nth_element(m_vecScratch.begin(), middle, m_vecScratch.end());
        const int baseline = *middle;
        m_vecDCLevels[static_cast<size_t>(c)] = baseline;
        const double factor = static_cast<size_t>(c) < factors.size() ? factors[static_cast<size_t>(c)] : 1.0;
        if (factor == 1.0)
            continue;
        for (long f = 0; f < frames; ++f)
        {
            short& sample = samples[f * channels + c];
            // Clamped first, then rounded half away from zero without a library call: this runs per sample.
            const double value = std::clamp(baseline + (sample - baseline) * factor, -32768.0, 32767.0);
            sample = static_cast<short>(value + (value < 0 ? -0.5 : 0.5));
        }
    }
}

int CZarvoRunDriverDetached::ReadDCLevel(int channel)
{
    if (channel < 0 || channel >= static_cast<int>(m_vecDCLevels.size()))
        return 0;
    return m_vecDCLevels[static_cast<size_t>(channel)];
}

// ---- acquisition switches ------------------------------------------------------------------------------

// With a loader a start needs its switch down; a loader that is up is reported to the host and the start
// skipped. The loader's watch rests while data flow.
bool CZarvoRunDriverDetached::LoaderAllowsStart()
{
    if (!m_bLoaderPresent)
        return true;
    if (GetSwitchStatus(0) <= 0)
    {
        ZarvoDriverCallbacks::AutoLoaderStateChanged(false);
        return false;
    }
    StopTimer(m_nLoaderTimerId);
    return true;
}

int CZarvoRunDriverDetached::EnableEventDetection(CZarvoEventDetection* detection)
{
    if (m_bEventDetectionOn)
        return 0;
    if (!LoaderAllowsStart())
        return 0;
    NotifyAcquisitionStarting();
    StartDataTimer();
    if (!m_bRawDataCollectionOn)
        m_strStartTime = LocalTimeText();
    JoinEventDetection(detection);
    m_lnStatus |= kStatusEventDetection;
    NotifyRecordingStart();
    return 0;
}

int CZarvoRunDriverDetached::EnableRawDataCollection()
{
    if (m_bRawDataCollectionOn)
        return 0;
    if (!LoaderAllowsStart())
        return 0;
    StartDataTimer();
    m_strStartTime = LocalTimeText();
    JoinRawDataCollection();
    m_lnStatus |= kStatusRawData;
    return 0;
}

// Event detection and raw-data collection share the playback: it stops only when its last user lets go,
// and the pool then hands out the newest block as well.
void CZarvoRunDriverDetached::StopPlayback()
{
    if (m_bEventDetectionOn || m_bRawDataCollectionOn)
        return;
    if (m_nDataTimerId != 0)
    {
        StopTimer(m_nDataTimerId);
        m_strEndTime = LocalTimeText();
        if (m_bLoaderPresent && m_bLoaderTimerWanted)
            StartAutoLoaderTimer(true);
    }
    ClosePlaybackFile();
    if (CAcqBuffMgr* pool = BufferPool())
        pool->ProducerStopped();
}

// Event detection gets one last tick with the blocks still queued, so the end of a sample is not lost.
int CZarvoRunDriverDetached::DisableEventDetection()
{
    if (!m_bEventDetectionOn)
        return 0;
    m_bEventDetectionOn = false;
    StopPlayback();
    NotifyBuffersFilled();
    SetPoolConsumer(0, false);
    m_pEventDetection = nullptr;
    m_lnStatus &= ~static_cast<long>(kStatusEventDetection);
    return 0;
}

int CZarvoRunDriverDetached::DisableRawDataCollection()
{
    if (!m_bRawDataCollectionOn)
        return 0;
    m_bRawDataCollectionOn = false;
    StopPlayback();
    SetPoolConsumer(1, false);
    m_lnStatus &= ~static_cast<long>(kStatusRawData);
    return 0;
}

int CZarvoRunDriverDetached::GetRawData(short* buffer, long size, long& bytes)
{
    return CopyQueuedRawData(buffer, size, bytes, HasTrailingWords() ? kTrailingWords : 0);
}

int CZarvoRunDriverDetached::GetMaxRawDataRate()
{
    return m_nAnalogPLDMajorVersion >= 5 && m_bFiveDecadeMode ? 60000 : static_cast<int>(m_lnRawDataRate);
}

// One block per tick at the rate the instrument would deliver it, but never slower than every 500 ms.
void CZarvoRunDriverDetached::SetRawDataRate(long rate)
{
    m_lnRawDataRate = rate;
    const qint64 bytesPerSecond = qint64(rate) * FrameChannels() * 2;
    qint64 interval = kMaxPlaybackIntervalMs;
    if (bytesPerSecond > 0)
        interval = std::min<qint64>(qint64(m_lnBlockBytes) * 1000 / bytesPerSecond, kMaxPlaybackIntervalMs);
    m_nPlaybackIntervalMs = static_cast<int>(std::max<qint64>(interval, 1));
    if (m_nDataTimerId != 0)
    {
        StopTimer(m_nDataTimerId);
        StartDataTimer();
    }
}

// ---- switches, valves, compensation --------------------------------------------------------------------

int CZarvoRunDriverDetached::GetSwitchStatus(unsigned char)
{
    if (!QFileInfo(SamplesFolder()).isDir())
        return 0;
    return QFileInfo::exists(SamplesFile("loaderdown.txt")) ? 0 : 1;
}

void CZarvoRunDriverDetached::StartAutoLoaderTimer(bool on)
{
    if (!m_bLoaderPresent)
        return;
    m_bLoaderTimerWanted = on;
    StopTimer(m_nLoaderTimerId);
    if (!on)
        return;
    m_bLoaderSwitchState = GetSwitchStatus(0) > 0;
    m_nLoaderTimerId = startTimer(ScaledInterval(kLoaderTimerMs, kLoaderTimerMs));
}

void CZarvoRunDriverDetached::AutoLoaderTimerProc(int)
{
    NoteLoaderSwitch(m_bLoaderSwitchState, GetSwitchStatus(0) > 0);
}

// ---- lasers -------------------------------------------------------------------------------------------

int CZarvoRunDriverDetached::GetLaserLineState(int, bool& on)
{
    on = false;
    return 0;
}

int CZarvoRunDriverDetached::GetLaserLineUsageCounter(int, long& counter)
{
    counter = 0;
    return 0;
}

// ---- photodiodes --------------------------------------------------------------------------------------

int CZarvoRunDriverDetached::GetPDGain(int channel, int& index)
{
    if (!InPDMask(channel))
        return 1;
    index = m_bConvertFSCGain ? m_nPDGains[channel] / 16 + 1 : m_nPDGains[channel];
    return 0;
}

int CZarvoRunDriverDetached::SetPDGain(int channel, int index)
{
    if (!InPDMask(channel))
        return 1;
    m_nPDGains[channel] = m_bConvertFSCGain ? 16 * index - 16 : index;
    m_adPDGain[channel] = GainOfIndex(m_nPDGains[channel]);
    return 0;
}

int CZarvoRunDriverDetached::GetPDGainFloat(int channel, float& factor)
{
    if (!InPDMask(channel))
        return 1;
    factor = 65535.0f / static_cast<float>(std::max(1, m_nPDGainStep));
    return 0;
}

int CZarvoRunDriverDetached::SetPDGainFloat(int channel, float requested, float& actual)
{
    if (!InPDMask(channel))
        return 1;
    int step = 0;
    if (!GainStep(requested, step))
        return kDriverInvalid;
    m_nPDGainStep = step;
    actual = 65535.0f / static_cast<float>(step);
    std::fill(std::begin(m_adPDGain), std::end(m_adPDGain), actual);
    return 0;
}

// ---- photomultipliers ---------------------------------------------------------------------------------

int CZarvoRunDriverDetached::SetPMHighVoltage(int channel, int setting)
{
    if (!InPMMask(channel))
        return 1;
    m_nPMHighVoltages[HighVoltageSlot(channel)] = setting;
    return 0;
}

int CZarvoRunDriverDetached::GetMeasuredPMHighVoltage(int channel, int& voltage)
{
    if (channel < 0 || channel >= kNumPM)
        return kDriverInvalid;
    voltage = m_nPMHighVoltages[channel];
    return 0;
}

// Halves round down: a step exactly between two gains takes the lower one.
int CZarvoRunDriverDetached::GainStepFromVoltage(int voltage)
{
    const double v = std::max(voltage, 1);
    const double step = (std::log10(15.0) + 7.141 * (std::log10(v) - std::log10(500.0))) / 0.01875;
    return static_cast<int>(std::ceil(step - 0.5));
}

int CZarvoRunDriverDetached::VoltageFromGainStep(int step)
{
    const double exponent = (7.141 * std::log10(500.0) + 0.01875 * step - std::log10(15.0)) / 7.141;
    return static_cast<int>(std::trunc(std::pow(10.0, exponent)));
}

int CZarvoRunDriverDetached::GetPMGain(int channel, int& index)
{
    if (channel < 0 || channel >= kNumPM)
        return 1;
    index = m_nPMGains[channel];
    return 0;
}

int CZarvoRunDriverDetached::SetPMGain(int channel, int index)
{
    if (channel < 0 || channel >= kNumPM || index >= 256)
        return 1;
    m_nPMGains[channel] = index;
    m_adPMGain[channel] = GainOfIndex(index);
    if (GainStepFromVoltage(m_nPMVoltageEquivalents[channel]) != index)
        m_nPMVoltageEquivalents[channel] = VoltageFromGainStep(index);
    return 0;
}

int CZarvoRunDriverDetached::GetPMGainFloat(int channel, float& factor)
{
    if (channel < 0 || channel >= kNumPM)
        return 1;
    factor = 65535.0f / static_cast<float>(std::max(1, m_nPMGains[channel]));
    return 0;
}

int CZarvoRunDriverDetached::SetPMGainFloat(int channel, float requested, float& actual)
{
    if (channel < 0 || channel >= kNumPM)
        return 1;
    int step = 0;
    if (!GainStep(requested, step))
        return kDriverInvalid;
    m_nPMGains[channel] = step;
    actual = 65535.0f / static_cast<float>(step);
    m_adPMGain[channel] = actual;
    return 0;
}

int CZarvoRunDriverDetached::GetPMGainVoltageEquivalent(int channel, int& value)
{
    if (channel < 0 || channel >= kNumPM)
        return 1;
    value = m_nPMVoltageEquivalents[channel];
    return 0;
}

int CZarvoRunDriverDetached::SetPMGainVoltageEquivalent(int channel, int value)
{
    if (channel < 0 || channel >= kNumPM)
        return 1;
    value = std::clamp(value, kMinVoltageEquivalent, kMaxVoltageEquivalent);
    m_nPMVoltageEquivalents[channel] = value;
    const int step = GainStepFromVoltage(value);
    if (step <= kMaxStepFromVoltage)
    {
        m_nPMGains[channel] = step;
        m_adPMGain[channel] = GainOfIndex(step);
    }
    return 0;
}

// ---- flow and motor -----------------------------------------------------------------------------------

// A movement towards an end the pump is already at stops at once. The movement bits replace each other,
// so a second start cannot carry into a neighbouring bit.
int CZarvoRunDriverDetached::StartMovement(int direction, long flag, bool atEnd)
{
    if (atEnd)
        return Abort();
    m_nMotorDirection = direction;
    const long movements =
        kStatusReady | kStatusBackFlush | kStatusCapillaryRun | kStatusWaste | kStatusReset;
    m_lnStatus = (m_lnStatus & ~movements) | flag;
    m_nHalfStepStatus = 2;
    m_ulMotorLastTick = ZarvoClock::TickCount();
    StartMotorTimer();
    return 0;
}

int CZarvoRunDriverDetached::StartCapillaryRun()
{
    if (IsMotorAtHomeEOS())
        return 0;
    return StartMovement(1, kStatusCapillaryRun, false);
}

int CZarvoRunDriverDetached::StartReset()
{
    return StartMovement(1, kStatusReset, IsMotorAtHomeEOS());
}

int CZarvoRunDriverDetached::StartWaste()
{
    return StartMovement(-1, kStatusWaste, IsMotorAtWasteEOS());
}

int CZarvoRunDriverDetached::StartBackFlush()
{
    return StartMovement(-1, kStatusBackFlush, IsMotorAtWasteEOS());
}

// The elapsed time runs at the project's time scale, as the instrument's pump would.
void CZarvoRunDriverDetached::MotorTimerProc()
{
    const quint32 now = ZarvoClock::TickCount();
    const double dt =
        static_cast<double>(static_cast<quint32>(now - m_ulMotorLastTick)) * ZarvoClock::TimeScale();
    m_ulMotorLastTick = now;
    const double halfStep = std::max(1, m_nHalfStepStatus);
    const double moved = m_nMotorDirection * static_cast<double>(m_nFlowRate) * dt / 1000.0 / halfStep;
    m_fMotorPosition = static_cast<float>(std::max(0.0, m_fMotorPosition + moved));
    m_fMotorSpeed = static_cast<float>(m_nMotorDirection * m_nFlowRate / halfStep);
    if ((m_nMotorDirection < 0 && IsMotorAtWasteEOS()) || (m_nMotorDirection > 0 && IsMotorAtHomeEOS()))
        Abort();
}

int CZarvoRunDriverDetached::Abort()
{
    StopMotorTimer();
    m_nFlowRate = 0;
    m_fMotorSpeed = 0.0f;
    m_bIntakeValve = false;
    const bool detecting = m_bEventDetectionOn;
    m_bEventDetectionOn = false;
    m_bRawDataCollectionOn = false;
    StopPlayback();
    if (detecting)
        NotifyBuffersFilled();
    SetPoolConsumer(0, false);
    SetPoolConsumer(1, false);
    m_pEventDetection = nullptr;
    m_lnStatus = kStatusStopped;
    return 0;
}
