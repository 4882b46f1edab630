#include "sim/rawgen/CZarvoRawCellStream.h"

#include <algorithm>
#include <limits>

// A stretch is a recording of the generator with noise 0, drawn from its own seed: its cells over a baseline
// of that seed. The noise and the baseline come from one short recording without cells (the floor, drawn
// from the base seed and looped): each sample is the floor's plus the stretch's excursion above its
// baseline. Noise costs most of a recording's making, so each stretch costs little, and the baseline does
// not jump from stretch to stretch as recordings of different seeds would.

namespace
{
bool Frames(const ZarvoRawGenerator::Options& options, std::vector<qint16>& frames, std::vector<int>& baselines,
            QString* error)
{
    ZarvoRawGenerator::Recording recording;
    if (!ZarvoRawGenerator::GenerateFrames(options, frames, recording, error))
        return false;
    if (frames.empty())
    {
        if (error)
            *error = QStringLiteral("The generator gave no samples");
        return false;
    }
    baselines = recording.baselines;
    return true;
}
} // namespace

quint64 CZarvoRawCellStream::StretchSeed(quint64 seed, quint64 stretch)
{
    quint64 x = seed + 0x9E3779B97F4A7C15ull * (stretch + 1);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool CZarvoRawCellStream::Start(const ZarvoRawGenerator::Options& options, QString* error)
{
    m_options = options;
    m_channels = 0;
    m_stretches = 0;
    m_floorFrame = 0;
    m_cells.clear();
    ZarvoRawGenerator::Options floor = options;
    floor.pulses = 0;
    if (!Frames(floor, m_floor, m_baselines, error))
        return false;
    m_options.noise = 0.0;
    m_channels = options.channels;
    if (MakeStretch(error))
        return true;
    m_channels = 0;
    return false;
}

bool CZarvoRawCellStream::MakeStretch(QString* error)
{
    ZarvoRawGenerator::Options options = m_options;
    options.seed = StretchSeed(m_options.seed, m_stretches++);
    std::vector<qint16> cells;
    std::vector<int> baselines;
    if (!Frames(options, cells, baselines, error))
        return false;
    m_cells.swap(cells);
    m_cellBaselines.swap(baselines);
    m_next = 0;
    return true;
}

qint64 CZarvoRawCellStream::StretchFrames() const
{
    return m_channels > 0 ? static_cast<qint64>(m_cells.size()) / m_channels : 0;
}

void CZarvoRawCellStream::NextStretch()
{
    if (m_channels > 0)
        m_next = m_cells.size();
}

// Should the generator fail on a new stretch, the last one plays again.
void CZarvoRawCellStream::Fill(qint16* samples, qint64 frames)
{
    if (m_channels <= 0 || m_cells.empty() || m_floor.empty())
    {
        std::fill(samples, samples + std::max<qint64>(frames, 0) * std::max(m_channels, 0), qint16(0));
        return;
    }
    const qint64 floorFrames = static_cast<qint64>(m_floor.size()) / m_channels;
    const size_t channels = static_cast<size_t>(m_channels);
    for (qint64 f = 0; f < frames; ++f)
    {
        if (m_next >= m_cells.size() && !MakeStretch(nullptr))
            m_next = 0;
        const qint16* cell = m_cells.data() + m_next;
        const qint16* floor = m_floor.data() + static_cast<size_t>(m_floorFrame) * channels;
        qint16* out = samples + static_cast<size_t>(f) * channels;
        for (size_t c = 0; c < channels; ++c)
        {
            const int value = floor[c] + cell[c] - m_cellBaselines[c];
            out[c] = static_cast<qint16>(std::clamp<int>(value, std::numeric_limits<qint16>::min(),
                                                         std::numeric_limits<qint16>::max()));
        }
        m_next += channels;
        m_floorFrame = (m_floorFrame + 1) % floorFrames;
    }
}
