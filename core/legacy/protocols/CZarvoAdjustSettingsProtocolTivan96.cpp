#include "legacy/protocols/CZarvoAdjustSettingsProtocolTivan96.h"

#include "base/ZarvoLibrary.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/ZarvoMixSpeedText.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <cstdio>

namespace ZarvoLegacy
{
namespace
{
constexpr int kStatus = 2;
constexpr int kError = 8;
constexpr int kLoadBit = 0x02;
constexpr int kMixBit = 0x04;
constexpr int kWashBit = 0x40;

intptr_t Host()
{
    return CZarvoLibraryContext::Instance().GetHostContext();
}

CZarvoProtocol* RunningSequencer(CZarvoAssayEngine* engine, int status)
{
    CZarvoProtocol* sequencer = nullptr;
    if (engine)
        engine->FindProtocol("Zarvo Sequencer", sequencer);
    return sequencer && sequencer->GetStatus() == status ? sequencer : nullptr;
}
} // namespace

CZarvoAdjustSettingsProtocolTivan96::CZarvoAdjustSettingsProtocolTivan96()
{
    m_pProtocolEngine = nullptr;
    m_pRunDriver = nullptr;
}

CZarvoAdjustSettingsProtocolTivan96::~CZarvoAdjustSettingsProtocolTivan96()
{
    m_pWorklist = nullptr;
    m_pLoadDriver = nullptr;
}

int CZarvoAdjustSettingsProtocolTivan96::Create(CZarvoAssayEngine* engine)
{
    if (const int r = CZarvoStepProtocol::Create(engine))
        return r;
    m_pAssayEngine = engine;
    m_pLoadDriver = m_pInstrumentDriver->GetLoadDriver();
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoAdjustSettingsProtocolTivan96::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kRawDataSize;
    return traits;
}

void CZarvoAdjustSettingsProtocolTivan96::ReinitializeProtocolState()
{
    CZarvoStepProtocol::ReinitializeProtocolState();
    m_adjustSubStep = 0;
    m_pWorklist = nullptr;
    m_adjustRow = 0;
    m_adjustCol = 0;
    m_adjustWellIndex = 0;
    m_lastMixTick = 0;
}

// A forced step or an abort never leaves the sub-machine blocked behind a sub-step that did not finish.
int CZarvoAdjustSettingsProtocolTivan96::NextStep()
{
    CZarvoStepProtocol::NextStep();
    m_capillaryRunEnded = false;
    m_adjustStepBusy = false;
    return 0;
}

int CZarvoAdjustSettingsProtocolTivan96::OnAbort()
{
    CZarvoStepProtocol::OnAbort();
    m_capillaryRunEnded = false;
    m_adjustStepBusy = false;
    return 0;
}

void CZarvoAdjustSettingsProtocolTivan96::AbortWithError(const char* text)
{
    if (m_pAssayEngine)
        m_pAssayEngine->AddLogEntry(kError, text);
    // Without a protocol engine servicing it, the protocol still must end.
    if (!m_pProtocolEngine || m_pProtocolEngine->AbortProtocol(this) != 0)
        OnAbort();
}

int CZarvoAdjustSettingsProtocolTivan96::Columns() const
{
    CZarvoTray* tray = nullptr;
    if (m_pWorklist)
        m_pWorklist->GetTray(tray);
    return tray && tray->GetNumColumns() > 0 ? tray->GetNumColumns() : 12;
}

bool CZarvoAdjustSettingsProtocolTivan96::ServiceAdjustSteps()
{
    if (m_adjustSubStep == 0)
    {
        m_adjustStepBusy = false;
        m_adjustSubStep = 1;
        DoAdjustSteps();
        return false;
    }
    if (m_adjustSubStep <= 8)
    {
        DoAdjustSteps();
        return false;
    }
    m_adjustStepBusy = false;
    m_adjustSubStep = 0;
    m_nStepIndex = 1;
    if (m_pAssayEngine)
        if (ZarvoEngineCallback callback = m_pAssayEngine->CallStartAdjustSettings())
            reinterpret_cast<void (*)(intptr_t, CZarvoProtocol*)>(callback)(Host(), this);
    return true;
}

bool CZarvoAdjustSettingsProtocolTivan96::WaitFor(int bit, int& result)
{
    m_adjustStepBusy = false;
    int word = 0;
    result = m_pLoadDriver ? m_pLoadDriver->GetStatus(word) : 1;
    if (result != 0)
    {
        // A loader that cannot be asked would leave the protocol waiting for ever.
        AbortWithError("The tray loader does not answer, aborting adjust settings.");
        return false;
    }
    return (word & bit) != 0;
}

int CZarvoAdjustSettingsProtocolTivan96::DoAdjustSteps()
{
    if (m_adjustSubStep <= 0)
        return 1;
    if (!m_pWorklist && m_pAssayEngine)
        m_pWorklist = m_pAssayEngine->GetWorklist();
    if (m_adjustStepBusy)
        return 0;
    m_adjustStepBusy = true;

    auto advance = [this]()
    {
        ++m_adjustSubStep;
        m_adjustStepBusy = false;
        m_pWorklist = nullptr;
        return 0;
    };
    auto wait = [this]()
    {
        m_pWorklist = nullptr;
        return 0;
    };
    int result = 0;
    switch (m_adjustSubStep)
    {
    case 1:
        if (KemwaSetAdjustWell() != 0)
            return 1;
        if (m_adjustSubStep != 1)
            return 0; // aborted
        return advance();
    case 2:
        return advance();
    case 3:
        CheckAndDoWashing();
        return advance();
    case 4:
    case 6:
    case 8:
    {
        const int bit = m_adjustSubStep == 4 ? kWashBit : m_adjustSubStep == 6 ? kMixBit : kLoadBit;
        if (m_adjustSubStep == 8 || m_trayMoveStarted)
        {
            if (WaitFor(bit, result))
                return wait();
            if (result != 0)
                return result;
        }
        return advance();
    }
    case 5:
        m_trayMoveStarted = false;
        if (m_pWorklist && m_pWorklist->GetMixerState())
            CheckMixTime();
        return advance();
    case 7:
    {
        if (!m_pLoadDriver)
        {
            ReinitializeProtocolState();
            return 1;
        }
        if (m_adjustRow <= 0)
        {
            result = m_pLoadDriver->SelectLoadTube(m_adjustCol);
            if (result == 0)
                result = m_pLoadDriver->LoadTube(m_adjustCol);
        }
        else
        {
            result = m_pLoadDriver->SelectLoadWell(0, m_adjustWellIndex);
            if (result == 0)
                result = m_pLoadDriver->LoadWell(0, m_adjustWellIndex);
        }
        if (result != 0)
        {
            ReinitializeProtocolState();
            return result;
        }
        if (m_pAssayEngine)
            if (ZarvoEngineCallback callback = m_pAssayEngine->CallShowSlectedWell())
                reinterpret_cast<void (*)(intptr_t, int, int)>(callback)(Host(), m_adjustRow, m_adjustCol);
        return advance();
    }
    default:
        return wait();
    }
}

int CZarvoAdjustSettingsProtocolTivan96::KemwaSetAdjustWell()
{
    ZarvoEngineCallback callback = m_pAssayEngine ? m_pAssayEngine->CallTraySelection() : nullptr;
    if (!callback)
    {
        // Going on would load tube 0: no sample position at all.
        AbortWithError("No tray selection is available, aborting adjust settings.");
        return 1;
    }
    short row = 0;
    short column = 0;
    if (reinterpret_cast<bool (*)(intptr_t, short*, short*)>(callback)(Host(), &row, &column))
    {
        // The loader's plate must hold the worklist's: a 384-well worklist is refused on the 96-well loader.
        ZarvoPlateInfo plate;
        if (m_pLoadDriver && m_pLoadDriver->GetPlateInfo(0, plate) == 0 && plate.columns > 0 &&
            Columns() > plate.columns)
        {
            AbortWithError("The worklist's plate does not fit the tray loader, aborting adjust settings.");
            return 1;
        }
        m_adjustRow = row;
        m_adjustCol = column;
        m_adjustWellIndex = int16_t((row - 1) * Columns() + (column - 1));
        return 0;
    }
    if (CZarvoProtocol* sequencer = RunningSequencer(m_pAssayEngine, kRunning))
    {
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(sequencer);
        if (ZarvoEngineCallback abort = m_pAssayEngine->CallAbortProtocol())
            reinterpret_cast<void (*)(intptr_t)>(abort)(Host());
    }
    else
    {
        if (!m_pProtocolEngine || m_pProtocolEngine->AbortProtocol(this) != 0)
            OnAbort();
        if (ZarvoEngineCallback aborted = m_pAssayEngine->CallAdjustSettingsAborted())
            reinterpret_cast<void (*)(intptr_t)>(aborted)(Host());
    }
    return 0;
}

int CZarvoAdjustSettingsProtocolTivan96::CheckAndDoWashing()
{
    m_trayMoveStarted = false;
    if (!m_pWorklist || !m_pLoadDriver)
        return 0;
    int result = 0;
    if (m_pWorklist->GetMixerWashState())
    {
        result = m_pLoadDriver->WashBoth(m_pWorklist->GetCapillaryWashTime(), m_pWorklist->GetMixSpeed(),
                                         m_pWorklist->GetMixTime());
        if (result == 0)
        {
            m_pAssayEngine->AddLogEntry(kStatus, "Washing capillary and mixer.");
            m_trayMoveStarted = true;
        }
    }
    else if (m_pWorklist->GetCapillaryWashState())
    {
        result = m_pLoadDriver->WashCapillary(m_pWorklist->GetCapillaryWashTime());
        if (result == 0)
        {
            m_pAssayEngine->AddLogEntry(kStatus, "Washing capillary.");
            m_trayMoveStarted = true;
        }
    }
    if (result == 7 && m_pAssayEngine->GetAutomationMode())
    {
        m_pAssayEngine->AddLogEntry(kError, "All the wash tubes have been used up, aborting sequencer protocol.");
        if (CZarvoProtocol* sequencer = RunningSequencer(m_pAssayEngine, kRunning))
            if (m_pProtocolEngine)
                m_pProtocolEngine->AbortProtocol(sequencer);
    }
    return result;
}

int CZarvoAdjustSettingsProtocolTivan96::CheckMixTime()
{
    if (!m_pWorklist || !m_pLoadDriver)
        return 0;
    const uint32_t now = TickCount();
    // 0 is never mixed: the instrument clock starts near 0, so the first call must not look recent.
    const uint32_t elapsed = (now - m_lastMixTick) / 1000u;
    if (m_lastMixTick != 0 && elapsed <= uint32_t(m_pWorklist->GetMaxAllowedTimeAfterMix()))
        return 0;
    m_lastMixTick = now != 0 ? now : 1;
    const int speed = m_pWorklist->GetMixSpeed();
    const int time = m_pWorklist->GetMixTime();
    char text[128];
    if (m_adjustRow != 0)
    {
        if (m_pLoadDriver->SelectMixWell(0, m_adjustWellIndex) != 0 ||
            m_pLoadDriver->MixWell(0, m_adjustWellIndex, speed, time) != 0)
            return 0;
        const int columns = Columns();
        std::snprintf(text, sizeof(text), "Mixing Well %c%02d, for %d sec, Speed: %s rpm",
                      char('A' + m_adjustWellIndex / columns), m_adjustWellIndex % columns + 1, time + 1,
                      MixSpeedText(speed));
    }
    else
    {
        if (m_pLoadDriver->SelectMixTube(m_adjustCol) != 0 ||
            m_pLoadDriver->MixTube(m_adjustCol, speed, time) != 0)
            return 0;
        if (m_adjustCol < 11)
            std::snprintf(text, sizeof(text), "Mixing Tube T%02d, Time: %d , Speed: %s", m_adjustCol, time + 1,
                          MixSpeedText(speed));
        else
            std::snprintf(text, sizeof(text), "Mixing Tube w%d, Time: %d , Speed: %s", m_adjustCol - 10,
                          time + 1, MixSpeedText(speed));
    }
    m_pAssayEngine->AddLogEntry(kStatus, text);
    m_trayMoveStarted = true;
    return 0;
}
} // namespace ZarvoLegacy
