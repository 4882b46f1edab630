// The search list of settings files and programs, and the favourite buttons built from it.
#include "CQuorlaLauncher.h"

#include "kit/TDialogRunner.h"
#include "kit/TDropStyle.h"
#include "kit/TUtility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace
{
// Column 0 holds the name that is shown and matched, column 1 the path to launch; pathForName and
// the completer depend on that order. The model takes ownership of both items.
void appendRow(QStandardItemModel* model, const QString& name, const QString& path)
{
    model->appendRow({new QStandardItem(name), new QStandardItem(path)});
}
} // namespace

// ---- the search list --------------------------------------------------------------------------------------

void CQuorlaLauncher::initializeSettings()
{
    initializeSettings(false);
}

// Rebuilds the drop-down list and the search model from the settings, then appends the templates.
// The settings rows must come first, because initializeTemplates later keeps as many leading rows
// as the group has keys. Favourites are set up at startup only, and without settings nothing is
// changed.
void CQuorlaLauncher::initializeSettings(bool startup)
{
    if (!mSettings)
        return;
    QSettings& s = *mSettings;
    mCboAssayName->clear();
    mSearchModel->removeRows(0, mSearchModel->rowCount());

    // Relative values are taken relative to the root, where the settings file lives.
    const QDir root(rootDir());
    s.beginGroup(QStringLiteral("InitialAssayList"));
    // childKeys returns a list of its own, so writing values back inside the loop does not disturb
    // the walk. With root /opt/z, the value a/b.zst becomes /opt/z/a/b.zst, while an absolute
    // value keeps its place.
    for (const QString& key : s.childKeys())
    {
        const QString path = QFileInfo(root, s.value(key).toString()).absoluteFilePath();
        appendRow(mSearchModel, key, path);
        s.setValue(key, path);
        mCboAssayName->addItem(key);
    }
    s.endGroup();

    // The group has to be closed before this call, since initializeFavorites opens groups from the
    // top level. The templates are not listed yet, so its name lookups see just the settings rows.
    if (startup)
        initializeFavorites();

    listTemplates(true);
    mCboAssayName->setEditText(QString());

    // Only one completer is ever in use: the one before goes.
    QCompleter* previous = mCompleter;
    // The launcher is the parent, and a line edit deletes a replaced completer only when it is
    // itself the parent. The old one is therefore deleted by hand, after the new one has taken its
    // place.
    mCompleter = new QCompleter(mSearchModel, this);
    mCompleter->setCompletionColumn(0);
    mCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    mCboAssayName->setCompleter(mCompleter);
    QFont popupFont(QStringLiteral("Arial"), 12);
    // Weight 40 of the older scale, between its light (25, now 300) and normal (50, now 400).
    popupFont.setWeight(QFont::Weight(360));
    mCompleter->popup()->setFont(popupFont);
    delete previous;
}

void CQuorlaLauncher::listTemplates(bool setEditText)
{
    const QFileInfoList files =
        QDir(mTemplatesDir).entryInfoList({QStringLiteral("*.zst")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
    {
        if (!file.exists() || !file.fileName().endsWith(QLatin1String(".zst"), Qt::CaseInsensitive))
            continue;
        // The name ends at the first dot: Panel.v2.zst and Panel.zst are both listed as Panel, and
        // an exact lookup then returns the row that was added first.
        const QString name = file.fileName().section(QLatin1Char('.'), 0, 0);
        appendRow(mSearchModel, name, file.absoluteFilePath());
        mCboAssayName->addItem(name);
        if (setEditText)
            mCboAssayName->setEditText(name);
    }
}

// Lists the templates afresh and leaves the settings rows alone. With 3 keys in the group and 7
// rows, rows 3 to 6 go, which includes files added by browsing and an appended main program entry.
void CQuorlaLauncher::initializeTemplates()
{
    if (!mSettings)
        return;
    mSettings->beginGroup(QStringLiteral("InitialAssayList"));
    const int initial = int(mSettings->childKeys().size());
    mSettings->endGroup();
    // The two lists are trimmed by their own counts because they can differ in length:
    // ensureMainProgramEntry adds its row to the model but not to the drop-down.
    while (mCboAssayName->count() > initial)
        mCboAssayName->removeItem(mCboAssayName->count() - 1);
    if (mSearchModel->rowCount() > initial)
        mSearchModel->removeRows(initial, mSearchModel->rowCount() - initial);
    listTemplates(false);
}

// The "Quorla" entry starts the lowest installed version by its absolute path: a bare program name would
// be looked up on the PATH, not among the installed versions.
void CQuorlaLauncher::ensureMainProgramEntry()
{
    if (!mSearchModel)
        return;
    bool anyFile = false;
    for (const QString& folder : std::as_const(mSearchDirectories))
    {
        if (!QDir(folder).entryInfoList(mSearchFilters, QDir::Files).isEmpty())
        {
            anyFile = true;
            break;
        }
    }
    if (!anyFile)
        return;
    for (int row = 0; row < mSearchModel->rowCount(); ++row)
        if (mSearchModel->item(row, 0)->text().startsWith(QLatin1String("Quorla"), Qt::CaseInsensitive))
            return;
    const QString program = mainProgramPath();
    if (!program.isEmpty())
        appendRow(mSearchModel, QStringLiteral("Quorla"), program);
}

// Looks for an exact, case-sensitive name first, then for the first name that contains the text in
// either case, and otherwise returns the text itself, so a typed path passes through. With rows
// Quorla Demo and Quorla, the text Quorla finds the second row but quorla finds the first. A
// non-empty result is thus no proof that a file exists.
QString CQuorlaLauncher::pathForName(const QString& text) const
{
    if (text.isEmpty())
        return {};
    const int rows = mSearchModel->rowCount();
    for (int row = 0; row < rows; ++row)
        if (mSearchModel->item(row, 0)->text() == text)
            return mSearchModel->item(row, 1)->text();
    for (int row = 0; row < rows; ++row)
        if (mSearchModel->item(row, 0)->text().contains(text, Qt::CaseInsensitive))
            return mSearchModel->item(row, 1)->text();
    return text;
}

void CQuorlaLauncher::slotBtnLaunchClicked()
{
    const QString text = mCboAssayName->currentText();
    if (!text.isEmpty())
        launchFile(pathForName(text));
}

void CQuorlaLauncher::slotBtnBrowseClicked()
{
    if (mLastBrowseDir.isEmpty())
        mLastBrowseDir = documentsDir().absolutePath();
    const QString chosen =
        TDialogRunner::getOpenFileName(this, tr("Select Settings File"), mLastBrowseDir,
                                       tr("Quorla Settings files (*.zst);;FCS 3.0 Files (*.fcs)"));
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    if (file.exists())
    {
        QString name = file.baseName();
        // The suffix counts the rows whose path contains the base name, folders included. If two
        // paths contain panel, a chosen Panel.zst is listed as Panel(2).
        int n = 0;
        for (int row = 0; row < mSearchModel->rowCount(); ++row)
            if (mSearchModel->item(row, 1)->text().contains(name, Qt::CaseInsensitive))
                ++n;
        if (n > 0)
            name += QStringLiteral("(%1)").arg(n);
        appendRow(mSearchModel, name, file.absoluteFilePath());
        mCboAssayName->addItem(name);
        mCboAssayName->setEditText(name);
    }
    mLastBrowseDir = file.absolutePath();
}

// ---- favourites -------------------------------------------------------------------------------------------

void CQuorlaLauncher::initializeFavorites()
{
    // Expects mSettings to be set, which initializeSettings has checked before the call.
    QSettings& s = *mSettings;
    const QString user = mFavorites.group();
    if (s.childGroups().contains(user))
    {
        // Keys of the older form hold only the name.
        s.beginGroup(user);
        s.beginGroup(QStringLiteral("Favorites"));
        // The keys are copied before the loop changes the group. A plain key Ferrowin in second
        // place is replaced by storageKey(2, Ferrowin) with the looked-up path as its value; keys
        // with a # already have the new form.
        const QStringList keys = s.childKeys();
        for (int i = 0; i < keys.size(); ++i)
        {
            if (keys[i].contains(QLatin1Char('#')))
                continue;
            s.remove(keys[i]);
            s.setValue(TLauncherFavorites::storageKey(i + 1, keys[i]), pathForName(keys[i]));
        }
        s.endGroup();
        s.endGroup();
    }
    else
    {
        s.beginGroup(user);
        s.beginGroup(QStringLiteral("Favorites"));
        // pathForName hands back the bare name when it finds no row, so the isFile test keeps an
        // unknown program from being stored.
        const QString ferrowin = pathForName(QStringLiteral("Ferrowin"));
        if (!ferrowin.isEmpty() && QFileInfo(ferrowin).isFile())
            s.setValue(TLauncherFavorites::storageKey(1, QStringLiteral("Ferrowin")), ferrowin);
        const QString quorla = pathForName(QStringLiteral("Quorla"));
        if (!quorla.isEmpty() && QFileInfo(quorla).isFile())
            s.setValue(TLauncherFavorites::storageKey(2, QStringLiteral("Quorla")), quorla);
        s.endGroup();
        s.endGroup();
    }

    removeFavoriteButtons();
    mFavorites.load(s);

    const QString current = QStringLiteral("Quorla") + shortVersion();
    // Counting down keeps removeAt from shifting the entries still to be visited. A Quorla
    // favourite is replaced when its path lacks the current version's name, even if the file
    // exists; others are replaced when their file is gone.
    for (int i = mFavorites.count() - 1; i >= 0; --i)
    {
        const QString name = mFavorites.name(i);
        const QString path = mFavorites.path(i);
        const bool repoint = name.compare(QLatin1String("Quorla"), Qt::CaseInsensitive) == 0
                                 ? !path.contains(current, Qt::CaseInsensitive)
                                 : !QFileInfo::exists(path);
        if (repoint)
        {
            mFavorites.removeAt(i);
            mFavorites.addFavorite(pathForName(name), name);
        }
    }
    refreshFavoriteButtons();
}

void CQuorlaLauncher::removeFavoriteButtons()
{
    QVBoxLayout* layout = qobject_cast<QVBoxLayout*>(mFavoritesGroupBox->layout());
    for (QAbstractButton* button : mFavoriteButtons->buttons())
    {
        mFavoriteButtons->removeButton(button);
        layout->removeWidget(button);
        delete button;
    }
}

void CQuorlaLauncher::refreshFavoriteButtons()
{
    removeFavoriteButtons();
    QVBoxLayout* layout = qobject_cast<QVBoxLayout*>(mFavoritesGroupBox->layout());
    for (int i = 0; i < mFavorites.count(); ++i)
    {
        const QString name = mFavorites.name(i);
        auto* button = new QPushButton(name, mFavoritesGroupBox);
        QFont font(QStringLiteral("Arial"), 10);
        font.setBold(true);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        styleWidget(button);
        // The layout's last item must be the stretch. It is lifted out and put back behind the new
        // button, which keeps the buttons packed at the top.
        QLayoutItem* stretch = layout->takeAt(layout->count() - 1);
        layout->addWidget(button);
        layout->addItem(stretch);

        // The button is as wide as the group's layout makes it; its rounded ends take some of that.
        const QMargins margins = layout->contentsMargins();
        const int width = mFavoritesGroupBox->contentsRect().width() - margins.left() - margins.right() - 30;
        const QFontMetrics metrics(button->font());
        if (metrics.horizontalAdvance(name) > width)
        {
            const QString shown = metrics.elidedText(name, Qt::ElideMiddle, width);
            button->setText(shown);
            button->setToolTip(shown == name ? QString() : name);
        }
        // The id is the index in mFavorites, which slotBtnFavoritesClicked uses for its lookup;
        // after a change to the favourites the buttons have to be rebuilt.
        mFavoriteButtons->addButton(button, i);
    }
}

void CQuorlaLauncher::slotBtnFavoritesClicked(int nId)
{
    if (nId < mFavorites.count())
        launchFile(pathForName(mFavorites.path(nId)));
}

void CQuorlaLauncher::slotBtnAddToFavoritesClicked()
{
    const QString text = mCboAssayName->currentText();
    if (text.isEmpty())
        return;
    const QString path = pathForName(text);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QString name = text;
    for (const char* ending : {".zst", ".fcs", ".exe"})
    {
        // The endings are tried in turn, so a.exe.fcs first loses .fcs and then .exe and is stored
        // as a.
        const QLatin1String suffix(ending);
        const qsizetype at = name.indexOf(suffix, 0, Qt::CaseInsensitive);
        if (at >= 0 && at == name.size() - suffix.size())
            name.chop(suffix.size());
    }
    mFavorites.addFavorite(path, name);
    refreshFavoriteButtons();
    saveSettings(true);
}
