#include "protocols/CZarvoBackFlushProtocolTivan96.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "protocols/ZarvoBuiltInSteps.h"
#include "worklist/CZarvoWorklist.h"

namespace
{
const CZarvoTrayPositioning::Form kForm = {
    11,
    &CZarvoWorklist::GetBackflushWell,
    &CZarvoAssayEngine::CallBackFlushWellSelection,
    &CZarvoAssayEngine::CallStartBackflush,
    &CZarvoAssayEngine::CallBackflushComplete,
    "BackFlush protocol aborted",
    "*** STATUS: Perform backflush using well %c%d.",
    "*** STATUS: Perform backflush using tube T%d.",
    "Backflush Completed",
};
const char kCompleteText[] = "BackFlush protocol complete";
} // namespace

CZarvoBackFlushProtocolTivan96::CZarvoBackFlushProtocolTivan96() : CZarvoTrayPositioning(kForm)
{
    RegisterXMLEventHandler(QStringLiteral("AssayBackflush"),
                            [this](const QString& name, const QXmlStreamAttributes& attributes)
                            { return HandleAssayBackflush(name, attributes); });
    RegisterXMLEventHandler(QStringLiteral("AssayBackflushComplete"),
                            [this](const QString& name, const QXmlStreamAttributes& attributes)
                            { return HandleAssayBackflushComplete(name, attributes); });
}

CZarvoBackFlushProtocolTivan96::~CZarvoBackFlushProtocolTivan96() = default;

// The steps are interpreted by OnService after the positioning, so XML stays off here.
int CZarvoBackFlushProtocolTivan96::Create(IZarvoProtocolHost* host)
{
    if (!TakeEngineObjects(host))
        return 1;
    m_pLoadDriver = m_pInstrumentDriver ? m_pInstrumentDriver->GetLoadDriver() : nullptr;
    ResetPositioning(false);
    m_vecSteps = ZarvoBuiltInSteps::BackFlushTivan96();
    return 0;
}

int CZarvoBackFlushProtocolTivan96::OnStart()
{
    ForgetCompletionReport();
    return CZarvoBackFlushProtocol::OnStart();
}

CZarvoTrayPositioning::Context CZarvoBackFlushProtocolTivan96::PositioningContext()
{
    return Context{this, m_pEngine, m_pProtocolEngine, m_pLoadDriver,
                   [this]
                   {
                       m_nNextStepIndex = 1;
                       NextStep();
                   }};
}

int CZarvoBackFlushProtocolTivan96::OnService()
{
    const int result = CZarvoProtocol::OnService();
    if (result != 0)
    {
        ReinitializeProtocolState();
        return result;
    }
    if (m_nNextStepIndex == 0)
        return GetAndLoadWell(PositioningContext());
    return OnServiceXML();
}

// Only an abort ends the run with this protocol's own end signal: a normal end brings the base's signal
// with the last step's description, so the host sees one end either way.
int CZarvoBackFlushProtocolTivan96::OnAbort()
{
    m_bAborting = true;
    const int result = CZarvoBackFlushProtocol::OnAbort();
    m_bAborting = false;
    return result;
}

int CZarvoBackFlushProtocolTivan96::OnComplete()
{
    ReportCompletion(this, m_pEngine, m_bAborting ? kCompleteText : nullptr);
    return 0;
}

void CZarvoBackFlushProtocolTivan96::ReinitializeProtocolState()
{
    CZarvoBackFlushProtocol::ReinitializeProtocolState();
    ResetPositioning(true);
}

int CZarvoBackFlushProtocolTivan96::HandleAssayBackflush(const QString& name, const QXmlStreamAttributes&)
{
    if (name != QLatin1String("AssayBackflush"))
        return 6;
    CallHostStart(this, m_pEngine);
    emit StartProtocol(GetProtocolName(), this);
    QString description;
    GetStepDescription(description);
    if (description.isEmpty())
        m_bForcedNextStep = true;
    return 0;
}

int CZarvoBackFlushProtocolTivan96::HandleAssayBackflushComplete(const QString& name,
                                                                 const QXmlStreamAttributes&)
{
    if (name != QLatin1String("AssayBackflushComplete"))
        return 6;
    ReportCompletion(this, m_pEngine, kCompleteText);
    return 0;
}
