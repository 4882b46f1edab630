/*
 * Fills a two-step table in the constructor and hands it to the base class through SetSteps. The
 * first step's XML starts raw data collection and acquisition, and the second stops both, so their
 * order matters. On completion the host's callback runs before the base class's own completion.
 */
#include "CZarvoTestEarlyBaselineProtocol.h"

#include "engine/CZarvoAssayEngine.h"

CZarvoTestEarlyBaselineProtocol::CZarvoTestEarlyBaselineProtocol()
    : CZarvoEarlyStepProtocol(QStringLiteral("Baseline Protocol"))
{
    const struct
    {
        const char* description;
        long ms;
        const char* xml;
    } steps[] = {
        {"Collect", 1000,
         R"(<Step><RawDataRate freq="20000"/><RawDataColl state="Start"/><DataAcq state="Start"/></Step>)"},
        {"Baseline", 10, R"(<Step><ComputeBaseline/><RawDataColl state="Stop"/><DataAcq state="Stop"/></Step>)"},
    };
    std::vector<ProtocolStep> table;
    for (const auto& s : steps)
    {
        ProtocolStep step;
        // Numbered from the table's size before the push, so the steps become 1 and 2.
        step.nStepNumber = static_cast<int>(table.size()) + 1;
        step.strDescription = QString::fromLatin1(s.description);
        step.lnTimeAllocated = s.ms;
        step.strXML = QString::fromLatin1(s.xml);
        table.push_back(step);
    }
    SetSteps(std::move(table));
}

int CZarvoTestEarlyBaselineProtocol::OnComplete()
{
    // Without an engine or a registered callback the notification is skipped, and the base class
    // still completes.
    if (m_pEngine)
        if (ZarvoSamplingRunCompleteCallback done = m_pEngine->CallSamplingRunComplete())
            done(CZarvoAssayEngine::GetHostContext());
    return CZarvoEarlyStepProtocol::OnComplete();
}
