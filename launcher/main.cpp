// zarvoSoft: the user's start page of the suite, one instance per user.
#include "CQuorlaLauncher.h"
#include "LauncherResources.h"

#include "kit/TFontSubstitutes.h"
#include "kit/TMessageBox.h"
#include "platform/ZarvoSingleApplication.h"

#include <QApplication>

int main(int argc, char** argv)
{
    initLauncherResources();
    QApplication app(argc, argv);
    CZarvoSingleApplication single(QStringLiteral("QuorlaLauncher"));
    QApplication::setApplicationVersion(QStringLiteral("3.1.1"));
    QApplication::setApplicationName(QStringLiteral("Quorla Launcher"));
    QApplication::setOrganizationName(QStringLiteral("Valmorind"));
    QApplication::setOrganizationDomain(QStringLiteral("valmorind.example"));
    installFontSubstitutes();

    if (single.isRunning())
    {
        TMessageBox::information(
            nullptr, QApplication::translate("main", "zarvoSoft"),
            QApplication::translate("main",
                                    "zarvoSoft is already running. You cannot run more than one instance at a time."));
        return 0;
    }

    int result = 0;
    {
        CQuorlaLauncher launcher;
        single.setActivationWindow(&launcher);
        // The dialog is the only window: closing it, or EXIT, ends the program. Hiding it while a started
        // program runs does not.
        app.setQuitOnLastWindowClosed(false);
        QObject::connect(&launcher, &QDialog::finished, &app, [&app](int code) { app.exit(code); });
        launcher.show();
        result = app.exec();
    }
    return result;
}
