/*
 * Forwards each instrument call to a tray driver and a run driver, both owned here, and adds
 * little beyond order and null checks. Connect, Initialize and Shutdown reach the tray first, and
 * the code they return is the run driver's once the tray step is past. The run driver can be null
 * until Initialize fills the gap; until then calls that need it report 1 or false.
 */
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"

#include "drivers/playback/CZarvoLoadDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"

#include <cstring>

namespace
{
// Copies text when it fits with its terminator; otherwise an empty text, if there is room for one.
void CopyText(char* buffer, int size, const char* text, int minimumSize)
{
    if (!buffer || size <= 0)
        return;
    // The terminator counts: "Detached" needs 9 bytes, so a size of 8 yields an empty text, not a
    // cut one.
    if (size >= minimumSize && static_cast<size_t>(size) > std::strlen(text))
        std::strcpy(buffer, text);
    else
        buffer[0] = '\0';
}
} // namespace

// Both drivers exist from the start, so that Connect before Initialize has something to connect.
CZarvoInstrumentDriverDetached::CZarvoInstrumentDriverDetached()
    : m_pLoadDriver(std::make_unique<CZarvoLoadDriverDetached>()),
      m_pRunDriver(std::make_unique<CZarvoRunDriverDetached>())
{
}

// A null run is accepted here; Initialize then creates the default run driver.
CZarvoInstrumentDriverDetached::CZarvoInstrumentDriverDetached(std::unique_ptr<CZarvoRunDriverDetached> run)
    : m_pLoadDriver(std::make_unique<CZarvoLoadDriverDetached>()), m_pRunDriver(std::move(run))
{
}

CZarvoInstrumentDriverDetached::~CZarvoInstrumentDriverDetached() = default;

void CZarvoInstrumentDriverDetached::GetInstrumentName(char* buffer, int size)
{
    CopyText(buffer, size, "Detached", 9);
}

int CZarvoInstrumentDriverDetached::GetFirmwareVersion(char* buffer, int size)
{
    CopyText(buffer, size, "N/A", 4);
    // Size 4 just holds "N/A" and gives 0; size 3 gives 1.
    return size >= 4 ? 0 : 1;
}

bool CZarvoInstrumentDriverDetached::CanConnect()
{
    return m_pRunDriver && m_pRunDriver->CanConnect();
}

int CZarvoInstrumentDriverDetached::Connect()
{
    // A tray that fails ends the call before the run driver can ask the host for a recording.
    if (!m_pLoadDriver || !m_pRunDriver || m_pLoadDriver->Connect() != 0)
        return 1;
    return m_pRunDriver->Connect();
}

int CZarvoInstrumentDriverDetached::Disconnect()
{
    if (m_pLoadDriver)
        m_pLoadDriver->Disconnect();
    return m_pRunDriver ? m_pRunDriver->Disconnect() : 1;
}

int CZarvoInstrumentDriverDetached::Initialize()
{
    // Only a missing driver is created, so a recording chosen in Connect survives.
    if (!m_pLoadDriver)
        m_pLoadDriver = std::make_unique<CZarvoLoadDriverDetached>();
    m_pLoadDriver->Initialize();
    if (!m_pRunDriver)
        m_pRunDriver = std::make_unique<CZarvoRunDriverDetached>();
    return m_pRunDriver->Initialize();
}

int CZarvoInstrumentDriverDetached::Shutdown()
{
    if (m_pLoadDriver)
        m_pLoadDriver->Shutdown();
    return m_pRunDriver ? m_pRunDriver->Shutdown() : 1;
}

CZarvoRunDriver* CZarvoInstrumentDriverDetached::GetRunDriver()
{
    // The caller borrows the pointer; ownership stays here.
    return m_pRunDriver.get();
}

CZarvoLoadDriver* CZarvoInstrumentDriverDetached::GetLoadDriver()
{
    return m_pLoadDriver.get();
}

int CZarvoInstrumentDriverDetached::RetrieveNextPersistentSettingsPacket(char* buffer, long size,
                                                                         long& length)
{
    // Cleared first, so a failure leaves no stale length. No position is kept: each successful
    // call delivers the whole image again.
    length = 0;
    return m_pRunDriver ? m_pRunDriver->GetPersistentSettings(buffer, size, length) : 1;
}
