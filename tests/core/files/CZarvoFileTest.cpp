/*
 * Checks how CZarvoFile opens, reads, writes, seeks, copies and replaces, using real files in a
 * temporary directory that the fixture creates anew for each test. Contents are prepared and
 * inspected through WriteFile and ReadFile, which use QFile directly, so the class under test is
 * not its own witness. Open reports failure by a return code and CopyFile and ReplaceFile by a
 * bool, while block I/O and positioning throw; Caught turns such an exception into a value to
 * inspect. The fault hook is static state shared by the tests, so the fixture clears it after each
 * one.
 */
#include "files/CZarvoFile.h"

#include "FcsTestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <type_traits>

static_assert(!std::is_copy_constructible_v<CZarvoFile> && !std::is_copy_assignable_v<CZarvoFile>,
              "a file object owns its open file");

namespace
{
class FileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Make(const QString& name, const QByteArray& bytes)
    {
        const QString path = Path(name);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    static void MakeReadOnly(const QString& path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    // The hook may capture a test's locals by reference; left installed, it could be called in the
    // next test after those locals are gone.
    void TearDown() override { CZarvoFile::SetFaultHook(nullptr); }
};

// Runs f and returns a copy of the CZarvoFileException it throws, so that number and message can
// be checked after the handler has ended. Other exception types pass through to the test
// framework.
template <typename F> CZarvoFileException Caught(F&& f)
{
    try
    {
        f();
    }
    catch (const CZarvoFileException& e)
    {
        return e;
    }
    // Reached when f returned normally. The test is marked as failed, and the substitute with
    // number -1 lets the caller's remaining checks run.
    ADD_FAILURE() << "no CZarvoFileException";
    return CZarvoFileException(-1, QString());
}
} // namespace

TEST(FileException, EmptyMessageReadsUnknownError)
{
    EXPECT_EQ(CZarvoFileException(0, QString()).GetErrorText(), QStringLiteral("Unknown Error"));
    const CZarvoFileException e(28, QStringLiteral("disk"));
    EXPECT_EQ(e.GetErrorText(), QStringLiteral("disk"));
    EXPECT_EQ(e.GetErrorNumber(), 28);
}

// Every short read throws, at the end of the file as well as past it; a full read returns the count.
TEST_F(FileTest, ShortReadsThrow)
{
    CZarvoFile empty;
    ASSERT_EQ(empty.Open(Make("empty", {}), ZarvoRead), 0);
    char buffer[58];
    // Running out of bytes is not a system error, so the number stays 0 and the message alone
    // tells what happened.
    const CZarvoFileException e = Caught([&] { empty.ReadBlock(buffer, 58); });
    EXPECT_EQ(e.GetErrorNumber(), 0);
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Could not read data"));

    CZarvoFile file;
    ASSERT_EQ(file.Open(Make("twenty", QByteArray(20, 'x')), ZarvoRead), 0);
    EXPECT_EQ(file.ReadBlock(buffer, 15), 15u);
    // 15 of the 20 bytes are consumed, so 5 remain and a request for 10 is short.
    EXPECT_EQ(Caught([&] { file.ReadBlock(buffer, 10); }).GetMessage(),
              QStringLiteral("Could not read data"));
    // Nothing asked for and nothing delivered counts as a full read, even straight after a failed
    // one.
    EXPECT_EQ(file.ReadBlock(buffer, 0), 0u);

    CZarvoFile closed;
    EXPECT_EQ(Caught([&] { closed.ReadBlock(buffer, 1); }).GetMessage(), QStringLiteral("File not open"));
}

TEST_F(FileTest, WritesOfNothingSucceedEvenWhenNotOpen)
{
    CZarvoFile closed;
    // A zero count and a null pointer both mean there is nothing to write, and that outranks the
    // check for an open file. The write of 3 real bytes below shows that the check still throws.
    EXPECT_NO_THROW(closed.WriteBlock("abc", 0));
    EXPECT_NO_THROW(closed.WriteBlock(nullptr, 3));
    EXPECT_EQ(Caught([&] { closed.WriteBlock("abc", 3); }).GetMessage(), QStringLiteral("File not open"));

    CZarvoFile reader;
    ASSERT_EQ(reader.Open(Make("r", "abc"), ZarvoRead), 0);
    const CZarvoFileException e = Caught([&] { reader.WriteBlock("xyz", 3); });
    EXPECT_EQ(e.GetErrorNumber(), 0);
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Write operation not permitted"));
}

TEST_F(FileTest, WriteStringIsOneLatin1BytePerCharacter)
{
    CZarvoFile file;
    const QString path = Path("s");
    ASSERT_EQ(file.Open(path, ZarvoCreate), 0);
    // The characters up to U+00FF become the single byte of the same value, so the two UTF-8 bytes
    // c3 bc turn into fc. The euro sign has no Latin-1 code and becomes a question mark.
    file.WriteString(QString::fromUtf8("Z\xc3\xbcrich/\xc2\xb5m \xe2\x82\xac"));
    file.close();
    EXPECT_EQ(ReadFile(path), QByteArray("Z\xfcrich/\xb5m ?"));
}

TEST_F(FileTest, SeekOrigins)
{
    CZarvoFile file;
    ASSERT_EQ(file.Open(Make("seek", QByteArray(100, 'x')), ZarvoUpdate), 0);
    // Origin 0 counts from the beginning, 1 from the current position and 2 backwards from the
    // end, so offset 30 gives 100 - 30 = 70. Unknown origins such as 3 and -1 leave the position
    // at 50. The last case shows that a position past the end, 150 of 100, is accepted.
    const struct
    {
        qint64 start;
        qint64 offset;
        int origin;
        qint64 expected;
    } cases[] = {{50, 10, 0, 10}, {50, -20, 1, 30}, {50, 15, 1, 65}, {50, 0, 2, 100},
                 {50, 30, 2, 70}, {50, 7, 3, 50},   {50, 7, -1, 50}, {0, 150, 0, 150}};
    for (const auto& c : cases)
    {
        // Sets the known position that origin 1 and the unknown origins depend on, independent of
        // where the previous case ended.
        file.Seek(c.start, 0);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.expected) << c.offset << " " << c.origin;
        EXPECT_EQ(file.GetPosition(), c.expected);
    }
    file.Seek(5, 0);
    // 5 - 6 would be position -1, which is refused with EINVAL instead of being clamped to 0.
    const CZarvoFileException e = Caught([&] { file.Seek(-6, 1); });
    EXPECT_EQ(e.GetErrorNumber(), EINVAL);
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Cannot set file position"));
    EXPECT_EQ(file.SeekToEnd(), 100);
    file.SeekToBegin();
    EXPECT_EQ(file.GetPosition(), 0);

    CZarvoFile closed;
    EXPECT_EQ(Caught([&] { closed.Seek(0, 0); }).GetMessage(), QStringLiteral("Cannot set file position"));
    EXPECT_EQ(Caught([&] { closed.GetLength(); }).GetMessage(), QStringLiteral("Failed to check length"));
}

TEST_F(FileTest, OpenModes)
{
    const QString existing = Make("data", "0123456789");
    CZarvoFile file;
    ASSERT_EQ(file.Open(existing, ZarvoUpdate), 0);
    EXPECT_EQ(file.GetLength(), 10);
    // Update keeps the old content, so the two bytes replace '2' and '3' and the rest stays.
    file.Seek(2, 0);
    file.WriteBlock("ab", 2);
    ASSERT_EQ(file.Open(existing, ZarvoAppend), 0); // reopening closes first
    EXPECT_EQ(file.GetLength(), 10);
    file.close();
    EXPECT_EQ(ReadFile(existing), QByteArray("01ab456789"));

    // Create empties an existing file; SetLength then grows it from 0 to 4 bytes without a write.
    ASSERT_EQ(file.Open(existing, ZarvoCreate), 0);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_TRUE(file.SetLength(4));
    EXPECT_EQ(file.GetLength(), 4);
    file.close();

    const QString unknown = Path("new/unknown.fcs");
    // An unknown mode must be rejected with its own code, 4, before folders are made; otherwise
    // "new" would exist afterwards.
    EXPECT_EQ(file.Open(unknown, ZarvoAccessMode(7)), 4);
    EXPECT_FALSE(QFileInfo::exists(Path("new")));

    QFileInfo info;
    // Create makes both missing parent folders, and Exists fills info for the open file.
    ASSERT_EQ(file.Open(Path("deep/er/made.fcs"), ZarvoCreate), 0);
    EXPECT_TRUE(file.Exists(info));
    EXPECT_TRUE(info.isWritable());
}

// Reading never creates folders, and a file marked read-only is not made writable behind its owner's back.
TEST_F(FileTest, ReadCreatesNoFolderAndReadOnlyStaysReadOnly)
{
    CZarvoFile file;
    EXPECT_EQ(file.Open(Path("missing/folder/x.fcs"), ZarvoRead), 1);
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));

    const QString locked = Make("locked.fcs", "keep");
    MakeReadOnly(locked);
    for (ZarvoAccessMode mode : {ZarvoCreate, ZarvoUpdate, ZarvoAppend})
    {
        // The loop covers each writing mode, since opening with truncation or clearing the
        // read-only flag in just one of them would lose "keep" or the protection.
        EXPECT_EQ(file.Open(locked, mode), 1) << mode;
        EXPECT_TRUE(CZarvoFile::IsReadOnly(locked));
    }
    EXPECT_EQ(ReadFile(locked), QByteArray("keep"));
    EXPECT_EQ(file.Open(locked, ZarvoRead), 0);
}

TEST_F(FileTest, CopyFileRules)
{
    const QString source = Make("source", "new content");
    const QString target = Make("target", "old");
    // The third argument forbids overwriting: an existing target makes the copy fail, while the
    // new name "fresh" further down is accepted with the same flag.
    EXPECT_FALSE(CZarvoFile::CopyFile(source, target, true));
    EXPECT_EQ(ReadFile(target), QByteArray("old"));
    EXPECT_EQ(ReadFile(source), QByteArray("new content"));

    EXPECT_TRUE(CZarvoFile::CopyFile(source, target, false));
    EXPECT_EQ(ReadFile(target), QByteArray("new content"));
    EXPECT_TRUE(CZarvoFile::CopyFile(source, Path("fresh"), true));
    EXPECT_EQ(ReadFile(Path("fresh")), QByteArray("new content"));

    // A plain remove-then-copy would delete the only copy here.
    EXPECT_FALSE(CZarvoFile::CopyFile(source, dir.path() + "/./source", false));
    EXPECT_EQ(ReadFile(source), QByteArray("new content"));

    const QString locked = Make("locked", "locked");
    MakeReadOnly(locked);
    EXPECT_FALSE(CZarvoFile::CopyFile(source, locked, false));
    EXPECT_EQ(ReadFile(locked), QByteArray("locked"));
    EXPECT_FALSE(CZarvoFile::CopyFile(Path("absent"), target, false));
    // The four are source, target, fresh and locked; the refused copies must not add a fifth.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4); // no temporary copies left
}

// A disk that fills up during a copy leaves the destination as it was and no temporary file behind.
TEST_F(FileTest, FailedCopyKeepsTheDestination)
{
    // 3 MiB of data, while the hook lets just half of a write's bytes through. Other steps get
    // their byte count back unchanged and so proceed normally.
    const QString source = Make("source", QByteArray(3 << 20, 's'));
    const QString target = Make("target", "old");
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes / 2 : bytes; });
    EXPECT_FALSE(CZarvoFile::CopyFile(source, target, false));
    EXPECT_EQ(ReadFile(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // Now the data is written in full and the last step, putting the copy in place of the target,
    // fails. The old target must survive this late failure too.
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Replace ? -1 : bytes; });
    EXPECT_FALSE(CZarvoFile::CopyFile(source, target, false));
    EXPECT_EQ(ReadFile(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(FileTest, FaultHookFailsAWriteLikeAFullDisk)
{
    // Counts hook calls across the writes of one file. The hook refers to this variable, so it
    // must outlive the file that triggers the calls.
    int writes = 0;
    CZarvoFile::SetFaultHook(
        [&](ZarvoFileStep step, const QString&, qint64 bytes)
        {
            EXPECT_EQ(step, ZarvoFileStep::Write);
            // The first two writes pass whole; the third is cut to 2 of its 4 bytes.
            return ++writes == 3 ? 2 : bytes;
        });
    CZarvoFile file;
    const QString path = Path("full");
    ASSERT_EQ(file.Open(path, ZarvoCreate), 0);
    file.WriteBlock("aaaa", 4);
    file.WriteBlock("bbbb", 4);
    const CZarvoFileException e = Caught([&] { file.WriteBlock("cccc", 4); });
    EXPECT_EQ(e.GetErrorNumber(), int(QFileDevice::ResourceError));
    EXPECT_EQ(e.GetMessage(), QStringLiteral("No space left on device"));
    // The failed write leaves its "cc" in the file and the position behind it, and the file stays
    // usable. The result is 4 + 4 + 2 + 4 = 14 bytes.
    file.WriteBlock("dddd", 4);
    file.close();
    EXPECT_EQ(ReadFile(path), QByteArray("aaaabbbbccdddd"));
}

TEST_F(FileTest, ReplaceFileMovesInOneStep)
{
    const QString from = Make("from", "new");
    const QString to = Make("to", "old");
    EXPECT_TRUE(CZarvoFile::ReplaceFile(from, to));
    EXPECT_EQ(ReadFile(to), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(from));

    const QString other = Make("other", "x");
    MakeReadOnly(to);
    // A read-only destination refuses the replacement and keeps what the first move put there.
    EXPECT_FALSE(CZarvoFile::ReplaceFile(other, to));
    EXPECT_EQ(ReadFile(to), QByteArray("new"));
}
