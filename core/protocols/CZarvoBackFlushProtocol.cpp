#include "protocols/CZarvoBackFlushProtocol.h"

#include "protocols/ZarvoBuiltInSteps.h"

CZarvoBackFlushProtocol::CZarvoBackFlushProtocol() = default;

CZarvoBackFlushProtocol::~CZarvoBackFlushProtocol() = default;

int CZarvoBackFlushProtocol::GetProtocolName(QString& name)
{
    name = QStringLiteral("Back Flush Protocol");
    return 0;
}

int CZarvoBackFlushProtocol::GetProtocolVersion(QString& version)
{
    version = QStringLiteral("1.3");
    return 0;
}

// Runs on the run driver alone; an engine without an instrument still gets its steps.
int CZarvoBackFlushProtocol::Create(IZarvoProtocolHost* host)
{
    if (!TakeEngineObjects(host))
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoBuiltInSteps::BackFlush();
    return 0;
}
