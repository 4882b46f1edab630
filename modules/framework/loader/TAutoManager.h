// The loader command component: the loader frame's nine commands turned into the device form's
// operations, so that an assay form overriding those changes what the frame's buttons do.
#pragma once

#include "device/IAutoLoaderClicks.h"

#include <QObject>

class ILoaderPanel;
class TADAQFormDevice;

class TAutoManager : public QObject, public IAutoLoaderClicks
{
    Q_OBJECT
public:
    // Owned by the form.
    explicit TAutoManager(TADAQFormDevice& form);

    // The nine commands, in the interface's order; a descendant may change them.
    void OpenSettings() override;
    void StartStopWorklist() override;
    void PauseResumeWorklist() override;
    // "Next Step button clicked." to the frame's status and the event log, then the form's step.
    void NextStep() override;
    void AbortWorklist() override;
    void StartBackflush() override;
    void StartQuickClean() override;
    void LoadEjectTray() override;
    void OpenWorklistEditor() override;

    TADAQFormDevice& Form;
    ILoaderPanel* LoaderFrame = nullptr;
    IAutoLoaderClicks* Commands() { return this; }
};
