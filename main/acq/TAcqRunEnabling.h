// Which run controls the operator may use, decided from the acquisition manager's state alone: one rule
// table for the worklist look and one for the single-sample look. The manager fills the state after every
// change and applies the result; nothing here touches a widget.
#pragma once

#include <map>

// The manager's state as the rules read it.
struct TAcqRunState
{
    bool protocolRunning = false;  // any instrument protocol is in progress
    bool worklistRunning = false;
    bool worklistPaused = false;
    bool trayOut = false;          // the plate tray is ejected
    bool sessionOpen = false;      // the engine has an active FCS session file
    bool settingsAdjusted = false; // adjust settings ended since it or the session last started
    bool samplePending = false;    // single-sample look: acquired, not yet saved or aborted
    bool linkMode = false;         // started by the companion program
    bool operatorUser = false;     // the current user's role level is 0
    bool overrideBarred = false;   // "Disable_Acquisition_Settings_Override" restricts the user
    bool adjusting = false;        // the adjust-settings protocol has the status running

    // Takes operatorUser and overrideBarred from the current user's role and rights.
    void readUserRights();
};

// The controls the rules decide on; the last three are the dock's "Analyse" tab and the tray view's plate
// and tube tables (one switch for both).
enum class TAcqRunControl
{
    EditWorklist,
    StartWorklist,
    StopWorklist,
    AdjustSettings,
    SaveSettings,
    RetrieveSettings,
    PauseWorklist,
    ResumeWorklist,
    NextStep,
    Abort,
    LoadTray,
    EjectTray,
    CleaningTools,
    Backflush,
    QuickClean,
    CleanAndRinse,
    AdjustSampleSettings,
    SaveCurrentSample,
    CloseSession,
    AutoSaveCheck,
    AutoStartCheck,
    CountGate,
    ClearEvents,
    AnalyseTab,
    Tray,
};

// How the single-sample look's termination-count row reads.
enum class TAcqCountLook
{
    Unchanged,       // keeps the label the count gate gave it
    TotalCount,      // "Total Count:" with "Events" beside the field
    EventsToAcquire, // "Events to Acquire:" without "Events"
};

struct TAcqRunEnabling
{
    // Enabled state of every control the look's table names; the others are left as they are.
    std::map<TAcqRunControl, bool> enabled;

    // The single-sample look's rules made it; only these carry the sample fields below.
    bool singleSampleLook = false;
    // Single-sample look only. Sample ID, dilution factor and original volume take focus and are writable.
    bool sampleFieldsEditable = false;
    // The termination count takes focus (countEditable) and is writable (countWritable): a pending sample
    // keeps it writable.
    bool countEditable = false;
    bool countWritable = false;
    TAcqCountLook countLook = TAcqCountLook::Unchanged;

    bool isEnabled(TAcqRunControl control) const;
};

TAcqRunEnabling worklistRunEnabling(const TAcqRunState& state);
TAcqRunEnabling singleSampleRunEnabling(const TAcqRunState& state);
