// Quorla: one running instance per user, the core library started, then the main window and its event loop.
#include "acq/TAcqManager.h"
#include "base/ZarvoLibrary.h"
#include "kit/TFontSubstitutes.h"
#include "kit/TZarvoApplication.h"
#include "platform/ZarvoSingleApplication.h"
#include "shell/TMainWindow.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kUsage =
    "usage: %s [-demo] [-classic | -designer] [-template FILE] [-settings FILE] [-ZarvoLink]\n"
    "Quorla acquires, gates, analyses, prints and exports; one instance per user.\n"
    "  -demo            the simulated instrument plays raw-data files\n"
    "  -classic         start without a template\n"
    "  -designer        the template designer\n"
    "  -template FILE   start with this template (.zst or .fcs, else looked for in the templates folder)\n"
    "  -settings FILE   start with these instrument settings\n"
    "  -ZarvoLink       the Acquire mode answers the companion link\n";
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf(kUsage, argv[0]);
            return 0;
        }
    TZarvoApplication app(QString::fromLatin1(kZarvoApplicationId), argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("3.1"));
    QApplication::setApplicationName(QStringLiteral("ZarvoPlenwick"));
    QApplication::setOrganizationName(QStringLiteral("Zarvo"));
    QApplication::setOrganizationDomain(QStringLiteral("zarvo-cytometry.com"));
    installFontSubstitutes();

    bool linkMode = false;
    for (int i = 1; i < argc; ++i)
        linkMode = linkMode || std::strcmp(argv[i], "-ZarvoLink") == 0;
    CZarvoSingleApplication& single = app.singleInstance();
    // A companion starts Quorla and reads its standard output: in link mode a second start says why it ends,
    // where a box would wait for a person nobody sees.
    if (single.isRunning() && linkMode)
    {
        std::fprintf(stderr, "Quorla is already running: the companion link is served by the Quorla started first.\n");
        return 1;
    }
    if (single.isRunning())
    {
        single.sendMessage(QStringLiteral("Do I exist?"), 5000);
        TAcqManager::tellAssayAlreadyRunning(nullptr);
        return 0;
    }
    // Another program holds the library: the same words, but a start that failed.
    if (!InitZarvo13())
    {
        TAcqManager::tellAssayAlreadyRunning(nullptr);
        return 1;
    }
    SetQtAppPtr(&app);
    ZarvoSimPlateEnvironment::PlugFromEnvironment();

    auto* window = new TMainWindow(true);
    if (TAcqManager* acquisition = window->acqManager(); linkMode && acquisition &&
                                                         !acquisition->linkServerProblem().isEmpty())
    {
        std::fprintf(stderr, "Quorla: the companion link cannot be served: %s\n",
                     qPrintable(acquisition->linkServerProblem()));
        delete window;
        return 1;
    }
    single.setActivationWindow(window, true);
    window->show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    app.quitOnTerminate();
    const int result = QApplication::exec();
    delete window;
    return result;
}
