// The launcher's start page: installed program versions, the search list of settings files, the user's
// favourites, the essential tools, and starting the program a file needs.
#pragma once

#include "TLauncherFavorites.h"

#include <QCompleter>
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QProcess;
class QPushButton;
class QSettings;
class QStandardItemModel;

class CQuorlaLauncher : public QDialog
{
    Q_OBJECT
public:
    // Product name -> (product version -> absolute path of the executable).
    using ProgramMap = QMap<QString, QMap<QString, QString>>;

    explicit CQuorlaLauncher(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CQuorlaLauncher() override;

    // The installation's root: ZARVO_ROOT, else the parent of the launcher's folder. "Apps", "templates"
    // and the settings file live there.
    static QString rootDir();
    static QString appsDir();
    static QString templatesDir();
    static QString settingsPath();
    static QString currentUserName();
    // The application version up to its first letter or blank.
    static QString shortVersion();

    static ProgramMap scanInstalledPrograms(const QString& appsPath);
    static QString lowestVersion(const QStringList& versions);
    static QString highestVersion(const QStringList& versions);
    QString installedProgramPath(const QString& name, const QString& version) const;
    QStringList availableVersions(const QString& name, const QString& minimum, bool allowPreReleases) const;
    QString highestInstalledVersion(const QString& name) const;
    // The absolute path of the lowest installed "Quorla"; empty when none is installed.
    QString mainProgramPath() const;
    QString findProgramForFile(const QString& path);
    bool launchFile(const QString& path);
    QString pathForName(const QString& text) const;

    void refreshFavoriteButtons();
    void updateLinksAndFolder();
    void ensureMainProgramEntry();

    // Read by tests and the screens tool.
    const ProgramMap& installedPrograms() const { return mInstalledPrograms; }
    QStandardItemModel* searchModel() const { return mSearchModel; }
    TLauncherFavorites& favorites() { return mFavorites; }
    QCompleter* completer() const { return mCompleter; }
    const QStringList& links() const { return mLinks; }
    QString favoriteFolder() const { return mFavoriteFolder; }
    bool isProgramRunning() const { return mProcess != nullptr; }
    void setDemoMode(bool on) { mDemo = on; }

signals:
    // A program started by the launcher has ended, or could not be started; the window shows again.
    void programEnded();

public slots:
    void slotBtnAddToFavoritesClicked();
    void slotBtnLaunchClicked();
    void slotBtnCleaningClicked();
    void slotBtnMerivoltaClicked();
    void slotBtnSetupClicked();
    void slotBtnFavoritesClicked(int nId);
    void slotBtnBrowseClicked();
    void slotBtnFolderClicked();
    void slotCheckUpdateClicked();
    void initializeSettings(bool startup);
    void initializeSettings();
    void initializeTemplates();

protected:
    bool event(QEvent* event) override;

private:
    void setupUi();
    void styleWidget(QWidget* widget);
    void loadSettings();
    // A root met for the first time gets the suite's defaults: its installed programs by name on the start
    // page and the cleaning program for the Cleaning button.
    void writeSuiteDefaults();
    void saveSettings(bool favoritesOnly);
    void initializeFavorites();
    void listTemplates(bool setEditText);
    void removeFavoriteButtons();
    void startProgram(const QString& program, const QStringList& arguments);
    void report(const QString& text);
    void refuse(const QString& text);

    std::unique_ptr<QSettings> mSettings;
    QPointer<QCompleter> mCompleter;
    QStandardItemModel* mSearchModel = nullptr;
    QButtonGroup* mFavoriteButtons = nullptr;
    TLauncherFavorites mFavorites{7};
    ProgramMap mInstalledPrograms;
    QStringList mLinks;
    QString mCleaningFile;
    QString mMerivoltaFile;
    QString mFavoriteFolder;
    QStringList mSearchDirectories;
    QStringList mSearchFilters;
    QString mTemplatesDir;
    QString mLastBrowseDir;
    QProcess* mProcess = nullptr;
    bool mDemo = false;

public:
    // The form's widgets, by their object names.
    QLabel* mValmorindLogo = nullptr;
    QLabel* mWarning = nullptr;
    QGroupBox* groupBox = nullptr;
    QGroupBox* mFavoritesGroupBox = nullptr;
    QGroupBox* mAssaySearchGroupBox = nullptr;
    QComboBox* mCboAssayName = nullptr;
    QPushButton* mBtnBrowse = nullptr;
    QPushButton* mBtnAddToFavorites = nullptr;
    QPushButton* mBtnLaunch = nullptr;
    QGroupBox* mLinksGroupBox = nullptr;
    QLabel* mLbValmorindLink1 = nullptr;
    QLabel* mLbValmorindLink2 = nullptr;
    QLabel* mLbValmorindLink3 = nullptr;
    QPushButton* mBtnFolder = nullptr;
    QGroupBox* mEssentialToolsGroupBox = nullptr;
    QPushButton* mBtnMerivolta = nullptr;
    QPushButton* mBtnCleaning = nullptr;
    QPushButton* mBtnSetup = nullptr;
    QPushButton* mBtnExit = nullptr;
    QPushButton* mBtnUpdate = nullptr;
    QLabel* mAppTitle = nullptr;
    QLabel* mVersion = nullptr;
    QLabel* mWarningRUO = nullptr;
};
