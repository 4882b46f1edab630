/*
 * Loads the Cleaning step table; the sequencer starts this protocol by name in state 27, with T03
 * already loaded.
 */
#include "CZarvoCleaningProtocol.h"

#include "ZarvoCleanStepTables.h"

CZarvoCleaningProtocol::CZarvoCleaningProtocol() : CZarvoProtocol(QStringLiteral("Cleaning Protocol"), QStringLiteral("7.0")) {}

int CZarvoCleaningProtocol::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCleanStepTables::Steps(ZarvoCleanStepTables::Cleaning);
    return 0;
}
