/*
 * Loads the CleaningSub step table; the sequencer runs it three times, after loading T14, T15 and
 * T16 in turn.
 */
#include "CZarvoCleaningSubProtocol.h"

#include "ZarvoCleanStepTables.h"

CZarvoCleaningSubProtocol::CZarvoCleaningSubProtocol() : CZarvoProtocol(QStringLiteral("Cleaning sub Protocol"), QStringLiteral("5.2")) {}

int CZarvoCleaningSubProtocol::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCleanStepTables::Steps(ZarvoCleanStepTables::CleaningSub);
    return 0;
}
