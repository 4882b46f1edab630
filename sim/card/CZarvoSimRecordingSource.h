// Recorded samples: a ".RAW" recording of four channels, replayed as recorded.
#pragma once

#include "files/ZarvoRawFormat.h"
#include "sim/card/IZarvoSimSampleSource.h"

#include <vector>

class CZarvoSimRecordingSource : public IZarvoSimSampleSource
{
public:
    // False, with the reason in error, for a file that cannot be read or has another channel count.
    bool Open(const QString& path, int channels, QString* error);
    int Channels() const override { return m_reader.ChannelCount(); }
    void Fill(int16_t* samples, uint32_t frames) override;

private:
    ZarvoRawFormat::CRawReader m_reader;
    std::vector<qint16> m_block;
};
