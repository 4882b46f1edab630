#include "sim/plate/CZarvoSimPlateGeneratorSource.h"

#include "files/ZarvoRawFormat.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QBuffer>

#include <algorithm>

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

CZarvoSimPlateGeneratorSource::CZarvoSimPlateGeneratorSource(int pulses, quint64 seed)
    : m_pulses(pulses), m_seed(seed)
{
}

// The generator knows the instruments of 4 to 14 channels at 40,000 and 60,000 samples per second: a
// three-channel instrument gets the four-channel signal without its first (unused) channel, and other
// rates the nearer of the two. Every acquisition starts a new stretch of cells, as a new sample would bring;
// the sequence of stretches depends on the seed alone, so runs repeat.
bool CZarvoSimPlateGeneratorSource::Start(int channels, int rate, QString* error)
{
    m_channels = channels;
    m_rate = rate >= 50000 ? 60000 : 40000;
    if (Generate(error))
        return true;
    m_channels = 0;
    return false;
}

bool CZarvoSimPlateGeneratorSource::Generate(QString* error)
{
    const int channels = m_channels;
    const int generated = channels == 3 ? 4 : channels;
    m_samples.clear();
    m_next = 0;

    ZarvoRawGenerator::Options options;
    options.channels = generated;
    options.rate = m_rate;
    options.pulses = m_pulses;
    options.seed = StretchSeed(m_seed, m_stretches++);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ZarvoRawGenerator::Recording recording;
    if (!ZarvoRawGenerator::Generate(options, buffer, recording, error))
        return false;
    buffer.close();
    const ZarvoRawFormat::Layout layout =
        ZarvoRawFormat::InspectLayout(bytes.left(ZarvoRawFormat::kHeaderSize), bytes.size(), generated);
    if (layout.kind != ZarvoRawFormat::Kind::Recording)
    {
        if (error)
            *error = layout.error;
        return false;
    }
    const qint64 frames = (bytes.size() - layout.dataOffset) / (2 * generated);
    const int skip = generated - channels;
    m_samples.reserve(static_cast<size_t>(frames * channels));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData() + layout.dataOffset);
    for (qint64 f = 0; f < frames; ++f)
        for (int c = skip; c < generated; ++c)
        {
            const qint64 at = 2 * (f * generated + c);
            m_samples.push_back(static_cast<qint16>(data[at] | (data[at + 1] << 8)));
        }
    if (m_samples.empty())
    {
        if (error)
            *error = QStringLiteral("The generator gave no samples");
        return false;
    }
    return true;
}

// A stretch used up is followed by a new one; should the generator fail, the last stretch plays again.
void CZarvoSimPlateGeneratorSource::Fill(qint16* samples, int frames)
{
    const size_t wanted =
        static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(std::max(m_channels, 0));
    if (m_samples.empty())
    {
        std::fill(samples, samples + wanted, qint16(0));
        return;
    }
    size_t done = 0;
    while (done < wanted)
    {
        if (m_next >= m_samples.size())
        {
            std::vector<qint16> last;
            last.swap(m_samples);
            if (!Generate(nullptr))
            {
                m_samples.swap(last);
                m_next = 0;
            }
        }
        const size_t n = std::min(wanted - done, m_samples.size() - m_next);
        std::copy_n(m_samples.begin() + static_cast<std::ptrdiff_t>(m_next), n, samples + done);
        done += n;
        m_next += n;
    }
}
