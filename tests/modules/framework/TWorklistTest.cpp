// The worklist model through the real library (the program's build), its port filled from the core seam.
#include "app/TWorklistCorePort.h"
#include "app/TZarvoCore.h"
#include "TBuildEngine.h"
#include "dialogs/TAParamNamesDlg.h"
#include "kit/TDialogRunner.h"
#include "worklist/TSaveAlert.h"
#include "worklist/TTubeItem.h"
#include "worklist/TWorklist.h"
#include "worklist/TWorklistFields.h"
#include "worklist/TWorklistPort.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace
{
// The engine is asked for under the same name at each use, so what one test loads into the library
// can still be there in the next.
ZarvoHandle Engine()
{
    return SharedBuildEngine("test_module_worklist");
}

// What the model sent last, as the library received it.
std::vector<ZarvoWorklistProperties> gSentWorklists;
// Holds copies in the order sent, so an index here stands for a place on the plate.
std::vector<ZarvoContainerProperties> gSentContainers;
// The library's own setters, which the recorders call; null until SetUp has taken them from the
// port.
int32_t (*gRealSetWorklist)(ZarvoHandle, const ZarvoWorklistProperties*) = nullptr;
int32_t (*gRealSetContainer)(ZarvoHandle, const ZarvoContainerProperties*) = nullptr;

// Copies the record before passing it on, so a record is kept even if the library refuses it, and
// hands the library's result back unchanged.
int32_t RecordWorklist(ZarvoHandle engine, const ZarvoWorklistProperties* properties)
{
    gSentWorklists.push_back(*properties);
    return gRealSetWorklist(engine, properties);
}

// Does the same for one container; LoadIntoLibrary calls it once for each well and tube place.
int32_t RecordContainer(ZarvoHandle engine, const ZarvoContainerProperties* properties)
{
    gSentContainers.push_back(*properties);
    return gRealSetContainer(engine, properties);
}

// Puts recorders between the model and the real library: the model calls the port, the port calls
// a recorder, and the recorder calls the library. A test can therefore check both what was sent
// and what the library made of it.
struct WorklistTest : ::testing::Test
{
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_NE(Engine(), 0);
        // Must come before the setters are saved below. TearDown leaves the recorders in the port,
        // so without a refill the second test would save a recorder as the real setter and it
        // would call itself without end.
        FillWorklistPort(WorklistPort(), TZarvoCore::Instance().Table(), Engine());
        ASSERT_TRUE(WorklistPort().IsComplete());
        gRealSetWorklist = WorklistPort().SetWorklistProperties;
        gRealSetContainer = WorklistPort().SetContainerProperties;
        WorklistPort().SetWorklistProperties = &RecordWorklist;
        WorklistPort().SetContainerProperties = &RecordContainer;
        // The lists are global, so records of the test before would otherwise be counted in this
        // one.
        gSentWorklists.clear();
        gSentContainers.clear();
        // A new worklist takes its assay from this global, which some tests change.
        WorklistAssayCode = 18;
    }
    // One test installs the address of a table on its own stack; the reset keeps later tests from
    // reading through it.
    void TearDown() override { SetWorklistVersionTable(nullptr); }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The library's record as it hands it out, bypassing the model.
    static ZarvoWorklistProperties LibraryRecord()
    {
        ZarvoWorklistProperties record;
        // Zeroed first, so that whatever GetWorklist does not write reads as zero instead of stack
        // leftovers.
        std::memset(&record, 0, sizeof record);
        WorklistPort().GetWorklist(&record);
        return record;
    }
};

// The fields the records carry, as the test compares them.
QStringList Fields(const TWorklist& w)
{
    // As text, two worklists compare in one EXPECT_EQ that prints the differing entry.
    // VeryLowLimit, LowLimit and PlateFormat are not in the list; a new field must be added here
    // or the round trip will not notice it.
    return {QString::number(w.AssayCode), QString::number(w.AcquisitionOrder), w.Name,
            QString::number(w.CapillaryWash), QString::number(w.CapillaryWashTime), QString::number(w.MixerWash),
            QString::number(w.MixerOn), QString::number(w.MixTime), QString::number(w.MixSpeed),
            QString::number(w.DocVersion), QString::number(w.QuickCleanFrequency), QString::number(w.WellTimeout),
            QString::number(w.TubeTimeout), QString::number(w.HighConcLimit), w.SettingsFileName,
            QString::number(w.ClogOperation), w.AdjustSettingsWell, w.BackflushWell, w.QuickCleanWell,
            QString::number(w.ClogThreshold), QString::number(w.AppendAllowed), QString::number(w.CapillaryWashTube),
            QString::number(w.CleanType), QString::number(w.CleanShutdownTube), QString::number(w.CleanShutdownEnabled)};
}

QStringList Fields(const TWell& c)
{
    // Leaves out the markers, the status flags and the selection. Replicates is a uint8_t, which
    // promotes to int here, so it is written as a number and not as a character.
    return {QString::number(c.Row), QString::number(c.Column), c.SampleID, QString::number(c.Acquire),
            QString::number(c.EventsToAcquire), QString::number(c.TimeToAcquire), QString::number(c.Replicates),
            QString::number(c.DilutionFactor), QString::number(c.OriginalVolume), QString::number(c.SaveFCS20),
            QString::number(c.MixSpeed), QString::number(c.MixTime)};
}
} // namespace

TEST_F(WorklistTest, ANewWorklistHasTheDefaultsOfItsAssay)
{
    // The argument is the plate format: 0 gives 8 rows of 12, 1 gives 16 rows of 24.
    TWorklist worklist(0);
    EXPECT_EQ(NewWorklistDocVersion, 4);
    EXPECT_EQ(worklist.Name, QStringLiteral("Temp file"));
    EXPECT_EQ(worklist.AssayCode, 18);
    EXPECT_TRUE(worklist.MixerWash); // code 18 washes the mixer
    EXPECT_TRUE(worklist.MixerOn);
    EXPECT_EQ(worklist.HighConcLimit, 500);
    EXPECT_EQ(worklist.CleanShutdownTube, -1);
    ASSERT_EQ(worklist.Plate->Rows, 8);
    ASSERT_EQ(worklist.Plate->Columns, 12);
    QStringList names;
    // Row 0 is the row of 16 tube places and rows 1 to 8 are the wells, so the loop visits 16 + 96
    // = 112 containers. The names therefore hold T16 at index 15 and A01 at index 16.
    for (int row = 0; row <= 8; ++row)
        for (int column = 1; column <= (row == 0 ? 16 : 12); ++column)
        {
            const TWell* well = worklist.Plate->GetWell(row, column);
            ASSERT_NE(well, nullptr) << row << "," << column;
            names << well->SampleID;
            EXPECT_EQ(well->EventsToAcquire, 1000);
            EXPECT_EQ(well->Replicates, 1);
            EXPECT_EQ(well->DilutionFactor, 20.0);
            EXPECT_EQ(well->OriginalVolume, 10.0);
            EXPECT_FALSE(well->Acquire);
        }
    EXPECT_EQ(names.first(), QStringLiteral("T01"));
    EXPECT_EQ(names[15], QStringLiteral("T16"));
    EXPECT_EQ(names[16], QStringLiteral("A01"));
    EXPECT_EQ(names.last(), QStringLiteral("H12"));
    // Only the quantitation assay (19) warns at 2500, and only 15 and 18 wash the mixer.
    WorklistAssayCode = 19;
    TWorklist quantitation(0);
    // The code is read when a worklist is constructed, so this new one has the other limit.
    EXPECT_EQ(quantitation.HighConcLimit, 2500);
    EXPECT_FALSE(quantitation.MixerWash);
    EXPECT_EQ(WorklistAssayNameOf(19), QStringLiteral("ZarvoKelvara"));
    EXPECT_EQ(WorklistAssayNameOf(0), QStringLiteral("Ferrowin"));
    // A code without an assay gives an empty name.
    EXPECT_EQ(WorklistAssayNameOf(20), QString());
}

TEST_F(WorklistTest, TheAssayComesFromTheLibrary)
{
    // Cleared first, because SetUp has already put 18 there and the test would pass without the
    // call.
    WorklistAssayCode = 0;
    // The call returns the code and also stores it, with the assay's name, in the globals that new
    // worklists use.
    EXPECT_EQ(TakeWorklistAssay(TZarvoCore::Instance().Table(), Engine()), 18);
    EXPECT_EQ(WorklistAssayCode, 18);
    EXPECT_EQ(WorklistAssayName, QStringLiteral("SolvanePro"));
    TWorklist worklist(0);
    EXPECT_EQ(worklist.AssayCode, 18);
}

TEST_F(WorklistTest, GetWellAddressesWellsAndTubePlacesOfTheTray)
{
    const TWellArray plate(0);
    // Columns count from 1 in each row, while row 0 is valid and holds the tubes. The rows of the
    // table sit on both sides of each limit: column 16 exists in row 0 and 17 does not, column 12
    // exists in row 8 and 13 is too far in row 1.
    const struct
    {
        int row, column;
        const char* expected; // null: nothing
    } cases[] = {{0, 17, nullptr}, {9, 1, nullptr}, {0, 16, "T16"}, {0, 0, nullptr}, {1, 0, nullptr},
                 {1, 13, nullptr}, {8, 12, "H12"}, {-1, 1, nullptr}, {0, 1, "T01"}};
    for (const auto& c : cases)
    {
        const TWell* well = plate.GetWell(c.row, c.column);
        if (!c.expected)
            EXPECT_EQ(well, nullptr) << c.row << "," << c.column;
        else
        {
            ASSERT_NE(well, nullptr) << c.row << "," << c.column;
            EXPECT_EQ(well->SampleID, QString::fromLatin1(c.expected));
        }
    }
    EXPECT_EQ(plate.GetTube(17), nullptr);
    // The temporary array lives until the whole comparison is done, so the well's pointer is still
    // good. Row 16 is the letter P.
    EXPECT_EQ(TWellArray(1).GetWell(16, 24)->SampleID, QStringLiteral("P24"));
    EXPECT_EQ(TWellArray(2).GetWell(1, 1), nullptr); // no such plate format: no wells
    EXPECT_NE(TWellArray(2).GetWell(0, 5), nullptr); // the tube places all the same
    TWellArray tray(0);
    // Reaches the wells and the tube places alike, as the last of each shows.
    tray.SetAllDilutionFactors(4.0);
    EXPECT_EQ(tray.GetWell(8, 12)->DilutionFactor, 4.0);
    EXPECT_EQ(tray.GetTube(16)->DilutionFactor, 4.0);
}

TEST_F(WorklistTest, TheRecordSentIsWhatAnIndependentReaderUnpacks)
{
    TWorklist worklist(0);
    // Version 11 goes out unconverted and carries the settings and clean-up fields set below.
    worklist.DocVersion = 11;
    worklist.Name = QStringLiteral("Plate \xe9 7"); // Latin-1 on the way
    worklist.AcquisitionOrder = 1;
    worklist.MixerWash = false;
    worklist.CapillaryWash = true;
    worklist.CapillaryWashTime = 3;
    worklist.MixTime = 4;
    worklist.MixSpeed = 5;
    worklist.QuickCleanFrequency = 24;
    // WellTimeout stays off, so a mix-up of the two time-outs would show in the record.
    worklist.TubeTimeout = true;
    worklist.HighConcLimit = 700;
    worklist.SettingsFileName = QStringLiteral("/data/s.PRO.ZST");
    worklist.ClogOperation = 2;
    worklist.ClogThreshold = 1.5;
    worklist.AdjustSettingsWell = QStringLiteral("T05");
    worklist.AppendAllowed = true;
    worklist.CapillaryWashTube = 12;
    worklist.CleanType = 2;
    worklist.CleanShutdownEnabled = true;
    worklist.CleanShutdownTube = 7;
    // The plate owns the well; the pointer only edits it in place.
    TWell* b3 = worklist.Plate->GetWell(2, 3);
    b3->Acquire = true;
    b3->SampleID = QStringLiteral("CD4-7");
    b3->EventsToAcquire = 5000;
    b3->TimeToAcquire = 90;
    b3->Replicates = 3;
    b3->DilutionFactor = 2.5;
    b3->OriginalVolume = 40.0;
    b3->SaveFCS20 = true;
    b3->MixSpeed = 4;
    b3->MixTime = 1;
    worklist.LoadIntoLibrary();
    ASSERT_EQ(gSentWorklists.size(), 1u);
    // Every place is sent, not just the one to acquire: 96 wells and then the 16 tube places.
    ASSERT_EQ(gSentContainers.size(), 96u + 16u);
    EXPECT_TRUE(WorklistPort().Loaded());

    QFile record(Path("worklist.bin"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The bytes go out just as they lie in memory, so the reader checks the offsets and sizes of
    // the fields and not only their values.
    record.write(reinterpret_cast<const char*>(&gSentWorklists[0]), sizeof(ZarvoWorklistProperties));
    record.close();
    // Row by row from A01: B03 is the 15th container sent.
    const ZarvoContainerProperties& sent = gSentContainers[12 + 2];
    QFile container(Path("b3.bin"));
    ASSERT_TRUE(container.open(QIODevice::WriteOnly));
    container.write(reinterpret_cast<const char*>(&sent), sizeof sent);
    container.close();

    QProcess check;
    // The interpreter and the script come from macros that the build has to define.
    check.start(QStringLiteral(ZARVO_PYTHON),
                {QStringLiteral(ZARVO_RECORD_CHECK), record.fileName(), container.fileName()});
    // Also false if the process could not start, so a missing interpreter fails here.
    ASSERT_TRUE(check.waitForFinished(30000));
    ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    QHash<QString, QString> values;
    // Each line is name=value; only the first = splits, so a value may contain more of them.
    for (const QString& line : QString::fromUtf8(check.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    // maxTimeAfterMix, backflushWell and quickCleanWell are not set above: 600, w1 and w4 are the
    // values a new worklist sends.
    const std::pair<const char*, QString> expected[] = {
        {"assayCode", QStringLiteral("18")}, {"acquisitionOrder", QStringLiteral("1")},
        {"name", QStringLiteral("Plate \xe9 7")}, {"capillaryWash", QStringLiteral("1")},
        {"mixerWash", QStringLiteral("0")}, {"capillaryWashTime", QStringLiteral("3")},
        {"mixerOn", QStringLiteral("1")}, {"mixTime", QStringLiteral("4")}, {"mixSpeed", QStringLiteral("5")},
        {"maxTimeAfterMix", QStringLiteral("600")}, {"docVersion", QStringLiteral("11")},
        {"quickCleanFrequency", QStringLiteral("24")}, {"wellTimeout", QStringLiteral("0")},
        {"tubeTimeout", QStringLiteral("1")}, {"highConcLimit", QStringLiteral("700")},
        {"settingsFileName", QStringLiteral("/data/s.PRO.ZST")}, {"clogOperation", QStringLiteral("2")},
        {"adjustSettingsWell", QStringLiteral("T05")}, {"backflushWell", QStringLiteral("w1")},
        {"quickCleanWell", QStringLiteral("w4")}, {"clogThreshold", QStringLiteral("1.5")},
        {"appendAllowed", QStringLiteral("1")}, {"capillaryWashTube", QStringLiteral("12")},
        {"cleanType", QStringLiteral("2")}, {"cleanShutdownTube", QStringLiteral("7")},
        {"2,3.row", QStringLiteral("2")}, {"2,3.column", QStringLiteral("3")},
        {"2,3.sampleID", QStringLiteral("CD4-7")}, {"2,3.acquire", QStringLiteral("1")},
        {"2,3.eventsToAcquire", QStringLiteral("5000")}, {"2,3.timeToAcquire", QStringLiteral("90")},
        {"2,3.replicates", QStringLiteral("3")}, {"2,3.dilutionFactor", QStringLiteral("2.5")},
        {"2,3.originalVolume", QStringLiteral("40")}, {"2,3.saveFCS20", QStringLiteral("1")},
        {"2,3.mixSpeed", QStringLiteral("4")}, {"2,3.mixTime", QStringLiteral("1")}};
    // A name the reader did not print gives an empty value and so fails the comparison.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(values.value(QString::fromLatin1(name)), value) << name;
    // No byte outside the fields is set.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_FALSE(it.key().contains(QLatin1String("gap"))) << it.key().toStdString();
}

TEST_F(WorklistTest, DocumentVersionsAreConvertedOnBothRoads)
{
    // Written: the model keeps what it sent.
    const std::pair<int, int> written[] = {{4, 9}, {8, 11}, {10, 11}, {9, 9}, {11, 11}};
    // Versions 4, 8 and 10 are raised to 9, 11 and 11, while 9 and 11 go out as they are.
    for (const auto& [before, sent] : written)
    {
        TWorklist worklist(0);
        worklist.DocVersion = before;
        worklist.Plate->GetWell(1, 1)->Acquire = true;
        // Cleared in each pass, so the one record found belongs to this version.
        gSentWorklists.clear();
        worklist.LoadIntoLibrary();
        ASSERT_EQ(gSentWorklists.size(), 1u);
        EXPECT_EQ(gSentWorklists[0].docVersion, sent) << before;
        EXPECT_EQ(worklist.DocVersion, sent) << before;
    }
    // Read: a library worklist of version 8 (set directly) reads as 10, with the settings fields.
    TWorklist worklist(0);
    // Starts from the library's own record, so only the three fields changed below differ from
    // what it holds.
    ZarvoWorklistProperties record = LibraryRecord();
    record.docVersion = 8;
    std::strcpy(record.settingsFileName, "/x/old.ZST");
    // A tube other than the default, so the -1 read below shows that it was left out.
    record.cleanAndShutdownTube = 6;
    // Goes straight to the library; LoadIntoLibrary would have converted version 8 to 11 before
    // sending. The setter returns 0 on success.
    ASSERT_EQ(gRealSetWorklist(Engine(), &record), 0);
    worklist.ReadProperties();
    // The two roads differ: 8 becomes 11 when written but 10 when read.
    EXPECT_EQ(worklist.DocVersion, 10);
    EXPECT_EQ(worklist.SettingsFileName, QStringLiteral("/x/old.ZST"));
    EXPECT_EQ(worklist.CleanShutdownTube, -1); // version 10 carries no clean-and-shutdown tube
    EXPECT_FALSE(worklist.CleanShutdownEnabled);
}

TEST_F(WorklistTest, BothWashesReadBackWithTheCapillaryWashOff)
{
    TWorklist worklist(0);
    worklist.MixerWash = true;
    worklist.CapillaryWash = false;
    worklist.Plate->GetWell(1, 1)->Acquire = true;
    worklist.LoadIntoLibrary();
    EXPECT_TRUE(worklist.CapillaryWash); // the mixer wash turns it on before sending
    EXPECT_EQ(gSentWorklists[0].capillaryWashState, 1);
    // Set just before reading, so the false below can only come from ReadProperties.
    worklist.CapillaryWash = true;
    worklist.ReadProperties();
    EXPECT_TRUE(worklist.MixerWash);
    // The library holds both washes as on, yet the read keeps the mixer wash and drops the other.
    // Loading turns it on again, so the pair does not survive a read unchanged.
    EXPECT_FALSE(worklist.CapillaryWash);
}

TEST_F(WorklistTest, A384WellWorklistReadsBackAs96Wells)
{
    // Format 1 has 16 rows of 24, which makes 384 wells.
    TWorklist worklist(1);
    ASSERT_EQ(worklist.Plate->Rows, 16);
    worklist.Plate->GetWell(1, 1)->Acquire = true;
    worklist.Plate->GetWell(16, 24)->Acquire = true;
    worklist.LoadIntoLibrary();
    // Reading brings the plate back to format 0, so wells have to be fetched anew afterwards. The
    // mark on A01 survives, while row 16 no longer exists and its mark is lost.
    worklist.ReadProperties();
    EXPECT_EQ(worklist.PlateFormat, 0);
    EXPECT_EQ(worklist.Plate->Rows, 8);
    EXPECT_EQ(worklist.Plate->Columns, 12);
    EXPECT_EQ(worklist.Plate->GetWell(16, 24), nullptr);
    EXPECT_TRUE(worklist.Plate->GetWell(1, 1)->Acquire);
}

TEST_F(WorklistTest, SavingWithNothingToAcquireWritesNoFile)
{
    TWorklist worklist(0);
    // The save gives up before it sends anything, so the library keeps the worklist it had.
    EXPECT_FALSE(worklist.SaveToFile(Path("empty.wkl")));
    EXPECT_FALSE(QFile::exists(Path("empty.wkl")));
    EXPECT_TRUE(gSentWorklists.empty()); // nothing reached the library either
    EXPECT_TRUE(gSentContainers.empty());
}

TEST_F(WorklistTest, ContainersAndSettingsSurviveAFileRoundTrip)
{
    TWorklist worklist(0);
    worklist.DocVersion = 11;
    worklist.Name = QStringLiteral("Round trip");
    worklist.AcquisitionOrder = 1;
    worklist.MixerWash = false;
    worklist.MixerOn = true;
    worklist.CapillaryWash = true;
    worklist.CapillaryWashTime = 4;
    worklist.MixTime = 3;
    worklist.MixSpeed = 4;
    worklist.QuickCleanFrequency = 48;
    worklist.WellTimeout = true;
    worklist.HighConcLimit = 900;
    worklist.SettingsFileName = QStringLiteral("/data/run.PRO.ZST");
    worklist.ClogOperation = 3;
    worklist.ClogThreshold = 2.5;
    worklist.AdjustSettingsWell = QStringLiteral("A02");
    worklist.BackflushWell = QStringLiteral("w2");
    worklist.QuickCleanWell = QStringLiteral("w5");
    worklist.AppendAllowed = true;
    worklist.CapillaryWashTube = 12;
    worklist.CleanType = 2;
    worklist.CleanShutdownEnabled = true;
    worklist.CleanShutdownTube = 8;
    // Three wells and the tube T02, so both kinds of container go through the file.
    const std::pair<int, int> places[] = {{1, 1}, {1, 2}, {1, 3}, {0, 2}};
    int n = 0;
    for (const auto& [row, column] : places)
    {
        // The values grow with n, so swapped containers would show: the fourth, T02, gets 8000
        // events, 240 s, 4 replicates, a dilution of 6 and a volume of 50.
        TWell* c = worklist.Plate->GetWell(row, column);
        ++n;
        c->Acquire = true;
        c->SampleID = QStringLiteral("S-%1").arg(n);
        c->EventsToAcquire = 2000 * n;
        c->TimeToAcquire = 60 * n;
        c->Replicates = static_cast<uint8_t>(n);
        c->DilutionFactor = 1.5 * n;
        c->OriginalVolume = 12.5 * n;
        c->SaveFCS20 = n % 2 == 1;
        c->MixSpeed = n;
        c->MixTime = n + 1;
    }
    ASSERT_TRUE(worklist.SaveToFile(Path("run.wkl")));
    ASSERT_TRUE(QFile::exists(Path("run.wkl")));

    // Has to stand between the save and the read: saving also loads the library, and without a
    // fresh start the values found could be those and not the file's.
    TWorklist other(0); // the library starts afresh
    // The caller owns the result, which is null if the file could not be read.
    std::unique_ptr<TWorklist> back = TWorklist::CreateFromFile(Path("run.wkl"));
    ASSERT_NE(back, nullptr);
    // The library names a worklist after its file, and the file has no place for the time-outs.
    EXPECT_EQ(back->Name, QDir::toNativeSeparators(Path("run.wkl")));
    EXPECT_FALSE(back->WellTimeout);
    // The name and the time-out are known to differ, so they are put back here and the comparison
    // below covers all the other fields.
    back->Name = worklist.Name;
    back->WellTimeout = worklist.WellTimeout;
    EXPECT_EQ(Fields(*back), Fields(worklist));
    for (const auto& [row, column] : places)
        EXPECT_EQ(Fields(*back->Plate->GetWell(row, column)), Fields(*worklist.Plate->GetWell(row, column)))
            << row << "," << column;
    // A container the model made went out with its 600 s and counts as changed, against the library's 0.
    const TWell* other5 = back->Plate->GetWell(5, 5);
    EXPECT_EQ(other5->TimeToAcquire, 600);
    EXPECT_TRUE(other5->IsChanged(QStringLiteral("E05")));
    // The three wells and the tube: the count takes in row 0 too.
    EXPECT_EQ(back->Plate->CountToAcquire(), 4);
}

TEST_F(WorklistTest, AnUnreadableFileFailsAndCopiesNothing)
{
    // A worklist is loaded first, so there is something that a failed read could overwrite.
    TWorklist loaded(0);
    loaded.Name = QStringLiteral("Already loaded");
    loaded.Plate->GetWell(1, 1)->Acquire = true;
    loaded.LoadIntoLibrary();
    QFile junk(Path("junk.wkl"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a worklist");
    junk.close();
    // A file with the wrong content and a file that does not exist fail alike, with null and no
    // exception.
    EXPECT_EQ(TWorklist::CreateFromFile(Path("junk.wkl")), nullptr);
    EXPECT_EQ(TWorklist::CreateFromFile(Path("absent.wkl")), nullptr);
    // The library's worklist is the one it had.
    EXPECT_STREQ(LibraryRecord().worklistName, "Already loaded");
}

TEST_F(WorklistTest, TheConcentrationLimitsKeepTheirValuesWhenRead)
{
    TWorklist worklist(0);
    worklist.VeryLowLimit = 1500;
    worklist.LowLimit = 900;
    worklist.WellTimeout = true;
    worklist.TubeTimeout = true;
    worklist.Plate->GetWell(1, 1)->Acquire = true;
    worklist.LoadIntoLibrary();
    // Unlike the file, the library's record has room for the time-outs, so they come back as they
    // were sent.
    worklist.ReadProperties();
    EXPECT_TRUE(worklist.WellTimeout);
    EXPECT_TRUE(worklist.TubeTimeout);
    EXPECT_EQ(worklist.VeryLowLimit, 1500);
    EXPECT_EQ(worklist.LowLimit, 900);
}

TEST_F(WorklistTest, AnotherVersionTableDecidesWhatIsCopied)
{
    // A generation whose record carries no settings fields at all.
    TWorklistVersionTable table = DefaultWorklistVersionTable();
    // Works on a copy, so the default table keeps its entry for the other tests.
    std::erase_if(table.Fields, [](const TWorklistField& f) { return std::strcmp(f.Name, "SettingsFileName") == 0; });
    // The table is passed by address and has to stay alive while worklists are loaded or read.
    SetWorklistVersionTable(&table);
    TWorklist worklist(0);
    // Version 11 would normally carry the settings file, so what is missing from the record is due
    // to the table and not to the version.
    worklist.DocVersion = 11;
    worklist.SettingsFileName = QStringLiteral("/not/sent.ZST");
    worklist.Plate->GetWell(1, 1)->Acquire = true;
    worklist.LoadIntoLibrary();
    EXPECT_STREQ(gSentWorklists[0].settingsFileName, "");
    EXPECT_EQ(gSentWorklists[0].capillaryWashTube, 0);
}

TEST(Well, ChangesAreCountedAgainstTheLibrarysFreshContainer)
{
    TWellArray plate(0);
    // A reference into the plate, which has to outlive it.
    TWell& well = *plate.GetWell(1, 1);
    // Made by the model (time 600): changed, as a library container is 0.
    EXPECT_TRUE(well.IsChanged(QStringLiteral("A01")));
    // The time was the only difference between a well made by the model and one of the library's.
    well.TimeToAcquire = 0;
    EXPECT_FALSE(well.IsChanged(QStringLiteral("A01")));
    EXPECT_FALSE(well.IsChanged(QString())); // the name is not compared
    // Each entry moves one field off its starting value, such as 1000 events to 999 or a dilution
    // of 20 to 19. A field added to the comparison needs an entry here.
    const std::function<void(TWell&)> changes[] = {
        [](TWell& w) { w.Marker = 1; },           [](TWell& w) { w.MarkerFlag = true; },
        [](TWell& w) { w.Acquire = true; },       [](TWell& w) { w.EventsToAcquire = 999; },
        [](TWell& w) { w.SampleID = "X"; },       [](TWell& w) { w.SaveFCS20 = true; },
        [](TWell& w) { w.Replicates = 2; },       [](TWell& w) { w.DilutionFactor = 19.0; },
        [](TWell& w) { w.OriginalVolume = 9.0; }, [](TWell& w) { w.StatusI = true; },
        [](TWell& w) { w.StatusP = true; },
    };
    int n = 0;
    for (const auto& change : changes)
    {
        // A new plate for each change, so that one change cannot hide behind an earlier one.
        TWellArray fresh(0);
        TWell& w = *fresh.GetWell(1, 1);
        // Without this the 600 s alone would make every well count as changed.
        w.TimeToAcquire = 0;
        change(w);
        EXPECT_TRUE(w.IsChanged(QStringLiteral("A01"))) << n++;
    }
    EXPECT_EQ(well.StatusLetter(), QStringLiteral(" "));
    well.StatusP = true;
    EXPECT_EQ(well.StatusLetter(), QStringLiteral("P"));
    well.StatusI = true;
    EXPECT_EQ(well.StatusLetter(), QStringLiteral("I"));
}

TEST(TubeItem, SetupPlacesEachTubeInTheRack)
{
    TWellArray plate(0);
    // The circle is 25 by 25 and the frame around it 50 by 44. Of places 1, 2, 9 and 10 the odd
    // ones lie lower, at 54, and the even ones at 10. The last columns hold three places each,
    // from 98 up to 10, and the frame of the leftmost starts at -5.
    const struct
    {
        int index;
        TItemRect circle, frame;
    } cases[] = {
        {1, {300, 54, 325, 79}, {289, 44, 339, 88}},  {2, {300, 10, 325, 35}, {289, 0, 339, 44}},
        {9, {104, 54, 129, 79}, {93, 44, 143, 88}},   {10, {104, 10, 129, 35}, {93, 0, 143, 44}},
        {11, {52, 98, 77, 123}, {44, 88, 94, 132}},   {13, {52, 10, 77, 35}, {44, 0, 94, 44}},
        {14, {4, 98, 29, 123}, {-5, 88, 45, 132}},    {16, {4, 10, 29, 35}, {-5, 0, 45, 44}},
    };
    for (const auto& c : cases)
    {
        TTubeItem item;
        // Set beforehand, so the check below proves that Setup clears it.
        item.Marked = true;
        // The item works on the plate's own tube, so the plate has to outlive it.
        item.Setup(c.index, plate.GetTube(c.index));
        EXPECT_EQ(item.CircleRect, c.circle) << c.index;
        EXPECT_EQ(item.FrameRect, c.frame) << c.index;
        EXPECT_TRUE(item.SamplePlace);
        EXPECT_FALSE(item.Marked);
    }
    // The reserved places say what they are only once they take no samples.
    TTubeItem items[17];
    // Element 0 is left unused, so an index is also the number of the place.
    for (int i = 1; i <= 16; ++i)
        items[i].Setup(i, plate.GetTube(i));
    // Place 12 is a water place, but after Setup it still takes samples and so does not say so.
    EXPECT_FALSE(items[12].IsWaterWashPlace());
    QStringList reserved;
    for (int i = 1; i <= 16; ++i)
    {
        items[i].SetSamplePlace(false);
        // The first kind that matches wins. Places 1 to 10 match none even when they take no
        // samples, and are left out of the list.
        const QString kind = items[i].IsWaterWashPlace()   ? QStringLiteral("water")
                             : items[i].IsEmptyTubePlace()  ? QStringLiteral("empty")
                             : items[i].IsQuickCleanPlace() ? QStringLiteral("clean")
                             : items[i].IsBackflushPlace()  ? QStringLiteral("backflush")
                                                            : QString();
        if (!kind.isEmpty())
            reserved << QStringLiteral("%1:%2").arg(i).arg(kind);
    }
    EXPECT_EQ(reserved, (QStringList{"11:backflush", "12:water", "13:empty", "14:clean", "15:water", "16:empty"}));
    items[3].SetSelected(true);
    // The selection is written through to the plate's tube, not just kept in the item.
    EXPECT_TRUE(plate.GetTube(3)->Selected);
    // An item that was never set up has no tube to compare and answers false.
    EXPECT_FALSE(TTubeItem().IsTubeChanged(QStringLiteral("T01"))); // no tube
    EXPECT_TRUE(items[3].IsTubeChanged(QStringLiteral("T03")));     // the model's 600 s
    EXPECT_EQ(QString::fromLatin1(WashPlaceNames[0]), QStringLiteral("T15"));
    EXPECT_EQ(QString::fromLatin1(WashPlaceNames[5]), QStringLiteral("T11"));
}

TEST(SaveAlert, AnswersYesNoOrCancel)
{
    TSaveAlert alert;
    TDialogRunner::Request seen;
    // Pairs the place of the button, counted from 1, with the dialog's result. The results are the
    // Windows codes: 6 for yes, 7 for no and 2 for cancel.
    for (const auto& [place, result] : {std::pair{1, 6}, std::pair{2, 7}, std::pair{3, 2}})
    {
        // The handler answers for one pass only and goes out of scope with it. The init-capture
        // gives the lambda its own copy of place, as not every compiler lets a lambda capture a
        // structured binding directly.
        TScopedDialogHandler handler([&, place = place](TDialogRunner::Request& request) {
            seen = request;
            return place;
        });
        EXPECT_EQ(alert.Execute(), result);
    }
    // The request kept is the one of the last pass.
    EXPECT_EQ(seen.title, QStringLiteral("Save Alert"));
    EXPECT_EQ(seen.text, QStringLiteral("Do you want to save the changes you made to the Worklist?"));
    EXPECT_EQ(seen.buttons, (QStringList{"Yes", "No", "Cancel"}));
    // A user's click and Escape close it with their own results.
    const std::pair<std::function<void(TSaveAlert&)>, int> acts[] = {
        {[](TSaveAlert& a) { a.BtnYes->click(); }, 6},
        {[](TSaveAlert& a) { a.BtnNo->click(); }, 7},
        {[](TSaveAlert& a) { QTest::keyClick(&a, Qt::Key_Escape); }, 2}};
    for (const auto& [act, result] : acts)
    {
        TSaveAlert shown;
        // Shown without a loop of its own, so the click or key below is handled at once and the
        // result can be read right after.
        shown.show();
        act(shown);
        // Escape must give 2, the same as Cancel, and not the 0 that a QDialog sets by default
        // when rejected.
        EXPECT_EQ(shown.result(), result);
        EXPECT_FALSE(shown.isVisible());
    }
}

TEST_F(WorklistTest, TheParameterNamesGetterComesFromTheBuild)
{
    // Not in the common table: the builds of the framework's generations export it beside it.
    ASSERT_NE(TAParamNamesDlg::GetParameterName, nullptr);
    Dl_info info{};
    // dladdr names the shared library that holds an address and returns 0 if none does, so this
    // shows where the getter really comes from.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(TAParamNamesDlg::GetParameterName), &info), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(info.dli_fname).endsWith(QLatin1String("libZarvoSolvanePro.so")));
    // Filled beforehand, so that a write by the failing call would show.
    char name[128] = "kept", shortName[128] = "kept";
    // No parameter has the number 999: the call answers -1 and leaves the name buffer alone.
    EXPECT_EQ(TAParamNamesDlg::GetParameterName(Engine(), 999, name, 128, shortName, 128), -1);
    EXPECT_STREQ(name, "kept");
}
