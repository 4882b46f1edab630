#include "sim/plate/CZarvoSimPlateRecordingSource.h"

#include <algorithm>

bool CZarvoSimPlateRecordingSource::Open(const QString& path, QString* error)
{
    m_started = false;
    m_open = m_reader.Open(path);
    if (!m_open && error)
        *error = m_reader.ErrorString();
    return m_open;
}

// A recording plays at the instrument's rate whatever rate it was made at. Its channel count must be the
// instrument's, except that a three-channel instrument plays a four-channel recording without its first
// (unused) channel. The first acquisition starts at the recording's first sample; each later one goes on
// where the last stopped, so that every sample brings cells of its own.
bool CZarvoSimPlateRecordingSource::Start(int channels, int, QString* error)
{
    const int recorded = m_open ? m_reader.ChannelCount() : 0;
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
    const bool sameLayout = m_started && m_channels == channels;
    m_channels = channels;
    m_skip = recorded - channels;
    if (sameLayout)
        return true;
    m_started = true;
    return m_reader.Rewind();
}

void CZarvoSimPlateRecordingSource::Fill(qint16* samples, int frames)
{
    const int recorded = m_channels + m_skip;
    int done = 0;
    int emptyReads = 0;
    while (done < frames && m_channels > 0)
    {
        const qint64 got = m_reader.ReadFrames(m_block, frames - done);
        if (got <= 0)
        {
            // At the end (or a read error) the recording starts again; twice nothing means it has nothing.
            if (++emptyReads > 1 || !m_reader.Rewind())
                break;
            continue;
        }
        emptyReads = 0;
        for (qint64 f = 0; f < got; ++f)
            for (int c = 0; c < m_channels; ++c)
                samples[static_cast<qint64>(done + f) * m_channels + c] =
                    m_block[static_cast<size_t>(f * recorded + c + m_skip)];
        done += static_cast<int>(got);
    }
    std::fill(samples + static_cast<qint64>(done) * m_channels,
              samples + static_cast<qint64>(frames) * m_channels, qint16(0));
}
