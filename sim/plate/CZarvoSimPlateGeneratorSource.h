// Synthetic samples for the simulated plate instrument: generated cells of the demo populations, new ones for
// every acquisition and whenever a stretch is used up.
#pragma once

#include "sim/plate/IZarvoSimPlateSampleSource.h"

#include <vector>

class CZarvoSimPlateGeneratorSource : public IZarvoSimPlateSampleSource
{
public:
    explicit CZarvoSimPlateGeneratorSource(int pulses = 400, quint64 seed = 1);

    bool Start(int channels, int rate, QString* error) override;
    void Fill(qint16* samples, int frames) override;
    int Channels() const { return m_channels; }
    // Frames of the stretch being played.
    size_t FrameCount() const
    {
        return m_channels > 0 ? m_samples.size() / static_cast<size_t>(m_channels) : 0;
    }
    // Stretches generated so far; stretch n is drawn from the seed and n alone.
    quint64 Stretches() const { return m_stretches; }

private:
    bool Generate(QString* error);

    int m_pulses;
    quint64 m_seed;
    int m_channels = 0;
    int m_rate = 0;
    quint64 m_stretches = 0;
    std::vector<qint16> m_samples;
    size_t m_next = 0;
};
