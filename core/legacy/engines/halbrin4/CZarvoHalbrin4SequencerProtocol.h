// The CD3/CD4 worklist sequencer of the plate instrument: the operator loads the tray, the host names the
// worklist file, a worklist of another assay or an early format is refused, the adjustment runs once per
// reagent the run list uses, then every container and replicate is washed, mixed, loaded, described to the
// host and sampled; quick cleans at the wash interval and once at the end, the tray unloaded, the end told.
// A step is a handler of a table of 28; pause and stop are taken up only between containers (10, 22).
//
// Host call-backs beyond the generic sequencer's: get-worklist-file-name bool(host, char* buffer, int size),
// worklist-error void(host, const char* text), start-new-session bool(host, intptr_t* session, intptr_t*
// csv), display-settings bool(host).
#pragma once

#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoHalbrin4AssayEngineTivan96;
class CZarvoSampleContainer;
class CZarvoTube;
class CZarvoWell;
class CZarvoWorklist;

class ZARVO_EXPORT CZarvoHalbrin4SequencerProtocol : public CZarvoSequencerProtocol
{
public:
    static constexpr int kStepCount = 28;
    // The tick's answer when the operator cancelled the tray or the worklist prompt.
    static constexpr int kCancelled = 8;
    static constexpr int kFileNameSize = 1024;

    ~CZarvoHalbrin4SequencerProtocol() override;
    // 1 without the engine, its protocol engine or an instrument driver.
    int Create(CZarvoAssayEngine* engine) override;
    int OnService() override;
    int OnSuspend() override;
    int OnResume() override;
    int OnAbort() override;
    int StopWorklist() override;

    void ConstructRunList();
    void ClearRunList() { m_RunList.clear(); }
    int FindNextWellToAcquire() const;
    CZarvoSampleContainer* GetCurrentContainer() const;
    // The first container's reagent type + 1 (-1 for an empty run list); mix 1 CD4 only, 2 CD8 only, 3 both.
    int DetermineReagentMix(int& mix) const;
    bool CheckMixTime(CZarvoSampleContainer* container);
    bool CheckMixTimeForWell(CZarvoWell* well);
    bool CheckMixTimeForTube(CZarvoTube* tube);
    void DoForwardMix(CZarvoWell* well);

    const std::vector<CZarvoSampleContainer*>& RunList() const { return m_RunList; }
    int GetRunIndex() const { return m_nRunIndex; }
    void SetRunIndex(int index) { m_nRunIndex = index; }
    int PendingStep() const { return m_nStepIndex; }
    int SampleCount() const { return m_nSampleCount; }
    bool LoaderOperation() const { return m_bLoaderOperation; }
    int FirstReagentType() const { return m_nFirstReagentType; }
    int ReagentMix() const { return m_nReagentMix; }
    // The instrument's seconds, in 64 bits: the mix times never wrap.
    static std::int64_t NowSeconds();

private:
    using Handler = int (*)(CZarvoHalbrin4SequencerProtocol&);
    static const Handler kSteps[kStepCount];

    CZarvoWorklist* Worklist() const;
    CZarvoHalbrin4AssayEngineTivan96* Plate() const;
    int Next();
    int Wait();
    int GoTo(int step);
    int Fail(int code);
    // Reads the loader's status word; false ends the tick (code holds the tick's answer).
    bool Status(int& word, int& code);
    // The loader shows one of bits (the tick waits) or its status fails (the run ends): true, code the answer.
    bool Busy(int bits, int& code);
    // The child still runs or is suspended: true, the tick waits.
    bool ChildRunning(int& code);
    bool PausePoint(int& code, bool keepWorklist);
    void LogEngine(const std::string& text);
    bool Mix(CZarvoSampleContainer* container, int position, bool tube);
    int Wash();

    int Step1();
    int Step2();
    int Step3();
    int Step4();
    int Step5();
    int Step6();
    int Step7();
    int Step8();
    int Step9();
    int Step10();
    int Step11();
    int Step12();
    int Step13();
    int Step14();
    int Step15();
    int Step16();
    int Step17();
    int Step18();
    int Step19();
    int Step20();
    int Step21();
    int Step22();
    int Step23();
    int Step24();
    int Step25();
    int Step26();
    int Step27();
    int Step28();

    CZarvoAssayEngine* m_pEngine = nullptr;
    CZarvoLoadDriver* m_pLoader = nullptr;
    std::vector<CZarvoSampleContainer*> m_RunList;
    int m_nRunIndex = -1;
    bool m_bBusy = false;
    bool m_bSuspendRequest = false;
    bool m_bStopRequest = false;
    bool m_bLoaderOperation = false;
    int m_nSampleCount = 0;
    bool m_bQuickCleanDue = false;
    CZarvoWorklist* m_pKeptWorklist = nullptr;
    bool m_bCD4Adjusted = false;
    bool m_bCD8Adjusted = false;
    int m_nFirstReagentType = 0;
    int m_nReagentMix = -1;
    std::string m_strReagentType;
};
} // namespace ZarvoLegacy
