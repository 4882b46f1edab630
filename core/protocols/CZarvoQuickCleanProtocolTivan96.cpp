#include "protocols/CZarvoQuickCleanProtocolTivan96.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "protocols/ZarvoBuiltInSteps.h"
#include "worklist/CZarvoWorklist.h"

namespace
{
const CZarvoTrayPositioning::Form kForm = {
    14,
    &CZarvoWorklist::GetQuickCleanWell,
    &CZarvoAssayEngine::CallQuickCleanWellSelection,
    &CZarvoAssayEngine::CallStartQuickClean,
    &CZarvoAssayEngine::CallQuickCleanComplete,
    "QuickClean protocol aborted",
    "*** STATUS: Perform quick clean using well %c%d.",
    "*** STATUS: Perform quick clean using tube T%d.",
    "Quick Clean Completed",
};
} // namespace

CZarvoQuickCleanProtocolTivan96::CZarvoQuickCleanProtocolTivan96() : CZarvoTrayPositioning(kForm)
{
    RegisterXMLEventHandler(QStringLiteral("AssayQuickClean"),
                            [this](const QString& name, const QXmlStreamAttributes& attributes)
                            { return HandleAssayQuickClean(name, attributes); });
    RegisterXMLEventHandler(QStringLiteral("AssayQuickCleanComplete"),
                            [this](const QString& name, const QXmlStreamAttributes& attributes)
                            { return HandleAssayQuickCleanComplete(name, attributes); });
}

CZarvoQuickCleanProtocolTivan96::~CZarvoQuickCleanProtocolTivan96() = default;

int CZarvoQuickCleanProtocolTivan96::Create(IZarvoProtocolHost* host)
{
    if (!TakeEngineObjects(host))
        return 1;
    m_pLoadDriver = m_pInstrumentDriver ? m_pInstrumentDriver->GetLoadDriver() : nullptr;
    ResetPositioning(false);
    m_vecSteps = ZarvoBuiltInSteps::QuickCleanTivan96();
    return 0;
}

int CZarvoQuickCleanProtocolTivan96::OnStart()
{
    ForgetCompletionReport();
    return CZarvoQuickCleanProtocol::OnStart();
}

CZarvoTrayPositioning::Context CZarvoQuickCleanProtocolTivan96::PositioningContext()
{
    return Context{this, m_pEngine, m_pProtocolEngine, m_pLoadDriver,
                   [this]
                   {
                       m_nNextStepIndex = 1;
                       NextStep();
                   }};
}

// After a pump reset the pump-filling steps are skipped: step 1 is followed by the first waste cycle
// (step 4) or, without it, by the cleaning (step 6).
int CZarvoQuickCleanProtocolTivan96::OnService()
{
    const int result = CZarvoProtocol::OnService();
    if (result != 0)
    {
        ReinitializeProtocolState();
        return result;
    }
    if (m_nNextStepIndex == 0)
        return GetAndLoadWell(PositioningContext());
    if (m_bPumpReset && m_nNextStepIndex == 2)
        m_nNextStepIndex = m_bWasteWithoutPumpReset ? 4 : 6;
    return OnServiceXML();
}

int CZarvoQuickCleanProtocolTivan96::OnComplete()
{
    ReportCompletion(this, m_pEngine, nullptr);
    return 0;
}

// The three flags are the host's and outlive the run.
void CZarvoQuickCleanProtocolTivan96::ReinitializeProtocolState()
{
    CZarvoQuickCleanProtocol::ReinitializeProtocolState();
    ResetPositioning(true);
}

int CZarvoQuickCleanProtocolTivan96::HandleAssayQuickClean(const QString& name, const QXmlStreamAttributes&)
{
    if (name != QLatin1String("AssayQuickClean"))
        return 6;
    CallHostStart(this, m_pEngine);
    QString description;
    GetStepDescription(description);
    if (description.isEmpty())
        m_bForcedNextStep = true;
    return 0;
}

int CZarvoQuickCleanProtocolTivan96::HandleAssayQuickCleanComplete(const QString& name,
                                                                   const QXmlStreamAttributes&)
{
    if (name != QLatin1String("AssayQuickCleanComplete"))
        return 6;
    ReportCompletion(this, m_pEngine, nullptr);
    return 0;
}
