#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"

#include "legacy/events/ZarvoLegacyForms.h"

#include <cstring>

namespace ZarvoLegacy
{
int CZarvoInstrumentDriver::CopyText(const char* text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 1;
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(size))
    {
        buffer[0] = '\0';
        return 1;
    }
    std::memcpy(buffer, text, length + 1);
    return 0;
}

CZarvoInstrumentDriver::SettingsForm CZarvoInstrumentDriverDetached::Form()
{
    SettingsForm form = FormOfBuild();
    if (CZarvoLegacyClasses::Current().Traits().simulatedGainIgnoresIndex)
        form.gainIndex = 1;
    return form;
}

CZarvoInstrumentDriverDetached::CZarvoInstrumentDriverDetached()
    : m_pRunDriver(std::make_unique<CZarvoRunDriverDetached>()),
      m_pLoadDriver(std::make_unique<CZarvoLoadDriverDetached>())
{
}

CZarvoInstrumentDriverDetached::~CZarvoInstrumentDriverDetached() = default;

CZarvoLoadDriver* CZarvoInstrumentDriverDetached::GetLoadDriver()
{
    return m_pLoadDriver.get();
}

void CZarvoInstrumentDriverDetached::ReleaseDrivers()
{
    m_pRunDriver.reset();
    m_pLoadDriver.reset();
}

// The loader first: its link (the base transport) always opens, then the run driver's recording.
int CZarvoInstrumentDriverDetached::Connect()
{
    if (m_pLoadDriver && m_pLoadDriver->Connect() != 0)
        return 1;
    return m_pRunDriver ? m_pRunDriver->Connect() : 1;
}

int CZarvoInstrumentDriverDetached::Disconnect()
{
    if (m_pLoadDriver)
        m_pLoadDriver->Disconnect();
    return m_pRunDriver ? m_pRunDriver->Disconnect() : 1;
}

int CZarvoInstrumentDriverDetached::Initialize()
{
    if (!m_pRunDriver)
    {
        m_pRunDriver = std::make_unique<CZarvoRunDriverDetached>();
        m_pRunDriver->EnableRAWDataFileSelection(m_bFileSelectionEnabled);
    }
    if (!m_pLoadDriver)
        m_pLoadDriver = std::make_unique<CZarvoLoadDriverDetached>();
    m_pLoadDriver->Initialize();
    return m_pRunDriver->Initialize();
}

int CZarvoInstrumentDriverDetached::Shutdown()
{
    if (m_pLoadDriver)
        m_pLoadDriver->Shutdown();
    return m_pRunDriver ? m_pRunDriver->Shutdown() : 1;
}

void CZarvoInstrumentDriverDetached::EnableRAWDataFileSelection(bool enable)
{
    m_bFileSelectionEnabled = enable;
    if (m_pRunDriver)
        m_pRunDriver->EnableRAWDataFileSelection(enable);
}
} // namespace ZarvoLegacy
