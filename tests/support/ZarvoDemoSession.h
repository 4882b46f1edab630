// Runs the demo acquisition into a session file for tests that need real acquired data. The demo holds
// the library's one-instance lock, so each run gets a lock name of its own: tests run side by side.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <atomic>

// The session file written in folder (the demo's root), or an empty path with why in error.
inline QString runDemoSession(const QString& tool, const QString& folder, QString& error)
{
    static std::atomic<int> runs {0};
    const QString path = folder + QStringLiteral("/demo.fcs");
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZARVO_ROOT"), folder); // its recordings go to Samples there
    environment.insert(QStringLiteral("ZARVO_IPC_NAMESPACE"),
                       QStringLiteral("demo_session_%1_%2_").arg(QCoreApplication::applicationPid()).arg(runs++));
    demo.setProcessEnvironment(environment);
    demo.start(tool, {QStringLiteral("--session"), path, QStringLiteral("--speed"), QStringLiteral("200"),
                      QStringLiteral("--acquire-ms"), QStringLiteral("1000")});
    if (!demo.waitForFinished(60000) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0)
    {
        error = QString::fromLocal8Bit(demo.readAllStandardError());
        return {};
    }
    return path;
}
