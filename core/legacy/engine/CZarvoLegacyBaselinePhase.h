// The legacy baseline phase: while the host measures baselines, a 100 ms timer drains the raw data of the
// remembered instrument's run driver, at most 200,000 bytes a tick, into the process's 1,000,000-byte
// buffer. A block that does not fit is dropped, with a WARNING in every engine's log.
#pragma once

#include "base/ZarvoLibrary.h"
#include "generations/early/ZarvoRawDataStore.h"
#include "platform/ZarvoExport.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoRunDriver;

class ZARVO_EXPORT CZarvoLegacyBaselinePhase : public CZarvoLibraryPart
{
public:
    static constexpr long kBufferBytes = 1000000;
    static constexpr int kBlockBytes = 200000;
    static constexpr int kPeriodMs = 100;
    // The run driver behind the remembered driver, looked up on every tick (null once it is gone).
    using RunDriverOf = std::function<CZarvoRunDriver*(intptr_t driver)>;

    static CZarvoLegacyBaselinePhase& Instance();

    // On: remembers driver when none is yet, switches raw-data collection on, empties the buffer and
    // starts the timer when none runs; the timer's id, or the switch's result when one ran already (1
    // without a run driver). Off: the timer stopped and the switch's result.
    int Set(intptr_t driver, bool on, const RunDriverOf& runDriverOf);
    // One tick: the block read from run appended when it fits.
    void RawDataCollTimerProc(CZarvoRunDriver* run);
    bool IsRunning() const { return m_timer != 0; }
    long GetHeldSamples() const { return m_buffer.Samples(); }
    const short* GetBuffer() const { return m_buffer.Data(); }

    void Reset() override;

private:
    friend class ::CZarvoLibraryContext;
    CZarvoLegacyBaselinePhase() = default;

    unsigned m_timer = 0;
    intptr_t m_driver = 0;
    RunDriverOf m_runDriverOf;
    CZarvoRawDataStore m_buffer{kBufferBytes};
    std::vector<char> m_block;
};
} // namespace ZarvoLegacy
