/*
 * Prepares the backflush protocol by copying its rows from the shared cleaning tables, after the
 * base's Create has succeeded.
 */
#include "CZarvoBackflushOnly.h"

#include "ZarvoCleanStepTables.h"

CZarvoBackflushOnly::CZarvoBackflushOnly() : CZarvoProtocol(QStringLiteral("BackflushOnly Protocol"), QStringLiteral("5.2")) {}

int CZarvoBackflushOnly::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCleanStepTables::Steps(ZarvoCleanStepTables::BackflushOnly);
    return 0;
}
