#include "base/ZarvoAccessRights.h"

#include "base/CZarvoUtility.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
struct RightsTest : ::testing::Test
{
    QTemporaryDir root;
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        QDir(root.path()).mkpath("AccessRights");
    }
    void TearDown() override
    {
        qunsetenv("ZARVO_ROOT");
        ZarvoSystem::ResetServices();
    }
    // The user, and the local group database of the stand-in (by default an "Administrators" group).
    static void SetUser(const QStringList& groups, const QString& login = QStringLiteral("lab\\ann"),
                        bool superuser = false, const QStringList& localGroups = {"users", "Administrators"})
    {
        ZarvoSystem::Services services;
        services.user = [groups, login, superuser] {
            return ZarvoSystem::UserIdentity{login, login, groups, superuser};
        };
        services.groupExists = [localGroups](const QString& name) { return localGroups.contains(name); };
        ZarvoSystem::SetServices(services);
    }
    void Marker(const char* name, bool readable = true)
    {
        QFile f(root.filePath(QStringLiteral("AccessRights/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        if (!readable)
            f.setPermissions(QFileDevice::WriteOwner);
    }
};
} // namespace

TEST_F(RightsTest, HighestReadableMarkerGivesTheRole)
{
    EXPECT_EQ(GetAccessRights(), 0);
    Marker("Operator.txt");
    EXPECT_EQ(GetAccessRights(), 1);
    Marker("Supervisor.txt");
    EXPECT_EQ(GetAccessRights(), 2);
    Marker("Administrator.txt");
    EXPECT_EQ(GetAccessRights(), 3);
}

TEST_F(RightsTest, UnreadableMarkerGrantsNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file; file permissions cannot withhold a role here";
    Marker("Administrator.txt", false);
    Marker("Operator.txt");
    EXPECT_EQ(GetAccessRights(), 1);
}

TEST_F(RightsTest, PermissionBitsPerRole)
{
    SetUser({"Administrators"});
    EXPECT_FALSE(GetUserAttributePermission(1, 0xFFFFFFFF)); // nothing stored yet
    ASSERT_TRUE(SetUserAttributePermission(3, 0x6));
    ASSERT_TRUE(SetUserAttributePermission(2, 0x1));
    // Each role reads back what was stored for it (the administrator does not borrow the supervisor's bits).
    EXPECT_TRUE(GetUserAttributePermission(3, 0x6));
    EXPECT_FALSE(GetUserAttributePermission(3, 0x1));
    EXPECT_TRUE(GetUserAttributePermission(2, 0x1));
    ASSERT_TRUE(SetUserAttributePermission(1, 0x1));
    ASSERT_TRUE(SetUserAttributePermission(1, 0x2)); // replaced, not merged
    EXPECT_FALSE(GetUserAttributePermission(1, 0x1));
    EXPECT_TRUE(GetUserAttributePermission(1, 0x2));
    EXPECT_FALSE(GetUserAttributePermission(0, 0xFFFFFFFF)); // no role, no permissions
    EXPECT_TRUE(QFile::exists(ZarvoSystem::MachineSettingsPath()));
}

// The bits are one machine-wide table: what an administrator stores, every other user reads without
// needing any rights, and only a user of the administrators' group may change it.
TEST_F(RightsTest, OnlyAnAdministratorChangesTheMachineWideBits)
{
    SetUser({"users", "Administrators"}, "lab\\admin");
    ASSERT_TRUE(SetUserAttributePermission(1, 0x3));
    ASSERT_TRUE(SetUserAttributePermission(2, 0x4));
    const QString store = ZarvoSystem::MachineSettingsPath();
    ASSERT_TRUE(QFile::exists(store));
    EXPECT_TRUE(store.startsWith(ZarvoSystem::MachineConfigFolder() + "/"));

    const struct
    {
        const char* login;
        QStringList groups;
    } others[] = {{"lab\\ann", {"users"}}, {"lab\\bob", {"administrators"}}, {"lab\\eve", {}}};
    for (const auto& other : others)
    {
        SCOPED_TRACE(other.login);
        SetUser(other.groups, other.login);
        EXPECT_TRUE(GetUserAttributePermission(1, 0x2));
        EXPECT_TRUE(GetUserAttributePermission(2, 0x4));
        for (int role : {0, 1, 2, 3})
            EXPECT_FALSE(SetUserAttributePermission(role, 0xFF)) << role;
        EXPECT_FALSE(GetUserAttributePermission(1, 0x4)); // the bits stay as the administrator left them
        EXPECT_TRUE(GetUserAttributePermission(1, 0x1));
        EXPECT_FALSE(GetUserAttributePermission(3, 0xFF)); // nothing written for the administrator role
    }

    SetUser({"Administrators"}, "lab\\admin2");
    ASSERT_TRUE(SetUserAttributePermission(1, 0x4));
    SetUser({"users"});
    EXPECT_TRUE(GetUserAttributePermission(1, 0x4));
    EXPECT_FALSE(GetUserAttributePermission(1, 0x3));
}

TEST_F(RightsTest, UserInfoAndAdministratorGroupComeFromTheSystemSeam)
{
    ZarvoSystem::Services services;
    services.user = [] { return ZarvoSystem::UserIdentity{"lab\\ann", "Ann Example", {"users", "administrators"}}; };
    services.groupExists = [](const QString& name) { return name == "Administrators"; };
    ZarvoSystem::SetServices(services);
    QString login, full;
    CZarvoUtility::GetUserInfo(login, full);
    EXPECT_EQ(login, "lab\\ann");
    EXPECT_EQ(full, "Ann Example");
    EXPECT_FALSE(CZarvoUtility::IsUserAllowedToSetAdminConfiguration()); // case matters
    char name[8];
    CZarvoUtility::GetUserNameA(name, sizeof name);
    EXPECT_STREQ(name, "ann");
    char tiny[3] = "xy";
    CZarvoUtility::GetUserNameA(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "");

    services.user = [] { return ZarvoSystem::UserIdentity{"", "  ", {"Administrators"}}; };
    ZarvoSystem::SetServices(services);
    CZarvoUtility::GetUserInfo(login, full);
    EXPECT_EQ(login, "Unknown");
    EXPECT_EQ(full, "Unknown");
    EXPECT_TRUE(CZarvoUtility::IsUserAllowedToSetAdminConfiguration());
}

// Administrators are root and the members of one local group: the one the machine settings name, else the
// first of "Administrators", "sudo" and "wheel" that the group database has.
TEST_F(RightsTest, AdministratorsAreRootAndTheMembersOfTheConfiguredGroup)
{
    const struct
    {
        const char* what;
        QStringList localGroups;
        const char* configured; // the machine settings' group, or null
        QStringList groups;     // the user's
        bool superuser;
        const char* group;      // AdministratorsGroup()
        bool administrator;
    } cases[] = {
        {"Administrators first", {"Administrators", "sudo", "wheel"}, nullptr, {"sudo"}, false, "Administrators", false},
        {"member of Administrators", {"Administrators", "sudo"}, nullptr, {"users", "Administrators"}, false,
         "Administrators", true},
        {"sudo without Administrators", {"sudo", "wheel"}, nullptr, {"sudo"}, false, "sudo", true},
        {"wheel when sudo is missing", {"wheel"}, nullptr, {"wheel"}, false, "wheel", true},
        {"wheel is not the first", {"sudo", "wheel"}, nullptr, {"wheel"}, false, "sudo", false},
        {"no such group", {"users"}, nullptr, {"users", "sudo"}, false, "", false},
        {"root without any group", {"users"}, nullptr, {}, true, "", true},
        {"root outside the configured group", {"sudo"}, "labadmins", {"root"}, true, "labadmins", true},
        {"the configured group", {"sudo", "labadmins"}, "labadmins", {"labadmins"}, false, "labadmins", true},
        {"sudo when another is configured", {"sudo", "labadmins"}, "labadmins", {"sudo"}, false, "labadmins", false},
        {"case matters", {"Administrators"}, nullptr, {"administrators"}, false, "Administrators", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
            if (c.configured)
                store.setValue(QLatin1String(ZarvoSystem::kAdministratorsGroupKey), QLatin1String(c.configured));
            else
                store.remove(QLatin1String(ZarvoSystem::kAdministratorsGroupKey));
        }
        SetUser(c.groups, QStringLiteral("lab\\someone"), c.superuser, c.localGroups);
        EXPECT_EQ(ZarvoSystem::AdministratorsGroup(), QLatin1String(c.group));
        EXPECT_EQ(CZarvoUtility::IsUserAllowedToSetAdminConfiguration(), c.administrator);
        EXPECT_EQ(SetUserAttributePermission(1, 0x5), c.administrator);
    }
}

TEST_F(RightsTest, MinimumDiskSpace)
{
    ZarvoSystem::Services services;
    qint64 free = 5LL * 1024 * 1024 * 1024;
    services.freeBytes = [&free](const QString&) { return free; };
    ZarvoSystem::SetServices(services);
    long mb = 0;
    EXPECT_EQ(CZarvoUtility::IsMinimumDiskSpaceAvailable("/x", 4096, mb), 1);
    EXPECT_EQ(mb, 4096);
    free = 100LL * 1048576 + 5;
    EXPECT_EQ(CZarvoUtility::IsMinimumDiskSpaceAvailable("/x", 4096, mb), 0);
    EXPECT_EQ(mb, 100);
    free = -1;
    EXPECT_EQ(CZarvoUtility::IsMinimumDiskSpaceAvailable("/x", 10, mb), -1);
    ZarvoSystem::ResetServices();
    EXPECT_EQ(CZarvoUtility::IsMinimumDiskSpaceAvailable(root.path(), 0, mb), 1); // the real volume
}
