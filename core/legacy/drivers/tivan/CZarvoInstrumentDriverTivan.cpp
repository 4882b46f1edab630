/*
 * Presents the single-tube instrument to the library by turning card reads into a name, a version
 * text and a serial number. The version and settings calls need the run driver to exist and return
 * 1 once it has been released, though the data itself comes from the card's static interface. The
 * serial number is read through the settings packet call and then cut out of the block.
 */
#include "legacy/drivers/tivan/CZarvoInstrumentDriverTivan.h"

#include "legacy/drivers/tivan/CZarvoTivanDaq.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ZarvoLegacy
{
namespace
{
// Touched on the host's thread only.
CZarvoInstrumentDriverTivan* g_pCurrent = nullptr;
} // namespace

CZarvoInstrumentDriverTivan::CZarvoInstrumentDriverTivan()
    : m_pRunDriver(std::make_unique<CZarvoRunDriverTivan>())
{
    g_pCurrent = this;
}

CZarvoInstrumentDriverTivan::~CZarvoInstrumentDriverTivan()
{
    // A later instance may have taken over as current, and destroying an older one must not clear
    // it.
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

CZarvoInstrumentDriverTivan* CZarvoInstrumentDriverTivan::Current()
{
    return g_pCurrent;
}

int CZarvoInstrumentDriverTivan::GetInstrumentName(char* text, int size)
{
    if (text && size > 0)
        std::memset(text, 0, static_cast<size_t>(size));
    return CopyText("Zarvo Tivan", text, size);
}

int CZarvoInstrumentDriverTivan::GetFirmwareVersion(char* text, int size)
{
    if (!m_pRunDriver)
        return 1;
    unsigned char version = 0;
    if (const int r = CZarvoTivanDaq::GetFirmwareVersionByte(version))
        return r;
    char formatted[16];
    // The high nibble is the major number and the low one the minor: 0x23 gives "V 2.3".
    std::snprintf(formatted, sizeof formatted, "V %d.%d", (version >> 4) & 15, version & 15);
    return CopyText(formatted, text, size);
}

int CZarvoInstrumentDriverTivan::RetrieveNextPersistentSettingsPacket(void* buffer, int size, int& count)
{
    if (!m_pRunDriver)
        return 1;
    return CZarvoTivanDaq::ReadSettingsMemory(static_cast<unsigned char*>(buffer), size, count);
}

int CZarvoInstrumentDriverTivan::SendNextPersistentSettingsPacket(const void* data, int size)
{
    if (!m_pRunDriver)
        return 1;
    return CZarvoTivanDaq::WriteSettingsMemory(static_cast<const unsigned char*>(data), size);
}

// The length byte is the memory's: it is held to the block, so a damaged length reads no further.
int CZarvoInstrumentDriverTivan::SerialFromBlock(const unsigned char* block, int count, std::string& serial)
{
    serial.clear();
    if (!block || count < kSerialBlockSize)
        return 1;
    // The text starts at 478, right after the length byte. A full 512-byte block leaves room for
    // 34 characters, so a stored length of 200 is cut to 34; at the 490-byte minimum the limit is
    // 12.
    const int length = std::min<int>(block[kSerialLengthAt], count - (kSerialLengthAt + 1));
    serial.assign(reinterpret_cast<const char*>(block) + kSerialLengthAt + 1, static_cast<size_t>(length));
    return 0;
}

int CZarvoInstrumentDriverTivan::GetSerialNumber(std::string& serial)
{
    unsigned char block[kSettingsSize] = {};
    int count = 0;
    // A failed read returns its code with serial untouched, whereas a short block empties it.
    if (const int r = RetrieveNextPersistentSettingsPacket(block, kSettingsSize, count))
        return r;
    return SerialFromBlock(block, count, serial);
}
} // namespace ZarvoLegacy
