// zarvoSoft: the user's start page of the suite, one instance per user.
#include "CQuorlaLauncher.h"
#include "LauncherResources.h"

#include "kit/TFontSubstitutes.h"
#include "kit/TMessageBox.h"
#include "platform/ZarvoSingleApplication.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The arguments are looked at before QApplication exists, because building it needs a display:
    // --help so also works on a console without one. The scan starts at 1, as argv[0] is the
    // program itself.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("usage: %s\nThe suite's start page: the assay programs, the worklist editor and the "
                        "settings of this user, one instance per user. It takes no arguments.\n",
                        argv[0]);
            return 0;
        }
    initLauncherResources();
    QApplication app(argc, argv);
    CZarvoSingleApplication single(QStringLiteral("QuorlaLauncher"));
    QApplication::setApplicationVersion(QStringLiteral("3.1.1"));
    QApplication::setApplicationName(QStringLiteral("Quorla Launcher"));
    QApplication::setOrganizationName(QStringLiteral("Valmorind"));
    QApplication::setOrganizationDomain(QStringLiteral("valmorind.example"));
    installFontSubstitutes();

    // The notice is a window too, so this test has to follow QApplication and the font
    // substitutes. A second start ends with 0 and never builds the launcher.
    if (single.isRunning())
    {
        TMessageBox::information(
            nullptr, QApplication::translate("main", "zarvoSoft"),
            QApplication::translate("main",
                                    "zarvoSoft is already running. You cannot run more than one instance at a time."));
        return 0;
    }

    // Declared outside the block, so that the exit code outlives the launcher, which is destroyed
    // while app and single still exist.
    int result = 0;
    {
        CQuorlaLauncher launcher;
        single.setActivationWindow(&launcher);
        // The dialog is the only window: closing it, or EXIT, ends the program. Hiding it while a started
        // program runs does not.
        app.setQuitOnLastWindowClosed(false);
        // With quitting on the last closed window switched off, this connection is what ends
        // exec(). The dialog's result becomes the exit code: 0 when rejected, 1 when accepted.
        QObject::connect(&launcher, &QDialog::finished, &app, [&app](int code) { app.exit(code); });
        launcher.show();
        result = app.exec();
    }
    return result;
}
