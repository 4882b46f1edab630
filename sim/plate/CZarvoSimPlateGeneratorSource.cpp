#include "sim/plate/CZarvoSimPlateGeneratorSource.h"

#include "files/ZarvoRawFormat.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QBuffer>

#include <algorithm>

CZarvoSimPlateGeneratorSource::CZarvoSimPlateGeneratorSource(int pulses, quint64 seed)
    : m_pulses(pulses), m_seed(seed)
{
}

// The generator knows the instruments of 4 to 14 channels at 40,000 and 60,000 samples per second: a
// three-channel instrument gets the four-channel signal without its first (unused) channel, and other
// rates the nearer of the two. The recording is made once per channel count and rate.
bool CZarvoSimPlateGeneratorSource::Start(int channels, int rate, QString* error)
{
    const int generated = channels == 3 ? 4 : channels;
    const int generatorRate = rate >= 50000 ? 60000 : 40000;
    if (channels == m_channels && generatorRate == m_rate && !m_samples.empty())
        return true;
    m_samples.clear();
    m_channels = 0;
    m_next = 0;

    ZarvoRawGenerator::Options options;
    options.channels = generated;
    options.rate = generatorRate;
    options.pulses = m_pulses;
    options.seed = m_seed;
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
    m_channels = channels;
    m_rate = generatorRate;
    return true;
}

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
        const size_t n = std::min(wanted - done, m_samples.size() - m_next);
        std::copy_n(m_samples.begin() + static_cast<std::ptrdiff_t>(m_next), n, samples + done);
        done += n;
        m_next = (m_next + n) % m_samples.size();
    }
}
