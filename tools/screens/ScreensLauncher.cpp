// The launcher's start page with a user's favourites, its search list open, and its messages.
#include "TScreenRegistry.h"

#include "CQuorlaLauncher.h"
#include "LauncherResources.h"

#include "kit/TInputTextDialog.h"
#include "kit/TMessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

namespace
{
// An installation of settings files and a user with seven favourites, one too long for its button.
QTemporaryDir& installation()
{
    // One temporary directory serves each launcher built in this process. QTemporaryDir removes it
    // when the statics are destroyed at exit, so the paths stored in the settings stay valid while
    // the pictures are made.
    static QTemporaryDir root;
    static bool made = false;
    // Both the start page and the search screen come through here; the second call returns before
    // any file or setting is written again.
    if (made)
        return root;
    made = true;
    QDir(root.path()).mkpath("templates");
    QDir(root.path()).mkpath("Apps");
    QDir(root.path()).mkpath("data");
    const QStringList templates = {"CD4 Count", "Cell Cycle", "Cell Viability", "Apoptosis Annexin V",
                                   "Calcium Flux", "Daily QC"};
    // The templates are created empty, since only their names are supplied here. Each QFile closes
    // when its iteration ends.
    for (const QString& name : templates)
    {
        QFile file(root.filePath("templates/" + name + ".zst"));
        file.open(QIODevice::WriteOnly);
    }
    const QStringList favourites = {"Daily QC", "Cell Viability", "Weekly plate of the stem-cell differentiation study",
                                    "Apoptosis Annexin V", "Cell Cycle", "CD4 Count", "Calcium Flux"};
    // QSettings writes its pending values when it is destroyed on leaving this function, so the
    // file is complete before makeLauncher constructs the launcher.
    QSettings s(root.filePath("ZarvoSoft.ini"), QSettings::IniFormat);
    for (int i = 0; i < favourites.size(); ++i)
    {
        const QString path = root.filePath("data/" + favourites[i] + ".zst");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Favourites are filed under the current user's name with positions counted from 1: for i
        // = 0 the key is built from 1 and "Daily QC", and the value is the full path of data/Daily
        // QC.zst.
        s.setValue(CQuorlaLauncher::currentUserName() + "/Favorites/" + TLauncherFavorites::storageKey(i + 1, favourites[i]),
                   path);
    }
    const QStringList links = {"https://valmorind.example/support", "https://valmorind.example/notes",
                               "https://valmorind.example/training"};
    // A slash in a QSettings key separates groups, and each link contains slashes. The key
    // therefore goes through escapeKey, while the value keeps the link as it is.
    for (const QString& link : links)
        s.setValue("ValmorindLinks/" + TLauncherFavorites::escapeKey(link), link);
    // The instrument-check program was removed: its button is disabled.
    s.setValue("merivoltaFile", root.filePath("Apps/Merivolta/merivolta"));
    return root;
}

// Builds a launcher on the temporary installation and hands it to the caller, who owns it.
// ZARVO_ROOT points there only during construction and polishing; then the earlier value is
// written back for whatever runs later in the process.
CQuorlaLauncher* makeLauncher()
{
    initLauncherResources();
    // The application version is global and, unlike ZARVO_ROOT, stays set after this function
    // returns.
    QApplication::setApplicationVersion(QStringLiteral("3.1.1"));
    const QByteArray previous = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", installation().path().toUtf8());
    auto* launcher = new CQuorlaLauncher;
    launcher->ensurePolished();
    qputenv("ZARVO_ROOT", previous);
    return launcher;
}

// What the user sees with the completion list open under the search box.
QWidget* launcherWithCompletions()
{
    // Only the finished picture leaves this function: the launcher is deleted on return, and the
    // caller receives a plain label.
    std::unique_ptr<CQuorlaLauncher> launcher(makeLauncher());
    // With this attribute show() still performs layout and polishing but puts no window on the
    // screen. The positions read below need that layout.
    launcher->setAttribute(Qt::WA_DontShowOnScreen);
    launcher->show();
    QApplication::processEvents();
    // Text set by code does not start completion the way typing does, so the prefix is given to
    // the completer and the list opened by hand.
    launcher->mCboAssayName->setEditText(QStringLiteral("C"));
    QCompleter* completer = launcher->completer();
    completer->setCompletionPrefix(QStringLiteral("C"));
    completer->complete();
    QApplication::processEvents();
    QAbstractItemView* popup = completer->popup();
    // The popup is a window of its own and does not appear in a grab of the launcher, hence two
    // pictures that are joined below.
    QPixmap picture = launcher->grab();
    const QPixmap list = popup->grab();
    // The list belongs at the lower left corner of the search box. Going through global
    // coordinates works however deeply the box is nested: a box at (40, 100) in the launcher with
    // height 24 gives (40, 124).
    const QPoint at = launcher->mapFromGlobal(launcher->mCboAssayName->mapToGlobal(
        QPoint(0, launcher->mCboAssayName->height())));
    {
        // The inner block ends the painter, so the drawing is finished before the label takes the
        // pixmap.
        QPainter painter(&picture);
        painter.drawPixmap(at, list);
    }
    popup->hide();
    auto* label = new QLabel;
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}

// Fills a dialog without executing it, so no event loop waits for an answer. The caller owns the
// result.
QWidget* message(TMessageBox::Kind kind, const QString& title, const QString& text)
{
    auto* dialog = new TInputTextDialog;
    TMessageBox::setUp(*dialog, kind, title, text);
    return dialog;
}

// These objects are constructed during static initialisation, before a QApplication exists, so
// they receive functions and not finished widgets.
TScreenRegistry::Add startPage("launcher", "start-page", [] { return makeLauncher(); });
TScreenRegistry::Add completions("launcher", "search-completions", launcherWithCompletions);
TScreenRegistry::Add versionUnavailable(
    "launcher", "version-unavailable",
    []
    {
        return message(TMessageBox::Kind::Question, QStringLiteral("Version Unavailable"),
                       QStringLiteral("This file requires Quorla version 3.1, but it is not available.\nDo you "
                                      "want to try and open it in version 3.2?"));
    });
TScreenRegistry::Add favoriteFolder("launcher", "favorite-folder-unset",
                                    []
                                    {
                                        return message(TMessageBox::Kind::Information, QStringLiteral("zarvoSoft"),
                                                       QStringLiteral("Please set the Favorite Folder from Setup."));
                                    });
TScreenRegistry::Add secondInstance(
    "launcher", "already-running",
    []
    {
        return message(TMessageBox::Kind::Information, QStringLiteral("zarvoSoft"),
                       QStringLiteral("zarvoSoft is already running. You cannot run more than one instance at a "
                                      "time."));
    });
} // namespace
