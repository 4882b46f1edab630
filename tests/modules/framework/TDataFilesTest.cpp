// The acquisition form's data files over a scripted core: the names the dialogs complete, New Data Set's
// rules under the user's permissions through the dialog seam, and the appending and closing of samples.
#include "forms/TADAQFormBase.h"
#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QStorageInfo>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>

namespace
{
// The scripted core functions set in SetUp capture nothing, so they can reach neither the fixture
// nor a test's locals. They share this namespace-scope state instead: a test sets the results they
// return and afterwards reads the calls they recorded, in order.
struct FakeFiles
{
    std::vector<std::string> calls;
    // Returned by the scripted AppendCSVDataset. The sample test treats any nonzero code as a
    // failure, with 12 for a file that could not be written and 3 for anything else.
    int32_t csvAppend = 0;
    int32_t fcsAppend = 0;
    // The handle the scripted OpenFCSSession returns, which later shows up in the record as
    // "CloseFCSSession 21". A test sets 0 or -1 here to script a refused open.
    ZarvoHandle openResult = 21;
    // Returned by the scripted CloseFCSSession. The close test uses 4 for a failed write, which is
    // told, and 0 and -1 for closes that stay silent.
    int32_t closeResult = 0;
    std::string problem; // the reader's reason for a file it could not read (or write)
};
FakeFiles files;

TEST(DataFileNames, CompletionTable)
{
    QTemporaryDir dir;
    // Opening for writing creates the empty file, and the temporary closes it again at the end of
    // the statement. It is the one typed name of the table that exists on disk.
    QFile(dir.filePath(QStringLiteral("old.txt"))).open(QIODevice::WriteOnly);
    struct Case
    {
        QString typed;
        QString ext;
        QString completed;
    };
    const QString d = dir.path() + QLatin1Char('/');
    const Case cases[] = {
        {d + "run1", ".FCS", d + "run1.SLV.FCS"},
        {d + "run1", ".CSV", d + "run1.SLV.CSV"},
        {d + "run1.fcs", ".FCS", d + "run1.SLV.FCS"},
        {d + "run1.SLV", ".FCS", d + "run1.SLV.FCS"},
        {d + "run1.SLV.SLV.FCS", ".FCS", d + "run1.SLV.FCS"},
        {d + "run1.slv.slv.fcs", ".FCS", d + "run1.SLV.FCS"},
        // Twelve characters or fewer keep the doubled code: the rule is for long names only.
        {d + ".SLV.SLV.FCS", ".FCS", d + ".SLV.SLV.FCS"},
        {d + "old.txt", ".FCS", d + "old.FCS"},
        {d + "set", ".ZST", d + "set.SLV.ZST"},
        // A dot in a folder is no extension.
        {d + "v1.2/run", ".FCS", d + "v1.2/run.SLV.FCS"},
    };
    // Whether the typed name exists is passed in as an argument. That flag makes "old.txt" become
    // "old.FCS", with its extension swapped and no code inserted, where the absent "run1" becomes
    // "run1.SLV.FCS".
    for (const Case& c : cases)
        EXPECT_EQ(TADAQFormBase::CompleteFileName(c.typed, QStringLiteral("SLV"), c.ext, QFileInfo::exists(c.typed))
                      .toStdString(),
                  c.completed.toStdString())
            << c.typed.toStdString();
}

TEST(DataFileNames, FCS20BaseAndShortenedPaths)
{
    // The assay code and the extension are both taken off the end, leaving the folder and its
    // separators as they were.
    EXPECT_EQ(TADAQFormBase::FCS20BaseNameOf(QStringLiteral("D:\\data\\run1.SLV.FCS"), QStringLiteral("SLV")),
              QStringLiteral("D:\\data\\run1"));
    // The match ignores case: ".pro.fcs" is removed for the code "PRO".
    EXPECT_EQ(TADAQFormBase::FCS20BaseNameOf(QStringLiteral("/d/run1.pro.fcs"), QStringLiteral("PRO")),
              QStringLiteral("/d/run1"));
    // Only the given code is stripped along with the extension. ".txt" is not "PRO", so it stays
    // part of the base name.
    EXPECT_EQ(TADAQFormBase::FCS20BaseNameOf(QStringLiteral("/d/run1.txt.FCS"), QStringLiteral("PRO")),
              QStringLiteral("/d/run1.txt"));
    struct Case
    {
        const char* path;
        // A target length and not a hard limit: the root and the file name are kept whatever it
        // says. With 18 the result is still the 19 characters of "C:\...\file.SLV.FCS".
        int maximum;
        const char* shortened;
    };
    // A maximum of 0 asks for the shortest form. The root that survives is the drive, the server
    // of a network path, or the leading slash. A path with no folder to drop, such as "\\server"
    // or "ab", comes back unchanged, and so does a path of 21 characters under a maximum of 40.
    const Case cases[] = {
        {"C:\\a\\b\\c\\file.SLV.FCS", 0, "C:\\...\\file.SLV.FCS"},
        {"\\\\srv\\share\\x\\f.FCS", 0, "\\\\srv\\...\\f.FCS"},
        {"/home/u/a/f.PRO.FCS", 0, "/.../f.PRO.FCS"},
        {"C:\\a\\b\\c\\file.SLV.FCS", 18, "C:\\...\\file.SLV.FCS"},
        {"C:\\a\\b\\c\\file.SLV.FCS", 20, "C:\\...\\c\\file.SLV.FCS"},
        {"C:\\a\\b\\c\\file.SLV.FCS", 40, "C:\\a\\b\\c\\file.SLV.FCS"},
        {"\\\\server", 0, "\\\\server"},
        {"ab", 0, "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TADAQFormBase::MinimizePathName(QString::fromLatin1(c.path), c.maximum).toStdString(), c.shortened)
            << c.path << " " << c.maximum;
}

// Runs a form against a real temporary folder while the core's function table is scripted and
// dialogs are answered from a queue. The table belongs to a process-wide instance, so whatever a
// test changes in it has to be undone in TearDown.
struct DataFilesTest : ::testing::Test
{
    // The table as it stood after Resolve, copied before any entry is replaced and written back
    // whole in TearDown. A test may therefore replace further entries without restoring them
    // itself.
    TZarvoCore::Functions saved;
    QTemporaryDir dir;
    // What the seam is answered: captions for questions, names for file dialogs ("" cancels).
    std::deque<QString> replies;
    // Grows in step with buttons, one entry per request, so the index of a text is also the index
    // of the captions shown with it.
    QStringList texts;
    QList<QStringList> buttons;
    // Its lambda holds the fixture's this pointer and uses replies, texts, buttons and dir, so it
    // must not outlive them.
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TACommonZarvo> common;

    void SetUp() override
    {
        // Resolving comes before the copy below, so that the saved table is the resolved one.
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        saved = TZarvoCore::Instance().Table();
        // Each test gets a new fixture object, but the namespace-scope record survives from the
        // test before and has to be cleared by hand.
        files = FakeFiles();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // A reference to the live table: the assignments below take effect at once for code that
        // calls through it.
        auto& t = TZarvoCore::Instance().Table();
        // This code is why a typed "run1" is expected as "run1.SLV.FCS" and "run1.SLV.CSV"
        // throughout the fixture's tests.
        t.ZarvoAssayEngine_GetExtName = [](ZarvoHandle, char* code) { std::strcpy(code, "SLV"); };
        t.ZarvoAssayEngine_OpenFCSSession = [](ZarvoHandle, const char* path, int16_t mode, bool check, bool settings)
        {
            // Only the file name is recorded, so expectations do not depend on the temporary
            // folder. The flags print as digits: "OpenFCSSession run1.SLV.FCS 3 1 0" is mode 3,
            // check true, settings false. In these tests check is 1 when appending and 0 when
            // creating or overwriting.
            files.calls.push_back("OpenFCSSession " + QFileInfo(QString::fromUtf8(path)).fileName().toStdString() + " " +
                                  std::to_string(mode) + " " + std::to_string(check) + " " + std::to_string(settings));
            return files.openResult;
        };
        t.ZarvoAssayEngine_GetLastFileProblem = [](ZarvoHandle, char* buffer, int32_t size)
        {
            // Bounded by the caller's size, so a long reason is cut and still terminated.
            std::snprintf(buffer, size_t(size), "%s", files.problem.c_str());
            return int32_t(0);
        };
        t.ZarvoAssayEngine_OpenCSVFile = [](ZarvoHandle, const char* path, int16_t mode)
        {
            files.calls.push_back("OpenCSVFile " + QFileInfo(QString::fromUtf8(path)).fileName().toStdString() + " " +
                                  std::to_string(mode));
            // Different from the session's 21, so the recorded closes show which handle went to
            // which function.
            return ZarvoHandle(31);
        };
        t.ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle, ZarvoHandle session, const char*)
        {
            files.calls.push_back("CloseFCSSession " + std::to_string(session));
            return files.closeResult;
        };
        t.ZarvoAssayEngine_CloseCSVFile = [](ZarvoHandle, ZarvoHandle csv)
        {
            files.calls.push_back("CloseCSVFile " + std::to_string(csv));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AppendCSVDataset = [](ZarvoHandle, ZarvoHandle)
        {
            files.calls.push_back("AppendCSVDataset");
            return files.csvAppend;
        };
        t.ZarvoAssayEngine_AppendFCSDataset = [](ZarvoHandle, ZarvoHandle)
        {
            files.calls.push_back("AppendFCSDataset");
            return files.fcsAppend;
        };
        t.ZarvoAssayEngine_SaveLastDatasetToFCS20 = [](ZarvoHandle, ZarvoHandle, const char* base, int32_t)
        {
            // The base arrives without code or extension, so the copy of "run1.SLV.FCS" is
            // recorded as "run1".
            files.calls.push_back("SaveLastDatasetToFCS20 " + QFileInfo(QString::fromUtf8(base)).fileName().toStdString());
            return int32_t(0);
        };
        t.ZarvoFCSSession_PopulateFCSSamplesList = [](ZarvoHandle, intptr_t host, void (*entry)(intptr_t, const char*))
        {
            // Two entries, passed to the callback before the function returns. They are the two
            // data sets from which an appended session takes its sample count.
            entry(host, "0001:A");
            entry(host, "0002:B");
            return int32_t(0);
        };
        t.ZarvoAssayEngine_ReadFCSDatasetNoEvents = [](ZarvoHandle, ZarvoHandle, int32_t index)
        {
            files.calls.push_back("ReadFCSDatasetNoEvents " + std::to_string(index));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetSampleCounter = [](ZarvoHandle, int32_t n)
        {
            files.calls.push_back("SetSampleCounter " + std::to_string(n));
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text)
        {
            // The "Log" prefix lets a test filter these lines out when it compares an exact
            // sequence of calls.
            files.calls.push_back("Log " + std::to_string(type) + " " + text);
            return int32_t(0);
        };
        // Reports ample space on any drive, so no low-space warning uses up a queued reply. The
        // test of the low drive replaces this entry.
        t.ZarvoUtility_IsMinimumDiskSpaceAvailable = [](const char*, int32_t, int32_t* free)
        {
            *free = 100000;
            return true;
        };
        // Answers requests in the order they arrive, taking one reply from the front of the queue
        // each time. The replies of a case must therefore follow the exact order of names and
        // questions the form goes through.
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                texts << request.text;
                buttons << request.buttons;
                const QString reply = replies.empty() ? QString() : replies.front();
                if (!replies.empty())
                    replies.pop_front();
                // The result is the 1-based place of the caption: "&Overwrite" among "&Append",
                // "&Overwrite" and "&Cancel" gives 2. A caption that is not listed, or an
                // exhausted queue, gives 1, the first button.
                if (request.kind == TDialogRunner::Kind::Message || request.kind == TDialogRunner::Kind::Dialog)
                {
                    const int place = int(request.buttons.indexOf(reply));
                    return place >= 0 ? place + 1 : 1;
                }
                // For a file dialog the reply is a name inside the temporary folder. An exhausted
                // queue reads as an empty reply and cancels, so a form that keeps asking for a
                // name comes to an end.
                request.answer = reply.isEmpty() ? QString() : dir.filePath(reply);
                return reply.isEmpty() ? 0 : 1;
            });
    }

    void TearDown() override
    {
        // The handler goes first, while the members its lambda uses are still alive.
        handler.reset();
        // Puts back the whole table, including entries that a single test replaced after SetUp.
        TZarvoCore::Instance().Table() = saved;
    }

    // Creates an empty file, or empties one that exists. An empty file is enough here because the
    // scripted core does not read it.
    void Touch(const QString& name) { QFile(dir.filePath(name)).open(QIODevice::WriteOnly); }
    // Matches a whole recorded line, so the flags and the mode have to agree as well as the
    // function and the file name.
    bool Called(const std::string& call) const
    {
        return std::find(files.calls.begin(), files.calls.end(), call) != files.calls.end();
    }
};
} // namespace

TEST_F(DataFilesTest, NewDataSetFollowsThePermissionsAndTheFiles)
{
    // One pass through New Data Set: the user's permissions, the files already there, the replies
    // in order, and what must then be shown and opened.
    struct Case
    {
        const char* what;
        bool appendDenied;
        bool overwriteDenied;
        std::vector<const char*> existing;
        std::deque<QString> replies;
        const char* shown;           // a text the seam was shown, in full or in part
        QStringList question;        // the buttons of the exists question, when asked
        const char* opened;          // the FCS session opened; nullptr: none
    };
    // With only overwriting denied, "run1" answers the file dialog, "&Append" the question, "OK"
    // the notice about access, and "copy" the second file dialog. The session then opens on
    // copy.SLV.FCS with the check flag 1, so it is still an append. With both rights denied no
    // question is expected: the name is refused, and the empty reply cancels the next file dialog.
    const Case cases[] = {
        {"both denied, the FCS file exists", true, true, {"run1.SLV.FCS"}, {"run1", "OK", ""},
         "Cannot overwrite the selected file.\r\n.FCS\r\nYou must pick a new name.", {}, nullptr},
        {"both denied, the CSV file exists", true, true, {"run1.SLV.CSV"}, {"run1", "OK", ""},
         "Cannot overwrite the selected file.\r\n.CSV\r\nYou must pick a new name.", {}, nullptr},
        {"both denied, a new name", true, true, {}, {"run1"}, nullptr, {}, "OpenFCSSession run1.SLV.FCS 3 0 0"},
        {"only overwrite denied: the append goes to a copy", false, true, {"run1.SLV.FCS", "run1.SLV.CSV"},
         {"run1", "&Append", "OK", "copy"},
         "You don't have overwrite access to the FCS/CSV files. Please select a new file for saving the appended "
         "results.",
         {"&Append", "&Cancel"}, "OpenFCSSession copy.SLV.FCS 3 1 0"},
        {"an FCS file without its CSV file", false, false, {"run1.SLV.FCS"}, {"run1", "&Append", "OK"},
         "\"Error: Cannot  Append because the CSV file for\r\n", {"&Append", "&Overwrite", "&Cancel"}, nullptr},
        {"overwrite", false, false, {"run1.SLV.FCS", "run1.SLV.CSV"}, {"run1", "&Overwrite"}, nullptr,
         {"&Append", "&Overwrite", "&Cancel"}, "OpenFCSSession run1.SLV.FCS 3 0 0"},
        {"append", false, false, {"run1.SLV.FCS", "run1.SLV.CSV"}, {"run1", "&Append"}, nullptr,
         {"&Append", "&Overwrite", "&Cancel"}, "OpenFCSSession run1.SLV.FCS 3 1 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Files left by the case before would decide whether a name exists, and with it which
        // question is asked.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        for (const char* name : c.existing)
            Touch(QString::fromLatin1(name));
        // The record, the texts and the buttons are cleared together. Stale texts would satisfy
        // the search below, and clearing only one of the two lists would break their shared index.
        files = FakeFiles();
        texts.clear();
        buttons.clear();
        replies = c.replies;
        TADAQFormBase form;
        form.EngineHandle = 7;
        form.AppendDenied = c.appendDenied;
        form.OverwriteDenied = c.overwriteDenied;
        form.ActionNewSessionExecute();
        if (c.shown)
        {
            const bool found = std::any_of(texts.begin(), texts.end(),
                                           [&](const QString& t) { return t.contains(QString::fromLatin1(c.shown)); });
            EXPECT_TRUE(found) << texts.join(QStringLiteral(" | ")).toStdString();
        }
        if (!c.question.isEmpty())
        {
            // The question is recognised by its opening words, including the two spaces between
            // them. Its place in texts then selects the matching entry in buttons.
            const auto asked = std::find_if(texts.begin(), texts.end(),
                                            [](const QString& t) { return t.startsWith(QStringLiteral("This  filename")); });
            // A fatal check, because the next line would index past the end of buttons if the
            // question had not been asked.
            ASSERT_NE(asked, texts.end());
            EXPECT_EQ(buttons[int(asked - texts.begin())], c.question);
        }
        EXPECT_EQ(form.SessionOpen, c.opened != nullptr);
        // Where no session is expected, the prefix search rules out an open of any file in any
        // mode, not just of the name in the case.
        if (c.opened)
            EXPECT_TRUE(Called(c.opened)) << files.calls.size();
        else
            EXPECT_FALSE(std::any_of(files.calls.begin(), files.calls.end(),
                                     [](const std::string& s) { return s.rfind("OpenFCSSession", 0) == 0; }));
    }
    // The copy of the appended files is under the new name, the old files untouched.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("run1.SLV.FCS"))));
}

TEST_F(DataFilesTest, AFileAnotherProgramLocksIsNotAppendedTo)
{
    // Both files exist, but only the CSV file is locked below. An append needs both, so one locked
    // file must be enough to stop it.
    Touch(QStringLiteral("run1.SLV.FCS"));
    Touch(QStringLiteral("run1.SLV.CSV"));
    // A write lock needs a descriptor that is open for writing, hence O_RDWR.
    const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("run1.SLV.CSV"))).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Zeroing leaves start and length at 0, which covers the file from its beginning to its end
    // however it grows. It also leaves l_pid at 0, which open file description locks require.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A lock of the F_OFD_SETLK kind belongs to this one open of the file, so it conflicts with
    // another open even inside the same process. An ordinary F_SETLK lock belongs to the process
    // and would not get in the way of the form, which runs in the same one.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    replies = {"run1", "&Append", "OK"};
    TADAQFormBase form;
    form.EngineHandle = 7;
    // The descriptor stays open across this call, since closing it is what releases the lock.
    form.ActionNewSessionExecute();
    ::close(fd);
    EXPECT_FALSE(form.SessionOpen);
    ASSERT_FALSE(texts.isEmpty());
    // Compared in full, so the leading quotation mark and the spelling are part of what the test
    // fixes.
    EXPECT_EQ(texts.back(), QStringLiteral("\"Error: Cannot append to the old FCS or CSV file\r\nYou may not have enough "
                                           "access privelege for this."));
}

TEST_F(DataFilesTest, AnotherOwnersReadOnlyFileIsNotOverwritten)
{
    Touch(QStringLiteral("run1.SLV.FCS"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("run1.SLV.FCS")));
    ASSERT_EQ(::chmod(path.constData(), 0444), 0);
    // Giving a file away needs a privilege that an ordinary user lacks, so the test is skipped
    // without it, the second half included. The group argument of -1 leaves the group unchanged.
    if (::chown(path.constData(), ::geteuid() + 1, gid_t(-1)) != 0)
        GTEST_SKIP() << "the test cannot give the file another owner";
    // "OK" acknowledges the error, and the empty reply cancels the file dialog that then asks for
    // another name.
    replies = {"run1", "&Overwrite", "OK", ""};
    TADAQFormBase form;
    form.EngineHandle = 7;
    form.ActionNewSessionExecute();
    EXPECT_FALSE(form.SessionOpen);
    EXPECT_TRUE(texts.contains(QStringLiteral("Error: Cannot delete the old FCS or CSV file.\r\nPlease choose another name.")));
    struct stat info = {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    // A refused overwrite must leave the permissions alone too, not only the file.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    // The user's own read-only file is made writable for its overwrite.
    ::chmod(path.constData(), 0644);
    ::unlink(path.constData());
    // Created anew after the unlink, so this time the file belongs to the user running the test.
    Touch(QStringLiteral("run1.SLV.FCS"));
    ::chmod(path.constData(), 0444);
    replies = {"run1", "&Overwrite"};
    // The same form is used again: the refused attempt above must not keep a later one from
    // succeeding.
    form.ActionNewSessionExecute();
    EXPECT_TRUE(form.SessionOpen);
}

// No replies are queued, so a file dialog would be cancelled. A session can open only because the
// name is taken from CommandLineDataFile.
TEST_F(DataFilesTest, ACommandLineFileThatExistsIsAppendedTo)
{
    Touch(QStringLiteral("run1.SLV.FCS"));
    Touch(QStringLiteral("run1.SLV.CSV"));
    TADAQFormBase form;
    form.EngineHandle = 7;
    form.CommandLineDataFile = dir.filePath(QStringLiteral("run1.SLV.FCS"));
    form.ActionNewSessionExecute();
    EXPECT_TRUE(form.SessionOpen);
    EXPECT_TRUE(Called("OpenFCSSession run1.SLV.FCS 3 1 0"));
    // The CSV file is opened in mode 2 to append, against mode 0 for the new file further down.
    EXPECT_TRUE(Called("OpenCSVFile run1.SLV.CSV 2"));
    // Numbered from its two data sets.
    EXPECT_TRUE(Called("SetSampleCounter 2"));
    // The scripted list holds two data sets, so the next sample is number 3 while the count stays
    // 2.
    EXPECT_EQ(form.EditSampleNo->value(), 3);
    EXPECT_EQ(form.SampleCount, 2);
    // A name not there yet is created.
    files = FakeFiles();
    form.CommandLineDataFile = dir.filePath(QStringLiteral("run9.SLV.FCS"));
    form.ActionNewSessionExecute();
    // The first session was still open. The record was cleared just before, so this close belongs
    // to the second New Data Set, which ends the old session on its way to the new one.
    EXPECT_TRUE(Called("CloseFCSSession 21"));
    EXPECT_TRUE(Called("OpenFCSSession run9.SLV.FCS 3 0 0"));
    EXPECT_TRUE(Called("OpenCSVFile run9.SLV.CSV 0"));
}

// A file to append to that the library refuses is told: as another assay's (-1), or as one it could not
// read, with the reader's reason (0); no session opens and no result file with it.
TEST_F(DataFilesTest, AFileThatCannotBeAppendedToIsTold)
{
    struct Case
    {
        ZarvoHandle opened;
        const char* problem;
        const char* told;
    };
    // The order of choice is the handle first and the reason second. With 0 and a reason, the
    // reason is put into the message and a full stop added; with 0 and no reason, the general text
    // is shown.
    const Case cases[] = {
        {-1, "", "System cannot append to the selected FCS file. It is incompatible with the current assay. "},
        {0, "data set at 6144: TEXT runs past the end of the file",
         "System cannot append to the selected FCS file. It could not be read: data set at 6144: TEXT runs past "
         "the end of the file."},
        {0, "", "Error occurred while trying to open the FCS file.\r\nCannot append to the selected file."},
    };
    // Created once for all cases, because a refused append is expected to leave both files where
    // they are.
    Touch(QStringLiteral("run1.SLV.FCS"));
    Touch(QStringLiteral("run1.SLV.CSV"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.told);
        files = FakeFiles();
        // Set after the reset above, which would otherwise put back the handle 21 and the empty
        // reason.
        files.openResult = c.opened;
        files.problem = c.problem;
        texts.clear();
        TADAQFormBase form;
        form.EngineHandle = 7;
        form.CommandLineDataFile = dir.filePath(QStringLiteral("run1.SLV.FCS"));
        form.ActionNewSessionExecute();
        EXPECT_FALSE(form.SessionOpen);
        EXPECT_TRUE(Called("OpenFCSSession run1.SLV.FCS 3 1 0"));
        // The CSV file is opened only after the session: had it come first, its line would be in
        // the record despite the refusal.
        EXPECT_FALSE(Called("OpenCSVFile run1.SLV.CSV 2"));
        EXPECT_TRUE(texts.contains(QLatin1String(c.told))) << texts.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(DataFilesTest, SamplesAreAppendedOnceAndFailuresStillCloseTheFiles)
{
    // The codes the two appends return, the result expected from SaveCurrentSample, and the exact
    // calls it makes, log lines left out.
    struct Case
    {
        const char* what;
        bool aborted;
        int32_t csv;
        int32_t fcs;
        bool result;
        std::vector<std::string> calls;
    };
    // A failed FCS append stops the sequence before the copy and the CSV row, and both files are
    // closed. A failed CSV append comes after the data set and its copy are written, and closes
    // both files too. An aborted sample counts as success with nothing written.
    const Case cases[] = {
        // The data set first, its row once the data set stands: no row ever names missing data.
        {"appended with its copy", false, 0, 0, true,
         {"AppendFCSDataset", "SaveLastDatasetToFCS20 run1", "AppendCSVDataset"}},
        {"an aborted sample", true, 0, 0, true, {}},
        {"the CSV file could not be written (12)", false, 12, 0, false,
         {"AppendFCSDataset", "SaveLastDatasetToFCS20 run1", "AppendCSVDataset", "CloseFCSSession 21",
          "CloseCSVFile 31"}},
        {"the CSV append failed otherwise", false, 3, 0, false,
         {"AppendFCSDataset", "SaveLastDatasetToFCS20 run1", "AppendCSVDataset", "CloseFCSSession 21",
          "CloseCSVFile 31"}},
        {"the FCS append failed", false, 0, 5, false, {"AppendFCSDataset", "CloseFCSSession 21", "CloseCSVFile 31"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TADAQFormBase form;
        form.EngineHandle = 7;
        form.CommandLineDataFile = dir.filePath(QStringLiteral("run1.SLV.FCS"));
        // With the file gone, each case starts on the path for a new name and no exists question
        // comes up.
        QFile::remove(form.CommandLineDataFile);
        form.ActionNewSessionExecute();
        ASSERT_TRUE(form.SessionOpen);
        // Drops the calls made while opening, so that the record compared below holds only what
        // SaveCurrentSample did. The result codes are set after it, since the reset zeroes them.
        files = FakeFiles();
        files.csvAppend = c.csv;
        files.fcsAppend = c.fcs;
        form.SamplePending = true;
        // This is what puts SaveLastDatasetToFCS20 into the expected sequences.
        form.AutoSaveFCS20 = true;
        form.Aborted = c.aborted;
        EXPECT_EQ(form.SaveCurrentSample(), c.result);
        std::vector<std::string> made;
        for (const std::string& call : files.calls)
            if (call.rfind("Log", 0) != 0)
                made.push_back(call);
        // Compares the whole sequence, so a missing call, an extra one or a changed order fails
        // alike.
        EXPECT_EQ(made, c.calls);
        // The session survives exactly when the save succeeds, and that includes the aborted
        // sample.
        EXPECT_EQ(form.SessionOpen, c.result);
        // Appended once: nothing is pending any more.
        files = FakeFiles();
        // The reset makes both appends succeed now, so a sample left pending after a failure would
        // be written here and show in the record. The call returns true even after a failed save,
        // because there is nothing left to do.
        EXPECT_TRUE(form.SaveCurrentSample());
        EXPECT_FALSE(Called("AppendCSVDataset"));
        EXPECT_FALSE(Called("AppendFCSDataset"));
    }
}

// A close that could not write the data file is told as the operator must read it, with its cause: an
// analysis file kept as it was, an acquisition's file perhaps not. A close that wrote it says nothing.
TEST_F(DataFilesTest, AFailedCloseIsToldWithItsCause)
{
    const struct
    {
        const char* what;
        bool acquiring;
        // What the scripted close returns: 4 is a failure that must be told, while 0 and -1 must
        // both stay silent.
        int32_t result;
        QString told;
    } cases[] = {
        {"an acquisition's file", true, 4,
         QStringLiteral("Failed to save data. Original file may be corrupted.\n\nNo space left on device")},
        {"an analysis file", false, 4,
         QStringLiteral("Failed to save data. Original file remains unaffected.\n\nNo space left on device")},
        {"a close that wrote the file", true, 0, QString()},
        {"a session the library had closed already", true, -1, QString()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        texts.clear();
        files = FakeFiles();
        files.closeResult = c.result;
        // The reason is set in the silent cases as well, which shows that the result of the close
        // decides whether anything is told, not the presence of a reason.
        files.problem = "No space left on device";
        TADAQFormBase form;
        form.EngineHandle = 7;
        // The handle and the flags are set directly, so that the close is tested without an open
        // before it.
        form.SessionHandle = 21;
        form.SessionOpen = c.acquiring;
        // Exactly one of the two flags is set in each case, and it selects the wording: "may be
        // corrupted" for an acquisition, "remains unaffected" for an analysis file.
        form.AnalysisFileOpen = !c.acquiring;
        form.CloseDataFiles(QString(), false);
        EXPECT_TRUE(Called("CloseFCSSession 21"));
        // Compares the full list, so a second box fails the case just as a missing one does.
        EXPECT_EQ(texts, c.told.isEmpty() ? QStringList() : QStringList{c.told});
        // The handle is cleared whatever the close returned, failures included, so the same
        // session is not closed again.
        EXPECT_EQ(form.SessionHandle, 0);
    }
}

TEST_F(DataFilesTest, AChangedSampleIDGoesToTheCurrentDataSetAndItsLine)
{
    // Static, so that the lambdas below can use it without capturing. It plays the engine's side
    // of the sample ID and outlives a case, which is why the loop resets it.
    static std::string engineID;
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_GetSampleID = [](ZarvoHandle, char* buffer, int32_t size)
    {
        std::strncpy(buffer, engineID.c_str(), size_t(size));
        return int32_t(engineID.size());
    };
    t.ZarvoAssayEngine_SetSampleID = [](ZarvoHandle, const char* id)
    {
        engineID = id;
        return int32_t(0);
    };
    TADAQFormBase form;
    form.EngineHandle = 7;
    form.SampleListBox->addItems({QStringLiteral("0001:A"), QStringLiteral("0002:B")});
    struct Case
    {
        const char* what;
        bool analysis;
        bool analysisFile;
        bool session;
        // A zero-based index: 1 is the second line, "0002:B", and -1 means that no data set is
        // current.
        int current;
        const char* line;   // the second line afterwards
        const char* engine; // the engine's ID afterwards
    };
    // In an analysis file the ID "tube 9" reaches both the engine and the line, which becomes
    // "0002:tube 9". With the acquisition session open as well, the engine gets it but the line
    // stays. With no current data set or no file, both keep "B".
    const Case cases[] = {
        {"an analysis file", true, true, false, 1, "0002:tube 9", "tube 9"},
        {"the acquisition file analysed", true, true, true, 1, "0002:B", "tube 9"},
        {"no data set current", true, true, false, -1, "0002:B", "B"},
        {"no file", false, false, false, 1, "0002:B", "B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engineID = "B";
        // One form serves all the cases, so the line and the engine's ID are put back before each
        // of them.
        form.SampleListBox->item(1)->setText(QStringLiteral("0002:B"));
        form.AnalysisMode = c.analysis;
        form.AnalysisFileOpen = c.analysisFile;
        form.SessionOpen = c.session;
        form.CurrentDataset = c.current;
        form.EditSampleID->setText(QStringLiteral("tube 9"));
        form.ESampleIDExit();
        EXPECT_EQ(form.SampleListBox->item(1)->text().toStdString(), c.line);
        EXPECT_EQ(engineID, c.engine);
    }
}

namespace
{
// Holds an exclusive lock on the file, as another program using it would.
struct HeldLock
{
    // Stays or becomes -1 when the file could not be opened or locked, so a value of 0 or more
    // means the lock is held. The tests assert this before they rely on it.
    int fd = -1;
    explicit HeldLock(const QString& path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // When the lock is refused the descriptor is closed and forgotten, so that an open but
        // unlocked file is not taken for a held one.
        if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        {
            ::close(fd);
            fd = -1;
        }
    }
    // Closing the only descriptor of this open also releases the lock.
    ~HeldLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

TEST_F(DataFilesTest, TheDialogsCanCloseCheckKeepsItOpenForAFileInUseAndWarnsOfALowDrive)
{
    Touch(QStringLiteral("busy.SLV.FCS"));
    const HeldLock held(dir.filePath(QStringLiteral("busy.SLV.FCS")));
    ASSERT_GE(held.fd, 0);
    // Static, because the lambda below captures nothing. Each case stores its own figure here
    // before the form runs.
    static int32_t freeMB = 100000;
    TZarvoCore::Instance().Table().ZarvoUtility_IsMinimumDiskSpaceAvailable = [](const char*, int32_t minimum, int32_t* free)
    {
        *free = freeMB;
        // Answers by the caller's own minimum, so the test does not dictate that limit here.
        return freeMB >= minimum;
    };
    struct Case
    {
        const char* what;
        int32_t freeMB;
        std::deque<QString> replies;
        QStringList shown; // the boxes the dialog showed, in order
        const char* opened;
    };
    // The samples folder on the data set's drive, wherever TMPDIR lies: a samples folder on another drive
    // rightly adds a warning of its own ("Your system has only ...").
    const QByteArray root = qgetenv("ZARVO_ROOT");
    // qgetenv returns an empty array both for an unset variable and for an empty one. This flag
    // tells them apart, so that the variable is unset again and not left behind empty.
    const bool hadRoot = qEnvironmentVariableIsSet("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", QFile::encodeName(dir.path()));
    // A shared_ptr runs its deleter even for a null pointer, which makes this a scope guard. The
    // environment is restored on each way out of the test, an early return from a fatal check
    // included.
    const std::shared_ptr<void> restoreRoot(nullptr, [&](void*) {
        if (hadRoot)
            qputenv("ZARVO_ROOT", root);
        else
            qunsetenv("ZARVO_ROOT");
    });
    // With the eight characters of ".SLV.FCS" only 7 of the 255 bytes are left, too few for what
    // the copy's name adds.
    const QString longName(240, QLatin1Char('n'));
    const QString inUse = dir.filePath(QStringLiteral("busy.SLV.FCS")) +
                          QStringLiteral("\r\nThis file is already in use.\r\nSelect a new name or close the file in use "
                                         "by another application.");
    // A refused name costs two replies, the name and the "OK" for its box, and then the dialog
    // wants another name. The low drive only warns: "run1" is accepted after its box, and the
    // session opens.
    const Case cases[] = {
        // "busy" takes the dialog's default extension, the locked file's name, before it is checked.
        {"a file in use, then a free name", 100000, {"busy", "OK", "run1"}, {inUse}, "OpenFCSSession run1.SLV.FCS 3 0 0"},
        {"a file in use, then cancelled", 100000, {"busy", "OK", ""}, {inUse}, nullptr},
        {"a nearly full drive still closes the dialog", 120, {"run1", "OK"},
         {QStringLiteral("Warning: Selected drive has only 120 MB of free disk space left.")},
         "OpenFCSSession run1.SLV.FCS 3 0 0"},
        // A legal name of 248 bytes whose copy beside it would not be: refused before the run, not at its close.
        {"a name with no room for its copy, then a free name", 100000, {longName, "OK", "run1"},
         {QStringLiteral("The data set cannot be written: the name %1.SLV.FCS is too long: with the copy written "
                         "beside it, it passes the 255 bytes a file name may have.\r\nSelect another name or folder.")
              .arg(longName)},
         "OpenFCSSession run1.SLV.FCS 3 0 0"},
        {"a folder that is not there, then cancelled", 100000, {QStringLiteral("none/run1"), "OK", ""},
         {QStringLiteral("The data set cannot be written: the folder %1 does not exist.\r\nSelect another name or "
                         "folder.")
              .arg(dir.filePath(QStringLiteral("none")))},
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the new name is removed; the locked file has to stay for the next case.
        QFile::remove(dir.filePath(QStringLiteral("run1.SLV.FCS")));
        freeMB = c.freeMB;
        files = FakeFiles();
        texts.clear();
        replies = c.replies;
        std::vector<QString> titles;
        // Takes over from the fixture's handler for this case and is stricter. It also records the
        // titles, and a request without a reply is a failure, not a default answer.
        TScopedDialogHandler seen(
            [&](TDialogRunner::Request& request)
            {
                titles.push_back(request.title);
                if (replies.empty())
                {
                    // ADD_FAILURE does not leave the function, so the request is still answered,
                    // with 0, and the form can finish.
                    ADD_FAILURE() << "unanswered: " << request.text.toStdString();
                    texts << request.text;
                    return 0;
                }
                if (request.kind == TDialogRunner::Kind::Message)
                {
                    texts << request.text;
                    // A message uses up a reply whatever its caption, and is answered with 1, the
                    // first button.
                    replies.pop_front();
                    return 1;
                }
                const QString reply = replies.front();
                replies.pop_front();
                request.answer = reply.isEmpty() ? QString() : dir.filePath(reply);
                return reply.isEmpty() ? 0 : 1;
            });
        TADAQFormBase form;
        form.EngineHandle = 7;
        form.ActionNewSessionExecute();
        // The exact list in order: an unexpected box fails the case too.
        EXPECT_EQ(texts, c.shown);
        // Every box is the dialog's own, captioned with its title.
        for (const QString& title : titles)
            EXPECT_EQ(title, QStringLiteral("New Data Set Dialog"));
        EXPECT_EQ(form.SessionOpen, c.opened != nullptr);
        if (c.opened) {
            EXPECT_TRUE(Called(c.opened));
        }
        // The log entry must appear exactly when the drive is low: with 120 MB free it does, with
        // 100000 it does not. The drive is named by the root of the volume that holds the
        // temporary folder.
        EXPECT_EQ(Called("Log 4 Selected drive {" + QDir::toNativeSeparators(QStorageInfo(dir.path()).rootPath()).toStdString() +
                         "} has only 120 MB of free disk space left."),
                  c.freeMB < 500);
    }
}

TEST_F(DataFilesTest, TheCanCloseCheckRunsInTheDialogsAccept)
{
    // The operator's road: the dialog itself is given the names and accepted, refused once, then closed.
    Touch(QStringLiteral("busy.SLV.FCS"));
    const HeldLock held(dir.filePath(QStringLiteral("busy.SLV.FCS")));
    ASSERT_GE(held.fd, 0);
    QStringList boxes;
    // The dialog's result read after the first accept. It is still 0 when the check has refused
    // the name, since a successful accept would have set it to 1.
    std::vector<int> stillOpen;
    // The handler is entered again from within itself: accepting the locked name raises the
    // message box while the file dialog's request is still being answered. The box is recorded by
    // the first branch and the accept then returns.
    TScopedDialogHandler operatorRoad(
        [&](TDialogRunner::Request& request)
        {
            if (request.kind == TDialogRunner::Kind::Message)
            {
                boxes << request.text;
                return 1;
            }
            auto* dialog = qobject_cast<QFileDialog*>(request.dialog);
            if (!dialog)
                return 0;
            // The names are set and accepted on Qt's own widget dialog, so the test requires that
            // the native one is switched off.
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            dialog->setDirectory(dir.path());
            dialog->selectFile(dir.filePath(QStringLiteral("busy.SLV.FCS")));
            // accept is protected in QFileDialog but public in QDialog. Through the cast the call
            // compiles, and being virtual it still runs the dialog's own override.
            static_cast<QDialog*>(dialog)->accept(); // the dialog's OK button
            stillOpen.push_back(dialog->result());
            // The same dialog is given a second name without being opened again, which works only
            // because the refusal left it open.
            dialog->selectFile(dir.filePath(QStringLiteral("run1.SLV.FCS")));
            static_cast<QDialog*>(dialog)->accept(); // the dialog's OK button
            return dialog->result();
        });
    TADAQFormBase form;
    form.EngineHandle = 7;
    form.ActionNewSessionExecute();
    EXPECT_EQ(stillOpen, std::vector<int>{0});
    // Fatal, because the next check reads the first box.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("This file is already in use.\r\nSelect a new name or close the file in use by "
                                                 "another application.")));
    EXPECT_TRUE(form.SessionOpen);
    EXPECT_TRUE(Called("OpenFCSSession run1.SLV.FCS 3 0 0"));
}

TEST_F(DataFilesTest, AnApplyChangesOfTheFileBeingAcquiredIsLocked)
{
    TADAQFormBase form;
    form.EngineHandle = 7;
    form.SampleListBox->addItems({QStringLiteral("0001:A"), QStringLiteral("0002:B"), QStringLiteral("0003:C")});
    // Lets selectAll take all three lines, so the selection gives no reason to disable the button.
    form.SampleListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    form.SampleListBox->selectAll();
    struct Case
    {
        const char* what;
        bool session;
        bool lock;
        bool enabled;
    };
    // The button is disabled only when the session is open and the lock option is set. Without a
    // session the option has no effect, and without the option the session does not matter.
    const Case cases[] = {
        {"an analysis file", false, true, true},
        {"the acquisition file analysed", true, true, false},
        {"the acquisition file analysed, unlocked", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        form.AnalysisMode = true;
        form.AnalysisFileOpen = true;
        form.SessionOpen = c.session;
        form.LockSampleFieldsInSession = c.lock;
        // The flags are plain fields, so the button follows them only once this has run.
        form.UpdateControlStates();
        EXPECT_EQ(form.BtnApplyChanges->isEnabled(), c.enabled);
    }
}

TEST_F(DataFilesTest, AnOpenDialogRefusesOnlyAFileAnotherProgramLocks)
{
    Touch(QStringLiteral("kept.SLV.ZST"));
    // Read-only for everyone: a check that tried to open the file for writing and took a failure
    // for "in use" would wrongly refuse it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("kept.SLV.ZST"))).constData(), 0444), 0);
    Touch(QStringLiteral("busy.SLV.ZST"));
    const HeldLock held(dir.filePath(QStringLiteral("busy.SLV.ZST")));
    ASSERT_GE(held.fd, 0);
    struct Case
    {
        const char* what;
        std::deque<QString> replies;
        const char* chosen; // "" when cancelled
        bool warned;
    };
    // The refused name is followed by "OK" for its box and then by a new answer. The last case
    // shows that a refusal does not spoil the next choice.
    const Case cases[] = {
        {"a read-only file", {"kept.SLV.ZST"}, "kept.SLV.ZST", false},
        {"a locked file, then cancelled", {"busy.SLV.ZST", "OK", ""}, "", true},
        {"a locked file, then a read-only one", {"busy.SLV.ZST", "OK", "kept.SLV.ZST"}, "kept.SLV.ZST", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        texts.clear();
        replies = c.replies;
        TADAQFormBase form;
        form.EngineHandle = 7;
        const QString chosen = form.AskFile(false, QStringLiteral("Retrieve Instrument Settings Dialog"),
                                            form.SettingsFilter(), QStringLiteral("SLV.ZST"), true);
        // An empty chosen stands for a cancelled dialog, which must give an empty string and not
        // the path of the folder.
        EXPECT_EQ(chosen, *c.chosen ? dir.filePath(QLatin1String(c.chosen)) : QString());
        // Compared with the expected flag in both directions, so a warning about the locked file
        // in the read-only case would fail as well.
        EXPECT_EQ(texts.contains(dir.filePath(QStringLiteral("busy.SLV.ZST")) +
                                 QStringLiteral("\r\nThis file is already in use.\r\nSelect a new name or close the file "
                                                "in use by another application.")),
                  c.warned);
    }
}
