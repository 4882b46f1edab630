// The legacy DNA-content program's protocol file ("OrbanelProtocol.ZRV"): four step values.
#include "ZarvoFuzz.h"

#include "legacy/engines/orbanel/ZarvoOrbanelStepFile.h"

#include <QtEndian>

// Seeds the reader with four little-endian 32-bit values, 16 bytes in all, among them a negative
// one and the smallest possible, then hands each input to it as a file.
void ZarvoFuzzSeeds()
{
    QByteArray bytes(16, '\0');
    const qint32 values[4] = {1, -2, 10000, INT32_MIN};
    for (int n = 0; n < 4; ++n)
        qToLittleEndian<qint32>(values[n], bytes.data() + 4 * n);
    ZarvoFuzz::WriteSeed(QStringLiteral("OrbanelProtocol.ZRV"), bytes);
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    int values[4] = {};
    ZarvoLegacy::ReadOrbanelStepFile(ZarvoFuzz::InputFile(data, size, QStringLiteral(".ZRV")).toStdString(), values);
}
