// ".RAW" recordings: the layout of the header and names, then every frame read block by block, as a
// recording with its header and as a headerless file of four channels.
#include "ZarvoFuzz.h"

#include "files/ZarvoRawFormat.h"

#include <QtEndian>

using namespace ZarvoRawFormat;

void ZarvoFuzzSeeds()
{
    // One recording of each instrument's channel count, a few frames of pulses over the baseline.
    for (int type : {0, 1, 2, 3, 4})
    {
        Header header;
        header.fill(0);
        const int padding = BuildHeader(header, type, 0, 100000, 0);
        if (padding < 0)
            continue;
        QByteArray bytes(header.data(), kHeaderSize);
        bytes.append(QByteArray(padding, '\0'));
        const int channels = ChannelNames(type).size();
        for (int frame = 0; frame < 64; ++frame)
            for (int channel = 0; channel < channels; ++channel)
            {
                char sample[2];
                qToLittleEndian<qint16>(qint16(200 + (frame % 16 == 5 ? 3000 : frame % 3) + channel), sample);
                bytes.append(sample, 2);
            }
        ZarvoFuzz::WriteSeed(QStringLiteral("type%1.RAW").arg(type), bytes);
    }
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    const QString path = ZarvoFuzz::InputFile(data, size, QStringLiteral(".RAW"));
    InspectLayout(QByteArray(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, kHeaderSize))),
                  qint64(size), 4);
    for (int headerless : {0, 4})
    {
        CRawReader reader;
        if (!reader.Open(path, headerless, 100000))
            continue;
        std::vector<qint16> samples;
        for (int pass = 0; pass < 2; ++pass)
        {
            // Every block holds at least one frame, so the reads end within the file's frames.
            while (reader.ReadFrames(samples, 1000) > 0)
            {
            }
            reader.Rewind();
        }
    }
}
