#include "protocols/CZarvoQuickCleanProtocol.h"

#include "protocols/ZarvoBuiltInSteps.h"

CZarvoQuickCleanProtocol::CZarvoQuickCleanProtocol() = default;

CZarvoQuickCleanProtocol::~CZarvoQuickCleanProtocol() = default;

int CZarvoQuickCleanProtocol::GetProtocolName(QString& name)
{
    name = QStringLiteral("Quick Clean Protocol");
    return 0;
}

int CZarvoQuickCleanProtocol::GetProtocolVersion(QString& version)
{
    version = QStringLiteral("1.3");
    return 0;
}

// Runs on the run driver alone; an engine without an instrument still gets its steps.
int CZarvoQuickCleanProtocol::Create(IZarvoProtocolHost* host)
{
    if (!TakeEngineObjects(host))
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoBuiltInSteps::QuickClean();
    return 0;
}
