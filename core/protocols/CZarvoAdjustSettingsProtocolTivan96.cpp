/*
 * Prepares a sample for adjusting settings: chooses a well or tube, washes, mixes and loads it,
 * one phase per tick, before the protocol's own steps run. ServicePreparationThenSteps drives
 * DoAdjustSteps, whose odd phases act and whose even ones from 4 on wait for the tray.
 * DoCheckAdjustSteps is the shorter sequence for the instrument check. The phase number, the
 * stored row and column and m_bActionStarted link the ticks: a wash or mix sets the flag, and the
 * waiting phase after it reads it.
 */
#include "protocols/CZarvoAdjustSettingsProtocolTivan96.h"

#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/CZarvoLoadDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "base/CZarvoHandleRegistry.h"
#include "base/CZarvoUtility.h"
#include "runner/CZarvoProtocolEngine.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "protocols/ZarvoCheckWash.h"
#include "protocols/ZarvoWorklistLog.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

namespace
{
// The tray's state bits.
using Tray = CZarvoLoadDriverTivan96;
constexpr int kAllWashTubesUsed = 7;
constexpr int kErrorLevel = 1; // the host worklist log's error
const QString kSequencerName = QStringLiteral("Zarvo Sequencer");

QString SpeedText(int speed)
{
    if (speed < 0)
        return QString::number(speed);
    if (speed == 0)
        return QStringLiteral("low (0)");
    if (speed == 1)
        return QStringLiteral("medium (1)");
    return QStringLiteral("high (%1)").arg(speed);
}

void CallHost(ZarvoAbortProtocolCallback callback)
{
    if (callback)
        callback(CZarvoAssayEngine::GetHostContext());
}
} // namespace

CZarvoAdjustSettingsProtocolTivan96::CZarvoAdjustSettingsProtocolTivan96(const QString& name,
                                                                         const QString& version)
    : CZarvoProtocol(name, version)
{
}

CZarvoAdjustSettingsProtocolTivan96::~CZarvoAdjustSettingsProtocolTivan96()
{
    m_pWorklist = nullptr;
    m_pLoadDriver = nullptr;
}

void CZarvoAdjustSettingsProtocolTivan96::GetCurrentRowCol(short* row, short* column) const
{
    if (row)
        *row = m_shRow;
    if (column)
        *column = m_shColumn;
}

int CZarvoAdjustSettingsProtocolTivan96::NextStep()
{
    CZarvoProtocol::NextStep();
    m_bSubclassFlag = false;
    return 0;
}

int CZarvoAdjustSettingsProtocolTivan96::OnAbort()
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings protocol aborted"));
    CZarvoProtocol::OnAbort();
    m_bSubclassFlag = false;
    return 0;
}

// Phase 0 makes DoAdjustSteps and DoCheckAdjustSteps refuse to run until StartPreparation sets
// phase 1. The chosen row and column are lost too. m_bBusy is not touched here; StartPreparation
// clears it.
void CZarvoAdjustSettingsProtocolTivan96::ReinitializeProtocolState()
{
    CZarvoProtocol::ReinitializeProtocolState();
    m_nPreparationPhase = 0;
    m_pWorklist = nullptr;
    m_shRow = m_shColumn = m_shWellIndex = 0;
    m_nSubclassValue = 0;
}

void CZarvoAdjustSettingsProtocolTivan96::StartPreparation()
{
    m_bBusy = false;
    m_nPreparationPhase = 1;
}

// The base holds no check position, so DoCheckAdjustSteps stops in phase 1 with result 1 unless a
// subclass overrides this.
bool CZarvoAdjustSettingsProtocolTivan96::GetCheckEnginePosition(int&, int&)
{
    return false;
}

void CZarvoAdjustSettingsProtocolTivan96::StorePosition(int row, int column)
{
    m_shRow = static_cast<short>(row);
    m_shColumn = static_cast<short>(column);
    // Zero-based well number from one-based row and column, 12 wells to a row: row 1, column 1
    // gives 0, and row 2, column 3 gives 3 + 24 - 13 = 14. For a tube (row 0) CheckMixTime does
    // not use it.
    m_shWellIndex = static_cast<short>(column + row * 12 - 13);
}

// The worklist of the active run, or that of a paused sequencer, which has put it aside.
CZarvoWorklist* CZarvoAdjustSettingsProtocolTivan96::FindWorklist()
{
    if (!m_pEngine)
        return nullptr;
    if (CZarvoWorklist* active = m_pEngine->GetActiveWorklist())
        return active;
    CZarvoProtocol* found = nullptr;
    m_pEngine->FindProtocol(kSequencerName, found);
    // A failed lookup and a protocol of another class both give null here. A sequencer that is
    // running, not suspended, is not asked either.
    auto* sequencer = dynamic_cast<CZarvoSequencerProtocol*>(found);
    if (sequencer && sequencer->GetStatus() == ProtocolSuspended)
        return sequencer->GetWorklistPtr();
    return nullptr;
}

// Picks what to abort and which call-back the host gets: a running sequencer is aborted and
// reported through CallAbortProtocol, otherwise this protocol is aborted and reported through
// CallAdjustSettingsAborted. A suspended sequencer counts as not running, so only the adjustment
// is aborted.
void CZarvoAdjustSettingsProtocolTivan96::AbortRun()
{
    CZarvoProtocol* sequencer = nullptr;
    if (m_pEngine)
        m_pEngine->FindProtocol(kSequencerName, sequencer);
    if (sequencer && sequencer->GetStatus() == ProtocolRunning)
    {
        // The sequencer's abort takes this protocol with it when it started it.
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(sequencer);
        CallHost(m_pEngine ? m_pEngine->CallAbortProtocol() : nullptr);
        return;
    }
    if (m_pProtocolEngine)
        m_pProtocolEngine->AbortProtocol(this);
    CallHost(m_pEngine ? m_pEngine->CallAdjustSettingsAborted() : nullptr);
}

// Without a way to choose (no selection call-back outside automation, no worklist in automation) the
// position would be a stale one, and the tray would be sent to "T00": the choice fails instead.
int CZarvoAdjustSettingsProtocolTivan96::KemwaSetAdjustWell()
{
    int row = 0;
    int column = 0;
    if (m_pEngine && m_pEngine->GetAutomationMode())
    {
        if (!m_pWorklist)
            return 1;
        m_pWorklist->GetAdjustSettingsWellName(row, column);
        StorePosition(row, column);
        return 0;
    }
    ZarvoWellSelectionCallback select = m_pEngine ? m_pEngine->CallAdjustWellSelection() : nullptr;
    if (!select)
        return 1;
    long chosenRow = row;
    long chosenColumn = column;
    if (select(CZarvoAssayEngine::GetHostContext(), chosenRow, chosenColumn))
    {
        StorePosition(static_cast<int>(chosenRow), static_cast<int>(chosenColumn));
        return 0;
    }
    // A cancelled selection is aborted here and returns 0, since a nonzero result would make
    // DoAdjustSteps call AbortRun a second time.
    AbortRun();
    return 0;
}

// Starts the wash the worklist asks for and sets m_bActionStarted only when the driver accepts it,
// so the wait in phase 4 is skipped when no wash is due.
int CZarvoAdjustSettingsProtocolTivan96::CheckAndDoWashing()
{
    m_bActionStarted = false;
    CZarvoWorklist* worklist = m_pWorklist;
    if (!worklist || !m_pLoadDriver)
        return 0;
    if (!worklist->GetCapillaryWashState() && !worklist->GetMixerWashState())
        return 0;
    const bool automation = m_pEngine && m_pEngine->GetAutomationMode();
    const int washTube = automation ? worklist->GetCapillaryWashTube() : 0;
    int result = 0;
    QString text;
    // The mixer wash is tested first because its driver call covers the capillary too: with both
    // states set there is one wash.
    if (worklist->GetMixerWashState())
    {
        result = m_pLoadDriver->WashCapillaryAndMixer(
            worklist->GetCapillaryWashTime(), worklist->GetMixSpeed(), worklist->GetMixTime(), washTube);
        text = QStringLiteral("Washing capillary and mixer.");
    }
    else
    {
        result = m_pLoadDriver->WashCapillary(worklist->GetCapillaryWashTime(), washTube);
        text = QStringLiteral("Washing capillary.");
    }
    if (result == 0)
    {
        if (m_pEngine)
            m_pEngine->AddLogEntry(ZarvoLogStatus, text);
        m_bActionStarted = true;
        return 0;
    }
    if (result == kAllWashTubesUsed && automation)
    {
        if (m_pEngine)
            m_pEngine->AddLogEntry(
                ZarvoLogError,
                QStringLiteral("All the wash tubes have been used up, aborting sequencer protocol."));
        AbortRun();
    }
    return result;
}

// The mix clock restarts before the tray is told, so a refused mix also counts as a mix.
void CZarvoAdjustSettingsProtocolTivan96::CheckMixTime()
{
    CZarvoWorklist* worklist = m_pWorklist;
    CZarvoTray* tray = nullptr;
    if (!worklist || worklist->GetTray(tray) != 0 || !tray || !m_pLoadDriver)
        return;
    CZarvoSampleContainer* container = nullptr;
    if (m_shRow > 0)
    {
        CZarvoWell* well = nullptr;
        if (tray->GetWell(m_shRow, m_shColumn, well) == 0)
            container = well;
    }
    else
    {
        CZarvoTube* tube = nullptr;
        if (tray->GetTube(m_shColumn, tube) == 0)
            container = tube;
    }
    if (!container)
        return;
    const long now = static_cast<long>(CZarvoUtility::GetTickCount() / 1000);
    // Both times are in whole seconds, and the limit itself still passes: with a limit of 60, a
    // sample mixed 60 seconds ago is left alone and one mixed 61 seconds ago is mixed again.
    if (now - container->GetMixStartTime() <= worklist->GetMaxAllowedTimeAfterMix())
        return;
    const int speed = container->GetMixSpeed();
    const int time = container->GetMixTime();
    container->SetMixStartTime(static_cast<int>(now));
    int result = 0;
    QString text;
    if (m_shRow <= 0)
    {
        result = m_pLoadDriver->SetMixTubePosition(m_shColumn);
        if (result == 0)
            result = m_pLoadDriver->MixTube(m_shColumn, speed, time);
        // Columns above 10 are logged as w tubes counted from 1, so 12 reads "w2", while 3 reads
        // "T03".
        text = m_shColumn > 10
                   ? QStringLiteral("Mixing Tube w%1, Time: %2 sec, Speed: %3").arg(m_shColumn - 10)
                   : QStringLiteral("Mixing Tube T%1, Time: %2 sec, Speed: %3")
                         .arg(m_shColumn, 2, 10, QLatin1Char('0'));
        // QString::arg fills the lowest-numbered marker left, so the time must come before the
        // speed. The logged time is one more than the value given to the driver.
        text = text.arg(time + 1).arg(SpeedText(speed));
    }
    else
    {
        result = m_pLoadDriver->SetMixWellPosition(0, m_shWellIndex);
        if (result == 0)
            result = m_pLoadDriver->MixWell(0, m_shWellIndex, speed, time);
        // Turns the zero-based index back into a name: for 14, 14 / 12 = 1 gives the letter B and
        // 14 % 12 + 1 = 3 the column, so "B03".
        text = QStringLiteral("Mixing Well %1%2, for %3 sec, Speed: %4")
                   .arg(QChar(65 + m_shWellIndex / 12))
                   .arg(m_shWellIndex % 12 + 1, 2, 10, QLatin1Char('0'))
                   .arg(time + 1)
                   .arg(SpeedText(speed));
    }
    if (result != 0)
        return;
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, text);
    m_bActionStarted = true;
}

int CZarvoAdjustSettingsProtocolTivan96::LoadPosition()
{
    if (!m_pLoadDriver)
        return 1;
    int result = 0;
    if (m_shRow > 0)
    {
        // Worked out from the row and column, not read from m_shWellIndex, which the check
        // preparation does not set. Row 2, column 3 gives 12 + 2 = 14, the same as in
        // StorePosition.
        const int well = (m_shRow - 1) * 12 + (m_shColumn - 1);
        result = m_pLoadDriver->SetLoadWellPosition(0, well);
        if (result == 0)
            result = m_pLoadDriver->LoadWell(0, well);
    }
    else
    {
        result = m_pLoadDriver->SetLoadTubePosition(m_shColumn);
        if (result == 0)
            result = m_pLoadDriver->LoadTube(m_shColumn);
    }
    if (result != 0)
        return result;
    if (m_pEngine)
    {
        if (ZarvoShowSlectedWellCallback show = m_pEngine->CallShowSlectedWell())
            show(CZarvoAssayEngine::GetHostContext(), m_shRow, m_shColumn);
    }
    return 0;
}

// Both preparations wait on the tray the same way: a wash or mix that never started is not waited for,
// the load always is. A tray whose state cannot be read would hold the preparation for ever: it ends as a
// failed load.
int CZarvoAdjustSettingsProtocolTivan96::TrayActionDone(long bit, bool& done)
{
    done = true;
    // The flag speaks for a wash or mix only. LoadPosition does not set it, and the phase that
    // waits for the load is reached only after the tray accepted one.
    if (bit != Tray::kTrayLoading && !m_bActionStarted)
        return 0;
    long state = 0;
    // A missing driver counts as a failure with result 1. The reset takes the phase back to 0, so
    // the callers return without resetting again.
    if (const int result = m_pLoadDriver ? m_pLoadDriver->GetStatus(state) : 1)
    {
        ReinitializeProtocolState();
        return result;
    }
    // A set bit means the action is still under way, and the caller then keeps its phase.
    done = !(state & bit);
    return 0;
}

int CZarvoAdjustSettingsProtocolTivan96::DoAdjustSteps()
{
    if (m_nPreparationPhase < 1)
        return 1;
    if (!m_pWorklist)
        m_pWorklist = FindWorklist();
    // A tick that arrives while a host call-back of this tick runs a dialog does nothing.
    if (m_bBusy)
        return 0;
    m_bBusy = true;
    enum
    {
        Stay,
        Advance
    } outcome = Advance;
    switch (m_nPreparationPhase)
    {
    case 1:
        if (const int result = KemwaSetAdjustWell())
        {
            AbortRun();
            ReinitializeProtocolState();
            m_bBusy = false;
            return result;
        }
        break;
    case 2:
        break;
    case 3:
        CheckAndDoWashing();
        break;
    case 4:
    case 6:
    case 8:
    {
        const long bit = m_nPreparationPhase == 4   ? Tray::kTrayWashing
                         : m_nPreparationPhase == 6 ? Tray::kTrayMixing
                                                    : Tray::kTrayLoading;
        bool done = true;
        if (const int result = TrayActionDone(bit, done))
        {
            // The tray did not tell its state: the protocol is idle again, which a host cannot tell from its
            // end. It is told, as for a load that failed, and the well is not taken as adjusted.
            const char* action = bit == Tray::kTrayWashing  ? "washing"
                                 : bit == Tray::kTrayMixing ? "mixing"
                                                            : "loading";
            LogWorklistMessage(kErrorLevel,
                               "*** ERROR: The tray did not answer while %s the sample (tray error %d): Adjust "
                               "Settings stopped.",
                               action, result);
            CallHost(m_pEngine ? m_pEngine->CallAdjustSettingsAborted() : nullptr);
            m_bBusy = false;
            m_pWorklist = nullptr;
            return result;
        }
        if (!done)
            outcome = Stay;
        break;
    }
    case 5:
        // Clears the flag the wash may have set; otherwise phase 6 would ask the tray about a mix
        // that never began when the worklist has the mixer off or the last mix is recent enough.
        m_bActionStarted = false;
        if (m_pWorklist && m_pWorklist->GetMixerState())
            CheckMixTime();
        break;
    case 7:
        if (const int result = LoadPosition())
        {
            // The protocol is idle again, which a host cannot tell from its end: it is told, as for an
            // abort, so that it neither takes the settings as adjusted nor waits on a protocol that stopped.
            LogWorklistMessage(kErrorLevel,
                               "*** ERROR: The sample could not be loaded (tray error %d): Adjust Settings stopped.",
                               result);
            ReinitializeProtocolState();
            CallHost(m_pEngine ? m_pEngine->CallAdjustSettingsAborted() : nullptr);
            m_bBusy = false;
            m_pWorklist = nullptr;
            return result;
        }
        break;
    default:
        m_pWorklist = nullptr;
        return 0;
    }
    if (outcome == Advance)
        ++m_nPreparationPhase;
    m_bBusy = false;
    // Dropped at the end of the tick so that a worklist replaced or deleted between ticks is not
    // used later; the next tick looks it up again.
    m_pWorklist = nullptr;
    return 0;
}

// Washes without asking a worklist. Phase 1 does not read the result; m_bActionStarted alone tells
// phase 2 whether there is a wash to wait for.
int CZarvoAdjustSettingsProtocolTivan96::DoCheckWashing()
{
    m_bActionStarted = false;
    if (!m_pLoadDriver)
        return 1;
    const int result = ZarvoCheckWash(*m_pLoadDriver, m_pEngine);
    if (result == 0)
        m_bActionStarted = true;
    return result;
}

// Mixes with a fixed speed of 1 and time of 2, whatever the sample's age or own settings. The
// caller must clear m_bActionStarted first, because this method only sets it.
void CZarvoAdjustSettingsProtocolTivan96::DoCheckMixing()
{
    if (!m_pLoadDriver)
        return;
    int result = 0;
    if (m_shRow == 0)
    {
        result = m_pLoadDriver->SetMixTubePosition(m_shColumn);
        if (result == 0)
            result = m_pLoadDriver->MixTube(m_shColumn, 1, 2);
    }
    else
    {
        // The formula of StorePosition, repeated because a check leaves m_shWellIndex alone: row
        // 1, column 12 gives 12 + 12 - 13 = 11.
        const int well = m_shColumn + m_shRow * 12 - 13;
        result = m_pLoadDriver->SetMixWellPosition(0, well);
        if (result == 0)
            result = m_pLoadDriver->MixWell(0, well, 1, 2);
    }
    if (result == 0)
        m_bActionStarted = true;
}

// Works in six phases: 1 takes the position and starts the wash, 3 mixes, 5 loads, and 2, 4 and 6
// wait for them. After phase 6 the number is 7, kCheckPreparationDone. m_pWorklist is not used,
// and a failure is only returned: this method does not tell the host of it.
int CZarvoAdjustSettingsProtocolTivan96::DoCheckAdjustSteps()
{
    if (m_nPreparationPhase < 1)
        return 1;
    if (m_bBusy)
        return 0;
    m_bBusy = true;
    bool advance = true;
    switch (m_nPreparationPhase)
    {
    case 1:
    {
        int row = 0;
        int column = 0;
        if (!GetCheckEnginePosition(row, column))
        {
            ReinitializeProtocolState();
            m_bBusy = false;
            return 1;
        }
        // The well index keeps its value: the check preparation computes its own.
        m_shRow = static_cast<short>(row);
        m_shColumn = static_cast<short>(column);
        DoCheckWashing();
        break;
    }
    case 2:
    case 4:
    case 6:
    {
        const long bit = m_nPreparationPhase == 2   ? Tray::kTrayWashing
                         : m_nPreparationPhase == 4 ? Tray::kTrayMixing
                                                    : Tray::kTrayLoading;
        if (const int result = TrayActionDone(bit, advance))
            return result;
        break;
    }
    case 3:
        m_bActionStarted = false;
        DoCheckMixing();
        break;
    case 5:
        if (const int result = LoadPosition())
        {
            ReinitializeProtocolState();
            return result;
        }
        break;
    default:
        return 0;
    }
    if (advance)
        ++m_nPreparationPhase;
    m_bBusy = false;
    return 0;
}

// A tick handles one phase at most, so phases 1 to 8 take at least eight ticks, and the ninth at
// the earliest runs beforeFirstStep and the first step. Without a tray the steps run directly.
int CZarvoAdjustSettingsProtocolTivan96::ServicePreparationThenSteps(const std::function<void()>& beforeFirstStep)
{
    if (const int result = ServiceOrReset(m_pRunDriver != nullptr))
        return result;
    if (m_nCurrentStepNumber != 0 || !m_pLoadDriver)
        return OnServiceXML();
    if (m_nPreparationPhase == 0)
        StartPreparation();
    if (m_nPreparationPhase < kPreparationDone)
        return DoAdjustSteps();
    // Phase 0 marks that no preparation is under way; left at 9, a later pass at step 0 would skip
    // the preparation.
    m_nPreparationPhase = 0;
    if (beforeFirstStep)
        beforeFirstStep();
    const int first = OnServiceXML();
    // The host hears of the start only if the first step succeeded and left the protocol running.
    if (first != 0 || m_nStatus != ProtocolRunning)
        return first;
    TellHostAdjustingBegan();
    return 0;
}

void CZarvoAdjustSettingsProtocolTivan96::TellHostAdjustingBegan()
{
    if (!m_pEngine)
        return;
    if (ZarvoStartAdjustSettingsCallback start = m_pEngine->CallStartAdjustSettings())
        start(CZarvoAssayEngine::GetHostContext(),
              CZarvoHandleRegistry::Instance().ForHost(static_cast<const CZarvoAssayEngine*>(m_pEngine),
                                                       static_cast<CZarvoProtocol*>(this),
                                                       CZarvoHandleRegistry::Kind::Protocol));
}
