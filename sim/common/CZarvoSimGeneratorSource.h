// Synthetic samples: generated cells of the demo populations, new ones for every acquisition and whenever a
// stretch is used up, over one baseline and noise floor.
#pragma once

#include "sim/common/IZarvoSimSampleSource.h"
#include "sim/rawgen/CZarvoRawCellStream.h"

#include <vector>

class CZarvoSimGeneratorSource : public IZarvoSimSampleSource
{
public:
    explicit CZarvoSimGeneratorSource(int pulses = 400, quint64 seed = 1);

    // The cells of the next start; the demo populations until set.
    void SetPopulations(const std::vector<ZarvoRawGenerator::Population>& populations);
    // Cells a second from the next start on; 0 keeps the generator's own rate.
    void SetEventRate(double rate);
    // The early plate instrument's cells: PM3, PM2, PM1 and FSC at 20,000 samples per second in 12-bit
    // counts, with its own populations until others are set.
    void SetEarly();
    bool Start(int channels, int rate, QString* error) override;
    void Fill(qint16* samples, int frames) override;
    // The next acquisition plays the first stretch again, as the first acquisition did.
    void Rewind() { m_rewind = true; }
    int Channels() const { return m_channels; }
    // Frames of a stretch.
    size_t FrameCount() const { return static_cast<size_t>(m_stream.StretchFrames()); }
    // Stretches made for this channel count and rate; stretch n is drawn from the seed and n alone.
    quint64 Stretches() const { return m_stream.Stretches(); }

private:
    int m_pulses;
    quint64 m_seed;
    int m_channels = 0;
    int m_rate = 0;
    bool m_rewind = false;
    bool m_early = false;
    double m_eventRate = 0;
    std::vector<ZarvoRawGenerator::Population> m_populations = ZarvoRawGenerator::DefaultPopulations();
    CZarvoRawCellStream m_stream;
    std::vector<qint16> m_frames;
};
