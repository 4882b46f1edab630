#include "CZarvoTestBuildSamplingProtocol.h"

#include "engine/CZarvoAssayEngine.h"

#include <QCoreApplication>

CZarvoTestBuildSamplingProtocol::CZarvoTestBuildSamplingProtocol()
    : CZarvoProtocol(QStringLiteral("Sampling Protocol"))
{
    const struct
    {
        const char* description;
        long ms;
        const char* xml;
    } steps[] = {
        {"Acquire", 1000, R"(<Step><RawDataRate freq="40000" useMax="no"/><DataAcq state="Start"/></Step>)"},
        {"Stop", 10, R"(<Step><DataAcq state="Stop"/></Step>)"},
    };
    for (const auto& s : steps)
    {
        ProtocolStep step;
        step.nStepNumber = static_cast<int>(m_vecSteps.size()) + 1;
        step.strDescription = QString::fromLatin1(s.description);
        step.lnTimeAllocated = s.ms;
        step.strXML = QString::fromLatin1(s.xml);
        m_vecSteps.push_back(step);
    }
    UseXML(true);
}

int CZarvoTestBuildSamplingProtocol::OnComplete()
{
    if (m_pEngine)
        if (ZarvoSamplingRunCompleteCallback done = m_pEngine->CallSamplingRunComplete())
            done(CZarvoAssayEngine::GetHostContext());
    // The interface has no call that only leaves RunQtMsgLoop, so the test host's loop ends here.
    QCoreApplication::exit(0);
    return CZarvoProtocol::OnComplete();
}
