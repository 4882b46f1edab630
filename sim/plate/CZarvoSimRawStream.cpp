#include "sim/plate/CZarvoSimRawStream.h"

#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoClock.h"
#include "sim/common/CZarvoSimGeneratorSource.h"
#include "sim/plate/CZarvoSimPlateDevice.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr quint16 kSetAcquisitionParameters = 18;
constexpr quint16 kStopAcquisition = 20;
constexpr quint16 kRequestData = 26;
constexpr int kTrailingWords = 4;
// A clock that jumps far ahead makes at most this many blocks at once (the rest are overruns anyway).
constexpr qint64 kMaxBlocksPerService = 2 * CZarvoSimRawStream::kMaxQueuedBlocks;
constexpr int kMonitorInput = 9;
// A photomultiplier's gain grows as its high voltage to this power.
constexpr double kVoltageExponent = 7.141;
constexpr int kRegPhotodiodeGain = 16;

// The instrument's wiring of a channel, by its name in the recording format: the detector number of the gain
// commands, the gain register of analog boards before version 4, and the high-voltage line (0: none, the
// photodiode). Photomultipliers 6 to 9 and 12 share a supply with another on eight or more channels.
struct Wiring
{
    const char* name;
    int detector;
    int gainRegister;
    int voltageLine;
    int voltageLineFewChannels;
};
const Wiring kWiring[] = {
    {"FSC", 0, 16, 0, 0},    {"SSC", 1, 17, 4, 4},   {"GRN", 2, 18, 3, 3},   {"YEL", 3, 19, 1, 1},
    {"YLW", 3, 19, 1, 1},    {"RED", 4, 20, 2, 2},   {"RED2", 5, 21, 6, 6},  {"RD2", 5, 21, 6, 6},
    {"NIR", 6, 22, 5, 5},    {"NIR2", 7, 23, 5, 7},  {"NI2", 7, 23, 5, 7},   {"GRNV", 8, 24, 3, 8},
    {"YELV", 9, 25, 1, 9},   {"REDV", 10, 26, 2, 10}, {"BLUV", 13, 29, 7, 13},
};

// Channel names in frame order, as the recording format gives them for the instrument of this many channels.
QStringList ChannelNamesOf(int channels)
{
    switch (channels)
    {
    case 14:
        return ZarvoRawFormat::ChannelNames(9);
    case 8:
        return ZarvoRawFormat::ChannelNames(7);
    case 6:
        return ZarvoRawFormat::ChannelNames(5);
    case 5:
        return ZarvoRawFormat::ChannelNames(4);
    case 4:
        return ZarvoRawFormat::ChannelNames(2);
    case 3:
        return ZarvoRawFormat::ChannelNames(1).mid(1);
    default:
        return {};
    }
}
} // namespace

CZarvoSimRawStream::CZarvoSimRawStream(IZarvoSimSampleSource* source) : m_source(source) {}

CZarvoSimRawStream::~CZarvoSimRawStream() = default;

void CZarvoSimRawStream::SetSource(IZarvoSimSampleSource* source)
{
    m_source = source;
    m_restart = true;
}

int CZarvoSimRawStream::ChannelsForMask(quint8 mask, int instrumentType, int dspVersion)
{
    switch (mask)
    {
    case 0x67:
        return 5;
    case 0x6F:
        return 6;
    case 0xFF:
        return 8;
    case 0x0E:
        return 14;
    default:
        break;
    }
    if (instrumentType == 11)
        return 3;
    if (instrumentType == 12)
        return 4;
    return dspVersion <= 618 ? 3 : 4;
}

// The stream starts over with every new set of acquisition parameters; the device handles the command.
bool CZarvoSimRawStream::HandleCommand(CZarvoSimPlateDevice& device, quint16 code, const QByteArray&, QByteArray&)
{
    if (code == kSetAcquisitionParameters || code == kStopAcquisition)
        m_ceilingMs = -1.0;
    if (code == kSetAcquisitionParameters)
    {
        m_restart = true;
        m_startMs = ZarvoClock::MonotonicMs();
        m_armed = 0;
    }
    else if (code == kRequestData && device.IsLegacyFirmware())
    {
        ++m_armed;
    }
    else if (code == kStopAcquisition)
    {
        if (m_running)
            NotePlayed(device, false);
        m_running = false;
    }
    return false;
}

void CZarvoSimRawStream::Begin(CZarvoSimPlateDevice& device)
{
    const CZarvoSimPlateDevice::AcquisitionParameters parameters = device.Acquisition();
    const ZarvoSimPlateConfig& config = device.Config();
    m_channels = config.frameChannels > 0 ? config.frameChannels
                                          : ChannelsForMask(parameters.channelMask, config.settings.instrumentType,
                                                            static_cast<int>(config.versionWords[0]));
    m_rate = static_cast<int>(std::min<quint32>(parameters.rate, 1000000));
    m_blocksDue = 0;
    m_lastMs = m_startMs;
    m_streamMs = 0.0;
    m_blocksQueued = 0;
    m_overruns = 0;
    m_carry.clear();
    m_sourceError.clear();
    if (!m_source)
    {
        if (!m_ownSource)
            m_ownSource = std::make_unique<CZarvoSimGeneratorSource>();
        m_source = m_ownSource.get();
    }
    m_sourceReady = m_source->Start(m_channels, m_rate, &m_sourceError);
    if (!m_sourceReady)
        device.AddLog({ZarvoSimLogEntry::Refused, 0, 0, ("sample source: " + m_sourceError).toLatin1()});
    // Whatever the host had not read belongs to the previous acquisition.
    device.ClearBulkIn();
    m_running = true;
    m_restart = false;
    NotePlayed(device, true);
}

// The end an acquisition's stop notes is the frames the host was given: what waits unread in the
// instrument's FIFO and the samples made for the next block were never delivered.
void CZarvoSimRawStream::NotePlayed(CZarvoSimPlateDevice& device, bool start)
{
    qint64 frame = m_source ? m_source->FramesPlayed() : -1;
    if (frame < 0)
        return;
    if (!start && m_channels > 0)
    {
        const qint64 perBlock = HasTrailingWords(m_channels) ? kBlockSamples - kTrailingWords : kBlockSamples;
        const qint64 unread = device.BulkInQueued() / kBlockBytes * perBlock +
                              device.BulkInQueued() % kBlockBytes / 2 + static_cast<qint64>(m_carry.size());
        frame = std::max<qint64>(frame - unread / m_channels, 0);
    }
    device.AddLog({ZarvoSimLogEntry::Event, 0, 0,
                   QByteArray(start ? "recording played from frame " : "recording played to frame ") +
                       QByteArray::number(frame)});
    // What each channel's excursion was scaled by, so that a test takes its values' truth from the recording
    // and the instrument, never from the values it checks.
    const std::vector<double> factors = SignalFactors(device, m_channels);
    const QStringList names = ChannelNamesOf(m_channels);
    QByteArray text = start ? "detector factors at the start:" : "detector factors at the stop:";
    for (size_t c = 0; c < factors.size(); ++c)
        text += ' ' + (static_cast<qsizetype>(c) < names.size() ? names[static_cast<qsizetype>(c)].toLatin1()
                                                                 : QByteArray::number(qulonglong(c))) +
                '=' + QByteArray::number(factors[c], 'g', 8);
    device.AddLog({ZarvoSimLogEntry::Event, 0, 0, text});
}

// The source gives what the detectors see at unit gain and, for the photomultipliers, at the reference
// voltage. The instrument scales each channel's excursion above its baseline as its electronics would:
//   gain (65535 / divider of the gain command; 2 ^ (index / 16) of the gain register before version 4)
//   x (V / reference voltage) ^ 7.141 for a photomultiplier at high voltage V,
// V being the voltage the plate driver's code stands for, (code + 1) x 5000 / 2048. A supply never switched on
// (bit 15 clear) leaves the source's level. The baseline (the converter's offset) stays where it is.
std::vector<double> CZarvoSimRawStream::SignalFactors(CZarvoSimPlateDevice& device, int channels)
{
    const QStringList names = ChannelNamesOf(channels);
    std::vector<double> factors(static_cast<size_t>(std::max(channels, 0)), 1.0);
    const bool registerGains = (device.Config().firmwareByte >> 4) < 4;
    for (size_t c = 0; c < factors.size() && c < static_cast<size_t>(names.size()); ++c)
    {
        const QString& name = names[static_cast<qsizetype>(c)];
        const auto wire = std::find_if(std::begin(kWiring), std::end(kWiring),
                                       [&](const Wiring& w) { return name == QLatin1String(w.name); });
        if (wire == std::end(kWiring))
            continue;
        double factor = 1.0;
        if (registerGains)
            factor = std::exp2(device.Register(wire->gainRegister) / 16.0);
        else if (const quint16 divider = device.GainDivider(wire->detector); divider > 0)
            factor = 65535.0 / divider;
        const int line = channels >= 8 ? wire->voltageLine : wire->voltageLineFewChannels;
        if (const double volts = line > 0 ? device.HighVoltageVolts(line) : 0.0; volts > 0.0)
            factor *= std::pow(volts / kReferenceVoltage, kVoltageExponent);
        factors[c] = factor;
    }
    return factors;
}

// The monitor input's converter reads the signal's range of 16 bits in 12.
quint16 CZarvoSimRawStream::MonitorReading(int baseline)
{
    return static_cast<quint16>(std::clamp(baseline + 32768, 0, 65535) >> 4);
}

// The baseline of a stretch is each channel's median (cells cover a small share of it). The side-scatter
// channel's baseline is also what the monitor input reads as its DC level.
void CZarvoSimRawStream::ApplyDetectors(CZarvoSimPlateDevice& device, int frames)
{
    if (frames <= 0 || m_channels <= 0)
        return;
    const std::vector<double> factors = SignalFactors(device, m_channels);
    const int ssc = static_cast<int>(ChannelNamesOf(m_channels).indexOf(QStringLiteral("SSC")));
    m_scratch.resize(static_cast<size_t>(frames));
    for (int c = 0; c < m_channels; ++c)
    {
        const double factor = factors[static_cast<size_t>(c)];
        if (factor == 1.0 && c != ssc)
            continue;
        for (int f = 0; f < frames; ++f)
            m_scratch[static_cast<size_t>(f)] = m_frames[static_cast<size_t>(f) * m_channels + c];
        const auto middle = m_scratch.begin() + frames / 2;
        std::nth_element(m_scratch.begin(), middle, m_scratch.end());
        const int baseline = *middle;
        if (c == ssc)
            device.SetSignalMonitorValue(kMonitorInput, MonitorReading(baseline));
        if (factor == 1.0)
            continue;
        for (int f = 0; f < frames; ++f)
        {
            qint16& sample = m_frames[static_cast<size_t>(f) * m_channels + c];
            // Clamped first, then rounded half away from zero without a library call: this runs per sample.
            const double value = std::clamp(baseline + (sample - baseline) * factor, -32768.0, 32767.0);
            sample = static_cast<qint16>(value + (value < 0 ? -0.5 : 0.5));
        }
    }
}

// Samples of a DSP below version 688 are 12 bits standing in the word's upper bits (shifted left by 3);
// the low three bits are not part of the value (the legacy firmware form leaves them 0).
QByteArray CZarvoSimRawStream::NextBlock(CZarvoSimPlateDevice& device, bool twelveBits)
{
    const bool trailing = HasTrailingWords(m_channels);
    const int samples = trailing ? kBlockSamples - kTrailingWords : kBlockSamples;
    while (static_cast<int>(m_carry.size()) < samples)
    {
        const int frames = (samples - static_cast<int>(m_carry.size()) + m_channels - 1) / m_channels;
        m_frames.assign(static_cast<size_t>(frames) * static_cast<size_t>(m_channels), 0);
        if (m_sourceReady)
        {
            m_source->Fill(m_frames.data(), frames);
            ApplyDetectors(device, frames);
        }
        m_carry.insert(m_carry.end(), m_frames.begin(), m_frames.end());
    }
    QByteArray block(kBlockBytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(block.data());
    auto put = [&](int index, quint16 value)
    {
        out[2 * index] = static_cast<unsigned char>(value);
        out[2 * index + 1] = static_cast<unsigned char>(value >> 8);
    };
    for (int i = 0; i < samples; ++i)
    {
        quint16 value = static_cast<quint16>(m_carry[static_cast<size_t>(i)]);
        if (twelveBits)
        {
            const int sample = m_carry[static_cast<size_t>(i)];
            const int code = std::clamp(m_twelveBitSource ? sample : sample / 8, 0, 4095);
            value = static_cast<quint16>((code << 3) | (device.IsLegacyFirmware() ? 0 : 0x5));
        }
        put(i, value);
    }
    m_carry.erase(m_carry.begin(), m_carry.begin() + samples);
    if (trailing)
    {
        // The instrument's status words: block number (low, high), frames in the block and a mark.
        const qint64 number = m_blocksDue;
        put(samples, static_cast<quint16>(number & 0xFFFF));
        put(samples + 1, static_cast<quint16>((number >> 16) & 0xFFFF));
        put(samples + 2, static_cast<quint16>(samples / m_channels));
        put(samples + 3, kTrailerMark);
    }
    return block;
}

// The block faults strike every kFaultBlockEvery-th block of an acquisition, while armed.
void CZarvoSimRawStream::Deliver(CZarvoSimPlateDevice& device, const QByteArray& block)
{
    const bool struck = m_blocksDue % kFaultBlockEvery == kFaultBlockEvery - 1;
    if (!struck || !device.ConsumeFault(EZarvoSimFault::DroppedBlock))
        device.QueueBulkIn(block);
    if (struck && device.ConsumeFault(EZarvoSimFault::DoubledBlock))
        device.QueueBulkIn(block);
    ++m_blocksDue;
    ++m_blocksQueued;
}

void CZarvoSimRawStream::Service(CZarvoSimPlateDevice& device, qint64 nowMs)
{
    if (!device.IsAcquisitionRunning())
    {
        m_ceilingMs = -1.0;
        if (m_running)
            NotePlayed(device, false);
        m_running = false;
        return;
    }
    if (m_restart || !m_running)
    {
        if (!m_restart)
            m_startMs = nowMs;
        Begin(device);
    }
    if (device.IsLegacyFirmware() || m_channels <= 0 || m_rate <= 0 || !m_followTimeScale)
        m_ceilingMs = -1.0; // data comes on request, or none: nothing for the clock to wait for
    if (device.IsLegacyFirmware())
    {
        // Each data request arms one transfer; the instrument's FIFO bounds what waits unread.
        while (m_armed > 0 && m_channels > 0 && device.BulkInQueued() < qint64(kMaxQueuedBlocks) * kBlockBytes)
        {
            --m_armed;
            Deliver(device, NextBlock(device, true));
        }
        return;
    }
    if (m_channels <= 0 || m_rate <= 0)
        return;
    const qint64 bytesPerSecond = static_cast<qint64>(m_rate) * m_channels * 2;
    qint64 due = 0;
    if (m_followTimeScale)
    {
        m_streamMs += static_cast<double>(std::max<qint64>(nowMs - m_lastMs, 0)) * ZarvoClock::TimeScale();
        m_lastMs = std::max(nowMs, m_lastMs);
        due = static_cast<qint64>(m_streamMs * static_cast<double>(bytesPerSecond) / 1000.0 / kBlockBytes);
    }
    else
    {
        due = std::max<qint64>(nowMs - m_startMs, 0) * bytesPerSecond / 1000 / kBlockBytes;
    }
    const bool twelveBits = device.Config().versionWords[0] < 688;
    qint64 made = 0;
    while (m_blocksDue < due)
    {
        if (++made > kMaxBlocksPerService || device.BulkInQueued() >= qint64(kMaxQueuedBlocks) * kBlockBytes)
        {
            if (m_followTimeScale && m_holdsClock)
                break; // the clock waits at the ceiling until the host has room for the block
            if (m_followTimeScale)
            {
                // Scaled time waits for the host: the stream's time goes back to the blocks it made.
                m_streamMs = static_cast<double>(m_blocksDue) * kBlockBytes * 1000.0 / static_cast<double>(bytesPerSecond);
                break;
            }
            m_overruns += due - m_blocksDue;
            m_blocksDue = due;
            break;
        }
        Deliver(device, NextBlock(device, twelveBits));
    }
    if (m_followTimeScale)
    {
        // At the clock's last reading the stream stood at m_streamMs: the clock may go on until the block
        // after the ones made is due.
        const double blockMs = kBlockBytes * 1000.0 / static_cast<double>(bytesPerSecond);
        m_ceilingMs = static_cast<double>(m_lastMs) * ZarvoClock::TimeScale() +
                      (static_cast<double>(m_blocksDue) + 1.0) * blockMs - m_streamMs;
    }
}
