#include "kit/TAccessRights.h"

#include "kit/TConstants.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>

// Rights are a gate in the user interface, not a security boundary: whoever can edit the rights file or
// the machine settings can change them, and the core library checks what it must on its own.

namespace
{
const QString kRegistryGroup = QStringLiteral("SOFTWARE/Zarvo/Fennoxar/AccessRights");
const QString kRightsFile = QStringLiteral("AccessRights.ini");
const QString kAdministratorMarker = QStringLiteral("Administrator.txt");
const QString kSupervisorMarker = QStringLiteral("Supervisor.txt");
const QString kOperatorMarker = QStringLiteral("Operator.txt");

// The registry's bit masks; bit 2 is unused.
const struct
{
    unsigned bit;
    const char* key;
} kRegistryBits[] = {
    {0x01, TConstants::kDisableAppendToFiles},
    {0x02, TConstants::kDisableOverwriteFiles},
    {0x08, TConstants::kRequireMerivoltaFields},
    {0x10, TConstants::kRequireNonBlankFerrowinFields},
    {0x20, TConstants::kIncludeFullUserNameOnPrintouts},
    {0x40, TConstants::kIncludeReviewedByFieldOnPrintouts},
};

struct ProgramState
{
    bool initialized = false;
    int level = -1;
    QString folder;
    bool folderMissing = false;
    std::unique_ptr<QSettings> store; // on the rights file, open for the whole run
    QStringList configurableKeys;
    QString loginName;
    QString fullName;
    QString machineWriteFailure; // the machine store the start could not write
};

ProgramState& state()
{
    static ProgramState s;
    return s;
}

TAccessRights::FileAccess& fileAccess()
{
    static TAccessRights::FileAccess access;
    return access;
}

bool opensForReading(const QString& path)
{
    if (fileAccess().readable)
        return fileAccess().readable(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

bool storeWritable(QSettings& store)
{
    if (fileAccess().writable)
        return fileAccess().writable(store.fileName());
    return store.isWritable();
}
} // namespace

TAccessRights::TAccessRights(QObject* parent) : QObject(parent)
{
    resetRoles();
    const struct
    {
        const char* key;
        bool operatorOn;
        bool supervisorOn;
    } defaults[] = {
        {TConstants::kDisableAppendToFiles, true, true},
        {TConstants::kDisableOverwriteFiles, true, true},
        {TConstants::kRequireMerivoltaFields, true, true},
        {TConstants::kRequireNonBlankFerrowinFields, true, true},
        {TConstants::kIncludeFullUserNameOnPrintouts, true, true},
        {TConstants::kIncludeReviewedByFieldOnPrintouts, true, true},
        {TConstants::kDisableAcquisitionTemplateOverride, false, false},
        {TConstants::kDisableAcquisitionSettingsOverride, false, false},
        {TConstants::kDisableAcquisitionCompensationOverride, false, false},
        {TConstants::kDisableMiscControlsAreaModeChange, true, false},
        {TConstants::kDisableMiscControlsAreaWidthChange, true, false},
    };
    for (const auto& d : defaults)
        mDefaults.insert(QString::fromLatin1(d.key), {d.operatorOn, d.supervisorOn});
}

TAccessRights::~TAccessRights() = default;

QStringList TAccessRights::rights() const
{
    return mRightKeys;
}

QStringList TAccessRights::roleNames() const
{
    QStringList names;
    for (auto it = mRoleTable.cbegin(); it != mRoleTable.cend(); ++it)
    {
        const QString name = roleName(it.key());
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void TAccessRights::setRights(const QStringList& keys, bool setAll)
{
    mRightKeys = keys;
    for (auto it = mRoleTable.begin(); it != mRoleTable.end(); ++it)
    {
        QStringList& list = it.value();
        if (setAll)
        {
            list = keys;
            continue;
        }
        for (qsizetype i = list.size() - 1; i >= 0; --i)
        {
            if (!keys.contains(list.at(i)))
                list.removeAt(i);
        }
    }
}

bool TAccessRights::isSet(const QString& key, int level) const
{
    const auto it = mRoleTable.constFind(level);
    return it != mRoleTable.cend() && it.value().contains(key);
}

bool TAccessRights::defaultValue(const QString& key, int level) const
{
    const auto it = mDefaults.constFind(key);
    if (it == mDefaults.cend() || level < 0 || level >= it.value().size())
        return false;
    return it.value().at(level);
}

void TAccessRights::setRight(const QString& key, int level, bool on)
{
    if (!mRightKeys.contains(key))
        mRightKeys << key;
    const auto it = mRoleTable.find(level);
    if (it == mRoleTable.end())
        return;
    if (on)
    {
        if (!it.value().contains(key))
            it.value() << key;
    }
    else
    {
        it.value().removeAll(key);
    }
}

void TAccessRights::assign(const TAccessRights& other)
{
    resetRoles();
    const QList<int> levels = mRoleTable.keys();
    const QStringList keys = other.rights();
    for (int level : levels)
    {
        for (const QString& key : keys)
            setRight(key, level, other.isSet(key, level));
    }
}

bool TAccessRights::saveToFile(const QString& path)
{
    QSettings store(path, QSettings::IniFormat);
    if (!storeWritable(store))
        return false;
    writeSettings(store);
    // A store that could not be written to disk (a full disk, a folder in its place) saved nothing.
    return store.status() == QSettings::NoError;
}

bool TAccessRights::loadFromFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !opensForReading(info.absoluteFilePath()))
        return false;
    QSettings store(path, QSettings::IniFormat);
    readSettings(store);
    return true;
}

int TAccessRights::levelOfRole(const QString& name)
{
    for (int level = 0; level <= 2; ++level)
    {
        if (name.compare(roleName(level), Qt::CaseInsensitive) == 0)
            return level;
    }
    return -1;
}

// Keys a role's group lacks take their built-in default. Each role keeps its own pending list: a key
// that only the operators' group names must not leave the supervisors without their default.
void TAccessRights::readSettings(QSettings& s)
{
    resetRoles();
    const QStringList names = roleNames();
    for (const QString& name : names)
    {
        const int level = levelOfRole(name);
        QStringList pending = defaultKeys();
        s.beginGroup(name);
        const QStringList keys = s.childKeys();
        for (const QString& key : keys)
        {
            const auto d = mDefaults.constFind(key);
            const bool fallback =
                (d != mDefaults.cend() && level >= 0 && level < d.value().size()) ? d.value().at(level) : true;
            setRight(key, level, s.value(key, fallback).toBool());
            pending.removeAll(key);
        }
        for (const QString& key : pending)
        {
            const QList<bool>& d = mDefaults[key];
            if (level >= 0 && level < d.size())
                setRight(key, level, d.at(level));
        }
        s.endGroup();
    }
}

void TAccessRights::writeSettings(QSettings& s)
{
    const QStringList names = roleNames();
    for (const QString& name : names)
    {
        const int level = levelOfRole(name);
        s.beginGroup(name);
        for (const QString& key : mRightKeys)
            s.setValue(key, isSet(key, level));
        s.endGroup();
    }
    s.sync();
}

QStringList TAccessRights::defaultKeys() const
{
    return mDefaults.keys();
}

void TAccessRights::readRegistry()
{
    unsigned supervisor = 0;
    unsigned user = 0;
    {
        QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        store.beginGroup(kRegistryGroup);
        supervisor = store.value(QStringLiteral("Supervisor"), 0u).toUInt();
        user = store.value(QStringLiteral("User"), 0u).toUInt();
    }
    resetRoles();
    for (const auto& b : kRegistryBits)
        setRight(QString::fromLatin1(b.key), 1, (supervisor & b.bit) != 0);
    for (const auto& b : kRegistryBits)
        setRight(QString::fromLatin1(b.key), 0, (user & b.bit) != 0);
}

bool TAccessRights::writeRegistry()
{
    QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
    if (!storeWritable(store))
        return false;
    unsigned supervisor = 0;
    unsigned user = 0;
    for (const auto& b : kRegistryBits)
    {
        if (isSet(QString::fromLatin1(b.key), 1))
            supervisor |= b.bit;
        if (isSet(QString::fromLatin1(b.key), 0))
            user |= b.bit;
    }
    store.beginGroup(kRegistryGroup);
    store.setValue(QStringLiteral("Supervisor"), supervisor);
    store.setValue(QStringLiteral("User"), user);
    store.endGroup();
    store.sync();
    return store.status() == QSettings::NoError;
}

void TAccessRights::resetRoles()
{
    clearRoles();
    mRoleTable.insert(1, QStringList());
    mRoleTable.insert(0, QStringList());
}

void TAccessRights::clearRoles()
{
    mRoleTable.clear();
}

QStringList TAccessRights::configurableKeys()
{
    return {QString::fromLatin1(TConstants::kDisableAppendToFiles),
            QString::fromLatin1(TConstants::kDisableOverwriteFiles),
            QString::fromLatin1(TConstants::kRequireMerivoltaFields),
            QString::fromLatin1(TConstants::kRequireNonBlankFerrowinFields),
            QString::fromLatin1(TConstants::kIncludeFullUserNameOnPrintouts),
            QString::fromLatin1(TConstants::kIncludeReviewedByFieldOnPrintouts),
            QString::fromLatin1(TConstants::kDisableAcquisitionSettingsOverride)};
}

// A missing rights folder means the installation lost it (or never had it): granting everyone the
// administrator's freedom would silently lift every restriction, so nobody holds a role then and the
// operators' restrictions apply to all.
void TAccessRights::initialize(const QString& folder)
{
    ProgramState& s = state();
    if (s.initialized)
        return;
    s.folder = folder.isEmpty() ? ZarvoSystem::AccessRightsFolder() : QDir(folder).filePath(QStringLiteral("AccessRights"));
    const bool folderExists = QFileInfo(s.folder).isDir();
    const QString rightsFile = QDir(s.folder).filePath(kRightsFile);
    s.store = std::make_unique<QSettings>(rightsFile, QSettings::IniFormat);

    TAccessRights local;
    s.configurableKeys = configurableKeys();
    local.setRights(s.configurableKeys, false);
    if (QFileInfo::exists(rightsFile))
        local.readSettings(*s.store);
    else
        local.readRegistry();

    s.loginName = queryLoginName();
    s.fullName = queryFullUserName();
    s.initialized = true;

    s.level = -1;
    s.folderMissing = !folderExists;
    if (!folderExists)
    {
        qWarning("The access rights folder %s is missing: the user holds no role.", qPrintable(s.folder));
    }
    else if (isReadableFile(s.folder, kAdministratorMarker))
        s.level = 2;
    else if (isReadableFile(s.folder, kSupervisorMarker))
        s.level = 1;
    else if (isReadableFile(s.folder, kOperatorMarker))
        s.level = 0;

    if (isAdministratorFileReadable())
    {
        local.writeSettings(*s.store);
        // The core library reads its permission bits from the machine store: a copy that could not be
        // written leaves it with stale ones, which the user must hear of.
        if (!local.writeRegistry())
            s.machineWriteFailure = ZarvoSystem::MachineSettingsPath();
    }
}

bool TAccessRights::isRightsFolderMissing()
{
    return state().initialized && state().folderMissing;
}

int TAccessRights::currentUserLevel()
{
    return state().level;
}

QString TAccessRights::roleName(int level)
{
    switch (level)
    {
    case 0:
        return QString::fromLatin1(TConstants::kRoleOperator);
    case 1:
        return QString::fromLatin1(TConstants::kRoleSupervisor);
    case 2:
        return QString::fromLatin1(TConstants::kRoleAdministrator);
    default:
        return QString::fromLatin1(TConstants::kRoleUnauthorized);
    }
}

// A user without a role is restricted like an operator, the most restricted role; read each time, so
// that edits of the rights file count from the next check on.
bool TAccessRights::appliesToCurrentUser(const QString& key)
{
    ProgramState& s = state();
    if (s.level == 2)
        return false;
    const int level = s.level < 0 ? 0 : s.level;
    TAccessRights rights;
    if (s.store)
    {
        s.store->sync();
        rights.readSettings(*s.store);
    }
    rights.setRights(s.initialized ? s.configurableKeys : configurableKeys(), false);
    if (rights.rights().contains(key))
        return rights.isSet(key, level);
    if (rights.mDefaults.contains(key))
        return rights.defaultValue(key, level);
    return level == 0;
}

QString TAccessRights::userName()
{
    return state().initialized ? state().loginName : queryLoginName();
}

QString TAccessRights::fullUserName(bool fallBackToLogin)
{
    const QString name = state().initialized ? state().fullName : queryFullUserName();
    if (name.isEmpty() && fallBackToLogin)
        return userName();
    return name;
}

QString TAccessRights::rightsDir()
{
    return state().folder;
}

QString TAccessRights::queryLoginName()
{
    const QString name = ZarvoSystem::CurrentUser().loginName;
    if (!name.isEmpty())
        return name;
    return QString::fromLocal8Bit(qgetenv("USERNAME"));
}

QString TAccessRights::queryFullUserName()
{
    const ZarvoSystem::UserIdentity user = ZarvoSystem::CurrentUser();
    if (user.loginName.isEmpty())
        return userName();
    return user.fullName;
}

bool TAccessRights::isReadableFile(const QString& folder, const QString& fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    return QFileInfo(path).isFile() && opensForReading(path);
}

bool TAccessRights::isAdministratorFileReadable()
{
    return isReadableFile(state().folder, kAdministratorMarker);
}

void TAccessRights::setFileAccess(const FileAccess& access)
{
    fileAccess() = access;
}

QString TAccessRights::machineStoreWriteFailure()
{
    return state().machineWriteFailure;
}

void TAccessRights::resetProgramState()
{
    state() = ProgramState();
}
