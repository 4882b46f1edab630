// Where the settings stores live: the machine-wide keys in one folder for every user, the per-user keys in
// the user's own configuration folder.
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Sets or removes an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};
} // namespace

TEST(ZarvoSystemFolders, MachineSettingsAreSharedAndTheUserKeepsHisOwn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray root = home.filePath("root").toLocal8Bit();
    const QString userConfig = home.filePath("xdg");
    ScopedEnv xdg("XDG_CONFIG_HOME", userConfig.toLocal8Bit());

    const struct
    {
        std::optional<QByteArray> zarvoRoot;
        QString machineFolder;
        QString userFolder;
    } cases[] = {
        {std::nullopt, "/etc/xdg/Zarvo", userConfig + "/Zarvo"},
        {QByteArray(), "/etc/xdg/Zarvo", userConfig + "/Zarvo"}, // set but empty counts as unset
        {root, QString::fromLocal8Bit(root) + "/config", QString::fromLocal8Bit(root) + "/config"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zarvoRoot ? c.zarvoRoot->constData() : "(unset)");
        ScopedEnv zarvoRoot("ZARVO_ROOT", c.zarvoRoot);
        EXPECT_EQ(ZarvoSystem::MachineConfigFolder(), c.machineFolder);
        EXPECT_EQ(ZarvoSystem::MachineSettingsPath(), c.machineFolder + "/machine.ini");
        EXPECT_EQ(ZarvoSystem::ConfigFolder(), c.userFolder);
        EXPECT_TRUE(QFileInfo(c.userFolder).isDir()); // the user's own folder is made on demand
    }
}

// Asking for the machine folder creates nothing: a user without rights only reads it.
TEST(ZarvoSystemFolders, MachineFolderIsNotMadeByAsking)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ScopedEnv zarvoRoot("ZARVO_ROOT", root.path().toLocal8Bit());
    const QString folder = ZarvoSystem::MachineConfigFolder();
    ZarvoSystem::MachineSettingsPath();
    EXPECT_EQ(folder, root.filePath("config"));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Every program of the suite looks for the rights in one folder: beside the installation, or in ZARVO_ROOT.
TEST(ZarvoSystemFolders, AccessRightsLieBesideTheInstallationOrInTheRoot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString installation = QFileInfo(ZarvoSystem::ProgramFolder()).absolutePath();
    const struct
    {
        std::optional<QByteArray> zarvoRoot;
        QString folder;
    } cases[] = {
        {std::nullopt, installation + "/AccessRights"},
        {QByteArray(), installation + "/AccessRights"},
        {root.path().toLocal8Bit(), root.filePath("AccessRights")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zarvoRoot ? c.zarvoRoot->constData() : "(unset)");
        ScopedEnv zarvoRoot("ZARVO_ROOT", c.zarvoRoot);
        EXPECT_EQ(ZarvoSystem::AccessRightsFolder(), c.folder);
    }
    EXPECT_FALSE(QFileInfo::exists(root.filePath("AccessRights"))); // never made by asking
}
