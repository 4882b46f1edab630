// The worklist sequencer of the Zarvo25 builds: the shared tick with the operator's worklist file and
// session, the settings question and the pause that parks the worklist. The run loads its own worklist
// from the file the host names (refusing early documents, other assays and 384-well plates, and asking
// again) and frees only worklists it loaded. The 2003 form compares assay names exactly, does not wait
// for the loader's initialisation and lets a host without the sample-information call-back run.
//
// Host call-backs beyond the shared sequencer's: get-worklist-file-name bool(host, char* buffer, int size),
// worklist-error void(host, const char* text), start-new-session bool(host, intptr_t* session, intptr_t*
// csv), display-settings int(int host).
#pragma once

#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <memory>
#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoSequencerProtocol25 : public CZarvoSequencerProtocol
{
public:
    static constexpr int kFileNameSize = 1024;

    explicit CZarvoSequencerProtocol25(EZarvoLegacyForm form);
    ~CZarvoSequencerProtocol25() override;

    int OnResume() override;
    int OnAbort() override;

    // The engine's assay name and the worklist's match by the form's rule.
    bool AssayMatches(const std::string& engineName, const std::string& worklistName) const;
    CZarvoWorklist* LoadedWorklist() const { return m_loaded.get(); }
    CZarvoWorklist* ParkedWorklist() const { return m_parked; }

protected:
    int State4() override;
    int State5() override;
    int State6() override;
    int State7() override;
    int State28() override;
    int Pause(bool beforeContainer) override;
    bool SampleInfoRequired() const override { return m_form != EZarvoLegacyForm::Zarvo25_2003; }

private:
    bool Build2003() const { return m_form == EZarvoLegacyForm::Zarvo25_2003; }
    // Tells the operator and the worklist log why the worklist cannot run; the next tick asks again.
    int Refuse(const std::string& shown, const std::string& logged);
    // The engine runs no worklist of this sequencer's any more; the one it loaded is freed.
    void FreeLoaded();

    EZarvoLegacyForm m_form;
    std::unique_ptr<CZarvoWorklist> m_loaded;
    CZarvoWorklist* m_parked = nullptr;
};
} // namespace ZarvoLegacy
