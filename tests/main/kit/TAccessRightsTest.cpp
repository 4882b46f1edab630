// Roles from the marker files (their readability answered by the test, since root reads every file) and
// the rights each role gets from the rights file, the machine settings or the built-in defaults.
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"

#include "KitSettingsTestSupport.h"

#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace
{
const QString kRegistryGroup = "SOFTWARE/Zarvo/Fennoxar/AccessRights";

QStringList markersOf(int level)
{
    switch (level)
    {
    case 2:
        return {"Administrator.txt", "Supervisor.txt", "Operator.txt"};
    case 1:
        return {"Supervisor.txt", "Operator.txt"};
    case 0:
        return {"Operator.txt"};
    default:
        return {};
    }
}

// A temporary installation: the rights folder with all three markers, of which the test decides which
// ones the user may open.
class RightsRoot
{
public:
    explicit RightsRoot(bool withFolder = true)
    {
        TAccessRights::resetProgramState();
        if (!withFolder)
            return;
        QDir().mkpath(folder());
        for (const char* marker : {"Administrator.txt", "Supervisor.txt", "Operator.txt"})
        {
            QFile f(QDir(folder()).filePath(marker));
            f.open(QIODevice::WriteOnly);
        }
    }
    ~RightsRoot()
    {
        TAccessRights::resetProgramState();
        TAccessRights::setFileAccess({});
    }

    QString folder() const { return mRoot.filePath("AccessRights"); }
    QString rightsFile() const { return QDir(folder()).filePath("AccessRights.ini"); }

    void writeRightsFile(const std::map<QString, std::map<QString, bool>>& groups) const
    {
        QSettings s(rightsFile(), QSettings::IniFormat);
        for (const auto& [group, keys] : groups)
        {
            s.beginGroup(group);
            for (const auto& [key, on] : keys)
                s.setValue(key, on);
            s.endGroup();
        }
    }
    void writeRegistry(unsigned user, unsigned supervisor) const
    {
        QSettings s(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        s.beginGroup(kRegistryGroup);
        s.setValue("User", user);
        s.setValue("Supervisor", supervisor);
    }
    unsigned registryMask(const char* name) const
    {
        QSettings s(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        return s.value(kRegistryGroup + "/" + name, 0u).toUInt();
    }

    // Starts the program as a user who can open the markers of the level.
    void startAs(int level)
    {
        TAccessRights::resetProgramState();
        const QStringList markers = markersOf(level);
        const QSet<QString> readable(markers.cbegin(), markers.cend());
        const QString markerFolder = QDir::cleanPath(folder());
        TAccessRights::setFileAccess(
            {[readable, markerFolder](const QString& path)
             {
                 const QFileInfo info(path);
                 if (QDir::cleanPath(info.absolutePath()) == markerFolder && info.suffix() == "txt")
                     return readable.contains(info.fileName());
                 return QFile(path).open(QIODevice::ReadOnly);
             },
             {}});
        TAccessRights::initialize();
    }

private:
    ScopedZarvoRoot mRoot;
};

QString key(const char* k)
{
    return QString::fromLatin1(k);
}
} // namespace

// One table: every level, one key of each kind, each source of rights. Rights file: the operators
// switch "Disable_Overwrite_Files" off (the supervisors' group does not name it and keeps the default)
// and every group tries to change a default-only key, which never works.
TEST(AccessRights, EveryLevelKeyAndSourceAsConfigured)
{
    enum Source
    {
        RightsFile,
        RegistryOnly,
        Neither
    };
    const char* configurable = TConstants::kDisableOverwriteFiles;          // default on
    const char* configurableOff = TConstants::kDisableAcquisitionSettingsOverride; // default off, no bit
    const char* inMask9 = TConstants::kRequireMerivoltaFields;              // bit 3
    const char* defaultOnly = TConstants::kDisableMiscControlsAreaModeChange;
    const char* region = TConstants::kDisableRegionCreation;
    const struct
    {
        Source source;
        const char* key;
        bool expected[4]; // levels -1, 0, 1, 2
    } cases[] = {
        {RightsFile, configurable, {false, false, true, false}},
        {RightsFile, configurableOff, {true, true, true, false}},
        {RightsFile, inMask9, {true, true, true, false}},
        {RightsFile, defaultOnly, {true, true, false, false}},
        {RightsFile, region, {true, true, false, false}},
        // Without a rights file every check of a user below administrator takes the built-in defaults.
        {RegistryOnly, configurable, {true, true, true, false}},
        {RegistryOnly, configurableOff, {false, false, false, false}},
        {RegistryOnly, inMask9, {true, true, true, false}},
        {RegistryOnly, defaultOnly, {true, true, false, false}},
        {RegistryOnly, region, {true, true, false, false}},
        {Neither, configurable, {true, true, true, false}},
        {Neither, configurableOff, {false, false, false, false}},
        {Neither, inMask9, {true, true, true, false}},
        {Neither, defaultOnly, {true, true, false, false}},
        {Neither, region, {true, true, false, false}},
    };
    for (const auto& c : cases)
    {
        for (int level = -1; level <= 2; ++level)
        {
            SCOPED_TRACE(testing::Message() << "source " << c.source << ", key " << c.key << ", level " << level);
            RightsRoot root;
            if (c.source == RightsFile)
            {
                root.writeRightsFile({{"Operator",
                                       {{key(configurable), false},
                                        {key(configurableOff), true},
                                        {key(defaultOnly), false}}},
                                      {"Supervisor", {{key(configurableOff), true}, {key(defaultOnly), true}}}});
            }
            if (c.source == RegistryOnly)
                root.writeRegistry(9, 0);
            root.startAs(level);
            ASSERT_EQ(TAccessRights::currentUserLevel(), level);
            EXPECT_EQ(TAccessRights::appliesToCurrentUser(key(c.key)), c.expected[level + 1]);
        }
    }
}

TEST(AccessRights, TheFirstReadableMarkerDecidesTheRole)
{
    RightsRoot root;
    root.startAs(1); // Supervisor.txt and Operator.txt readable, Administrator.txt not
    EXPECT_EQ(TAccessRights::currentUserLevel(), 1);
    EXPECT_EQ(TAccessRights::rightsDir(), root.folder());
    EXPECT_FALSE(TAccessRights::isAdministratorFileReadable());
    // A marker that does not exist is not readable, whatever the permissions would say.
    QFile::remove(QDir(root.folder()).filePath("Supervisor.txt"));
    root.startAs(1);
    EXPECT_EQ(TAccessRights::currentUserLevel(), 0);
}

namespace
{
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

// A lost rights folder must not lift every restriction: nobody holds a role, the operators' rights apply
// and the start-up says why.
TEST(AccessRights, AMissingFolderLeavesTheUserWithoutARoleAndWarns)
{
    RightsRoot root(false);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    root.startAs(2);
    qInstallMessageHandler(previous);
    EXPECT_EQ(TAccessRights::currentUserLevel(), -1);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().contains(root.folder()));
    EXPECT_TRUE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableAppendToFiles)));
    EXPECT_TRUE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableMiscControlsAreaWidthChange)));
    EXPECT_FALSE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableAcquisitionTemplateOverride)));
    EXPECT_FALSE(QFile::exists(root.rightsFile()));
}

// An administrator's start writes the machine settings' rights into a new rights file, which every
// later user's checks follow.
TEST(AccessRights, AnAdministratorsStartWritesTheRegistrysRightsForEveryone)
{
    RightsRoot root;
    root.writeRegistry(9, 2);
    root.startAs(2);
    EXPECT_FALSE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableAppendToFiles)));
    ASSERT_TRUE(QFile::exists(root.rightsFile()));
    EXPECT_EQ(root.registryMask("User"), 9u);
    EXPECT_EQ(root.registryMask("Supervisor"), 2u);

    root.startAs(0);
    EXPECT_TRUE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableAppendToFiles)));
    EXPECT_TRUE(TAccessRights::appliesToCurrentUser(key(TConstants::kRequireMerivoltaFields)));
    EXPECT_FALSE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableOverwriteFiles)));
    root.startAs(1);
    EXPECT_FALSE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableAppendToFiles)));
    EXPECT_TRUE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableOverwriteFiles)));
}

TEST(AccessRights, EditsOfTheRightsFileCountFromTheNextCheck)
{
    RightsRoot root;
    root.writeRightsFile({{"Operator", {{key(TConstants::kDisableAppendToFiles), true}}}});
    root.startAs(0);
    EXPECT_TRUE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableAppendToFiles)));
    root.writeRightsFile({{"Operator", {{key(TConstants::kDisableAppendToFiles), false}}}});
    EXPECT_FALSE(TAccessRights::appliesToCurrentUser(key(TConstants::kDisableAppendToFiles)));
}

// Transcribed data: the built-in defaults of every key for every level.
TEST(AccessRights, BuiltInDefaults)
{
    const struct
    {
        const char* key;
        bool operatorOn;
        bool supervisorOn;
    } table[] = {
        {"Disable_Acquisition_Compensation_Override", false, false},
        {"Disable_Acquisition_Settings_Override", false, false},
        {"Disable_Acquisition_Template_Override", false, false},
        {"Disable_Append_to_Files", true, true},
        {"Disable_Misc_Controls_Area_Mode_Change", true, false},
        {"Disable_Misc_Controls_Area_Width_Change", true, false},
        {"Disable_Overwrite_Files", true, true},
        {"Include_Full_User_Name_on_printouts", true, true},
        {"Include_ReviewedBy_field_on_printouts", true, true},
        {"Require_Merivolta_Fields", true, true},
        {"Require_non-blank_Ferrowin_Fields", true, true},
    };
    TAccessRights rights;
    QStringList keys;
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.key);
        keys << row.key;
        EXPECT_FALSE(rights.defaultValue(row.key, -1));
        EXPECT_EQ(rights.defaultValue(row.key, 0), row.operatorOn);
        EXPECT_EQ(rights.defaultValue(row.key, 1), row.supervisorOn);
        EXPECT_FALSE(rights.defaultValue(row.key, 2));
    }
    EXPECT_EQ(rights.defaultKeys(), keys); // sorted
    EXPECT_FALSE(rights.defaultValue("Disable_Region_Creation", 0));
    EXPECT_EQ(TAccessRights::configurableKeys(),
              (QStringList{"Disable_Append_to_Files", "Disable_Overwrite_Files", "Require_Merivolta_Fields",
                           "Require_non-blank_Ferrowin_Fields", "Include_Full_User_Name_on_printouts",
                           "Include_ReviewedBy_field_on_printouts", "Disable_Acquisition_Settings_Override"}));
}

// Transcribed data: each bit of the registry masks and its key, read and written.
TEST(AccessRights, RegistryBits)
{
    const struct
    {
        unsigned bit;
        const char* key;
    } table[] = {
        {1, "Disable_Append_to_Files"},
        {2, "Disable_Overwrite_Files"},
        {8, "Require_Merivolta_Fields"},
        {16, "Require_non-blank_Ferrowin_Fields"},
        {32, "Include_Full_User_Name_on_printouts"},
        {64, "Include_ReviewedBy_field_on_printouts"},
    };
    RightsRoot root;
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.key);
        root.writeRegistry(row.bit | 4u | 128u, 0); // unused bits are ignored
        TAccessRights rights;
        rights.readRegistry();
        for (const auto& other : table)
        {
            EXPECT_EQ(rights.isSet(other.key, 0), other.bit == row.bit) << other.key;
            EXPECT_FALSE(rights.isSet(other.key, 1)) << other.key;
        }
        // Written back without the unused bits, and the operators' mask lands under "User".
        ASSERT_TRUE(rights.writeRegistry());
        EXPECT_EQ(root.registryMask("User"), row.bit);
        EXPECT_EQ(root.registryMask("Supervisor"), 0u);
    }
    TAccessRights rights;
    rights.setRight("Disable_Acquisition_Settings_Override", 1, true); // has no bit
    rights.setRight("Disable_Overwrite_Files", 1, true);
    ASSERT_TRUE(rights.writeRegistry());
    EXPECT_EQ(root.registryMask("Supervisor"), 2u);
}

TEST(AccessRights, AMask9SwitchesOnTwoKeysForOperatorsOnly)
{
    RightsRoot root;
    root.writeRegistry(9, 0);
    TAccessRights rights;
    rights.readRegistry();
    EXPECT_TRUE(rights.isSet("Disable_Append_to_Files", 0));
    EXPECT_TRUE(rights.isSet("Require_Merivolta_Fields", 0));
    EXPECT_FALSE(rights.isSet("Disable_Overwrite_Files", 0));
    for (const QString& k : rights.rights())
        EXPECT_FALSE(rights.isSet(k, 1)) << k.toStdString();
}

// Each role's group falls back to the defaults on its own: a key only the operators' group names is
// still at its default for supervisors.
TEST(AccessRights, EachRoleKeepsItsOwnPendingDefaults)
{
    RightsRoot root;
    root.writeRightsFile({{"Operator", {{"Disable_Overwrite_Files", false}, {"Custom_Key", true}}},
                          {"Supervisor", {{"Disable_Append_to_Files", false}}}});
    TAccessRights rights;
    ASSERT_TRUE(rights.loadFromFile(root.rightsFile()));
    EXPECT_FALSE(rights.isSet("Disable_Overwrite_Files", 0));
    EXPECT_TRUE(rights.isSet("Disable_Overwrite_Files", 1));
    EXPECT_TRUE(rights.isSet("Disable_Append_to_Files", 0));
    EXPECT_FALSE(rights.isSet("Disable_Append_to_Files", 1));
    EXPECT_TRUE(rights.isSet("Disable_Misc_Controls_Area_Mode_Change", 0));
    EXPECT_FALSE(rights.isSet("Disable_Misc_Controls_Area_Mode_Change", 1));
    EXPECT_TRUE(rights.isSet("Custom_Key", 0));
    EXPECT_FALSE(rights.isSet("Custom_Key", 1));
}

TEST(AccessRights, FilesRoundTripAndUnreadableOrUnwritableOnesChangeNothing)
{
    RightsRoot root;
    TAccessRights rights;
    rights.setRights({"Disable_Append_to_Files", "Require_Merivolta_Fields"}, true);
    rights.setRight("Require_Merivolta_Fields", 0, false);
    const QString path = root.folder() + "/copy.ini";
    ASSERT_TRUE(rights.saveToFile(path));

    TAccessRights loaded;
    loaded.setRights({"Disable_Append_to_Files", "Require_Merivolta_Fields"}, false);
    ASSERT_TRUE(loaded.loadFromFile(path));
    for (const char* k : {"Disable_Append_to_Files", "Require_Merivolta_Fields"})
    {
        for (int level : {0, 1})
            EXPECT_EQ(loaded.isSet(k, level), rights.isSet(k, level)) << k << " " << level;
    }

    TAccessRights untouched;
    untouched.setRight("Disable_Append_to_Files", 0, true);
    EXPECT_FALSE(untouched.loadFromFile(root.folder() + "/missing.ini"));
    TAccessRights::setFileAccess({[](const QString&) { return false; }, [](const QString&) { return false; }});
    EXPECT_FALSE(untouched.loadFromFile(path));
    EXPECT_TRUE(untouched.isSet("Disable_Append_to_Files", 0));
    EXPECT_FALSE(untouched.saveToFile(root.folder() + "/other.ini"));
    EXPECT_FALSE(QFile::exists(root.folder() + "/other.ini"));
    root.writeRegistry(5, 5);
    EXPECT_FALSE(untouched.writeRegistry());
    EXPECT_EQ(root.registryMask("User"), 5u);
    // A store that the user may write but that cannot be written (a folder stands in its place) saved nothing.
    TAccessRights::setFileAccess({[](const QString&) { return true; }, [](const QString&) { return true; }});
    ASSERT_TRUE(QDir().mkpath(root.folder() + "/folder.ini"));
    EXPECT_FALSE(untouched.saveToFile(root.folder() + "/folder.ini"));
    TAccessRights::setFileAccess({});
}

TEST(AccessRights, RolesAndKeyLists)
{
    EXPECT_EQ(TAccessRights::roleName(-1), "Unauthorized");
    EXPECT_EQ(TAccessRights::roleName(0), "Operator");
    EXPECT_EQ(TAccessRights::roleName(1), "Supervisor");
    EXPECT_EQ(TAccessRights::roleName(2), "Administrator");
    EXPECT_EQ(TAccessRights::roleName(5), "Unauthorized");

    TAccessRights rights;
    EXPECT_EQ(rights.roleNames(), (QStringList{"Operator", "Supervisor"}));
    rights.setRights({"A", "B"}, true);
    for (const char* k : {"A", "B"})
    {
        EXPECT_TRUE(rights.isSet(k, 0));
        EXPECT_TRUE(rights.isSet(k, 1));
    }
    rights.setRights({"B"}, false);
    EXPECT_FALSE(rights.isSet("A", 0));
    EXPECT_TRUE(rights.isSet("B", 1));
    rights.setRight("C", 7, true); // no such role: only the key is learnt
    EXPECT_EQ(rights.rights(), (QStringList{"B", "C"}));
    EXPECT_FALSE(rights.isSet("C", 7));

    TAccessRights copy;
    copy.assign(rights);
    EXPECT_TRUE(copy.isSet("B", 0));
    EXPECT_FALSE(copy.isSet("C", 0));
    EXPECT_EQ(copy.rights(), (QStringList{"B", "C"}));
}

TEST(AccessRights, UserNamesComeFromTheSystemsIdentity)
{
    RightsRoot root;
    ZarvoSystem::SetServices({[] { return ZarvoSystem::UserIdentity{"lab\\mkoss", "", {}}; }, {}, {}, {}});
    EXPECT_EQ(TAccessRights::userName(), "lab\\mkoss");
    EXPECT_EQ(TAccessRights::fullUserName(true), "lab\\mkoss");
    EXPECT_EQ(TAccessRights::fullUserName(false), "");
    root.startAs(0);
    ZarvoSystem::SetServices({[] { return ZarvoSystem::UserIdentity{"lab\\other", "Other", {}}; }, {}, {}, {}});
    // Cached at start-up.
    EXPECT_EQ(TAccessRights::userName(), "lab\\mkoss");
    EXPECT_EQ(TAccessRights::fullUserName(true), "lab\\mkoss");
    ZarvoSystem::ResetServices();
}

// A program that keeps its rights elsewhere (the launcher: beside the programs in "Apps") names the folder
// that holds "AccessRights"; the shared default is then not looked at.
TEST(AccessRights, AGivenFolderHoldsTheRights)
{
    RightsRoot root; // the shared folder: every marker readable
    QTemporaryDir apps;
    QDir(apps.path()).mkpath("AccessRights");
    QFile marker(QDir(apps.path()).filePath("AccessRights/Supervisor.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    TAccessRights::initialize(apps.path());
    EXPECT_EQ(TAccessRights::currentUserLevel(), 1);
}
