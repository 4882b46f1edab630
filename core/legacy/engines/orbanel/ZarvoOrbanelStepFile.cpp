/*
 * Decodes a 16-byte file into four ints byte by byte, so the result does not depend on the host's
 * byte order.
 */
#include "legacy/engines/orbanel/ZarvoOrbanelStepFile.h"

#include <QFile>

#include <cstdint>

namespace ZarvoLegacy
{
int ReadOrbanelStepFile(const std::string& path, int values[4])
{
    for (int i = 0; i < 4; ++i)
        values[i] = -1;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    unsigned char bytes[16];
    if (file.read(reinterpret_cast<char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return 1;
    // Widened to unsigned before the shift, since a top byte of 0x80 or more would overflow a
    // signed int; FE FF FF FF gives -2.
    for (int i = 0; i < 4; ++i)
        values[i] = static_cast<int>(static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                                     static_cast<uint32_t>(bytes[4 * i + 2]) << 16 |
                                     static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
    return 0;
}
} // namespace ZarvoLegacy
