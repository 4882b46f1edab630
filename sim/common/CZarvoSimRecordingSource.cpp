#include "sim/common/CZarvoSimRecordingSource.h"

#include <algorithm>

bool CZarvoSimRecordingSource::Open(const QString& path, QString* error, int headerlessChannels,
                                    int headerlessRate)
{
    m_started = false;
    m_channels = 0;
    m_played = 0;
    m_open = m_reader.Open(path, headerlessChannels, headerlessRate);
    if (!m_open && error)
        *error = m_reader.ErrorString();
    return m_open;
}

// A recording plays at the instrument's rate whatever rate it was made at. Its channel count must be the
// instrument's, except that a three-channel instrument plays a four-channel recording without its first
// (unused) channel. The first acquisition starts at the recording's first sample; each later one goes on
// where the last stopped, so that every sample brings cells of its own.
bool CZarvoSimRecordingSource::Start(int channels, int, QString* error)
{
    const int recorded = RecordedChannels();
    if (!m_open || !(recorded == channels || (channels == 3 && recorded == 4)) || m_reader.FrameCount() <= 0)
    {
        if (error)
            *error = m_open ? QStringLiteral("The recording has %1 channels, the instrument %2")
                                  .arg(recorded)
                                  .arg(channels)
                            : QStringLiteral("No recording is open");
        m_channels = 0;
        return false;
    }
    const bool sameLayout = m_started && m_channels == channels && !m_replay;
    m_channels = channels;
    m_skip = recorded - channels;
    if (sameLayout)
        return true;
    m_started = true;
    // A replayed acquisition starts again at the recording's frame 0: the count goes on from the next loop.
    if (const qint64 length = m_reader.FrameCount(); length > 0 && m_played % length != 0)
        m_played += length - m_played % length;
    return m_reader.Rewind();
}

// At its end the recording starts again; a read that fails (the file changed under us) gives silence
// rather than stale samples, and so does a recording that has nothing right after it started again.
void CZarvoSimRecordingSource::Fill(qint16* samples, int frames)
{
    const int recorded = m_channels + m_skip;
    int done = 0;
    bool rewound = false;
    while (done < frames && m_channels > 0)
    {
        const qint64 got = m_reader.ReadFrames(m_block, frames - done);
        if (got == 0 && m_replay)
        {
            // Played once: the recording's quiet end goes on, as a sample tube run dry gives the baseline.
            HoldTail(samples, done, frames);
            return;
        }
        if (got <= 0)
        {
            if (got < 0 || rewound || !m_reader.Rewind())
                break;
            rewound = true;
            continue;
        }
        rewound = false;
        m_played += got;
        for (qint64 f = 0; f < got; ++f)
            std::copy_n(m_block.data() + f * recorded + m_skip, m_channels,
                        samples + (done + f) * m_channels);
        done += static_cast<int>(got);
    }
    KeepTail(samples, done);
    std::fill(samples + static_cast<qint64>(done) * std::max(m_channels, 0),
              samples + static_cast<qint64>(frames) * std::max(m_channels, 0), qint16(0));
}

void CZarvoSimRecordingSource::KeepTail(const qint16* samples, int frames)
{
    if (!m_replay || m_channels <= 0 || frames <= 0)
        return;
    const int kept = std::min(frames, kTailFrames);
    m_tail.assign(samples + static_cast<qint64>(frames - kept) * m_channels, samples + static_cast<qint64>(frames) * m_channels);
}

void CZarvoSimRecordingSource::HoldTail(qint16* samples, int done, int frames)
{
    KeepTail(samples, done);
    const qint64 tailFrames = m_channels > 0 ? static_cast<qint64>(m_tail.size()) / m_channels : 0;
    for (int f = done; f < frames; ++f)
    {
        qint16* frame = samples + static_cast<qint64>(f) * m_channels;
        if (tailFrames > 0)
            std::copy_n(m_tail.data() + ((f - done) % tailFrames) * m_channels, m_channels, frame);
        else
            std::fill_n(frame, m_channels, qint16(0));
    }
}
