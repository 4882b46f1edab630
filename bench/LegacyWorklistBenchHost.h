// The host of a whole-plate worklist benchmark on the manual clock: it names the worklist file, opens a
// session of none, counts the samples it is told of, and resumes the sequencer whenever it pauses.
#pragma once

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "platform/ZarvoClock.h"

#include <cstring>
#include <string>

namespace ZarvoBenchWorklistHost
{
inline std::string g_file;
inline int g_samples = 0;

inline bool FileName(intptr_t, char* buffer, int size)
{
    if (int(g_file.size()) >= size)
        return false;
    std::strcpy(buffer, g_file.c_str());
    return true;
}
inline bool NewSession(intptr_t, intptr_t* session, intptr_t* csv)
{
    *session = *csv = 0;
    return true;
}
inline void SampleInfo(intptr_t, int, const char*, int, bool, float, float)
{
    ++g_samples;
}
inline bool LoadSample(intptr_t)
{
    return true;
}
inline void PauseText(intptr_t, int) {}

inline void Register(ZarvoLegacy::CZarvoAssayEngine& engine)
{
    using ZarvoLegacy::ZarvoEngineCallback;
    engine.RegisterLoadSampleMsgCallback(reinterpret_cast<ZarvoEngineCallback>(&LoadSample));
    engine.RegisterGetWorklistFileNameCallback(reinterpret_cast<ZarvoEngineCallback>(&FileName));
    engine.RegisterStartNewSessionCallback(reinterpret_cast<ZarvoEngineCallback>(&NewSession));
    engine.RegisterSetSampleInfoCallback(reinterpret_cast<ZarvoEngineCallback>(&SampleInfo));
    engine.RegisterSetPauseResumeBtnTextCallback(reinterpret_cast<ZarvoEngineCallback>(&PauseText));
}

// Starts the sequencer and ticks it to its end; false when it does not start or does not end.
inline bool RunToEnd(ZarvoLegacy::CZarvoProtocolEngine* protocols, ZarvoLegacy::CZarvoProtocol* sequencer,
                     CZarvoManualClock& clock)
{
    using ZarvoLegacy::CZarvoProtocol;
    g_samples = 0;
    if (!sequencer || protocols->StartProtocol(sequencer) != 0)
        return false;
    for (int ticks = 0; ticks < 200000 && protocols->IsServiced(sequencer); ++ticks)
    {
        clock.Advance(100);
        ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
        if (sequencer->GetStatus() == CZarvoProtocol::kSuspended)
            protocols->ResumeProtocol(sequencer);
    }
    return !protocols->IsServiced(sequencer);
}
} // namespace ZarvoBenchWorklistHost
