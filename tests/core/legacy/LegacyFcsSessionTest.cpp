// The legacy FCS session and data-set writer, the result CSV file and the one text rule of the legacy
// writers, checked byte for byte and through the independent reader.
#include "legacy/engine/CZarvoRawDataFile.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyEventsFCS.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/files/ZarvoLegacyText.h"

#include "FcsTestFiles.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>

using namespace ZarvoLegacy;
namespace Dataset = ZarvoLegacyDataset;

namespace
{
// A file that cannot be opened reads as empty, just like an empty file, so the caller's byte
// comparison fails instead of the helper stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes one data set as the persistence engine does: HEADER and TEXT start, keywords, events of two
// float parameters, the previous data set linked to it.
int WriteDataset(CZarvoFCSSession& session, const std::string& id, int events = 3, bool fcs30 = true)
{
    // The code returned tells which step failed: 100 plus the session's own code for the
    // preparation, 200 for the link, 300 for the keywords, 400 for the data and 500 for the last
    // keyword block.
    CZarvoFCSFile* file = nullptr;
    if (const int r = session.PrepareToAppend(file))
        return 100 + r;
    // The session leaves the file at the place where the new data set belongs. This offset is
    // taken before anything is written, because Begin, AddKeywords and AddData all address the
    // data set by its start.
    const qint64 p = file->pos();
    Dataset::Begin(*file, p, fcs30, QFileInfo(file->fileName()).fileName().toStdString(), "Linux test");
    if (file->GetNumDatasets() >= 2)
    {
        // The new data set is already counted here, so its predecessor has the index count - 2.
        // The link is relative to the predecessor's own start: with data sets at 1000 and 5000,
        // $NEXTDATA becomes 4000.
        qint64 s = 0;
        file->GetDatasetOffset(file->GetNumDatasets() - 2, s);
        if (Dataset::SetNextData(*file, s, p - s) != 0)
            return 200;
    }
    // The keywords must agree with the data below: two 32-bit floats make 8 bytes an event, so
    // three events need 24 bytes. The serial number holds the delimiter '/' on purpose, so that
    // every sample also exercises the escaping.
    Dataset::Keywords keywords = {{"ZRV$SAMPLEID", id}, {"$CYTSN", "AB/12"}, {"$PAR", "2"},
                                  {"$TOT", std::to_string(events)}, {"$DATATYPE", "F"}, {"$MODE", "L"},
                                  {"$BYTEORD", "1,2,3,4"}, {"$P1N", "FS-P"}, {"$P1B", "32"}, {"$P1R", "4096"},
                                  {"$P1E", "0.0,0.0"}, {"$P2N", "TIME"}, {"$P2B", "32"}, {"$P2R", "4096"},
                                  {"$P2E", "0.0,0.0"}};
    if (Dataset::AddKeywords(*file, p, keywords) != 0)
        return 300;
    // Events follow one another with both parameters side by side; event 1 gives 1.5 and 2.0. The
    // floats are copied in the host's byte order, which fits the $BYTEORD above on a little-endian
    // host.
    QByteArray data;
    for (int e = 0; e < events; ++e)
        for (const float v : {float(e) + 0.5f, float(e) * 2.0f})
            data.append(reinterpret_cast<const char*>(&v), 4);
    if (Dataset::AddData(*file, p, data.constData(), data.size()) != 0)
        return 400;
    // A keyword block after the DATA moves the DATA behind it.
    return Dataset::AddKeywords(*file, p, {{"ZRV$ASSAYTYPE", "TRAMO"}}) == 0 ? 0 : 500;
}

QString Keyword(CZarvoFCSSession& session, int index, const char* keyword)
{
    // The result code is dropped, so a failed lookup shows up as a text that differs from the
    // expected one. Tests that care about the code call GetKeywordValue themselves.
    QString value;
    session.GetKeywordValue(index, QString::fromLatin1(keyword), value);
    return value;
}

// Gives each test a root and a temporary folder of its own through the environment. Both variables
// belong to the whole process, so TearDown has to put them back before the next test runs.
class LegacyFcsSessionTest : public ::testing::Test
{
protected:
    // The folder and whatever the test left in it go when the fixture is destroyed, which is after
    // TearDown.
    QTemporaryDir dir;
    QByteArray savedTmp;
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The working files go to a temporary folder of the test's own, so that each test sees what it leaves.
    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        savedTmp = qgetenv("TMPDIR");
        // TMPDIR merely names a folder and does not make it, so the folder has to exist before a
        // session puts its working file there.
        QDir().mkpath(Path("tmp"));
        qputenv("TMPDIR", Path("tmp").toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("ZARVO_ROOT");
        // An empty saved value stands for a variable that was not set, so it is removed again
        // rather than set to an empty text.
        if (savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot cannot slip past the
    // checks.
    QStringList TemporaryFiles() const { return QDir(Path("tmp")).entryList(QDir::Files | QDir::Hidden); }

    // A closed session of three samples.
    QString ThreeSamples(const std::string& log = "log line\r\n")
    {
        // The name is the same on each call, so a test that calls this repeatedly has to remove
        // the earlier file first. The checks are EXPECT and not ASSERT because a fatal check needs
        // a function that returns void.
        const QString path = Path("s.fcs");
        CZarvoFCSSession session;
        EXPECT_EQ(0, session.Open(path, 1));
        for (const char* id : {"A", "B", "C"})
            EXPECT_EQ(0, WriteDataset(session, id));
        EXPECT_EQ(0, session.Close(QString(), log));
        return path;
    }
};
} // namespace

TEST_F(LegacyFcsSessionTest, ANewDataSetsHeaderAndTextStartAreByteForByte)
{
    // Both versions run through the same checks, as they differ in the first ten bytes only: the
    // version text padded to ten characters.
    for (const bool fcs30 : {true, false})
    {
        CZarvoFile file;
        ASSERT_EQ(0, file.Open(Path("h.fcs"), ZarvoCreate));
        Dataset::Begin(file, 0, fcs30, "s.fcs", "Linux 6.1 x86_64");
        file.close();
        const QByteArray bytes = ReadAll(Path("h.fcs"));
        const std::string start = Dataset::TextStart("s.fcs", "Linux 6.1 x86_64");
        EXPECT_EQ(start, "/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/$NEXTDATA/         0/"
                         "$SYS/Linux 6.1 x86_64/ZRV$DataSetName/s.fcs/$FIL/s.fcs/");
        EXPECT_EQ(bytes.left(10), fcs30 ? QByteArray("FCS3.0    ") : QByteArray("FCS2.0    "));
        // The HEADER is ten bytes of version and six offsets of eight characters, right-justified:
        // 10 + 6 x 8 = 58, so TEXT starts at 58.
        EXPECT_EQ(bytes.mid(10, 8), QByteArray("      58"));
        // The end offset names the last byte of TEXT, not the one behind it: a start text of 100
        // bytes fills 58 to 157, which is 100 + 57.
        EXPECT_EQ(bytes.mid(18, 8), QByteArray::number(qint64(start.size()) + 57).rightJustified(8, ' '));
        // The four offsets of DATA and ANALYSIS are still 0 in a new data set. Comparing the whole
        // rest of the file also shows that nothing follows the start text.
        EXPECT_EQ(bytes.mid(26), QByteArray("       0       0       0       0") + QByteArray::fromStdString(start));
    }
}

TEST_F(LegacyFcsSessionTest, ThreeSamplesReadAlongNextDataWithTheirLogBlock)
{
    const std::string log = "28-Dec-2026 10:00:00  ACTION : Data File Created: s.fcs \r\n";
    const QString path = ThreeSamples(log);
    const QJsonObject read = RunFcsReader(path, {"--values"});
    // Without the reader the whole test is skipped, including the byte checks further down that
    // would not need it.
    if (read.isEmpty())
        GTEST_SKIP() << "no reader";
    ASSERT_TRUE(read["valid"].toBool()) << QJsonDocument(read["errors"].toArray()).toJson().toStdString();
    const QJsonArray datasets = read["datasets"].toArray();
    ASSERT_EQ(3, datasets.size());
    for (const auto& item : datasets)
    {
        const QJsonObject ds = item.toObject();
        EXPECT_TRUE(ds["data_length_ok"].toBool());
        EXPECT_EQ("AB/12", ds["keywords"].toObject()["$CYTSN"].toString());
        EXPECT_EQ("TRAMO", ds["keywords"].toObject()["ZRV$ASSAYTYPE"].toString());
        // Event 1, parameter 0: 1 + 0.5 = 1.5. Finding it also shows that the DATA survived being
        // moved by the keyword block added after it.
        EXPECT_EQ(1.5, ds["values"].toArray()[1].toArray()[0].toDouble());
    }
    const QByteArray bytes = ReadAll(path);
    // The log block's offsets within the first 104 bytes, the log behind the last data set.
    EXPECT_EQ(bytes.mid(58, 46), QByteArray("/ZRV$BEGINLOG/") + bytes.mid(72, 10) + "/ZRV$ENDLOG/" +
                                     bytes.mid(94, 10));
    // The two numbers are the ten-character fields checked above: 58 + 14 for the first name gives
    // 72, and 72 + 10 + 12 gives 94. The end lies one past the last byte of the log, unlike the
    // inclusive end in the HEADER, so end - begin is its length and end equals the file's size.
    const qint64 begin = bytes.mid(72, 10).trimmed().toLongLong();
    const qint64 end = bytes.mid(94, 10).trimmed().toLongLong();
    EXPECT_EQ(bytes.size(), end);
    EXPECT_EQ(QByteArray::fromStdString(log), bytes.mid(begin, end - begin));
    // In the file the slash within a value is doubled; the reader above and the session below both
    // give it back as a single one.
    EXPECT_TRUE(bytes.contains("$CYTSN/AB//12/"));

    CZarvoFCSSession session;
    ASSERT_EQ(0, session.Open(path, 0));
    EXPECT_EQ(3, session.GetNumDatasets());
    EXPECT_EQ("B", Keyword(session, 1, "ZRV$SAMPLEID"));
    EXPECT_EQ("AB/12", Keyword(session, 2, "$CYTSN"));
}

TEST_F(LegacyFcsSessionTest, AppendingToAClosedSessionKeepsOneLogBlock)
{
    const QString path = ThreeSamples("first\r\n");
    CZarvoFCSSession session;
    ASSERT_EQ(0, session.Open(path, 3));
    EXPECT_EQ(0, WriteDataset(session, "D"));
    // The log is handed over whole, with the line that is already in the file, not just the new
    // line. A second log block would make the count below 2.
    ASSERT_EQ(0, session.Close(QString(), "first\r\nsecond\r\n"));
    const QByteArray bytes = ReadAll(path);
    EXPECT_EQ(1, bytes.count("ZRV$BEGINLOG"));
    EXPECT_TRUE(bytes.endsWith("ZRV$SAMPLEID/D/") == false);
    EXPECT_TRUE(bytes.endsWith("first\r\nsecond\r\n"));
    ASSERT_EQ(0, session.Open(path, 0));
    EXPECT_EQ(4, session.GetNumDatasets());
    EXPECT_EQ("D", Keyword(session, 3, "ZRV$SAMPLEID"));
}

TEST_F(LegacyFcsSessionTest, TheLastOfTwoUpdatesIsReadAndKept)
{
    const QString path = ThreeSamples();
    CZarvoFCSSession session;
    ASSERT_EQ(0, session.Open(path, 2));
    // Opening for changes is not yet a change; the flag turns true after the updates below.
    EXPECT_FALSE(session.GetModifiedFlag());
    for (const char* id : {"C1", "C2"})
    {
        CZarvoFCSFile* file = nullptr;
        // The same index is prepared twice, so two new versions of the third sample are written.
        // Index 2 has to lead to the later one, and the number of data sets must not grow because
        // of it.
        ASSERT_EQ(0, session.PrepareToUpdate(2, file));
        const qint64 p = file->pos();
        Dataset::Begin(*file, p, true, "s.fcs", "x");
        ASSERT_EQ(0, Dataset::AddKeywords(*file, p, {{"ZRV$SAMPLEID", id}}));
    }
    EXPECT_TRUE(session.GetModifiedFlag());
    EXPECT_EQ("C2", Keyword(session, 2, "ZRV$SAMPLEID"));
    // A neighbour that was not updated is still read with its old text while the changed version
    // of sample 2 is in use.
    EXPECT_EQ("B", Keyword(session, 1, "ZRV$SAMPLEID"));
    // A sample appended in mode 2 goes into the working file and follows the others.
    EXPECT_EQ(0, WriteDataset(session, "E"));
    // The name is taken while the session is open, because it is needed after Close to check that
    // the file is gone.
    const QString working = session.GetWorkingFileName();
    EXPECT_TRUE(QFileInfo(working).fileName().startsWith("FCSTemp_"));
    // An empty target name writes the changes back to the file that was opened, as the reading
    // below from the same path shows.
    ASSERT_EQ(0, session.Close(QString(), "log\r\n"));
    EXPECT_FALSE(QFile::exists(working));

    ASSERT_EQ(0, session.Open(path, 0));
    // Three samples and one appended make four: the two updates replaced the third sample in its
    // place and the new one follows it.
    ASSERT_EQ(4, session.GetNumDatasets());
    EXPECT_EQ("A", Keyword(session, 0, "ZRV$SAMPLEID"));
    EXPECT_EQ("C2", Keyword(session, 2, "ZRV$SAMPLEID"));
    EXPECT_EQ("E", Keyword(session, 3, "ZRV$SAMPLEID"));
    const QJsonObject read = RunFcsReader(path);
    // Here a missing reader drops just this one check, since the session itself has already read
    // the result back.
    if (!read.isEmpty()) {
        EXPECT_TRUE(read["valid"].toBool());
    }
}

TEST_F(LegacyFcsSessionTest, ModeAndRangeEdges)
{
    const QString path = ThreeSamples();
    CZarvoFCSSession session;
    CZarvoFCSFile* file = nullptr;
    // The codes to tell apart: 1 for an operation that the state or the mode forbids, 6 for an
    // index out of range, 3 for a keyword that is not there. Here no file is open yet.
    EXPECT_EQ(1, session.PrepareToRead(0, file));
    EXPECT_EQ(0, session.GetNumDatasets());
    EXPECT_EQ(1, session.Open(path, 4));
    ASSERT_EQ(0, session.Open(path, 0));
    // Mode 0 is for reading: an update and an append are refused with 1, although the index 0
    // itself exists.
    EXPECT_EQ(1, session.PrepareToUpdate(0, file));
    EXPECT_EQ(1, session.PrepareToAppend(file));
    // Three samples have the indices 0 to 2, so 3 is the first one past the end and -1 the first
    // before the start.
    EXPECT_EQ(6, session.ExportFCS20(3, Path("x.fcs")));
    EXPECT_EQ(6, session.ExportFCS20(-1, Path("x.fcs")));
    // The text starts non-empty to show that a lookup without a hit clears it rather than leaving
    // the caller's old value.
    QString value = "untouched";
    EXPECT_EQ(3, session.GetKeywordValue(0, "ZRV$NOSUCH", value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(6, session.GetKeywordValue(5, "$PAR", value));
    QString name;
    ASSERT_EQ(0, session.GetFileName(name));
    EXPECT_EQ("s.fcs", name);
    EXPECT_EQ(0, session.Close(QString(), "ignored"));
    ASSERT_EQ(0, session.Open(path, 2));
    // In mode 2 an index past the end is answered with 1 by the update, not with the 6 that
    // reading and exporting give.
    EXPECT_EQ(1, session.PrepareToUpdate(3, file));
}

TEST_F(LegacyFcsSessionTest, AFailedCloseLeavesTheFileAsItWasAndKeepsTheWorkingCopy)
{
    const QString path = ThreeSamples();
    const QByteArray before = ReadAll(path);
    QString working;
    {
        CZarvoFCSSession session;
        ASSERT_EQ(0, session.Open(path, 2));
        CZarvoFCSFile* file = nullptr;
        ASSERT_EQ(0, session.PrepareToUpdate(0, file));
        Dataset::Begin(*file, file->pos(), true, "s.fcs", "x");
        // The name has to be taken before the failing Close. The folder of the target does not
        // exist, so the result cannot be written there.
        working = session.GetWorkingFileName();
        EXPECT_EQ(1, session.Close(Path("no/such/folder/t.fcs"), "log"));
    }
    // Checked after the session's destructor has run, so neither the failed Close nor the clean-up
    // may have touched the original or removed the working file.
    EXPECT_EQ(before, ReadAll(path));
    EXPECT_TRUE(QFile::exists(working));
    QFile::remove(working);
}

// Whatever way a session of changes ends, the temporary folder keeps its working file only when a close
// failed with changes in it (an update, or a sample appended in mode 2), for the user.
TEST_F(LegacyFcsSessionTest, OnlyAFailedCloseWithChangesLeavesItsWorkingFile)
{
    const QString path = ThreeSamples();
    enum class Change
    {
        None,
        Update,
        Append
    };
    enum class End
    {
        Close,
        FailedClose,
        Destroyed,
        Reopened
    };
    // The last field tells whether the working file must still be there at the end. It is true
    // just where changes meet a failed close; the same failure without changes leaves nothing.
    const struct
    {
        Change change;
        End end;
        bool kept;
    } cases[] = {
        {Change::None, End::FailedClose, false},   {Change::Update, End::FailedClose, true},
        {Change::Append, End::FailedClose, true},  {Change::Update, End::Close, false},
        {Change::Update, End::Destroyed, false},   {Change::Update, End::Reopened, false},
        {Change::None, End::Close, false},
    };
    for (const auto& c : cases)
    {
        // The trace gives both enumerators as numbers: "1 3" is an update whose session was
        // reopened.
        SCOPED_TRACE(testing::Message() << int(c.change) << " " << int(c.end));
        // Declared outside the block, because the folder is checked after the session's destructor
        // and the expected name is needed then.
        QString working;
        {
            CZarvoFCSSession session;
            ASSERT_EQ(0, session.Open(path, 2));
            // Opened, the session has made nothing yet: a kill now leaves the temporary folder empty.
            ASSERT_EQ(TemporaryFiles(), QStringList{});
            CZarvoFCSFile* file = nullptr;
            if (c.change == Change::Update)
            {
                ASSERT_EQ(0, session.PrepareToUpdate(0, file));
                Dataset::Begin(*file, file->pos(), true, "s.fcs", "x");
            }
            else if (c.change == Change::Append)
            {
                ASSERT_EQ(0, WriteDataset(session, "D"));
            }
            working = session.GetWorkingFileName();
            // The working file appears with the first change and not before: no change, no file;
            // one update or one append, exactly one file.
            ASSERT_EQ(TemporaryFiles(), c.change == Change::None ? QStringList{} : QStringList{QFileInfo(working).fileName()});
            // End::Destroyed has no branch of its own: leaving the block without Close is that
            // case.
            if (c.end == End::Close)
                EXPECT_EQ(0, session.Close(Path("out.fcs"), "log"));
            else if (c.end == End::FailedClose)
                EXPECT_EQ(1, session.Close(Path("no/such/folder/t.fcs"), "log"));
            else if (c.end == End::Reopened) {
                // Opening again without a Close gives up the changes made so far, and their
                // working file has to go with them.
                ASSERT_EQ(0, session.Open(path, 0));
            }
        }
        EXPECT_EQ(TemporaryFiles(), c.kept ? QStringList{QFileInfo(working).fileName()} : QStringList{});
        // A file kept on purpose would break the next case, which expects an empty temporary
        // folder right after Open.
        QFile::remove(working);
        QFile::remove(Path("out.fcs"));
    }
}

TEST_F(LegacyFcsSessionTest, TheClosedFileIsProtectedOnlyForARoleWithBothAttributes)
{
    struct Case
    {
        const char* role;
        const char* value;
        unsigned permission;
        bool protectedFile;
    };
    // Protection needs the two lowest bits together: 3 and 7 have both, 1 and 2 just one of them.
    // A further bit, as in 7, changes nothing, and without a role the file stays writable.
    const Case cases[] = {{nullptr, nullptr, 0, false},
                          {"Operator.txt", "User", 3, true},
                          {"Operator.txt", "User", 1, false},
                          {"Supervisor.txt", "Supervisor", 2, false},
                          {"Administrator.txt", "Administrator", 7, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.role ? c.role : "no role");
        // The role and its permission are kept on disk, so both are cleared before each case;
        // otherwise the role of the case before would still count.
        QDir(dir.filePath("AccessRights")).removeRecursively();
        QDir().mkpath(dir.filePath("AccessRights"));
        QFile::remove(dir.filePath("config/machine.ini"));
        if (c.role)
        {
            // The role is given by the marker file's name, while its permission is stored under a
            // value name that may differ: "Operator.txt" goes with "User".
            QFile marker(dir.filePath(QStringLiteral("AccessRights/") + c.role));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
            store.beginGroup("SOFTWARE/Zarvo/Fennoxar/AccessRights");
            store.setValue(c.value, c.permission);
            store.endGroup();
            // The settings must have reached the file before the session closes, since they are
            // looked up from there and not from this object.
            store.sync();
        }
        // The case before may have left the file protected, so the protection is lifted before the
        // file is removed and written anew.
        ZarvoSystem::SetReadOnly(Path("s.fcs"), false);
        QFile::remove(Path("s.fcs"));
        const QString path = ThreeSamples();
        EXPECT_EQ(c.protectedFile, CZarvoFile::IsReadOnly(path));
        ZarvoSystem::SetReadOnly(path, false);
    }
}

TEST(LegacyText, OutsideTextsBecomeSafeCells)
{
    // Commas become semicolons and line breaks vanish, so a text stays in its cell; a leading =,
    // +, - or @ gets an apostrophe, so a spreadsheet does not take it for a formula. In "\n=1" the
    // line break has to go first, or the = would not be seen as leading. Inside a text, as in
    // "a=b", the sign stays.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},  {"a,b", "a;b"},   {"x\r\ny", "xy"},  {"=SUM(A1)", "'=SUM(A1)"},
        {"+1", "'+1"},       {"-2", "'-2"},    {"@me", "'@me"},   {"a=b", "a=b"},
        {"\n=1", "'=1"},     {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(out, ZarvoLegacyText::CleanCell(in)) << in;
    EXPECT_EQ("AB//12", ZarvoLegacyText::EscapeFcs("AB/12"));
    EXPECT_EQ("AB/12", ZarvoLegacyText::UnescapeFcs("AB//12"));
    std::tm time{};
    // std::tm counts months from 0 and years from 1900: 2 is March and 126 is 2026.
    time.tm_mday = 7;
    time.tm_mon = 2;
    time.tm_year = 126;
    EXPECT_EQ("07-MAR-2026", ZarvoLegacyText::UpperDate(time));
    // The micro sign takes two bytes in UTF-8 and has to become the single byte B5.
    EXPECT_EQ(QByteArray("Cells/\xB5L"), ZarvoLegacyText::CodePage(QString::fromUtf8("Cells/µL")));
}

TEST(LegacyText, NumbersAreWrittenInTheCLocaleWhateverTheHosts)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied, because the pointer that setlocale gave may no longer hold after the
    // next call.
    const std::string saved = previous ? previous : "C";
    // With a decimal point in the locale the check would pass whatever Format does, so the test
    // needs a locale with a comma.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ("0.099500", ZarvoLegacyText::Format("%f", 0.0995));
    // The locale belongs to the whole process and is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LegacyCsvFile, OpensInModes1And2Only)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    CZarvoCSVFile file;
    EXPECT_EQ(1, file.Open(path, 2)); // missing
    for (const int mode : {0, 3, -1})
    {
        EXPECT_EQ(6, file.Open(path, mode));
        EXPECT_FALSE(file.isOpen());
    }
    ASSERT_EQ(0, file.Open(path, 1));
    // The row has 5 bytes. The header is refused because the file is no longer empty, and the
    // length of 5 after reopening shows that nothing was added.
    ZarvoLegacyText::Append(file, "row\r\n");
    EXPECT_FALSE(ZarvoLegacyText::WriteHeaderIfEmpty(file, "header\r\n"));
    file.close();
    ASSERT_EQ(0, file.Open(path, 2));
    EXPECT_EQ(5, file.GetLength());
    file.close();
    // Mode 1 starts the file anew, so the length falls from 5 to 0 and the header is written this
    // time; mode 2 kept the row.
    ASSERT_EQ(0, file.Open(path, 1));
    EXPECT_EQ(0, file.GetLength());
    EXPECT_TRUE(ZarvoLegacyText::WriteHeaderIfEmpty(file, "header\r\n"));
}

TEST(LegacyCsvFile, TheColumnTables)
{
    int headings = 0;
    for (int i = 0; i < CZarvoCSVFile::kColumns; ++i)
    {
        // A heading stands at the first column of its group and the others give an empty text, so
        // the sum counts the groups; a column name, by contrast, is never empty.
        headings += *CZarvoCSVFile::GroupHeading(i) != 0;
        EXPECT_NE(0, *CZarvoCSVFile::ColumnName(i)) << i;
    }
    EXPECT_EQ(35, headings);
    const char* total[] = {"Count",    "% of All Events", "Cells/mL",   "x - Mean", "x - Median",
                           "x - %CV", "y - Mean",        "y - Median", "y - %CV"};
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(total[i], CZarvoCSVFile::ColumnName(18 + i));
    const std::pair<int, const char*> spots[] = {
        {230, "User Full Name"}, {209, "Cells/\xB5L"}, {216, "PM1"}, {108, "X1"}, {111, "Y2"}, {112, "Type"}};
    for (const auto& [column, name] : spots)
        EXPECT_STREQ(name, CZarvoCSVFile::ColumnName(column)) << column;
    const std::pair<int, const char*> groups[] = {{9, "RectRegion Position (Plot 1)"},
                                                  {67, "QuadStat Marker Position (Plot 2)"},
                                                  {98, "Rectangular Region (Plot 2)"},
                                                  {186, "Histogram - Marker 3 Region (Plot 3)"},
                                                  {205, "RectRegion Position (Plot 3)"},
                                                  {219, "Compensation"}};
    for (const auto& [column, heading] : groups)
        EXPECT_STREQ(heading, CZarvoCSVFile::GroupHeading(column)) << column;
    const std::string rows = CZarvoCSVFile::HeaderRows();
    const size_t first = rows.find("\r\n");
    EXPECT_EQ(",", rows.substr(first - 1, 1));
    // The last cell ends in a comma as well, so the commas count the columns: 231 for the indices
    // 0 to 230.
    EXPECT_EQ(231, std::count(rows.begin(), rows.begin() + long(first), ','));
}

TEST(LegacyRawDataFile, PartsOfAnEarlierRunAreNeverOverwritten)
{
    QTemporaryDir dir;
    const std::string base = dir.filePath("Run").toStdString();
    {
        QFile earlier(dir.filePath("Run_1.RAW"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("old");
    }
    CZarvoRawDataFile writer;
    writer.SetFileName(base + ".fcs");
    // The extension is replaced by a number and .RAW; _1 is taken by the earlier run, so the first
    // free number is 2.
    EXPECT_EQ(base + "_2.RAW", writer.PartFileName());
    const short samples[2] = {1, -1};
    EXPECT_TRUE(writer.Write(samples, 2));
    // This moves on to the next name without making the file: the part is created by a write, and
    // none follows, so Run_3.RAW must not exist.
    writer.NextFile();
    EXPECT_EQ(base + "_3.RAW", writer.PartFileName());
    writer.Close();
    EXPECT_EQ(QByteArray("old"), ReadAll(dir.filePath("Run_1.RAW")));
    // Samples are stored as 16 bits, low byte first: 1 is 01 00 and -1 is ff ff. The length is
    // given because the zero byte would otherwise end the literal.
    EXPECT_EQ(QByteArray("\x01\x00\xff\xff", 4), ReadAll(dir.filePath("Run_2.RAW")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Run_3.RAW")));
}

// Sessions of three samples with bytes changed at seeded places: every operation answers a code; nothing
// crashes, hangs or asks for memory the file cannot back (a ZARVO_SANITIZE build checks the last).
TEST_F(LegacyFcsSessionTest, MutatedSessionsGiveCodesOnly)
{
    const QString path = ThreeSamples("log\r\n");
    const QByteArray good = ReadAll(path);
    // The fixed seed repeats the same changes from run to run, so a failing round can be run
    // again.
    std::mt19937 random(93);
    std::uniform_int_distribution<int> byte(0, 255);
    const char* const keywords[] = {"$PAR", "$TOT", "ZRV$SAMPLEID", "$NEXTDATA", "$CYTSN"};
    for (int round = 0; round < 200; ++round)
    {
        QByteArray bad = good;
        std::uniform_int_distribution<qsizetype> at(0, bad.size() - 1);
        const int changes = 1 + round % 8;
        for (int i = 0; i < changes; ++i)
        {
            // Every third round keeps to the first 300 bytes, where the HEADER, the log block's
            // offsets and the first keywords lie; changes there bend the way to everything else.
            const qsizetype where = round % 3 == 0 ? at(random) % 300 : at(random);
            // Odd rounds put in any byte; even rounds take digits, blanks and slashes, which leave
            // offsets and keywords readable but wrong and so get deeper into the reading.
            bad[where] = round % 2 ? char(byte(random)) : "0123456789 /"[byte(random) % 12];
        }
        if (round % 11 == 0)
            bad.truncate(at(random));
        const QString mutated = Path("m.fcs");
        ZarvoSystem::SetReadOnly(mutated, false);
        QFile::remove(mutated);
        QFile::remove(Path("out.fcs"));
        {
            QFile out(mutated);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bad);
        }
        for (const int mode : {0, 2})
        {
            CZarvoFCSSession session;
            if (session.Open(mutated, mode) != 0)
                continue;
            // Goes one index past the end on purpose; that one must be answered with a code as
            // well.
            for (int index = 0; index < session.GetNumDatasets() + 1; ++index)
            {
                for (const char* keyword : keywords)
                {
                    QString value;
                    const int r = session.GetKeywordValue(index, keyword, value);
                    EXPECT_TRUE(r == 0 || r == 1 || r == 3 || r == 6) << r;
                }
                CZarvoFCSFile* file = nullptr;
                if (session.PrepareToRead(index, file) == 0)
                {
                    CZarvoEventRepository repository;
                    repository.Create(2);
                    ReadEventsFCS(repository, *file);
                    // The samples were written with three events each, so a changed count or size
                    // must not yield more. The code of the reading itself is not checked, because
                    // a damaged data set may give any.
                    EXPECT_LE(repository.GetNumEvents(), 3);
                }
            }
            if (mode == 2)
            {
                CZarvoFCSFile* file = nullptr;
                const bool changed = session.PrepareToUpdate(0, file) == 0;
                if (changed)
                    Dataset::Begin(*file, file->pos(), true, "m.fcs", "x");
                const QString working = session.GetWorkingFileName();
                const bool closed = session.Close(Path("out.fcs"), "log\r\n") == 0;
                // The same rule as for intact files: the working file stays exactly when there was
                // a change and the close failed. A damaged file may refuse the update, and then
                // nothing may be left.
                EXPECT_EQ(QFile::exists(working), changed && !closed);
                QFile::remove(working);
            }
        }
    }
}
