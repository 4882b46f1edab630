/*
 * Puts the tray positioning in front of a generic protocol's XML steps. While the step index is 0,
 * OnService spends its ticks in the positioning; the last positioning phase calls back to set the
 * index and start the steps, and later ticks go to the XML interpreter. The start and complete
 * elements in those steps come back to the handlers registered here, which tell the host.
 * Completion can be reported from several places, but one shared flag lets only the first report
 * of a run through.
 */
#include "protocols/CZarvoTrayProtocol.h"

#include "drivers/CZarvoInstrumentDriver.h"

template <class Generic>
CZarvoTrayProtocol<Generic>::CZarvoTrayProtocol(const Form& form, const Steps& steps)
    : CZarvoTrayPositioning(form), m_Steps(steps)
{
    this->RegisterXMLEventHandler(QString::fromLatin1(steps.startElement),
                                  [this](const QString& name, const QXmlStreamAttributes& attributes)
                                  { return HandleAssayStart(name, attributes); });
    this->RegisterXMLEventHandler(QString::fromLatin1(steps.completeElement),
                                  [this](const QString& name, const QXmlStreamAttributes& attributes)
                                  { return HandleAssayComplete(name, attributes); });
}

// The steps are interpreted by OnService after the positioning, so XML stays off here.
template <class Generic> int CZarvoTrayProtocol<Generic>::Create(IZarvoProtocolHost* host)
{
    if (!this->TakeEngineObjects(host))
        return 1;
    // A missing instrument driver is not refused here: the pointer stays null and the
    // positioning's load phase ends the run with code 1.
    this->m_pLoadDriver = this->m_pInstrumentDriver ? this->m_pInstrumentDriver->GetLoadDriver() : nullptr;
    // This forgets a well or tube chosen earlier, so a choice has to be made after Create and
    // before the first positioning tick.
    ResetPositioning(false);
    this->m_vecSteps = m_Steps.list();
    return 0;
}

template <class Generic> int CZarvoTrayProtocol<Generic>::OnStart()
{
    ForgetCompletionReport();
    return Generic::OnStart();
}

template <class Generic> CZarvoTrayPositioning::Context CZarvoTrayProtocol<Generic>::PositioningContext()
{
    return Context{this, this->m_pEngine, this->m_pProtocolEngine, this->m_pLoadDriver,
                   [this]
                   {
                       // Index 1 takes OnService off its positioning branch; left at 0, the next
                       // tick would position the tray again.
                       this->m_nNextStepIndex = 1;
                       this->NextStep();
                   }};
}

template <class Generic> int CZarvoTrayProtocol<Generic>::OnService()
{
    if (const int result = this->ServiceOrReset())
        return result;
    if (this->m_nNextStepIndex == 0)
        return GetAndLoadWell(PositioningContext());
    BeforeStep();
    return this->OnServiceXML();
}

// Only an abort ends the run with this protocol's own end signal: a normal end brings the base's signal
// with the last step's description, so the host sees one end either way.
template <class Generic> int CZarvoTrayProtocol<Generic>::OnAbort()
{
    m_bAborting = true;
    const int result = Generic::OnAbort();
    m_bAborting = false;
    return result;
}

template <class Generic> int CZarvoTrayProtocol<Generic>::OnComplete()
{
    // A null text leaves out only the end signal; the status text and the complete call-back still
    // go out.
    ReportCompletion(this, this->m_pEngine, m_bAborting ? m_Steps.endText : nullptr);
    return 0;
}

template <class Generic> void CZarvoTrayProtocol<Generic>::ReinitializeProtocolState()
{
    Generic::ReinitializeProtocolState();
    ResetPositioning(true);
}

template <class Generic>
int CZarvoTrayProtocol<Generic>::HandleAssayStart(const QString& name, const QXmlStreamAttributes&)
{
    if (name != QLatin1String(m_Steps.startElement))
        return 6;
    CallHostStart(this, this->m_pEngine);
    if (m_Steps.startSignalled)
        emit this->StartProtocol(this->GetProtocolName(), this);
    QString description;
    this->GetStepDescription(description);
    if (description.isEmpty())
        this->m_bForcedNextStep = true;
    return 0;
}

template <class Generic>
int CZarvoTrayProtocol<Generic>::HandleAssayComplete(const QString& name, const QXmlStreamAttributes&)
{
    if (name != QLatin1String(m_Steps.completeElement))
        return 6;
    // An OnComplete that follows in the same run finds the flag set and reports nothing more.
    ReportCompletion(this, this->m_pEngine, m_Steps.endText);
    return 0;
}

// The member templates are defined in this source file, so another generic protocol needs its own
// line here and a matching extern line in the header, or it will not link.
template class CZarvoTrayProtocol<CZarvoBackFlushProtocol>;
template class CZarvoTrayProtocol<CZarvoQuickCleanProtocol>;
