// The worklist document: its tray, the properties the acquisition manager hands to the core worklist, and
// its XML file written and read back, read from damaged and hostile files.
#include "model/TTrovlaneWorklist.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Fixture for the tests that go through a file. GoogleTest builds a new one for each test, so
// every test starts with an empty folder of its own, and names such as absent.xml cannot be left
// over from another test.
class WorklistFileTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Returns the full path, ready for readXml. The text is on disk when the caller gets it,
    // because the local QFile closes on return. Opening for writing empties the file first, so a
    // loop may reuse the default name. The open is checked with EXPECT because ASSERT needs a
    // function returning void.
    QString writeText(const QByteArray& text, const char* name = "list.xml") const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // A file with the worklist element's attributes and the tray's positions given.
    QString writeWorklist(const QByteArray& worklistAttributes, const QByteArray& positions,
                          const QByteArray& after = {}) const
    {
        // Attributes and positions are pasted in unescaped, so a caller can pass malformed values
        // on purpose, but has to keep the quotes and tags balanced itself.
        return writeText("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TrovlaneInfo docVersion=\"11\">"
                         "<WorkList " +
                         worklistAttributes + "><Tray maxRow=\"8\" maxCol=\"12\" maxTube=\"16\">" +
                         positions + "</Tray></WorkList>" + after + "</TrovlaneInfo>\n");
    }

    QTemporaryDir dir;
};

// The usual starting point: plate type 0 has 8 rows of 12 wells, A01 to H12, here with a rack of
// 16 tubes.
TTrovlaneWorklist newWorklist()
{
    TTrovlaneWorklist worklist;
    worklist.newTray(0, 16);
    return worklist;
}

// Rows and columns count from 0, and row -1 addresses the tubes. If the position does not exist
// the check fails with the row and column in the message, and the test goes on with the
// properties' initial values.
TTrovlaneSampleProperties propertiesOf(const TTrovlaneWorklist& worklist, int row, int column)
{
    TTrovlaneSampleProperties properties;
    EXPECT_EQ(worklist.sampleProperties(row, column, properties), 0) << row << "," << column;
    return properties;
}

// Compares field by field, so a failure names the field that differs, and EXPECT lets the
// remaining fields be reported too. A new sample property has to be added here, or the round trip
// tests will not notice its loss. The two floats are compared with a small tolerance.
void expectSameSample(const TTrovlaneSampleProperties& a, const TTrovlaneSampleProperties& b)
{
    EXPECT_EQ(a.acquire, b.acquire);
    EXPECT_EQ(a.sampleID, b.sampleID);
    EXPECT_EQ(a.eventsToAcquire, b.eventsToAcquire);
    EXPECT_EQ(a.timeToAcquire, b.timeToAcquire);
    EXPECT_FLOAT_EQ(a.dilutionFactor, b.dilutionFactor);
    EXPECT_FLOAT_EQ(a.originalVolume, b.originalVolume);
    EXPECT_EQ(a.autoSaveFCS, b.autoSaveFCS);
    EXPECT_EQ(a.replicates, b.replicates);
    EXPECT_EQ(a.mixSpeed, b.mixSpeed);
    EXPECT_EQ(a.mixTime, b.mixTime);
}

// Well C05 and tube 3 selected with settings of their own.
void selectTwo(TTrovlaneWorklist& worklist)
{
    // selectSample marks the position for acquisition and returns a pointer to the worklist's own
    // container, so the assignments below change the worklist directly. Row 2, column 4 is C05,
    // since both count from 0.
    TSampleContainer* well = worklist.selectSample(2, 4);
    // The angle brackets, ampersand and quotes all have a meaning in XML, so this name survives a
    // round trip only if the writer escapes it.
    well->sampleID = QStringLiteral("Donor <12> & \"B\"");
    well->eventsToAcquire = 20000;
    well->timeToAcquire = 120;
    well->dilutionFactor = 2.5f;
    well->originalVolume = 0.25f;
    well->autoSaveFCS = true;
    well->replicates = 3;
    well->mixSpeed = 1;
    well->mixTime = 7;
    TSampleContainer* tube = worklist.selectSample(-1, 2);
    tube->sampleID = QStringLiteral("Tube sample");
    // Twelve replicates are within a tube's bounds but beyond those of a well, so reading this
    // back shows that the two kinds of position have separate limits.
    tube->replicates = 12;
    tube->mixSpeed = 0;
}
} // namespace

TEST(TrovlaneWorklist, NewTrayHasNamedPositionsWithTheSampleDefaults)
{
    const TTrovlaneWorklist worklist = newWorklist();
    // ASSERT rather than EXPECT, because the lines below dereference what sample() returns and it
    // gives null for a position outside the tray.
    ASSERT_NE(worklist.sample(7, 11), nullptr);
    EXPECT_EQ(worklist.sample(0, 0)->sampleID, QStringLiteral("A01"));
    EXPECT_EQ(worklist.sample(7, 11)->sampleID, QStringLiteral("H12"));
    EXPECT_EQ(worklist.sample(-1, 0)->sampleID, QStringLiteral("T01"));
    EXPECT_EQ(worklist.sample(-1, 15)->sampleID, QStringLiteral("T16"));
    // One step past each edge: row 8 of 0 to 7, column 12 of 0 to 11, tube 16 of 0 to 15, and a
    // negative column. Only the row has a meaning for -1.
    EXPECT_EQ(worklist.sample(8, 0), nullptr);
    EXPECT_EQ(worklist.sample(0, 12), nullptr);
    EXPECT_EQ(worklist.sample(-1, 16), nullptr);
    EXPECT_EQ(worklist.sample(0, -1), nullptr);
    const TTrovlaneSampleProperties a01 = propertiesOf(worklist, 0, 0);
    // Only the first two members are given, so the others take their initial values. This ties a
    // new tray's defaults to those of the properties struct; changing one without the other fails
    // here.
    expectSameSample(a01, TTrovlaneSampleProperties{false, QStringLiteral("A01")});

    TTrovlaneWorklist large;
    // Plate type 1 has 16 rows of 24 wells, so its last well is row 15, column 23, named P24.
    large.newTray(1, 10);
    ASSERT_NE(large.sample(15, 23), nullptr);
    EXPECT_EQ(large.sample(15, 23)->sampleID, QStringLiteral("P24"));
    EXPECT_EQ(large.sample(-1, 15), nullptr) << "a rack of ten tubes has no tube 16";

    TTrovlaneWorklist none;
    // A tray of type 0 with no tubes has no wells either, so every lookup on it fails.
    none.newTray(0, 0);
    EXPECT_EQ(none.sample(0, 0), nullptr);
    EXPECT_EQ(none.sample(-1, 0), nullptr);
    // The outputs are filled beforehand so that a failed call can be seen to leave the name alone.
    bool acquire = true;
    QString id = QStringLiteral("kept");
    int events = 1;
    int time = 1;
    float dilution = 1.0f;
    float volume = 1.0f;
    bool autoSave = false;
    int replicates = 1;
    int speed = 1;
    int mixTime = 1;
    EXPECT_EQ(none.sampleProperties(0, 0, acquire, id, events, time, dilution, volume, autoSave, replicates,
                                    speed, mixTime),
              -1);
    EXPECT_EQ(id, QStringLiteral("kept"));
}

TEST(TrovlaneWorklist, GeneralPropertiesComeInTheCoreWorklistsOrder)
{
    TTrovlaneWorklist worklist = newWorklist();
    const TTrovlaneGeneralProperties defaults = worklist.generalProperties();
    EXPECT_EQ(defaults.assayName, QStringLiteral("Quorla"));
    EXPECT_EQ(defaults.acquisitionOrder, 0);
    EXPECT_EQ(defaults.washChoice, 1);
    EXPECT_TRUE(defaults.mixerState);
    EXPECT_TRUE(defaults.mixPerWell);
    EXPECT_EQ(defaults.docVersion, 11);
    EXPECT_EQ(defaults.quickCleanFrequency, 96);
    EXPECT_EQ(defaults.highConcWarningLimit, 500);
    EXPECT_EQ(defaults.cleanType, 1);
    // The list is compared by name and position, as QStringList equality depends on order.
    // Inserting or moving an entry in toList() therefore fails here even if all values are right.
    QStringList names;
    for (const auto& [name, value] : defaults.toList())
        names.append(name);
    EXPECT_EQ(names, (QStringList{"assayName", "acquisitionOrder", "washChoice", "mixerState", "mixPerWell",
                                  "docVersion", "quickCleanFrequency", "highConcWarningLimit", "cleanType"}));

    // The wash choice: mixer washing wins, capillary-only washing is 0, neither is 2.
    struct Wash
    {
        bool capillary, mixer;
        short choice;
    };
    for (const Wash& wash : {Wash{true, true, 1}, Wash{true, false, 0}, Wash{false, false, 2}})
    {
        // One worklist serves all three passes, so both states are set each time and nothing
        // carries over from the pass before.
        worklist.setWashCapillaryState(wash.capillary);
        worklist.setWashMixerState(wash.mixer);
        EXPECT_EQ(worklist.generalProperties().washChoice, wash.choice);
    }
    // An empty assay type is handed on as the default name, not as an empty string.
    worklist.assayType.clear();
    EXPECT_EQ(worklist.generalProperties().assayName, QStringLiteral("Quorla"));

    // The field accepts any number and the code is worked out on request: -1, 0, 3 and 7 all give
    // 3, while 2 is passed through as 2.
    for (int action : {-1, 0, 3, 7})
    {
        worklist.clogAction = action;
        EXPECT_EQ(worklist.clogActionCode(), 3) << action;
    }
    worklist.clogAction = 2;
    EXPECT_EQ(worklist.clogActionCode(), 2);
}

TEST_F(WorklistFileTest, WrittenWorklistReadsBackWithItsSelectionsSettingsAndLink)
{
    TTrovlaneWorklist written = newWorklist();
    selectTwo(written);
    // The values differ from the defaults where those are known, for example order 1 instead of 0,
    // frequency 48 instead of 96 and clean type 2 instead of 1. A setting missing from either the
    // writer or the reader would come back as its default and fail below.
    written.acquisitionOrder = 1;
    written.quickCleanFrequency = 48;
    written.cleanType = 2;
    written.limitConcentration = 1200;
    written.parkCapillary = true;
    written.parkingTube = 7;
    written.zarvoLinkEnabled = true;
    written.settingsFile = QStringLiteral("/data/settings/panel.zst");
    written.clogAction = 2;
    written.clogThreshold = 12.5;
    // The three well names differ in letter and case, and are expected back exactly as typed,
    // without padding to B03 or a capital W.
    written.adjustSettingWell = QStringLiteral("B3");
    written.backflushWell = QStringLiteral("w2");
    written.quickCleanWell = QStringLiteral("T5");
    written.washingTube = 9;
    written.cleanAndShutdown = true;
    written.cleanShutDownParking = 6;
    ASSERT_EQ(written.writeXml(path("list.xml")), 0);

    // Opened without text mode, so line ends are not translated and the comparison covers the
    // exact bytes, including the line feed that readLine() keeps.
    QFile file(path("list.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readLine(), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"));
    EXPECT_EQ(file.readLine(), QByteArray("<TrovlaneInfo docVersion=\"11\">\n"));
    EXPECT_TRUE(file.readLine().startsWith(" <WorkList ")) << "one blank a level";

    // Starts without a tray, so the positions found after the read can only come from the file.
    TTrovlaneWorklist read;
    ASSERT_EQ(read.readXml(path("list.xml")), 0) << read.errorText.toStdString();
    expectSameSample(propertiesOf(read, 2, 4), propertiesOf(written, 2, 4));
    expectSameSample(propertiesOf(read, -1, 2), propertiesOf(written, -1, 2));
    EXPECT_EQ(read.sample(-1, 2)->replicates, 12) << "a tube takes up to 15 replicates";
    // Counts over all 112 positions, 16 tubes in row -1 and 8 times 12 wells, to show that nothing
    // beyond the two chosen ones became selected.
    int selected = 0;
    for (int row = -1; row < 8; ++row)
        for (int column = 0; column < (row < 0 ? 16 : 12); ++column)
            selected += read.sample(row, column)->acquire ? 1 : 0;
    EXPECT_EQ(selected, 2);
    expectSameSample(propertiesOf(read, 0, 0), TTrovlaneSampleProperties{false, QStringLiteral("A01")});

    EXPECT_EQ(read.acquisitionOrder, 1);
    EXPECT_EQ(read.quickCleanFrequency, 48);
    EXPECT_EQ(read.cleanType, 2);
    EXPECT_EQ(read.limitConcentration, 1200);
    EXPECT_TRUE(read.parkCapillary);
    EXPECT_EQ(read.parkingTube, 7);
    EXPECT_TRUE(read.zarvoLinkEnabled);
    EXPECT_EQ(read.settingsFile, written.settingsFile);
    EXPECT_EQ(read.clogAction, 2);
    EXPECT_DOUBLE_EQ(read.clogThreshold, 12.5);
    EXPECT_EQ(read.adjustSettingWell, QStringLiteral("B3"));
    EXPECT_EQ(read.backflushWell, QStringLiteral("w2"));
    EXPECT_EQ(read.quickCleanWell, QStringLiteral("T5"));
    EXPECT_EQ(read.washingTube, 9);
    EXPECT_TRUE(read.cleanAndShutdown);
    EXPECT_EQ(read.cleanShutDownParking, 6);
}

TEST_F(WorklistFileTest, WithoutPerSampleMixingOnlyTheMixerTimeComesBack)
{
    TTrovlaneWorklist written = newWorklist();
    selectTwo(written);
    written.mixPerWell = false;
    written.mixerTime = 5;
    written.mixerSpeed = 4;
    ASSERT_EQ(written.writeXml(path("list.xml")), 0);

    TTrovlaneWorklist read;
    // Set to something other than the 4 in the file, so that the check below cannot pass on a
    // value that was simply left in place.
    read.mixerSpeed = 1;
    ASSERT_EQ(read.readXml(path("list.xml")), 0) << read.errorText.toStdString();
    EXPECT_FALSE(read.mixPerWell);
    EXPECT_EQ(read.mixerTime, 5);
    EXPECT_EQ(read.mixerSpeed, 4) << "the speed in rpm is read back";
    // selectTwo gave this well time 7 and speed 1. Both come back as the default 2, because the
    // file holds only the common mixer settings when mixing is not per sample.
    EXPECT_EQ(read.sample(2, 4)->mixTime, 2) << "the wells' mixing is not written";
    EXPECT_EQ(read.sample(2, 4)->mixSpeed, 2);

    // A mixer time index outside 0 to 9 is written within the bounds, so that the file stays readable.
    written.mixerTime = 12;
    written.mixerSpeed = -3;
    ASSERT_EQ(written.writeXml(path("bad.xml")), 0);
    TTrovlaneWorklist clamped;
    ASSERT_EQ(clamped.readXml(path("bad.xml")), 0) << clamped.errorText.toStdString();
    EXPECT_EQ(clamped.mixerTime, 9);
    EXPECT_EQ(clamped.mixerSpeed, 0);
}

TEST_F(WorklistFileTest, AFailedWriteSaysSo)
{
    TTrovlaneWorklist worklist = newWorklist();
    // A default-constructed worklist has no tray until newTray or a successful read gives it one.
    EXPECT_EQ(TTrovlaneWorklist().writeXml(path("none.xml")), -1) << "no tray, nothing to write";
    // The writer does not create missing folders; it fails and leaves a reason in errorText.
    EXPECT_EQ(worklist.writeXml(path("missing-folder/list.xml")), -1);
    EXPECT_FALSE(worklist.errorText.isEmpty());

    // The path of a folder: the temporary file is never put in its place.
    EXPECT_EQ(worklist.writeXml(dir.path()), -1);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// Files that are no worklist leave the worklist as it was: settings, tray and selections.
TEST_F(WorklistFileTest, UnreadableFilesFailAndLeaveTheWorklistAlone)
{
    // Each entity repeats the one before it ten times: a is 10 characters, b 100, c 1,000, and so
    // on to f with 1,000,000. The text itself is under a kilobyte, so a limit on file size alone
    // would not stop it.
    const QByteArray bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<TrovlaneInfo docVersion=\"11\"><WorkList assayType=\"&f;\"><Tray/></WorkList>"
        "</TrovlaneInfo>";
    struct Case
    {
        const char* what;
        QByteArray text;
    };
    // The binary case passes its length of 6 because the bytes begin with a zero; without it the
    // text would end there and merely repeat the empty file.
    const Case cases[] = {
        {"an empty file", ""},
        {"a cut-off file", "<?xml version=\"1.0\"?><TrovlaneInfo docVersion=\"3\"><WorkList"},
        {"binary bytes", QByteArray("\x00\x01\xff\xfe<\x80", 6)},
        {"two roots", "<TrovlaneInfo/><TrovlaneInfo/>"},
        {"an undeclared prefix", "<x:TrovlaneInfo><WorkList/></x:TrovlaneInfo>"},
        {"an entity that expands a million times", bomb},
        {"a file of many megabytes", "<TrovlaneInfo>" + QByteArray(5 * 1024 * 1024, ' ') + "</TrovlaneInfo>"},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new worklist marked with values that are not the defaults: version 7
        // instead of 11, assay Mine instead of Quorla, and B02 selected. A partial read and a
        // reset to defaults would both show.
        TTrovlaneWorklist worklist = newWorklist();
        worklist.selectSample(1, 1);
        worklist.docVersion = 7;
        worklist.assayType = QStringLiteral("Mine");
        EXPECT_EQ(worklist.readXml(writeText(c.text)), -1) << c.what;
        EXPECT_FALSE(worklist.errorText.isEmpty()) << c.what;
        EXPECT_EQ(worklist.docVersion, 7) << c.what;
        EXPECT_EQ(worklist.assayType, QStringLiteral("Mine")) << c.what;
        ASSERT_NE(worklist.sample(1, 1), nullptr) << c.what;
        EXPECT_TRUE(worklist.sample(1, 1)->acquire) << c.what;
    }
    TTrovlaneWorklist worklist = newWorklist();
    EXPECT_EQ(worklist.readXml(path("absent.xml")), -1);
    EXPECT_EQ(worklist.errorText, QStringLiteral("Could not open file."));
}

TEST_F(WorklistFileTest, AWorklistElementTheReaderCannotTakeStopsTheRead)
{
    struct Case
    {
        const char* attributes;
        bool ok;
    };
    // The pair 10 and 11 marks the upper bound of the mixer time. An unusable value here fails the
    // whole file, unlike one on a single position, which is replaced while the read goes on.
    const Case cases[] = {
        {"assayType=\"Plenwick\" mixerTime=\"10\"", true},
        {"assayType=\"Plenwick\" mixerTime=\"11\"", false},
        {"assayType=\"Plenwick\" mixerTime=\"ten\"", false},
        {"assayType=\"Plenwick\" mixSpeed=\"High\"", false},
    };
    for (const Case& c : cases)
    {
        TTrovlaneWorklist worklist = newWorklist();
        // A01 is selected beforehand and the file selects D04, so exactly one of them is selected
        // afterwards: D04 if the tray was replaced, A01 if the read failed. Both at once would
        // mean the trays were merged.
        worklist.selectSample(0, 0);
        EXPECT_EQ(worklist.readXml(writeWorklist(c.attributes, "<Well row=\"3\" col=\"3\"/>")), c.ok ? 0 : -1)
            << c.attributes;
        // Holds for the accepted file as well: its Plenwick is not taken over, and the assay type
        // stays Quorla.
        EXPECT_EQ(worklist.assayType, QStringLiteral("Quorla"));
        EXPECT_EQ(worklist.sample(0, 0)->acquire, !c.ok) << "the tray is replaced only by a complete read";
        EXPECT_EQ(worklist.errorText.isEmpty(), c.ok) << "every failure says why";
        EXPECT_EQ(worklist.sample(3, 3)->acquire, c.ok) << c.attributes;
    }
    // The root's version 4 is readable before the missing worklist is noticed, so it may be stored
    // only once the whole read has succeeded.
    TTrovlaneWorklist worklist = newWorklist();
    EXPECT_EQ(worklist.readXml(writeText("<TrovlaneInfo docVersion=\"4\"/>")), -1)
        << "a root without a worklist";
    EXPECT_EQ(worklist.docVersion, 11) << "a failed read changes nothing";
    EXPECT_FALSE(worklist.errorText.isEmpty());
}

TEST_F(WorklistFileTest, PositionsTakeTheirValuesWithinBoundsAndDamagedOnesSelectNothing)
{
    // Eight positions. Five select nothing: row x, column 5e1, row 8, column 12 and tube column
    // 16. The first is selected in spite of values out of bounds, the second has no row at all,
    // and the last carries numbers that are not finite and nested elements to be skipped.
    const QByteArray positions =
        "<Well row=\"0\" col=\"0\" eventsToAcquire=\"50\" timeToAcquire=\"601\" replicate=\"12\""
        " dilutionFactor=\"0.0099\" originalVolume=\"0.05\" mixTime=\"0\" mixSpeed=\"MEDIUM\"/>"
        "<!-- a comment addresses nothing -->"
        "<Well col=\"0\" replicate=\"12\" dilutionFactor=\"0.005\" eventsToAcquire=\"200000\"/>"
        "<Well row=\"x\" col=\"5\"/>"
        "<Well row=\"1\" col=\"5e1\"/>"
        "<Well row=\"8\" col=\"0\"/>"
        "<Well row=\"0\" col=\"12\"/>"
        "<Well row=\"-1\" col=\"16\"/>"
        "<Well row=\"2\" col=\"2\" dilutionFactor=\"nan\" "
        "originalVolume=\"inf\"><Deep><Deeper/></Deep></Well>";
    TTrovlaneWorklist worklist;
    ASSERT_EQ(worklist.readXml(writeWorklist("mixPerWell=\"true\"", positions)), 0)
        << worklist.errorText.toStdString();

    const TSampleContainer* a01 = worklist.sample(0, 0);
    EXPECT_TRUE(a01->acquire);
    // A value out of bounds does not cost the position its selection; it is replaced, here 50
    // events by 5000 and 601 seconds by 600.
    EXPECT_EQ(a01->eventsToAcquire, 5000);
    EXPECT_EQ(a01->timeToAcquire, 600);
    EXPECT_EQ(a01->replicates, 1) << "a well takes at most 8";
    // Just inside the lower bound and kept, whereas the tube's 0.005 below falls outside and
    // becomes 1.
    EXPECT_FLOAT_EQ(a01->dilutionFactor, 0.0099f);
    EXPECT_FLOAT_EQ(a01->originalVolume, 10.0f);
    EXPECT_EQ(a01->mixTime, 2);
    // The default is 2, so 1 shows that the word was recognised in capitals.
    EXPECT_EQ(a01->mixSpeed, 1);
    // A missing row and an unreadable one are different cases: the first means the tubes, the
    // second drops the position.
    const TSampleContainer* tube1 = worklist.sample(-1, 0);
    EXPECT_TRUE(tube1->acquire) << "no row is a tube";
    EXPECT_EQ(tube1->replicates, 12);
    EXPECT_FLOAT_EQ(tube1->dilutionFactor, 1.0f);
    EXPECT_EQ(tube1->eventsToAcquire, 200000);
    const TSampleContainer* c03 = worklist.sample(2, 2);
    EXPECT_TRUE(c03->acquire);
    // Qt's number parsing accepts nan and inf, so a successful conversion is not enough; such
    // values have to give way to the defaults.
    EXPECT_FLOAT_EQ(c03->dilutionFactor, 1.0f);
    EXPECT_FLOAT_EQ(c03->originalVolume, 10.0f);

    int selected = 0;
    for (int row = -1; row < 8; ++row)
        for (int column = 0; column < (row < 0 ? 16 : 12); ++column)
            selected += worklist.sample(row, column)->acquire ? 1 : 0;
    EXPECT_EQ(selected, 3) << "damaged rows and columns, and positions outside the tray, select nothing";
}

TEST_F(WorklistFileTest, AttributeNamesReadInAnyCaseAndOnlyTheRootsFirstGivesTheVersion)
{
    // Only the attribute names vary in case here; the element names keep their usual spelling. The
    // tray gives no rows or columns, and well B02 must still exist.
    const QString lower =
        writeText("<TrovlaneInfo DOCVERSION=\"9\"><WorkList ACQUISITIONORDER=\"column\""
                  " cleantype=\"QuickClean\" QuickCleanFrequency=\"12\" PARKCAPILLARY=\"TRUE\""
                  " parkingtube=\"4\" limitconcentration=\"70000\"><Tray MAXTUBE=\"10\">"
                  "<Well ROW=\"1\" COL=\"1\" SAMPLEID=\"x\"/></Tray></WorkList>"
                  "<ZarvoLink SETTINGSFILE=\"s.zst\" clogthreshold=\"abc\" clogaction=\"zz\""
                  " cleanshutdownparking=\"4\"/></TrovlaneInfo>");
    TTrovlaneWorklist worklist;
    ASSERT_EQ(worklist.readXml(lower), 0) << worklist.errorText.toStdString();
    EXPECT_EQ(worklist.docVersion, 9);
    EXPECT_EQ(worklist.acquisitionOrder, 1);
    EXPECT_EQ(worklist.cleanType, 2);
    EXPECT_EQ(worklist.quickCleanFrequency, 12) << "quick clean may run every 12 samples";
    EXPECT_TRUE(worklist.parkCapillary);
    EXPECT_EQ(worklist.parkingTube, 4);
    // The earlier round trip keeps 1200, so it is the size of 70000 that brings back the default.
    EXPECT_EQ(worklist.limitConcentration, 500) << "a limit beyond the editor's bounds is the default";
    EXPECT_EQ(worklist.sample(1, 1)->sampleID, QStringLiteral("x"));
    EXPECT_EQ(worklist.sample(-1, 10), nullptr) << "the tray has the file's ten tubes";
    // No attribute in the file switches the link on; the presence of its element does. The second
    // file below has no such element and leaves it off.
    EXPECT_TRUE(worklist.zarvoLinkEnabled);
    EXPECT_EQ(worklist.settingsFile, QStringLiteral("s.zst"));
    EXPECT_EQ(worklist.clogThreshold, 1.0) << "no number is the editor's 1";
    EXPECT_EQ(worklist.clogAction, 0);
    EXPECT_EQ(worklist.cleanShutDownParking, 0);

    // The version stands second among the root's attributes, so it is passed over and the default
    // 11 remains.
    const QString second =
        writeText("<TrovlaneInfo other=\"1\" docVersion=\"9\"><WorkList cleanType=\"CleanAndRinse\""
                  " quickCleanFrequency=\"12\"/></TrovlaneInfo>");
    TTrovlaneWorklist again;
    ASSERT_EQ(again.readXml(second), 0);
    EXPECT_EQ(again.docVersion, 11);
    // The same 12 was kept above for quick clean, so the allowed frequencies depend on the clean
    // type.
    EXPECT_EQ(again.quickCleanFrequency, 24) << "clean and rinse never runs every 12 samples";
    EXPECT_FALSE(again.zarvoLinkEnabled);
    EXPECT_NE(again.sample(-1, 15), nullptr) << "without a tray element the rack has 16 tubes";
}
