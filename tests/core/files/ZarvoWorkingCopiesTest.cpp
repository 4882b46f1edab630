// The working copies a process left behind: what is offered, what a finish writes (whole data sets, whole
// rows), what goes without a question, and that a copy of a running process or one kept is not offered.
#include "files/ZarvoWorkingCopies.h"

#include "FcsTestFiles.h"
#include "support/TFileSizeLimit.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{
// No process has this id (it lies above the system's pid_max): its notes are of a process that ended.
constexpr qint64 kEndedProcess = 999999999;

struct WorkingCopiesTest : ::testing::Test
{
    QTemporaryDir root;
    QString samples;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toUtf8());
        samples = root.filePath(QStringLiteral("Samples"));
        ASSERT_TRUE(QDir().mkpath(samples));
    }
    void TearDown() override { qunsetenv("ZARVO_ROOT"); }

    QString Sample(const QString& name) const { return samples + QLatin1Char('/') + name; }

    // A note as the suite writes it: the target as it is now (its size and time, or that it is absent),
    // signed with the user's key; unsigned, as a hand could write it.
    static void Note(const QString& copy, qint64 pid, const QString& target, const QString& more = QString(),
                     bool sign = true)
    {
        const QFileInfo info(target);
        const QString state = info.exists() ? QStringLiteral("targetsize=%1\ntargettime=%2\n")
                                                  .arg(info.size())
                                                  .arg(info.lastModified().toMSecsSinceEpoch())
                                            : QStringLiteral("targetabsent=1\n");
        QFile note(copy + QStringLiteral(".owner"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        const QByteArray text =
            QStringLiteral("pid=%1\nstart=\ntarget=%2\n%3%4").arg(pid).arg(target, state, more).toUtf8();
        note.write(sign ? ZarvoWorkingCopies::SignedNote(text) : text);
    }
    static void Forged(const QString& copy, qint64 pid, const QString& target,
                       const QString& more = QString())
    {
        Note(copy, pid, target, more, false);
    }

    // A temporary file's line as the suite records it when it makes the file: its device, inode and birth
    // time with it (born: another birth time, as a later file that got the freed inode has).
    static QString Made(const QString& path, qint64 bornLater = 0)
    {
        struct statx info = {};
        EXPECT_EQ(::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                          STATX_INO | STATX_BTIME, &info),
                  0)
            << path.toStdString();
        const qulonglong born = (info.stx_mask & STATX_BTIME)
                                    ? qulonglong(info.stx_btime.tv_sec) * 1000000000ULL + info.stx_btime.tv_nsec
                                    : 0;
        return QStringLiteral("tempmade=%1:%2:%3:%4\n")
            .arg(qulonglong(makedev(info.stx_dev_major, info.stx_dev_minor)))
            .arg(qulonglong(info.stx_ino))
            .arg(born + qulonglong(bornLater))
            .arg(path);
    }

    // Two whole data sets of the suite's kind written for the data file target (as their $FIL names it, with
    // the engine's "\\"), and the start of a third that the process did not finish.
    static QByteArray TwoAndATornDataset(qint64& whole, const QString& target)
    {
        const QByteArray file = QString(target).replace(QLatin1Char('/'), QLatin1Char('\\')).toLatin1();
        auto dataset = [&file](const char* well) {
            FcsTestDataset ds = FloatDataset({"FSC-HLin", "TIME"}, 5,
                                             [](int event, int parameter) { return float(event * 10 + parameter); });
            ds.keywords.push_back({"$WELLID", well});
            ds.keywords.push_back({"$FIL", file});
            return ds;
        };
        const QByteArray chain = BuildFcsFile({dataset("A01"), dataset("A02")});
        whole = chain.size();
        return chain + BuildFcsFile({dataset("A03")}).left(300);
    }
};

// The tests' file builder's writer, its failure a test failure.
void Put(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteFile(path, bytes)) << path.toStdString();
}
} // namespace

TEST_F(WorkingCopiesTest, ASessionAndItsResultsFinishWithWholeDataSetsAndWholeRows)
{
    qint64 whole = 0;
    const QString copy = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
    const QString rows = Sample(QStringLiteral("Fennoxar1_GhIjKl.CSV"));
    const QByteArray chain = TwoAndATornDataset(whole, Sample(QStringLiteral("run1.PRO.FCS")));
    Put(copy, chain);
    // The third row cut short in its second cell, one cell short of its columns.
    Put(rows, "Sample Number,Sample ID,Events\r\n 1, A01, 100\r\n 2, A0");
    Note(copy, kEndedProcess, Sample(QStringLiteral("run1.PRO.FCS")));
    Note(rows, kEndedProcess, Sample(QStringLiteral("run1.PRO.CSV")), QStringLiteral("kind=csv\nsession=%1\n").arg(copy));

    const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].workingCopy, copy);
    EXPECT_EQ(left[0].samples, (QStringList{"A01", "A02"}));
    EXPECT_EQ(left[0].csvWorkingCopy, rows);
    const QString offer = ZarvoWorkingCopies::OfferText(left[0]);
    EXPECT_TRUE(offer.contains(QStringLiteral("holds 2 sample(s): A01, A02.")));
    EXPECT_TRUE(offer.contains(QStringLiteral("Its results (") + Sample(QStringLiteral("run1.PRO.CSV"))));

    QString error;
    ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0], &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(Sample(QStringLiteral("run1.PRO.FCS"))), chain.left(whole));
    EXPECT_EQ(ReadFile(Sample(QStringLiteral("run1.PRO.CSV"))),
              QByteArray("Sample Number,Sample ID,Events\r\n 1, A01, 100\r\n"));
    EXPECT_EQ(QDir(samples).entryList({QStringLiteral("Fennoxar*")}, QDir::Files), QStringList());
    EXPECT_TRUE(ZarvoWorkingCopies::FindLeft().isEmpty());
}

// A row is whole when it holds its columns, whatever ends it: the current core ends its result file with the
// last row and no line end (a finish kept every row but the last), the older writers with one. The file keeps
// its own form; only a row short of its columns is cut.
TEST_F(WorkingCopiesTest, AResultRowIsWholeWhenItHoldsItsColumns)
{
    // The current core's heading rows end with an empty cell, its rows with their last value.
    const QByteArray heading = ",,Plot 1,,\r\nSample Number,Sample ID,Events,Gated,\r\n";
    const struct
    {
        const char* what;
        QByteArray rows;
        QByteArray finished;
    } cases[] = {
        {"the core's last row, no line end", heading + " 1, A01, 100, 9\r\n 2, A02, 100, 7",
         heading + " 1, A01, 100, 9\r\n 2, A02, 100, 7"},
        {"its only row, held to the heading", heading + " 1, A01, 100, 9", heading + " 1, A01, 100, 9"},
        {"a shielded ID with a comma in it", heading + " 1, A01, 100, 9\r\n 2, \"a,b\", 100, 7",
         heading + " 1, A01, 100, 9\r\n 2, \"a,b\", 100, 7"},
        {"an older writer's line end", heading + " 1, A01, 100, 9\r\n", heading + " 1, A01, 100, 9\r\n"},
        {"a row cut in its cells", heading + " 1, A01, 100, 9\r\n 2, A02, 1", heading + " 1, A01, 100, 9\r\n"},
        {"a row cut inside its quotes", heading + " 1, A01, 100, 9\r\n 2, \"a,b, 100, 7",
         heading + " 1, A01, 100, 9\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString rows = Sample(QStringLiteral("Fennoxar2_MnOpQr.CSV"));
        const QString target = Sample(QStringLiteral("run5.PRO.CSV"));
        QFile::remove(target);
        Put(rows, c.rows);
        Note(rows, kEndedProcess, target, QStringLiteral("kind=csv\n"));
        const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
        ASSERT_EQ(left.size(), 1);
        QString error;
        ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0], &error)) << error.toStdString();
        EXPECT_EQ(ReadFile(target), c.finished);
        EXPECT_TRUE(ZarvoWorkingCopies::FindLeft().isEmpty());
    }
}

// A finish on a disk that fills part-way through the copy (files may grow only to 100 bytes short of the
// whole data sets) puts nothing in place: the file the session appended to stays as it was, the error is
// told, and the copy is offered again.
TEST_F(WorkingCopiesTest, AFinishThatCannotWriteEverythingKeepsTheTargetAndTheCopy)
{
    qint64 whole = 0;
    const QString copy = Sample(QStringLiteral("Fennoxar7_YzAbCd.PRO.FCS"));
    const QString target = Sample(QStringLiteral("run7.PRO.FCS"));
    Put(copy, TwoAndATornDataset(whole, target));
    Put(target, "earlier samples");
    Note(copy, kEndedProcess, target);
    const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(left.size(), 1);

    QString error;
    bool finished = true;
    {
        const TFileSizeLimit disk(rlim_t(whole - 100));
        ASSERT_TRUE(disk.isSet());
        finished = ZarvoWorkingCopies::Finish(left[0], &error);
    }
    EXPECT_FALSE(finished);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(target), QByteArray("earlier samples"));
    EXPECT_EQ(QDir(samples).entryList({QStringLiteral("run7*")}, QDir::Files),
              QStringList{QStringLiteral("run7.PRO.FCS")});
    const QList<ZarvoWorkingCopies::LeftCopy> again = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].workingCopy, copy);
    EXPECT_EQ(again[0].samples, (QStringList{"A01", "A02"}));
}

TEST_F(WorkingCopiesTest, AResultFileLeftWithoutItsSessionIsOfferedAlone)
{
    const QString rows = Sample(QStringLiteral("Fennoxar2_MnOpQr.CSV"));
    Put(rows, "Sample Number,Sample ID\r\n 1, A01\r\n");
    // Its session closed: the session's note is gone, the result file's names it still.
    Note(rows, kEndedProcess, Sample(QStringLiteral("run2.PRO.CSV")),
         QStringLiteral("kind=csv\nsession=%1\n").arg(Sample(QStringLiteral("Fennoxar2_closed.PRO.FCS"))));
    const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].workingCopy.isEmpty());
    EXPECT_TRUE(ZarvoWorkingCopies::OfferText(left[0]).startsWith(
        QStringLiteral("A session ended without closing its result file ") + Sample(QStringLiteral("run2.PRO.CSV"))));
    ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0]));
    EXPECT_EQ(ReadFile(Sample(QStringLiteral("run2.PRO.CSV"))), QByteArray("Sample Number,Sample ID\r\n 1, A01\r\n"));
    EXPECT_FALSE(QFile::exists(rows));
}

TEST_F(WorkingCopiesTest, WhatIsNotOfferedAndWhatStays)
{
    // A session that wrote no whole data set lost nothing: copy, result copy and notes go unasked, and the
    // file it appended to stays as it was.
    const QString empty = Sample(QStringLiteral("Fennoxar3_empty.PRO.FCS"));
    const QString emptyRows = Sample(QStringLiteral("Fennoxar3_empty.CSV"));
    Put(empty, "FCS3.0    ");
    Put(emptyRows, "Sample Number,Sample ID\r\n");
    Put(Sample(QStringLiteral("old.PRO.FCS")), "earlier samples");
    Note(empty, kEndedProcess, Sample(QStringLiteral("old.PRO.FCS")));
    Note(emptyRows, kEndedProcess, Sample(QStringLiteral("old.PRO.CSV")), QStringLiteral("kind=csv\nsession=%1\n").arg(empty));
    // A copy of a process that still runs is that process's.
    qint64 whole = 0;
    const QString running = Sample(QStringLiteral("Fennoxar4_running.PRO.FCS"));
    Put(running, TwoAndATornDataset(whole, Sample(QStringLiteral("live.PRO.FCS"))));
    Note(running, QCoreApplication::applicationPid(), Sample(QStringLiteral("live.PRO.FCS")));
    // A copy the user kept is not asked for again, and stays where it is.
    const QString kept = Sample(QStringLiteral("Fennoxar5_kept.PRO.FCS"));
    Put(kept, TwoAndATornDataset(whole, Sample(QStringLiteral("kept.PRO.FCS"))));
    Note(kept, kEndedProcess, Sample(QStringLiteral("kept.PRO.FCS")));

    QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].workingCopy, kept);
    ZarvoWorkingCopies::Keep(left[0]);
    EXPECT_TRUE(ZarvoWorkingCopies::FindLeft().isEmpty());
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_FALSE(QFile::exists(emptyRows));
    EXPECT_EQ(ReadFile(Sample(QStringLiteral("old.PRO.FCS"))), QByteArray("earlier samples"));
    EXPECT_FALSE(QFile::exists(Sample(QStringLiteral("old.PRO.CSV"))));
    EXPECT_TRUE(QFile::exists(running + QStringLiteral(".owner")));
}

TEST_F(WorkingCopiesTest, ADataFileWrittenInPlaceIsOfferedAndLeftWhereItIs)
{
    qint64 whole = 0;
    const QString data = root.filePath(QStringLiteral("elsewhere.MRL.FCS"));
    const QByteArray chain = TwoAndATornDataset(whole, data);
    Put(data, chain);
    ZarvoWorkingCopies::ClaimInPlace(data);
    const QString rows = Sample(QStringLiteral("Fennoxar6_StUvWx.CSV"));
    Put(rows, "Sample No, sample ID\r\n 1, A01\r\n");
    Note(rows, kEndedProcess, root.filePath(QStringLiteral("elsewhere.MRL.CSV")),
         QStringLiteral("kind=csv\nsession=%1\n").arg(data));
    // As if the process that wrote it had ended: its note rewritten with an ended process's id.
    const QStringList notes = QDir(samples).entryList({QStringLiteral("Fennoxar_inplace_*.owner")}, QDir::Files);
    ASSERT_EQ(notes.size(), 1);
    Put(Sample(notes[0]),
        ZarvoWorkingCopies::SignedNote(QStringLiteral("pid=%1\nstart=\ntarget=%2\nkind=inplace\n")
                                           .arg(kEndedProcess)
                                           .arg(data)
                                           .toUtf8()));
    const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].inPlace);
    EXPECT_EQ(left[0].samples, (QStringList{"A01", "A02"}));
    EXPECT_EQ(left[0].csvWorkingCopy, rows);
    EXPECT_TRUE(ZarvoWorkingCopies::OfferText(left[0]).contains(QStringLiteral("It holds 2 sample(s): A01, A02.")));
    ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0]));
    EXPECT_EQ(ReadFile(data), chain);
    EXPECT_EQ(ReadFile(root.filePath(QStringLiteral("elsewhere.MRL.CSV"))), QByteArray("Sample No, sample ID\r\n 1, A01\r\n"));
    EXPECT_EQ(QDir(samples).entryList({QStringLiteral("Fennoxar*")}, QDir::Files), QStringList());
}

// What a user keeps beside a data file is theirs, whatever its name: a finish, a kept copy and a plain start
// remove only the temporary files the notes recorded, and never a file by the shape of its name.
TEST_F(WorkingCopiesTest, TheUsersFilesBesideTheTargetsSurviveEveryAnswer)
{
    enum class Answer { Finish, Keep, Start };
    for (const Answer answer : {Answer::Finish, Answer::Keep, Answer::Start})
    {
        const QString target = Sample(QStringLiteral("run1.PRO.FCS"));
        const QString results = Sample(QStringLiteral("run1.PRO.CSV"));
        const QStringList users = {QStringLiteral("run1.PRO.FCS.backup"), QStringLiteral("run1.PRO.CSV.orig01"),
                                   QStringLiteral("run1.PRO.FCS.AbC123"), QStringLiteral("run1.PRO.FCS.bak"),
                                   QStringLiteral("run1.PRO.FCS.zarvo-part-mine01"),
                                   QStringLiteral("run1.PRO.CSV.zarvo-part-AbCdEf")};
        for (const QString& name : users)
            Put(Sample(name), name.toUtf8());
        // The temporary file a killed close left, as its note recorded it.
        const QString killed = Sample(QStringLiteral("run1.PRO.FCS.zarvo-part-Kd83Jq"));
        Put(killed, "half a copy");
        qint64 whole = 0;
        const QString copy = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
        const QString rows = Sample(QStringLiteral("Fennoxar1_GhIjKl.CSV"));
        Put(copy, answer == Answer::Start ? QByteArray("FCS3.0    ") : TwoAndATornDataset(whole, target));
        Put(rows, "Sample Number,Sample ID\r\n 1, A01\r\n");
        Note(copy, kEndedProcess, target, Made(killed));
        Note(rows, kEndedProcess, results, QStringLiteral("kind=csv\nsession=%1\n").arg(copy));

        const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
        if (answer == Answer::Start)
            EXPECT_TRUE(left.isEmpty());
        else
        {
            ASSERT_EQ(left.size(), 1);
            if (answer == Answer::Finish)
                ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0]));
            else
                ZarvoWorkingCopies::Keep(left[0]);
        }
        for (const QString& name : users)
            EXPECT_EQ(ReadFile(Sample(name)), name.toUtf8()) << name.toStdString() << " answer " << int(answer);
        EXPECT_FALSE(QFile::exists(killed)) << int(answer);
        QDir(samples).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(samples));
    }
}

// A data file written anew after the session ended (the same name acquired again) is kept: the finish
// writes the copy's samples under a name of its own, says so, and the result file goes with them.
TEST_F(WorkingCopiesTest, ATargetThatChangedSinceTheCrashIsKept)
{
    qint64 whole = 0;
    const QString target = Sample(QStringLiteral("run1.PRO.FCS"));
    const QString results = Sample(QStringLiteral("run1.PRO.CSV"));
    const QString copy = Sample(QStringLiteral("Fennoxar8_AbCdEf.PRO.FCS"));
    const QString rows = Sample(QStringLiteral("Fennoxar8_GhIjKl.CSV"));
    const QByteArray chain = TwoAndATornDataset(whole, target);
    Put(copy, chain);
    Put(rows, "Sample Number,Sample ID\r\n 1, A01\r\n 2, A02\r\n");
    Note(copy, kEndedProcess, target);
    Note(rows, kEndedProcess, results, QStringLiteral("kind=csv\nsession=%1\n").arg(copy));
    // After the crash the name was acquired anew: six data sets and their rows.
    Put(target, "six later data sets");
    Put(results, "Sample Number,Sample ID\r\n 1, B01\r\n");

    const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(left.size(), 1);
    ZarvoWorkingCopies::Finished written;
    QString error;
    ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0], &error, &written)) << error.toStdString();
    EXPECT_EQ(ReadFile(target), QByteArray("six later data sets"));
    EXPECT_EQ(ReadFile(results), QByteArray("Sample Number,Sample ID\r\n 1, B01\r\n"));
    EXPECT_EQ(written.target, Sample(QStringLiteral("run1 (recovered).PRO.FCS")));
    EXPECT_EQ(written.csvTarget, Sample(QStringLiteral("run1 (recovered).PRO.CSV")));
    EXPECT_EQ(ReadFile(written.target), chain.left(whole));
    EXPECT_EQ(ReadFile(written.csvTarget), QByteArray("Sample Number,Sample ID\r\n 1, A01\r\n 2, A02\r\n"));
    EXPECT_TRUE(written.told.contains(QStringLiteral("both files are kept"))) << written.told.toStdString();
    EXPECT_TRUE(written.told.contains(written.target)) << written.told.toStdString();

    // An unchanged target is written as before, with nothing more to tell.
    const QString second = Sample(QStringLiteral("Fennoxar9_AbCdEf.PRO.FCS"));
    Put(second, TwoAndATornDataset(whole, target));
    Note(second, kEndedProcess, target);
    const QList<ZarvoWorkingCopies::LeftCopy> again = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(again.size(), 1);
    ASSERT_TRUE(ZarvoWorkingCopies::Finish(again[0], &error, &written));
    EXPECT_EQ(written.target, target);
    EXPECT_TRUE(written.told.isEmpty());
    EXPECT_EQ(ReadFile(target), chain.left(whole));
}

// A finish that ended before its notes went (killed while its rows were written again) is offered again and
// writes the same files: the targets it placed are its own, not files changed since, whether it wrote the
// noted targets or names of their own. Its end removes the copies, the notes and nothing of the user's.
TEST_F(WorkingCopiesTest, AFinishEndedBeforeItsNotesWentIsFinishedIntoTheSameFiles)
{
    qint64 whole = 0;
    const QString target = Sample(QStringLiteral("run1.PRO.FCS"));
    const QString results = Sample(QStringLiteral("run1.PRO.CSV"));
    for (const bool changed : {false, true})
    {
        SCOPED_TRACE(changed ? "target changed after the crash" : "target as the session left it");
        QFile::remove(target);
        QFile::remove(results);
        const QString copy = Sample(QStringLiteral("Fennoxar8_AbCdEf.PRO.FCS"));
        const QString rows = Sample(QStringLiteral("Fennoxar8_GhIjKl.CSV"));
        const QByteArray chain = TwoAndATornDataset(whole, target);
        Put(copy, chain);
        Put(rows, "Sample Number,Sample ID\r\n 1, A01\r\n 2, A02");
        Note(copy, kEndedProcess, target);
        Note(rows, kEndedProcess, results, QStringLiteral("kind=csv\nsession=%1\n").arg(copy));
        if (changed)
            Put(target, "six later data sets");
        const QString expected = changed ? Sample(QStringLiteral("run1 (recovered).PRO.FCS")) : target;

        QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
        ASSERT_EQ(left.size(), 1);
        ZarvoWorkingCopies::Finished written;
        QString error;
        ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0], &error, &written, false)) << error.toStdString();
        EXPECT_EQ(written.target, expected);
        // The process ends here: the next start finds the same copy, and the same plan.
        left = ZarvoWorkingCopies::FindLeft();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0].samples, QStringList({QStringLiteral("A01"), QStringLiteral("A02")}));
        EXPECT_EQ(ZarvoWorkingCopies::OfferText(left[0]).contains(QStringLiteral("recovered)")), changed);
        ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0], &error, &written)) << error.toStdString();
        EXPECT_EQ(written.target, expected);
        EXPECT_EQ(ReadFile(written.target), chain.left(whole));
        EXPECT_EQ(ReadFile(written.csvTarget), QByteArray("Sample Number,Sample ID\r\n 1, A01\r\n 2, A02"));
        EXPECT_FALSE(QFileInfo::exists(Sample(QStringLiteral("run1 (recovered 2).PRO.FCS"))));
        if (changed)
            EXPECT_EQ(ReadFile(target), QByteArray("six later data sets"));
        EXPECT_TRUE(ZarvoWorkingCopies::FindLeft().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(rows + QStringLiteral(".owner")));
        QFile::remove(written.target);
        QFile::remove(written.csvTarget);
    }
}

// A note is outside input. Written by hand beside a real copy, it cannot steer a finish into another file,
// nor a removal: such a copy is not offered, and everything stays as it was.
TEST_F(WorkingCopiesTest, AHandWrittenNoteNamingAnotherFileChangesNothing)
{
    const QString other = root.filePath(QStringLiteral("thesis.txt"));
    const QString neighbour = other + QStringLiteral(".backup");
    struct Case
    {
        const char* what;
        bool results;
        QString target;
    };
    const QList<Case> cases = {
        {"a data file the copy does not name", false, other},
        {"a data file beside the real one", false, Sample(QStringLiteral("run2.PRO.FCS"))},
        {"a result file that is no result file", true, other},
        {"a result file in another folder than its session's", true, root.filePath(QStringLiteral("run1.PRO.CSV"))},
    };
    for (const Case& c : cases)
    {
        Put(other, "my own words");
        Put(neighbour, "my own words, earlier");
        Put(Sample(QStringLiteral("run2.PRO.FCS")), "another run");
        qint64 whole = 0;
        const QString copy = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
        const QString rows = Sample(QStringLiteral("Fennoxar1_GhIjKl.CSV"));
        Put(copy, TwoAndATornDataset(whole, Sample(QStringLiteral("run1.PRO.FCS"))));
        const QString forged = QStringLiteral("temp=%1\n").arg(neighbour);
        if (c.results)
        {
            Forged(copy, kEndedProcess, Sample(QStringLiteral("run1.PRO.FCS")));
            Put(rows, "Sample Number,Sample ID\r\n 1, A01\r\n");
            Forged(rows, kEndedProcess, c.target,
                   QStringLiteral("kind=csv\nsession=%1\n").arg(copy) + forged);
        }
        else
            Forged(copy, kEndedProcess, c.target, forged);
        const QStringList before = QDir(samples).entryList(QDir::Files);

        for (const ZarvoWorkingCopies::LeftCopy& left : ZarvoWorkingCopies::FindLeft())
        {
            EXPECT_NE(left.target, c.target) << c.what;
            EXPECT_NE(left.csvTarget, c.target) << c.what;
            ASSERT_TRUE(ZarvoWorkingCopies::Finish(left)) << c.what;
        }
        EXPECT_EQ(ReadFile(other), QByteArray("my own words")) << c.what;
        EXPECT_EQ(ReadFile(neighbour), QByteArray("my own words, earlier")) << c.what;
        EXPECT_EQ(ReadFile(Sample(QStringLiteral("run2.PRO.FCS"))), QByteArray("another run")) << c.what;
        if (!c.results)
        {
            EXPECT_EQ(QDir(samples).entryList(QDir::Files), before) << c.what;
        }
        QDir(samples).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(samples));
    }
}

// The temporary files a note names go only when the suite can still prove it made them: the very file it
// recorded (its device and inode), of its shape beside its own target, in the copy's folder. A bare line, a
// file of another shape, and a file beside a target outside the copy's folder all stay.
TEST_F(WorkingCopiesTest, OnlyATemporaryFileTheSuiteMadeIsRemoved)
{
    const QString target = Sample(QStringLiteral("run1.PRO.FCS"));
    const QString outside = root.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkpath(outside));
    struct Case
    {
        const char* what;
        QString file;
        bool proven;
        bool removed;
    };
    const QList<Case> cases = {
        {"the suite's own, proven", Sample(QStringLiteral("run1.PRO.FCS.zarvo-part-Kd83Jq")), true, true},
        {"of the shape, named by a bare line", Sample(QStringLiteral("run1.PRO.FCS.zarvo-part-qwerty")),
         false, false},
        {"proven, but of another shape", Sample(QStringLiteral("run1.PRO.FCS.backup")), true, false},
        {"proven, beside another file", Sample(QStringLiteral("run2.PRO.FCS.zarvo-part-Kd83Jq")), true,
         false},
        {"proven, outside the copy's folder", outside + QStringLiteral("/run1.PRO.FCS.zarvo-part-Kd83Jq"),
         true, false},
    };
    for (const Case& c : cases)
    {
        Put(c.file, "the user's");
        qint64 whole = 0;
        const QString copy = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
        Put(copy, TwoAndATornDataset(whole, target));
        Note(copy, kEndedProcess, target, c.proven ? Made(c.file) : QStringLiteral("temp=%1\n").arg(c.file));
        const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
        ASSERT_EQ(left.size(), 1) << c.what;
        ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0])) << c.what;
        EXPECT_EQ(QFile::exists(c.file), !c.removed) << c.what;
        // The same file made again under that name (another inode) is no longer the one recorded.
        if (c.removed)
        {
            Put(copy, TwoAndATornDataset(whole, target));
            Put(c.file, "made after");
            const QString recorded = Made(c.file);
            // Moved aside, the recorded file keeps its inode in use: the one made under its name has another.
            ASSERT_TRUE(QFile::rename(c.file, c.file + QStringLiteral(".moved")));
            Put(c.file, "the user's, made later");
            Note(copy, kEndedProcess, Sample(QStringLiteral("run1.PRO.FCS")), recorded);
            QFile::remove(target);
            const QList<ZarvoWorkingCopies::LeftCopy> again = ZarvoWorkingCopies::FindLeft();
            ASSERT_EQ(again.size(), 1) << c.what;
            ZarvoWorkingCopies::Keep(again[0]);
            EXPECT_EQ(ReadFile(c.file), QByteArray("the user's, made later")) << c.what;
            // A file that got the recorded inode after the suite's went is born later: no proof either.
            Put(copy, TwoAndATornDataset(whole, target));
            Note(copy, kEndedProcess, Sample(QStringLiteral("run1.PRO.FCS")), Made(c.file, 1));
            const QList<ZarvoWorkingCopies::LeftCopy> reused = ZarvoWorkingCopies::FindLeft();
            ASSERT_EQ(reused.size(), 1) << c.what;
            ZarvoWorkingCopies::Keep(reused[0]);
            EXPECT_EQ(ReadFile(c.file), QByteArray("the user's, made later")) << c.what;
            // A note of an earlier version names device and inode only: held to those.
            Put(copy, TwoAndATornDataset(whole, target));
            const QString full = Made(c.file);
            const QString older = full.section(QLatin1Char(':'), 0, 1) + QLatin1Char(':') + c.file + QLatin1Char('\n');
            Note(copy, kEndedProcess, Sample(QStringLiteral("run1.PRO.FCS")), older);
            const QList<ZarvoWorkingCopies::LeftCopy> earlier = ZarvoWorkingCopies::FindLeft();
            ASSERT_EQ(earlier.size(), 1) << c.what;
            ZarvoWorkingCopies::Keep(earlier[0]);
            EXPECT_FALSE(QFile::exists(c.file)) << c.what;
        }
        QDir(samples).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(samples));
    }
}

// A copy whose own data sets and note name a data file outside the samples folder (a crafted file, or a
// session's target in another folder) is finished into the copy's folder under that file's name, as the
// question says before: the file outside is never written.
TEST_F(WorkingCopiesTest, AFinishWritesOnlyIntoTheCopysFolder)
{
    const QString victim = root.filePath(QStringLiteral("victim/run1.PRO.FCS"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(victim).absolutePath()));
    Put(victim, "the user's own data file");
    qint64 whole = 0;
    const QString copy = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
    const QByteArray chain = TwoAndATornDataset(whole, victim);
    Put(copy, chain);
    Forged(copy, kEndedProcess, victim);
    for (int pass = 0; pass < 2; ++pass)
    {
        // The second time a file of that name is in the samples folder already: it is kept too.
        const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
        ASSERT_EQ(left.size(), 1);
        const QString lands = pass == 0 ? Sample(QStringLiteral("run1.PRO.FCS"))
                                        : Sample(QStringLiteral("run1 (recovered).PRO.FCS"));
        const QString offer = ZarvoWorkingCopies::OfferText(left[0]);
        EXPECT_TRUE(
            offer.contains(QStringLiteral("lies outside the folder of its working copy: its samples go to ") +
                           QDir::toNativeSeparators(lands)))
            << offer.toStdString();
        ZarvoWorkingCopies::Finished written;
        ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0], nullptr, &written));
        EXPECT_EQ(written.target, lands);
        EXPECT_EQ(ReadFile(lands), chain.left(whole));
        EXPECT_TRUE(written.told.contains(QDir::toNativeSeparators(lands))) << written.told.toStdString();
        EXPECT_EQ(ReadFile(victim), QByteArray("the user's own data file"));
        Put(copy, chain);
        Forged(copy, kEndedProcess, victim);
    }
    // The suite's own note, signed, finishes into its target wherever it lies.
    QFile::remove(victim);
    Note(copy, kEndedProcess, victim);
    const QList<ZarvoWorkingCopies::LeftCopy> own = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(own.size(), 1);
    ASSERT_TRUE(ZarvoWorkingCopies::Finish(own[0]));
    EXPECT_EQ(ReadFile(victim), chain.left(whole));
}

// The note of a data file written in place is named after the file's path: one that is not (a hand-made
// note speaking for a file it is not named after) offers nothing, finishes nothing and removes nothing.
TEST_F(WorkingCopiesTest, AnInPlaceNoteNotNamedAfterItsFileIsNotTaken)
{
    qint64 whole = 0;
    const QString data = root.filePath(QStringLiteral("victim/run1.MRL.FCS"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(data).absolutePath()));
    const QByteArray chain = TwoAndATornDataset(whole, data);
    Put(data, chain);
    const QString temporary = data + QStringLiteral(".zarvo-part-qwerty");
    Put(temporary, "the user's");
    const QString rows = Sample(QStringLiteral("Fennoxar6_StUvWx.CSV"));
    const QString results = root.filePath(QStringLiteral("victim/run1.MRL.CSV"));
    Put(results, "Sample No, sample ID\r\n 1, B07\r\n");
    Put(rows, "Sample No, sample ID\r\n 1, A01\r\n");
    Forged(rows, kEndedProcess, results, QStringLiteral("kind=csv\nsession=%1\n").arg(data));
    // Named after another path, and, next, named after this one but not signed.
    const QByteArray forged =
        (QStringLiteral("pid=%1\nstart=\ntarget=%2\nkind=inplace\n").arg(kEndedProcess).arg(data) +
         Made(temporary))
            .toUtf8();
    Put(Sample(QStringLiteral("Fennoxar_inplace_0123456789abcdef0123.owner")),
        ZarvoWorkingCopies::SignedNote(forged));
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(data).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    Put(Sample(QStringLiteral("Fennoxar_inplace_%1.owner").arg(QString::fromLatin1(digest))), forged);
    for (const ZarvoWorkingCopies::LeftCopy& left : ZarvoWorkingCopies::FindLeft())
    {
        EXPECT_FALSE(left.inPlace);
        EXPECT_NE(left.target, data);
        ZarvoWorkingCopies::Finish(left);
    }
    EXPECT_EQ(ReadFile(data), chain);
    EXPECT_EQ(ReadFile(temporary), QByteArray("the user's"));
    EXPECT_EQ(ReadFile(results), QByteArray("Sample No, sample ID\r\n 1, B07\r\n"));
}

// A copy noted as holding nothing of its own (an analysis file's copy, or one made as a session opened and
// before its acquisition's note) goes unasked at the next start; one whose note is not the suite's stays.
TEST_F(WorkingCopiesTest, ACopyThatHoldsNothingOfItsOwnGoesUnasked)
{
    const QString target = Sample(QStringLiteral("analysed.PRO.FCS"));
    qint64 whole = 0;
    const QByteArray chain = TwoAndATornDataset(whole, target);
    Put(target, chain);
    const QString copy = Sample(QStringLiteral("Fennoxar2_AbCdEf.PRO.FCS"));
    const QString forged = Sample(QStringLiteral("Fennoxar2_GhIjKl.PRO.FCS"));
    Put(copy, chain);
    Put(forged, chain);
    Note(copy, kEndedProcess, target, QStringLiteral("kind=copy\n"));
    Forged(forged, kEndedProcess, target, QStringLiteral("kind=copy\n"));
    EXPECT_TRUE(ZarvoWorkingCopies::FindLeft().isEmpty());
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".owner")));
    EXPECT_TRUE(QFile::exists(forged));
    EXPECT_EQ(ReadFile(target), chain);
}

// A close killed after it rebuilt the session (the data sets and the event log behind them) is finished
// from the rebuilt file, which the note recorded as it was made; one killed while it built is finished from
// the working copy, and its cut rebuilt file goes.
TEST_F(WorkingCopiesTest, AKilledClosesRebuiltFileIsFinishedFromWhenWhole)
{
    const QString target = Sample(QStringLiteral("run1.PRO.FCS"));
    const QByteArray file = QString(target).replace(QLatin1Char('/'), QLatin1Char('\\')).toLatin1();
    auto dataset = [&file](const char* well, const QByteArray& log) {
        FcsTestDataset ds = FloatDataset({"FSC-HLin", "TIME"}, 5,
                                         [](int event, int parameter) { return float(event * 10 + parameter); });
        ds.keywords.push_back({"$WELLID", well});
        ds.keywords.push_back({"$FIL", file});
        if (!log.isEmpty())
        {
            ds.keywords.push_back({"ZRV$BEGINLOG", log.left(10)});
            ds.keywords.push_back({"ZRV$ENDLOG", log.mid(10)});
        }
        return ds;
    };
    const QByteArray copied = BuildFcsFile({dataset("A01", {}), dataset("A02", {})});
    // The rebuilt file: the two data sets, the first pointing at the log block behind them.
    const QByteArray placeholder = "00000000000000000000";
    const qint64 size = BuildFcsFile({dataset("A01", placeholder), dataset("A02", {})}).size();
    const QByteArray log = "Session Closed by the technician\n";
    const QByteArray span = QByteArray::number(size).rightJustified(10, '0') +
                            QByteArray::number(size + log.size()).rightJustified(10, '0');
    const QByteArray rebuiltBytes = BuildFcsFile({dataset("A01", span), dataset("A02", {})}) + log;
    ASSERT_EQ(rebuiltBytes.size(), size + log.size());
    for (const bool wholeRebuilt : {true, false})
    {
        SCOPED_TRACE(wholeRebuilt);
        const QString copy = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
        const QString rebuilt = Sample(QStringLiteral("Fennoxar1_MnOpQr.PRO.FCS"));
        Put(copy, copied);
        Put(rebuilt, wholeRebuilt ? rebuiltBytes : rebuiltBytes.left(size / 2));
        Note(copy, kEndedProcess, target, Made(rebuilt).replace(QStringLiteral("tempmade="), QStringLiteral("rebuilt=")));
        const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0].rebuiltWhole, wholeRebuilt);
        ASSERT_TRUE(ZarvoWorkingCopies::Finish(left[0]));
        EXPECT_EQ(ReadFile(target), wholeRebuilt ? rebuiltBytes : copied);
        EXPECT_EQ(QDir(samples).entryList({QStringLiteral("Fennoxar*")}, QDir::Files), QStringList());
        QFile::remove(target);
    }
}

// A data set only begun (the opening keywords a kill at its beginning leaves: no parameters, no events) is no
// sample: the copy that holds nothing more, its empty result copy and their notes go unasked, and so does a
// data file written in place that the session made and got no whole data set into.
TEST_F(WorkingCopiesTest, ADataSetOnlyBegunIsNoSample)
{
    const QString target = Sample(QStringLiteral("run1.PRO.FCS"));
    auto begun = [](const QString& named) {
        const QByteArray file = QString(named).replace(QLatin1Char('/'), QLatin1Char('\\')).toUtf8();
        FcsTestDataset ds;
        ds.keywords = {{"ZRV$DATASETNAME", file}, {"$FIL", file}};
        return BuildFcsFile({ds});
    };
    const QString copy = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
    const QString rows = Sample(QStringLiteral("Fennoxar1_GhIjKl.CSV"));
    Put(copy, begun(target));
    Put(rows, QByteArray());
    Note(copy, kEndedProcess, target);
    Note(rows, kEndedProcess, Sample(QStringLiteral("run1.PRO.CSV")), QStringLiteral("kind=csv\nsession=%1\n").arg(copy));
    // A data file of its own folder written in place, new with its session.
    const QString inPlace = root.filePath(QStringLiteral("marlo1.MRL.FCS"));
    ZarvoWorkingCopies::ClaimInPlace(inPlace);
    const QStringList notes = QDir(samples).entryList({QStringLiteral("Fennoxar_inplace_*.owner")}, QDir::Files);
    ASSERT_EQ(notes.size(), 1);
    Put(Sample(notes[0]), ZarvoWorkingCopies::SignedNote(QStringLiteral("pid=%1\nstart=\ntarget=%2\ntargetabsent=1\nkind=inplace\n")
                                                             .arg(kEndedProcess)
                                                             .arg(inPlace)
                                                             .toUtf8()));
    Put(inPlace, begun(inPlace));
    EXPECT_TRUE(ZarvoWorkingCopies::FindLeft().isEmpty());
    EXPECT_EQ(QDir(samples).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(inPlace));
}

// A failed close keeps the session's samples in a file of its own and moves the session's note there: the
// result file's note follows, so that the next start offers the session and its rows as one, once.
TEST_F(WorkingCopiesTest, AResultFilesNoteFollowsItsSessionToTheFileThatKeptIt)
{
    qint64 whole = 0;
    const QString target = Sample(QStringLiteral("run1.PRO.FCS"));
    const QString first = Sample(QStringLiteral("Fennoxar1_AbCdEf.PRO.FCS"));
    const QString kept = Sample(QStringLiteral("Fennoxar2_MnOpQr.PRO.FCS"));
    const QString rows = Sample(QStringLiteral("Fennoxar1_GhIjKl.CSV"));
    Put(kept, TwoAndATornDataset(whole, target));
    Put(rows, "Sample Number,Sample ID\r\n 1, A01\r\n 2, A02\r\n");
    Note(kept, kEndedProcess, target);
    Note(rows, kEndedProcess, Sample(QStringLiteral("run1.PRO.CSV")), QStringLiteral("kind=csv\nsession=%1\n").arg(first));
    ZarvoWorkingCopies::MoveSession(first, kept);
    const QList<ZarvoWorkingCopies::LeftCopy> left = ZarvoWorkingCopies::FindLeft();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].workingCopy, kept);
    EXPECT_EQ(left[0].csvWorkingCopy, rows);
    EXPECT_TRUE(left[0].csvTrusted);
}
