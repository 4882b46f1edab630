// The template updater in the states a user meets, and the proxy's credentials dialog.
#include "TScreenRegistry.h"

#include "LauncherResources.h"
#include "ProxyAuthenticationDlg.h"
#include "updateDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{
// An installation with templates version 1.0.0.1 and its package; no update server and no drive is
// asked while the pictures are made.
QString installation()
{
    // This directory is separate from the one used for the launcher's start page; the anonymous
    // namespaces keep the two functions of the same name apart.
    static QTemporaryDir root;
    static bool made = false;
    // The files are written once and shared by each updater dialog. The QFile objects close at the
    // end of this block, so their content is on disk before a dialog is constructed.
    if (!made)
    {
        made = true;
        QDir(root.path()).mkpath("templates");
        QFile version(root.filePath("templates/version.txt"));
        version.open(QIODevice::WriteOnly);
        // This version, the 1001 in the package name and the text of kOpening belong together;
        // change them as one.
        version.write("VERS 1.0.0.1\n");
        QFile package(root.filePath("templates/ZarvoTemplates_1001.zip"));
        package.open(QIODevice::WriteOnly);
        // Opening for writing creates the file, which stays empty: it exists but holds no
        // settings.
        QFile ini(root.filePath("QuorlaLauncher.ini"));
        ini.open(QIODevice::WriteOnly);
    }
    return root.path();
}

// Defined above the registrations that use it, because objects in one source file are initialised
// in the order of their definition.
const QString kOpening = QStringLiteral("You currently have Templates Version 1.0.0.1");

// Puts an updater dialog into a given state without running an update: the constructor does its
// normal work, then the message and buttons are set directly. The caller owns the dialog and may
// change it further, as the export screen does.
updateDlg* dialog(const QString& text, bool question)
{
    initLauncherResources();
    const QByteArray root = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", installation().toUtf8());
    qputenv("ZARVO_DEFAULT_UPDATE_HOST", "");
    auto* d = new updateDlg(QStringLiteral("3.1.0.5"));
    // The earlier root is written back as soon as the constructor has finished, so the temporary
    // installation is visible to it alone.
    qputenv("ZARVO_ROOT", root);
    // Text and buttons are set after construction, so they replace whatever state the constructor
    // left.
    d->labelMsg->setText(text);
    // Yes and No appear as a pair, and only when the message ends in a question: the offer passes
    // true, the finished installation false.
    d->btnYes->setVisible(question);
    d->btnNo->setVisible(question);
    d->btnUSB->setEnabled(true);
    return d;
}

// The label shows the whole log so far, from the installed version to the question, so each state
// spells out the lines that lead to it.
TScreenRegistry::Add offer("launcher", "update-offer",
                           []
                           {
                               return dialog(kOpening + "\nContacting web update server 0... OK.\n"
                                                        "\n\nVersion 1.0.0.2 is available.\nWould you like to "
                                                        "install the version now?",
                                             true);
                           });
// This repeats the offer's text and continues it, as the log keeps earlier lines. The question has
// been answered by then, so the buttons are hidden.
TScreenRegistry::Add installed("launcher", "update-installed",
                               []
                               {
                                   return dialog(kOpening + "\nContacting web update server 0... OK.\n"
                                                            "\n\nVersion 1.0.0.2 is available.\nWould you like to "
                                                            "install the version now?\n\nInstalling version 1.0.0.2 "
                                                            "from update server... OK.\n OK.\n\n\nTemplates version "
                                                            "1.0.0.2 installed.",
                                                 false);
                               });
TScreenRegistry::Add hostsFailed(
    "launcher", "update-all-hosts-failed",
    []
    {
        // The leading line break puts the failure below its "Contacting" line, and the same text
        // follows servers 0, 1 and 2.
        const QString failed = QStringLiteral("\n Failed: Connection refused.\n");
        return dialog(kOpening + "\nContacting web update server 0..." + failed + "\nContacting web update server 1..." +
                          failed + "\nContacting web update server 2..." + failed +
                          "\nCannot connect to update server.\nWould you like to scan USB drives for updates?",
                      true);
    });
// The drive exists only as words in the message; the drive list is left untouched here.
TScreenRegistry::Add driveOffer("launcher", "update-drive-offer",
                                []
                                {
                                    return dialog(kOpening + "\nCannot connect to update server.\nWould you like to "
                                                             "scan USB drives for updates?\nversion 1.0.0.2 is "
                                                             "available from [/media/stick (STICK)]\nWould you like "
                                                             "to install?",
                                                  true);
                                });
TScreenRegistry::Add exportChoice("launcher", "update-export-drive-choice",
                                  []
                                  {
                                      // The pointer is kept because this state needs more than
                                      // text: false hides Yes and No, and the export controls are
                                      // brought up below.
                                      updateDlg* d = dialog(QStringLiteral("Exporting Templates version 1.0.0.1\n\n"
                                                                           "Please select a USB drive from dropdown "
                                                                           "menu and click Export to copy the "
                                                                           "Templates package to that drive."),
                                                            false);
                                      // The helper has just enabled this button for the other
                                      // states, so it has to be hidden here.
                                      d->btnUSB->hide();
                                      // One entry carries a label in brackets and the other is a
                                      // bare path, so the picture shows both forms.
                                      d->comboDrive->addItem(QStringLiteral("/media/stick (STICK)"));
                                      d->comboDrive->addItem(QStringLiteral("/media/usb1"));
                                      // The dialog itself is not visible yet; show() on a child
                                      // only marks it to appear together with its parent.
                                      d->comboDrive->show();
                                      d->btnExport->show();
                                      return d;
                                  });
// This dialog is registered just as its constructor leaves it, without the temporary installation.
TScreenRegistry::Add proxy("launcher", "proxy-settings", [] { return new ProxyAuthenticationDlg; });
} // namespace
