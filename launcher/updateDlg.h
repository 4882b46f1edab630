// "Update Templates": installs the newest report-template package from the update servers or a removable
// drive, and exports the installed package to a drive. Every message is appended to one label, which so
// reads as a log of the run.
#pragma once

#include "TTemplatePackage.h"

#include <QDialog>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QStringList>

class QAuthenticator;
class QComboBox;
class QLabel;
class QNetworkAccessManager;
class QPushButton;

class updateDlg : public QDialog
{
    Q_OBJECT
public:
    // Mount root and volume label of each removable drive: ZARVO_REMOVABLE_ROOTS ("/a=LABEL:/b") when
    // set, else the mounted removable block devices; at most 24, sorted.
    using Drive = QPair<QString, QString>;
    static QList<Drive> removableDrives();
    // "HostNames" of "QuorlaLauncher.ini" in the root folder, then the default host.
    static QStringList hostList();
    // Milliseconds a request may take, whatever the server does.
    static constexpr int kTransferTimeout = 30000;

    updateDlg(const QString& programVersion, QWidget* parent = nullptr);
    ~updateDlg() override;

    QString messages() const;

signals:
    void signalInitializeSettings(bool startup);

public slots:
    void slotProxyAuthenticationRequested(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void slotReplyFinished(QNetworkReply* reply);
    void checkConnection();
    void slotExportToUSB();
    void slotYesClicked();
    void slotNoClicked();
    void slotExportClicked();
    void scanUSBDrives();

private:
    void startServerCheck();
    void requestServerFile(const QString& fileName, int kind);
    void append(const QString& text);
    void showQuestion(bool on);
    void installed(const QString& version, const QString& message);
    QString driveText(const QString& path) const;

    int mRequestKind = 0;
    int mReplyCount = 0;
    QNetworkAccessManager* mNetworkManager = nullptr;
    TemplatePackage::Version mInstalledNumber; // of the package installed when the dialog opened
    bool mUpdateOffered = false;
    bool mUsbPackageFound = false;
    QString mLinkText;
    QString mPackageFileName;
    QString mAvailableVersion;
    QString mInstalledVersion;
    QString mUsbPackagePath;
    QString mTemplatesDir;
    QList<Drive> mDriveList;
    bool mExportBusy = false;
    QString mAppVersion;
    QStringList mHosts;
    int mHostIndex = 0;

public:
    // The form's widgets, by their object names.
    QLabel* labelMsg = nullptr;
    QComboBox* comboDrive = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnUSB = nullptr;
    QPushButton* btnClose = nullptr;
};
