/*
 * Checks what the program knows about itself: its version, its user, its event log, its folders
 * and the texts of its About box. Version and user are plain values that are handed to
 * TACommonZarvo, which builds the displayed texts from them. The folder tests work below temporary
 * directories, and one of them changes the process environment for a moment.
 */
#include "app/TCommonZarvo.h"
#include "app/TEventLog.h"
#include "app/TWinUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VersionInfo, VersionTexts)
{
    struct Case
    {
        uint16_t major, minor, release, build;
        const char* expected;
    };
    // With a small build the release picks the word: 1 gives beta, 2 alpha, 4 fc, and 7 has none,
    // hence the question marks. From 11001 on the build picks it and the release is shown as a
    // number: 13005 is beta5, 14001 is fc1, 12000 is dev1000. Builds 11000 and 15001 fit no word,
    // so their digits follow the release directly, as in 2.2.111000. The backslashes keep two
    // question marks and a dash from being read as a trigraph.
    const Case cases[] = {
        {2, 2, 1, 4, "2.2beta4"},       {2, 2, 0, 0, "2.2"},          {2, 2, 3, 0, "2.2.3"},
        {2, 2, 1, 11000, "2.2.111000"}, {2, 2, 1, 14001, "2.2.1fc1"}, {2, 2, 1, 13005, "2.2.1beta5"},
        {2, 2, 7, 3, "2.2-?\?\?-3"},      {2, 2, 1, 11001, "2.2.1dev1"}, {2, 2, 2, 12000, "2.2.2dev1000"},
        {2, 2, 1, 15001, "2.2.115001"}, {3, 0, 2, 10999, "3.0alpha10999"}, {3, 0, 4, 1, "3.0fc1"},
        {3, 0, 0, 5, "3.0-?\?\?-5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVersionInfo::VersionText(c.major, c.minor, c.release, c.build), QString::fromLatin1(c.expected))
            << c.expected;
}

TEST(VersionInfo, TheTestProgramsOwnSectionReadsBack)
{
    // The path comes from a macro and names a file on disk; the next test reads the running
    // process instead.
    const TVersionInfo info(QStringLiteral(ZARVO_FRAMEWORK_TEST_PROGRAM));
    EXPECT_EQ(info.Major, 2);
    EXPECT_EQ(info.Minor, 2);
    EXPECT_EQ(info.Release, 1);
    EXPECT_EQ(info.Build, 4);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("2.2beta4"));
    EXPECT_EQ(info.ProductName, QStringLiteral("Zarvo SolvanePro"));
    EXPECT_EQ(info.FileDescription, QStringLiteral("Zarvo SolvanePro"));
    EXPECT_EQ(info.OriginalFilename, QStringLiteral("ZarvoFrameworkTest"));
    EXPECT_EQ(info.FileVersion, QStringLiteral("2.2.1.4"));
    EXPECT_EQ(info.ProductVersion, QStringLiteral("2.2.1"));
    EXPECT_FALSE(info.LegalCopyright.isEmpty());
}

TEST(VersionInfo, NoSectionLeavesEveryFieldEmpty)
{
    // The test program itself carries no version section.
    const TVersionInfo info(QStringLiteral("/proc/self/exe"));
    EXPECT_EQ(info.Major + info.Minor + info.Release + info.Build, 0);
    EXPECT_TRUE(info.ProductName.isEmpty());
    // A missing section is no error: the numbers stay 0 and still form a text.
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("0.0"));
    // A file that does not exist ends the same way, with empty fields.
    const TVersionInfo missing(QStringLiteral("/no/such/file"));
    EXPECT_TRUE(missing.FileVersion.isEmpty());
}

TEST(UserName, TheHostIsTheDomainAndNoDomainGivesTheNameAlone)
{
    const TUserName withHost(QStringLiteral("bench7\\ada"));
    EXPECT_EQ(withHost.Domain, QStringLiteral("bench7"));
    EXPECT_EQ(withHost.UserName, QStringLiteral("ada"));
    EXPECT_EQ(withHost.GetText(), QStringLiteral("bench7\\ada"));
    // Without a backslash the whole text is the user name, and GetText adds no separator.
    const TUserName alone(QStringLiteral("ada"));
    EXPECT_TRUE(alone.Domain.isEmpty());
    EXPECT_EQ(alone.GetText(), QStringLiteral("ada"));
    const TACommonZarvo common(TVersionInfo(), alone);
    EXPECT_EQ(common.UserText, QStringLiteral("ada"));
}

TEST(EventLog, PrefixesCountersAndReset)
{
    TEventLog log;
    log.LogError(QStringLiteral("e"));
    log.LogWarning(QStringLiteral("w"));
    log.LogMessage(QStringLiteral("m"));
    log.LogDebug(QStringLiteral("d"));
    log.LogText(QStringLiteral("t"));
    // The log is itself the list of lines, so it compares directly with a QStringList. LogText
    // adds neither a prefix nor a count: five lines here, but the counters add up to 4.
    EXPECT_EQ(log, (QStringList{QStringLiteral("*** ERROR: e"), QStringLiteral("*** WARNING: w"),
                                QStringLiteral("*** MESSAGE: m"), QStringLiteral("*** DEBUG: d"),
                                QStringLiteral("t")}));
    EXPECT_EQ(log.ErrorCount, 1);
    EXPECT_EQ(log.WarningCount, 1);
    EXPECT_EQ(log.MessageCount, 2); // debug lines count as messages
    log.Reset();
    // A reset log is not empty; it holds this one line.
    EXPECT_EQ(log, QStringList{QStringLiteral("Event log started.")});
    EXPECT_EQ(log.ErrorCount + log.WarningCount + log.MessageCount, 0);
}

TEST(EventLog, WhileDisabledLinesAreDroppedButCounted)
{
    TEventLog log;
    log.SetEnabled(false);
    log.LogError(QStringLiteral("lost"));
    // AddEntry is dropped too, and leaves the error count at 1.
    log.AddEntry(QStringLiteral("lost too"));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(log.ErrorCount, 1);
    log.SetEnabled(true);
    log.LogError(QStringLiteral("kept"));
    EXPECT_EQ(log, QStringList{QStringLiteral("*** ERROR: kept")});
    // One dropped error and one kept error; switching the log back on does not restart the count.
    EXPECT_EQ(log.ErrorCount, 2);
}

TEST(ModuleFolders, BesideTheProgramsFolderOrInTheRoot)
{
    QTemporaryDir dir;
    const QString prog = dir.path() + QStringLiteral("/Prog");
    // With an empty root the folders sit next to Bin, so /Prog/Bin gives /Prog/Common/. The
    // closing slash lets a file name be appended directly.
    const TModuleFolders beside = TModuleFolders::For(prog + QStringLiteral("/Bin"), QString());
    EXPECT_EQ(beside.CommonFolder, prog + QStringLiteral("/Common/"));
    EXPECT_EQ(beside.SamplesFolder, prog + QStringLiteral("/Samples/"));
    EXPECT_EQ(beside.LogFolder, prog + QStringLiteral("/Log/"));
    // Prog does not exist yet, so the missing parent has to be made as well.
    ASSERT_TRUE(beside.MakeFolders());
    EXPECT_TRUE(QFileInfo(beside.SamplesFolder).isDir());
    EXPECT_TRUE(QFileInfo(beside.LogFolder).isDir());
    // MakeFolders makes the sample and log folders only; the common folder is left alone.
    EXPECT_FALSE(QFileInfo::exists(beside.CommonFolder));

    // A given root wins, and the program's folder no longer matters.
    const TModuleFolders rooted = TModuleFolders::For(prog + QStringLiteral("/Bin"), dir.path() + QStringLiteral("/root"));
    EXPECT_EQ(rooted.CommonFolder, dir.path() + QStringLiteral("/root/Common/"));
    EXPECT_EQ(rooted.SamplesFolder, dir.path() + QStringLiteral("/root/Samples/"));
    EXPECT_EQ(rooted.LogFolder, dir.path() + QStringLiteral("/root/Log/"));
}

TEST(ModuleFolders, TheRunningProgramsFollowZarvoRoot)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
    const TModuleFolders folders = TModuleFolders::OfProgram();
    // The variable belongs to the whole process, so it is put back before any check; the folders
    // already hold their texts.
    qputenv("ZARVO_ROOT", old);
    EXPECT_EQ(folders.CommonFolder, dir.path() + QStringLiteral("/Common/"));
    EXPECT_EQ(folders.SamplesFolder, dir.path() + QStringLiteral("/Samples/"));
    EXPECT_EQ(folders.LogFolder, dir.path() + QStringLiteral("/Log/"));
}

TEST(ModuleFolders, FoldersThatCannotBeMadeAreNamed)
{
    QTemporaryDir dir;
    QFile blocker(dir.path() + QStringLiteral("/Samples"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const TModuleFolders folders = TModuleFolders::For(dir.path() + QStringLiteral("/Bin"), QString());
    QStringList failed;
    EXPECT_FALSE(folders.MakeFolders(&failed));
    // The one failure is reported by its full folder text, and it does not stop the log folder
    // from being made.
    EXPECT_EQ(failed, QStringList{folders.SamplesFolder});
    EXPECT_TRUE(QFileInfo(folders.LogFolder).isDir());
}

TEST(CommonZarvo, AboutTextsComeFromTheVersionBlock)
{
    TVersionInfo info;
    info.Major = 2;
    info.Minor = 2;
    info.Release = 1;
    info.Build = 4;
    info.OriginalFilename = QStringLiteral("ZarvoSolvanePro");
    info.FileDescription = QStringLiteral("Protein expression");
    info.Comments = QStringLiteral("Comment line");
    info.LegalCopyright = QStringLiteral("Copyright line");
    TACommonZarvo common(info, TUserName(QStringLiteral("h\\u")));
    // Set after construction and still found in the description, so that text is put together when
    // it is asked for.
    common.InstrumentText = QStringLiteral("Instrument 12");
    EXPECT_EQ(common.AboutApplicationName(), QStringLiteral("ZarvoSolvanePro"));
    EXPECT_EQ(common.AboutDescription(), QStringLiteral("Protein expression\nInstrument 12"));
    EXPECT_EQ(common.AboutVersion(), QStringLiteral("Version 2.2beta4"));
    const QStringList legal = common.AboutLegalText().split(QLatin1Char('\n'));
    // Must be an ASSERT, as the lines below index into the list.
    ASSERT_EQ(legal.size(), 5);
    EXPECT_EQ(legal[2], QStringLiteral("Comment line"));
    EXPECT_EQ(legal[3], QStringLiteral("Copyright line"));
    EXPECT_EQ(legal[4], QStringLiteral("Visit our website"));
    EXPECT_TRUE(common.SettingsEditingSwitch);
    EXPECT_EQ(common.SharedLeft, 0);
    // Constructing the object makes it the shared instance; here it lives on the test's stack.
    EXPECT_EQ(TACommonZarvo::Instance(), &common);
    EXPECT_EQ(GainText(0), QStringLiteral("x 1"));
    // The gain doubles with each step, so 7 gives 128; an index past 7 gives an empty text.
    EXPECT_EQ(GainText(7), QStringLiteral("x 128"));
    EXPECT_TRUE(GainText(8).isEmpty());
}
