// ZarvoExcelUtil run as the user runs it, with a stand-in spreadsheet program that records what it was given.
// The test process adopts the detached stand-in (it is the subreaper of what it starts), so it waits for
// every program the utility started, and knows how many there were, without polling.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Each test forks and executes the real utility with a hand-built argument list and environment,
// then checks its exit status, its stderr and the files left behind. SetUp lays out a fresh
// temporary tree and the default overrides in env; a test adjusts env or adds files first, because
// run reads env when it is called. run returns only once the utility and the processes it left
// behind have ended, so a test can read the record and transfer files straight afterwards. Those
// files outlive a run, so a test that runs twice must allow for leftovers.
extern char** environ;

namespace
{
const QString kUtility = QStringLiteral(ZARVO_EXCEL_UTIL);
const QString kStandIn = QStringLiteral(ZARVO_SOURCE_DIR "/tests/excel_util/fake_spreadsheet.sh");
const QString kMarlo = QStringLiteral(ZARVO_SOURCE_DIR "/tests/excel_util/data/marlo25.csv");
// Marks a variable that must be absent from the child's environment. That differs from an empty
// string, which run passes on as "NAME=".
const QString kUnset = QStringLiteral("\x01unset");

struct Outcome
{
    // Stays -1 when the fork or the wait fails; 127 can mean that the child never got as far as
    // the utility.
    int exitCode = -1;
    QString err;
    int started =
        0; // programs the utility left behind that ran to a clean end (an exec that failed does not)
};

// A missing file reads as empty, so where that difference matters the tests check existence
// separately.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test carries on
// after a failure here. The file is closed on return, so its content is there for the next
// process.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

class ExcelUtilProgram : public ::testing::Test
{
protected:
    // Orphaned descendants are then handed to this process instead of init, which is what lets
    // waitpid(-1) in run see a detached program. The setting lasts for the life of the process, so
    // once per suite is enough.
    static void SetUpTestSuite() { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        root = base.filePath("root");
        tmp = base.filePath("tmp");
        record = base.filePath("args.txt");
        ASSERT_TRUE(QDir().mkpath(root + "/Templates"));
        ASSERT_TRUE(QDir().mkpath(tmp));
        // Only the template's name and existence matter here; the fake spreadsheet just has to be
        // given its path.
        writeFile(root + "/Templates/R21MRL.xls", "template");
        env = {{"ZARVO_ROOT", root},
               {"TMPDIR", tmp},
               {"ZARVO_SPREADSHEET_CMD", '"' + kStandIn + "\" \"" + record + '"'},
               {"ZARVO_EXCEL_UTIL_ANSWER", kUnset},
               {"QT_QPA_PLATFORM", "offscreen"},
               {"XDG_RUNTIME_DIR", base.filePath("runtime")}};
        ASSERT_TRUE(QDir().mkpath(base.filePath("runtime")));
        // Qt warns on stderr about a runtime folder open to others, and the tests compare stderr
        // exactly.
        QFile::setPermissions(base.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Follows tmp, not the TMPDIR in env, so a test that redirects TMPDIR must look in the other
    // folder itself.
    QString transfer() const { return tmp + "/ZarvoExcelXfer.txt"; }

    // The stand-in's arguments, in order.
    QStringList recordedArguments() const
    {
        const QByteArray data = readAll(record);
        QStringList arguments;
        for (const QByteArray& argument : data.split('\0'))
            arguments << QString::fromLocal8Bit(argument);
        // Arguments end in NUL, so the split leaves one empty piece too many: "a\0b\0" gives "a",
        // "b", "". A missing record splits into a single empty piece, so the result is then an
        // empty list.
        arguments.removeLast();
        return arguments;
    }

    Outcome run(const QStringList& arguments, const QString& workingFolder = QString()) const
    {
        // The stores own the bytes that argv and envp point into, so they must stay unchanged
        // until execve. Everything is built before the fork, leaving the child with little more
        // than system calls.
        std::vector<QByteArray> argStore{QFile::encodeName(kUtility)};
        for (const QString& argument : arguments)
            argStore.push_back(QFile::encodeName(argument));
        std::vector<QByteArray> envStore;
        for (char** e = environ; *e; ++e)
        {
            const QByteArray entry(*e);
            // An inherited entry is dropped when env names the same variable; with two entries for
            // one name, which one the utility reads would be left to chance. This also removes
            // variables marked kUnset, which the next loop does not add back.
            if (!env.contains(QString::fromLocal8Bit(entry.left(entry.indexOf('=')))))
                envStore.push_back(entry);
        }
        for (auto it = env.begin(); it != env.end(); ++it)
            if (it.value() != kUnset)
                envStore.push_back((it.key() + '=' + it.value()).toLocal8Bit());
        std::vector<char*> argv, envp;
        for (QByteArray& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const QByteArray errPath = QFile::encodeName(base.filePath("stderr.txt"));
        const QByteArray folder = QFile::encodeName(workingFolder.isEmpty() ? base.path() : workingFolder);

        Outcome result;
        const pid_t pid = fork();
        if (pid == 0)
        {
            // O_TRUNC gives each run an empty stderr file, so messages of an earlier run cannot
            // leak into this result.
            const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int null = ::open("/dev/null", O_RDWR);
            if (err < 0 || null < 0 || chdir(folder.constData()) != 0)
                _exit(127);
            dup2(null, 0);
            dup2(null, 1);
            dup2(err, 2);
            execve(argv[0], argv.data(), envp.data());
            // Reached only if execve failed. _exit skips the exit handlers and stdio buffers
            // copied from the test process, which would otherwise run or be flushed twice.
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid)
            return result;
        // A signal is reported as a shell does it: killed by signal 9 gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Whatever the utility started is ours now: wait for all of it.
        while (waitpid(-1, &status, 0) > 0)
            result.started += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        result.err = QString::fromLocal8Bit(readAll(QString::fromLocal8Bit(errPath)));
        return result;
    }

    QTemporaryDir base;
    QString root, tmp, record;
    // Overrides laid over the inherited environment; they win over a variable of the same name.
    QMap<QString, QString> env;
};
} // namespace

TEST_F(ExcelUtilProgram, HandsTheCsvToItsTemplate)
{
    // As a newcomer types it: from the source folder, with relative paths.
    env["ZARVO_SPREADSHEET_CMD"] = "tests/excel_util/fake_spreadsheet.sh " + record;
    const Outcome r =
        run({QStringLiteral("tests/excel_util/data/marlo25.csv")}, QStringLiteral(ZARVO_SOURCE_DIR));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_EQ(r.started, 1);
    EXPECT_EQ(recordedArguments(), QStringList{root + "/Templates/R21MRL.xls"});
    // The argument was relative, yet the transfer file must hold the full path, ended by a single
    // newline.
    const QByteArray expected = QFile::encodeName(kMarlo) + '\n';
    EXPECT_EQ(readAll(record + ".xfer").toStdString(), expected.toStdString());
    EXPECT_EQ(readAll(transfer()), expected);
}

TEST_F(ExcelUtilProgram, FailuresSayWhyAndLeaveNothing)
{
    writeFile(base.filePath("nameless.csv"), "Instrument Serial Number - 1\r\nVersion Number - 2.5\r\n");
    // Recognised as R26TRM, but SetUp creates only R21MRL.xls, so this fails on the missing
    // template and not on the name.
    writeFile(base.filePath("tramo.csv"),
              "Date - 05-MAR-2005\r\nSoftware Name - Tramo\r\nVersion Number - 2.6\r\n");
    // The file exists and is executable, so it gets past a check for a runnable program; the start
    // itself then fails because its interpreter is missing.
    writeFile(base.filePath("bad-interpreter"), "#!/nonexistent/interpreter\n");
    QFile::setPermissions(base.filePath("bad-interpreter"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The utility still starts with this PATH, since execve does no PATH search; only its own
    // lookup of a default program comes up empty.
    ASSERT_TRUE(QDir().mkpath(base.filePath("empty-bin")));
    // A folder already bearing the transfer file's name, so the file cannot be put there.
    ASSERT_TRUE(QDir().mkpath(base.filePath("taken/ZarvoExcelXfer.txt")));
    struct Case
    {
        const char* what;
        QStringList arguments;
        QMap<QString, QString> env;
        QString message;
    };
    const QString noSpreadsheet = QStringLiteral("no spreadsheet program found; set ZARVO_SPREADSHEET_CMD");
    const Case cases[] = {
        {"no software name",
         {base.filePath("nameless.csv")},
         {},
         "no known software name in " + base.filePath("nameless.csv")},
        {"template missing",
         {base.filePath("tramo.csv")},
         {},
         "template not found: " + root + "/Templates/R26TRM.xls"},
        {"CSV missing",
         {base.filePath("absent.csv")},
         {},
         "cannot read " + base.filePath("absent.csv") + ": no such file"},
        {"configured program missing",
         {kMarlo},
         {{"ZARVO_SPREADSHEET_CMD", base.filePath("absent-program") + " --calc"}},
         noSpreadsheet + " (\"" + base.filePath("absent-program") + "\" cannot be run)"},
        {"default program absent from the PATH",
         {kMarlo},
         {{"ZARVO_SPREADSHEET_CMD", kUnset}, {"PATH", base.filePath("empty-bin")}},
         noSpreadsheet},
        {"program fails to start",
         {kMarlo},
         {{"ZARVO_SPREADSHEET_CMD", base.filePath("bad-interpreter")}},
         "cannot start " + base.filePath("bad-interpreter") + ": execv: No such file or directory"},
        {"transfer folder missing",
         {kMarlo},
         {{"TMPDIR", base.filePath("absent-tmp")}},
         "cannot write the transfer file: the temporary folder " + base.filePath("absent-tmp") +
             " does not exist"},
        {"transfer name taken by a folder",
         {kMarlo},
         {{"TMPDIR", base.filePath("taken")}},
         "cannot write the transfer file " + base.filePath("taken") + "/ZarvoExcelXfer.txt: Is a directory"},
        {"two CSV files", {kMarlo, kMarlo}, {}, "one CSV file at most: ZarvoExcelUtil [file.csv]"},
    };
    const QMap<QString, QString> defaults = env;
    for (const Case& c : cases)
    {
        // Start from the defaults again, or one case's overrides would carry into the next; insert
        // replaces the keys that a case names.
        env = defaults;
        env.insert(c.env);
        const Outcome r = run(c.arguments);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_EQ(r.err.toStdString(), ("ZarvoExcelUtil: " + c.message + '\n').toStdString()) << c.what;
        EXPECT_EQ(r.started, 0) << c.what;
        EXPECT_FALSE(QFileInfo::exists(transfer())) << c.what;
        EXPECT_FALSE(QFileInfo::exists(base.filePath("absent-tmp/ZarvoExcelXfer.txt"))) << c.what;
        // No record means the fake spreadsheet never ran. Nothing is cleaned up between cases, so
        // a leftover also fails the cases after it.
        EXPECT_FALSE(QFileInfo::exists(record)) << c.what;
        // No half-written transfer file beside the name either.
        const auto entries = QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden;
        EXPECT_EQ(QDir(tmp).entryList(entries), QStringList()) << c.what;
        EXPECT_EQ(QDir(base.filePath("taken")).entryList(entries), QStringList{"ZarvoExcelXfer.txt"})
            << c.what;
    }
}

TEST_F(ExcelUtilProgram, APlantedLinkIsReplacedNeverFollowed)
{
    writeFile(base.filePath("victim.txt"), "keep\n");
    // An existing target would show an overwrite through the link; a dangling one would show a
    // file created through it.
    for (const QString& target : {base.filePath("victim.txt"), base.filePath("not-yet.txt")})
    {
        // The first pass leaves a regular file here, and QFile::link does not replace an existing
        // name.
        QFile::remove(transfer());
        QFile::remove(record);
        ASSERT_TRUE(QFile::link(target, transfer()));
        const Outcome r = run({kMarlo});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.started, 1);
        EXPECT_EQ(readAll(base.filePath("victim.txt")), "keep\n");
        EXPECT_FALSE(QFileInfo::exists(base.filePath("not-yet.txt")));
        const QFileInfo info(transfer());
        EXPECT_FALSE(info.isSymLink());
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(readAll(transfer()), QFile::encodeName(kMarlo) + '\n');
        EXPECT_EQ(readAll(record + ".xfer"), QFile::encodeName(kMarlo) + '\n');
    }
}

TEST_F(ExcelUtilProgram, LongPathsAndShellCharactersArriveVerbatim)
{
    // A template folder no shell may see, and a CSV path far beyond any fixed buffer.
    const QString oddRoot = base.filePath("r o'o\"t; $(touch x) `touch y` & ok");
    ASSERT_TRUE(QDir().mkpath(oddRoot + "/Templates"));
    writeFile(oddRoot + "/Templates/R21MRL.xls", "template");
    env["ZARVO_ROOT"] = oddRoot;

    QString csv = base.path();
    // Adds 201 characters at a time and stops with 50 to 250 to go, so the last name fits the
    // usual limit of 255. From a base of 30 characters, 19 rounds reach 3849, and the slash, 146
    // letters and ".csv" add the remaining 151.
    while (4000 - csv.size() > 250)
        csv += '/' + QString(200, u'd');
    ASSERT_TRUE(QDir().mkpath(csv));
    csv += '/' + QString(4000 - csv.size() - 5, u'c') + ".csv";
    ASSERT_EQ(csv.size(), 4000);
    writeFile(csv, readAll(kMarlo));

    const QString work = base.filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    const Outcome r = run({csv}, work);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.started, 1);
    EXPECT_EQ(recordedArguments(), QStringList{oddRoot + "/Templates/R21MRL.xls"});
    EXPECT_EQ(readAll(record + ".xfer"), QFile::encodeName(csv) + '\n');
    // The working folder began empty, so anything in it now came from this run.
    EXPECT_EQ(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(QFileInfo::exists(base.filePath("x")));
}

TEST_F(ExcelUtilProgram, TheDialogThroughItsSeam)
{
    // Cancelled: nothing written, nothing started.
    env["ZARVO_EXCEL_UTIL_ANSWER"] = QString();
    Outcome r = run({});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_EQ(r.started, 0);
    EXPECT_FALSE(QFileInfo::exists(transfer()));

    // A chosen file behaves as the argument.
    env["ZARVO_EXCEL_UTIL_ANSWER"] = kMarlo;
    r = run({});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_EQ(r.started, 1);
    EXPECT_EQ(recordedArguments(), QStringList{root + "/Templates/R21MRL.xls"});
    EXPECT_EQ(readAll(record + ".xfer"), QFile::encodeName(kMarlo) + '\n');

    // After the dialog a failure is also a message box.
    QFile::remove(transfer());
    QFile::remove(record);
    writeFile(base.filePath("nameless.csv"), "Instrument Serial Number - 1\r\n");
    env["ZARVO_EXCEL_UTIL_ANSWER"] = base.filePath("nameless.csv");
    r = run({});
    EXPECT_EQ(r.exitCode, 1);
    const QString message = "no known software name in " + base.filePath("nameless.csv");
    // The same text is expected twice, plain and as the message box; with the file given as an
    // argument only the first line appears.
    EXPECT_EQ(
        r.err.toStdString(),
        ("ZarvoExcelUtil: " + message + "\nZarvoExcelUtil: message box: " + message + '\n').toStdString());
    EXPECT_EQ(r.started, 0);
    EXPECT_FALSE(QFileInfo::exists(transfer()));
}
