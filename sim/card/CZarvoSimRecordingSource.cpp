#include "sim/card/CZarvoSimRecordingSource.h"

#include <algorithm>

bool CZarvoSimRecordingSource::Open(const QString& path, int channels, QString* error)
{
    if (!m_reader.Open(path, channels, 30000))
    {
        if (error)
            *error = m_reader.ErrorString();
        return false;
    }
    if (m_reader.ChannelCount() != channels || m_reader.FrameCount() < 1)
    {
        if (error)
            *error =
                QStringLiteral("The recording has %1 channels and %2 frames; the card samples %3 channels.")
                    .arg(m_reader.ChannelCount())
                    .arg(m_reader.FrameCount())
                    .arg(channels);
        m_reader.Close();
        return false;
    }
    return true;
}

// A recording that fails to read on mid-way (the file changed under us) gives silence rather than
// stale samples.
void CZarvoSimRecordingSource::Fill(int16_t* samples, uint32_t frames)
{
    const int channels = std::max(1, m_reader.ChannelCount());
    uint32_t done = 0;
    bool rewound = false;
    while (done < frames)
    {
        const qint64 got = m_reader.ReadFrames(m_block, frames - done);
        if (got > 0)
        {
            std::copy_n(m_block.data(), static_cast<size_t>(got) * channels,
                        samples + static_cast<size_t>(done) * channels);
            done += static_cast<uint32_t>(got);
            rewound = false;
            continue;
        }
        if (got < 0 || rewound || !m_reader.Rewind())
            break;
        rewound = true;
    }
    std::fill(samples + static_cast<size_t>(done) * channels,
              samples + static_cast<size_t>(frames) * channels, int16_t(0));
}
