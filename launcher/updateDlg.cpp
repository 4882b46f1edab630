/*
 * Runs the template update as a small state machine driven by network replies and button clicks.
 * The constructor reads the installed version and asks the first host for its latest version; a
 * newer one leads, after Yes, from the link file to the package and its installation. When a host
 * fails the next one is tried, and after the last one the user is offered a scan of the removable
 * drives, which can lead to an installation from there. The same Yes and No buttons answer each
 * question, so mRequestKind, mReplyCount, mUpdateOffered and mUsbPackageFound together decide what
 * a click means. Export is a separate path that copies an installed package to a drive picked from
 * a list.
 */
#include "updateDlg.h"

#include "CQuorlaLauncher.h"
#include "ProxyAuthenticationDlg.h"
#include "kit/ZarvoVersion.h"
#include "kit/TDialogRunner.h"
#include "kit/TDropStyle.h"
#include "kit/TMessageBox.h"

#include <QApplication>
#include <QAuthenticator>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStorageInfo>
#include <QVBoxLayout>

#ifndef ZARVO_DEFAULT_UPDATE_HOST
#define ZARVO_DEFAULT_UPDATE_HOST ""
#endif

namespace
{
// Upper bound of the drive list. The list is cut after sorting, so the drives kept are those whose
// mount paths come first.
constexpr int kMaxDrives = 24;
// Name of the dynamic property that carries the request kind on the reply itself, so that
// slotReplyFinished handles a reply by what was asked for and not by the dialog's present state.
const char* const kKindProperty = "zarvoRequestKind";

void styleWidget(QWidget* widget)
{
    // QWidget::setStyle does not take ownership of the style, so the widget is made its parent and
    // the two are deleted together. Each widget gets a style of its own.
    auto* style = new TDropStyle;
    style->setParent(widget);
    widget->setStyle(style);
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    QFont font(QStringLiteral("Arial"), 8);
    font.setBold(true);
    b->setFont(font);
    return b;
}

// The whole body, bounded: version and link files are a line of text.
QString shortText(QNetworkReply* reply)
{
    // Reads at most kMaxTextBytes and leaves the rest unread. Bytes that are not valid UTF-8
    // become replacement characters and do not make the call fail.
    return QString::fromUtf8(reply->read(TemplatePackage::kMaxTextBytes));
}
} // namespace

// Builds the list afresh at each call, so a drive plugged in while the dialog is open is found by
// the next scan or export. A set ZARVO_REMOVABLE_ROOTS replaces the system's list completely, even
// when none of its entries is a folder.
QList<updateDlg::Drive> updateDlg::removableDrives()
{
    QList<Drive> drives;
    if (qEnvironmentVariableIsSet("ZARVO_REMOVABLE_ROOTS"))
    {
        for (const QString& item : qEnvironmentVariable("ZARVO_REMOVABLE_ROOTS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        {
            // The part before the first '=' is the path and all that follows is the label, which
            // may so contain '=' itself. "/a=LABEL:/b" gives /a with the label LABEL, and /b with
            // an empty label. Entries that are not existing folders are dropped.
            const QString root = item.section(QLatin1Char('='), 0, 0);
            if (QFileInfo(root).isDir())
                drives.append({QDir::cleanPath(root), item.section(QLatin1Char('='), 1)});
        }
    }
    else
    {
        for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        {
            if (!volume.isValid() || !volume.isReady())
                continue;
            // /dev/sdb1 -> sdb1 -> its disk sdb; the kernel tells whether the disk is removable.
            QString device = QFileInfo(QString::fromLocal8Bit(volume.device())).fileName();
            QFile flag(QStringLiteral("/sys/class/block/%1/removable").arg(device));
            // A partition has no "removable" file, only its disk has one. /sys/class/block/sdb1 is
            // a link to a folder that ends in block/sdb/sdb1, so the name of the folder above its
            // target is the disk, sdb. A volume that is a whole disk has the file directly and
            // skips this step.
            if (!flag.exists())
            {
                const QString disk = QFileInfo(QFileInfo(QStringLiteral("/sys/class/block/%1").arg(device))
                                                   .canonicalFilePath()).dir().dirName();
                flag.setFileName(QStringLiteral("/sys/block/%1/removable").arg(disk));
            }
            // The kernel writes "1" and a line feed, hence the trim. displayName() falls back to
            // the mount path for a volume without a name; comparing the two keeps the path from
            // being repeated as a label.
            if (flag.open(QIODevice::ReadOnly) && flag.read(8).trimmed() == "1")
                drives.append({volume.rootPath(), volume.displayName() == volume.rootPath() ? QString() : volume.name()});
        }
    }
    // Sorted by mount path, so that the order, and with it the cut below, does not depend on the
    // order in which the system lists its volumes.
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.first < b.first; });
    if (drives.size() > kMaxDrives)
        drives = drives.mid(0, kMaxDrives);
    return drives;
}

// The order of the list is the order in which startServerCheck tries the hosts. Blank addresses
// are left out, so an index into the result is not the index in the ini file's array.
QStringList updateDlg::hostList()
{
    QStringList hosts;
    QSettings settings(QDir(CQuorlaLauncher::rootDir()).filePath(QStringLiteral("QuorlaLauncher.ini")),
                       QSettings::IniFormat);
    const int size = settings.beginReadArray(QStringLiteral("HostNames"));
    for (int i = 0; i < size; ++i)
    {
        settings.setArrayIndex(i);
        const QString address = settings.value(QStringLiteral("address")).toString().trimmed();
        if (!address.isEmpty())
            hosts.append(address);
    }
    settings.endArray();
    // The environment variable wins over the built-in default whenever it is set. Set but blank,
    // it therefore removes the fallback host altogether.
    const QString fallback = qEnvironmentVariableIsSet("ZARVO_DEFAULT_UPDATE_HOST")
                                 ? qEnvironmentVariable("ZARVO_DEFAULT_UPDATE_HOST")
                                 : QStringLiteral(ZARVO_DEFAULT_UPDATE_HOST);
    if (!fallback.trimmed().isEmpty())
        hosts.append(fallback.trimmed());
    return hosts;
}

// The order matters here: startServerCheck comes last because it uses the hosts, the network
// manager and the label, and with an empty host list it shows the question at once. The hiding of
// Yes and No must be done before that, or it would take the question away again.
updateDlg::updateDlg(const QString& programVersion, QWidget* parent) : QDialog(parent)
{
    // Only major and minor go into the names of the server's files, and negative numbers become 0.
    // Major 3 and minor 1 give "3.1", and so the file ZarvoTemplatesLatestVersionNumber.3.1.txt.
    mAppVersion = QStringLiteral("%1.%2").arg(qMax(0, versionMajor(programVersion))).arg(qMax(0, versionMinor(programVersion)));

    setObjectName(QStringLiteral("UpdateDlgClass"));
    setWindowTitle(tr("Update Templates"));
    setStyleSheet(QStringLiteral("background:white"));
    resize(372, 426);
    setModal(true);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    labelMsg = new QLabel(QStringLiteral("TextLabel"), this);
    labelMsg->setObjectName(QStringLiteral("labelMsg"));
    labelMsg->setWordWrap(true);
    labelMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelMsg->setTextFormat(Qt::PlainText);
    verticalLayout->addWidget(labelMsg, 1);

    auto* horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    comboDrive = new QComboBox(this);
    comboDrive->setObjectName(QStringLiteral("comboDrive"));
    comboDrive->setMaxCount(12);
    btnExport = button(QStringLiteral("btnExport"), tr("Export"), this);
    horizontalLayout2->addWidget(comboDrive, 1);
    horizontalLayout2->addItem(new QSpacerItem(28, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout2->addWidget(btnExport);
    verticalLayout->addLayout(horizontalLayout2);

    auto* horizontalLayout3 = new QHBoxLayout;
    horizontalLayout3->setObjectName(QStringLiteral("horizontalLayout_3"));
    btnNo = button(QStringLiteral("btnNo"), tr("No"), this);
    btnYes = button(QStringLiteral("btnYes"), tr("Yes"), this);
    horizontalLayout3->addWidget(btnNo);
    horizontalLayout3->addItem(new QSpacerItem(17, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout3->addWidget(btnYes);
    verticalLayout->addLayout(horizontalLayout3);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btnUSB = button(QStringLiteral("btnUSB"), tr("Export"), this);
    btnClose = button(QStringLiteral("btnClose"), tr("Close"), this);
    btnClose->setFocusPolicy(Qt::NoFocus);
    horizontalLayout->addWidget(btnUSB);
    horizontalLayout->addItem(new QSpacerItem(17, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(btnClose);
    verticalLayout->addLayout(horizontalLayout);

    mHosts = hostList();
    mHostIndex = 0;

    mNetworkManager = new QNetworkAccessManager(this);
    mNetworkManager->setTransferTimeout(kTransferTimeout);
    connect(mNetworkManager, &QNetworkAccessManager::finished, this, &updateDlg::slotReplyFinished);
    connect(mNetworkManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &updateDlg::slotProxyAuthenticationRequested);

    btnYes->hide();
    btnNo->hide();
    btnExport->hide();
    comboDrive->hide();
    for (QWidget* widget : {static_cast<QWidget*>(btnUSB), static_cast<QWidget*>(btnYes),
                            static_cast<QWidget*>(btnNo), static_cast<QWidget*>(comboDrive),
                            static_cast<QWidget*>(btnExport), static_cast<QWidget*>(btnClose)})
        styleWidget(widget);
    connect(btnExport, &QPushButton::clicked, this, &updateDlg::slotExportToUSB);
    connect(btnYes, &QPushButton::clicked, this, &updateDlg::slotYesClicked);
    connect(btnNo, &QPushButton::clicked, this, &updateDlg::slotNoClicked);
    connect(btnUSB, &QPushButton::clicked, this, &updateDlg::slotExportClicked);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // The slot is optional: the parent is a plain QWidget to this class, so its meta-object is
    // asked first. A string-based connect to a missing slot would only fail at run time with a
    // warning. The slot takes no argument, so the signal's bool is dropped.
    if (parent != nullptr && parent->metaObject()->indexOfSlot("initializeTemplates()") >= 0)
        connect(this, SIGNAL(signalInitializeSettings(bool)), parent, SLOT(initializeTemplates()));

    // Made by the first install when absent (the start page then lists the root folder instead).
    mTemplatesDir = QDir(CQuorlaLauncher::rootDir()).filePath(QStringLiteral("templates"));
    const QString version = TemplatePackage::installedVersion(mTemplatesDir);
    const TemplatePackage::Version number = TemplatePackage::parseVersion(version);
    // An unreadable version counts as nothing installed. mInstalledNumber then stays invalid,
    // which later makes slotExportToUSB refuse.
    if (!number.valid)
    {
        labelMsg->setText(QStringLiteral("You currently have no Templates installed"));
        btnUSB->setToolTip(QString());
        btnUSB->hide();
    }
    else
    {
        mInstalledVersion = version;
        mInstalledNumber = number;
        labelMsg->setText(QStringLiteral("You currently have Templates Version ") + mInstalledVersion);
        btnUSB->setToolTip(QStringLiteral("Export Templates v") + mInstalledVersion +
                           QStringLiteral(" to USB thumb drive"));
        // A known version is not enough for an export: a package file must still lie in the
        // templates folder to be copied.
        btnUSB->setVisible(!TemplatePackage::packagesIn(mTemplatesDir).isEmpty());
    }
    startServerCheck();
}

updateDlg::~updateDlg() = default;

QString updateDlg::messages() const
{
    return labelMsg->text();
}

void updateDlg::append(const QString& text)
{
    labelMsg->setText(labelMsg->text() + text);
}

// Only changes what is visible. The meaning of the next Yes comes from the state members, so a
// caller sets these along with its question.
void updateDlg::showQuestion(bool on)
{
    btnYes->setVisible(on);
    btnNo->setVisible(on);
    if (on)
    {
        btnYes->raise();
        btnNo->raise();
    }
}

// Asks the host at mHostIndex for its latest version. slotReplyFinished calls it again after
// raising the index, so each host gets one request until one of them answers.
void updateDlg::startServerCheck()
{
    if (mHostIndex >= mHosts.size())
    {
        // No host to ask: the drives are the only way.
        mRequestKind = 1;
        checkConnection();
        return;
    }
    // The proxy is looked up for each host, because the system's rules may differ by address. The
    // first proposal is used, and it can also be "no proxy".
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(
        QNetworkProxyQuery(QUrl(QStringLiteral("http://%1").arg(mHosts.value(mHostIndex)))));
    if (!proxies.isEmpty())
        mNetworkManager->setProxy(proxies.first());
    append(tr("\nContacting web update server %1...").arg(mHostIndex));
    requestServerFile(QStringLiteral("ZarvoTemplatesLatestVersionNumber.%1.txt").arg(mAppVersion), 1);
}

// Sends one request to the current host. The kinds are 1 for the version file, 2 for the link file
// and 3 for the package; slotReplyFinished chains them, since the answer to 2 names the file for
// 3. The export button stays disabled while the request runs.
void updateDlg::requestServerFile(const QString& fileName, int kind)
{
    mRequestKind = kind;
    btnUSB->setEnabled(false);
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/%2").arg(mHosts.value(mHostIndex), fileName)));
    request.setTransferTimeout(kTransferTimeout);
    // A redirect is not followed. Its 3xx status reaches slotReplyFinished, which takes a status
    // other than 200 as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = mNetworkManager->get(request);
    reply->setProperty(kKindProperty, kind);
    // Version and link files are a line; a package is bounded by what it may unpack to.
    const qint64 limit = kind == 3 ? TemplatePackage::kMaxUnpackedBytes : TemplatePackage::kMaxTextBytes * 4;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, limit](qint64 received, qint64)
            {
                // abort() makes the reply finish with an error, so an oversized answer takes the
                // ordinary failure path: for the version file the next host is tried, for the
                // other kinds the drive scan is offered.
                if (received > limit)
                    reply->abort();
            });
}

void updateDlg::slotReplyFinished(QNetworkReply* reply)
{
    // The reply is still emitting its signal, so it may only be deleted once control is back in
    // the event loop.
    reply->deleteLater();
    const int kind = reply->property(kKindProperty).toInt();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means that the reply carries no HTTP status; the error code alone decides
    // then.
    const bool failed = reply->error() != QNetworkReply::NoError || (status != 0 && status != 200);
    if (failed)
    {
        const QString error = reply->error() != QNetworkReply::NoError
                                  ? reply->errorString()
                                  : tr("server replied %1").arg(status);
        // Only the version request moves on to another host. Once a host has answered, a failed
        // link or package request does not restart the search but offers the drives.
        if (kind == 1)
        {
            append(tr("\n Failed: %1.\n").arg(error));
            ++mHostIndex;
            if (mHostIndex < mHosts.size())
                startServerCheck();
            else
            {
                // After the last host the index goes back to 0. mRequestKind is still 1 from the
                // last request, which checkConnection needs in order to ask its question.
                mHostIndex = 0;
                checkConnection();
            }
            return;
        }
        append(tr("\n Failed: %1.").arg(error));
        append(tr("\nWould you like to scan USB thumb drive?"));
        showQuestion(true);
        // Kind 0 keeps the next Yes off the server path, so that it goes to the drives.
        mRequestKind = 0;
        return;
    }
    append(tr(" OK.\n"));
    // Counts successful replies only. A count other than 0 tells checkConnection that a server was
    // reached, and lets slotYesClicked take up a server offer.
    ++mReplyCount;
    if (mExportBusy)
        return;
    btnUSB->setEnabled(true);
    if (kind == 1)
    {
        const QByteArray body = reply->read(TemplatePackage::kMaxTextBytes);
        // An answer that does not begin with VERS is ignored, for instance a web page that a
        // server sends with status 200 in place of the file.
        if (!body.startsWith("VERS"))
            return;
        mAvailableVersion = TemplatePackage::versionFromText(body);
        if (TemplatePackage::parseVersion(mAvailableVersion) > mInstalledNumber &&
            TemplatePackage::parseVersion(mAvailableVersion).valid)
        {
            // mRequestKind stays 1 here. Together with this flag it makes the next Yes fetch the
            // link file.
            mUpdateOffered = true;
            append(tr("\n\nVersion %1 is available.\nWould you like to install the version now?").arg(mAvailableVersion));
            showQuestion(true);
        }
        else
            append(tr("\n\nThe latest version is currently installed\nUpdate is not required."));
    }
    else if (kind == 2)
    {
        mLinkText = shortText(reply).trimmed();
        // Only a bare file name is accepted from the link text. It becomes part of the next
        // request and is later handed to installData.
        const QString name = TemplatePackage::bareName(mLinkText);
        if (mLinkText.isEmpty())
            return;
        if (name.isEmpty())
        {
            // A link to a folder (or to ".."): no package to fetch; the server path ends, and says why.
            append(tr("\n\nUpdate not installed: the link file names no package but \"%1\".").arg(mLinkText));
            return;
        }
        mPackageFileName = name;
        requestServerFile(mPackageFileName, 3);
    }
    else if (kind == 3)
    {
        const TemplatePackage::Result result =
            TemplatePackage::installData(reply->readAll(), mPackageFileName, mTemplatesDir, mAvailableVersion.trimmed());
        // The server path ends here, whether or not the installation succeeds, so a later Yes no
        // longer starts a download.
        mRequestKind = 0;
        if (!result.ok)
        {
            append(tr("\n\nUpdate not installed: %1.").arg(result.error));
            return;
        }
        // The message is logged before the signal goes out, so the dialog already shows the result
        // while the parent reloads its templates.
        installed(mAvailableVersion, tr("\n\nTemplates version %1 installed.").arg(mAvailableVersion));
        emit signalInitializeSettings(false);
    }
}

// Shared ending of both installation paths. It also shows the export button, which the constructor
// hides when there is no version or no package to export.
void updateDlg::installed(const QString& version, const QString& message)
{
    append(message);
    btnUSB->setToolTip(QStringLiteral("Export Templates v") + version + QStringLiteral(" to USB thumb drive"));
    btnUSB->show();
}

// Asks about the drives only if a version request is pending and no server has answered. Setting
// the kind to 0 afterwards makes the following Yes scan, and keeps a second call from asking
// again.
void updateDlg::checkConnection()
{
    if (mRequestKind == 0 || mReplyCount != 0)
        return;
    append(tr("\nCannot connect to update server.\nWould you like to scan USB drives for updates?"));
    showQuestion(true);
    mRequestKind = 0;
}

// One button answers three questions, tested in this order: a version offered by the server, then
// a package found on a drive, and otherwise the offer to scan. A scan that finds something newer
// asks again, and the second Yes gets to the drive installation.
void updateDlg::slotYesClicked()
{
    showQuestion(false);
    if (mExportBusy)
        return;
    if (mRequestKind == 1 && mUpdateOffered && mReplyCount != 0)
    {
        append(tr("\n\nInstalling version %1 from update server...").arg(mAvailableVersion));
        requestServerFile(QStringLiteral("ZarvoTemplatesLatestLink.%1.txt").arg(mAppVersion), 2);
        return;
    }
    if (mUsbPackageFound)
    {
        btnUSB->setEnabled(false);
        append(tr("\nInstalling version %1 from USB drive...").arg(mAvailableVersion));
        const TemplatePackage::Result result =
            TemplatePackage::install(mUsbPackagePath, mTemplatesDir, mAvailableVersion);
        if (result.ok)
        {
            installed(mAvailableVersion, tr("\nTemplates version %1 is installed.").arg(mAvailableVersion));
            mInstalledVersion = mAvailableVersion;
        }
        else
            append(tr("\n\nUpdate not installed: %1.").arg(result.error));
        btnUSB->setEnabled(true);
        return;
    }
    scanUSBDrives();
}

QString updateDlg::driveText(const QString& path) const
{
    for (const Drive& drive : removableDrives())
    {
        // The relative path from a mount root to a file below it does not climb, so one that
        // starts with ".." belongs to another drive. /a/x.zip seen from /a is "x.zip", seen from
        // /b it is "../a/x.zip".
        if (!QDir(drive.first).relativeFilePath(path).startsWith(QLatin1String("..")))
            return drive.second.isEmpty() ? drive.first : drive.first + QStringLiteral(" (") + drive.second + QLatin1Char(')');
    }
    return QFileInfo(path).absolutePath();
}

void updateDlg::scanUSBDrives()
{
    const QList<Drive> drives = removableDrives();
    if (drives.isEmpty())
    {
        append(tr("\n\nNo USB thumb drive is attached\nUpdate not installed."));
        return;
    }
    // Override cursors stack, so each exit below this line has to restore exactly once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnUSB->setEnabled(false);
    QStringList candidates;
    // The packages of all drives go into one list, so the choice is made across drives and not
    // drive by drive.
    for (const Drive& drive : drives)
        candidates += TemplatePackage::packagesIn(drive.first);
    labelMsg->raise();
    if (candidates.isEmpty())
    {
        append(tr("\n\nNo Template zip found\nUpdate not installed."));
        btnUSB->setEnabled(true);
        QApplication::restoreOverrideCursor();
        return;
    }
    const std::optional<TemplatePackage::Choice> choice = TemplatePackage::choosePackage(candidates);
    if (choice)
        mAvailableVersion = choice->version;
    // Only a version above the installed one is offered; an equal or older one ends in the message
    // below. mUsbPackageFound is what later turns Yes from a scan into an installation.
    if (choice && TemplatePackage::parseVersion(choice->version) > mInstalledNumber)
    {
        mUsbPackagePath = choice->path;
        mPackageFileName = QFileInfo(choice->path).fileName();
        append(QStringLiteral("\nversion ") + mAvailableVersion + QStringLiteral(" is available from [") +
               driveText(choice->path) + QStringLiteral("]\nWould you like to install?"));
        showQuestion(true);
        mUsbPackageFound = true;
    }
    else
        append(tr("\n\nVersion %1 is the latest available verson in the USB drive, which is currently installed.")
                   .arg(mInstalledVersion));
    btnUSB->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void updateDlg::slotNoClicked()
{
    showQuestion(false);
    btnUSB->setEnabled(true);
    append(tr("\nNo update installed."));
    // Drops a pending server offer: with kind 0 a later Yes cannot begin the download.
    mRequestKind = 0;
}

void updateDlg::slotExportClicked()
{
    if (mRequestKind == 1 && mReplyCount == 0)
        return;
    mExportBusy = true;
    const QList<Drive> drives = removableDrives();
    if (drives.isEmpty())
    {
        append(QStringLiteral("\n\nNo USB drive found."));
        // Nothing is under way: the server's answers and Yes work again.
        mExportBusy = false;
        return;
    }
    // Kept because the combo box is filled in the same order and slotExportToUSB uses its index to
    // look up the drive. A fresh listing there could have shifted if a drive was plugged in or
    // pulled out meanwhile.
    mDriveList = drives;
    labelMsg->setText(QStringLiteral("Exporting Templates version ") + mAvailableVersion +
                      QStringLiteral("\n\nPlease select a USB drive from dropdown menu and click Export to copy "
                                     "the Templates package to that drive."));
    btnUSB->hide();
    showQuestion(false);
    comboDrive->clear();
    for (const Drive& drive : drives)
        comboDrive->addItem(drive.second.isEmpty() ? drive.first
                                                   : drive.first + QStringLiteral(" (") + drive.second + QLatin1Char(')'));
    comboDrive->show();
    btnExport->show();
    mExportBusy = false;
}

void updateDlg::slotExportToUSB()
{
    if (!mInstalledNumber.valid)
    {
        append(tr("\n\nNo Templates were installed when this window opened. Export not done."));
        return;
    }
    comboDrive->hide();
    btnExport->hide();
    const QStringList packages = TemplatePackage::packagesIn(mTemplatesDir);
    if (packages.isEmpty())
    {
        append(tr("\nNo Template zip found. Export not done."));
        return;
    }
    const std::optional<TemplatePackage::Choice> choice = TemplatePackage::choosePackage(packages);
    // Without a choice by version the first package of the folder is exported, under its own file
    // name.
    const QString package = choice ? choice->path : packages.first();
    if (choice)
        mAvailableVersion = choice->version;
    // Hiding the combo box does not change its current index, so the selection can still be read
    // here.
    const int index = comboDrive->currentIndex();
    if (index < 0 || index >= mDriveList.size())
        return;
    const QString name = QFileInfo(package).fileName();
    const QString target = QDir(mDriveList[index].first).filePath(name);
    if (QFileInfo::exists(target))
    {
        if (!TMessageBox::question(this, tr("zarvoSoft"),
                                   tr("There already exists a Template called %1 in the selected drive. Overwrite?")
                                       .arg(name)))
        {
            append(tr("\n\nExport not done."));
            return;
        }
        // QFile::copy refuses to overwrite, so the existing file has to go first, and only after
        // the user has agreed.
        QFile::remove(target);
    }
    if (QFile::copy(package, target))
        append(tr("\n\nTemplate version %1 exported").arg(mAvailableVersion));
    else
        append(tr("\n\nThe package could not be copied to %1. Export not done.").arg(mDriveList[index].first));
}

// Runs while the request waits: the authenticator has to be filled in before this slot returns.
// After a cancel it is left untouched, and the request then ends as a failed reply.
void updateDlg::slotProxyAuthenticationRequested(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    Q_UNUSED(proxy);
    ProxyAuthenticationDlg dialog(parentWidget());
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = dialog.windowTitle();
    if (TDialogRunner::exec(dialog, request) == QDialog::Accepted)
    {
        authenticator->setUser(dialog.userName());
        authenticator->setPassword(dialog.password());
    }
}
