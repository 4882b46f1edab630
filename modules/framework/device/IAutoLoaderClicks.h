// The nine commands of the loader frame's buttons, in the order of the interface's slots; the owner of
// the frame answers them. No reference counting: the owner's lifetime holds it.
#pragma once

class IAutoLoaderClicks
{
public:
    virtual void OpenSettings() = 0;
    virtual void StartStopWorklist() = 0;
    virtual void PauseResumeWorklist() = 0;
    virtual void NextStep() = 0;
    virtual void AbortWorklist() = 0;
    virtual void StartBackflush() = 0;
    virtual void StartQuickClean() = 0;
    virtual void LoadEjectTray() = 0;
    virtual void OpenWorklistEditor() = 0;

protected:
    ~IAutoLoaderClicks() = default;
};
