// The acquisition window base of the reduced programs (single samples, no loader, tray or worklist): the
// older generation's device form with the plain acquisition panel, the pump lamps read from the pump's
// position, the laser change logged while a data file is open, Adjust Settings after the loader and laser
// checks, the sample buttons' captions, and the seven user permissions.
#pragma once

#include "older/TOlderDeviceForm.h"

#include <array>

class QPushButton;

class TAReducedForm : public TAOlderDeviceForm
{
    Q_OBJECT
public:
    explicit TAReducedForm(QWidget* parent = nullptr);

    // The pump's end positions: waste from 1000, home at 0; the stroke ends above 998.
    static constexpr float kWastePosition = 1000.0f;
    static constexpr float kPumpEnd = 998.0f;
    static constexpr int kPermissions = 7;
    // The access-rights bit of each permission, in order; 0: always granted.
    static constexpr std::array<unsigned, kPermissions> kPermissionBits{1, 2, 0, 8, 16, 32, 64};

    // "Create RAW Data Files" is offered: "-raw" among the arguments (any case) and demo mode allowed.
    static bool OffersRawFiles(const QStringList& arguments);
    // Each permission of the user's role.
    static std::array<bool, kPermissions> PermissionsOf(int rights);

    void PollInstrumentStatus() override;
    void ShowLaserState() override;
    void UpdateControlStates() override;
    void ActionThresholdExecute(QObject* sender) override;
    void SetReadyForNextSample(bool ready) override;
    bool IsPumpAtEnd() override;
    // No worklist: no run callbacks, no loader buttons.
    void RegisterCallbacks() override {}
    void UpdateLoaderButtons() override {}
    // The instrument's groups for the user: the pump's status and actions and "AutoSave FCS 2.0 Files" as
    // enabled says, the threshold only while adjusting, and the window's cursors.
    virtual void EnableInstrumentControls(bool enabled);
    virtual void SetCursorsActive(bool) {}
    virtual void ExtendGainChoices() {}
    // After an analysis file's settings were read: the instrument's groups as the user's access allows.
    virtual void LoadAnalysisSettings() { EnableInstrumentControls(HasFullAccess()); }
    // The engine's events to acquire are also the progress bar's maximum; the forward-scatter gain as the
    // driver reads it.
    void ShowInstrumentSettings() override;
    // Leaving the events-to-acquire edit: empty takes the engine's count, the value held to the edit's range.
    void LPeakNbChange();
    void CBAutoLoaderChange();

    // The sample button: "Acquire Next Sample", or "Save and Close" over "Current Sample".
    QPushButton* BtViability = nullptr;
    QPushButton* BtSetThresHold = nullptr;
    std::array<bool, kPermissions> Permissions{};

    // The engine the window made and its start status; EngineHandle is it only when it started (status 0).
    ZarvoHandle OwnedEngine = 0;
    int32_t EngineStatus = 0;

protected:
    void FormShow() override;
    // Before the base show: the engine of factory. One that did not start (no engine, or a status other
    // than 0) is kept only to be shut down at hide.
    void MakeAssayEngine(EngineFactory factory);
    // After the base show: a failed start is logged as an ERROR line, the operator told "Error trying to
    // initialize the Assay. Please contact Zarvo suppport." and the window left in analysis mode only. True
    // then: the show goes no further.
    bool RefuseFailedEngine();
    // The engine made, shut down; no engine afterwards.
    void ShutdownAssayEngine();
};
