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
    bool Start(int channels, int rate, QString* error) override;
    void Fill(qint16* samples, int frames) override;

private:
    ZarvoRawFormat::CRawReader m_reader;
    bool m_open = false;
    bool m_started = false;
    int m_channels = 0;
    int m_skip = 0;
    std::vector<qint16> m_block;
};
