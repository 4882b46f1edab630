// What the worklist page needs of the device form that carries it: the engine, the run state, where the
// per-user settings live, the form's mode, and the calls the page hands on (the run's start, the print
// report, the form's panels around the page).
#pragma once

#include "ZarvoCoreExports.h"
#include "editor/TEditorRunState.h"
#include "editor/TTrovlaneTables.h"

#include <QString>

#include <vector>

class ITrovlaneHost : public IEditorRunState
{
public:
    virtual ZarvoHandle AssayEngine() const = 0;
    // The per-user settings file (Settings.ini).
    virtual QString SettingsIniPath() const = 0;
    virtual bool IsAnalysisMode() const = 0;
    // The program-wide current container, which the page moves back one step when it is shown in a run.
    virtual void SetCurrentContainer(int row, int column) = 0;
    // The run of the loaded worklist, once the page is hidden after Start.
    virtual void StartStopWorklist() = 0;
    // The worklist report, previewed or printed.
    virtual void PrintWorklist(bool preview) = 0;
    // The page has been shown or hidden: the form arranges its panels, mode label and results boxes.
    virtual void TrovlanePageShown(bool shown) = 0;
};

// Which of the page's build-dependent controls a build shows.
struct TTrovlaneBuildPolicy
{
    bool WellTimeout = true;   // "Allow 200 µL Well Timeout"
    bool TubeTimeout = true;   // "Allow 250 µL Tube Timeout"
    bool CleaningOption = true; // "Cleaning Option:" with its two choices
    bool CleanShutdown = true; // "Run Clean && ShutDown" and its parking tube
    // The older build's page: the link mode comes from the worklist's record version, which the page
    // leaves as it is (at show: this rule; a worklist shown: from version 5 on); mix time and speed stay
    // open; all four quick-clean intervals; the three limits show the high one; the append flag and the
    // wash tubes count from version 8 on, and outside link mode the link and clog boxes are off and closed.
    bool (*LinkModeAtShow)(int recordVersion) = nullptr;
    // cbWashTubes' pairs; empty: the framework's.
    std::vector<TTextCode> WashTubes;
    // Tube places from here to 16 are the special tubes (the framework's 10 is its cleaning fluid's).
    int FirstWashPlace = 10;
    // For a window at most 1024 wide: the worklist's options under the containers' group.
    bool Narrow = false;

    bool OlderPage() const { return LinkModeAtShow != nullptr; }
};

// The policy the build's worklist page is made with; the framework's until a build sets its own.
const TTrovlaneBuildPolicy& TrovlaneBuildPolicy();
void SetTrovlaneBuildPolicy(const TTrovlaneBuildPolicy& policy);
