/*
 * Loads the CleaningCycle step table; the sequencer starts this protocol by its name in state 5,
 * so both strings must match.
 */
#include "CZarvoCleaningCycleProtocol.h"

#include "ZarvoCleanStepTables.h"

CZarvoCleaningCycleProtocol::CZarvoCleaningCycleProtocol() : CZarvoProtocol(QStringLiteral("Pump Cleaning Cycle Protocol"), QStringLiteral("7.0")) {}

int CZarvoCleaningCycleProtocol::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCleanStepTables::Steps(ZarvoCleanStepTables::CleaningCycle);
    return 0;
}
