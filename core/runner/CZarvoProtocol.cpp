/*
 * Runs a protocol as a numbered list of XML steps, driven by repeated service ticks. Each tick
 * finds out whether the current step is over and, if so, parses the next step's XML, whose
 * elements are dispatched by name to handlers that act on the drivers and the host. The engine
 * objects must be set and OnStart called before a tick can do any work. Handlers, jumps and aborts
 * steer the tick through shared state: the step index, the activity flags and an abort counter.
 */
#include "runner/CZarvoProtocol.h"
#include "runner/ZarvoRawDataWait.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoGeneration.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/ZarvoDriverStatus.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/CZarvoStepReader.h"
#include "runner/IZarvoProtocolHost.h"

#include <algorithm>

namespace
{
// Run-driver status word: any of these bits while the pump runs; the acquisition bit while acquiring.
constexpr long kPumpBusyMask = kStatusBackFlush | kStatusCapillaryRun | kStatusWaste | kStatusReset;
constexpr long kAcquiringBit = kStatusEventDetection;

const QString kAdjustSettings = QStringLiteral("Adjust Settings");

// Attribute numbers are base-10 integers; unreadable text counts as 0.
int toInt(const QString& text)
{
    // The whole text must be a number: "12" gives 12, while "12a", an empty text or a value
    // outside the int range gives 0. Motor speed and data rate therefore refuse 0.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString attribute(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    return attributes.value(name).toString();
}

quint32 msSince(quint32 tick)
{
    // Unsigned difference: stays right across the 32-bit tick count's wrap.
    return ZarvoClock::TickCount() - tick;
}

void resetBufferPool()
{
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
        pool->ResetAllBuffers();
}
} // namespace

CZarvoProtocol::CZarvoProtocol(const QString& name, const QString& version)
    : m_strProtocolName(name), m_strProtocolVersion(version)
{
    m_llStartTime = ZarvoClock::WallSeconds();
    RegisterAllXMLEventHandler();
}

CZarvoProtocol::~CZarvoProtocol() = default;

int CZarvoProtocol::SetServiceInterval(long ms)
{
    if (ms < -1)
        return 6;
    m_lnServiceInterval = ms == -1 ? m_lnDefaultServiceInterval : ms;
    return 0;
}

long CZarvoProtocol::GetServiceInterval()
{
    return m_lnServiceInterval;
}

long CZarvoProtocol::GetDefaultServiceInterval()
{
    return m_lnDefaultServiceInterval;
}

int CZarvoProtocol::GetProtocolName(QString& name)
{
    name = m_strProtocolName;
    return 0;
}

QString CZarvoProtocol::GetProtocolName()
{
    // Through the virtual form, so that the engine finds subclasses that name themselves.
    QString name;
    GetProtocolName(name);
    return name;
}

int CZarvoProtocol::GetProtocolVersion(QString& version)
{
    version = m_strProtocolVersion;
    return 0;
}

// Fails when the host, protocol engine, instrument driver or event detection is missing. The assay
// engine, run driver and load driver may be null even after success, which is why methods that use
// the run driver test it first.
int CZarvoProtocol::Create(IZarvoProtocolHost* host)
{
    if (!host)
        return 1;
    m_pHost = host;
    m_pEngine = host->GetAssayEngine();
    m_pProtocolEngine = host->GetProtocolEngine();
    if (!m_pProtocolEngine)
        return 1;
    m_pInstrumentDriver = host->GetInstrumentDriver();
    if (!m_pInstrumentDriver)
        return 1;
    m_pRunDriver = m_pInstrumentDriver->GetRunDriver();
    m_pLoadDriver = m_pInstrumentDriver->GetLoadDriver();
    m_pEventDetection = host->GetEventDetectionEngine();
    if (!m_pEventDetection)
        return 1;
    return 0;
}

// The built-in fluidics protocols run on whatever the engine has: a missing driver fails the step that
// needs it rather than the creation.
bool CZarvoProtocol::TakeEngineObjects(IZarvoProtocolHost* host)
{
    if (!host)
        return false;
    m_pHost = host;
    m_pEngine = host->GetAssayEngine();
    m_pProtocolEngine = host->GetProtocolEngine();
    m_pInstrumentDriver = host->GetInstrumentDriver();
    m_pRunDriver = m_pInstrumentDriver ? m_pInstrumentDriver->GetRunDriver() : nullptr;
    return true;
}

bool CZarvoProtocol::IsBackFlushTivan96()
{
    return false;
}

int CZarvoProtocol::GetStatus()
{
    return m_nStatus;
}

// Step numbers count from 1 and the vector from 0: number 3 is element 2. Returns null for 0 (no
// step yet) and past the end; the pointer holds only until the step list changes.
const CZarvoProtocol::ProtocolStep* CZarvoProtocol::StepAt(int number) const
{
    if (number < 1 || number > static_cast<int>(m_vecSteps.size()))
        return nullptr;
    return &m_vecSteps[static_cast<size_t>(number - 1)];
}

// While a child protocol runs, the current number is the marker kChildStepNumber and not a place
// in this list, so this and the other step getters pass the question on to the child.
int CZarvoProtocol::GetStepNumber()
{
    if (m_nCurrentStepNumber == kChildStepNumber)
        return m_pChildProtocol ? m_pChildProtocol->GetStepNumber() : 0;
    return m_nCurrentStepNumber;
}

int CZarvoProtocol::GetStepDescription(QString& text)
{
    text.clear();
    if (m_nCurrentStepNumber == 0)
        return 0;
    if (m_nCurrentStepNumber == kChildStepNumber)
        return m_pChildProtocol ? m_pChildProtocol->GetStepDescription(text) : 1;
    const ProtocolStep* step = StepAt(m_nCurrentStepNumber);
    if (!step)
        return 1;
    text = step->strDescription;
    return 0;
}

// Turns negative once the step is overdue: 60000 ms allotted and 61000 ms elapsed leave -1000. A
// step without allotted time reports 0.
long CZarvoProtocol::GetStepTimeRemaining()
{
    if (m_nCurrentStepNumber == kChildStepNumber)
        return m_pChildProtocol ? m_pChildProtocol->GetStepTimeRemaining() : 0;
    const ProtocolStep* step = StepAt(m_nCurrentStepNumber);
    if (!step || step->lnTimeAllocated <= 0)
        return 0;
    // In the protocol's own milliseconds: at a time scale of 100 a 60 s step lasts 600 ms.
    const qint64 elapsed = static_cast<qint64>(msSince(m_ulStepStartTick) * ZarvoClock::TimeScale());
    return static_cast<long>(step->lnTimeAllocated - elapsed);
}

long CZarvoProtocol::GetStepTimeAllocated()
{
    if (m_nCurrentStepNumber == kChildStepNumber)
        return m_pChildProtocol ? m_pChildProtocol->GetStepTimeAllocated() : 0;
    const ProtocolStep* step = StepAt(m_nCurrentStepNumber);
    return step ? step->lnTimeAllocated : 0;
}

bool CZarvoProtocol::AllowForcedNextStep()
{
    if (m_nCurrentStepNumber == kChildStepNumber)
        return m_pChildProtocol && m_pChildProtocol->AllowForcedNextStep();
    const ProtocolStep* step = StepAt(m_nCurrentStepNumber);
    return step && step->bAllowForcedNextStep;
}

// Only sets a request: a later service tick carries it out, or hands it to the child protocol if
// one is running. Handlers use it too, to end their own step without waiting.
int CZarvoProtocol::NextStep()
{
    m_bForcedNextStep = true;
    return 0;
}

// The index counts from 0 here, unlike the step numbers, which count from 1; an index outside the
// list is ignored.
void CZarvoProtocol::ChangeStepDescription(long index, const QString& text)
{
    if (index < 0 || index >= static_cast<long>(m_vecSteps.size()))
        return;
    m_vecSteps[static_cast<size_t>(index)].strDescription = text;
}

// Does not touch the step index: ReinitializeProtocolState puts that back to 0, which OnServiceXML
// takes as the sign to begin. The run count keeps growing over the object's runs, since
// StartChildProtocol decides by it.
int CZarvoProtocol::OnStart()
{
    m_nStatus = ProtocolRunning;
    m_llStartTime = ZarvoClock::WallSeconds();
    m_ulStartTick = ZarvoClock::TickCount();
    ++m_nRunCount;
    m_bMotorRunning = false;
    m_bRawDataCollectionOn = false;
    m_bDataAcquisitionOn = false;
    m_bWaitAfterMotor = false;
    m_nJumpRepeatCounter = -1;
    m_bStartedPump = m_bStartedAcquisition = m_bStartedRawCollection = false;
    return 0;
}

int CZarvoProtocol::OnService()
{
    // A tick in any status but running resets the step position, suspended included, so the caller
    // must not service a suspended protocol it means to resume.
    if (m_nStatus != ProtocolRunning)
    {
        ReinitializeProtocolState();
        return 1;
    }
    ++m_nServiceCount;
    return m_bXMLSteps ? OnServiceXML() : 0;
}

// The class-qualified call runs this class's OnService even when a subclass overrides it, so such
// an override can call here without recursion.
int CZarvoProtocol::ServiceOrReset(bool ready)
{
    int result = CZarvoProtocol::OnService();
    if (result == 0 && !ready)
        result = 1;
    if (result != 0)
        ReinitializeProtocolState();
    return result;
}

// Changes the status only. The step's start tick stays, so time spent suspended counts against the
// time allotted to the step.
int CZarvoProtocol::OnSuspend()
{
    m_nStatus = ProtocolSuspended;
    return 0;
}

int CZarvoProtocol::OnResume()
{
    m_nStatus = ProtocolRunning;
    return 0;
}

int CZarvoProtocol::OnAbort()
{
    // Counted first, so that a step being parsed further up the call stack, for instance below an
    // open dialog, can see that its run is over. The status alone would not do, as OnStart sets it
    // back to running.
    ++m_uAbortGeneration;
    if (m_pChildProtocol)
    {
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        m_pChildProtocol = nullptr;
    }
    OnComplete();
    m_nStatus = ProtocolEnded;
    m_nServiceCount = 0;
    // The pump is stopped whether or not this run started it, unlike in StopStartedActivity;
    // clearing the flag afterwards keeps that method from stopping it a second time.
    if (m_pRunDriver)
        StopPump();
    m_bStartedPump = false;
    // An aborted sampling run must not leave event detection or raw-data collection running with
    // nobody to switch them off.
    StopStartedActivity();
    ReinitializeProtocolState();
    return 0;
}

int CZarvoProtocol::OnComplete()
{
    return 0;
}

int CZarvoProtocol::GetStartTime(qint64& seconds)
{
    if (m_nStatus == ProtocolIdle || m_nStatus == ProtocolEnded)
        return 5;
    seconds = m_llStartTime;
    return 0;
}

long CZarvoProtocol::GetRunTime()
{
    if (m_nStatus == ProtocolIdle || m_nStatus == ProtocolEnded)
        return 0;
    return static_cast<long>(msSince(m_ulStartTick));
}

int CZarvoProtocol::GetServiceCount()
{
    if (m_nStatus == ProtocolIdle || m_nStatus == ProtocolEnded)
        return 0;
    return m_nServiceCount;
}

void CZarvoProtocol::ChangeMaxTimeToAcquire(long /*ms*/) {}

// Puts the position before the first step. The m_bStarted flags and the child pointer are not
// touched, so OnAbort and EndAfterFailure stop the activity before they call this.
void CZarvoProtocol::ReinitializeProtocolState()
{
    m_nStatus = ProtocolIdle;
    m_nNextStepIndex = 0;
    m_ulStepStartTick = 0;
    m_nServiceCount = 0;
    m_bForcedNextStep = false;
    m_nCurrentStepNumber = 0;
    m_bMotorRunning = false;
    m_bRawDataCollectionOn = false;
    m_bDataAcquisitionOn = false;
    m_bDialogOpen = false;
    m_nJumpRepeatCounter = -1;
}

void CZarvoProtocol::RegisterXMLEventHandler(const QString& name, XMLEventHandler handler)
{
    m_mapXMLEventHandlers[name] = std::move(handler);
}

void CZarvoProtocol::RegisterAllXMLEventHandler()
{
    using Handler = int (CZarvoProtocol::*)(const QString&, const QXmlStreamAttributes&);
    const std::pair<const char*, Handler> handlers[] = {
        {"AssayLog", &CZarvoProtocol::HandleAssayLog},
        {"DataAcq", &CZarvoProtocol::HandleDataAcq},
        {"RawDataColl", &CZarvoProtocol::HandleRawDataColl},
        {"Motor", &CZarvoProtocol::HandleMotor},
        {"ReInitProtocol", &CZarvoProtocol::HandleReInitProtocol},
        {"Laser", &CZarvoProtocol::HandleLaser},
        {"PMT", &CZarvoProtocol::HandlePMT},
        {"RawDataRate", &CZarvoProtocol::HandleRawDataRate},
        {"ChildProtocol", &CZarvoProtocol::HandleChildProtocol},
        {"ComputeBaseline", &CZarvoProtocol::HandleComputeBaseline},
        {"Dialog", &CZarvoProtocol::HandleUIDialog},
        {"GoTo", &CZarvoProtocol::HandleGoToStep},
        {"CaliberationVoltage", &CZarvoProtocol::HandleCaliberationVoltage},
        {"ApplyGain", &CZarvoProtocol::HandleApplyGain},
        {"ExportCheckDataToFCS", &CZarvoProtocol::HandleExportCheckDataToFCS},
    };
    for (const auto& [name, handler] : handlers)
        RegisterXMLEventHandler(
            QString::fromLatin1(name),
            [this, member = handler](const QString& element, const QXmlStreamAttributes& attributes)
            { return (this->*member)(element, attributes); });
    // Comes after the table, so a handler registered here under a name from the table takes that
    // element over.
    ZarvoGeneration().RegisterStepHandlers(*this);
}

bool CZarvoProtocol::startElement(const QString& name, const QXmlStreamAttributes& attributes)
{
    // A run that was left meanwhile (a "ReInitProtocol" element, an abort from a dialog's event loop)
    // must not act on the instrument any more.
    if (m_nStatus != ProtocolRunning || m_uParseGeneration != m_uAbortGeneration)
        return false;
    if (name == QLatin1String("Step"))
        return true;
    const auto it = m_mapXMLEventHandlers.find(name);
    if (it == m_mapXMLEventHandlers.end())
    {
        // An element nobody handles fails the step, and with it the run, rather than being passed
        // over: a misspelt Motor element thus shows up in the log.
        m_strStepFailure = QStringLiteral("unknown element <%1>").arg(name);
        return false;
    }
    const int result = it->second(name, attributes);
    if (result != 0)
    {
        m_strStepFailure = QStringLiteral("element <%1> failed with result %2").arg(name).arg(result);
        return false;
    }
    return true;
}

// Handlers act while the elements are being delivered, so what earlier elements did stands when a
// later one fails; EndAfterFailure then stops it. A number without a step counts as carried out,
// which lets a protocol with an empty list end normally.
CZarvoProtocol::ParseOutcome CZarvoProtocol::ParseStep(int number, QString& failure)
{
    const ProtocolStep* step = StepAt(number);
    if (!step)
        return StepCarriedOut;
    // A copy: handlers of subclasses may change the step list.
    const QString xml = step->strXML;
    m_strStepFailure.clear();
    // Remembers the abort count this step began with; startElement and the test after the read
    // compare against it to notice an abort made meanwhile.
    m_uParseGeneration = m_uAbortGeneration;
    QString syntaxError;
    const CZarvoStepReader::Outcome outcome = CZarvoStepReader::Read(
        xml,
        [this](const QString& name, const QXmlStreamAttributes& attributes)
        { return startElement(name, attributes); },
        &syntaxError);
    // Tested before the reader's outcome: a read cut short because the run was left is no failure
    // and must not be logged as one.
    if (m_uParseGeneration != m_uAbortGeneration || m_nStatus != ProtocolRunning)
        return RunLeft;
    if (outcome == CZarvoStepReader::Completed)
        return StepCarriedOut;
    failure = outcome == CZarvoStepReader::SyntaxError ? syntaxError : m_strStepFailure;
    if (failure.isEmpty())
        failure = QStringLiteral("the step could not be read");
    return StepFailed;
}

// Goes by the m_bStarted flags, since the other activity flags drop as soon as the tick sees an
// end. Acquisition that ended by itself has m_bDataAcquisitionOn false but m_bStartedAcquisition
// still true, so event detection is disabled here all the same.
void CZarvoProtocol::StopStartedActivity()
{
    if (m_bStartedPump && m_pRunDriver)
    {
        m_bMotorRunning = false;
        StopPump();
    }
    m_bStartedPump = false;
    if (m_bStartedAcquisition)
        SetDataAcquisitionState(false);
    if (m_bStartedRawCollection)
        SetRAWDataCollectionState(false);
}

// The caller must have a run driver. An intake valve left open, as during a Clean stroke, is
// closed before the pump is aborted; only the abort's result is returned.
int CZarvoProtocol::StopPump()
{
    bool open = false;
    m_pRunDriver->GetIntakeValveStatus(open);
    if (open)
        m_pRunDriver->SetIntakeValveStatus(false);
    return m_pRunDriver->Abort();
}

void CZarvoProtocol::EndAfterFailure(int step, const QString& reason)
{
    // The run ends here, so whatever it set going is stopped: a broken step must not leave the pump,
    // the acquisition or a child protocol running with nobody to stop them.
    if (m_pChildProtocol)
    {
        const int status = m_pChildProtocol->GetStatus();
        if (m_pProtocolEngine && (status == ProtocolRunning || status == ProtocolSuspended))
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        m_pChildProtocol = nullptr;
    }
    StopStartedActivity();

    const QString name = GetProtocolName();
    // The form of arg() with several strings replaces the markers in one pass, so a "%2" inside
    // the protocol name or the reason stays plain text.
    const QString text =
        QStringLiteral("Protocol \"%1\" stopped at step %2: %3").arg(name, QString::number(step), reason);
    if (m_pHost)
        m_pHost->AddLogEntry(ZarvoLogError, text);
    OnComplete();
    // Listeners get the failure text in the place where a normal end gives the last step's
    // description.
    emit EndOfProtocol(name, text);
    ReinitializeProtocolState();
}

// One service tick. A step ends when its pump stroke, child protocol or acquisition finishes, its
// time runs out or NextStep was called; the next step is then parsed in the same tick. While step
// 3 runs, m_nCurrentStepNumber is 3 and m_nNextStepIndex already 4. A slot connected to one of the
// signals may abort the run, so the status is tested again after StartProtocol and ShowStatus.
int CZarvoProtocol::OnServiceXML()
{
    if (m_nStatus != ProtocolRunning)
    {
        ReinitializeProtocolState();
        return 1;
    }
    bool advance = false;
    // 0 means a fresh run or a GoTo to step 0, which starts the list again and emits StartProtocol
    // once more.
    if (m_nNextStepIndex == 0)
    {
        m_bMotorRunning = false;
        m_bWaitAfterMotor = false;
        m_bRawDataCollectionOn = false;
        m_bDataAcquisitionOn = false;
        m_bDialogOpen = false;
        m_nNextStepIndex = 1;
        advance = true;
        emit StartProtocol(GetProtocolName(), this);
        if (m_nStatus != ProtocolRunning)
            return 0;
    }
    // A dialog's call-back is still running (its event loop brought this tick).
    if (m_bDialogOpen)
        return 0;

    if (m_nCurrentStepNumber > 0 && m_nCurrentStepNumber != kChildStepNumber)
    {
        if (const ProtocolStep* step = StepAt(m_nCurrentStepNumber))
        {
            const unsigned allocated = static_cast<unsigned>(std::max(0L, step->lnTimeAllocated));
            // The remaining time may be negative, so elapsed can pass allocated: 60000 ms allotted
            // and 61500 ms elapsed are shown as 60 and 61 s.
            const unsigned elapsed =
                static_cast<unsigned>(std::max(0L, step->lnTimeAllocated - GetStepTimeRemaining()));
            emit ShowStatus(step->strDescription, static_cast<int>(allocated / 1000),
                            static_cast<int>(elapsed / 1000));
            if (m_nStatus != ProtocolRunning)
                return 0;
        }
    }

    if (m_bMotorRunning)
    {
        long status = 0;
        // A missing driver or a failed status read counts as no bits set, so the stroke is taken
        // as finished.
        if (m_pRunDriver && m_pRunDriver->GetStatus(status) != 0)
            status = 0;
        if (!(status & kPumpBusyMask))
        {
            m_bMotorRunning = false;
            // With onComplete="wait" the end of the stroke does not end the step: later ticks skip
            // this block, and the step goes on until its time is up or NextStep is called.
            if (m_bWaitAfterMotor)
                return 0;
            advance = true;
        }
    }

    // The parent waits here as long as the child is running or suspended, with no time-out of its
    // own; a forced next step is handed on to the child.
    if (m_pChildProtocol)
    {
        const int childStatus = m_pChildProtocol->GetStatus();
        if (childStatus == ProtocolRunning || childStatus == ProtocolSuspended)
        {
            if (m_bForcedNextStep)
                m_pChildProtocol->NextStep();
            m_bForcedNextStep = false;
            return 0;
        }
        m_pChildProtocol = nullptr;
        advance = true;
    }

    if (!advance && m_bDataAcquisitionOn)
    {
        long status = 0;
        if (m_pRunDriver && m_pRunDriver->GetStatus(status) != 0)
            status = 0;
        if (!(status & kAcquiringBit))
        {
            m_bDataAcquisitionOn = false;
            if (m_bWaitAfterMotor)
                return 0;
            advance = true;
        }
    }

    // Read also in the tick that ends the step: under a fast clock that tick may be the only one.
    if (m_bRawDataCollectionOn)
    {
        const int channels = m_pEventDetection ? m_pEventDetection->GetNumChannels() : 0;
        if (!m_pRunDriver || channels <= 0)
        {
            EndAfterFailure(m_nCurrentStepNumber,
                            QStringLiteral("raw data cannot be read without detector channels"));
            return 1;
        }
        // Asks for whole frames only, a frame being one two-byte sample for each channel. If
        // kRawBlockSamples were 1000 with 6 channels, that would be 166 frames, 996 samples and
        // 1992 bytes.
        const long frames = kRawBlockSamples / channels;
        const long wanted = 2L * channels * frames;
        long bytes = 0;
        int result = m_pRunDriver->GetRawData(m_ashReadBuffer, wanted, bytes);
        // A driver that claims more than it was asked for is not believed.
        if (result == 0 && (bytes < 0 || bytes > wanted))
            result = 1;
        if (result != 0)
        {
            EndAfterFailure(m_nCurrentStepNumber,
                            QStringLiteral("reading raw data failed with result %1").arg(result));
            return result;
        }
        if (m_pHost)
        {
            // A failure here goes back to the caller with the run still in its current step,
            // unlike a failed read, which ends the run.
            result = m_pHost->ProcessRAWData(m_ashReadBuffer, bytes / 2);
            if (result != 0)
                return result;
        }
        // An incomplete last frame is dropped: 100 bytes from 6 channels hold 8 frames of 12
        // bytes, so 48 samples are gathered although the host was given 50. A torn frame would
        // shift the channels of everything gathered after it.
        GatherRawBlock(bytes / (2L * channels) * channels, wanted / 2);
    }

    // A step with 0 ms allotted has no time-out and relies on the other ways to end. Both times
    // are in real milliseconds here, the allotted one after ScaledMs.
    if (!advance && m_nNextStepIndex > 1)
    {
        // The time-out belongs to the step being run; after a jump the next step index no longer
        // names it.
        const ProtocolStep* step = StepAt(m_nCurrentStepNumber);
        const qint64 stepMs = step ? ZarvoClock::ScaledMs(step->lnTimeAllocated) : 0;
        const qint64 elapsed = static_cast<qint64>(msSince(m_ulStepStartTick));
        // A collection step whose time is up waits for its first whole block, up to the limit.
        if (step && step->lnTimeAllocated > 0 && elapsed >= stepMs &&
            !(m_bRawDataCollectionOn && !m_bForcedNextStep &&
              ZarvoRawDataWait::Holds(m_lnRawBlockSize > 0, elapsed, stepMs)))
        {
            // Acquisition still on at the time-out did not end by itself, so the operator is
            // warned; for Adjust Settings the warning is left out in automation mode.
            if (m_bDataAcquisitionOn)
            {
                if (GetProtocolName().contains(kAdjustSettings))
                {
                    if (!(m_pHost && m_pHost->GetAutomationMode()))
                        AddAssayLogEntry(QStringLiteral("Adjust Settings timed out.  Please re-enter Adjust "
                                                        "Settings if necessary to complete the instrument "
                                                        "set-up."),
                                         ZarvoLogWarning);
                }
                else
                {
                    AddAssayLogEntry(QStringLiteral("The run timed out before enough events were acquired."),
                                     ZarvoLogWarning);
                }
            }
            advance = true;
        }
    }

    if (!advance && !m_bForcedNextStep)
        return 0;

    // Cleared before the step is parsed, not after: a GoTo or a skipped ChildProtocol sets it
    // again from inside the parse, and that request must last until the next tick.
    m_bForcedNextStep = false;
    m_nCurrentStepNumber = m_nNextStepIndex;
    // Taken before the parse, so the time handlers spend, on a dialog for instance, counts against
    // the step.
    m_ulStepStartTick = ZarvoClock::TickCount();
    // Kept aside because a GoTo changes m_nNextStepIndex during the parse, and a failure must be
    // logged under the step that caused it.
    const int parsed = m_nNextStepIndex;
    QString failure;
    switch (ParseStep(parsed, failure))
    {
    case RunLeft:
        return 0;
    case StepFailed:
        EndAfterFailure(parsed, failure);
        return 0;
    case StepCarriedOut:
        break;
    }
    // After a GoTo to 3 this gives 4, so a jump target names the step before the one run next. 0
    // is left as it is, for the restart at the next tick.
    if (m_nNextStepIndex != 0)
        ++m_nNextStepIndex;
    // The last step ends the run in the tick that parses it, without waiting for its time: with 5
    // steps the index goes to 6 after step 5. With an empty list it reaches 2 and the run ends at
    // its first tick.
    if (m_nNextStepIndex > static_cast<int>(m_vecSteps.size()))
    {
        OnComplete();
        const QString last = m_vecSteps.empty() ? QString() : m_vecSteps.back().strDescription;
        emit EndOfProtocol(GetProtocolName(), last);
        ReinitializeProtocolState();
    }
    return 0;
}

// An empty text stands for the current step's description, so an AssayLog element without str logs
// that.
int CZarvoProtocol::AddAssayLogEntry(const QString& text, EZarvoLogType type)
{
    QString entry = text;
    if (entry.isEmpty())
    {
        const int result = GetStepDescription(entry);
        if (result != 0)
        {
            if (m_pHost)
                m_pHost->AddLogEntry(
                    ZarvoLogError,
                    QStringLiteral("Error occured while trying to retrieve the step description "
                                   "for protocol step no. %1.")
                        .arg(GetStepNumber()));
            return result;
        }
    }
    if (!m_pHost)
        return 1;
    return m_pHost->AddLogEntry(type, entry);
}

int CZarvoProtocol::SetDataAcquisitionState(bool on)
{
    if (!m_pRunDriver)
        return 1;
    // A sampling run keeps the process at its normal priority: a real-time class could starve the
    // host, and the acquisition path is paced by the driver's own timers.
    if (on)
    {
        // Done before enabling, so that the reset does not hit buffers the new acquisition is
        // filling.
        resetBufferPool();
        const int result = m_pRunDriver->EnableEventDetection(m_pEventDetection);
        if (result != 0)
            return result;
        m_bDataAcquisitionOn = m_bStartedAcquisition = true;
        return 0;
    }
    m_bDataAcquisitionOn = m_bStartedAcquisition = false;
    return m_pRunDriver->DisableEventDetection();
}

int CZarvoProtocol::SetRAWDataCollectionState(bool on)
{
    if (!m_pRunDriver)
        return 1;
    if (on)
    {
        resetBufferPool();
        const int result = m_pRunDriver->EnableRawDataCollection();
        if (result == 0)
        {
            m_bRawDataCollectionOn = m_bStartedRawCollection = true;
            // Emptied at the start of a collection and kept when it stops, so ComputeBaseline can
            // follow the stop and still use the samples gathered.
            m_lnRawBlockSize = m_lnFillingSize = 0;
        }
        return result;
    }
    const int result = m_pRunDriver->DisableRawDataCollection();
    m_bRawDataCollectionOn = m_bStartedRawCollection = false;
    return result;
}

// Maps an action name to the driver's prepare and start calls. Clean and Capillary use the same
// pair; what sets Clean apart is the intake valve that StartPumpStroke opens. An unknown name
// leaves both pointers untouched.
bool CZarvoProtocol::PumpSteps(const QString& action, PumpStep& prepare, PumpStep& start)
{
    static const struct
    {
        const char* action;
        PumpStep prepare;
        PumpStep start;
    } kSteps[] = {
        {"Waste", &CZarvoRunDriver::PrepareForWaste, &CZarvoRunDriver::StartWaste},
        {"BackFlush", &CZarvoRunDriver::PrepareForBackFlush, &CZarvoRunDriver::StartBackFlush},
        {"Reset", &CZarvoRunDriver::PrepareForReset, &CZarvoRunDriver::StartReset},
        {"Clean", &CZarvoRunDriver::PrepareForCapillaryRun, &CZarvoRunDriver::StartCapillaryRun},
        {"Capillary", &CZarvoRunDriver::PrepareForCapillaryRun, &CZarvoRunDriver::StartCapillaryRun},
    };
    for (const auto& step : kSteps)
    {
        if (action == QLatin1String(step.action))
        {
            prepare = step.prepare;
            start = step.start;
            return true;
        }
    }
    return false;
}

// A refused stroke counts as done only if the motor already stands at the end it leads to: home
// for Reset, waste for Waste and BackFlush. Any other result, and any refusal of Clean or
// Capillary, remains a failure.
bool CZarvoProtocol::StrokeAlreadyDone(CZarvoRunDriver& run, const QString& action, int result)
{
    if (result != kDriverRefused)
        return false;
    if (action == QLatin1String("Reset"))
        return run.IsMotorAtHomeEOS();
    if (action == QLatin1String("Waste") || action == QLatin1String("BackFlush"))
        return run.IsMotorAtWasteEOS();
    return false;
}

int CZarvoProtocol::DoMotorOperation(const QString& action, const QString& speed, const QString& capSpeed,
                                     const QString& onComplete)
{
    m_bWaitAfterMotor = false;
    if (!m_pRunDriver)
        return 1;
    if (action == QLatin1String("Stop"))
        return StopMotor();

    PumpStep prepare = nullptr;
    PumpStep start = nullptr;
    const bool capillary = action == QLatin1String("Capillary");
    if (!PumpSteps(action, prepare, start))
        return 6;

    int flowRate = toInt(speed);
    // Only Capillary takes the host's speed, and only with capSpeed="yes"; without a host the
    // speed attribute stands. An unreadable or missing speed is 0 and is refused below.
    if (capillary && capSpeed == QLatin1String("yes") && m_pHost)
    {
        const int result = m_pHost->GetCapillaryRunSpeed(flowRate);
        if (result != 0)
            return result;
    }
    if (flowRate <= 0)
        return 6;
    const int result = StartPumpStroke(action, flowRate);
    if (result == 0 && capillary && onComplete == QLatin1String("wait"))
        m_bWaitAfterMotor = true;
    return result;
}

int CZarvoProtocol::StopMotor()
{
    m_bMotorRunning = m_bStartedPump = false;
    return m_pRunDriver ? StopPump() : 1;
}

int CZarvoProtocol::StartPumpStroke(const QString& action, int flowRate)
{
    PumpStep prepare = nullptr;
    PumpStep start = nullptr;
    if (!m_pRunDriver || !PumpSteps(action, prepare, start))
        return 6;
    CZarvoRunDriver* run = m_pRunDriver;
    const bool clean = action == QLatin1String("Clean");
    // The order matters: a refused flow rate returns before the valve is touched, the valve opens
    // before the stroke is prepared, and start runs only after prepare succeeded.
    int result = run->SetFlowRate(flowRate);
    if (result != 0)
        return result;
    if (clean)
        run->SetIntakeValveStatus(true);
    result = (run->*prepare)();
    if (result == 0)
        result = (run->*start)();
    if (result != 0)
    {
        // A clean run that did not start must not leave the intake valve open.
        if (clean)
            run->SetIntakeValveStatus(false);
        // A stroke already done: the step goes on as after a finished stroke, with no pump of its own to stop.
        if (StrokeAlreadyDone(*run, action, result))
        {
            m_bMotorRunning = true;
            return 0;
        }
        return result;
    }
    // The first flag makes the tick watch for the end of the stroke, the second lets
    // EndAfterFailure know that there is a pump to stop.
    m_bMotorRunning = m_bStartedPump = true;
    return 0;
}

int CZarvoProtocol::SetLaserState(const QString& color, const QString& state)
{
    if (color.isEmpty() || state.isEmpty())
        return 6;
    if (!m_pRunDriver)
        return 1;
    int line = 0;
    if (color == QLatin1String("Red"))
        line = 1;
    else if (color == QLatin1String("Violet"))
        line = 2;
    return m_pRunDriver->SetLaserLineState(line, state == QLatin1String("On"));
}

int CZarvoProtocol::SetPMTState(const QString& param, const QString& state)
{
    if (param.isEmpty() || state.isEmpty())
        return 6;
    if (!m_pRunDriver)
        return 1;
    return m_pRunDriver->SetPMParameterState(toInt(param), state == QLatin1String("True"));
}

int CZarvoProtocol::SetAcquisitionFreq(const QString& freq)
{
    if (freq.isEmpty())
        return 6;
    if (!m_pRunDriver)
        return 1;
    // A rate that is not a positive number would make the time step infinite.
    const int requested = toInt(freq);
    if (requested <= 0)
        return 6;
    m_pRunDriver->SetRawDataRate(requested);
    // The rate is read back because the time step must match what the driver reports, not what was
    // asked for: 10000 gives a factor of 0.0001.
    const int rate = m_pRunDriver->GetRawDataRate();
    if (rate <= 0)
        return 1;
    if (CZarvoEventRepository* repository = m_pHost ? m_pHost->GetActiveEventRepository() : nullptr)
        repository->SetTimeStepFactor(1.0 / rate);
    return 0;
}

int CZarvoProtocol::StartChildProtocol(const QString& name, const QString& onFirstRun,
                                       const QString& repeatAtRun)
{
    // Only one child is tracked: one that has ended is let go, while one still running or
    // suspended makes the element fail.
    if (m_pChildProtocol)
    {
        const int status = m_pChildProtocol->GetStatus();
        if (status == ProtocolRunning || status == ProtocolSuspended)
            return 5;
        m_pChildProtocol = nullptr;
    }
    // Without either attribute the child runs each time. onFirstRun="yes" selects run 1 and
    // repeatAtRun="5" selects runs 5, 10, 15, so both together give 1, 5, 10, 15. In other runs
    // the step is passed over at the next tick.
    bool runs = onFirstRun.isEmpty() && repeatAtRun.isEmpty();
    if (!runs && onFirstRun == QLatin1String("yes") && m_nRunCount == 1)
        runs = true;
    if (!runs)
    {
        const int every = toInt(repeatAtRun);
        runs = every > 0 && m_nRunCount % every == 0;
    }
    if (!runs)
        return NextStep();

    if (!m_pHost || !m_pProtocolEngine)
        return 1;
    CZarvoProtocol* child = nullptr;
    int result = m_pHost->FindProtocol(name, child);
    if (result != 0)
        return result;
    long thread = -1;
    result = m_pProtocolEngine->GetProtocolThread(this, thread);
    if (result != 0)
        return result;
    result = m_pProtocolEngine->StartProtocol(child, static_cast<int>(thread));
    // Only a child this step started is watched (and stopped with the parent).
    if (result == 0)
    {
        // The marker replaces the step number set before the parse. m_nNextStepIndex is still
        // incremented after it, so the run goes on behind this step once the child has ended.
        m_pChildProtocol = child;
        m_nCurrentStepNumber = kChildStepNumber;
    }
    return result;
}

// Whole frames of the read are appended to the filling block; a block that fills up becomes the last full
// one and the rest of the read starts the next.
void CZarvoProtocol::GatherRawBlock(long samples, long blockSamples)
{
    // Example with blocks of 996 samples, 900 already gathered and 200 read: 96 complete the
    // block, which is copied to m_ashRawBlock, and 104 start the next. m_lnFillingSize counts
    // samples, but m_lnRawBlockSize counts bytes, here 1992.
    long taken = 0;
    while (taken < samples)
    {
        const long room = blockSamples - m_lnFillingSize;
        const long count = std::min(room, samples - taken);
        std::copy(m_ashReadBuffer + taken, m_ashReadBuffer + taken + count, m_ashFillingBlock + m_lnFillingSize);
        m_lnFillingSize += count;
        taken += count;
        if (m_lnFillingSize == blockSamples)
        {
            std::copy(m_ashFillingBlock, m_ashFillingBlock + blockSamples, m_ashRawBlock);
            m_lnRawBlockSize = 2L * blockSamples;
            m_lnFillingSize = 0;
        }
    }
}

// Without a full block the part gathered so far is used. Without any raw data the baseline stays as it
// was and the log says so as an ERROR: a baseline never found (0) makes every later event wrong, and the
// operator must see that the thresholds were not set.
int CZarvoProtocol::ComputeBaseline()
{
    if (!m_pEventDetection)
        return 1;
    const int channels = m_pEventDetection->GetNumChannels();
    if (channels <= 0)
        return 0;
    // This size is in bytes, hence the 2; the filling block used below is counted in samples and
    // is divided by the channels alone.
    long frames = m_lnRawBlockSize / (2L * channels);
    const short* block = m_ashRawBlock;
    if (frames == 0)
    {
        frames = m_lnFillingSize / channels;
        block = m_ashFillingBlock;
    }
    if (frames == 0)
    {
        AddAssayLogEntry(QString::fromLatin1(ZarvoRawDataWait::NoRawDataText()), ZarvoLogError);
        // Not 0, so the ComputeBaseline element fails and the run ends through EndAfterFailure.
        return 1;
    }
    std::copy(block, block + frames * channels, m_ashReadBuffer);
    return m_pEventDetection->FindBaseline(m_ashReadBuffer, frames);
}

int CZarvoProtocol::HandleAssayLog(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("AssayLog"))
        return 6;
    const QString type = attribute(attributes, QLatin1String("logType"));
    EZarvoLogType logType = ZarvoLogStatus;
    if (type == QLatin1String("Action"))
        logType = ZarvoLogAction;
    else if (type == QLatin1String("Warning"))
        logType = ZarvoLogWarning;
    else if (type == QLatin1String("Error"))
        logType = ZarvoLogError;
    // The result is ignored: a message that cannot be logged does not end the run.
    AddAssayLogEntry(attribute(attributes, QLatin1String("str")), logType);
    return 0;
}

int CZarvoProtocol::HandleDataAcq(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("DataAcq"))
        return 6;
    // Any state other than "Start", a missing attribute included, stops the acquisition.
    return SetDataAcquisitionState(attribute(attributes, QLatin1String("state")) == QLatin1String("Start"));
}

int CZarvoProtocol::HandleRawDataColl(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("RawDataColl"))
        return 6;
    return SetRAWDataCollectionState(attribute(attributes, QLatin1String("state")) == QLatin1String("Start"));
}

int CZarvoProtocol::HandleMotor(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("Motor"))
        return 6;
    return DoMotorOperation(
        attribute(attributes, QLatin1String("action")), attribute(attributes, QLatin1String("speed")),
        attribute(attributes, QLatin1String("capSpeed")), attribute(attributes, QLatin1String("onComplete")));
}

int CZarvoProtocol::HandleReInitProtocol(const QString& name, const QXmlStreamAttributes& /*attributes*/)
{
    if (name != QLatin1String("ReInitProtocol"))
        return 6;
    // The status becomes idle, so startElement refuses the step's remaining elements and ParseStep
    // reports RunLeft; neither OnComplete nor EndOfProtocol follows.
    ReinitializeProtocolState();
    return 0;
}

int CZarvoProtocol::HandleLaser(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("Laser"))
        return 6;
    return SetLaserState(attribute(attributes, QLatin1String("color")),
                         attribute(attributes, QLatin1String("state")));
}

int CZarvoProtocol::HandlePMT(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("PMT"))
        return 6;
    return SetPMTState(attribute(attributes, QLatin1String("param")),
                       attribute(attributes, QLatin1String("state")));
}

int CZarvoProtocol::HandleRawDataRate(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("RawDataRate"))
        return 6;
    QString freq = attribute(attributes, QLatin1String("freq"));
    // useMax takes precedence over freq, and its "yes" is matched without regard to case, unlike
    // the other texts compared in these handlers.
    if (attribute(attributes, QLatin1String("useMax")).compare(QLatin1String("yes"), Qt::CaseInsensitive) ==
        0)
    {
        if (!m_pRunDriver)
            return 1;
        freq = QString::number(m_pRunDriver->GetMaxRawDataRate());
    }
    return SetAcquisitionFreq(freq);
}

int CZarvoProtocol::HandleChildProtocol(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("ChildProtocol"))
        return 6;
    return StartChildProtocol(attribute(attributes, QLatin1String("name")),
                              attribute(attributes, QLatin1String("onFirstRun")),
                              attribute(attributes, QLatin1String("repeatAtRun")));
}

int CZarvoProtocol::HandleComputeBaseline(const QString& name, const QXmlStreamAttributes& /*attributes*/)
{
    if (name != QLatin1String("ComputeBaseline"))
        return 6;
    return ComputeBaseline();
}

int CZarvoProtocol::HandleUIDialog(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("Dialog"))
        return 1;
    if (m_bDialogOpen)
        return 0;
    const QString text = attribute(attributes, QLatin1String("text"));
    if (text.isEmpty())
        return 6;
    const ZarvoDisplayDialogCallback callback = m_pHost ? m_pHost->CallDisplayDialog() : nullptr;
    // Without a registered call-back the dialog is skipped and the step goes on.
    if (!callback)
        return 0;
    QByteArray bytes = text.toLocal8Bit();
    // Holds back OnServiceXML while the call-back runs, since its event loop may bring further
    // ticks, which would otherwise advance past a dialog still open.
    m_bDialogOpen = true;
    callback(CZarvoLibraryContext::Instance().GetHostContext(), bytes.data());
    m_bDialogOpen = false;
    return 0;
}

int CZarvoProtocol::HandleGoToStep(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("GoTo"))
        return 6;
    const QString target = attribute(attributes, QLatin1String("step"));
    if (target.isEmpty())
        return 6;
    const int step = toInt(target);
    const int repeat = toInt(attribute(attributes, QLatin1String("repeatCount")));
    // The step after the target must exist: a jump outside the list would parse a step that is not there.
    if (step < 0 || step >= static_cast<int>(m_vecSteps.size()))
        return 6;
    // repeatCount="3" jumps three times: the counter goes from -1 to 3, then 2, then 1, and on the
    // fourth pass reaches 0, is set back to -1 and lets the run go on. Without a positive count
    // each pass jumps.
    if (repeat <= 0)
    {
        m_nNextStepIndex = step;
    }
    else if (m_nJumpRepeatCounter == -1)
    {
        m_nJumpRepeatCounter = repeat;
        m_nNextStepIndex = step;
    }
    else if (--m_nJumpRepeatCounter < 1)
    {
        m_nJumpRepeatCounter = -1;
    }
    else
    {
        m_nNextStepIndex = step;
    }
    // Both a jump and the end of the loop go on at the next tick, without waiting for this step's
    // time.
    return NextStep();
}

int CZarvoProtocol::HandleCaliberationVoltage(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("CaliberationVoltage"))
        return 6;
    if (!m_pHost)
        return 1;
    if (attribute(attributes, QLatin1String("high")) == QLatin1String("true"))
        m_pHost->SetHighCaliberationVoltageForAllChannels();
    else
        m_pHost->SetLowCaliberationVoltageForAllChannels();
    return 0;
}

int CZarvoProtocol::HandleApplyGain(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("ApplyGain"))
        return 6;
    if (!m_pHost)
        return 1;
    // Any gain other than "10x" restores the normal one, so an element without the attribute
    // undoes an earlier 10x.
    if (attribute(attributes, QLatin1String("gain")) == QLatin1String("10x"))
        m_pHost->Apply10xGain();
    else
        m_pHost->RestoreNormalGain();
    return 0;
}

int CZarvoProtocol::HandleExportCheckDataToFCS(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (name != QLatin1String("ExportCheckDataToFCS"))
        return 6;
    if (!m_pHost)
        return 1;
    // An unreadable or missing replicate is passed on as 0.
    m_pHost->ExportReplicateDataToFCS(toInt(attribute(attributes, QLatin1String("replicate"))));
    return 0;
}
