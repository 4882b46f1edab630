// Runs the demo worklist into a session file for tests that need real acquired data: the demo program's
// worklist on the simulated instrument, in this process on the manual clock, so that a busy machine
// cannot shorten an acquisition. The test program's own lock name keeps test programs apart.
#pragma once

#include "base/ZarvoLibrary.h"
#include "demo/CZarvoDemoRun.h"
#include "platform/ZarvoSystem.h"

#include <QByteArray>
#include <QString>

// The session file written in folder (the demo's root), or an empty path with why in error.
inline QString runDemoSession(const QString& folder, QString& error)
{
    const QByteArray previousRoot = qgetenv("ZARVO_ROOT");
    const bool hadRoot = qEnvironmentVariableIsSet("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", folder.toLocal8Bit()); // the recording goes to Samples there
    QString path;
    {
        CZarvoLibraryContext::Instance().Reset();
        const QString recording = CZarvoDemoRun::DemoRecording(error);
        if (!recording.isEmpty())
        {
            CZarvoDemoRun::Options options =
                CZarvoDemoRun::DemoWorklist(recording, folder + QStringLiteral("/demo.fcs"), 1000);
            CZarvoDemoRun run(options);
            error = run.Setup();
            if (error.isEmpty() && !run.Run(10 * 60 * 1000))
                error = QStringLiteral("the worklist did not finish: %1").arg(run.StopReason());
            if (error.isEmpty() && run.CloseSession() != 0)
                error = QStringLiteral("the session file could not be closed");
            if (error.isEmpty() && !run.Losses().empty())
                error = QStringLiteral("samples were not saved: %1").arg(run.StopReason());
            if (error.isEmpty())
                path = options.sessionFile;
        }
    }
    ZarvoSystem::ResetServices();
    CZarvoLibraryContext::Instance().Reset();
    if (hadRoot)
        qputenv("ZARVO_ROOT", previousRoot);
    else
        qunsetenv("ZARVO_ROOT");
    return path;
}
