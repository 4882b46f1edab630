// Recorded samples for the simulated plate instrument: a ".RAW" recording, played on from acquisition to
// acquisition and looped at its end.
#pragma once

#include "files/ZarvoRawFormat.h"
#include "sim/plate/IZarvoSimPlateSampleSource.h"

#include <vector>

class CZarvoSimPlateRecordingSource : public IZarvoSimPlateSampleSource
{
public:
    // False, with the reason, for a file that cannot be read as a recording.
    bool Open(const QString& path, QString* error);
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
