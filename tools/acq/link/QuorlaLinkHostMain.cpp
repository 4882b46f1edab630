// quorla_link_host: the main program's Acquire mode started by the companion ("-ZarvoLink"), headless, on
// the instrument that ZARVO_SIM_PLATE plugs (or the offline driver). The companion drives it through the
// local socket; every dialog takes its default answer and is written to the standard error, so that nothing
// waits for a user. Usage: quorla_link_host [--time-scale N] [program arguments...]
#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"
#include "plots/TAssayManager.h"
#include "worklist/TTrovlaneDialog.h"

#include "platform/ZarvoClock.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QTabWidget>

#include <cstdio>
#include <memory>

namespace
{
// The program's window closes when a companion's worklist ends with its shutdown, and only when the
// companion has allowed it: then the host ends.
class TLinkHostWindow : public QMainWindow
{
public:
    TAcqManager* manager = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (manager && !manager->isExitAllowed())
        {
            std::fputs("close refused: the companion has not allowed it\n", stderr);
            event->ignore();
            return;
        }
        event->accept();
        QCoreApplication::quit();
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList programArguments{QStringLiteral("quorla"), QStringLiteral("-ZarvoLink")};
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i)
    {
        if (arguments.at(i) == QLatin1String("--time-scale") && i + 1 < arguments.size())
        {
            bool ok = false;
            const double scale = arguments.at(++i).toDouble(&ok);
            if (!ok || scale <= 0)
            {
                std::fputs("quorla_link_host: --time-scale takes a positive number\n", stderr);
                return 2;
            }
            ZarvoClock::SetTimeScale(scale);
        }
        else
        {
            programArguments << arguments.at(i);
        }
    }

    TScopedDialogHandler answers([](TDialogRunner::Request& request) {
        std::fprintf(stderr, "dialog: %s | %s\n", qPrintable(request.title), qPrintable(request.text));
        return request.defaultResult;
    });
    ZarvoSimPlateEnvironment::PlugFromEnvironment();

    TPlainMainWindow services;
    auto window = std::make_unique<TLinkHostWindow>();
    window->setWindowTitle(QStringLiteral("Quorla"));
    auto* workspace = new TAssayManager(window.get());
    auto* manager = new TAcqManager(window.get(), programArguments);
    window->manager = manager;
    manager->setAssayManager(workspace);
    auto* tabs = new QTabWidget(window.get());
    tabs->addTab(manager->runControls(), QStringLiteral("Acquisition Controls"));
    tabs->addTab(new QWidget(tabs), QStringLiteral("Data & Method Lists"));
    manager->setRunControlTabs(tabs);
    auto* editor = new TTrovlaneDialog(window.get(), manager);
    manager->setWorklistEditor(editor);
    std::fprintf(stderr, "\nlink server: %s\n", qPrintable(manager->linkServerFullName()));

    const int result = app.exec();
    // The manager shuts its engine and driver down before the instrument goes.
    window->manager = nullptr;
    delete manager;
    delete workspace;
    window.reset();
    ZarvoSimPlateEnvironment::Unplug();
    return result;
}
