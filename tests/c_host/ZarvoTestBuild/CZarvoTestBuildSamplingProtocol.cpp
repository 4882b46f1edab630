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
        bool forced;
    } steps[] = {
#ifdef ZARVO_TEST_BUILD_BLUE
        // As the blue builds sample: the baseline from raw data first, then events at 20 kHz until the operator
        // goes on.
        {"Setting Thresholds...", 30000, "<Step><RawDataRate freq='20000' /><RawDataColl state='Start' /></Step>", false},
        {"Thresholds Set", 100, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>", false},
        {"Acquiring...", 120000, "<Step><DataAcq state='Start' /></Step>", true},
#else
        {"Acquire", 1000, R"(<Step><RawDataRate freq="40000" useMax="no"/><DataAcq state="Start"/></Step>)", false},
#endif
        {"Stop", 10, R"(<Step><DataAcq state="Stop"/></Step>)", false},
    };
    for (const auto& s : steps)
    {
        ProtocolStep step;
        step.nStepNumber = static_cast<int>(m_vecSteps.size()) + 1;
        step.strDescription = QString::fromLatin1(s.description);
        step.lnTimeAllocated = s.ms;
        step.bAllowForcedNextStep = s.forced;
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
