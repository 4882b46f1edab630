#include "protocols/CZarvoBackFlushProtocol.h"

#include "protocols/ZarvoBuiltInSteps.h"
#include "runner/ZarvoProtocolNames.h"

CZarvoBackFlushProtocol::CZarvoBackFlushProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kBackFlush, QStringLiteral("1.3"))
{
}

CZarvoBackFlushProtocol::~CZarvoBackFlushProtocol() = default;

// Runs on the run driver alone; an engine without an instrument still gets its steps.
int CZarvoBackFlushProtocol::Create(IZarvoProtocolHost* host)
{
    if (!TakeEngineObjects(host))
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoBuiltInSteps::BackFlush();
    return 0;
}
