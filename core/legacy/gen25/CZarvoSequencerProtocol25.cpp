/*
 * Runs the operator's side of a worklist run as numbered states called from the sequencer's tick.
 * State4 loads and checks the document, State5 brings the tray home, State6 opens the session and
 * State7 asks about settings; State28 reports the end and lets the worklist go. The engine borrows
 * a raw worklist pointer while m_loaded owns the document, so the pointer is withdrawn from the
 * engine before the document is freed. A pause before a container moves that pointer to m_parked
 * until resume, abort or the end.
 */
#include "legacy/gen25/CZarvoSequencerProtocol25.h"

#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "protocols/ZarvoWorklistLog.h"

#include <cstdio>
#include <new>
#include <strings.h>

namespace ZarvoLegacy
{
namespace
{
constexpr int kLevelError = 1;
constexpr int kLevelStatus = 4;
constexpr int kEjected = 0x08;
constexpr int kReadingLocation = 0x80;
// The 384-well plate format of a worklist: this instrument's tray holds the 96-well plate only.
constexpr int kPlateFormat384 = 1;

template <class Signature> Signature* As(ZarvoEngineCallback callback)
{
    // The signature named at the call has to match the host's function exactly, as nothing checks
    // it. A null call-back stays null, which the callers test.
    return reinterpret_cast<Signature*>(callback);
}

// The 2004 build runs the two later assays' worklists under their parents' names.
std::string WorklistAssayOf(const std::string& engineName)
{
    if (engineName == "SolvaneSSc")
        return "Solvane";
    if (engineName == "FerrowinRCS")
        return "Ferrowin";
    return engineName;
}
} // namespace

CZarvoSequencerProtocol25::CZarvoSequencerProtocol25(EZarvoLegacyForm form) : m_form(form) {}

CZarvoSequencerProtocol25::~CZarvoSequencerProtocol25()
{
    FreeLoaded();
}

void CZarvoSequencerProtocol25::FreeLoaded()
{
    if (!m_loaded)
        return;
    // Another worklist in the engine, such as one set by the host, is left in place.
    if (m_pAssayEngine && m_pAssayEngine->GetWorklist() == m_loaded.get())
        m_pAssayEngine->SetWorklist(nullptr);
    if (m_parked == m_loaded.get())
        m_parked = nullptr;
    m_loaded.reset();
}

bool CZarvoSequencerProtocol25::AssayMatches(const std::string& engineName, const std::string& worklistName) const
{
    if (Build2003())
        return engineName == worklistName;
    // The engine's name is mapped and the worklist's is not: engine "SolvaneSSc" accepts a
    // worklist for "solvane", since case is ignored too. The 2003 form would refuse that pair.
    return strcasecmp(WorklistAssayOf(engineName).c_str(), worklistName.c_str()) == 0;
}

int CZarvoSequencerProtocol25::OnResume()
{
    // The shared resume runs first, then the engine gets its worklist back; the parked pointer is
    // cleared so that a later abort cannot restore it again.
    CZarvoSequencerProtocol::OnResume();
    if (m_parked && m_pAssayEngine)
        m_pAssayEngine->SetWorklist(m_parked);
    m_parked = nullptr;
    return 0;
}

int CZarvoSequencerProtocol25::OnAbort()
{
    // A run aborted while paused gives the worklist it parked back to the engine.
    if (m_parked && m_pAssayEngine)
        m_pAssayEngine->SetWorklist(m_parked);
    // Cleared before the shared abort, which thus runs with the worklist already back in the
    // engine.
    m_parked = nullptr;
    return CZarvoSequencerProtocol::OnAbort();
}

int CZarvoSequencerProtocol25::Pause(bool beforeContainer)
{
    const int result = CZarvoSequencerProtocol::Pause(beforeContainer);
    // Other pauses leave the worklist in the engine.
    if (beforeContainer && m_pAssayEngine)
    {
        // The host may look at other worklists while the run waits; the resume gives this one back.
        m_parked = m_pAssayEngine->GetWorklist();
        m_pAssayEngine->SetWorklist(nullptr);
    }
    return result;
}

int CZarvoSequencerProtocol25::Refuse(const std::string& shown, const std::string& logged)
{
    if (auto* tell = As<void(intptr_t, const char*)>(m_pAssayEngine->CallWorkListErrMsg()))
        tell(HostContext(), shown.c_str());
    LogWorklistMessage(kLevelError, "%s", logged.c_str());
    // State4 gives the document to the engine after its last check, so a refused one can be freed
    // here without the engine having seen it.
    FreeLoaded();
    return Stay();
}

int CZarvoSequencerProtocol25::State4()
{
    int result = 0;
    // When the tray is not ready, result carries what the tick has to return.
    if (!TrayAllows(result, kEjected))
        return result;
    char name[kFileNameSize] = {};
    if (auto* ask = As<bool(intptr_t, char*, int)>(m_pAssayEngine->CallGetWorklistFileName()))
        if (!ask(HostContext(), name, kFileNameSize))
            return AbortRun(0);
    // Ends the text within the buffer even if the host filled it to the last byte.
    name[kFileNameSize - 1] = '\0';
    LogWorklistMessage(kLevelStatus, "\nStarting Worklist = '%s'", name);
    // Only a worklist this sequencer loaded is freed: one the host set stays the host's.
    FreeLoaded();
    // Withdraws a worklist set by the host as well, which FreeLoaded leaves alone.
    m_pAssayEngine->SetWorklist(nullptr);
    m_loaded.reset(new (std::nothrow) CZarvoWorklist);
    if (!m_loaded)
        return AbortRun(1);
    if (const int code = m_loaded->CreateFromFile(name))
    {
        m_loaded.reset();
        return AbortRun(code);
    }
    // Starts at 0, so a document that yields no version is refused like an early one.
    int version = 0;
    m_loaded->GetDocVersion(version);
    if (version < 2)
        return Refuse("Kemwa Pilot units are unable to use Beta Worklists.",
                      "Kemwa Pilot units are unable to use Beta Worklists.");
    std::string engineName;
    m_pAssayEngine->GetName(engineName);
    const std::string& assay = m_loaded->GetAssayName();
    char shown[kFileNameSize];
    char logged[kFileNameSize];
    if (!AssayMatches(engineName, assay))
    {
        std::snprintf(shown, sizeof shown, "WRONG worklist selected.\n\nPlease select the worklist for Zarvo %s assay.",
                      engineName.c_str());
        // Both texts are finished before Refuse frees the document that the assay name was read
        // from.
        std::snprintf(logged, sizeof logged, "Wrong assay selected. Worklist for %s cannot be loaded in Zarvo %s assay.",
                      assay.c_str(), engineName.c_str());
        return Refuse(shown, logged);
    }
    // The well index of a 384-well plate would address other wells of the 96-well tray.
    CZarvoTray* tray = nullptr;
    if (m_loaded->GetTray(tray) == 0 && tray && tray->GetPlateFormat() == kPlateFormat384)
    {
        std::snprintf(shown, sizeof shown,
                      "WRONG worklist selected.\n\nThe worklist is for a 384-well plate: please select a 96-well "
                      "worklist for Zarvo %s assay.",
                      engineName.c_str());
        std::snprintf(logged, sizeof logged, "Worklist for a 384-well plate cannot be loaded in Zarvo %s assay.",
                      engineName.c_str());
        return Refuse(shown, logged);
    }
    LogWorklistMessage(kLevelStatus, "*** STATUS: Worklist loaded for Zarvo %s assay.", engineName.c_str());
    // The engine borrows the pointer; m_loaded goes on owning it. This comes before the run list
    // is rebuilt.
    m_pAssayEngine->SetWorklist(m_loaded.get());
    m_pLoadDriver->Shutdown();
    m_pLoadDriver->Initialize();
    ClearRunList();
    ConstructRunList();
    return Advance();
}

int CZarvoSequencerProtocol25::State5()
{
    int result = 0;
    // The 2003 loader is not waited for: the tray goes home at once.
    if (!TrayAllows(result, Build2003() ? 0 : kReadingLocation))
        return result;
    // A tray that is not ejected needs no homing and the state just advances.
    if (m_word & kEjected)
        if (const int code = m_pLoadDriver->HomeTray())
            return AbortRun(code);
    return Advance();
}

int CZarvoSequencerProtocol25::State6()
{
    int result = 0;
    if (!TrayAllows(result, kEjected))
        return result;
    auto* start = As<bool(intptr_t, intptr_t*, intptr_t*)>(m_pAssayEngine->CallStartNewSession());
    if (!start)
        return AbortRun(1);
    intptr_t session = 0;
    intptr_t csv = 0;
    // A host that declines the session sends the operator back to choosing a worklist file; a
    // missing call-back aborts instead.
    if (!start(HostContext(), &session, &csv))
        return GoTo(4);
    m_pAssayEngine->SetActiveFCSSession(session);
    m_pAssayEngine->SetActiveCSVFile(csv);
    return Advance();
}

int CZarvoSequencerProtocol25::State7()
{
    // No call-back is a host answering yes.
    if (!m_pAssayEngine->AskDisplaySettings(HostContext()))
    {
        // Ended here rather than through the protocol engine from inside its own tick.
        m_hold = false;
        // The virtual call reaches the override above, so a parked worklist is given back here
        // too.
        OnAbort();
        if (auto* abort = As<void(intptr_t)>(m_pAssayEngine->CallAbortProtocol()))
            abort(HostContext());
        return 0;
    }
    if (const int code = StartChild("Adjust Settings Protocol", false))
        return code;
    return Advance();
}

int CZarvoSequencerProtocol25::State28()
{
    if (auto* complete = As<void(intptr_t, bool)>(m_pAssayEngine->CallSequencerProtocolComplete()))
        complete(HostContext(), m_pAssayEngine->IsWorkListErrorLogAvailable());
    // The text depends on the stop flag, so the flag is cleared afterwards.
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(m_stopRequested ? "Worklist Stopped" : "Worklist Complete", 0, 0);
    m_stopRequested = false;
    ReinitializeProtocolState();
    // A run that ends while paused has its worklist parked and not in the engine.
    CZarvoWorklist* finished = m_parked ? m_parked : m_pAssayEngine->GetWorklist();
    if (finished)
    {
        // The file name is passed on before the document holding it can be freed below.
        m_pAssayEngine->SetWorklistFileName(finished->GetWorklistFileName());
        if (finished == m_loaded.get())
            FreeLoaded();
        m_parked = nullptr;
    }
    return 0;
}
} // namespace ZarvoLegacy
