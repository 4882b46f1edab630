// Recorded samples: a ".RAW" recording, played on from acquisition to acquisition and looped at its end.
#pragma once

#include "files/ZarvoRawFormat.h"
#include "sim/common/IZarvoSimSampleSource.h"

#include <vector>

class CZarvoSimRecordingSource : public IZarvoSimSampleSource
{
public:
    // False, with the reason, for a file that cannot be read as a recording. A file without header is read
    // as headerlessChannels channels at headerlessRate (0: refused).
    bool Open(const QString& path, QString* error, int headerlessChannels = 0, int headerlessRate = 0);
    int RecordedChannels() const { return m_open ? m_reader.ChannelCount() : 0; }
    qint64 FrameCount() const { return m_open ? m_reader.FrameCount() : 0; }
    // Each acquisition plays the recording once from its first sample, then holds its quiet end.
    void SetReplayEachAcquisition(bool replay) { m_replay = replay; }
    bool Start(int channels, int rate, QString* error) override;
    void Fill(qint16* samples, int frames) override;
    qint64 FramesPlayed() const override { return m_played; }

private:
    static constexpr int kTailFrames = 256;
    // The last frames played, and the end of a replayed recording made of them.
    void KeepTail(const qint16* samples, int frames);
    void HoldTail(qint16* samples, int done, int frames);

    ZarvoRawFormat::CRawReader m_reader;
    bool m_open = false;
    bool m_started = false;
    bool m_replay = false;
    int m_channels = 0;
    int m_skip = 0;
    qint64 m_played = 0;
    std::vector<qint16> m_block;
    std::vector<qint16> m_tail;
};
