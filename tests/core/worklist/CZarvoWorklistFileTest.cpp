/*
 * Checks the worklist file format from both sides: files written by the library must read back and
 * save to the same bytes, and files put together here by hand must read field by field. Build
 * turns a Layout into file bytes without the library's writer, so that an error shared by reader
 * and writer cannot hide. RichWorklist fills a worklist through its setters for the opposite
 * direction. The remaining tests cover refused files, older format versions, values replaced on
 * reading or saving, and saves that fail. A refused read must leave the worklist as it was, and a
 * refused or failed save must leave the existing file as it was.
 */
#include "worklist/CZarvoWorklist.h"

#include "support/TFileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
// File bytes put together field by field, independently of the library's writer.
class FileBytes
{
public:
    // Numbers are stored little-endian whatever the host's byte order. Each writer returns the
    // object itself, so a record can be written as one chain in file order.
    FileBytes& I16(int value)
    {
        char raw[2];
        qToLittleEndian<qint16>(qint16(value), raw);
        bytes.append(raw, 2);
        return *this;
    }
    FileBytes& I32(qint32 value)
    {
        char raw[4];
        qToLittleEndian<qint32>(value, raw);
        bytes.append(raw, 4);
        return *this;
    }
    // The bits are copied into an integer of the same size first, so that the byte order is
    // changed on an integer and not on a floating-point value.
    FileBytes& F64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        char raw[8];
        qToLittleEndian<quint64>(bits, raw);
        bytes.append(raw, 8);
        return *this;
    }
    // A flag takes two bytes in the file, not one; offsets into the file have to allow for that.
    FileBytes& Flag(bool value) { return I16(value ? 1 : 0); }
    // A text is its length in bytes as a 32-bit count, followed by the bytes without a terminator.
    // An empty text is thus four zero bytes.
    FileBytes& Text(const QByteArray& text)
    {
        I32(qint32(text.size()));
        bytes.append(text);
        return *this;
    }
    QByteArray bytes;
};

// What the hand-written file holds; tests change single fields.
struct Layout
{
    QByteArray magic = "ZBin0.93";
    qint32 assayCode = 19; // "Kelvara": the limits form of field 18
    qint32 order = 1;
    qint32 washTime = 3;
    bool capillaryWash = false;
    bool mixerWash = true;
    qint32 mixTime = 4;
    qint32 mixSpeed = 1;
    qint32 version = 11;
    qint32 quickClean = 24;
    // Only the first three values act as triggers. The whole block takes 4 x 2 = 8 bytes, as many
    // as the two 32-bit words of the clustering form, so the fields after it lie at the same
    // offset in both forms.
    qint16 limits[4] = {300, 300, 300, 0};
    // Has to agree with the assay code: code 0 is read in the clustering form, code 19 in the
    // limits form.
    bool clusteringForm = false;
    qint32 clusteringWord = 0;
    qint32 format = 0;
    // Counted from 0 row by row, so 95 is the last well of a 96-well plate. The default of -1
    // matches no record.
    int badWell = -1; // index of the well record whose position is replaced
    qint32 badRow = 0, badColumn = 0;
    qint32 firstTubeNumber = 1;
    // Changes only the count in front of the settings file name; its nine bytes are written all
    // the same. It has no effect below version 5, where that block is absent.
    std::optional<qint32> settingsTextCount; // replaces the true count
    bool trailer = true;
};

// Writes the parts in the order the reader expects: header, limits or clustering words, the
// version 3 settings, grid sizes, wells, tubes, six further records, the blocks added by later
// versions, and the trailer. The version decides which blocks appear, so a test that sets only the
// version gets a complete file of that version.
QByteArray Build(const Layout& l)
{
    FileBytes f;
    f.bytes.append(l.magic);
    f.I32(l.assayCode).I32(l.order).Text("Group \xe9").Flag(l.capillaryWash).I32(l.washTime);
    // The first flag is the mixer wash and the second the state of the mixer itself, which is
    // fixed to on.
    f.Flag(l.mixerWash).Flag(true).I32(l.mixTime).I32(l.mixSpeed).I32(120);
    // These four values are not read back one by one; the byte comparison at the end of the
    // field-by-field test covers them.
    f.I32(11).I32(12).I32(13).I32(14);
    f.I32(l.version).I32(l.quickClean);
    if (l.clusteringForm)
        f.I32(l.clusteringWord).I32(0);
    else
        f.I16(l.limits[0]).I16(l.limits[1]).I16(l.limits[2]).I16(l.limits[3]);
    if (l.version == 3)
        f.Text("v3.zst").I32(2).Text("B02");
    // Format 0 gives the 8 x 12 grid and every other value the 16 x 24 one. A file with the
    // unknown format 2 is therefore complete in itself, and its refusal comes from the format
    // value.
    const int rows = l.format == 0 ? 8 : 16, columns = l.format == 0 ? 12 : 24;
    f.I32(l.format).I32(l.format).I32(rows).I32(columns).I32(10);
    int index = 0;
    for (int r = 1; r <= rows; ++r)
    {
        for (int c = 1; c <= columns; ++c, ++index)
        {
            const bool bad = index == l.badWell;
            f.I32(bad ? l.badRow : r).I32(bad ? l.badColumn : c);
            // The fields repeat with different periods, so a record that is read from a shifted
            // position is noticed. Index 13 (row 2, column 2) has 1013 events, time 6, ID S-13, 2
            // replicates, mix speed 1, mix time 3, dilution 14.5 and volume 1.25.
            f.Flag(index % 3 == 0).I32(1000 + index).I32(index % 7);
            f.Text(QByteArray("S-") + QByteArray::number(index));
            f.Flag(index % 5 == 0).I32(1 + index % 4).I32(index % 3).I32(index % 10).I32(0).I32(0);
            f.F64(1.5 + index).F64(0.25 * (index % 8));
            // The sample type is stored as two flags, first isotype control, then positive
            // control. Indexes 1 and 12 set the first, 2 and 13 the second; with neither set it is
            // an ordinary sample.
            f.Flag(index % 11 == 1).Flag(index % 11 == 2);
        }
    }
    for (int n = 1; n <= 10; ++n)
    {
        // Tubes use the same record as wells, with row 0 and the tube number in place of the
        // column.
        f.I32(0).I32(n == 1 ? l.firstTubeNumber : n).Flag(n % 2 == 0).I32(500 * n).I32(n);
        f.Text(QByteArray("Tube ") + QByteArray::number(n)).Flag(false).I32(1).I32(2).I32(3).I32(0).I32(0);
        f.F64(20.0).F64(10.0).Flag(n == 4).Flag(n == 5);
    }
    // Six more records of the same shape follow the ten tubes. They have to be present even though
    // they do not become tubes of the tray; without them the blocks that follow would be read from
    // the wrong place.
    for (int n = 1; n <= 6; ++n)
    {
        f.I32(0).I32(n).Flag(false).I32(0).I32(0).Text("000").Flag(false).I32(0).I32(0).I32(0).I32(0).I32(0);
        f.F64(0).F64(0).Flag(false).Flag(false);
    }
    // Later versions only append: each condition adds its block behind those of the earlier
    // versions, so their order here is the order in the file. Version 4 has none of these blocks,
    // and version 3 keeps its settings ahead of the grid instead.
    if (l.version > 4)
    {
        if (l.settingsTextCount)
            f.I32(*l.settingsTextCount).bytes.append("fluid.zst");
        else
            f.Text("fluid.zst");
        // In order: operation after a clog, the wells for adjusting settings, backflush and quick
        // clean, the clog threshold, bead lot, expiry date and expected particles.
        f.I32(2).Text("C03").Text("T09").Text("w6").F64(0.5).Text("BL-42").Text("2030-12").I32(100000);
    }
    if (l.version >= 8)
        f.Flag(true).I32(2);
    if (l.version >= 9)
        f.I16(3);
    if (l.version >= 11)
        f.I16(7);
    // The name in the trailer is fixed. A test that compares the saved bytes of another assay has
    // to leave this trailer out and append its own.
    if (l.trailer)
        f.Text("Kelvara " + QCoreApplication::applicationVersion().toLatin1());
    return f.bytes;
}

QString IdOf(const CZarvoSampleContainer* container)
{
    QString id;
    container->GetSampleID(id);
    return id;
}

// The framework builds a new fixture for each test, so each one starts with an empty directory of
// its own.
class WorklistFile : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return dir.filePath(name); }
    // Opening for writing empties the file, so repeated calls with the default name replace the
    // previous input. The data is flushed when the QFile goes out of scope, before the caller uses
    // the returned path.
    QString Put(const QByteArray& bytes, const char* name = "in.zwl") const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray Get(const QString& path) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    // Gives the pointer that the worklist itself holds, so comparing two results shows whether the
    // tray was replaced. It is null as long as there is no tray.
    static CZarvoTray* TrayOf(CZarvoWorklist& worklist)
    {
        CZarvoTray* tray = nullptr;
        worklist.GetTray(tray);
        return tray;
    }

    QTemporaryDir dir;
};

// A 96-well worklist with every field set, tubes, replicates and controls.
CZarvoWorklist RichWorklist(const QString& assay)
{
    CZarvoWorklist w;
    w.Create(CZarvoTray::ZarvoPlate96, 10);
    w.SetGeneralProperties(assay, 1, 0, true, false, 11, 48, 850, 2);
    w.SetCapillaryWashTime(CZarvoWorklist::ZarvoCapillaryWashTime(4));
    w.SetMixTime(CZarvoWorklist::ZarvoMixTime(9));
    w.SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(5));
    w.SetAutomaticClogDetection(CZarvoWorklist::ZarvoClogQuickClean);
    w.SetAdjustSettingsWellName("D05");
    w.SetBackflushWell("w3");
    w.SetQuickCleanWell("T08");
    w.SetClogThreshold(0.125);
    w.SetCapillaryWashTube(-2);
    ZarvoWorklistProperties record;
    // The record is fetched, changed in three fields and put back, so the other fields return with
    // the values they already had.
    w.GetWorklistProperties(&record);
    std::strcpy(record.settingsFileName, "bright.zst");
    record.appendAllowed = 1;
    record.cleanAndShutdownTube = 6;
    w.SetWorklistProperties(record);
    // Repeated because the record has just been put back: the general properties must be the
    // values set last.
    w.SetGeneralProperties(assay, 1, 0, true, false, 11, 48, 850, 2);
    w.SetSampleGroupName(QString::fromLatin1("Gruppe \xfc"));
    // The setter counts rows and columns from 0, whereas the tray's lookups count from 1. Index 95
    // is set as row 7, column 11 and found again as row 8, column 12.
    for (int i = 0; i < 96; ++i)
    {
        w.SetSampleProperties(i / 12, i % 12, i % 4 != 0, QString("Patient %1").arg(i), 2000 + i, i % 9,
                              1.0f + i * 0.5f, 0.125f * i, i % 6 == 0, 1 + i % 3, i % 3, i % 10);
    }
    // Row -1 selects the tubes, with the tube counted from 0. The tube named "Tube 3" is therefore
    // tube number 4 in the tray.
    for (int n = 0; n < 10; ++n)
        w.SetSampleProperties(-1, n, n % 2 == 1, QString("Tube %1").arg(n), 700, 60, 5, 2, true, 2, 1, 1);
    CZarvoTray* tray = nullptr;
    w.GetTray(tray);
    CZarvoSampleContainer* container = nullptr;
    tray->GetContainer(2, 3, container);
    container->SetSampleType(CZarvoSampleContainer::ZarvoIsotypeControl);
    tray->GetContainer(0, 4, container);
    container->SetSampleType(CZarvoSampleContainer::ZarvoPositiveControl);
    // SaveToFile refuses a worklist without this flag, even when everything else is set.
    w.SetWorklistLoaded(true);
    return w;
}
} // namespace

TEST_F(WorklistFile, RichWorklistRoundTripsByteForByte)
{
    for (const char* assay : {"SolvanePro", "Ferrowin"})
    {
        CZarvoWorklist original = RichWorklist(assay);
        ASSERT_EQ(original.SaveToFile(Path("a.zwl")), 0) << assay;
        CZarvoWorklist read;
        ASSERT_EQ(read.CreateFromFile(Path("a.zwl")), 0) << assay;
        ASSERT_EQ(read.SaveToFile(Path("b.zwl")), 0) << assay;
        // The equal bytes also cover fields that have no check of their own below. Those checks
        // then show that the values are the ones set, not merely the same ones twice.
        EXPECT_EQ(Get(Path("a.zwl")), Get(Path("b.zwl"))) << assay;

        EXPECT_TRUE(read.IsWorklistLoaded());
        QString text;
        read.GetWorklistFileName(text);
        EXPECT_EQ(text, Path("a.zwl"));
        read.GetSampleGroupName(text);
        EXPECT_EQ(text, QString::fromLatin1("Gruppe \xfc"));
        EXPECT_EQ(read.GetAcquisitionOrder(), CZarvoWorklist::ZarvoByColumn);
        EXPECT_TRUE(read.GetCapillaryWashState());
        EXPECT_FALSE(read.GetMixerWashState());
        EXPECT_EQ(read.GetCapillaryWashTime(), 4);
        EXPECT_EQ(read.GetMixTime(), 9);
        EXPECT_EQ(read.GetMixSpeed(), 5);
        EXPECT_EQ(read.GetQuickCleanFrequency(), 48);
        read.GetSettingsFileName(text);
        EXPECT_EQ(text, "bright.zst");
        EXPECT_EQ(read.GetOperationAfterClog(), 2);
        int row = 0, column = 0;
        read.GetAdjustSettingsWellName(row, column);
        // Row and column are packed into one number: D05 gives 4 x 100 + 5 = 405. Names with T or
        // w lie in row 0, where the w positions follow the ten tubes, so w3 is 10 + 3 = 13 and T08
        // is 8.
        EXPECT_EQ(row * 100 + column, 405);
        read.GetBackflushWell(row, column);
        EXPECT_EQ(row * 100 + column, 13);
        read.GetQuickCleanWell(row, column);
        EXPECT_EQ(row * 100 + column, 8);
        float threshold = 0;
        read.GetClogThreshold(threshold);
        // Can be compared exactly because 0.125 has an exact binary form and loses nothing between
        // double and float.
        EXPECT_EQ(threshold, 0.125f);
        EXPECT_TRUE(read.IsAppendAllowed());
        EXPECT_EQ(read.GetCapillaryWashTube(), -2);
        EXPECT_EQ(read.GetCleanType(), 2);
        EXPECT_EQ(read.GetCleanAndShutdownTubeNo(), 6);

        CZarvoSampleContainer* container = nullptr;
        TrayOf(read)->GetContainer(8, 12, container);
        EXPECT_EQ(IdOf(container), "Patient 95");
        EXPECT_TRUE(container->GetAcquisitionState());
        // Worked out for index 95: 2000 + 95 events, 1 + 95 % 3 = 3 replicates, and a dilution of
        // 1 + 95 x 0.5 = 48.5.
        EXPECT_EQ(container->GetEventsToAcquire(), 2095);
        EXPECT_EQ(container->GetNumReplicates(), 3);
        EXPECT_FLOAT_EQ(container->GetDilutionFactor(), 48.5f);
        TrayOf(read)->GetContainer(2, 3, container);
        EXPECT_EQ(container->GetSampleType(), CZarvoSampleContainer::ZarvoIsotypeControl);
        TrayOf(read)->GetContainer(0, 4, container);
        EXPECT_EQ(container->GetSampleType(), CZarvoSampleContainer::ZarvoPositiveControl);
        EXPECT_EQ(IdOf(container), "Tube 3");
        EXPECT_TRUE(container->GetAutoSaveFCS20Flag());
    }
}

TEST_F(WorklistFile, PlateOf384WellsRoundTrips)
{
    CZarvoWorklist original;
    original.Create(CZarvoTray::ZarvoPlate384, 10);
    original.SetAssayName("Ferrowin"); // the name that code 0 reads back as, so the trailer matches too
    // The last position of the larger plate, given as 15 and 23 counted from 0. It moves if the
    // reader or the writer uses the dimensions of the smaller grid.
    original.SetSampleProperties(15, 23, true, "last", 1, 2, 3, 4, true, 5, 1, 1);
    original.SetWorklistLoaded(true);
    ASSERT_EQ(original.SaveToFile(Path("a.zwl")), 0);
    CZarvoWorklist read;
    ASSERT_EQ(read.CreateFromFile(Path("a.zwl")), 0);
    EXPECT_EQ(TrayOf(read)->GetPlateFormat(), CZarvoTray::ZarvoPlate384);
    CZarvoWell* well = nullptr;
    ASSERT_EQ(TrayOf(read)->GetWell(16, 24, well), 0);
    EXPECT_EQ(IdOf(well), "last");
    ASSERT_EQ(read.SaveToFile(Path("b.zwl")), 0);
    EXPECT_EQ(Get(Path("a.zwl")), Get(Path("b.zwl")));
}

// Trays built with fewer tubes, without tubes (so without wells) or with an unknown format still give
// files that read back, their missing positions as a new tray has them.
TEST_F(WorklistFile, TrayWithMissingPositionsSavesAReadableFile)
{
    // The built column tells whether the tray had any positions to write. The unknown format 7
    // comes back as a plate with 16 rows.
    struct Case
    {
        int format, tubes, rows;
        bool built;
    };
    for (const Case& c : {Case{0, 4, 8, true}, Case{0, 0, 8, false}, Case{7, 10, 16, false}})
    {
        CZarvoWorklist w;
        w.Create(CZarvoTray::ZarvoPlateFormat(c.format), c.tubes);
        w.SetAssayName("Marlo");
        // Takes effect only where the first tube exists. In the other two cases there is nothing
        // to set, and the file later shows the default ID T01.
        w.SetSampleProperties(-1, 0, true, "own", 1, 0, 1, 1, false, 1, 2, 2);
        w.SetWorklistLoaded(true);
        ASSERT_EQ(w.SaveToFile(Path("out.zwl")), 0) << c.format << "/" << c.tubes;
        CZarvoWorklist back;
        ASSERT_EQ(back.CreateFromFile(Path("out.zwl")), 0) << c.format << "/" << c.tubes;
        CZarvoTray* tray = TrayOf(back);
        EXPECT_EQ(tray->GetNumRows(), c.rows);
        CZarvoSampleContainer* container = nullptr;
        tray->GetContainer(1, 1, container);
        EXPECT_EQ(IdOf(container), "A01");
        tray->GetContainer(0, 1, container);
        EXPECT_EQ(IdOf(container), c.built ? "own" : "T01");
        // None of the three trays has a tube 7, so its ID and its 1000 events can only be the
        // defaults filled in for a missing position.
        tray->GetContainer(0, 7, container);
        EXPECT_EQ(IdOf(container), "T07");
        EXPECT_EQ(container->GetEventsToAcquire(), 1000);
    }
}

TEST_F(WorklistFile, HandWrittenFileReadsFieldByField)
{
    const QByteArray bytes = Build(Layout());
    CZarvoWorklist w;
    ASSERT_EQ(w.CreateFromFile(Put(bytes)), 0);
    QString text;
    w.GetAssayName(text);
    EXPECT_EQ(text, "Kelvara");
    w.GetSampleGroupName(text);
    EXPECT_EQ(text, QString::fromLatin1("Group \xe9"));
    EXPECT_EQ(w.GetAcquisitionOrder(), CZarvoWorklist::ZarvoByColumn);
    EXPECT_EQ(w.GetCapillaryWashTime(), 3);
    EXPECT_TRUE(w.GetMixerWashState());
    EXPECT_TRUE(w.GetMixerState());
    EXPECT_EQ(w.GetMixTime(), 4);
    EXPECT_EQ(w.GetMixSpeed(), 1);
    EXPECT_EQ(w.GetMaxAllowedTimeAfterMix(), 120);
    int value = 0;
    w.GetDocVersion(value);
    EXPECT_EQ(value, 11);
    EXPECT_EQ(w.GetQuickCleanFrequency(), 24);
    short limit = 0;
    w.GetHighConcWarningLimit(limit);
    EXPECT_EQ(limit, 300);
    EXPECT_FALSE(w.IsRCSEnable());
    w.GetSettingsFileName(text);
    EXPECT_EQ(text, "fluid.zst");
    EXPECT_EQ(w.GetOperationAfterClog(), 2);
    int row = 0, column = 0;
    w.GetAdjustSettingsWellName(row, column);
    // C03 packs to 303 in the row x 100 + column form. T09 becomes 9, and w6 becomes 16 because it
    // follows the ten tubes.
    EXPECT_EQ(row * 100 + column, 303);
    w.GetBackflushWell(row, column);
    EXPECT_EQ(row * 100 + column, 9);
    w.GetQuickCleanWell(row, column);
    EXPECT_EQ(row * 100 + column, 16);
    float threshold = 0;
    w.GetClogThreshold(threshold);
    EXPECT_EQ(threshold, 0.5f);
    w.GetBeadlotNumber(text);
    EXPECT_EQ(text, "BL-42");
    w.GetExpirationDate(text);
    EXPECT_EQ(text, "2030-12");
    w.GetExpectedParticles(value);
    EXPECT_EQ(value, 100000);
    EXPECT_TRUE(w.IsAppendAllowed());
    EXPECT_EQ(w.GetCapillaryWashTube(), 2);
    EXPECT_EQ(w.GetCleanType(), 3);
    EXPECT_EQ(w.GetCleanAndShutdownTubeNo(), 7);

    CZarvoTray* tray = TrayOf(w);
    ASSERT_NE(tray, nullptr);
    for (int index = 0; index < 96; ++index)
    {
        CZarvoWell* well = nullptr;
        // Turns the running index into a position counted from 1: index 13 is row 2, column 2,
        // index 95 is row 8, column 12.
        ASSERT_EQ(tray->GetWell(index / 12 + 1, index % 12 + 1, well), 0);
        EXPECT_EQ(IdOf(well), QString("S-%1").arg(index));
        EXPECT_EQ(well->GetAcquisitionState(), index % 3 == 0);
        EXPECT_EQ(well->GetEventsToAcquire(), 1000 + index);
        EXPECT_EQ(well->GetTimeToAcquire(), index % 7);
        EXPECT_EQ(well->GetAutoSaveFCS20Flag(), index % 5 == 0);
        EXPECT_EQ(well->GetNumReplicates(), 1 + index % 4);
        EXPECT_EQ(well->GetMixSpeed(), index % 3);
        EXPECT_EQ(well->GetMixTime(), index % 10);
        EXPECT_FLOAT_EQ(well->GetDilutionFactor(), 1.5f + index);
        EXPECT_FLOAT_EQ(well->GetOriginalVolume(), 0.25f * (index % 8));
        const int type = index % 11 == 1 ? 1 : index % 11 == 2 ? 2 : 0;
        EXPECT_EQ(well->GetSampleType(), type) << index;
    }
    CZarvoTube* tube = nullptr;
    ASSERT_EQ(tray->GetTube(4, tube), 0);
    EXPECT_EQ(IdOf(tube), "Tube 4");
    EXPECT_TRUE(tube->GetAcquisitionState());
    EXPECT_EQ(tube->GetEventsToAcquire(), 2000);
    EXPECT_EQ(tube->GetSampleType(), CZarvoSampleContainer::ZarvoIsotypeControl);
    tray->GetTube(5, tube);
    EXPECT_EQ(tube->GetSampleType(), CZarvoSampleContainer::ZarvoPositiveControl);
    // The header states ten tubes, so the six records behind them must not be reachable as tubes
    // 11 to 16.
    EXPECT_EQ(tray->GetTube(11, tube), 1);

    // The library's writer puts the same worklist back into the same bytes.
    ASSERT_EQ(w.SaveToFile(Path("out.zwl")), 0);
    EXPECT_EQ(Get(Path("out.zwl")), bytes);
}

TEST_F(WorklistFile, ClusteringWordSurvivesForAssaysWithoutLimits)
{
    Layout layout;
    // Code 0 stores a clustering word where other assays have their limits. Version 4 ends the
    // file right after the position records, which leaves the expected bytes simple.
    layout.assayCode = 0;
    layout.version = 4;
    layout.clusteringForm = true;
    layout.clusteringWord = 1;
    layout.trailer = false;
    QByteArray bytes = Build(layout);
    CZarvoWorklist w;
    ASSERT_EQ(w.CreateFromFile(Put(bytes)), 0);
    EXPECT_TRUE(w.IsRCSEnable());
    ASSERT_EQ(w.SaveToFile(Path("out.zwl")), 0);
    // The input had no trailer, but the writer adds one. It carries the name that code 0 reads
    // back as, so the output is the input plus exactly these bytes.
    FileBytes trailer;
    trailer.Text("Ferrowin " + QCoreApplication::applicationVersion().toLatin1());
    EXPECT_EQ(Get(Path("out.zwl")), bytes + trailer.bytes);
}

TEST_F(WorklistFile, BadFilesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        // A lambda without captures converts to a plain function pointer, so each row can carry
        // its own change. It is applied to a fresh Layout, which leaves one deviation per file.
        void (*change)(Layout&);
    };
    const Case cases[] = {
        {"magic", [](Layout& l) { l.magic = "ZBin0.92"; }},
        {"order 2", [](Layout& l) { l.order = 2; }},
        {"order -1", [](Layout& l) { l.order = -1; }},
        {"capillary wash time 10", [](Layout& l) { l.washTime = 10; }},
        {"mix time 10", [](Layout& l) { l.mixTime = 10; }},
        {"mix speed 6", [](Layout& l) { l.mixSpeed = 6; }},
        {"plate format 2", [](Layout& l) { l.format = 2; }},
        {"well row 0", [](Layout& l) { l.badWell = 5, l.badRow = 0, l.badColumn = 3; }},
        {"well column 13", [](Layout& l) { l.badWell = 95, l.badRow = 8, l.badColumn = 13; }},
        {"tube 0", [](Layout& l) { l.firstTubeNumber = 0; }},
        {"tube 11", [](Layout& l) { l.firstTubeNumber = 11; }},
        {"negative text count", [](Layout& l) { l.settingsTextCount = -1000; }},
        {"text count beyond the file", [](Layout& l) { l.settingsTextCount = 0x7fffffff; }},
    };
    for (const Case& c : cases)
    {
        Layout layout;
        c.change(layout);
        CZarvoWorklist w;
        // The old content differs from the file in all that is checked below: 16 rows against 8,
        // other names, no assay. Even a partly adopted file would therefore show.
        w.Create(CZarvoTray::ZarvoPlate384, 16);
        w.SetWorklistFileName("before.zwl");
        w.SetSampleGroupName("before");
        CZarvoTray* trayBefore = TrayOf(w);
        EXPECT_EQ(w.CreateFromFile(Put(Build(layout))), 1) << c.what;
        QString text;
        w.GetWorklistFileName(text);
        EXPECT_EQ(text, "before.zwl") << c.what;
        w.GetSampleGroupName(text);
        EXPECT_EQ(text, "before") << c.what;
        w.GetAssayName(text);
        EXPECT_EQ(text, "") << c.what;
        // The pointer itself must be unchanged. A new tray with equal content would leave pointers
        // that callers already hold pointing to the old one.
        EXPECT_EQ(TrayOf(w), trayBefore) << c.what;
        EXPECT_EQ(TrayOf(w)->GetNumRows(), 16) << c.what;
        EXPECT_FALSE(w.IsWorklistLoaded()) << c.what;
    }
}

TEST_F(WorklistFile, MissingEmptyAndOversizedFilesAreRefused)
{
    CZarvoWorklist w;
    EXPECT_EQ(w.CreateFromFile(Path("absent.zwl")), 1);
    EXPECT_EQ(w.CreateFromFile(Put(QByteArray())), 1);
    // Seven bytes, one short of the identification at the start of the file. The next case has all
    // eight but nothing behind them.
    EXPECT_EQ(w.CreateFromFile(Put("ZBin0.9")), 1);
    EXPECT_EQ(w.CreateFromFile(Put("ZBin0.93")), 1);
    // A path that exists but is a directory must be refused like a missing file.
    EXPECT_EQ(w.CreateFromFile(dir.path()), 1);

    // The file starts with valid content and is then grown to 17 MiB, so its beginning gives no
    // reason for the refusal.
    QFile big(Put(Build(Layout()), "big.zwl"));
    ASSERT_TRUE(big.resize(17 * 1024 * 1024));
    EXPECT_EQ(w.CreateFromFile(big.fileName()), 1);
    EXPECT_FALSE(w.IsWorklistLoaded());
}

TEST_F(WorklistFile, TrailerIsOptionalButMustBeWhole)
{
    Layout layout;
    layout.trailer = false;
    const QByteArray bare = Build(layout);
    CZarvoWorklist w;
    EXPECT_EQ(w.CreateFromFile(Put(bare)), 0);
    // Fewer than four bytes cannot hold a count: they are ignored like a missing trailer.
    EXPECT_EQ(w.CreateFromFile(Put(bare + QByteArray("\x05\x00", 2))), 0);
    FileBytes zero;
    // A count of zero is an empty but complete trailer, and the file is accepted.
    zero.I32(0);
    EXPECT_EQ(w.CreateFromFile(Put(bare + zero.bytes)), 0);
    FileBytes cut;
    // The count promises 20 bytes and only five follow. A trailer that has begun but is cut off
    // makes the reader refuse the entire file, although all the worklist data before it is
    // complete.
    cut.I32(20).bytes.append("short");
    EXPECT_EQ(w.CreateFromFile(Put(bare + cut.bytes)), 1);
}

TEST_F(WorklistFile, BothWashStatesReadBackAsMixerWashOnly)
{
    Layout layout;
    // The two wash states exclude each other in the worklist. When a file sets both, the mixer
    // wash wins and the capillary wash reads as off.
    layout.capillaryWash = true;
    layout.mixerWash = true;
    CZarvoWorklist w;
    ASSERT_EQ(w.CreateFromFile(Put(Build(layout))), 0);
    EXPECT_TRUE(w.GetMixerWashState());
    EXPECT_FALSE(w.GetCapillaryWashState());
}

TEST_F(WorklistFile, LimitsOutsideTheirRangeBecome500)
{
    for (int bad : {20, 10000, -5})
    {
        Layout layout;
        // The warning limit follows the third value of the block, so only that one is changed; the
        // first two stay at 300.
        layout.limits[2] = qint16(bad);
        CZarvoWorklist read;
        ASSERT_EQ(read.CreateFromFile(Put(Build(layout))), 0);
        short limit = 0;
        read.GetHighConcWarningLimit(limit);
        EXPECT_EQ(limit, 500) << bad;

        CZarvoWorklist written = RichWorklist("SolvanePlus");
        // The value goes in unchecked through the setter. The writer replaces it, and the
        // replacement must also be found in the worklist that was saved.
        written.SetGeneralProperties("SolvanePlus", 0, 1, true, false, 11, 0, bad, 1);
        ASSERT_EQ(written.SaveToFile(Path("out.zwl")), 0);
        written.GetHighConcWarningLimit(limit);
        EXPECT_EQ(limit, 500) << "stored back after the save";
        CZarvoWorklist back;
        ASSERT_EQ(back.CreateFromFile(Path("out.zwl")), 0);
        back.GetHighConcWarningLimit(limit);
        EXPECT_EQ(limit, 500);
    }
}

// The limits block's first three values are the triggers of capillary speeds 1, 2 and 5; one outside
// 50..9999 gives that speed's default. Assays without the block keep the defaults.
TEST_F(WorklistFile, TheThreeLimitsAreThePerSpeedTriggers)
{
    // The third row tests the edges: 50 and 9999 are still accepted, whereas 49 falls back to the
    // default of 500 for its speed.
    struct Case
    {
        qint32 assayCode;
        qint16 limits[3];
        short triggers[3];
    } cases[] = {
        {19, {1500, 900, 70}, {1500, 900, 70}},
        {19, {20, 10000, -5}, {1200, 800, 500}},
        {19, {50, 9999, 49}, {50, 9999, 500}},
        {0, {1500, 900, 70}, {1200, 800, 500}}, // the clustering form
    };
    for (const Case& c : cases)
    {
        Layout layout;
        layout.assayCode = c.assayCode;
        // Keeps the form in step with the assay code. For code 0 the limits of the row never reach
        // the file, so the defaults must appear.
        layout.clusteringForm = c.assayCode == 0;
        // Copies three values; the fourth in the layout keeps its zero.
        std::copy(std::begin(c.limits), std::end(c.limits), layout.limits);
        CZarvoWorklist read;
        ASSERT_EQ(read.CreateFromFile(Put(Build(layout))), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read.GetHighConcentrationTrigger(i), c.triggers[i]) << c.limits[0] << " " << i;
    }
}

TEST_F(WorklistFile, Version4FileResetsTheLaterFieldsItLacks)
{
    Layout layout;
    layout.version = 4;
    // The worklist starts filled so that a reset can be told from an untouched field. Settings
    // name, clog detection, adjust well, clean type and shutdown tube return to defaults.
    CZarvoWorklist w = RichWorklist("Kelvara");
    // These two wells and the threshold are the fields a version 4 file leaves as they were, so
    // values unlike the defaults are set beforehand.
    w.SetBackflushWell("T02");
    w.SetQuickCleanWell("T03");
    w.SetClogThreshold(7.0);
    ASSERT_EQ(w.CreateFromFile(Put(Build(layout))), 0);
    QString text;
    w.GetSettingsFileName(text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(w.IsAutomaticClogDetectionEnable());
    int row = 0, column = 0;
    w.GetAdjustSettingsWellName(row, column);
    // 101 is row 1, column 1, which replaces the D05 set before the read.
    EXPECT_EQ(row * 100 + column, 101);
    w.GetBackflushWell(row, column);
    EXPECT_EQ(row * 100 + column, 2);
    w.GetQuickCleanWell(row, column);
    EXPECT_EQ(row * 100 + column, 3);
    float threshold = 0;
    w.GetClogThreshold(threshold);
    EXPECT_EQ(threshold, 7.0f);
    EXPECT_EQ(w.GetCleanType(), 1);
    EXPECT_EQ(w.GetCleanAndShutdownTubeNo(), -1);
}

TEST_F(WorklistFile, Version3FileKeepsItsEarlyFields)
{
    Layout layout;
    // Version 3 stores the settings name, the operation after a clog and the adjust well ahead of
    // the grid. B02 reads back as 2 x 100 + 2 = 202.
    layout.version = 3;
    CZarvoWorklist w;
    ASSERT_EQ(w.CreateFromFile(Put(Build(layout))), 0);
    QString text;
    w.GetSettingsFileName(text);
    EXPECT_EQ(text, "v3.zst");
    EXPECT_EQ(w.GetOperationAfterClog(), 2);
    int row = 0, column = 0;
    w.GetAdjustSettingsWellName(row, column);
    EXPECT_EQ(row * 100 + column, 202);
    // Saved again it becomes a version-4 file.
    ASSERT_EQ(w.SaveToFile(Path("out.zwl")), 0);
    int version = 0;
    w.GetDocVersion(version);
    EXPECT_EQ(version, 4);
}

// Every assay the reader knows is saved with its own code and reads back as itself; names are matched
// without regard to case, and the former 4-parameter name keeps the code its files always had.
TEST_F(WorklistFile, EveryAssayCodeRoundTrips)
{
    // The code is what the file must contain and readBack the name expected after reading. The two
    // differ in text for the former name and for the spellings in other case, which therefore
    // cannot come back as they were given.
    const struct
    {
        const char* name;
        qint32 code;
        const char* readBack;
    } cases[] = {
        {"Ferrowin", 0, "Ferrowin"},
        {"Solvane", 1, "Solvane"},
        {"Tramo", 2, "Tramo"},
        {"MultiDrevane", 3, "MultiDrevane"},
        {"Marlo", 4, "Marlo"},
        {"Orbanel", 5, "Orbanel"},
        {"SolvaneZOD", 6, "SolvaneZOD"},
        {"SolvaneSSc", 7, "SolvaneSSc"},
        {"6-Parameter Tivan-96", 8, "6-Parameter Tivan-96"},
        {"Check", 9, "Check"},
        {"CheckZOD", 10, "CheckZOD"},
        {"Quenmor", 11, "Quenmor"},
        {"Fynlore", 12, "Fynlore"},
        {"Brastel", 13, "Brastel"},
        {"Halbrin4", 14, "Halbrin4"},
        {"SolvanePlus", 15, "SolvanePlus"},
        {"Lunfer", 16, "Lunfer"},
        {"Sybrath", 17, "Sybrath"},
        {"SolvanePro", 18, "SolvanePro"},
        {"Kelvara", 19, "Kelvara"},
        {"4-Parameter Tivan-96", 8, "6-Parameter Tivan-96"},
        {"solvanepro", 18, "SolvanePro"},
        {"SOLVANE", 1, "Solvane"},
        {"checkzod", 10, "CheckZOD"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CZarvoWorklist w;
        w.Create(CZarvoTray::ZarvoPlate96, 10);
        w.SetGeneralProperties(c.name, 0, 1, true, false, 11, 0, 700, 1);
        w.SetWorklistLoaded(true);
        ASSERT_EQ(w.SaveToFile(Path("out.zwl")), 0);
        const QByteArray bytes = Get(Path("out.zwl"));
        // The assay code is the first field after the eight bytes that identify the file.
        EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 8), c.code);
        CZarvoWorklist back;
        ASSERT_EQ(back.CreateFromFile(Path("out.zwl")), 0);
        QString name;
        back.GetAssayName(name);
        EXPECT_EQ(name, c.readBack);
        // Saved again, the file is the same.
        ASSERT_EQ(back.SaveToFile(Path("again.zwl")), 0);
        // The trailer holds the assay name. When a name comes back in another spelling the second
        // file differs there, so only the code can be compared.
        if (std::strcmp(c.name, c.readBack) == 0)
            EXPECT_EQ(Get(Path("again.zwl")), bytes);
        else
            EXPECT_EQ(qFromLittleEndian<qint32>(Get(Path("again.zwl")).constData() + 8), c.code);
        ZarvoWorklistProperties properties;
        ASSERT_EQ(back.GetWorklistProperties(&properties), 0);
        EXPECT_EQ(properties.assayType, c.code);
    }
}

// A name without a code is refused: nothing is written and the file there stays as it was. The
// properties record, which has no value for "none", reports such an assay as code 0.
TEST_F(WorklistFile, AssayWithoutACodeIsNotSaved)
{
    // Names that merely contain a known one must not match: Ferrowin2 adds a character, and
    // Tivan-96 lacks its prefix. The name the reader gives to unknown codes cannot be saved
    // either.
    for (const char* name : {"Nobody", "", "Unknown", "Ferrowin2", "Tivan-96"})
    {
        SCOPED_TRACE(name);
        const QString path = Put("the previous worklist");
        CZarvoWorklist w;
        w.Create(CZarvoTray::ZarvoPlate96, 10);
        w.SetGeneralProperties(name, 0, 1, true, false, 11, 0, 700, 1);
        w.SetWorklistLoaded(true);
        EXPECT_EQ(w.SaveToFile(path), 1);
        EXPECT_EQ(Get(path), "the previous worklist");
        // The save is tried a second time on a path where nothing exists, since a refusal must not
        // leave a new, empty file behind.
        EXPECT_EQ(w.SaveToFile(Path("fresh.zwl")), 1);
        EXPECT_FALSE(QFile::exists(Path("fresh.zwl")));
        ZarvoWorklistProperties properties;
        ASSERT_EQ(w.GetWorklistProperties(&properties), 0);
        // The code 0 given here is also that of Ferrowin, so a caller cannot tell from the record
        // alone that the assay has no code.
        EXPECT_EQ(properties.assayType, 0);
    }
    // Codes the reader does not know read as "Unknown", which is then refused too.
    for (qint32 code : {20, -1, 1000})
    {
        SCOPED_TRACE(code);
        Layout layout;
        // The rest stays in the limits form. Both forms take eight bytes, so the reader keeps its
        // place whichever one it assumes for an unknown code.
        layout.assayCode = code;
        CZarvoWorklist w;
        ASSERT_EQ(w.CreateFromFile(Put(Build(layout))), 0);
        QString name;
        w.GetAssayName(name);
        EXPECT_EQ(name, "Unknown");
        EXPECT_EQ(w.SaveToFile(Path("unknown.zwl")), 1);
    }
}

TEST_F(WorklistFile, SaveRefusesWithoutLoadedFlagPathOrTrayAndLeavesTheFileAlone)
{
    const QString path = Put("precious");
    CZarvoWorklist w;
    w.Create(CZarvoTray::ZarvoPlate96, 10);
    EXPECT_EQ(w.SaveToFile(path), 1);
    EXPECT_EQ(Get(path), "precious");
    // From here on the worklist could be saved, so the next three refusals come from the path:
    // empty, in a folder that does not exist, and a directory.
    w.SetWorklistLoaded(true);
    EXPECT_EQ(w.SaveToFile(QString()), 1);
    EXPECT_EQ(w.SaveToFile(Path("no/such/folder/x.zwl")), 1);
    EXPECT_EQ(w.SaveToFile(dir.path()), 1);
    // Marked as loaded but never given a tray: the flag alone is not enough, and the file must
    // stay untouched.
    CZarvoWorklist trayless;
    trayless.SetWorklistLoaded(true);
    EXPECT_EQ(trayless.SaveToFile(path), 1);
    EXPECT_EQ(Get(path), "precious");
}

TEST_F(WorklistFile, WriterReplacementsAreStoredBack)
{
    CZarvoWorklist w = RichWorklist("Ferrowin");
    // The writer does not store 8 as a wash time but puts 6 in its place, and raises version 2 to
    // 4. Both replacements must appear in the worklist as well as in the file, or the two would
    // disagree after a save.
    w.SetCapillaryWashTime(CZarvoWorklist::ZarvoCapillaryWashTime(8));
    w.SetGeneralProperties("Ferrowin", 0, 2, true, false, 2, 0, 500, 1);
    ASSERT_EQ(w.SaveToFile(Path("out.zwl")), 0);
    EXPECT_EQ(w.GetCapillaryWashTime(), 6);
    int version = 0;
    w.GetDocVersion(version);
    EXPECT_EQ(version, 4);
    const QByteArray bytes = Get(Path("out.zwl"));
    // magic, code, order, text "Gruppe \xfc" (4 + 8), capillary wash flag, then the wash time.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 8 + 4 + 4 + 12 + 2), 6);
}

// A save that fails part-way reports it, keeps the old file and does not touch the worklist.
TEST_F(WorklistFile, FailedWriteIsReportedAndTheOldFileSurvives)
{
    const QString path = Put("the previous worklist");
    CZarvoWorklist w = RichWorklist("Ferrowin");
    // A successful save would turn this 8 into 6. Finding 8 after the failure shows that
    // replacements reach the worklist only once the file has been written.
    w.SetCapillaryWashTime(CZarvoWorklist::ZarvoCapillaryWashTime(8));

    // Writes beyond 1 KiB fail.
    int result = 0;
    {
        // The limit lasts only for this block, so the checks below run without it. A well record
        // takes more than 60 bytes, so 96 of them are far beyond 1024 and the write has to fail
        // part-way.
        const TFileSizeLimit small(1024);
        ASSERT_TRUE(small.isSet());
        result = w.SaveToFile(path);
    }

    EXPECT_EQ(result, 1);
    EXPECT_EQ(Get(path), "the previous worklist");
    EXPECT_EQ(w.GetCapillaryWashTime(), 8);
    // The one file is the previous worklist.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left behind";
}
