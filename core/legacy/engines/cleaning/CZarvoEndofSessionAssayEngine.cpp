/*
 * Sets up an engine whose only work is one cleaning protocol: it answers a fixed name and an empty
 * extension name, and after the base's set-up starts a log file if none is named yet.
 */
#include "legacy/engines/cleaning/CZarvoEndofSessionAssayEngine.h"

#include "legacy/engines/cleaning/CZarvoEndofSessionCleaningProtocol.h"

#include <new>

namespace ZarvoLegacy
{
int CZarvoEndofSessionAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    const int result = CZarvoAssayEngine::Initialize(driver);
    if (GetLogFileName().empty())
        ResetLogFile();
    return result;
}

int CZarvoEndofSessionAssayEngine::GetName(std::string& name) const
{
    name = "End of Session Cleaning";
    return 0;
}

int CZarvoEndofSessionAssayEngine::GetExtName(std::string& name) const
{
    name.clear();
    return 0;
}

int CZarvoEndofSessionAssayEngine::PrepareProtocols()
{
    auto* protocol = new (std::nothrow) CZarvoEndofSessionCleaningProtocol;
    // The one failure reported here; what Create answers is not looked at.
    if (!protocol)
        return 1;
    protocol->Create(this);
    m_Protocols.push_back(protocol);
    return 0;
}
} // namespace ZarvoLegacy
