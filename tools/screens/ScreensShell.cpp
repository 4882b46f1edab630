// The main window as a technician meets it: in "Analyse" with the demo session open, in "Acquire" in demo
// mode and with the plate instrument plugged in; and the parameter name dialog on the demo session's run.
#include "TScreenRegistry.h"

#include "acq/TAcqManager.h"
#include "kit/TFloatWindow.h"
#include "kit/TTabWidget.h"
#include "model/TSession.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "shell/TMainWindow.h"
#include "shell/TParameterNameDialog.h"

#include "base/ZarvoLibrary.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include "../../tests/support/TScopedUserRole.h"
#include "../../tests/support/ZarvoDemoSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

namespace
{
// The core library's lock and the program's instance are this process's own: programs running beside the
// tool keep theirs.
void usePrivateNamespace()
{
    if (!qEnvironmentVariableIsSet("ZARVO_IPC_NAMESPACE"))
        qputenv("ZARVO_IPC_NAMESPACE", QByteArray("qs") + QByteArray::number(QCoreApplication::applicationPid()) + "_");
}

// The demo session, made once for all screens of the area.
QString demoSession()
{
    usePrivateNamespace();
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty() && folder.isValid())
    {
        QString error;
        path = runDemoSession(folder.path(), error);
        if (path.isEmpty())
            qWarning("demo session: %s", qPrintable(error));
    }
    return path;
}

// A window built in a root of its own by an administrator, whom no right restricts; settings read as at
// its first start.
TMainWindow* makeWindow(const QStringList& options, const char* instrument, bool withRecording)
{
    static QTemporaryDir root;
    usePrivateNamespace();
    TScopedUserRole administrator(2);
    const QByteArray previous = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    QFile::remove(root.path() + QStringLiteral("/config/ZarvoPlenwick.ini"));
    if (withRecording)
    {
        QDir(root.path()).mkpath(QStringLiteral("Samples"));
        ZarvoRawGenerator::Options recording;
        recording.pulses = 2000;
        QString error;
        ZarvoRawGenerator::WriteFiles(recording,
                                      root.path() + QStringLiteral("/Samples/") +
                                          QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                          QStringLiteral(".RAW"),
                                      QString(), nullptr, &error);
    }
    CZarvoLibraryContext::Instance().Reset();
    if (*instrument)
        ZarvoSimPlateEnvironment::Plug(instrument);
    auto* window = new TMainWindow(true, nullptr, Qt::WindowFlags(), QStringList{QStringLiteral("Quorla")} + options);
    window->initialiseOnPolish();
    window->resize(1280, 860);
    window->dataDock()->show();
    qputenv("ZARVO_ROOT", previous);
    return window;
}

QWidget* makeAnalyse()
{
    const QString session = demoSession();
    TMainWindow* window = makeWindow({QStringLiteral("-classic")}, "", false);
    if (!session.isEmpty())
        window->assayManager()->openDataFile(session);
    // Laid out at the window's size, the plots draw the current run.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    QCoreApplication::processEvents();
    for (TPlotBase* plot : window->assayManager()->plotList())
    {
        if (plot)
            plot->redraw();
    }
    QCoreApplication::processEvents();
    return window;
}

// The dialog keeps the window that holds the session, hidden, and deletes it with itself.
QWidget* makeParameterNames()
{
    const QString session = demoSession();
    TMainWindow* window = makeWindow({QStringLiteral("-classic")}, "", false);
    if (!session.isEmpty())
        window->assayManager()->openDataFile(session);
    auto* dialog = new TParameterNameDialog(nullptr, window->assayManager(), nullptr);
    window->hide();
    window->setParent(dialog, Qt::Window);
    return dialog;
}

// The Tools menu as it reads on a tab of the plate instrument's window: its toggle names that tab's panel.
// The menu holds the hidden window and deletes it with itself.
QWidget* makeToolsMenu(int tab)
{
    TMainWindow* window = makeWindow({QStringLiteral("-classic")}, "plate", false);
    QCoreApplication::processEvents();
    window->modeTabs()->setCurrentIndex(tab);
    QMenu* menu = window->menuTools;
    menu->setParent(nullptr, menu->windowFlags());
    window->hide();
    window->setParent(menu, Qt::Window);
    return menu;
}

const TScreenRegistry::Add kAnalyse("shell", "main-window-analyse", [] { return makeAnalyse(); });
const TScreenRegistry::Add kToolsAnalyse("shell", "tools-menu-analyse", [] { return makeToolsMenu(0); });
const TScreenRegistry::Add kToolsAcquire("shell", "tools-menu-acquire", [] { return makeToolsMenu(1); });
const TScreenRegistry::Add kAcquireDemo("shell", "main-window-acquire-demo", [] {
    return makeWindow({QStringLiteral("-classic"), QStringLiteral("-demo")}, "", true);
});
const TScreenRegistry::Add kAcquirePlate("shell", "main-window-acquire-plate", [] {
    return makeWindow({QStringLiteral("-classic")}, "plate", false);
});
const TScreenRegistry::Add kParameterNames("shell", "parameter-names", [] { return makeParameterNames(); });
} // namespace
