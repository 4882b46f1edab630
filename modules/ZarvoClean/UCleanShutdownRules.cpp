// The cleaning window's enabling rules and its answer to the protocols' prompts.
#include "UCleanShutdown.h"

#include "TCleanCore.h"

#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "device/ILoaderPanel.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// Three facts drive the whole panel: a worklist protocol, a current protocol and a moving tray.
// Any of them makes the window busy, which blocks closing, both logs and load/eject. It has to be
// called again whenever one of the three changes, since nothing here watches them.
void TACleanShutdown::UpdateLoaderButtons()
{
    const bool sequencer = WorklistProtocol != 0;
    const bool protocol = CurrentProtocol != 0;
    const bool moving = TrayMoving;
    const bool busy = sequencer || protocol || moving;
    // A phase naming where the capillary was parked stays: it is the last thing the run did.
    // Without an instrument nothing is ready to start.
    if (!sequencer && !PhaseNamesParkedCapillary())
        LAutoTitle->setText(InstrumentAvailable ? QStringLiteral("Ready to Start") : QString());
    QuickCleanRunning = false;
    // The table row is tested before the engine, and both before the call, because a library
    // without this row leaves a null pointer.
    const bool canPark = CleanCore().ZarvoCleanShutdownAssayEngine_CanPerformParking && EngineHandle &&
                         CleanCore().ZarvoCleanShutdownAssayEngine_CanPerformParking(EngineHandle);
    if (AutoLoader)
    {
        if (!sequencer)
            AutoLoader->Button(ELoaderButton::StartStop)->setText(QStringLiteral("Start Clean"));
        // With a protocol running and the tray at rest, Next and Abort are on and LoadEject is
        // off. Once the tray moves, all eight rules give false.
        const std::pair<ELoaderButton, bool> rules[] = {
            {ELoaderButton::StartStop, !sequencer && !moving},
            {ELoaderButton::QuickClean, !sequencer && !moving},
            {ELoaderButton::Threshold, canPark && !sequencer && !moving},
            {ELoaderButton::PauseResume, false},
            {ELoaderButton::Backflush, false},
            {ELoaderButton::Next, protocol && !moving},
            {ELoaderButton::Abort, (sequencer || protocol) && !moving},
            {ELoaderButton::LoadEject, !busy},
        };
        for (const auto& [button, enabled] : rules)
            AutoLoader->Button(button)->setEnabled(enabled);
    }
    SetCanClose(!busy);
    btnEventLog->setEnabled(!busy);
    btnHistoryLog->setEnabled(!busy);
    if (Vimo2Instrument)
        UpdateControlStates();
}

void TACleanShutdown::UpdateControlStates()
{
    // The framework's rules run first, so that the lines below have the last word on the actions
    // and buttons they share.
    TADAQFormDevice::UpdateControlStates();
    const bool protocol = CurrentProtocol != 0;
    const bool busy = WorklistProtocol != 0 || protocol || TrayMoving;
    SetCanClose(!busy);
    btnEventLog->setEnabled(!busy);
    btnHistoryLog->setEnabled(!busy);
    ActionNext->setEnabled(protocol && !TrayMoving);
    ActionEscape->setEnabled(protocol && !TrayMoving);
    ActionStart->setEnabled(!protocol && !TrayMoving);
}

void TACleanShutdown::ShowProtocolPrompt(const QString& text)
{
    const TCleanPrompt prompt = TCleanPrompt::Parse(text);
    if (!prompt.shown)
        return;
    auto& core = TZarvoCore::Instance().Table();
    // Stopped while the question is open. It starts again only after OK, and only if a protocol is
    // still current.
    StatusTimer->stop();
    if (!prompt.title.isEmpty())
        LAutoTitle->setText(prompt.title);
    // Kept in a local because the current protocol can change while the message box is open; the
    // answer then still goes to the protocol that asked.
    const ZarvoHandle protocol = CurrentProtocol;
    const int32_t allocated = protocol ? core.ZarvoProtocol_GetStepTimeAllocated(protocol) : 0;
    if (allocated > 0)
    {
        // The clock shows elapsed time: 90 s allocated with 30 s remaining reads as 60 s of 90 s.
        const int32_t remaining = core.ZarvoProtocol_GetStepTimeRemaining(protocol);
        LCDTime->setText(Vcl::MinSec(allocated - remaining));
        LCDTimeOut->setText(Vcl::MinSec(allocated));
    }
    else
    {
        LCDTime->setText(QStringLiteral("00:00"));
        LCDTimeOut->setText(QStringLiteral("00:00"));
    }
    const QString question = prompt.message + QStringLiteral("\r\rClick \"OK\" to continue\ror \"Cancel\" to stop the process");
    if (ModuleMsg().ShowMsg(question, QStringLiteral("OK"), true, QStringLiteral("Cancel")) == 1)
    {
        if (protocol)
            core.ZarvoProtocol_NextStep(protocol);
        if (CurrentProtocol)
            StatusTimer->start();
        return;
    }
    // Logged first: the abort ends the protocol and writes its own entries.
    AddLogEntry(1, QStringLiteral("Run aborted"));
    if (protocol)
        core.ZarvoProtocolEngine_AbortProtocol(EngineHandle, protocol);
    // Both are set before ProtocolFinished, so that the closing steps already find the run marked
    // as aborted.
    Aborted = true;
    PhaseAfterRun = QStringLiteral("Run Aborted");
    ProtocolFinished(this);
}
