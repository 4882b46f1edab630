/*
 * Passes each loader command to the form's method of the same name; NextStep alone also writes a
 * status text, and only if LoaderFrame has been set.
 */
#include "loader/TAutoManager.h"

#include "device/TADAQFormDevice.h"
#include "device/ILoaderPanel.h"

TAutoManager::TAutoManager(TADAQFormDevice& form) : QObject(&form), Form(form)
{
    setObjectName(QStringLiteral("AutoManager"));
}

void TAutoManager::OpenSettings()
{
    Form.OpenSettings();
}

void TAutoManager::StartStopWorklist()
{
    Form.StartStopWorklist();
}

void TAutoManager::PauseResumeWorklist()
{
    Form.PauseResumeWorklist();
}

void TAutoManager::NextStep()
{
    // Shown before the step runs, so any text the step itself produces comes after it.
    if (LoaderFrame)
        LoaderFrame->ShowAction(QStringLiteral("Next Step button clicked."));
    Form.NextStep();
}

void TAutoManager::AbortWorklist()
{
    Form.AbortWorklist();
}

void TAutoManager::StartBackflush()
{
    Form.StartBackflush();
}

void TAutoManager::StartQuickClean()
{
    Form.StartQuickClean();
}

void TAutoManager::LoadEjectTray()
{
    Form.LoadEjectTray();
}

void TAutoManager::OpenWorklistEditor()
{
    Form.OpenWorklistEditor();
}
