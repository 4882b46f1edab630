#include "sim/card/CZarvoSimGeneratorSource.h"

#include "files/ZarvoRawFormat.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

// The generator models a 16-bit converter; the card converts to 12 bits, so every sample is divided by
// 8 and held within 0..4095, as the card's own converter would clip it.

namespace
{
// Seeds of successive stretches, far apart whatever the base seed.
quint64 StretchSeed(quint64 seed, quint64 stretch)
{
    quint64 x = seed + 0x9E3779B97F4A7C15ull * (stretch + 1);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

bool CZarvoSimGeneratorSource::Generate(int pulses, quint64 seed, QString* error)
{
    m_pulses = pulses;
    m_seed = seed;
    m_stretches = 0;
    m_played = false;
    m_samples.clear();
    return MakeStretch(error);
}

void CZarvoSimGeneratorSource::Rewind()
{
    if (m_stretches != 1)
    {
        m_stretches = 0;
        m_samples.clear();
        MakeStretch(nullptr);
    }
    m_played = false;
    m_next = 0;
}

// The first acquisition plays the first stretch; every later one starts a stretch of its own.
void CZarvoSimGeneratorSource::BeginAcquisition()
{
    if (m_played)
    {
        std::vector<int16_t> last;
        last.swap(m_samples);
        if (!MakeStretch(nullptr))
            m_samples.swap(last);
    }
    m_next = 0;
    m_played = true;
}

bool CZarvoSimGeneratorSource::MakeStretch(QString* error)
{
    ZarvoRawGenerator::Options options;
    options.channels = kChannels;
    options.rate = 40000;
    options.pulses = m_pulses;
    options.seed = StretchSeed(m_seed, m_stretches++);
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    ZarvoRawGenerator::Recording recording;
    if (!ZarvoRawGenerator::Generate(options, device, recording, error))
        return false;
    device.close();
    const ZarvoRawFormat::Layout layout =
        ZarvoRawFormat::InspectLayout(bytes.left(ZarvoRawFormat::kHeaderSize), bytes.size(), kChannels);
    if (layout.kind != ZarvoRawFormat::Kind::Recording || layout.dataOffset > bytes.size())
    {
        if (error)
            *error = layout.error.isEmpty() ? QStringLiteral("The generated recording has no samples.")
                                            : layout.error;
        return false;
    }
    const qint64 frames = (bytes.size() - layout.dataOffset) / (2 * kChannels);
    if (frames < 1)
    {
        if (error)
            *error = QStringLiteral("The generated recording has no samples.");
        return false;
    }
    m_samples.resize(static_cast<size_t>(frames * kChannels));
    const char* data = bytes.constData() + layout.dataOffset;
    for (size_t i = 0; i < m_samples.size(); ++i)
    {
        const int raw = qFromLittleEndian<qint16>(data + 2 * i);
        m_samples[i] = static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(raw / 8.0)), 0, 4095));
    }
    m_next = 0;
    return true;
}

// A stretch used up is followed by a new one; should the generator fail, the last stretch plays again.
void CZarvoSimGeneratorSource::Fill(int16_t* samples, uint32_t frames)
{
    m_played = true;
    if (m_samples.empty())
    {
        std::fill(samples, samples + static_cast<size_t>(frames) * kChannels, int16_t(0));
        return;
    }
    size_t remaining = static_cast<size_t>(frames) * kChannels;
    while (remaining > 0)
    {
        if (m_next >= m_samples.size())
        {
            std::vector<int16_t> last;
            last.swap(m_samples);
            if (!MakeStretch(nullptr))
                m_samples.swap(last);
            m_next = 0;
        }
        const size_t chunk = std::min(remaining, m_samples.size() - m_next);
        std::copy_n(m_samples.data() + m_next, chunk, samples);
        samples += chunk;
        remaining -= chunk;
        m_next += chunk;
    }
}
