/*
 * Presents the single-tube instrument by forwarding connection and lifecycle calls to one run
 * driver that it owns. Firmware version and settings memory bypass that driver's methods and go
 * directly to the Tivan hardware functions. The serial number is cut out of the settings image
 * when the base class supplies none. Integer results are 0 for success and nonzero for failure.
 */
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"

#include "drivers/tube/CZarvoRunDriverTivan.h"
#include "drivers/tube/ZarvoTivanHardware.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const char kInstrumentName[] = "Zarvo Tivan";
// The length byte at 477 is followed by characters at 478 to 489, so 478 + 12 = 490 bytes are the
// least that cover the whole field.
constexpr int kSerialLengthOffset = 477;
constexpr int kSerialOffset = 478;
constexpr int kSerialMaxLength = 12;
constexpr long kMinimumImageForSerial = 490;
} // namespace

CZarvoInstrumentDriverTivan::CZarvoInstrumentDriverTivan()
    : m_pRunDriver(std::make_unique<CZarvoRunDriverTivan>())
{
}

// Takes ownership of the given driver. A null pointer is replaced by the standard driver, so
// either constructor leaves one in place.
CZarvoInstrumentDriverTivan::CZarvoInstrumentDriverTivan(std::unique_ptr<CZarvoRunDriverTivan> run)
    : m_pRunDriver(run ? std::move(run) : std::make_unique<CZarvoRunDriverTivan>())
{
}

// Defined here, where CZarvoRunDriverTivan is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
CZarvoInstrumentDriverTivan::~CZarvoInstrumentDriverTivan() = default;

// The name is written only when it fits with its terminator; a buffer of 10 or 11 characters would
// otherwise be overrun.
void CZarvoInstrumentDriverTivan::GetInstrumentName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    // The array size counts the terminator: 11 characters need a buffer of 12, and a smaller one
    // receives an empty string.
    if (size < static_cast<int>(sizeof(kInstrumentName)))
    {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, kInstrumentName, sizeof(kInstrumentName));
}

int CZarvoInstrumentDriverTivan::GetFirmwareVersion(char* buffer, int size)
{
    if (!m_pRunDriver || !buffer || size <= 0 || !TivanIsCardPresent())
        return 1;
    const unsigned char version = TivanGetFirmwareVersion();
    char text[16];
    // The high four bits are the major number and the low four the minor, both printed in decimal:
    // 0x1C gives "V 1.12".
    const int length = std::snprintf(text, sizeof(text), "V %d.%d", version >> 4, version & 0x0F);
    // The terminator needs one character more than the length; on refusal the buffer is not
    // written.
    if (length < 0 || length + 1 > size)
        return 1;
    std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
    return 0;
}

// The serial number field holds at most 12 characters; a larger length byte must not reach into the
// CRC or past the image.
int CZarvoInstrumentDriverTivan::GetSerialNumber(QString& serial)
{
    // A serial number from the base class takes precedence, and the settings memory is then not
    // read.
    CZarvoInstrumentDriver::GetSerialNumber(serial);
    if (!serial.isEmpty())
        return 0;
    char image[512];
    long length = 0;
    const int result = RetrieveNextPersistentSettingsPacket(image, sizeof(image), length);
    if (result != 0)
        return result;
    serial.clear();
    if (length < kMinimumImageForSerial)
        return 1;
    // Read as unsigned first: where char is signed, 0xFF would be -1 and pass under the cap of 12
    // as a negative count.
    const int count =
        std::min(static_cast<int>(static_cast<unsigned char>(image[kSerialLengthOffset])), kSerialMaxLength);
    serial = QString::fromLatin1(image + kSerialOffset, count);
    return 0;
}

bool CZarvoInstrumentDriverTivan::CanConnect()
{
    return m_pRunDriver && m_pRunDriver->CanConnect();
}

int CZarvoInstrumentDriverTivan::Connect()
{
    return m_pRunDriver ? m_pRunDriver->Connect() : 1;
}

int CZarvoInstrumentDriverTivan::Disconnect()
{
    return m_pRunDriver ? m_pRunDriver->Disconnect() : 1;
}

int CZarvoInstrumentDriverTivan::Initialize()
{
    // The run driver refuses this with 1 until Connect has succeeded.
    return m_pRunDriver ? m_pRunDriver->Initialize() : 1;
}

int CZarvoInstrumentDriverTivan::Shutdown()
{
    return m_pRunDriver ? m_pRunDriver->Shutdown() : 1;
}

CZarvoRunDriver* CZarvoInstrumentDriverTivan::GetRunDriver()
{
    // The pointer stays owned by this object: callers must not delete it or use it after this
    // object is gone.
    return m_pRunDriver.get();
}

int CZarvoInstrumentDriverTivan::RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length)
{
    // Set before the checks, so length is filled in even when the call fails; only the return
    // value tells whether the buffer holds an image.
    length = kTivanSettingsSize;
    if (!m_pRunDriver || !buffer || size < kTivanSettingsSize)
        return 1;
    return TivanRetrievePersistentSettings(reinterpret_cast<unsigned char*>(buffer)) ? 0 : 1;
}

// The image is sealed with its CRC on the way: a copy is stored, the caller's packet stays as given.
int CZarvoInstrumentDriverTivan::SendNextPersistentSettingsPacket(const char* packet, long size)
{
    // A longer packet is accepted, but only its first kTivanSettingsSize bytes are stored.
    if (!m_pRunDriver || !packet || size < kTivanSettingsSize)
        return 1;
    unsigned char image[kTivanSettingsSize];
    std::memcpy(image, packet, sizeof(image));
    return TivanStorePersistentSettings(image) ? 0 : 1;
}
