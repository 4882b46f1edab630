#include "sim/plate/CZarvoSimRawStream.h"

#include "platform/ZarvoClock.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimPlateGeneratorSource.h"

#include <algorithm>

namespace
{
constexpr quint16 kSetAcquisitionParameters = 18;
constexpr quint16 kStopAcquisition = 20;
constexpr int kTrailingWords = 4;
// A clock that jumps far ahead makes at most this many blocks at once (the rest are overruns anyway).
constexpr qint64 kMaxBlocksPerService = 2 * CZarvoSimRawStream::kMaxQueuedBlocks;
} // namespace

CZarvoSimRawStream::CZarvoSimRawStream(IZarvoSimPlateSampleSource* source) : m_source(source) {}

CZarvoSimRawStream::~CZarvoSimRawStream() = default;

void CZarvoSimRawStream::SetSource(IZarvoSimPlateSampleSource* source)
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
bool CZarvoSimRawStream::HandleCommand(CZarvoSimPlateDevice&, quint16 code, const QByteArray&, QByteArray&)
{
    if (code == kSetAcquisitionParameters)
    {
        m_restart = true;
        m_startMs = ZarvoClock::MonotonicMs();
    }
    else if (code == kStopAcquisition)
    {
        m_running = false;
    }
    return false;
}

void CZarvoSimRawStream::Begin(CZarvoSimPlateDevice& device)
{
    const CZarvoSimPlateDevice::AcquisitionParameters parameters = device.Acquisition();
    const ZarvoSimPlateConfig& config = device.Config();
    m_channels = ChannelsForMask(parameters.channelMask, config.settings.instrumentType,
                                 static_cast<int>(config.versionWords[0]));
    m_rate = static_cast<int>(std::min<quint32>(parameters.rate, 1000000));
    m_blocksDue = 0;
    m_blocksQueued = 0;
    m_overruns = 0;
    m_carry.clear();
    m_sourceError.clear();
    if (!m_source)
    {
        if (!m_ownSource)
            m_ownSource = std::make_unique<CZarvoSimPlateGeneratorSource>();
        m_source = m_ownSource.get();
    }
    m_sourceReady = m_source->Start(m_channels, m_rate, &m_sourceError);
    if (!m_sourceReady)
        device.AddLog({ZarvoSimLogEntry::Refused, 0, 0, ("sample source: " + m_sourceError).toLatin1()});
    // Whatever the host had not read belongs to the previous acquisition.
    device.ClearBulkIn();
    m_running = true;
    m_restart = false;
}

// Samples of a DSP below version 688 are 12 bits standing in the word's upper bits (shifted left by 3);
// the low three bits are not part of the value.
QByteArray CZarvoSimRawStream::NextBlock(bool twelveBits)
{
    const bool trailing = HasTrailingWords(m_channels);
    const int samples = trailing ? kBlockSamples - kTrailingWords : kBlockSamples;
    while (static_cast<int>(m_carry.size()) < samples)
    {
        const int frames = (samples - static_cast<int>(m_carry.size()) + m_channels - 1) / m_channels;
        m_frames.assign(static_cast<size_t>(frames) * static_cast<size_t>(m_channels), 0);
        if (m_sourceReady)
            m_source->Fill(m_frames.data(), frames);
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
            const int code = std::clamp(static_cast<int>(m_carry[static_cast<size_t>(i)]) / 8, 0, 4095);
            value = static_cast<quint16>((code << 3) | 0x5);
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

void CZarvoSimRawStream::Service(CZarvoSimPlateDevice& device, qint64 nowMs)
{
    if (!device.IsAcquisitionRunning())
    {
        m_running = false;
        return;
    }
    if (m_restart || !m_running)
    {
        if (!m_restart)
            m_startMs = nowMs;
        Begin(device);
    }
    if (m_channels <= 0 || m_rate <= 0)
        return;
    const qint64 bytesPerSecond = static_cast<qint64>(m_rate) * m_channels * 2;
    const qint64 due = std::max<qint64>(nowMs - m_startMs, 0) * bytesPerSecond / 1000 / kBlockBytes;
    const bool twelveBits = device.Config().versionWords[0] < 688;
    qint64 made = 0;
    while (m_blocksDue < due)
    {
        if (++made > kMaxBlocksPerService || device.BulkInQueued() >= qint64(kMaxQueuedBlocks) * kBlockBytes)
        {
            m_overruns += due - m_blocksDue;
            m_blocksDue = due;
            break;
        }
        device.QueueBulkIn(NextBlock(twelveBits));
        ++m_blocksDue;
        ++m_blocksQueued;
    }
}
