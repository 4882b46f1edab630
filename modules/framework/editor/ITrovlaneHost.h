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
    // The wash-tube pairs of cbWashTubes; empty: the editor's own eight.
    std::vector<TTextCode> WashTubes;
};

// The policy the device form's worklist page is made with; a program's start may change it.
TTrovlaneBuildPolicy& ProgramTrovlanePolicy();
