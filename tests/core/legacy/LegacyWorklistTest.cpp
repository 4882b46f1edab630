// The legacy worklist read from files of the core library's writer and of the older writers (the
// independent writer of tests/tools/worklist_reader.py), its range checks, the position names and the tray.
#include "legacy/worklist/CZarvoTray.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>
#include <string>

using namespace ZarvoLegacy;

namespace
{
// Checks the legacy worklist reader and its tray against files made by two outside programs, which
// the helpers run through the shell into one shared temporary directory. A test either reads such
// a file directly or loads its bytes, patches or cuts them, writes them back under another name
// and reads that. CreateFromFile answers 0 for a file it takes and 1 for one it refuses, and the
// getters then show what was kept. The parameterised suites cover the file versions and the limits
// of single fields, and the plain tests cover text length, failed reads, defaults and the tray's
// positions.
QTemporaryDir& Dir()
{
    // Created on first use and shared by all tests of the process; QTemporaryDir removes the
    // directory with its files when the static is destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

std::string PathOf(const QString& name)
{
    return Dir().filePath(name).toStdString();
}

// The core's own writer: wells A01 to A03, the plate's last well and tube 3 marked.
std::string CoreFile(int version, int format, const char* assay)
{
    // The parameters are part of the name, so files of different cases do not overwrite each
    // other.
    const std::string path = PathOf(QStringLiteral("core-%1-%2-%3.zwl").arg(version).arg(format).arg(assay));
    // The argument order is the writer's PATH VERSION FORMAT ASSAY. Without a fifth argument "run"
    // it also marks the last well and tube 3, which the tests count on.
    const std::string command = std::string(ZARVO_CORE_WORKLIST_WRITER) + " '" + path + "' " +
                                std::to_string(version) + " " + std::to_string(format) + " '" + assay + "'";
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void. After a failed command the path still goes back and the caller's read reports the
    // rest.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// The older writers' version 3 and 4 files: wells A1 and B3 and tube 2 marked.
std::string OldFile(int version, int assayCode, int clustering)
{
    // Version, assay code and clustering tell the files apart; a code of -1 simply gives a name
    // with two hyphens in a row.
    const std::string path =
        PathOf(QStringLiteral("old-%1-%2-%3.zwl").arg(version).arg(assayCode).arg(clustering));
    const std::string command = std::string("/usr/bin/python3 ") + ZARVO_WORKLIST_TOOL + " write-old " +
                                std::to_string(version) + " '" + path + "' " + std::to_string(assayCode) + " " +
                                std::to_string(clustering);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// Reads the whole file, so that a test can patch single fields or cut the content before writing
// it back with Write.
QByteArray Bytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Truncate matters because tests reuse names such as "cut.zwl": without it the tail of a longer
// earlier file could remain. The QFile closes on return, so the bytes are on disk before the
// caller reads the path.
std::string Write(const QByteArray& bytes, const QString& name)
{
    const std::string path = PathOf(name);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Overwrites four bytes in place, in the little-endian order of the files, and leaves the length
// alone. The caller must keep offset + 4 within the array. The non-const data() detaches first, so
// other QByteArray copies sharing the content stay unchanged.
void PutInt(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

std::string IdOf(const CZarvoSampleContainer& c)
{
    std::string id;
    c.GetSampleID(id);
    return id;
}

struct Position
{
    int row;
    int column;
};

Position Adjust(const CZarvoWorklist& w)
{
    // Zeroed first, so a getter that wrote nothing would show as row 0, column 0 and not as a
    // random value.
    Position p{};
    w.GetAdjustSettingsWellName(p.row, p.column);
    return p;
}
Position Backflush(const CZarvoWorklist& w)
{
    // The wash positions are expected in row 0, which an unwritten result would show too, so the
    // column is what proves that the getter answered.
    Position p{};
    w.GetBackflushWell(p.row, p.column);
    return p;
}
Position QuickClean(const CZarvoWorklist& w)
{
    Position p{};
    w.GetQuickCleanWell(p.row, p.column);
    return p;
}

// Offsets of the older writers' files (group name "Old group", 9 characters).
constexpr int kOrderAt = 12;
// The group length stands at 16 and its 9 characters at 20 to 28; two more bytes follow, which
// puts this field at 31. This offset and the later ones hold only while the group name keeps its 9
// characters.
constexpr int kWashTimeAt = 31;
constexpr int kMixTimeAt = 39;
constexpr int kMixSpeedAt = 43;
constexpr int kMaxTimeAt = 47;
constexpr int kQuickCleanAt = 71;
constexpr int kFormatAtVersion4 = 83;
// 83 + 20 = 103: the row of the first well record, with its column four bytes further on at 107.
constexpr int kFirstRecordAtVersion4 = kFormatAtVersion4 + 20;
} // namespace

// One file of the core's writer: what is passed to the writer, and in assayRead the name the
// legacy reader must report, which can differ from the one written.
struct CoreCase
{
    int version;
    int format;
    const char* assay;
    const char* assayRead;
};

class LegacyWorklistCoreFiles : public ::testing::TestWithParam<CoreCase>
{
};

TEST_P(LegacyWorklistCoreFiles, ReadsWhatTheCoreWrote)
{
    const CoreCase& c = GetParam();
    const std::string path = CoreFile(c.version, c.format, c.assay);
    CZarvoWorklist w;
    ASSERT_EQ(w.CreateFromFile(path), 0);
    EXPECT_EQ(w.GetWorklistFileName(), path);
    EXPECT_EQ(w.GetAssayName(), c.assayRead);
    int version = 0;
    w.GetDocVersion(version);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(w.GetAcquisitionOrder(), CZarvoWorklist::ZarvoByColumn);
    EXPECT_EQ(w.GetSampleGroupName(), "Group 7");
    EXPECT_TRUE(w.GetCapillaryWashState());
    EXPECT_FALSE(w.GetMixerWashState());
    EXPECT_EQ(w.GetCapillaryWashTime(), 3);
    EXPECT_TRUE(w.GetMixerState());
    EXPECT_EQ(w.GetMixTime(), 4);
    EXPECT_EQ(w.GetMixSpeed(), 2);
    EXPECT_EQ(w.GetMaxAllowedTimeAfterMix(), 120);
    EXPECT_EQ(w.GetQuickCleanFrequency(), 24);
    EXPECT_EQ(w.GetTubeCount(), 10);

    CZarvoTray* tray = nullptr;
    w.GetTray(tray);
    ASSERT_NE(tray, nullptr);
    // Format 1 is the plate of 384 wells, 16 by 24; the other format used here is the one of 96, 8
    // by 12.
    const int rows = c.format == 1 ? 16 : 8;
    const int columns = c.format == 1 ? 24 : 12;
    ASSERT_EQ(tray->GetNumRows(), rows);
    ASSERT_EQ(tray->GetNumColumns(), columns);
    ASSERT_EQ(tray->GetNumTubes(), 10);
    int marked = 0;
    for (int r = 1; r <= rows; ++r)
        for (int col = 1; col <= columns; ++col)
        {
            CZarvoWell* well = nullptr;
            // Fatal, because the next line dereferences the well. It also proves that each place
            // of the grid has a well.
            ASSERT_EQ(tray->GetWell(r, col, well), 0);
            marked += well->GetAcquisitionState() ? 1 : 0;
        }
    // A01 to A03 and the last well. The marked tube is not part of the grid and does not count.
    EXPECT_EQ(marked, 4);
    for (int col = 1; col <= 3; ++col)
    {
        CZarvoWell* well = nullptr;
        tray->GetWell(1, col, well);
        EXPECT_TRUE(well->GetAcquisitionState());
        EXPECT_EQ(IdOf(*well), "S" + std::to_string(col));
        // The writer counts from 0 and stores 1000 + c, while the columns here count from 1:
        // column 1 has 1000 events and column 3 has 1002.
        EXPECT_EQ(well->GetEventsToAcquire(), 999 + col);
        EXPECT_EQ(well->GetTimeToAcquire(), 30);
        // Only the writer's second well, c == 1, gets two replicates, so a shift by one column
        // would show here.
        EXPECT_EQ(well->GetNumReplicates(), col == 2 ? 2 : 1);
        EXPECT_FLOAT_EQ(well->GetDilutionFactor(), 2.0f);
        EXPECT_FLOAT_EQ(well->GetOriginalVolume(), 0.5f);
    }
    CZarvoWell* last = nullptr;
    // The writer marked row 15, column 23 or row 7, column 11 counted from 0, which is 16, 24 or
    // 8, 12 here. Its values differ from those of A01 to A03, so a record put in the wrong place
    // is noticed.
    tray->GetWell(rows, columns, last);
    EXPECT_EQ(IdOf(*last), "Last");
    EXPECT_EQ(last->GetEventsToAcquire(), 42);
    EXPECT_TRUE(last->GetAutoSaveFCS20Flag());
    CZarvoTube* tube = nullptr;
    // The writer addresses tubes by row -1 and a column from 0, so its column 2 is tube 3 here.
    ASSERT_EQ(tray->GetTube(3, tube), 0);
    EXPECT_TRUE(tube->GetAcquisitionState());
    EXPECT_EQ(IdOf(*tube), "Tube 3");
    EXPECT_EQ(tube->GetNumReplicates(), 3);
    ASSERT_EQ(tray->GetTube(4, tube), 0);
    EXPECT_FALSE(tube->GetAcquisitionState());
    // The tray has 10 tubes, so 11 is the first number refused.
    EXPECT_EQ(tray->GetTube(11, tube), 1);

    // The first block above version 4, the wash positions above 5.
    EXPECT_EQ(w.GetOperationAfterClog(), 2);
    EXPECT_EQ(Adjust(w).row, 3);
    EXPECT_EQ(Adjust(w).column, 7);
    float threshold = 0.0f;
    w.GetClogThreshold(threshold);
    // The writer sets W2, T08 and 2.5 for every version, but a version 5 file reads back as 11, 14
    // and 1.0, the first two being the columns of a new worklist. Version 5 is the last on that
    // side and 6 the first on the other.
    if (c.version > 5)
    {
        EXPECT_EQ(Backflush(w).row, 0);
        EXPECT_EQ(Backflush(w).column, 12); // "W2"
        EXPECT_EQ(QuickClean(w).row, 0);
        EXPECT_EQ(QuickClean(w).column, 8); // "T08"
        EXPECT_FLOAT_EQ(threshold, 2.5f);
    }
    else
    {
        EXPECT_EQ(Backflush(w).column, 11);
        EXPECT_EQ(QuickClean(w).column, 14);
        EXPECT_FLOAT_EQ(threshold, 1.0f);
    }
}

// Versions 5 and 6 stand on both sides of the wash position limit, and both plate formats occur.
// Brastel is the one name that comes back as another, Vossmar.
INSTANTIATE_TEST_SUITE_P(Versions, LegacyWorklistCoreFiles,
                         ::testing::Values(CoreCase{5, 0, "Ferrowin", "Ferrowin"},
                                           CoreCase{6, 1, "Marlo", "Marlo"},
                                           CoreCase{7, 0, "Halbrin4", "Halbrin4"},
                                           CoreCase{8, 0, "Brastel", "Vossmar"},
                                           CoreCase{11, 1, "SolvanePlus", "SolvanePlus"}));

// One file of the older writers. The assay is stored as a code there, and rcs is expected true
// only for version 4 with clustering 1: version 3 with 1 and version 4 with 2 both give false.
struct OldCase
{
    int version;
    int assayCode;
    int clustering;
    const char* assay;
    bool rcs;
};

class LegacyWorklistOldFiles : public ::testing::TestWithParam<OldCase>
{
};

TEST_P(LegacyWorklistOldFiles, ReadsTheOlderWritersFiles)
{
    const OldCase& c = GetParam();
    CZarvoWorklist w;
    ASSERT_EQ(w.CreateFromFile(OldFile(c.version, c.assayCode, c.clustering)), 0);
    EXPECT_EQ(w.GetAssayName(), c.assay);
    EXPECT_EQ(w.IsRCSEnable(), c.rcs);
    // The mixer wash clears the capillary wash.
    EXPECT_TRUE(w.GetMixerWashState());
    EXPECT_FALSE(w.GetCapillaryWashState());
    EXPECT_EQ(w.GetQuickCleanFrequency(), 48);
    CZarvoTray* tray = nullptr;
    w.GetTray(tray);
    ASSERT_NE(tray, nullptr);
    CZarvoWell* well = nullptr;
    // B3 is row 2, column 3, counted from 1.
    ASSERT_EQ(tray->GetWell(2, 3, well), 0);
    EXPECT_TRUE(well->GetAcquisitionState());
    EXPECT_EQ(IdOf(*well), "Old B3");
    EXPECT_EQ(well->GetEventsToAcquire(), 77);
    EXPECT_FLOAT_EQ(well->GetDilutionFactor(), 3.5f);
    tray->GetWell(1, 1, well);
    EXPECT_EQ(well->GetNumReplicates(), 2);
    // A2 lies next to the marked A1 and must stay unmarked, which shows that the marks are not
    // spread or shifted.
    tray->GetWell(1, 2, well);
    EXPECT_FALSE(well->GetAcquisitionState());
    CZarvoTube* tube = nullptr;
    ASSERT_EQ(tray->GetTube(2, tube), 0);
    EXPECT_EQ(IdOf(*tube), "Tube two");
    EXPECT_FLOAT_EQ(tube->GetOriginalVolume(), 0.25f);
    if (c.version == 3)
    {
        // Version 3 keeps what it carries before the plate.
        EXPECT_EQ(w.GetSettingsFileName(), "old.zst");
        EXPECT_EQ(w.GetOperationAfterClog(), 2);
        EXPECT_EQ(Adjust(w).row, 3);
        EXPECT_EQ(Adjust(w).column, 3);
    }
    else
    {
        // For version 4 the settings name is empty and the adjust position is row 1, column 1, as
        // in a new worklist.
        EXPECT_EQ(w.GetSettingsFileName(), "");
        EXPECT_EQ(w.GetOperationAfterClog(), 3); // 0 read as stored
        EXPECT_EQ(Adjust(w).row, 1);
        EXPECT_EQ(Adjust(w).column, 1);
    }
    EXPECT_EQ(Backflush(w).column, 11);
    EXPECT_EQ(QuickClean(w).column, 14);
}

INSTANTIATE_TEST_SUITE_P(Versions, LegacyWorklistOldFiles,
                         ::testing::Values(OldCase{3, 0, 1, "Ferrowin", false}, OldCase{4, 0, 1, "Ferrowin", true},
                                           OldCase{4, 0, 2, "Ferrowin", false}, OldCase{4, 13, 0, "Vossmar", false},
                                           OldCase{4, 15, 0, "SolvanePlus", false},
                                           OldCase{4, 16, 0, "Solvane", false},
                                           OldCase{3, -1, 0, "Solvane", false}));

// One patched field: its name for the failure message, the byte offset, the value put there and
// the result expected of CreateFromFile.
struct RangeCase
{
    const char* field;
    int offset;
    qint32 value;
    int result;
};

class LegacyWorklistRanges : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(LegacyWorklistRanges, RefusesValuesOutsideTheirRange)
{
    const RangeCase& c = GetParam();
    // Starts from a good version 4 file and changes one integer, so a refusal can only come from
    // that field.
    QByteArray bytes = Bytes(OldFile(4, 0, 0));
    PutInt(bytes, c.offset, c.value);
    CZarvoWorklist w;
    EXPECT_EQ(w.CreateFromFile(Write(bytes, QStringLiteral("range.zwl"))), c.result) << c.field << " " << c.value;
}

// Where a limit is tested from both sides, the last value taken stands beside the first refused,
// such as wash time 9 and 10. The group length 1 << 30 is positive but far beyond the file's end,
// and -1 is negative.
INSTANTIATE_TEST_SUITE_P(
    Limits, LegacyWorklistRanges,
    ::testing::Values(RangeCase{"order", kOrderAt, 1, 0}, RangeCase{"order", kOrderAt, 2, 1},
                      RangeCase{"order", kOrderAt, -1, 1}, RangeCase{"wash time", kWashTimeAt, 9, 0},
                      RangeCase{"wash time", kWashTimeAt, 10, 1}, RangeCase{"wash time", kWashTimeAt, -1, 1},
                      RangeCase{"mix time", kMixTimeAt, 0, 0}, RangeCase{"mix time", kMixTimeAt, 9, 0},
                      RangeCase{"mix time", kMixTimeAt, 10, 1}, RangeCase{"mix speed", kMixSpeedAt, 5, 0},
                      RangeCase{"mix speed", kMixSpeedAt, 6, 1}, RangeCase{"mix speed", kMixSpeedAt, -1, 1},
                      RangeCase{"format", kFormatAtVersion4, 2, 1}, RangeCase{"format", kFormatAtVersion4, -1, 1},
                      // A well record naming another place than its own.
                      RangeCase{"first row", kFirstRecordAtVersion4, 2, 1},
                      RangeCase{"first column", kFirstRecordAtVersion4 + 4, 5, 1},
                      // A text longer than the bytes left.
                      RangeCase{"group length", 16, 1 << 30, 1}, RangeCase{"group length", 16, -1, 1}));

// The frequencies 12, 24, 48 and 96 are kept and others become 0 without the file being refused:
// 30 and -12 both read as 0. The stored maximum of 7 is ignored and 120 reported.
TEST(LegacyWorklist, KeepsFixedMaximumAndNormalisesTheQuickCleanFrequency)
{
    struct
    {
        qint32 frequency;
        int read;
    } cases[] = {{12, 12}, {24, 24}, {48, 48}, {96, 96}, {30, 0}, {0, 0}, {-12, 0}};
    for (const auto& c : cases)
    {
        QByteArray bytes = Bytes(OldFile(4, 0, 0));
        PutInt(bytes, kQuickCleanAt, c.frequency);
        PutInt(bytes, kMaxTimeAt, 7);
        CZarvoWorklist w;
        ASSERT_EQ(w.CreateFromFile(Write(bytes, QStringLiteral("frequency.zwl"))), 0);
        EXPECT_EQ(w.GetQuickCleanFrequency(), c.read) << c.frequency;
        EXPECT_EQ(w.GetMaxAllowedTimeAfterMix(), 120);
    }
}

TEST(LegacyWorklist, RefusesTextsBeyondFourKilobytes)
{
    const QByteArray good = Bytes(OldFile(4, 0, 0));
    for (int length : {4096, 4097})
    {
        // The first 16 bytes end just before the group length, so a new length and text can be put
        // in there.
        QByteArray bytes = good.left(16);
        QByteArray count(4, '\0');
        PutInt(count, 0, length);
        // Skips the old length and name, 16 + 4 + 9 = 29, and appends the rest unchanged. Only the
        // text's length then decides: 4096 is taken and 4097 refused, although all its bytes are
        // present.
        bytes += count + QByteArray(length, 'g') + good.mid(16 + 4 + 9);
        CZarvoWorklist w;
        EXPECT_EQ(w.CreateFromFile(Write(bytes, QStringLiteral("long.zwl"))), length > 4096 ? 1 : 0) << length;
        if (length == 4096)
        {
            EXPECT_EQ(w.GetSampleGroupName().size(), 4096u);
        }
    }
}

// A file cut anywhere, or a missing one, leaves the worklist read before exactly as it was.
TEST(LegacyWorklist, AFileThatFailsChangesNothing)
{
    CZarvoWorklist w;
    const std::string goodPath = CoreFile(6, 0, "Marlo");
    ASSERT_EQ(w.CreateFromFile(goodPath), 0);
    CZarvoTray* before = nullptr;
    w.GetTray(before);

    const QByteArray old = Bytes(OldFile(3, 5, 0));
    // Every cut short of the record of the last wash position fails.
    const int needed = old.size() - 4 - int(std::string("Ferrowin 1.0").size());
    // Starts with an empty file and goes on in steps of 7 bytes, so the cuts fall inside fields as
    // well as between them.
    for (int cut = 0; cut < needed; cut += 7)
    {
        ASSERT_EQ(w.CreateFromFile(Write(old.left(cut), QStringLiteral("cut.zwl"))), 1) << cut;
    }
    EXPECT_EQ(w.CreateFromFile(PathOf(QStringLiteral("missing.zwl"))), 1);
    CZarvoTray* after = nullptr;
    w.GetTray(after);
    // Compares pointers, not contents: a failed read must neither replace nor rebuild the tray,
    // since callers may still hold the old one.
    EXPECT_EQ(after, before);
    EXPECT_EQ(w.GetWorklistFileName(), goodPath);
    EXPECT_EQ(w.GetAssayName(), "Marlo");
    EXPECT_EQ(w.GetSampleGroupName(), "Group 7");
    // 12 comes from the good file's W2. A new worklist has 11, so a failed read that reset the
    // defaults would be noticed.
    EXPECT_EQ(Backflush(w).column, 12);
    // The same worklist still takes a good file after all the failures, and only then does the
    // assay change.
    EXPECT_EQ(w.CreateFromFile(Write(old.left(needed), QStringLiteral("whole.zwl"))), 0);
    EXPECT_EQ(w.GetAssayName(), "Orbanel");
}

TEST(LegacyWorklist, NewWorklistAndPositionNames)
{
    CZarvoWorklist w;
    EXPECT_EQ(w.GetOperationAfterClog(), 3);
    EXPECT_EQ(w.GetMaxAllowedTimeAfterMix(), 120);
    EXPECT_EQ(w.GetTubeCount(), 10);
    EXPECT_EQ(Backflush(w).row, 0);
    EXPECT_EQ(Backflush(w).column, 11);
    EXPECT_EQ(QuickClean(w).row, 0);
    EXPECT_EQ(QuickClean(w).column, 14);
    EXPECT_EQ(Adjust(w).row, 1);
    EXPECT_EQ(Adjust(w).column, 1);
    // A pointer that is not null and never dereferenced, so the check below proves that GetTray
    // itself writes null when no file was read.
    CZarvoTray* tray = reinterpret_cast<CZarvoTray*>(1);
    w.GetTray(tray);
    EXPECT_EQ(tray, nullptr);
}

TEST(LegacyTray, CreatesNamedPositions)
{
    CZarvoTray tray;
    ASSERT_EQ(tray.Create(CZarvoTray::ZarvoPlate384, 16), 0);
    EXPECT_EQ(tray.GetNumRows(), 16);
    EXPECT_EQ(tray.GetNumColumns(), 24);
    EXPECT_EQ(tray.GetNumTubes(), 16);
    struct
    {
        int row;
        int column;
        // The name is the row's letter and the column in two digits: row 2, column 9 gives B09,
        // and row 16 gives P, the sixteenth letter.
        const char* id;
    } wells[] = {{1, 1, "A01"}, {1, 10, "A10"}, {2, 9, "B09"}, {16, 24, "P24"}};
    for (const auto& c : wells)
    {
        CZarvoWell* well = nullptr;
        ASSERT_EQ(tray.GetWell(c.row, c.column, well), 0);
        EXPECT_EQ(IdOf(*well), c.id);
        EXPECT_EQ(well->GetRow(), c.row);
        EXPECT_EQ(well->GetColumn(), c.column);
    }
    CZarvoTube* tube = nullptr;
    ASSERT_EQ(tray.GetTube(16, tube), 0);
    EXPECT_EQ(IdOf(*tube), "T16");
    EXPECT_EQ(tube->GetTubeNumber(), 16);
    ASSERT_EQ(tray.GetTube(1, tube), 0);
    EXPECT_EQ(IdOf(*tube), "T01");
    // The container defaults.
    EXPECT_FALSE(tube->GetAcquisitionState());
    EXPECT_EQ(tube->GetEventsToAcquire(), 1000);
    EXPECT_FLOAT_EQ(tube->GetDilutionFactor(), 20.0f);
    EXPECT_FLOAT_EQ(tube->GetOriginalVolume(), 10.0f);
    EXPECT_EQ(tube->GetNumReplicates(), 1);
    // A refused number also clears the caller's pointer, so the tube found before is not left in
    // it.
    EXPECT_EQ(tray.GetTube(17, tube), 1);
    EXPECT_EQ(tube, nullptr);

    CZarvoWell* well = nullptr;
    tray.GetWell(3, 4, well);
    well->SetMixStartTime(55);
    tube = nullptr;
    tray.GetTube(5, tube);
    tube->SetMixStartTime(66);
    // One call clears the mix times of wells and tubes alike, which is why one of each was set.
    tray.ResetLastMixTime();
    EXPECT_EQ(well->GetMixStartTime(), 0);
    EXPECT_EQ(tube->GetMixStartTime(), 0);

    // An unknown format keeps the grid; a tube count of 0 makes nothing.
    ASSERT_EQ(tray.Create(7, 0), 0);
    EXPECT_EQ(tray.GetNumRows(), 16);
    // The row count is still 16, yet the second Create left no wells, so even 1, 1 is refused. The
    // counts alone do not tell whether positions exist.
    EXPECT_EQ(tray.GetWell(1, 1, well), 1);
    EXPECT_EQ(tray.GetTube(1, tube), 1);

    CZarvoTray small;
    small.Create(CZarvoTray::ZarvoPlate96, 10);
    // The limits of the 8 by 12 plate: row 9 and column 13 are one too far, and row 0 is refused
    // because positions count from 1.
    EXPECT_EQ(small.GetWell(9, 1, well), 1);
    EXPECT_EQ(well, nullptr);
    EXPECT_EQ(small.GetWell(8, 13, well), 1);
    EXPECT_EQ(small.GetWell(0, 1, well), 1);
}
