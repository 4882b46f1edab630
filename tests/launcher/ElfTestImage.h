// A small ELF image with a section table, for the version reader's tests and benchmarks.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace ElfTestImage
{
// An ELF file (64- or 32-bit, little- or big-endian) of a null section, the section names and, unless
// empty, a ".zarvo_verinfo" section holding the text.
inline QByteArray make(const QByteArray& text, bool is64 = true, bool bigEndian = false)
{
    const int headerSize = is64 ? 64 : 52;
    const int entrySize = is64 ? 64 : 40;
    const QByteArray names = QByteArray("\0.shstrtab\0.zarvo_verinfo\0", 26);
    const int sections = text.isEmpty() ? 2 : 3;
    QByteArray image(headerSize, '\0');
    const qint64 namesOffset = image.size();
    image += names;
    const qint64 textOffset = image.size();
    image += text;
    while (image.size() % 8)
        image += '\0';
    const qint64 tableOffset = image.size();
    image += QByteArray(sections * entrySize, '\0');

    auto put = [&](qint64 at, quint64 value, int width)
    {
        for (int i = 0; i < width; ++i)
        {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            image[qsizetype(at + i)] = char((value >> shift) & 0xFF);
        }
    };
    std::memcpy(image.data(), "\x7f" "ELF", 4);
    image[4] = char(is64 ? 2 : 1);
    image[5] = char(bigEndian ? 2 : 1);
    image[6] = 1;
    put(16, 2, 2);  // executable
    put(18, 62, 2); // machine
    put(20, 1, 4);
    put(is64 ? 0x28 : 0x20, quint64(tableOffset), is64 ? 8 : 4);
    put(is64 ? 0x34 : 0x28, quint64(headerSize), 2);
    put(is64 ? 0x3A : 0x2E, quint64(entrySize), 2);
    put(is64 ? 0x3C : 0x30, quint64(sections), 2);
    put(is64 ? 0x3E : 0x32, 1, 2);

    auto section = [&](int index, quint32 name, quint32 type, qint64 offset, qint64 size)
    {
        const qint64 at = tableOffset + qint64(index) * entrySize;
        put(at, name, 4);
        put(at + 4, type, 4);
        put(at + (is64 ? 0x18 : 0x10), quint64(offset), is64 ? 8 : 4);
        put(at + (is64 ? 0x20 : 0x14), quint64(size), is64 ? 8 : 4);
    };
    section(1, 1, 3, namesOffset, names.size());
    if (!text.isEmpty())
        section(2, 11, 1, textOffset, text.size());
    return image;
}
} // namespace ElfTestImage
