#include "sim/common/CZarvoSimGeneratorSource.h"

#include <algorithm>

CZarvoSimGeneratorSource::CZarvoSimGeneratorSource(int pulses, quint64 seed) : m_pulses(pulses), m_seed(seed) {}

void CZarvoSimGeneratorSource::SetPopulations(const std::vector<ZarvoRawGenerator::Population>& populations)
{
    m_populations = populations;
    m_rewind = true;
}

void CZarvoSimGeneratorSource::SetEventRate(double rate)
{
    m_eventRate = rate;
    m_rewind = true;
}

void CZarvoSimGeneratorSource::SetEarly()
{
    m_early = true;
    SetPopulations(ZarvoRawGenerator::EarlyPlatePopulations());
}

// The generator knows the instruments of 4 to 14 channels at 40,000 and 60,000 samples per second: a
// three-channel instrument gets the four-channel signal without its first (unused) channel, and other
// rates the nearer of the two. Every acquisition starts a new stretch of cells, as a new sample would bring;
// the stretches depend on the seed alone, so runs repeat; a rewound source makes them again from the first.
bool CZarvoSimGeneratorSource::Start(int channels, int rate, QString* error)
{
    // The early instrument's cells come on its four channels at its own rate.
    if (m_early && channels != 4)
    {
        if (error)
            *error = QStringLiteral("The early plate instrument has four channels, not %1").arg(channels);
        return false;
    }
    const int generated = channels == 3 ? 4 : channels;
    const int generatorRate = m_early ? ZarvoRawGenerator::kEarlyRate : rate >= 50000 ? 60000 : 40000;
    const bool sameLayout = m_channels == channels && m_rate == generatorRate && m_stream.Channels() == generated;
    if (sameLayout && !m_rewind)
    {
        m_stream.NextStretch();
        return true;
    }
    m_channels = 0;
    m_rewind = false;
    ZarvoRawGenerator::Options options;
    options.channels = generated;
    options.rate = generatorRate;
    options.pulses = m_pulses;
    if (m_eventRate > 0)
    {
        options.eventRate = m_eventRate;
        // A stretch of at most half a minute: few cells a second would otherwise make one of hours.
        options.pulses = std::clamp(int(m_eventRate * 30), 1, m_pulses);
    }
    options.seed = m_seed;
    options.populations = m_populations;
    options.early = m_early;
    if (!m_stream.Start(options, error))
        return false;
    m_channels = channels;
    m_rate = generatorRate;
    return true;
}

void CZarvoSimGeneratorSource::Fill(qint16* samples, int frames)
{
    const int generated = m_stream.Channels();
    if (m_channels <= 0 || frames <= 0)
    {
        std::fill(samples, samples + std::max(frames, 0) * std::max(m_channels, 0), qint16(0));
        return;
    }
    if (generated == m_channels)
    {
        m_stream.Fill(samples, frames);
        return;
    }
    const int skip = generated - m_channels;
    m_frames.resize(static_cast<size_t>(frames) * static_cast<size_t>(generated));
    m_stream.Fill(m_frames.data(), frames);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < m_channels; ++c)
            samples[f * m_channels + c] = m_frames[static_cast<size_t>(f) * generated + skip + c];
}
