#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"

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

CZarvoInstrumentDriverDetached::CZarvoInstrumentDriverDetached()
    : m_pRunDriver(std::make_unique<CZarvoRunDriverDetached>())
{
}

CZarvoInstrumentDriverDetached::~CZarvoInstrumentDriverDetached() = default;

int CZarvoInstrumentDriverDetached::Connect()
{
    return m_pRunDriver ? m_pRunDriver->Connect() : 1;
}

int CZarvoInstrumentDriverDetached::Disconnect()
{
    return m_pRunDriver ? m_pRunDriver->Disconnect() : 1;
}

int CZarvoInstrumentDriverDetached::Initialize()
{
    if (!m_pRunDriver)
    {
        m_pRunDriver = std::make_unique<CZarvoRunDriverDetached>();
        m_pRunDriver->EnableRAWDataFileSelection(m_bFileSelectionEnabled);
    }
    return m_pRunDriver->Initialize();
}

int CZarvoInstrumentDriverDetached::Shutdown()
{
    return m_pRunDriver ? m_pRunDriver->Shutdown() : 1;
}

void CZarvoInstrumentDriverDetached::EnableRAWDataFileSelection(bool enable)
{
    m_bFileSelectionEnabled = enable;
    if (m_pRunDriver)
        m_pRunDriver->EnableRAWDataFileSelection(enable);
}
} // namespace ZarvoLegacy
