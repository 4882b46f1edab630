// The acquisition window as the shared dialogs see their owner.
#pragma once

#include "dialogs/IAcquisitionOwner.h"
#include "forms/TADAQFormBase.h"

// Each question is answered from the form at the moment of the call, with nothing cached. Only a
// reference is held, so the form must outlive this object.
class TFormOwner : public IAcquisitionOwner
{
public:
    explicit TFormOwner(TADAQFormBase& form) : mForm(form) {}
    bool IsProtocolRunning() const override { return mForm.IsProtocolRunning(); }
    bool SettingsAdjusted() const override { return mForm.SettingsAdjusted; }
    bool HasFullAccess() const override { return mForm.HasFullAccess(); }
    ZarvoHandle AssayEngine() const override { return mForm.EngineHandle; }
    // One-way: dialogs can raise the flag but not clear it.
    void SetForceModified() override { mForm.ForceModified = true; }

private:
    TADAQFormBase& mForm;
};
