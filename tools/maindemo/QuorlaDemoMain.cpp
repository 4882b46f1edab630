// quorla_demo: the main program's demo told headless. The real main window runs offscreen in demo mode
// ("-demo": the offline driver plays the demo plate's recording; "-designer", whose File menu edits the print
// layouts) and is driven through its actions, widgets and the dialog seam: a worklist of the demo plate
// acquired into a session file, then analysed and printed. Each step and where each output is are printed.
#include "TDemoAudit.h"
#include "TDemoSeries.h"
#include "TDemoStory.h"

#include "base/ZarvoLibrary.h"
#include "kit/TFontSubstitutes.h"
#include "kit/TToolPlatform.h"
#include "kit/TZarvoApplication.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace
{
const char kUsage[] =
    "usage: quorla_demo [--time-scale N] [--timeout SECONDS] [--recordings PROGRAM] [--audit]\n"
    "\n"
    "Runs the demo in $ZARVO_ROOT (default: the build tree's demo folder): the demo plate's wells A01-A08\n"
    "(a dilution series) and B01-B02 (controls) acquired in \"Acquire\" on the offline driver, then\n"
    "analysed in \"Analyse\". Prints every step and the paths of its outputs; screenshots go to\n"
    "$ZARVO_ROOT/screenshots. --recordings PROGRAM only prepares $ZARVO_ROOT (default: the build tree,\n"
    "the root build/main/Quorla and build/launcher/zarvoSoft read) for PROGRAM's demo mode and exits: the\n"
    "wells' recordings in Samples and the one the offline driver plays for PROGRAM, where they are missing\n"
    "(no file is replaced), and a user with every role where the root has no access rights folder yet.\n"
    "--audit triggers every action of the menus and tool bars in \"Analyse\" and in \"Acquire\" instead,\n"
    "declining each dialog, and prints what each did.\n"
    "Exit status: 0 done, 1 a step failed (the reason on standard error), 2 usage.\n";
}

int main(int argc, char** argv)
{
    chooseToolPlatform();
    // The program's application object, so that the demo's windows have its style and font; under an id of
    // its own, so that a running Quorla is not taken for this one.
    TZarvoApplication app(QStringLiteral("ZarvoFennoxarApplicationDemo"), argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("3.1"));
    QApplication::setApplicationName(QStringLiteral("ZarvoPlenwick"));
    QApplication::setOrganizationName(QStringLiteral("Zarvo"));
    QApplication::setOrganizationDomain(QStringLiteral("zarvo-cytometry.com"));

    TDemoOptions options;
    bool audit = false;
    options.root = qEnvironmentVariable("ZARVO_ROOT");
    if (options.root.isEmpty())
    {
        // The preparation is for the programs it names, which read the build tree's root by default (the
        // parent of their own folders, build/main and build/launcher); the story runs in a folder of its own.
        const bool preparing = app.arguments().contains(QStringLiteral("--recordings"));
        options.root = QDir::cleanPath(QApplication::applicationDirPath() +
                                       (preparing ? QStringLiteral("/../..") : QStringLiteral("/../../demo")));
        qputenv("ZARVO_ROOT", options.root.toLocal8Bit());
    }
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i)
    {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        bool ok = true;
        if (a == QLatin1String("--time-scale") && hasValue)
            options.timeScale = arguments[++i].toDouble(&ok);
        else if (a == QLatin1String("--timeout") && hasValue)
            options.limitSeconds = arguments[++i].toInt(&ok);
        else if (a == QLatin1String("--audit"))
            audit = true;
        else if (a == QLatin1String("--recordings") && hasValue)
        {
            const QString problem = TDemoSeries::prepareRoot(options.root, arguments[++i]);
            if (!problem.isEmpty())
                std::fprintf(stderr, "quorla_demo: %s\n", qPrintable(problem));
            return problem.isEmpty() ? 0 : 1;
        }
        else
        {
            const bool asked = a == QLatin1String("--help") || a == QLatin1String("-h");
            std::fprintf(asked ? stdout : stderr, "%s", kUsage);
            return asked ? 0 : 2;
        }
        if (!ok || options.timeScale <= 0 || options.limitSeconds <= 0)
        {
            std::fprintf(stderr, "quorla_demo: %s needs a number above 0\n%s", qPrintable(a), kUsage);
            return 2;
        }
    }
    installFontSubstitutes();
    if (!InitZarvo13())
    {
        std::fprintf(stderr, "quorla_demo: the core library is in use by another program\n");
        return 1;
    }
    SetQtAppPtr(&app);
    int result = 1;
    {
        if (audit)
        {
            result = TDemoAudit::run(options);
        }
        else
        {
            TDemoStory story(options);
            result = story.run();
        }
    }
    TerminateZarvo13();
    return result;
}
