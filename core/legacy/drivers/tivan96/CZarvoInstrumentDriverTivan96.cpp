/*
 * Joins a run driver and a loader, both created in the constructor and owned until destruction,
 * into one instrument. Connect, Disconnect, Initialize and Shutdown go to the run driver first and
 * reach the loader only when that returns 0. The firmware revision and the settings block come
 * through the run driver, so neither can be read before Connect has opened its link.
 */
#include "legacy/drivers/tivan96/CZarvoInstrumentDriverTivan96.h"

#include "legacy/events/ZarvoLegacyForms.h"

#include <algorithm>
#include <cstdio>

namespace ZarvoLegacy
{
namespace
{
// The byte at 477 holds the length of the text that starts right after it, at 478.
constexpr int kSerialLengthOffset = 477;
constexpr int kSerialOffset = 478;
// A shorter block is refused: 490 bytes leave at least 12 for the serial text.
constexpr int kSerialBlockMinimum = 490;
} // namespace

CZarvoInstrumentDriverTivan96::CZarvoInstrumentDriverTivan96()
    : m_pRunDriver(std::make_unique<CZarvoRunDriverTivan96>()), m_pLoadDriver(std::make_unique<CZarvoLoadDriverKemwa>())
{
}

CZarvoInstrumentDriverTivan96::~CZarvoInstrumentDriverTivan96()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (state.trayInstrument == this)
        state.trayInstrument = nullptr;
}

int CZarvoInstrumentDriverTivan96::GetFirmwareVersion(char* text, int size)
{
    // The 2003 build never reads it.
    if (!m_pRunDriver || !CZarvoLegacyClasses::Current().Traits().plateFirmwareVersion)
        return 1;
    // 0 stands for a failed port read as well as a zero byte, and both end in result 2.
    const int revision = m_pRunDriver->GetFirmwareRevision();
    if (revision <= 0)
        return 2;
    // High four bits are the major number, low four the minor: 0x23 gives "V 2.3".
    char version[16];
    std::snprintf(version, sizeof version, "V %d.%d", (revision >> 4) & 15, revision & 15);
    return CopyText(version, text, size);
}

int CZarvoInstrumentDriverTivan96::GetSerialNumber(std::string& serial)
{
    unsigned char block[kSettingsSize] = {};
    int count = 0;
    if (const int result = RetrieveNextPersistentSettingsPacket(block, kSettingsSize, count); result != 0)
        return result;
    // Cleared before the length check, so a short block returns 1 with an empty serial, while a
    // failed read leaves the caller's string as it was.
    serial.clear();
    if (count < kSerialBlockMinimum)
        return 1;
    // The length byte comes from the instrument: the serial stays inside the block.
    const int length = std::min<int>(block[kSerialLengthOffset], kSettingsSize - kSerialOffset);
    // The text has no terminator to rely on, so the length is passed. At most 512 - 478 = 34 bytes
    // are taken: a length byte of 200 becomes 34.
    serial.assign(reinterpret_cast<const char*>(block + kSerialOffset), static_cast<size_t>(length));
    return 0;
}

int CZarvoInstrumentDriverTivan96::RetrieveNextPersistentSettingsPacket(void* buffer, int size, int& count)
{
    if (!m_pRunDriver)
        return 1;
    return m_pRunDriver->GetPersistentSettings(buffer, size, count);
}

// The run driver goes first (its error at once), then the loader.
bool CZarvoInstrumentDriverTivan96::CanConnect()
{
    if (m_pRunDriver && !m_pRunDriver->CanConnect())
        return false;
    return m_pLoadDriver && m_pLoadDriver->CanConnect();
}

int CZarvoInstrumentDriverTivan96::Connect()
{
    if (!m_pRunDriver)
        return 1;
    if (const int result = m_pRunDriver->Connect(); result != 0)
        return result;
    return m_pLoadDriver ? m_pLoadDriver->Connect() : 1;
}

int CZarvoInstrumentDriverTivan96::Disconnect()
{
    if (!m_pRunDriver)
        return 1;
    if (const int result = m_pRunDriver->Disconnect(); result != 0)
        return result;
    return m_pLoadDriver ? m_pLoadDriver->Disconnect() : 1;
}

int CZarvoInstrumentDriverTivan96::Initialize()
{
    if (!m_pRunDriver)
        return 1;
    if (const int result = m_pRunDriver->Initialize(); result != 0)
        return result;
    return m_pLoadDriver ? m_pLoadDriver->Initialize() : 1;
}

int CZarvoInstrumentDriverTivan96::Shutdown()
{
    if (!m_pRunDriver)
        return 1;
    if (const int result = m_pRunDriver->Shutdown(); result != 0)
        return result;
    return m_pLoadDriver ? m_pLoadDriver->Shutdown() : 1;
}
} // namespace ZarvoLegacy
