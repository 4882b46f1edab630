// Where the settings stores live: the machine-wide keys in one folder for every user, the per-user keys in
// the user's own configuration folder; and a save that replaces a file only when it is whole.
#include "platform/ZarvoSystem.h"
#include "support/TFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

// A save whose last buffer reaches the disk only in part (files may grow to 16 bytes only, for root too) is
// not put in place: the old file stays as it was, with no copy beside it. A whole save replaces it.
TEST(ZarvoSystemSave, ACommitPutsTheFileInPlaceOnlyWhenEveryByteWasWritten)
{
    struct Case
    {
        const char* name;
        rlim_t limit;
        bool committed;
    };
    for (const Case& c : {Case{"room for all", RLIM_INFINITY, true}, Case{"room for 16 bytes", 16, false}})
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("results.csv"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old\n");
        }
        const QByteArray rows = QByteArray("Well,Count\r\n") + QByteArray("A1,2345\r\n").repeated(10);
        bool opened = false;
        bool buffered = false;
        bool committed = false;
        {
            const TFileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.isSet());
            QSaveFile file(path);
            opened = file.open(QIODevice::WriteOnly);
            // The write lands in Qt's buffer whole: only the final flush meets the limit.
            buffered = file.write(rows) == rows.size();
            committed = ZarvoSystem::CommitWhole(file);
        }

        EXPECT_TRUE(opened && buffered) << c.name;
        EXPECT_EQ(committed, c.committed) << c.name;
        QFile result(path);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(result.readAll(), c.committed ? rows : QByteArray("old\n")) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("results.csv")}) << c.name;
    }
}
