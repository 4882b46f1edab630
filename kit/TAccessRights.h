// User roles from the rights folder's marker files, and the rights configured for each role.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

class TAccessRights : public QObject
{
    Q_OBJECT
public:
    explicit TAccessRights(QObject* parent = nullptr);
    ~TAccessRights() override;

    virtual QStringList rights() const;
    virtual QStringList roleNames() const;
    virtual void setRights(const QStringList& keys, bool setAll);
    virtual bool isSet(const QString& key, int level) const;
    virtual bool defaultValue(const QString& key, int level) const;
    virtual void setRight(const QString& key, int level, bool on);
    virtual void assign(const TAccessRights& other);
    virtual bool saveToFile(const QString& path);
    virtual bool loadFromFile(const QString& path);
    virtual void readSettings(QSettings& s);
    virtual void writeSettings(QSettings& s);
    virtual QStringList defaultKeys() const;
    virtual void readRegistry();
    virtual bool writeRegistry();
    virtual void resetRoles();
    virtual void clearRoles();

    // Program-wide: the role found once at start-up, and the one question restricted commands ask.
    // The rights live in "AccessRights" inside folder; an empty folder means the programs' shared one.
    static void initialize(const QString& folder = QString());
    static int currentUserLevel();
    // The start-up found no access-rights folder: the user holds no role.
    static bool isRightsFolderMissing();
    static QString roleName(int level);
    static bool appliesToCurrentUser(const QString& key);
    static QString userName();
    static QString fullUserName(bool fallBackToLogin);
    static QString rightsDir();
    static QString queryLoginName();
    static QString queryFullUserName();
    static bool isReadableFile(const QString& folder, const QString& fileName);
    static bool isAdministratorFileReadable();
    // The machine settings file the start could not write the administrator's rights to; empty when written.
    static QString machineStoreWriteFailure();
    // The seven keys the rights file configures, in their order.
    static QStringList configurableKeys();

    // Whether this user may open a file for reading or writing. Permissions decide roles, and an
    // administrator (or root) passes every such check, so tests answer in place of the file system.
    struct FileAccess
    {
        std::function<bool(const QString& path)> readable;
        std::function<bool(const QString& path)> writable;
    };
    static void setFileAccess(const FileAccess& access);
    // Forgets the start-up (role, store, names) so that a test can start again.
    static void resetProgramState();

private:
    static int levelOfRole(const QString& name);

    QMap<int, QStringList> mRoleTable;
    QStringList mRightKeys;
    QMap<QString, QList<bool>> mDefaults;
};
