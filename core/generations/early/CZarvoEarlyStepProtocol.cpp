/*
 * Runs a protocol's XML steps one after another from periodic service ticks. Each tick decides
 * whether the running step has ended and, if so, reads the next step's text, whose elements are
 * looked up in a handler map and act on the run driver or the event detection. The motor, raw-data
 * and acquisition flags tell later ticks what the step is still waiting for. Raw samples gather in
 * one buffer, which ComputeBaseline reads in a later element. The handlers written here give 0 for
 * success, 6 for a wrong element or attribute and 1 for a missing driver.
 */
#include "generations/early/CZarvoEarlyStepProtocol.h"

#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

#include "drivers/CZarvoRunDriver.h"
#include "drivers/ZarvoDriverStatus.h"
#include "events/CZarvoEventDetection.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoStepReader.h"
#include "runner/ZarvoRawDataWait.h"
#include "runner/IZarvoProtocolHost.h"

namespace
{
constexpr long kPumpRunBits = 2 | 4 | 8 | 16;
constexpr long kEventDetectionBit = 32;

QString Attribute(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name)).toString();
}

// Empty text or text that is not a whole number gives 0, so a Motor speed that cannot be read is
// refused by the check for speeds below 1.
int Decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Without a driver, or when the status cannot be read, no bit is set; OnServiceXML then takes a
// pump run or event detection as ended and does not wait on it.
long RunStatus(CZarvoRunDriver* run)
{
    long status = 0;
    if (!run || run->GetStatus(status) != 0)
        return 0;
    return status;
}
} // namespace

template <class Base>
TZarvoEarlySteps<Base>::TZarvoEarlySteps(const QString& name, const QString& version)
    : Base(name, version), m_RawBuffer(size_t(kRawBufferBytes))
{
    this->UseXML(true);
    RegisterEarlyHandlers();
}

template <class Base> void TZarvoEarlySteps<Base>::RegisterEarlyHandlers()
{
    // Handlers the base class registered are dropped, so an element not registered below makes its
    // step fail in ParseEarlyStep.
    m_mapXMLEventHandlers.clear();
    using Handler = int (CZarvoProtocol::*)(const QString&, const QXmlStreamAttributes&);
    const std::pair<const char*, Handler> shared[] = {
        {"AssayLog", &CZarvoProtocol::HandleAssayLog},
        {"DataAcq", &CZarvoProtocol::HandleDataAcq},
    };
    for (const auto& [element, handler] : shared)
        RegisterXMLEventHandler(QString::fromLatin1(element),
                                [this, handler](const QString& n, const QXmlStreamAttributes& a)
                                { return (static_cast<CZarvoProtocol*>(this)->*handler)(n, a); });
    RegisterXMLEventHandler(QStringLiteral("RawDataColl"),
                            [this](const QString& n, const QXmlStreamAttributes& a)
                            {
                                if (n != QLatin1String("RawDataColl"))
                                    return 6;
                                const bool on = Attribute(a, "state") == QLatin1String("Start");
                                const int result = SetRAWDataCollectionState(on);
                                // The count restarts only when collection really started. Stopping
                                // leaves it alone, so a later ComputeBaseline still finds the
                                // collected samples.
                                if (on && result == 0)
                                    m_nCollected = 0;
                                return result;
                            });
    RegisterXMLEventHandler(QStringLiteral("Motor"),
                            [this](const QString& n, const QXmlStreamAttributes& a)
                            {
                                if (n != QLatin1String("Motor"))
                                    return 6;
                                return DoMotorOperation(Attribute(a, "action"), Attribute(a, "speed"),
                                                        Attribute(a, "capSpeed"));
                            });
    RegisterXMLEventHandler(QStringLiteral("ReInitProtocol"),
                            [this](const QString& n, const QXmlStreamAttributes& a)
                            { return HandleReInitProtocol(n, a); });
    RegisterXMLEventHandler(QStringLiteral("Laser"),
                            [this](const QString& n, const QXmlStreamAttributes& a)
                            {
                                if (n != QLatin1String("Laser"))
                                    return 6;
                                const QString line = Attribute(a, "line");
                                const QString state = Attribute(a, "state");
                                if (line.isEmpty() || state.isEmpty())
                                    return 6;
                                if (!m_pRunDriver)
                                    return 1;
                                // Any state other than "On" switches the line off.
                                return m_pRunDriver->SetLaserLineState(Decimal(line), state == QLatin1String("On"));
                            });
    RegisterXMLEventHandler(QStringLiteral("PMT"), [this](const QString& n, const QXmlStreamAttributes& a)
                            { return HandlePMT(n, a); });
    RegisterXMLEventHandler(QStringLiteral("RawDataRate"),
                            [this](const QString& n, const QXmlStreamAttributes& a)
                            {
                                if (n != QLatin1String("RawDataRate"))
                                    return 6;
                                const QString freq = Attribute(a, "freq");
                                if (freq.isEmpty())
                                    return 6;
                                if (!m_pRunDriver)
                                    return 1;
                                m_pRunDriver->SetRawDataRate(Decimal(freq));
                                return 0;
                            });
    RegisterXMLEventHandler(QStringLiteral("ChildProtocol"),
                            [this](const QString& n, const QXmlStreamAttributes& a)
                            { return HandleChildProtocol(n, a); });
    RegisterXMLEventHandler(QStringLiteral("ComputeBaseline"),
                            [this](const QString& n, const QXmlStreamAttributes&)
                            {
                                if (n != QLatin1String("ComputeBaseline"))
                                    return 6;
                                return ComputeBaselineFromBuffer();
                            });
}

template <class Base> int TZarvoEarlySteps<Base>::ComputeBaselineFromBuffer()
{
    if (!m_pEventDetection)
        return 1;
    const int channels = m_pEventDetection->GetNumChannels();
    if (channels <= 0)
        return 1;
    // A sample is two bytes and a reading holds one sample per channel. With 6 channels, 1,000,000
    // bytes give 83,333 readings, and the 4 bytes of the unfinished reading are left out.
    const long readings = m_nCollected / (2L * channels);
    if (readings == 0)
    {
        AddAssayLogEntry(QString::fromLatin1(ZarvoRawDataWait::NoRawDataText()), ZarvoLogError);
        return 1;
    }
    return m_pEventDetection->FindBaseline(reinterpret_cast<short*>(m_RawBuffer.data()), readings);
}

template <class Base> bool TZarvoEarlySteps<Base>::HasWholeBlock() const
{
    const int channels = m_pEventDetection ? m_pEventDetection->GetNumChannels() : 0;
    // The block size is rounded down to whole readings before the comparison: a block of 100
    // samples with 6 channels would count as 96.
    return channels > 0 && m_nCollected / 2 >= CZarvoProtocol::kRawBlockSamples / channels * channels;
}

template <class Base> int TZarvoEarlySteps<Base>::DoMotorOperation(const QString& action, const QString& speedText,
                                              const QString& capSpeed)
{
    if (!m_pRunDriver)
        return 1;
    CZarvoRunDriver* run = m_pRunDriver;
    int speed = Decimal(speedText);
    if (action == QLatin1String("Stop"))
    {
        // Cleared before the abort, since OnServiceXML would otherwise see the pump bits fall and
        // take that as the end of the step. Stop is handled ahead of the speed check and so needs
        // no speed.
        m_bMotorRunning = false;
        return run->Abort();
    }
    PumpStep prepare = nullptr;
    PumpStep start = nullptr;
    // These builds have no clean run.
    if (action == QLatin1String("Clean") || !CZarvoProtocol::PumpSteps(action, prepare, start))
        return 6;
    if (action == QLatin1String("Capillary") && capSpeed == QLatin1String("yes") && m_pHost)
    {
        const int result = m_pHost->GetCapillaryRunSpeed(speed);
        if (result != 0)
            return result;
    }
    // Tested only after the host has been asked, so that the speed in force at that point is the
    // one checked.
    if (speed < 1)
        return 6;
    // Flow rate, preparation and start each run only if the one before succeeded. The motor flag
    // is set last, so a run that never began is not waited for.
    int result = run->SetFlowRate(speed);
    if (result == 0)
        result = (run->*prepare)();
    if (result == 0)
        result = (run->*start)();
    if (result == 0)
        m_bMotorRunning = true;
    return result;
}

template <class Base> int TZarvoEarlySteps<Base>::OnService()
{
    if (GetStatus() != CZarvoProtocol::ProtocolRunning)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // OnServiceXML counts as well, so one call of OnService on a running protocol raises the count
    // by two.
    ++m_nServiceCount;
    return OnServiceXML();
}

template <class Base> void TZarvoEarlySteps<Base>::ReinitializeProtocolState()
{
    Base::ReinitializeProtocolState();
    // Only the count is reset; the buffer keeps its memory and its old bytes, which are no longer
    // reachable through the count.
    m_nCollected = 0;
}

template <class Base> bool TZarvoEarlySteps<Base>::ParseEarlyStep(const ProtocolStep& step)
{
    // A copy: a handler may change the step table.
    const QString xml = step.strXML;
    const CZarvoStepReader::Outcome outcome = CZarvoStepReader::Read(
        xml,
        [this](const QString& name, const QXmlStreamAttributes& attributes)
        {
            ElementRead(name, attributes);
            // The enclosing element has no handler in the map, so without this line it would be
            // taken as unknown and every step would fail.
            if (name == QLatin1String("Step"))
                return true;
            const auto it = m_mapXMLEventHandlers.find(name);
            return it != m_mapXMLEventHandlers.end() && it->second(name, attributes) == 0;
        });
    return outcome == CZarvoStepReader::Completed;
}

template <class Base> void TZarvoEarlySteps<Base>::CompleteRun()
{
    // The completion hook and the signal come before the reset, so a directly connected receiver
    // runs while the state has not yet been reinitialized. The description is empty for a protocol
    // without steps.
    OnComplete();
    const QString last = m_vecSteps.empty() ? QString() : m_vecSteps.back().strDescription;
    emit this->EndOfProtocol(this->GetProtocolName(), last);
    ReinitializeProtocolState();
}

// m_nNextStepIndex is the step to begin next, counted from 1, so the running step is one below it.
// A step ends when its pump run, child protocol or event detection ends, when its time is up, or
// when the next step is forced. If none of these holds, the tick reads raw data and returns.
template <class Base> int TZarvoEarlySteps<Base>::OnServiceXML()
{
    if (GetStatus() != CZarvoProtocol::ProtocolRunning)
    {
        ReinitializeProtocolState();
        return 1;
    }
    ++m_nServiceCount;
    bool due = false;
    // Index 0 means the run has not begun: flags left by an earlier run are cleared and step 1
    // begins in this same tick.
    if (m_nNextStepIndex == 0)
    {
        m_bMotorRunning = m_bRawDataCollectionOn = m_bDataAcquisitionOn = false;
        m_nNextStepIndex = 1;
        due = true;
    }
    const auto stepAt = [this](int number) -> const ProtocolStep*
    {
        // Numbers start at 1 and the table at 0: with three steps, number 3 gives entry 2 and
        // number 4 gives null.
        return number >= 1 && number <= int(m_vecSteps.size()) ? &m_vecSteps[size_t(number - 1)] : nullptr;
    };
    if (m_nCurrentStepNumber >= 1 && m_nCurrentStepNumber != CZarvoProtocol::kChildStepNumber)
    {
        if (const ProtocolStep* step = stepAt(m_nCurrentStepNumber))
        {
            // The unsigned difference stays right when the tick count wraps. Here the ticks are
            // scaled for display, while the test for the end of the step scales the allotted time
            // instead. A step without a time shows 0.
            const qint64 elapsed =
                step->lnTimeAllocated > 0
                    ? qint64(double(quint32(ZarvoClock::TickCount() - m_ulStepStartTick)) * ZarvoClock::TimeScale())
                    : 0;
            emit this->ShowStatus(step->strDescription, int(step->lnTimeAllocated / 1000), int(elapsed / 1000));
        }
    }
    // The index was made at least 1 above, so it is 0 here only if a receiver of ShowStatus
    // changed it.
    if (m_nNextStepIndex == 0)
        return 0;

    if (m_bMotorRunning && !(RunStatus(m_pRunDriver) & kPumpRunBits))
    {
        m_bMotorRunning = false;
        due = true;
    }
    if (m_pChildProtocol)
    {
        const int status = m_pChildProtocol->GetStatus();
        if (status == CZarvoProtocol::ProtocolRunning || status == CZarvoProtocol::ProtocolSuspended)
        {
            // A forced step goes to the active child, and the parent's request is used up, so the
            // parent stays at its own step.
            if (m_bForcedNextStep)
                m_pChildProtocol->NextStep();
            m_bForcedNextStep = false;
            return 0;
        }
        // The pointer is only let go here, not deleted.
        m_pChildProtocol = nullptr;
        due = true;
    }
    if (!due && m_bDataAcquisitionOn && !(RunStatus(m_pRunDriver) & kEventDetectionBit))
    {
        m_bDataAcquisitionOn = false;
        due = true;
    }
    if (!due && m_nNextStepIndex > 1)
    {
        // A step with an allotted time of 0 never times out and ends only through its pump, child,
        // detection or a forced step.
        const ProtocolStep* running = stepAt(m_nNextStepIndex - 1);
        const qint64 stepMs = running ? ZarvoClock::ScaledMs(running->lnTimeAllocated) : 0;
        const qint64 elapsed = qint64(quint32(ZarvoClock::TickCount() - m_ulStepStartTick));
        // A collection step whose time is up waits for its first whole block, up to the limit.
        if (running && running->lnTimeAllocated > 0 && elapsed >= stepMs &&
            !(m_bRawDataCollectionOn && !m_bForcedNextStep &&
              ZarvoRawDataWait::Holds(HasWholeBlock(), elapsed, stepMs)))
        {
            // Acquisition still on at this point means that time ran out before detection ended by
            // itself.
            if (m_bDataAcquisitionOn)
                AddAssayLogEntry(QStringLiteral("The run timed out before enough events were acquired."),
                                 ZarvoLogWarning);
            due = true;
        }
    }
    if (!due)
    {
        // A full buffer stops the reading but not the step, which goes on until its usual end.
        if (m_bRawDataCollectionOn && m_nCollected < kRawBufferBytes && m_pRunDriver)
        {
            // Writing resumes on a whole sample: after 1001 bytes it starts at 1000 and overwrites
            // the odd byte.
            const long at = m_nCollected & ~1L;
            const long room = kRawBufferBytes - at;
            long bytes = 0;
            int result = m_pRunDriver->GetRawData(reinterpret_cast<short*>(m_RawBuffer.data() + at), room, bytes);
            // A driver that claims more than there was room for is not believed.
            if (result == 0 && (bytes < 0 || bytes > room))
                result = 1;
            if (result != 0)
            {
                ReinitializeProtocolState();
                return result;
            }
            m_nCollected = at + bytes;
        }
        if (!m_bForcedNextStep)
            return 0;
    }

    // Begin the next step.
    m_bForcedNextStep = false;
    m_nCurrentStepNumber = m_nNextStepIndex;
    // Taken before the step is read, so the time its handlers need counts toward the step.
    m_ulStepStartTick = ZarvoClock::TickCount();
    const ProtocolStep* step = stepAt(m_nNextStepIndex);
    if (!step)
    {
        // Nothing left to read (a protocol without steps): the run is over.
        CompleteRun();
        return 0;
    }
    if (!ParseEarlyStep(*step))
    {
        // A step that fails ends the run without OnComplete and without the EndOfProtocol signal.
        ReinitializeProtocolState();
        return 0;
    }
    if (GetStatus() != CZarvoProtocol::ProtocolRunning)
        return 0;
    // A handler that leaves the index at 0 makes the next tick start over at step 1, so 0 must not
    // be raised.
    if (m_nNextStepIndex != 0)
        ++m_nNextStepIndex;
    // The run completes in the tick that reads the last step, without waiting for that step's
    // time: with three steps the index becomes 4 right after step 3 is read.
    if (m_nNextStepIndex > int(m_vecSteps.size()))
        CompleteRun();
    return 0;
}

// The member definitions live here, so each further base class needs its own instantiation line.
template class TZarvoEarlySteps<CZarvoProtocol>;
template class TZarvoEarlySteps<CZarvoAdjustSettingsProtocolTivan96>;
