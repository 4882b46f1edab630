/*
 * Loads the CleanShutdownVimo2 step table for the base class to run and records in the clean
 * history how the run ended.
 */
#include "CZarvoCleanShutdownVimo2Protocol.h"

#include "CZarvoCleanShutdownAssayEngine.h"
#include "ZarvoCleanStepTables.h"

CZarvoCleanShutdownVimo2Protocol::CZarvoCleanShutdownVimo2Protocol() : CZarvoProtocol(QStringLiteral("Clean and Shutdown Protocol"), QStringLiteral("1.3")) {}

int CZarvoCleanShutdownVimo2Protocol::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCleanStepTables::Steps(ZarvoCleanStepTables::CleanShutdownVimo2);
    return 0;
}

int CZarvoCleanShutdownVimo2Protocol::OnComplete()
{
    // With 10 steps, ending at step number 10 writes "Complete" and ending at 6 writes "Aborted".
    // An engine of another class gets no line.
    if (auto* engine = dynamic_cast<CZarvoCleanShutdownAssayEngine*>(m_pEngine))
        engine->AppendHistory(m_nCurrentStepNumber == GetStepCount() ? QStringLiteral("Complete")
                                                                      : QStringLiteral("Aborted"));
    return 0;
}
