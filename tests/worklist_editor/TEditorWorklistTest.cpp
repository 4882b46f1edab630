// The editor's worklist model and its binary file: what a new worklist writes, round trips through the
// model, the damaged files the reader refuses, and the core reader's reading of the editor's files.
#include "TEditorWorklist.h"

#include "CoreWorklistFixture.h"
#include "worklist/CZarvoSampleContainer.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <type_traits>

#include <cstring>
#include <functional>
#include <limits>

namespace
{
// Serialises straight through Write, which does not make the range check that SaveToFile makes.
// That is what lets the last test build a file holding a value SaveToFile refuses.
QByteArray Bytes(TEditorWorklist& worklist)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    // The writer takes ownership of the buffer, so a plain pointer is kept to reach the bytes
    // afterwards. It stays valid only while the writer lives; the returned QByteArray is made
    // before the writer is destroyed.
    QBuffer* raw = buffer.get();
    TBinWriter writer(std::move(buffer));
    worklist.Write(writer);
    return raw->data();
}

// Parses with Read alone, without the range check of CreateFromFile: the EveryWellField case gets
// replicates of 255 back through here, though a file opened by path may hold no more than 8 for a
// plate well. EBinReaderError passes through to the caller.
std::unique_ptr<TEditorWorklist> FromBytes(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    // The data must be set before the buffer is opened, since QBuffer ignores setData while it is
    // open.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    TBinReader reader(std::move(buffer));
    // The format given here is only a start: Read sets up the plate the file describes, as the
    // Plate384 case shows by getting 16 rows back.
    auto worklist = std::make_unique<TEditorWorklist>(0);
    worklist->Read(reader);
    return worklist;
}

// The document version is set by hand because these tests write the worklist without the editor
// around it. The first test finds the value as 4 at offset 58 of the file.
std::unique_ptr<TEditorWorklist> NewWorklist(uint8_t format = 0)
{
    auto worklist = std::make_unique<TEditorWorklist>(format);
    worklist->DocVersion = TEditorWorklist::EditorDocVersion;
    return worklist;
}

// Gives the reader's message, or a null string when the bytes are read without error. A damaged
// file that is accepted therefore fails the caller's startsWith check instead of passing
// unnoticed. Other exception types are not caught and fail the test.
QString ReadError(const QByteArray& bytes)
{
    try
    {
        FromBytes(bytes);
    }
    catch (const EBinReaderError& error)
    {
        return error.Message();
    }
    return QString();
}

// Offset of well record i (0 = A01) in a new worklist's file, sample IDs of three bytes.
constexpr int FirstRecord = 8 + 70 + 16;
// A record is 64 bytes of fixed fields plus the characters of its sample ID. Offsets computed from
// this hold only while the IDs before them are three bytes long, as "A01" and "T16" are; a longer
// ID moves whatever follows it.
constexpr int RecordSize = 64 + 3;
} // namespace

TEST(TrovlaneModel, NewWorklistFileIsTheDefaultsAndTheCoreReadsIt)
{
    auto worklist = NewWorklist();
    const QByteArray bytes = Bytes(*worklist);
    // 8 bytes of signature, 70 of worklist fields and 16 of array header make 94, then 96 wells
    // and 16 tubes follow at 67 bytes each: 94 + 112 × 67 = 7598. A field added, dropped or
    // resized shows here first.
    ASSERT_EQ(bytes.size(), 7598);
    EXPECT_EQ(bytes.left(8), QByteArray("ZBin0.93"));
    // Document version 4 after the four spare Integers, plate format 0 before the array header 0, 8, 12, 16.
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 8 + 50), 4);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 8 + 66), 0);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 8 + 74), 8);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 8 + 78), 12);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 8 + 82), 16);

    QTemporaryDir dir;
    const QString path = dir.filePath("n.zwl");
    worklist->SaveToFile(path);
    CZarvoWorklist core;
    // The core's calls return 0 for success. The ASSERT forms stop the test here, so the later
    // calls do not work on a worklist that was not loaded or on a null tray.
    ASSERT_EQ(core.CreateFromFile(path), 0);
    int version = 0;
    core.GetDocVersion(version);
    EXPECT_EQ(version, 4);
    CZarvoTray* tray = nullptr;
    ASSERT_EQ(core.GetTray(tray), 0);
    ASSERT_EQ(tray->GetNumRows() * tray->GetNumColumns(), 96);
    // Rows and columns count from 1 in the core as in the editor's model, and the default sample
    // ID of each well is its own position name. A reader that mixed up rows and columns would fail
    // on the IDs even though the other defaults are alike in all wells.
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 12; ++column)
        {
            CZarvoWell* well = nullptr;
            ASSERT_EQ(tray->GetWell(row, column, well), 0);
            QString id;
            well->GetSampleID(id);
            EXPECT_EQ(id, TWellArray::ContainerName(row, column));
            EXPECT_EQ(well->GetEventsToAcquire(), 1000);
            EXPECT_EQ(well->GetTimeToAcquire(), 600);
            EXPECT_FLOAT_EQ(well->GetDilutionFactor(), 20.0f);
            EXPECT_FLOAT_EQ(well->GetOriginalVolume(), 10.0f);
        }
}

// One case of the round trip test. It has to stand in the same namespace as PrintTo below, since
// the test library finds that function through the type of its argument.
struct RoundTrip
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters and digits.
    const char* name;
    // Applied to a new worklist before it is written.
    std::function<void(TEditorWorklist&)> edit;
    // Gets both worklists because the two may rightly differ: some settings are dropped or merged
    // by the file, and a plain comparison of saved against read would fail there.
    std::function<void(const TEditorWorklist& saved, const TEditorWorklist& read)> check;
};

// Makes a failing case print its name. Without it the test library would dump the raw bytes of the
// struct, which say nothing and vary from run to run.
void PrintTo(const RoundTrip& trip, std::ostream* out)
{
    *out << trip.name;
}

// Holds no state; it only ties the parameter type to the test below.
class TrovlaneRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

// Two checks on each case: the model read back has the values the case expects, and writing that
// model again gives the same bytes. The second catches fields that the case's own check does not
// name, if reading changes what is then written.
TEST_P(TrovlaneRoundTrip, ReadsBackWhatWasWritten)
{
    auto worklist = NewWorklist();
    GetParam().edit(*worklist);
    const QByteArray bytes = Bytes(*worklist);
    const auto read = FromBytes(bytes);
    GetParam().check(*worklist, *read);
    // Written again (per-well mixing is window state, not in the file), the worklist read is the same file.
    read->Wells().PerWellMixing = worklist->Wells().PerWellMixing;
    // The flag copied above matters for marked wells. In EveryWellField, H12 is marked with a
    // mixing speed of -5; with the flag off, the second write would put the worklist's own speed
    // in its record and the bytes would differ.
    EXPECT_EQ(Bytes(*read), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrovlaneRoundTrip,
    ::testing::Values(
        RoundTrip{"LimitsOfAssay15",
                  [](TEditorWorklist& w) {
                      // Under assay 15 the three limits are kept and RCSEnabled is not: it is set
                      // here but reads back false. The next case shows the reverse.
                      w.AssayCode = 15;
                      w.VeryLowLimit = 900;
                      w.LowLimit = 700;
                      w.HighConcLimit = 400;
                      w.RCSEnabled = true;
                  },
                  [](const TEditorWorklist&, const TEditorWorklist& r) {
                      EXPECT_EQ(r.AssayCode, 15);
                      EXPECT_EQ(r.VeryLowLimit, 900);
                      EXPECT_EQ(r.LowLimit, 700);
                      EXPECT_EQ(r.HighConcLimit, 400);
                      EXPECT_FALSE(r.RCSEnabled);
                  }},
        RoundTrip{"ViabilityClustering",
                  [](TEditorWorklist& w) {
                      // With the assay left as constructed, RCSEnabled and Spare5 survive while
                      // the limits do not: 1, 2 and 3 are set, and the defaults 1200, 800 and 500
                      // come back. Code that changes the limits must not expect them in the file
                      // for such an assay.
                      w.RCSEnabled = true;
                      w.Spare5 = 77;
                      w.VeryLowLimit = 1;
                      w.LowLimit = 2;
                      w.HighConcLimit = 3;
                  },
                  [](const TEditorWorklist&, const TEditorWorklist& r) {
                      EXPECT_TRUE(r.RCSEnabled);
                      EXPECT_EQ(r.Spare5, 77);
                      EXPECT_EQ(r.VeryLowLimit, 1200);
                      EXPECT_EQ(r.LowLimit, 800);
                      EXPECT_EQ(r.HighConcLimit, 500);
                  }},
        RoundTrip{"BothWashFlags",
                  [](TEditorWorklist& w) { w.SetWashCapillaryAndMixer(true); },
                  [](const TEditorWorklist& s, const TEditorWorklist& r) {
                      // The file does not keep the two flags side by side. With both set, the
                      // mixer wash is what comes back, and the worklist read still writes the same
                      // bytes as the one saved.
                      EXPECT_TRUE(s.CapillaryWash);
                      EXPECT_FALSE(r.CapillaryWash);
                      EXPECT_TRUE(r.MixerWash);
                  }},
        RoundTrip{"UnmarkedWellsKeepTheirMixing",
                  [](TEditorWorklist& w) {
                      // PerWellMixing is left off, so a marked well takes the worklist's mixing on
                      // writing: A01 has time 3 of its own but reads back 7, and the speed 0 of
                      // the worklist. B02 is not marked and keeps 9 and 1; tube 4, also unmarked,
                      // keeps 5.
                      w.MixTime = 7;
                      w.MixSpeed = 0;
                      TWell* marked = w.Plate->GetWell(1, 1);
                      marked->Acquire = true;
                      marked->MixTime = 3;
                      TWell* unmarked = w.Plate->GetWell(2, 2);
                      unmarked->MixTime = 9;
                      unmarked->MixSpeed = 1;
                      w.Plate->GetTube(4)->MixTime = 5;
                  },
                  [](const TEditorWorklist&, const TEditorWorklist& r) {
                      EXPECT_EQ(r.Plate->GetWell(1, 1)->MixTime, 7);
                      EXPECT_EQ(r.Plate->GetWell(1, 1)->MixSpeed, 0);
                      EXPECT_EQ(r.Plate->GetWell(2, 2)->MixTime, 9);
                      EXPECT_EQ(r.Plate->GetWell(2, 2)->MixSpeed, 1);
                      EXPECT_EQ(r.Plate->GetTube(4)->MixTime, 5);
                  }},
        RoundTrip{"SampleIdsOfEveryByte",
                  [](TEditorWorklist& w) {
                      // Characters 1 to 255 are one byte each in the file, so the ID has a count
                      // of 255. A text conversion that lost or merged some of them would show as a
                      // different string or a shorter one.
                      QString every;
                      for (int c = 1; c <= 255; ++c)
                          every.append(QChar(c));
                      w.Plate->GetWell(3, 4)->SampleID = every;
                      // An empty ID is a string of count 0. It also makes this record three bytes
                      // shorter than its neighbours, so the reader has to follow the count and
                      // cannot step by a fixed record size.
                      w.Plate->GetWell(3, 5)->SampleID.clear();
                      w.Plate->GetTube(16)->SampleID = QStringLiteral("w\xe9");
                  },
                  [](const TEditorWorklist& s, const TEditorWorklist& r) {
                      EXPECT_EQ(r.Plate->GetWell(3, 4)->SampleID, s.Plate->GetWell(3, 4)->SampleID);
                      EXPECT_EQ(r.Plate->GetWell(3, 4)->SampleID.size(), 255);
                      EXPECT_TRUE(r.Plate->GetWell(3, 5)->SampleID.isEmpty());
                      EXPECT_EQ(r.Plate->GetTube(16)->SampleID, QStringLiteral("w\xe9"));
                  }},
        RoundTrip{"EveryWellField",
                  [](TEditorWorklist& w) {
                      // Needed for the speed of -5 below: the well is marked, and without the flag
                      // the worklist's mixing would be written in its place.
                      w.Wells().PerWellMixing = true;
                      w.Name = QStringLiteral("Group");
                      w.AcquisitionOrder = 1;
                      w.QuickCleanFrequency = 24;
                      w.Spare = {1, -2, 3, -4};
                      TWell* well = w.Plate->GetWell(8, 12);
                      well->Acquire = true;
                      well->EventsToAcquire = 123456;
                      well->TimeToAcquire = 0;
                      well->SaveFCS20 = true;
                      // The largest value a byte holds. The range check would refuse it on a plate
                      // well, but this path does not run that check, so the test covers the format
                      // and not the bounds.
                      well->Replicates = 255;
                      well->MixSpeed = -5;
                      well->Unused1 = 11;
                      well->Unused2 = -12;
                      // 0.125 is exact in binary, and 1e300 is far beyond what a float can hold.
                      // Both coming back unchanged shows that these fields are stored as doubles.
                      well->DilutionFactor = 0.125;
                      well->OriginalVolume = 1e300;
                      well->StatusP = true;
                  },
                  [](const TEditorWorklist& s, const TEditorWorklist& r) {
                      const TWell& a = *s.Plate->GetWell(8, 12);
                      const TWell& b = *r.Plate->GetWell(8, 12);
                      EXPECT_EQ(b.EventsToAcquire, a.EventsToAcquire);
                      EXPECT_EQ(b.TimeToAcquire, 0);
                      EXPECT_TRUE(b.SaveFCS20);
                      EXPECT_EQ(b.Replicates, 255);
                      EXPECT_EQ(b.MixSpeed, -5);
                      EXPECT_EQ(b.Unused1, 11);
                      EXPECT_EQ(b.Unused2, -12);
                      EXPECT_EQ(b.DilutionFactor, 0.125);
                      EXPECT_EQ(b.OriginalVolume, 1e300);
                      EXPECT_TRUE(b.StatusP);
                      // StatusP was set and StatusI was not; checking both catches the two flags
                      // being swapped.
                      EXPECT_FALSE(b.StatusI);
                      EXPECT_EQ(r.Name, QStringLiteral("Group"));
                      EXPECT_EQ(r.AcquisitionOrder, 1);
                      EXPECT_EQ(r.Spare, s.Spare);
                  }},
        RoundTrip{"Plate384",
                  [](TEditorWorklist& w) {
                      // The format number and the plate are separate: one goes into the worklist
                      // fields, the other is the array itself. Both have to be changed together
                      // for a 384 plate, whose last well is row 16, column 24.
                      w.PlateFormat = 1;
                      w.Plate = std::make_unique<TEditorWellArray>(1);
                      w.Plate->GetWell(16, 24)->Acquire = true;
                  },
                  [](const TEditorWorklist&, const TEditorWorklist& r) {
                      EXPECT_EQ(r.Wells().Rows, 16);
                      EXPECT_TRUE(r.Plate->GetWell(16, 24)->Acquire);
                  }}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// Each case damages one place of a file that is otherwise good, so the message can only come from
// that place.
TEST(TrovlaneModel, RefusesDamagedFiles)
{
    const QByteArray good = Bytes(*NewWorklist());
    // Takes the bytes by value, and data() detaches the copy, so the good file stays as it was for
    // the next case.
    auto putInt = [](QByteArray bytes, int at, int32_t value) {
        qToLittleEndian<int32_t>(value, bytes.data() + at);
        return bytes;
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* message; // start of the reader's message
    };
    QByteArray otherVersion = good;
    otherVersion[7] = '4';
    // Within a record the row is at 0, the column at 4, the ID's count at 18 and its characters
    // from 22. Replicates are at 27 only because the ID has three characters. The first tube
    // record follows the 96 plate wells, at 94 + 96 × 67 = 6526; a tube record has 0 as its row,
    // which is why 0 is refused in a plate record and 1 in a tube's.
    const Case cases[] = {
        {"ZBin0.94", otherVersion, "Wrong version"},
        {"short header", good.left(5), "Wrong version"},
        {"truncated in a record", good.left(FirstRecord + 10), "Unexpected end of file"},
        {"truncated before the last tube", good.left(good.size() - 1), "Unexpected end of file"},
        {"string count below 0", putInt(good, FirstRecord + 18, -1), "Invalid string length"},
        {"string count beyond the file", putInt(good, FirstRecord + 18, 1 << 30), "Invalid string length"},
        {"assay beyond a byte", putInt(good, 8, 256), "Invalid assay"},
        {"order below 0", putInt(good, 12, -1), "Invalid acquisition order"},
        {"replicates beyond a byte", putInt(good, FirstRecord + 27, 300), "Invalid replicates"},
        {"plate format beyond a byte", putInt(good, 8 + 66, 1000), "Invalid plate format"},
        {"plate record naming a tube place", putInt(good, FirstRecord, 0), "Invalid well"},
        {"plate record naming row 9", putInt(good, FirstRecord, 9), "Invalid well"},
        {"plate record naming column 13", putInt(good, FirstRecord + 4, 13), "Invalid well"},
        {"tube record of a plate row", putInt(good, FirstRecord + 96 * RecordSize, 1), "Invalid tube"},
        {"tube record naming place 11", putInt(good, FirstRecord + 96 * RecordSize + 4, 11), "Invalid tube"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ReadError(c.bytes).startsWith(QLatin1String(c.message))) << c.name << ": " << qPrintable(ReadError(c.bytes));

    // A string count above 64 KiB is refused even when the file is that long.
    QByteArray longId = good;
    // The file is now 77598 bytes long and the characters start at 116, so 65537 of them would
    // fit. The refusal can only come from the fixed upper limit, not from the check against the
    // file's length.
    longId.append(QByteArray(70000, 'x'));
    EXPECT_TRUE(ReadError(putInt(longId, FirstRecord + 18, 65537)).startsWith(QLatin1String("Invalid string length")));
}

TEST(TrovlaneModel, RecordsGoToTheWellTheyName)
{
    auto worklist = NewWorklist();
    // A value that no other well has, so that it can be followed to where it lands.
    worklist->Plate->GetWell(1, 2)->EventsToAcquire = 4242;
    QByteArray bytes = Bytes(*worklist);
    // The records of A01 and A02 swapped: each still lands on its own well.
    const QByteArray a01 = bytes.mid(FirstRecord, RecordSize);
    const QByteArray a02 = bytes.mid(FirstRecord + RecordSize, RecordSize);
    // Both records are 67 bytes, so the swap leaves the length of the file and all other offsets
    // alone. A reader that went by the order of the records would give A01 the 4242 events.
    bytes.replace(FirstRecord, RecordSize, a02);
    bytes.replace(FirstRecord + RecordSize, RecordSize, a01);
    const auto read = FromBytes(bytes);
    EXPECT_EQ(read->Plate->GetWell(1, 2)->EventsToAcquire, 4242);
    EXPECT_EQ(read->Plate->GetWell(1, 2)->SampleID, QStringLiteral("A02"));
    EXPECT_EQ(read->Plate->GetWell(1, 1)->EventsToAcquire, 1000);
}

TEST(TrovlaneModel, WashRecordsApplyOnlyWhenTheyNameTheirPlace)
{
    auto worklist = NewWorklist();
    // Six characters instead of three, but they lie inside the record of T13, so only the records
    // after it move. Its start stays at 94 + 108 × 67 = 7330, as computed below.
    worklist->Plate->GetTube(13)->SampleID = QStringLiteral("Bleach");
    QByteArray bytes = Bytes(*worklist);
    EXPECT_EQ(FromBytes(bytes)->Plate->GetTube(13)->SampleID, QStringLiteral("Bleach"));
    // As the core writes them: place numbers 1-6.
    const int wash13 = FirstRecord + 96 * RecordSize + 12 * RecordSize;
    // Overwrites the place number in the record of position 13 with 3. Unlike the first tube's
    // record naming place 11, which is refused as damaged, this one is read past without an error.
    qToLittleEndian<int32_t>(3, bytes.data() + wash13 + 4);
    const auto read = FromBytes(bytes);
    // Position 13 keeps its default and "Bleach" does not end up in tube 3 either: the record is
    // dropped, not sent to the place it names.
    EXPECT_EQ(read->Plate->GetTube(13)->SampleID, QStringLiteral("T13"));
    EXPECT_EQ(read->Plate->GetTube(3)->SampleID, QStringLiteral("T03"));
}

TEST(TrovlaneModel, ResetAndIsModified)
{
    TEditorWorklist worklist(0);
    TWell& well = *worklist.Plate->GetWell(2, 3);
    // A new well's time limit 600 is no operator's change, no more than Reset's 0: an untouched wash
    // position is not in use.
    EXPECT_FALSE(TEditorWell::IsModified(well, QString()));
    // Reset gives the well the name passed in and a time of 0, but leaves row and column alone, so
    // the well still knows its place on the plate.
    TEditorWell::Reset(well, QStringLiteral("B03"));
    EXPECT_EQ(well.Row, 2);
    EXPECT_EQ(well.Column, 3);
    EXPECT_EQ(well.TimeToAcquire, 0);
    EXPECT_FALSE(TEditorWell::IsModified(well, QStringLiteral("B03")));
    EXPECT_FALSE(TEditorWell::IsModified(well, QString()));
    // The ID counts as a change when a name is given and the well's ID differs from it. With no
    // name given, as in the line before, the ID is not compared.
    EXPECT_TRUE(TEditorWell::IsModified(well, QStringLiteral("X")));
    // Mixing is no sample setting.
    well.MixSpeed = 0;
    EXPECT_FALSE(TEditorWell::IsModified(well, QString()));
    // One edit for each field that counts as a change. The values differ from the defaults, and
    // the time of 300 is neither 600 nor 0, the two that count as untouched.
    const std::function<void(TWell&)> edits[] = {
        [](TWell& w) { w.Acquire = true; },          [](TWell& w) { w.EventsToAcquire = 1; },
        [](TWell& w) { w.TimeToAcquire = 300; },     [](TWell& w) { w.SaveFCS20 = true; },
        [](TWell& w) { w.Replicates = 2; },          [](TWell& w) { w.DilutionFactor = 1; },
        [](TWell& w) { w.OriginalVolume = 1; },      [](TWell& w) { w.StatusI = true; },
        [](TWell& w) { w.StatusP = true; },
    };
    for (const auto& edit : edits)
    {
        // Resetting before each edit leaves exactly one changed field, so an edit that goes
        // undetected cannot hide behind an earlier one.
        TEditorWell::Reset(well, QStringLiteral("B03"));
        edit(well);
        EXPECT_TRUE(TEditorWell::IsModified(well, QString()));
    }
}

TEST(TrovlaneModel, DefaultsAndAssayTable)
{
    TEditorWorklist w(0);
    EXPECT_EQ(w.VeryLowLimit, 1200);
    EXPECT_EQ(w.LowLimit, 800);
    EXPECT_EQ(w.HighConcLimit, 500);
    EXPECT_EQ(w.AdjustSettingsWell, QStringLiteral("A01"));
    EXPECT_EQ(w.QuickCleanWell, QStringLiteral("w4"));
    EXPECT_EQ(w.BackflushWell, QStringLiteral("w1"));
    EXPECT_EQ(w.ClogThreshold, 0.0);
    // -1 stands for no tube, and it is also what the file holds when clean and shut-down is off.
    EXPECT_EQ(w.CleanShutdownTube, -1);
    EXPECT_TRUE(w.Name.isEmpty());
    EXPECT_EQ(w.MaxTimeAfterMix, 600);
    EXPECT_EQ(EditorAssayName(0), QStringLiteral("Zarvo Ferrowin"));
    EXPECT_EQ(EditorAssayName(10), QStringLiteral("ZarvoCheck ZOD"));
    EXPECT_EQ(EditorAssayName(17), QStringLiteral("Zarvo Sybrath"));
    EXPECT_STREQ(EditorAssays[9].OtherName, "Merivolta");
    // Codes 0 to 17 have names here; 18 gives an empty name, so callers can pass a code from a
    // file without checking it first.
    EXPECT_TRUE(EditorAssayName(18).isEmpty());
}

namespace
{
// Everything the core keeps of a worklist file, for comparing two readings.
struct CoreReading
{
    // The core's whole properties record as raw bytes, so a field added to it is compared without
    // a change here.
    QByteArray properties;
    QStringList texts;
    // One list of values for each well, row by row, then for the tubes.
    QList<QVariantList> containers;
    bool operator==(const CoreReading&) const = default;
};

// Where two readings part, for the failure message.
std::string Difference(const CoreReading& a, const CoreReading& b)
{
    // Compares in order of the file's parts and reports the first difference found. The shorter
    // length bounds the loop, though ReadByCore gives both readings the same size.
    for (qsizetype i = 0; i < std::min(a.properties.size(), b.properties.size()); ++i)
        if (a.properties[i] != b.properties[i])
            return "worklist record byte " + std::to_string(i);
    if (a.texts != b.texts)
        return "bead lot, expiry or particles: " + a.texts.join(',').toStdString() + " / " + b.texts.join(',').toStdString();
    // Has to come before the loop below, which indexes b by the count of a.
    if (a.containers.size() != b.containers.size())
        return "container count";
    // The field number is the position in the list that ReadByCore builds, from 0. For a 96-well
    // plate read in full, "container 96 field 9" is the mixing speed of tube 1.
    for (qsizetype i = 0; i < a.containers.size(); ++i)
        for (qsizetype f = 0; f < a.containers[i].size(); ++f)
            if (a.containers[i][f] != b.containers[i][f])
                return "container " + std::to_string(i) + " field " + std::to_string(f) + ": " +
                       a.containers[i][f].toString().toStdString() + " / " + b.containers[i][f].toString().toStdString();
    return "none";
}

// Reads a file with the core library and not with the editor's own reader, so a mistake made alike
// in the editor's reader and writer still shows.
CoreReading ReadByCore(const QString& path)
{
    CoreReading reading;
    CZarvoWorklist core;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. A
    // failure is recorded and the reading goes on.
    EXPECT_EQ(core.CreateFromFile(path), 0) << qPrintable(path);
    ZarvoWorklistProperties p;
    // The record is compared byte by byte, so padding and fields the core leaves unset must hold
    // the same value in both readings. Without the zeroing they would be whatever was on the
    // stack.
    std::memset(&p, 0, sizeof p);
    core.GetWorklistProperties(&p);
    // The record names the file read, which differs between the two.
    std::memset(p.worklistName, 0, sizeof p.worklistName);
    QString group;
    core.GetSampleGroupName(group);
    reading.properties = QByteArray(reinterpret_cast<const char*>(&p), sizeof p);
    QString lot, date;
    int particles = 0;
    core.GetBeadlotNumber(lot);
    core.GetExpirationDate(date);
    core.GetExpectedParticles(particles);
    reading.texts << group << lot << date << QString::number(particles);
    CZarvoTray* tray = nullptr;
    // Without a tray the reading has no containers, which then shows as a difference in count
    // against a file that has one.
    if (core.GetTray(tray) != 0)
        return reading;
    auto add = [&](const CZarvoSampleContainer& c) {
        QString id;
        c.GetSampleID(id);
        // The order fixes the field numbers in the failure message: 0 is the acquisition state, 3
        // the sample ID, 10 the mixing time.
        reading.containers.append({c.GetAcquisitionState(), c.GetEventsToAcquire(), c.GetTimeToAcquire(), id,
                                   c.GetNumReplicates(), c.GetDilutionFactor(), c.GetOriginalVolume(),
                                   c.GetAutoSaveFCS20Flag(), int(c.GetSampleType()), c.GetMixSpeed(),
                                   c.GetMixTime()});
    };
    for (int row = 1; row <= tray->GetNumRows(); ++row)
        for (int column = 1; column <= tray->GetNumColumns(); ++column)
        {
            CZarvoWell* well = nullptr;
            if (tray->GetWell(row, column, well) == 0)
                add(*well);
        }
    // Covers tubes 1 to 10. The wash positions 11 to 16 are not part of this comparison; the test
    // below checks them through the editor's model.
    for (int n = 1; n <= 10; ++n)
    {
        CZarvoTube* tube = nullptr;
        if (tray->GetTube(n, tube) == 0)
            add(*tube);
    }
    return reading;
}
} // namespace

TEST(TrovlaneModel, CoreFilesSavedAgainReadBackWhole)
{
    QTemporaryDir dir;
    // Eight files: four document versions, each with a 96 and a 384 plate.
    for (const int version : {4, 8, 9, 11})
        for (const bool large : {false, true})
        {
            const QString name = dir.filePath(QStringLiteral("core-v%1-%2.zwl").arg(version).arg(large ? 384 : 96));
            // The last argument false gives a file whose values are within the editor's bounds.
            // Left out, the same call writes one that the editor refuses, which the next test
            // uses.
            ASSERT_EQ(writeCoreWorklist(name, version, large, false), 0);
            const auto worklist = TEditorWorklist::CreateFromFile(name);
            // The version of the file is kept and not raised or lowered to the editor's own, so
            // saving again does not turn a version 11 file into a version 4 one.
            EXPECT_EQ(worklist->DocVersion, version);
            EXPECT_EQ(worklist->Wells().Rows, large ? 16 : 8);
            // The core's fillers leave the wash positions as a new worklist has them.
            for (int place = 11; place <= 16; ++place)
            {
                EXPECT_EQ(worklist->Plate->GetTube(place)->SampleID, TWellArray::ContainerName(0, place));
                EXPECT_EQ(worklist->Plate->GetTube(place)->EventsToAcquire, 1000);
            }
            const QString again = name + QStringLiteral(".again.zwl");
            // As trovlane_file resave does: each well keeps the mixing the file gave it.
            worklist->Wells().PerWellMixing = true;
            // Goes to a second path because the original has to stay for the comparison.
            worklist->SaveToFile(again);
            const CoreReading before = ReadByCore(name);
            const CoreReading after = ReadByCore(again);
            EXPECT_TRUE(after == before) << qPrintable(name) << ": " << Difference(before, after);
        }
}

// The core library writes what it is given: a file whose well holds more than a worklist does is refused
// by the value's name, not shown cut and saved back.
TEST(TrovlaneModel, ACoreFileBeyondTheBoundsIsRefusedByName)
{
    QTemporaryDir dir;
    const QString wild = dir.filePath(QStringLiteral("wild.zwl"));
    ASSERT_EQ(writeCoreWorklist(wild, 11, false), 0);
    try
    {
        TEditorWorklist::CreateFromFile(wild);
        ADD_FAILURE() << "opened";
    }
    catch (const EBinReaderError& error)
    {
        // The time of 900 is above the 600 a worklist allows. The message names the place, the
        // field and the value, so an operator can find the well.
        EXPECT_EQ(std::string(error.what()), "Value out of range: A01: time to acquire 900");
    }
}

TEST(TrovlaneModel, ParkingTubeOfVersion11SurvivesASave)
{
    QTemporaryDir dir;
    const QString core11 = dir.filePath("core11.zwl");
    ASSERT_EQ(writeCoreWorklist(core11, 11, false, false), 0);
    auto worklist = TEditorWorklist::CreateFromFile(core11);
    worklist->Wells().PerWellMixing = true;
    // The tube number is written only together with the enabled flag set below; the end of this
    // test shows the number replaced by -1 when the flag is off.
    worklist->CleanShutdownTube = 7;
    worklist->CleanShutdownEnabled = true;
    const QString parked = dir.filePath("parked.zwl");
    worklist->SaveToFile(parked);
    {
        CZarvoWorklist core;
        ASSERT_EQ(core.CreateFromFile(parked), 0);
        EXPECT_EQ(core.GetCleanAndShutdownTubeNo(), 7);
    }
    const auto read = TEditorWorklist::CreateFromFile(parked);
    // The flag is not in the file, so it has to be set again on each worklist read. Otherwise
    // marked wells would be written with the worklist's mixing and the two readings could differ.
    read->Wells().PerWellMixing = true;
    EXPECT_TRUE(read->CleanShutdownEnabled);
    const QString again = dir.filePath("again.zwl");
    read->SaveToFile(again);
    const CoreReading before = ReadByCore(parked);
    const CoreReading after = ReadByCore(again);
    EXPECT_TRUE(after == before) << Difference(before, after);
    // Without clean and shut-down the tube is written as none.
    read->CleanShutdownEnabled = false;
    // Overwrites the file of the comparison above, with the tube number in the model left as it
    // was read. The -1 below is therefore the work of the writer.
    read->SaveToFile(again);
    CZarvoWorklist core;
    ASSERT_EQ(core.CreateFromFile(again), 0);
    EXPECT_EQ(core.GetCleanAndShutdownTubeNo(), -1);
}

TEST(TrovlaneModel, FileErrorsReachTheCaller)
{
    QTemporaryDir dir;
    EXPECT_THROW(TEditorWorklist::CreateFromFile(dir.filePath("none.zwl")), std::runtime_error);
    TEditorWorklist worklist(0);
    // A folder that does not exist is not created on saving.
    EXPECT_THROW(worklist.SaveToFile(dir.filePath("no/such/folder.zwl")), std::runtime_error);
    // A file far above any worklist is not read.
    QFile huge(dir.filePath("huge.zwl"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A correct signature, so the refusal comes from the size and not from the version. The resize
    // then extends the file to 65 MiB without writing its content.
    huge.write("ZBin0.93");
    ASSERT_TRUE(huge.resize(65 * 1024 * 1024));
    huge.close();
    EXPECT_THROW(TEditorWorklist::CreateFromFile(huge.fileName()), EBinReaderError);

    QFile bad(dir.filePath("bad.zwl"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Longer than the signature, so the file is refused for what its first eight bytes say and not
    // for being short.
    bad.write("ZBin0.94rest");
    bad.close();
    try
    {
        TEditorWorklist::CreateFromFile(bad.fileName());
        FAIL() << "read";
    }
    catch (const EBinReaderError& error)
    {
        EXPECT_EQ(error.Message(), QStringLiteral("Wrong version"));
    }
}

// The worklist holds the editor's array through the framework's pointer: deleting it must reach the editor's
// destructor (an address-sanitizer build reports the mismatch otherwise).
static_assert(std::has_virtual_destructor_v<TWellArray>);

// The largest values a worklist holds are taken as they are.
TEST(TrovlaneModel, TheLargestValuesAreInRange)
{
    // Taken with the next test, this pins the limits from both sides: 200000 events pass and
    // 200001 do not, 600 seconds pass and 601 do not.
    TEditorWorklist worklist(0);
    TWell* well = worklist.Wells().GetWell(8, 12);
    well->EventsToAcquire = 200000;
    well->TimeToAcquire = 600;
    well->Replicates = 8;
    well->DilutionFactor = 100000.0;
    well->OriginalVolume = 10000000.0;
    // Tubes have a higher limit than plate wells: 15 replicates against 8. The next test refuses
    // 16 in T01 and 9 in A03.
    worklist.Wells().GetTube(1)->Replicates = 15;
    EXPECT_EQ(worklist.OutOfRange(), QString());
}

// A value out of its range is refused with its field's name: a file holding one does not open (the worklist
// shown stays), and a worklist holding one is not saved (the stored file stays byte for byte).
TEST(TrovlaneModel, ValuesOutOfRangeAreRefusedOnOpeningAndSaving)
{
    struct Case
    {
        // The text from OutOfRange, used three times: alone, after the prefix of the saving error
        // and after that of the opening error.
        const char* refused;
        std::function<void(TEditorWorklist&)> set;
    };
    // Numbers appear in the text as they are formatted, not as they are set: 10000000.5 is just
    // above the volume limit and reads 1e+07, the same as the limit itself. Plate format 7 and
    // acquisition order 5 fit in a byte, so the reader accepts them and the range check has to
    // refuse them.
    const Case cases[] = {
        {"plate format 7", [](TEditorWorklist& w) { w.PlateFormat = 7; }},
        {"acquisition order 5", [](TEditorWorklist& w) { w.AcquisitionOrder = 5; }},
        {"capillary wash time 40", [](TEditorWorklist& w) { w.CapillaryWashTime = 40; }},
        {"mixing speed 9", [](TEditorWorklist& w) { w.MixSpeed = 9; }},
        {"A01: replicates 0", [](TEditorWorklist& w) { w.Wells().GetWell(1, 1)->Replicates = 0; }},
        {"B02: events to acquire -5", [](TEditorWorklist& w) { w.Wells().GetWell(2, 2)->EventsToAcquire = -5; }},
        {"T03: dilution factor nan",
         [](TEditorWorklist& w) { w.Wells().GetTube(3)->DilutionFactor = std::numeric_limits<double>::quiet_NaN(); }},
        {"A01: original volume -1e+308", [](TEditorWorklist& w) { w.Wells().GetWell(1, 1)->OriginalVolume = -1e308; }},
        // Above the largest a worklist holds: once taken silently, shown cut to seven digits and saved back.
        {"A01: events to acquire 2000000000",
         [](TEditorWorklist& w) { w.Wells().GetWell(1, 1)->EventsToAcquire = 2000000000; }},
        {"H12: events to acquire 200001", [](TEditorWorklist& w) { w.Wells().GetWell(8, 12)->EventsToAcquire = 200001; }},
        {"A02: time to acquire 601", [](TEditorWorklist& w) { w.Wells().GetWell(1, 2)->TimeToAcquire = 601; }},
        // A place to acquire needs a time; only one that is not acquired may hold the reset's 0.
        {"A05: time to acquire 0",
         [](TEditorWorklist& w) {
             w.Wells().GetWell(1, 5)->Acquire = true;
             w.Wells().GetWell(1, 5)->TimeToAcquire = 0;
         }},
        {"A03: replicates 9", [](TEditorWorklist& w) { w.Wells().GetWell(1, 3)->Replicates = 9; }},
        {"T01: replicates 16", [](TEditorWorklist& w) { w.Wells().GetTube(1)->Replicates = 16; }},
        {"A04: dilution factor 100001", [](TEditorWorklist& w) { w.Wells().GetWell(1, 4)->DilutionFactor = 100001.0; }},
        {"T02: original volume 1e+07",
         [](TEditorWorklist& w) { w.Wells().GetTube(2)->OriginalVolume = 10000000.5; }},
    };
    QTemporaryDir dir;
    const QString stored = dir.filePath(QStringLiteral("stored.zwl"));
    TEditorWorklist sound(0);
    sound.DocVersion = TEditorWorklist::EditorDocVersion;
    sound.SaveToFile(stored);
    // Read into memory before the cases run. If the file cannot be opened the result is empty, and
    // the assertion below stops the test before empty content is compared.
    const QByteArray before = [&] {
        QFile file(stored);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.refused);
        // A new worklist for each case, so the value under test is the only one out of range and
        // the one OutOfRange names.
        TEditorWorklist worklist(0);
        worklist.DocVersion = TEditorWorklist::EditorDocVersion;
        c.set(worklist);
        EXPECT_EQ(worklist.OutOfRange(), QLatin1String(c.refused));
        // Saving refuses, and the file keeps what it had.
        try
        {
            worklist.SaveToFile(stored);
            ADD_FAILURE() << "saved";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      std::string("The worklist was not saved: value out of range: ") + c.refused);
        }
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Shows that the check comes before the stored file is touched: a save that truncated
        // first and then refused would leave an empty or partial file.
        EXPECT_EQ(file.readAll(), before);
        // A file that holds the value does not open.
        const QString hostile = dir.filePath(QStringLiteral("hostile.zwl"));
        QFile out(hostile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written through Bytes, since SaveToFile would refuse. Truncating on open keeps the
        // previous case's content from being left behind the new.
        out.write(Bytes(worklist));
        out.close();
        try
        {
            TEditorWorklist::CreateFromFile(hostile);
            ADD_FAILURE() << "opened";
        }
        catch (const EBinReaderError& error)
        {
            EXPECT_EQ(std::string(error.what()), std::string("Value out of range: ") + c.refused);
        }
    }
}
