/*
 * Loads the SuperClean step table once the base Create has succeeded; if that fails, the steps are
 * left unset and 1 is returned.
 */
#include "CZarvoSuperCleanProtocol.h"

#include "ZarvoCleanStepTables.h"

CZarvoSuperCleanProtocol::CZarvoSuperCleanProtocol()
    : CZarvoProtocol(QStringLiteral("Super Clean Protocol"), QStringLiteral("1.0"))
{
}

int CZarvoSuperCleanProtocol::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCleanStepTables::Steps(ZarvoCleanStepTables::SuperClean);
    return 0;
}
