#include "protocols/CZarvoQuickCleanProtocol.h"

#include "protocols/ZarvoBuiltInSteps.h"
#include "runner/ZarvoProtocolNames.h"

CZarvoQuickCleanProtocol::CZarvoQuickCleanProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kQuickClean, QStringLiteral("1.3"))
{
}

CZarvoQuickCleanProtocol::~CZarvoQuickCleanProtocol() = default;

// Runs on the run driver alone; an engine without an instrument still gets its steps.
int CZarvoQuickCleanProtocol::Create(IZarvoProtocolHost* host)
{
    if (!TakeEngineObjects(host))
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoBuiltInSteps::QuickClean();
    return 0;
}
