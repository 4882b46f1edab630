#include "legacy/engines/orbanel/CZarvoOrbanelProtocols.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "base/ZarvoLibrary.h"
#include "protocols/ZarvoWorklistLog.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <new>

namespace ZarvoLegacy
{
namespace
{
constexpr int kStatus = 2, kWarning = 4;
constexpr int kWasteBit = CZarvoRunDriver::kWaste, kCapillaryBit = CZarvoRunDriver::kCapillaryRun,
              kDetectionBit = CZarvoRunDriver::kDetection;

// The commands in order up to the first that fails; its result, else 0.
int Sequence(std::initializer_list<std::function<int()>> commands)
{
    for (const auto& command : commands)
        if (const int r = command())
            return r;
    return 0;
}
} // namespace

// ---- the shared conduct ----

namespace
{
constexpr bool kPlateBase(const CZarvoProtocol*) { return false; }
constexpr bool kPlateBase(const CZarvoAdjustSettingsProtocolTivan96*) { return true; }
} // namespace

template <class TBase>
CZarvoOrbanelSteps<TBase>::~CZarvoOrbanelSteps()
{
    delete this->m_pChildProtocol;
    this->m_pChildProtocol = nullptr;
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::Create(CZarvoAssayEngine* engine)
{
    if (const int r = Bind(engine))
        return r;
    return BuildSteps();
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::Bind(CZarvoAssayEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    this->m_pProtocolEngine = engine->GetProtocolEngine();
    CZarvoInstrumentDriver* instrument = engine->GetInstrumentDriver();
    if (!this->m_pProtocolEngine || !instrument)
        return 1;
    this->m_pRunDriver = engine->GetRunDriver();
    m_pEventDetection = engine->GetEventDetectionEngine();
    if constexpr (kPlateBase(static_cast<const TBase*>(nullptr)))
    {
        // The plate base's tray preparation works on its own fields.
        this->m_pAssayEngine = engine;
        this->TBase::m_pEventDetection = m_pEventDetection;
        this->m_pLoadDriver = instrument->GetLoadDriver();
    }
    return m_pEventDetection ? 0 : 1;
}

template <class TBase>
std::vector<char>& CZarvoOrbanelSteps<TBase>::RawBuffer()
{
    if constexpr (kPlateBase(static_cast<const TBase*>(nullptr)))
        return this->m_rawData;
    else
        return m_RawBuffer;
}

template <class TBase>
int& CZarvoOrbanelSteps<TBase>::RawByteCount()
{
    if constexpr (kPlateBase(static_cast<const TBase*>(nullptr)))
        return this->m_rawDataBytes;
    else
        return m_nRawByteCount;
}

template <class TBase>
void CZarvoOrbanelSteps<TBase>::Enter(int step, bool logged)
{
    this->m_nStepIndex = step;
    this->EnterStep();
    const ZarvoProtocolStep* row = this->Step(step);
    if (!row)
        return;
    if (m_bWorklistStatus)
        LogWorklistMessage(4, "*** STATUS: %s", row->description.c_str());
    if (logged)
        Log(kStatus, row->description);
}

template <class TBase>
void CZarvoOrbanelSteps<TBase>::Log(int type, const std::string& text) const
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(type, text);
}

template <class TBase>
bool CZarvoOrbanelSteps<TBase>::TimeUp(int step) const
{
    const ZarvoProtocolStep* row = this->Step(step);
    return this->m_bForcedNextStep || !row ||
           this->StepElapsed() >= static_cast<uint32_t>(std::max(0, row->timeAllocated));
}

template <class TBase>
bool CZarvoOrbanelSteps<TBase>::Bit(int bit) const
{
    int word = 0;
    return this->m_pRunDriver && this->m_pRunDriver->GetStatus(word) == 0 && (word & bit) != 0;
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::CapillarySpeed() const
{
    int speed = 1;
    if (m_pEngine)
        m_pEngine->GetCapillaryRunSpeed(speed);
    return speed;
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::Capillary(int rate)
{
    if (const int r = this->m_pRunDriver->SetFlowRate(rate))
        return r;
    if (const int r = this->m_pRunDriver->PrepareForCapillaryRun())
        return r;
    return this->m_pRunDriver->StartCapillaryRun();
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::Waste(int rate)
{
    if (const int r = this->m_pRunDriver->SetFlowRate(rate))
        return r;
    if (const int r = this->m_pRunDriver->PrepareForWaste())
        return r;
    return this->m_pRunDriver->StartWaste();
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::StartCollection()
{
    if (const int r = this->m_pRunDriver->EnableRawDataCollection())
        return r;
    RawByteCount() = 0;
    return Collect();
}

// Each read goes to the even byte at the count, with the room left; a full buffer reads no more.
template <class TBase>
int CZarvoOrbanelSteps<TBase>::Collect()
{
    std::vector<char>& buffer = RawBuffer();
    int& count = RawByteCount();
    const int size = static_cast<int>(buffer.size());
    if (count >= size)
        return 0;
    const int at = count & ~1;
    int bytes = 0;
    if (const int r = this->m_pRunDriver->GetRawData(buffer.data() + at, size - count, bytes))
        return r;
    count = std::min(size, count + std::max(0, bytes));
    return 0;
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::StopCollectionAndFindBaseline()
{
    if (const int r = this->m_pRunDriver->DisableRawDataCollection())
        return r;
    const int channels = std::max(1, m_pEventDetection->GetNumChannels());
    return m_pEventDetection->FindBaseline(reinterpret_cast<const short*>(RawBuffer().data()),
                                           RawByteCount() / (2 * channels));
}

template <class TBase>
int CZarvoOrbanelSteps<TBase>::StartPumpReset()
{
    auto* child = new (std::nothrow) CZarvoPumpResetProtocol;
    if (!child)
        return 1;
    if (const int r = child->Create(m_pEngine))
    {
        delete child;
        return r;
    }
    child->SetServiceInterval(this->GetServiceInterval());
    this->m_pChildProtocol = child;
    return this->m_pProtocolEngine->StartProtocol(child, 0);
}

template <class TBase>
void CZarvoOrbanelSteps<TBase>::DropChild()
{
    if (!this->m_pChildProtocol)
        return;
    this->m_pProtocolEngine->AbortProtocol(this->m_pChildProtocol);
    delete this->m_pChildProtocol;
    this->m_pChildProtocol = nullptr;
}

template <class TBase>
bool CZarvoOrbanelSteps<TBase>::ChildEnded() const
{
    if (!this->m_pChildProtocol)
        return true;
    const int status = this->m_pChildProtocol->GetStatus();
    return status == CZarvoProtocol::kIdle || status == CZarvoProtocol::kAborted;
}

template class CZarvoOrbanelSteps<CZarvoProtocol>;
template class CZarvoOrbanelSteps<CZarvoAdjustSettingsProtocolTivan96>;

// ---- the adjustment ----

int CZarvoOrbanelAdjustSettingsProtocol::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocol::BuildSteps()
{
    m_RawBuffer.assign(kRawBufferBytes, 0);
    AllocateSteps(18);
    SetStep(1, "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ", 0, false);
    SetStep(2, "Waste Cycle", 10000, false);
    SetStep(3, "End of Waste Cycle", 1000, false);
    SetStep(4, "Fast Prime", 3000, false);
    SetStep(5, "Establishing Steady Flow", 10000, false);
    SetStep(6, "Setting Thresholds...", 3000, false);
    SetStep(7, "Thresholds Set", 100, false);
    SetStep(8, "Thresholds Set", 100, false);
    SetStep(9, "Adjust Settings...", 300000, true);
    SetStep(10, "End of Settings", 1000, false);
    SetStep(11, "End of Settings", 1000, false);
    SetStep(12, "Waste Cycle", 10000, false);
    SetStep(13, "End of Waste Cycle", 1000, false);
    SetStep(14, "Setting Thresholds...", 1000, false);
    SetStep(15, "Setting Thresholds...", 3000, false);
    SetStep(16, "Thresholds Set", 100, false);
    SetStep(17, "Thresholds Set", 100, false);
    SetStep(18, "Begin a New Data Set", 0, false);
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocol::NextStep()
{
    CZarvoProtocol::NextStep();
    m_bRunEndReached = false;
    return 0;
}

// The abort is the base's, which stops the run driver bound to this protocol: the pump and valves stop.
int CZarvoOrbanelAdjustSettingsProtocol::OnAbort()
{
    const int r = CZarvoProtocol::OnAbort();
    m_bRunEndReached = false;
    return r;
}

int CZarvoOrbanelAdjustSettingsProtocol::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
        return Fail(r);
    if (!m_pRunDriver)
        return Fail(1);
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    CZarvoRunDriver& run = *m_pRunDriver;
    auto step = [&](int next) { m_nStepIndex = next; };
    switch (m_nStepIndex)
    {
    case 1:
        Log(kStatus, "AdjustSettings Protocol Started");
        Log(kStatus, "Ready for Control Sample");
        m_nCurrentStep = 1;
        m_nStepStartTick = TickCount();
        if (const int r = Sequence({[&] { return run.SetLaserLineState(0, true); },
                                    [&] { return run.SetPMParameterState(0, true); },
                                    [&] { return run.SetPMParameterState(1, true); },
                                    [&]
                                    {
                                        // Both consumers off: the first answers 1 while the other still runs.
                                        run.DisableEventDetection();
                                        run.DisableRawDataCollection();
                                        return run.Abort();
                                    }}))
            return Fail(r);
        run.SetRawDataRate(3000);
        step(m_bPumpResetPending ? kChildStep : 2);
        return 0;
    case kChildStep:
        if (!m_bForcedNextStep)
            return 0;
        m_bPumpResetPending = false;
        m_nCurrentStep = kChildStep;
        m_bForcedNextStep = false;
        step(2);
        if (const int r = StartPumpReset())
            return Fail(r);
        return 0;
    case 2:
        if (!(m_bForcedNextStep || (m_pChildProtocol && ChildEnded())))
            return 0;
        m_bForcedNextStep = false;
        Enter(2);
        DropChild();
        if (const int r = Waste(250))
            return Fail(r);
        break;
    case 3:
        if (!Waited(2, kWasteBit))
            return 0;
        Enter(3);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 4:
        if (!Waited(3))
            return 0;
        Enter(4);
        if (const int r = Capillary(5))
            return Fail(r);
        break;
    case 5:
        if (!Waited(4))
            return 0;
        Enter(5);
        if (const int r = Capillary(CapillarySpeed()))
            return Fail(r);
        break;
    case 6:
        if (!Waited(5, kCapillaryBit))
            return 0;
        Enter(6);
        if (const int r = StartCollection())
            return Fail(r);
        break;
    case 7:
    case 16:
        if (!Waited(m_nStepIndex - 1))
        {
            if (const int r = Collect())
                return Fail(r);
            return 0;
        }
        Enter(m_nStepIndex, false);
        if (const int r = StopCollectionAndFindBaseline())
            return Fail(r);
        break;
    case 8:
        if (!Waited(7))
            return 0;
        Enter(8);
        run.SetRawDataRate(20000);
        break;
    case 9:
        if (!Waited(8))
            return 0;
        Enter(9);
        if (const int r = run.EnableEventDetection(m_pEventDetection))
            return Fail(r);
        break;
    case 10:
    {
        // A syringe that runs empty ends the detection once; the step then waits for the operator.
        if (!m_bRunEndReached && !(m_bForcedNextStep || TimeUp(9)))
        {
            float position = -1.0f;
            if (run.GetMotorPosition(position) == 0 && position == 0.0f)
            {
                m_bRunEndReached = true;
                run.DisableEventDetection();
            }
            return 0;
        }
        if (m_bRunEndReached)
            return 0;
        Enter(10, false);
        if (const int r = run.DisableEventDetection())
            return Fail(r);
        break;
    }
    case 11:
        if (!Waited(10))
            return 0;
        Enter(11);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 12:
        if (!Waited(11))
            return 0;
        Enter(12);
        if (const int r = Waste(250))
            return Fail(r);
        break;
    case 13:
        if (!Waited(12, kWasteBit))
            return 0;
        Enter(13);
        if (const int r = run.Abort())
            return Fail(r);
        run.SetRawDataRate(3000);
        break;
    case 14:
        if (!Waited(13))
            return 0;
        Enter(14, false);
        if (const int r = Capillary(CapillarySpeed()))
            return Fail(r);
        break;
    case 15:
        if (!Waited(14, kCapillaryBit))
            return 0;
        Enter(15);
        if (const int r = StartCollection())
            return Fail(r);
        break;
    case 17:
        if (!Waited(16))
            return 0;
        Enter(17);
        break;
    case 18:
        if (!Waited(17))
            return 0;
        m_nCurrentStep = 18;
        run.Abort();
        m_bRunEndReached = false;
        Log(kStatus, "Begin a New Data Set");
        ReinitializeProtocolState();
        Log(kStatus, "AdjustSettings Protocol Completed");
        return 0;
    default:
        return 0;
    }
    ++m_nStepIndex;
    return 0;
}

// ---- the plate's adjustment ----

int CZarvoOrbanelAdjustSettingsProtocolKemwa::GetProtocolName(std::string& name) const
{
    name = "Adjust Settings Protocol";
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocolKemwa::BuildSteps()
{
    AllocateSteps(17);
    SetStep(1, "Waste Cycle", 10000, false);
    SetStep(2, "End of Waste Cycle", 1000, false);
    SetStep(3, "Fast Prime", 3000, false);
    SetStep(4, "Establishing Steady Flow", 10000, false);
    SetStep(5, "Setting Thresholds...", 3000, false);
    SetStep(6, "Thresholds Set", 100, false);
    SetStep(7, "Thresholds Set", 100, false);
    SetStep(8, "Adjust Settings...", 300000, true);
    SetStep(9, "End of Settings", 1000, false);
    SetStep(10, "End of Settings", 1000, false);
    SetStep(11, "Waste Cycle", 10000, false);
    SetStep(12, "End of Waste Cycle", 1000, false);
    SetStep(13, "Setting Thresholds...", 1000, false);
    SetStep(14, "Setting Thresholds...", 3000, false);
    SetStep(15, "Thresholds Set", 100, false);
    SetStep(16, "Thresholds Set", 100, false);
    SetStep(17, "Adjust Settings Completed", 0, false);
    return 0;
}

int CZarvoOrbanelAdjustSettingsProtocolKemwa::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
        return Fail(r);
    if (!m_pRunDriver)
        return Fail(1);
    if (m_nStepIndex == 0)
    {
        // The plate base brings the control sample, a sub-step a tick; step 1 follows in the same tick.
        if (!ServiceAdjustSteps())
            return 0;
        if (m_pEngine && m_pEngine->GetAutomationMode())
            SetStep(8, "Adjust Settings...", kAutomationAdjustMs, true);
    }
    CZarvoRunDriver& run = *m_pRunDriver;
    switch (m_nStepIndex)
    {
    case 1:
        Log(kStatus, "AdjustSettings Protocol Started");
        m_bForcedNextStep = false;
        if (m_pEngine)
            m_pEngine->SetTerminationCount(0, nullptr);
        Enter(1);
        if (const int r = Sequence({[&] { return run.SetLaserLineState(0, true); },
                                    [&] { return run.SetPMParameterState(0, true); },
                                    [&] { return run.SetPMParameterState(1, true); }, [&] { return Waste(500); }}))
            return Fail(r);
        break;
    case 2:
        if (!Waited(1, kWasteBit))
            return 0;
        Enter(2);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 3:
        if (!Waited(2))
            return 0;
        Enter(3);
        if (const int r = Capillary(5))
            return Fail(r);
        break;
    case 4:
        if (!Waited(3))
            return 0;
        Enter(4);
        if (const int r = Capillary(CapillarySpeed()))
            return Fail(r);
        break;
    case 5:
    case 14:
        if (!Waited(m_nStepIndex - 1, kCapillaryBit))
            return 0;
        Enter(m_nStepIndex);
        if (const int r = StartCollection())
            return Fail(r);
        break;
    case 6:
    case 15:
        if (!Waited(m_nStepIndex - 1))
        {
            if (const int r = Collect())
                return Fail(r);
            return 0;
        }
        Enter(m_nStepIndex);
        if (const int r = StopCollectionAndFindBaseline())
            return Fail(r);
        break;
    case 7:
        if (!Waited(6))
            return 0;
        Enter(7, false);
        run.SetRawDataRate(20000);
        break;
    case 8:
        if (!Waited(7))
            return 0;
        Enter(8);
        if (const int r = run.EnableEventDetection(m_pEventDetection))
            return Fail(r);
        break;
    case 9:
        if (!Waited(8))
            return 0;
        // The syringe ended the capillary run before the operator did.
        if (!Bit(kCapillaryBit))
            m_capillaryRunEnded = true;
        Enter(9);
        if (const int r = run.DisableEventDetection())
            return Fail(r);
        break;
    case 10:
        if (!Waited(9))
            return 0;
        Enter(10, false);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 11:
        if (!Waited(10))
            return 0;
        Enter(11);
        if (const int r = Waste(500))
            return Fail(r);
        break;
    case 12:
        if (!Waited(11, kWasteBit))
            return 0;
        Enter(12);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 13:
        if (!Waited(12))
            return 0;
        Enter(13, false);
        if (const int r = Capillary(CapillarySpeed()))
            return Fail(r);
        break;
    case 16:
        if (!Waited(15))
            return 0;
        Enter(16, false);
        break;
    case 17:
    {
        if (!Waited(16))
            return 0;
        Enter(17);
        run.Abort();
        m_capillaryRunEnded = false;
        ReinitializeProtocolState();
        if (m_pEngine)
            if (ZarvoEngineCallback complete = m_pEngine->CallAdjustSettingsComplete())
                reinterpret_cast<void (*)(intptr_t)>(complete)(CZarvoLibraryContext::Instance().GetHostContext());
        Log(kStatus, "AdjustSettings Protocol Completed");
        return 0;
    }
    default:
        return 0;
    }
    ++m_nStepIndex;
    return 0;
}

// ---- the sampling run ----

int CZarvoOrbanelSamplingProtocol::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoOrbanelSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

int CZarvoOrbanelSamplingProtocol::BuildSteps()
{
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Establishing Steady Flow", 12000, false);
    SetStep(4, "Acquiring", 10, false);
    SetStep(5, "Acquiring...", kAcquireMs, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Ready for Next Sample", 0, false);
    return 0;
}

// Each run checks the syringe's end afresh.
int CZarvoOrbanelSamplingProtocol::OnStart()
{
    const int r = CZarvoProtocol::OnStart();
    ++m_nRunsStarted;
    m_bSyringeEndSeen = false;
    if (m_pEngine)
        Log(kStatus, "Sampling Protocol Started for Sample # " + std::to_string(m_pEngine->GetSampleCounter()));
    return r;
}

int CZarvoOrbanelSamplingProtocol::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
        return Fail(r);
    if (!m_pRunDriver)
        return Fail(1);
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    CZarvoRunDriver& run = *m_pRunDriver;
    switch (m_nStepIndex)
    {
    case 1:
        Enter(1);
        if (const int r = Sequence({[&] { return run.SetPMParameterState(0, true); },
                                    [&] { return run.SetPMParameterState(1, true); },
                                    [&]
                                    {
                                        // Both consumers off: the first answers 1 while the other still runs.
                                        run.DisableEventDetection();
                                        run.DisableRawDataCollection();
                                        return run.Abort();
                                    }}))
            return Fail(r);
        run.SetRawDataRate(20000);
        // The pump is reset on the first run and every twentieth.
        m_nStepIndex = m_nRunsStarted == 1 || m_nRunsStarted % 20 == 0 ? kChildStep : 2;
        return 0;
    case kChildStep:
        if (!Waited(1))
            return 0;
        m_nCurrentStep = kChildStep;
        if (!m_pChildProtocol)
        {
            m_bForcedNextStep = false;
            Log(kStatus, "Pump Reset protocol to start");
            if (const int r = StartPumpReset())
                return Fail(r);
        }
        else if (m_pChildProtocol->GetStatus() == kRunning)
        {
            if (m_bForcedNextStep)
            {
                m_bForcedNextStep = false;
                m_pChildProtocol->NextStep();
            }
        }
        else
        {
            delete m_pChildProtocol;
            m_pChildProtocol = nullptr;
            m_bForcedNextStep = true;
        }
        m_nStepIndex = 2;
        return 0;
    case 2:
        if (m_pChildProtocol && !(m_bForcedNextStep || ChildEnded()))
            return 0;
        m_bForcedNextStep = false;
        Enter(2);
        DropChild();
        if (const int r = Capillary(25))
            return Fail(r);
        break;
    case 3:
        if (!Waited(2))
            return 0;
        Enter(3);
        if (const int r = Capillary(CapillarySpeed()))
            return Fail(r);
        break;
    case 4:
        if (!Waited(3))
            return 0;
        Enter(4, false);
        break;
    case 5:
        if (!Waited(4))
            return 0;
        Enter(5);
        if (const int r = Capillary(m_pEngine ? CapillarySpeed() : 5))
            return Fail(r);
        if (const int r = run.EnableEventDetection(m_pEventDetection))
            return Fail(r);
        break;
    case 6:
    {
        const bool timedOut = StepElapsed() >= static_cast<uint32_t>(kAcquireMs);
        if (!(m_bForcedNextStep || !Bit(kDetectionBit) || timedOut))
        {
            if (!m_bSyringeEndSeen)
            {
                float position = -1.0f;
                if (run.GetMotorPosition(position) == 0 && position == 0.0f)
                {
                    m_bSyringeEndSeen = true;
                    run.DisableEventDetection();
                }
            }
            return 0;
        }
        if (timedOut)
            Log(kWarning, "The run timed out before enough events were acquired.");
        Enter(6);
        if (const int r = run.DisableEventDetection())
            return Fail(r);
        break;
    }
    case 7:
        if (!Waited(6))
            return 0;
        Enter(7);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 8:
        if (!Waited(7))
            return 0;
        Enter(8);
        if (const int r = Waste(250))
            return Fail(r);
        break;
    case 9:
        if (!Waited(8, kWasteBit))
            return 0;
        Enter(9);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 10:
        if (!Waited(9))
            return 0;
        m_nCurrentStep = 10;
        Log(kStatus, "Ready for Next Sample");
        ReinitializeProtocolState();
        Log(kStatus, "Sampling Protocol Completed");
        return 0;
    default:
        return 0;
    }
    ++m_nStepIndex;
    return 0;
}

// ---- the plate's sampling run ----

int CZarvoOrbanelSamplingProtocolKemwa::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoOrbanelSamplingProtocolKemwa::GetProtocolVersion(std::string& version) const
{
    version = "2.5";
    return 0;
}

int CZarvoOrbanelSamplingProtocolKemwa::BuildSteps()
{
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Establishing Steady Flow", 12000, false);
    SetStep(4, "Acquiring", 10, false);
    SetStep(5, "Acquiring...", kAcquireMs, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Current Sample Acquired", 0, false);
    return 0;
}

// The plate counts its samples from 0: the log names the next.
int CZarvoOrbanelSamplingProtocolKemwa::OnStart()
{
    const int r = CZarvoProtocol::OnStart();
    ++m_nRunsStarted;
    if (m_pEngine)
        Log(kStatus, "Sampling Protocol Started for Sample # " + std::to_string(m_pEngine->GetSampleCounter() + 1));
    return r;
}

int CZarvoOrbanelSamplingProtocolKemwa::OnService()
{
    if (const int r = CZarvoProtocol::OnService())
        return Fail(r);
    if (!m_pRunDriver)
        return Fail(1);
    if (m_nStepIndex == 0)
        m_nStepIndex = 1;
    CZarvoRunDriver& run = *m_pRunDriver;
    switch (m_nStepIndex)
    {
    case 1:
        Enter(1);
        if (const int r = Sequence({[&] { return run.SetLaserLineState(0, true); },
                                    [&] { return run.SetPMParameterState(0, true); },
                                    [&] { return run.SetPMParameterState(1, true); }, [&] { return run.Abort(); }}))
            return Fail(r);
        run.SetRawDataRate(20000);
        break;
    case 2:
        m_bForcedNextStep = false;
        Enter(2);
        if (const int r = Capillary(15))
            return Fail(r);
        break;
    case 3:
        if (!Waited(2))
            return 0;
        Enter(3);
        if (const int r = Capillary(CapillarySpeed()))
            return Fail(r);
        break;
    case 4:
        if (!Waited(3))
            return 0;
        Enter(4, false);
        break;
    case 5:
        if (!Waited(4))
            return 0;
        Enter(5);
        if (const int r = run.EnableEventDetection(m_pEventDetection))
            return Fail(r);
        break;
    case 6:
        if (!Bit(kCapillaryBit))
        {
            LogWorklistMessage(1, "Pump reached the home limit unexpectedly.");
            m_bForcedNextStep = true;
        }
        if (StepElapsed() >= static_cast<uint32_t>(kAcquireMs))
        {
            LogWorklistMessage(1, "The run timed out.");
            LogWorklistMessage(2, "The run timed out before enough events were acquired. The concentration may be too "
                                  "low. You should re-run the sample.");
            Log(kWarning, "The run timed out before enough events were acquired.");
            m_bForcedNextStep = true;
        }
        if (!m_bForcedNextStep && Bit(kDetectionBit))
            return 0;
        Enter(6);
        if (const int r = run.DisableEventDetection())
            return Fail(r);
        break;
    case 7:
        if (!Waited(6))
            return 0;
        Enter(7);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 8:
        if (!Waited(7))
            return 0;
        Enter(8);
        if (const int r = Waste(500))
            return Fail(r);
        break;
    case 9:
        if (!Waited(8, kWasteBit))
            return 0;
        Enter(9);
        if (const int r = run.Abort())
            return Fail(r);
        break;
    case 10:
        if (!Waited(9))
            return 0;
        m_nCurrentStep = 10;
        LogWorklistMessage(4, "*** STATUS: %s", "Current Sample Acquired");
        Log(kStatus, "Current Sample Acquired");
        ReinitializeProtocolState();
        Log(kStatus, "Sampling Protocol Completed");
        return 0;
    default:
        return 0;
    }
    ++m_nStepIndex;
    return 0;
}
} // namespace ZarvoLegacy
