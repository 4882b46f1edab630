// What the plate instrument's two loader-served cleanings share, the backflush
// (CZarvoBackFlushProtocolKemwa) and the quick clean (CZarvoQuickCleanProtocolTivan96): the cleaning
// position (the default tube or the host's choice), the loader's move there and its busy bit, the host told
// when the cleaning ends or is abandoned, the start of the fluidic steps and the completion shown for a while
// before the host hears it. Each protocol keeps its own loading stages and its own fluidic steps, on the
// single-tube protocol it extends (Fluidics).
#pragma once

#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/ZarvoPlatePositionLoad.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoWorklistLog.h"

#include <cstdint>

namespace ZarvoLegacy
{
// The names and host calls that tell one cleaning from the other.
struct ZarvoLoaderCleaningForm
{
    int defaultTube;
    // The worklist log's "Perform <name> using tube T%d." (ZarvoPlatePositionLoad).
    const char* loadName;
    const char* startedLine;
    // Shown while the completion delay runs.
    const char* completedText;
    ZarvoEngineCallback (CZarvoAssayEngine::*wellSelection)() const;
    ZarvoEngineCallback (CZarvoAssayEngine::*start)() const;
    ZarvoEngineCallback (CZarvoAssayEngine::*complete)() const;
};

template <class Fluidics>
class CZarvoLoaderCleaningProtocol : public Fluidics
{
public:
    // The completion reaches the host this long after the last step.
    static constexpr uint32_t kCompletionDelayMs = 700;

    explicit CZarvoLoaderCleaningProtocol(const ZarvoLoaderCleaningForm& form) : m_form(form), m_column(form.defaultTube) {}

    void ReinitializeProtocolState() override
    {
        Fluidics::ReinitializeProtocolState();
        m_loadState = 0;
        m_loadInProgress = false;
        m_row = 0;
        m_column = m_form.defaultTube;
        m_useDefaultTube = false;
    }

    int Create(CZarvoAssayEngine* engine) override
    {
        if (!engine)
            return 1;
        this->m_pProtocolEngine = engine->GetProtocolEngine();
        if (CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver())
            m_pLoadDriver = driver->GetLoadDriver();
        m_loadState = 0;
        m_useDefaultTube = false;
        return Fluidics::Create(engine);
    }

    void UseDefaultTube(bool use) { m_useDefaultTube = use; }

protected:
    static intptr_t Host() { return CZarvoLibraryContext::Instance().GetHostContext(); }

    // The default tube, or the host's choice; false when the host refused (the cleaning is then abandoned).
    bool ChoosePosition()
    {
        if (m_useDefaultTube)
        {
            m_row = 0;
            m_column = m_form.defaultTube;
            return true;
        }
        ZarvoEngineCallback callback = this->m_pEngine ? (this->m_pEngine->*m_form.wellSelection)() : nullptr;
        int row = 0;
        int column = 0;
        if (!callback || !reinterpret_cast<bool (*)(intptr_t, int*, int*)>(callback)(Host(), &row, &column))
        {
            Abandon();
            return false;
        }
        m_row = row;
        m_column = column;
        return true;
    }

    // The loader's move to the chosen position; its failure abandons the cleaning.
    int LoadPosition()
    {
        const int result = LoadPlatePosition(*m_pLoadDriver, this->m_pEngine, m_row, m_column, m_form.loadName);
        if (result != 0)
            Abandon();
        return result;
    }

    // The loader's status word into busy (its load bit); a loader that cannot be asked would keep the
    // protocol waiting for ever, so its failure abandons the cleaning.
    int LoaderBusy(bool& busy)
    {
        int word = 0;
        const int result = m_pLoadDriver->GetStatus(word);
        if (result != 0)
        {
            Abandon();
            return result;
        }
        busy = (word & kLoadBit) != 0;
        return 0;
    }

    // The tick's checks before the steps: the base's, then the loader and the run driver, without which
    // nothing can be commanded. done: the tick ends with the result.
    int CheckService(bool& done)
    {
        done = true;
        if (const int r = CZarvoProtocol::OnService())
        {
            ReinitializeProtocolState();
            return r;
        }
        if (!this->m_pRunDriver || !m_pLoadDriver)
        {
            ReinitializeProtocolState();
            return 1;
        }
        done = false;
        return 0;
    }

    // Step 1: the host hears the cleaning starts; an empty prompt goes on at once.
    void StartSteps()
    {
        this->Log(m_form.startedLine);
        this->m_nCurrentStep = 1;
        if (this->m_pEngine)
            if (ZarvoEngineCallback callback = (this->m_pEngine->*m_form.start)())
                reinterpret_cast<void (*)(intptr_t, void*)>(callback)(Host(), this);
        const ZarvoProtocolStep* step = this->Step(1);
        if (!step || step->description.empty())
            this->m_bForcedNextStep = true;
    }

    // After the last step: the completion shown until the delay has run, then the host told.
    int FinishAfterDelay()
    {
        ZarvoDriverCallbacks::ShowProtocolStatusMsg(m_form.completedText, 0, 0);
        if (this->TickCount() - this->m_nStepStartTick > kCompletionDelayMs)
        {
            Complete();
            ReinitializeProtocolState();
        }
        return 0;
    }

    void EnterStep(int n) override { EnterLogged(n); }

    void EnterLogged(int n)
    {
        this->Enter(n);
        const ZarvoProtocolStep* step = this->Step(n);
        LogWorklistMessage(4, "*** STATUS: %s", step ? step->description.c_str() : "");
    }

    void Complete()
    {
        if (this->m_pEngine)
            if (ZarvoEngineCallback callback = (this->m_pEngine->*m_form.complete)())
                reinterpret_cast<void (*)(intptr_t)>(callback)(Host());
    }

    // The host refused or the loader failed: the host hears the cleaning is over, the protocol ends.
    void Abandon()
    {
        Complete();
        if (!this->m_pProtocolEngine || this->m_pProtocolEngine->AbortProtocol(this) != 0)
            this->OnAbort();
    }

    static constexpr int kLoadBit = 0x02;

    const ZarvoLoaderCleaningForm& m_form;
    // Row 0 is the tube rack, 1-8 the plate's rows A-H; the column is the tube's number or the plate's column.
    int m_row = 0;
    int m_column;
    bool m_loadInProgress = false;
    int m_loadState = 0;
    bool m_useDefaultTube = false;
    CZarvoLoadDriver* m_pLoadDriver = nullptr;
};
} // namespace ZarvoLegacy
