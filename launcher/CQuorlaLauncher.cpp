/*
 * Builds the launcher's start page, loads and stores its settings, and runs one external program
 * at a time while the window is hidden. The constructor creates the widgets, opens the settings
 * file and scans the installed programs; the stored settings are read later, when Qt polishes the
 * window ahead of its first show. loadSettings fills the links, folder, filters and tool paths,
 * the slots work on those members, and the destructor writes links, folder and favourites back.
 * mProcess marks a running program, and programEnded tells listeners that a launch is over,
 * whether the program ran, failed to start or was refused.
 */
#include "CQuorlaLauncher.h"
#include "CZarvoSetupDlg.h"
#include "LauncherSuitePrograms.h"
#include "updateDlg.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TDropStyle.h"
#include "kit/TMessageBox.h"
#include "shell/TNoticeBoxes.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// The 15px top margin is the band the title is drawn in, since the title is positioned from the
// margin; a smaller margin would push the title into the border.
const char kGroupStyle[] =
    "QGroupBox { border: 4px solid rgb(22, 172, 222); border-radius: 10px; margin-top: 15px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 20px;"
    " color: black; }";
const char kFlatLinkStyle[] = "border: none; color: rgb(32, 109, 249)";

QFont arial(int points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

// The items of a group kept as keys. Links and folders hold "/", so their keys are written escaped and the
// item is read from the value (the same text); a key without value stands for itself.
QStringList listedItems(QSettings& settings, const QString& group)
{
    // allKeys also returns keys that contain "/", which childKeys would leave out. An entry with
    // only a key, such as one typed into the file by hand, is turned back into its text by
    // unescapeKey.
    QStringList items;
    settings.beginGroup(group);
    for (const QString& key : settings.allKeys())
    {
        const QString value = settings.value(key).toString();
        items.append(value.isEmpty() ? TLauncherFavorites::unescapeKey(key) : value);
    }
    settings.endGroup();
    return items;
}

// A step into a folder that does not exist leaves the parent folder.
QString childOrSelf(const QString& parent, const QString& child)
{
    // QDir::cd leaves the directory as it was when it fails, so both returns give a usable folder:
    // with the root /opt/zarvo and no "Apps" in it, the result is /opt/zarvo itself.
    QDir dir(parent);
    if (dir.cd(child))
        return dir.absolutePath();
    return dir.absolutePath();
}
} // namespace

// ---- folders ----------------------------------------------------------------------------------------------

QString CQuorlaLauncher::rootDir()
{
    // The variable wins over the launcher's own location, and a relative value is resolved against
    // the current folder. Without it, a launcher in /opt/zarvo/Launcher yields /opt/zarvo. It is
    // read on each call, so a change within the process takes effect at the next call.
    const QString root = qEnvironmentVariable("ZARVO_ROOT");
    if (!root.isEmpty())
        return QDir(root).absolutePath();
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return dir.absolutePath();
}

QString CQuorlaLauncher::appsDir()
{
    return childOrSelf(rootDir(), QStringLiteral("Apps"));
}

QString CQuorlaLauncher::templatesDir()
{
    return childOrSelf(rootDir(), QStringLiteral("templates"));
}

// The settings file lives in the root rather than the current folder, so that the launcher finds it
// whichever folder it is started from.
QString CQuorlaLauncher::settingsPath()
{
    return QDir(rootDir()).filePath(QStringLiteral("ZarvoSoft.ini"));
}

// The login name alone, without a domain: a backslash in a settings group would split it into two groups,
// and the name stays the same whichever domain the machine joins.
QString CQuorlaLauncher::currentUserName()
{
    const QString name = TAccessRights::queryLoginName().section(QLatin1Char('\\'), -1).left(1024).trimmed();
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

// Splits at runs of letters and blanks and keeps the first piece: "3.2 Beta 4" gives "3.2". A
// version that starts with a letter gives an empty string.
QString CQuorlaLauncher::shortVersion()
{
    static const QRegularExpression letters(QStringLiteral("[a-zA-Z ]+"));
    return QCoreApplication::applicationVersion().split(letters).value(0);
}

// ---- construction -----------------------------------------------------------------------------------------

CQuorlaLauncher::CQuorlaLauncher(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // The rights the programs in "Apps" share, kept beside them.
    TAccessRights::initialize(appsDir());
    // A program's method the launcher inspects and cannot read is told over its window.
    TNoticeBoxes::install();
    // Must come before the rest of the constructor, which uses the widget pointers it sets.
    setupUi();
    // Replaces the flags handed to the constructor. Without a maximize button the window matches
    // the fixed size set in setupUi.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    for (QWidget* widget : {static_cast<QWidget*>(mBtnCleaning), static_cast<QWidget*>(mBtnMerivolta),
                            static_cast<QWidget*>(mBtnSetup), static_cast<QWidget*>(mBtnUpdate),
                            static_cast<QWidget*>(mCboAssayName), static_cast<QWidget*>(mBtnFolder)})
        styleWidget(widget);
    mCboAssayName->setStyleSheet(QStringLiteral(
        "QMenu::item:selected {background-color: rgb(22, 172, 222);} QComboBox { font-size: 16px }"));
    mCboAssayName->setMaxVisibleItems(20);

    // Set before the favourites can be saved, so that saveSettings stores them for this user.
    mFavorites.setUserGroup(currentUserName());

    // Overrides the 11 point font setupUi gave the three tool buttons; a size changed only there
    // has no effect.
    for (QPushButton* button : {mBtnCleaning, mBtnSetup, mBtnUpdate, mBtnMerivolta})
        button->setFont(arial(10, true));
    // The button starts hidden but is still kept up to date: updateLinksAndFolder sets its text
    // and tooltip, and slotBtnFolderClicked reads the path from the tooltip.
    mBtnFolder->hide();
    mVersion->clear();

    // Only opens the settings. Their content is read in loadSettings when the Polish event
    // arrives, and loadSettings and saveSettings both do nothing while this pointer is null.
    mSettings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);

    setWindowTitle(tr("zarvoSoft %1 - (%2)")
                       .arg(QCoreApplication::applicationVersion(),
                            TAccessRights::roleName(TAccessRights::currentUserLevel())));
    mAppTitle->setText(tr("zarvoSoft %1").arg(shortVersion()));

    mFavoriteButtons = new QButtonGroup(this);
    mLinks.clear();
    // The version lookups read this map and not the disk, so it has to be filled before a file can
    // be launched.
    mInstalledPrograms = scanInstalledPrograms(QFileInfo(appsDir()).absoluteFilePath());
    mTemplatesDir = QFileInfo(templatesDir()).absoluteFilePath();
    // The templates folder comes first in the search list; loadSettings appends the folders from
    // the settings behind it.
    mSearchDirectories.append(mTemplatesDir);
    mSearchModel = new QStandardItemModel(0, 2, this);

    // Remembered here so that launchFile can pass "-demo" on to the program it starts for a
    // settings or data file.
    mDemo = QCoreApplication::arguments().contains(QStringLiteral("-demo"), Qt::CaseInsensitive);

    connect(mBtnAddToFavorites, &QPushButton::clicked, this, &CQuorlaLauncher::slotBtnAddToFavoritesClicked);
    connect(mBtnLaunch, &QPushButton::clicked, this, &CQuorlaLauncher::slotBtnLaunchClicked);
    connect(mBtnCleaning, &QPushButton::clicked, this, &CQuorlaLauncher::slotBtnCleaningClicked);
    connect(mBtnMerivolta, &QPushButton::clicked, this, &CQuorlaLauncher::slotBtnMerivoltaClicked);
    connect(mBtnSetup, &QPushButton::clicked, this, &CQuorlaLauncher::slotBtnSetupClicked);
    connect(mFavoriteButtons, &QButtonGroup::idClicked, this, &CQuorlaLauncher::slotBtnFavoritesClicked);
    connect(mBtnBrowse, &QPushButton::clicked, this, &CQuorlaLauncher::slotBtnBrowseClicked);
    connect(mBtnFolder, &QPushButton::clicked, this, &CQuorlaLauncher::slotBtnFolderClicked);
    connect(mBtnExit, &QPushButton::clicked, this, &QDialog::accept);
    mWarning->hide();
    mLastBrowseDir.clear();
    connect(mBtnUpdate, &QPushButton::clicked, this, &CQuorlaLauncher::slotCheckUpdateClicked);
}

CQuorlaLauncher::~CQuorlaLauncher()
{
    // Has to run before the reset, because saveSettings returns at once when there is no settings
    // object.
    saveSettings(false);
    mSettings.reset();
    // The process is a child of this dialog and is deleted with it, which ends a program still
    // running. Its signals are cut first, since the handlers in startProgram would otherwise show
    // the window and emit from an object being destroyed.
    if (mProcess)
        mProcess->disconnect(this);
}

// QWidget::setStyle does not take ownership: each widget owns its own style object.
void CQuorlaLauncher::styleWidget(QWidget* widget)
{
    auto* style = new TDropStyle;
    // The parent is what frees the style, together with the widget that uses it.
    style->setParent(widget);
    widget->setStyle(style);
}

// Creates the widgets at fixed positions in a 740 x 720 window. Coordinates count from the parent:
// groupBox starts at y = 100, so the favourites box at (40, 20) inside it appears at (40, 120) in
// the window.
void CQuorlaLauncher::setupUi()
{
    setObjectName(QStringLiteral("CZarvoToolsLauncherClass"));
    setFixedSize(740, 720);
    setModal(true);
    setSizeGripEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFont(arial(12));
    setStyleSheet(QStringLiteral("background:white"));
    setWindowIcon(QIcon(QStringLiteral(":/zarvoTools/LogoNew.PNG")));

    auto named = [](QWidget* widget, const char* name)
    {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto flatLink = [&](QPushButton* button)
    {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(arial(10, true));
        button->setStyleSheet(QLatin1String(kFlatLinkStyle));
    };
    auto group = [&](QGroupBox* box, const char* name, const QString& title, int points)
    {
        named(box, name);
        box->setTitle(title);
        box->setFont(arial(points));
        box->setStyleSheet(QLatin1String(kGroupStyle));
    };

    mValmorindLogo = new QLabel(this);
    named(mValmorindLogo, "mValmorindLogo");
    mValmorindLogo->setPixmap(QPixmap(QStringLiteral(":/zarvoTools/Logo.bmp")));
    mValmorindLogo->setScaledContents(true);
    mValmorindLogo->setGeometry(33, 20, 80, 80);

    mWarning = new QLabel(tr("FOR USE BY TRAINED VALMORIND PERSONNEL ONLY.  DO NOT DISTRIBUTE."), this);
    named(mWarning, "mWarning");
    mWarning->setFont(arial(10));
    mWarning->setAlignment(Qt::AlignCenter);
    mWarning->setGeometry(140, 10, 600, 25);

    groupBox = new QGroupBox(this);
    named(groupBox, "groupBox");
    // The selector matches the object name set just above, so only this container loses its
    // border, not the group boxes inside it.
    groupBox->setStyleSheet(QStringLiteral("QGroupBox#groupBox { border: 0 }"));
    groupBox->setGeometry(0, 100, 700, 520);

    mFavoritesGroupBox = new QGroupBox(groupBox);
    group(mFavoritesGroupBox, "mFavoritesGroupBox", tr(" Favorites "), 16);
    mFavoritesGroupBox->setGeometry(40, 20, 280, 310);
    mFavoritesGroupBox->setMinimumHeight(240);
    auto* favoritesLayout = new QVBoxLayout(mFavoritesGroupBox);
    favoritesLayout->setContentsMargins(10, 15, 10, 0);
    favoritesLayout->addStretch();

    mAssaySearchGroupBox = new QGroupBox(groupBox);
    group(mAssaySearchGroupBox, "mAssaySearchGroupBox", tr(" Program Search "), 16);
    mAssaySearchGroupBox->setGeometry(368, 20, 321, 192);
    auto* searchLayout = new QVBoxLayout(mAssaySearchGroupBox);
    searchLayout->setContentsMargins(10, 20, 10, 10);
    auto* searchRow = new QHBoxLayout;
    mCboAssayName = new QComboBox(mAssaySearchGroupBox);
    named(mCboAssayName, "mCboAssayName");
    mCboAssayName->setEditable(true);
    // The user may type text that is not in the list; NoInsert keeps Enter from adding it as a new
    // entry.
    mCboAssayName->setInsertPolicy(QComboBox::NoInsert);
    mCboAssayName->setMinimumSize(132, 32);
    mBtnBrowse = new QPushButton(mAssaySearchGroupBox);
    named(mBtnBrowse, "mBtnBrowse");
    mBtnBrowse->setMaximumWidth(30);
    mBtnBrowse->setIcon(QIcon(QStringLiteral(":/zarvoTools/srch_32x32.png")));
    mBtnBrowse->setToolTip(tr("Select Settings File"));
    searchRow->addWidget(mCboAssayName, 1);
    searchRow->addWidget(mBtnBrowse);
    searchLayout->addLayout(searchRow);
    auto* actionRow = new QHBoxLayout;
    mBtnAddToFavorites = new QPushButton(tr("Add to Favorites"), mAssaySearchGroupBox);
    named(mBtnAddToFavorites, "mBtnAddToFavorites");
    flatLink(mBtnAddToFavorites);
    mBtnLaunch = new QPushButton(tr(" Launch "), mAssaySearchGroupBox);
    named(mBtnLaunch, "mBtnLaunch");
    flatLink(mBtnLaunch);
    actionRow->addWidget(mBtnAddToFavorites);
    actionRow->addStretch();
    actionRow->addWidget(mBtnLaunch);
    searchLayout->addLayout(actionRow);

    mLinksGroupBox = new QGroupBox(groupBox);
    group(mLinksGroupBox, "mLinksGroupBox", tr(" links @ Valmorind "), 12);
    mLinksGroupBox->setGeometry(370, 234, 321, 165);
    auto* linksLayout = new QVBoxLayout(mLinksGroupBox);
    linksLayout->setContentsMargins(15, 15, 15, 15);
    const char* linkNames[] = {"mLbValmorindLink1", "mLbValmorindLink2", "mLbValmorindLink3"};
    // Start texts only: updateLinksAndFolder replaces them from the front with the links of the
    // settings.
    const QString linkTexts[] = {QStringLiteral("<a href=\"Link1\">Link1</a>"),
                                 QStringLiteral("<a href=\"Link2\">Link2</a>"),
                                 QStringLiteral("<a href=\"https://www.valmorind.example\">www.valmorind.example</a>")};
    // Addresses of the members, so that the loop can set them. Names, texts and addresses belong
    // together by index: index 2 is mLbValmorindLink3 with the web address. Keep the three arrays
    // in the same order and length.
    QLabel** labels[] = {&mLbValmorindLink1, &mLbValmorindLink2, &mLbValmorindLink3};
    for (int i = 0; i < 3; ++i)
    {
        QLabel* label = new QLabel(linkTexts[i], mLinksGroupBox);
        named(label, linkNames[i]);
        label->setTextFormat(Qt::RichText);
        label->setOpenExternalLinks(true);
        label->setStyleSheet(QStringLiteral("QMenu::item:selected {background-color: rgb(22, 172, 222);}"));
        linksLayout->addWidget(label);
        *labels[i] = label;
    }
    mBtnFolder = new QPushButton(tr("Favorite Folder"), mLinksGroupBox);
    named(mBtnFolder, "mBtnFolder");
    linksLayout->addWidget(mBtnFolder);

    mEssentialToolsGroupBox = new QGroupBox(groupBox);
    group(mEssentialToolsGroupBox, "mEssentialToolsGroupBox", tr(" Essential Tools "), 12);
    mEssentialToolsGroupBox->setGeometry(40, 344, 280, 170);
    auto* toolsLayout = new QVBoxLayout(mEssentialToolsGroupBox);
    toolsLayout->setContentsMargins(10, 15, 10, 10);
    // Same scheme as the link labels: one index picks the member, its object name and its text,
    // and the order here is also the order from top to bottom on the page.
    QPushButton** tools[] = {&mBtnMerivolta, &mBtnCleaning, &mBtnSetup};
    const char* toolNames[] = {"mBtnMerivolta", "mBtnCleaning", "mBtnSetup"};
    const QString toolTexts[] = {tr("Merivolta"), tr("Cleaning"), tr("Setup")};
    for (int i = 0; i < 3; ++i)
    {
        auto* button = new QPushButton(toolTexts[i], mEssentialToolsGroupBox);
        named(button, toolNames[i]);
        button->setFont(arial(11, true));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        toolsLayout->addWidget(button);
        *tools[i] = button;
    }

    mBtnExit = new QPushButton(tr("EXIT"), this);
    named(mBtnExit, "mBtnExit");
    mBtnExit->setFlat(true);
    mBtnExit->setCursor(Qt::PointingHandCursor);
    // Neither Tab nor a click moves the keyboard focus to EXIT.
    mBtnExit->setFocusPolicy(Qt::NoFocus);
    mBtnExit->setStyleSheet(QStringLiteral("border: none;"));
    mBtnExit->setGeometry(20, 646, 111, 25);

    mBtnUpdate = new QPushButton(tr("Check for Template updates"), this);
    named(mBtnUpdate, "mBtnUpdate");
    mBtnUpdate->setGeometry(200, 640, 211, 31);

    mAppTitle = new QLabel(this);
    named(mAppTitle, "mAppTitle");
    mAppTitle->setFont(arial(28));
    mAppTitle->setAlignment(Qt::AlignCenter);
    // Under the groups, the version under it and the warning last, none over another.
    mAppTitle->setGeometry(433, 621, 300, 60);

    mVersion = new QLabel(tr("version"), this);
    named(mVersion, "mVersion");
    mVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The title ends at 621 + 60 = 681, where this label begins; it ends at 694, just above the
    // warning at 695, which reaches the window's lower edge at 720. Changing one height means
    // moving the others.
    mVersion->setGeometry(573, 681, 120, 13);

    mWarningRUO = new QLabel(tr("For Research Use Only. Not for use in diagnostic procedures."), this);
    named(mWarningRUO, "mWarningRUO");
    mWarningRUO->setFont(arial(11));
    mWarningRUO->setAlignment(Qt::AlignCenter);
    // Centred where the form puts it, wide enough for the text in the substitute of Arial.
    mWarningRUO->setGeometry(65, 695, 600, 25);
}

// ---- events -----------------------------------------------------------------------------------------------

bool CQuorlaLauncher::event(QEvent* event)
{
    // Qt sends Polish before the first Show, so the settings are loaded by the time
    // ensureMainProgramEntry runs. Show comes again when the window returns after a started
    // program, and the entry is then checked anew.
    if (event->type() == QEvent::Polish)
        loadSettings();
    else if (event->type() == QEvent::Show)
        ensureMainProgramEntry();
    return QDialog::event(event);
}

// ---- settings ---------------------------------------------------------------------------------------------

void CQuorlaLauncher::writeSuiteDefaults()
{
    QSettings& s = *mSettings;
    // A single key is enough to count as known. saveSettings writes "Used" for this reason among
    // others: a user who has emptied the lists does not get the defaults back at the next start.
    if (!s.allKeys().isEmpty())
        return;
    QString cleaning;
    s.beginGroup(QStringLiteral("InitialAssayList"));
    for (const TSuiteProgram& program : SuitePrograms())
    {
        const QString path = QString::fromUtf8(program.path);
        // Programs of the suite that are not installed get no entry, so the defaults differ from
        // machine to machine. If several installed programs are marked as cleaning, the last one
        // is taken.
        if (!QFileInfo(path).isExecutable())
            continue;
        s.setValue(QString::fromUtf8(program.name), path);
        if (program.cleaning)
            cleaning = path;
    }
    // The group must be closed first: loadSettings looks for "CleaningFile" at the top level, not
    // inside "InitialAssayList".
    s.endGroup();
    if (!cleaning.isEmpty())
        s.setValue(QStringLiteral("CleaningFile"), cleaning);
    s.sync();
}

void CQuorlaLauncher::loadSettings()
{
    if (!mSettings)
        return;
    // Runs before the first read, so that a new root already works with its defaults in this
    // session.
    writeSuiteDefaults();
    QSettings& s = *mSettings;
    // The group is read as a list, but only its first entry counts, and saveSettings writes back
    // just one folder.
    const QStringList folderKeys = listedItems(s, QStringLiteral("FavoriteFolder"));
    if (!folderKeys.isEmpty())
        mFavoriteFolder = folderKeys.first();

    mLinks.clear();
    mLinks = listedItems(s, QStringLiteral("ValmorindLinks"));
    updateLinksAndFolder();

    mSearchDirectories.append(listedItems(s, QStringLiteral("SearchDirectories")));

    s.beginGroup(QStringLiteral("SearchFilters"));
    // The keys themselves are the file patterns; their values are not looked at.
    mSearchFilters = s.childKeys();
    s.endGroup();
    if (mSearchFilters.isEmpty())
        mSearchFilters = {QStringLiteral("*.zst")};

    mMerivoltaFile = s.value(QStringLiteral("merivoltaFile")).toString();
    // A stored path whose file is missing disables the button. A file that disappears later is
    // caught by the check in startProgram.
    mBtnMerivolta->setEnabled(!mMerivoltaFile.isEmpty() && QFileInfo::exists(mMerivoltaFile));
    mCleaningFile = s.value(QStringLiteral("CleaningFile")).toString();
    mBtnCleaning->setEnabled(!mCleaningFile.isEmpty() && QFileInfo::exists(mCleaningFile));

    s.sync();
    initializeSettings(true);
}

// With favoritesOnly set, links and folder in the file stay untouched and only the favourites are
// written; otherwise all three are stored from the members.
void CQuorlaLauncher::saveSettings(bool favoritesOnly)
{
    if (!mSettings)
        return;
    QSettings& s = *mSettings;
    if (!favoritesOnly)
    {
        s.setValue(QStringLiteral("Used"), QStringLiteral("Once"));
        // The groups are removed before they are written anew, because setValue only adds or
        // replaces keys: a link the user has deleted would come back at the next start.
        s.remove(QStringLiteral("ValmorindLinks"));
        s.remove(QStringLiteral("Favorites"));
        s.remove(QStringLiteral("FavoriteFolder"));
        // Counterpart of listedItems: escaped text as key, plain text as value. Unescaped,
        // "docs/manual" would become the key "manual" in a subgroup "docs". Two equal links share
        // one key and are stored once.
        s.beginGroup(QStringLiteral("ValmorindLinks"));
        for (const QString& link : std::as_const(mLinks))
            s.setValue(TLauncherFavorites::escapeKey(link), link);
        s.endGroup();
        if (!mFavoriteFolder.isEmpty())
        {
            s.beginGroup(QStringLiteral("FavoriteFolder"));
            s.setValue(TLauncherFavorites::escapeKey(mFavoriteFolder), mFavoriteFolder);
            s.endGroup();
        }
    }
    mFavorites.save(s);
    s.sync();
}

// ---- links and the favourite folder -----------------------------------------------------------------------

// Link texts come from the settings file: the text is escaped and the address quoted, so that a text
// holding "<", "&" or a blank shows as written and links where it says.
void CQuorlaLauncher::updateLinksAndFolder()
{
    // Override cursors are stacked, so this call needs the restore at the end of the method; an
    // early return in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QLabel* labels[] = {mLbValmorindLink1, mLbValmorindLink2, mLbValmorindLink3};
    // Only the first three links have a label; further ones stay in mLinks and are still saved.
    for (int i = 0; i < 3 && i < mLinks.size(); ++i)
    {
        const QString& link = mLinks.at(i);
        QString target = link;
        if (QFileInfo(link).isDir())
            target = QUrl::fromLocalFile(QFileInfo(link).absoluteFilePath()).toString();
        // Both texts go in with one arg() call, so a "%1" or "%2" inside an address is not taken
        // for a placeholder, as it could be with chained calls.
        labels[i]->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), link.toHtmlEscaped()));
        labels[i]->show();
    }

    if (!mFavoriteFolder.isEmpty())
    {
        const QFileInfo folder(mFavoriteFolder);
        if (folder.isDir())
        {
            mBtnFolder->setText(folder.fileName());
            mBtnFolder->setToolTip(folder.absoluteFilePath());
        }
    }
    else if (QFileInfo(templatesDir()).isDir())
    {
        const QFileInfo folder(templatesDir());
        mBtnFolder->setText(folder.fileName());
        mBtnFolder->setToolTip(folder.absoluteFilePath());
        // The templates folder is adopted as the favourite, not just displayed: saveSettings
        // stores it, and the next start treats it like a folder the user chose.
        mFavoriteFolder = folder.absoluteFilePath();
    }
    else
    {
        mBtnFolder->setText(tr("Favorite Folder"));
        // The empty tooltip is how slotBtnFolderClicked recognises that there is no folder to
        // open.
        mBtnFolder->setToolTip(QString());
    }
    QApplication::restoreOverrideCursor();
}

void CQuorlaLauncher::slotBtnFolderClicked()
{
    // The tooltip holds the absolute path, whereas the button's text is only the last part of it.
    const QString folder = mBtnFolder->toolTip();
    if (folder.isEmpty())
    {
        TMessageBox::information(nullptr, tr("zarvoSoft"), tr("Please set the Favorite Folder from Setup."));
        return;
    }
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// ---- essential tools, set-up and update -------------------------------------------------------------------

void CQuorlaLauncher::slotBtnMerivoltaClicked()
{
    startProgram(mMerivoltaFile, {});
}

void CQuorlaLauncher::slotBtnCleaningClicked()
{
    startProgram(mCleaningFile, {});
}

// The set-up dialog and the template update dialog are classes of their own, not part of the start page.
void CQuorlaLauncher::slotBtnSetupClicked()
{
    CZarvoSetupDlg dialog(this);
    dialog.setGeometry(geometry());
    // The dialog works on copies. A favourite is deleted there by emptying its name, so positions
    // in this list must match those in mFavorites.
    dialog.mFavorites = mFavorites.nameList();
    dialog.mLinks = mLinks;
    dialog.mFavoriteFolder = mFavoriteFolder;
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = dialog.windowTitle();
    // Closing the window applies the changes as "DONE" does.
    TDialogRunner::exec(dialog, request);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Goes backwards so that a removal does not shift the entries still to be checked. With the
    // names "A", "", "C", "" it removes 3, then 1; forwards, removing 1 would move the last entry
    // to 2 and index 3 would miss it. The count check covers a name list longer than the stored
    // favourites.
    for (int i = int(dialog.mFavorites.size()) - 1; i >= 0; --i)
    {
        if (dialog.mFavorites[i].isEmpty() && i < mFavorites.count())
            mFavorites.removeAt(i);
    }
    refreshFavoriteButtons();
    if (dialog.mLinks != mLinks)
        mLinks = dialog.mLinks;
    mFavoriteFolder = dialog.mFavoriteFolder;
    updateLinksAndFolder();
    mCboAssayName->setEditText(QString());
    QApplication::restoreOverrideCursor();
}

void CQuorlaLauncher::slotCheckUpdateClicked()
{
    // The version is an empty string when no "Quorla" is installed.
    updateDlg dialog(highestInstalledVersion(QStringLiteral("Quorla")), this);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = dialog.windowTitle();
    TDialogRunner::exec(dialog, request);
}

// ---- starting programs ------------------------------------------------------------------------------------

void CQuorlaLauncher::report(const QString& text)
{
    TMessageBox::information(this, tr("zarvoSoft"), text);
}

// Nothing was started: the user is told, and the launch is over.
void CQuorlaLauncher::refuse(const QString& text)
{
    // The signal follows the closed message, so a listener waiting for the end of a launch also
    // gets it when no process was ever created.
    report(text);
    emit programEnded();
}

// The program runs in its own process while the launcher's event loop goes on; the window hides until it
// ends, so that the user works in one program at a time.
void CQuorlaLauncher::startProgram(const QString& program, const QStringList& arguments)
{
    // One program at a time: a second call while one runs is dropped without a message or signal.
    if (mProcess)
        return;
    // isFile also turns away folders, which exist but cannot be started.
    if (program.isEmpty() || !QFileInfo(program).isFile())
    {
        refuse(tr("%1 could not be found.").arg(program.isEmpty() ? tr("The program") : program));
        return;
    }
    mProcess = new QProcess(this);
    mProcess->setProgram(program);
    mProcess->setArguments(arguments);
    // The handlers compare this copy with mProcess to tell whether the signal belongs to the
    // current launch, as mProcess may be null or a newer process by then.
    QProcess* process = mProcess;
    auto done = [this, process]
    {
        if (mProcess != process)
            return;
        // Cleared before programEnded is emitted, so that a slot on that signal can start the next
        // program right away. The object goes through deleteLater because this code runs inside
        // one of its own signals.
        mProcess = nullptr;
        process->deleteLater();
        show();
        emit programEnded();
    };
    connect(process, &QProcess::finished, this, done);
    connect(process, &QProcess::errorOccurred, this,
            [this, process, program, done](QProcess::ProcessError error)
            {
                // Only a failed start is handled here, as QProcess sends no finished signal for
                // it. After a crash finished does arrive, and done runs from there.
                if (error != QProcess::FailedToStart || mProcess != process)
                    return;
                // The reason is copied before done() gives the process up; the message follows
                // done() so that it appears over the visible window.
                const QString why = process->errorString();
                done();
                report(tr("%1 could not be started.\n%2").arg(program, why));
            });
    // Hiding comes before start(), and the connections before both: a failure can be signalled
    // within start() itself, and a later hide() would then conceal the window done() has just
    // shown.
    hide();
    process->start();
}
