#include "sim/card/CZarvoSimGeneratorSource.h"

#include <algorithm>
#include <cmath>

// The generator models a 16-bit converter; the card converts to 12 bits, so every sample is divided by
// 8 and held within 0..4095, as the card's own converter would clip it.

bool CZarvoSimGeneratorSource::Generate(int pulses, quint64 seed, QString* error)
{
    m_options = ZarvoRawGenerator::Options();
    m_options.channels = kChannels;
    m_options.rate = 40000;
    m_options.pulses = pulses;
    m_options.seed = seed;
    m_played = false;
    return m_stream.Start(m_options, error);
}

void CZarvoSimGeneratorSource::Rewind()
{
    if (m_stream.Stretches() != 1 || m_played)
        m_stream.Start(m_options, nullptr);
    m_played = false;
}

// The first acquisition plays the first stretch; every later one starts a stretch of its own.
void CZarvoSimGeneratorSource::BeginAcquisition()
{
    if (m_played)
        m_stream.NextStretch();
    m_played = true;
}

void CZarvoSimGeneratorSource::Fill(int16_t* samples, uint32_t frames)
{
    m_played = true;
    m_frames.resize(static_cast<size_t>(frames) * kChannels);
    m_stream.Fill(m_frames.data(), frames);
    for (size_t i = 0; i < m_frames.size(); ++i)
        samples[i] = static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(m_frames[i] / 8.0)), 0, 4095));
}
