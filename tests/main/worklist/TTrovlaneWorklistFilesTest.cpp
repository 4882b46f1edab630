// The worklist's CSV file, its binary files read through the core library, the 384-well plate in every form,
// and mutated files of all three forms: a failed read leaves the worklist as it was.
#include "CoreWorklistFixture.h"
#include "model/TTrovlaneWorklist.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{
class WorklistFormsTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes the bytes unchanged, without text mode, so line ends and damaged content reach the
    // reader exactly as given. The file is closed on return, so the path can be read at once.
    QString put(const QByteArray& bytes, const QString& name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A missing file fails the test but still returns, with empty bytes.
    QByteArray get(const QString& name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    // Everything a worklist holds, as its CSV and XML files and the fields neither carries.
    QByteArray snapshot(TTrovlaneWorklist& worklist) const
    {
        // The two writes may set errorText. It is put back so that taking a snapshot does not
        // change what the test checks afterwards.
        const QString saved = worklist.errorText;
        worklist.writeCsv(path(QStringLiteral("snap.csv")));
        worklist.writeXml(path(QStringLiteral("snap.xml")));
        worklist.errorText = saved;
        // Snapshots are only compared with each other, so the parts need no separators. errorText
        // is left out, because a failed read is expected to change it.
        return get(QStringLiteral("snap.csv")) + get(QStringLiteral("snap.xml")) +
               QByteArray::number(worklist.docVersion) + worklist.fileName.toUtf8() +
               worklist.sampleGroupName.toUtf8() + QByteArray::number(worklist.washCapillaryTime) +
               QByteArray::number(worklist.zarvoLinkEnabled) + QByteArray::number(worklist.mixerSpeed);
    }

    // A CSV file with the writer's header and the given position lines.
    QString csv(const QByteArray& lines, const QString& name = QStringLiteral("in.csv")) const
    {
        return put(" Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Time Limit, "
                   "Replicates, Autosave FCS 2.0 files, Mix Time (sec), Mix Speed (rpm),, General settings, \r\n" +
                       lines,
                   name);
    }

    QTemporaryDir dir;
};

// Type 0 is the plate of 8 by 12 wells and type 1 the one of 16 by 24; both get 16 tubes.
TTrovlaneWorklist newWorklist(int type = 0)
{
    TTrovlaneWorklist worklist;
    worklist.newTray(type, 16);
    return worklist;
}

// Marks, settings of their own, the general settings away from their defaults.
void fill(TTrovlaneWorklist& worklist)
{
    // selectSample marks the position and returns its sample, so the settings can be written
    // directly.
    TSampleContainer* a = worklist.selectSample(0, 1);
    // A comma and quotation marks, which a CSV cell can carry only when it is quoted.
    a->sampleID = QStringLiteral("Donor, \"B\"");
    a->eventsToAcquire = 20000;
    a->replicates = 3;
    a->autoSaveFCS = true;
    a->mixTime = 9;
    a->mixSpeed = 0;
    a->dilutionFactor = 2.5f;
    a->originalVolume = 0.25f;
    // Taken from the size of the tray, so it is H12 on the small plate and P24 on the large one.
    worklist.selectSample(worklist.tray()->rows - 1, worklist.tray()->columns - 1)->sampleID =
        QStringLiteral("last well");
    TSampleContainer* tube = worklist.selectSample(-1, 4);
    tube->sampleID = QStringLiteral("Tube five");
    // More than a well may have, but allowed for a tube.
    tube->replicates = 12;
    // A setting that a form loses would come back as its default, so a value equal to the default
    // could not show the loss.
    worklist.acquisitionOrder = 1;
    worklist.quickCleanFrequency = 48;
    worklist.cleanType = 2;
    worklist.washMixerState = false;
    worklist.washCapillaryState = true;
    worklist.doMixing = false;
    worklist.limitConcentration = 1234;
    worklist.parkCapillary = true;
    worklist.parkingTube = 7;
}
} // namespace

TEST_F(WorklistFormsTest, CsvHasTheHeaderOneLinePerPositionAndTheGeneralSettingsBesideTheFirstNine)
{
    TTrovlaneWorklist worklist = newWorklist();
    worklist.selectSample(0, 0)->sampleID = QStringLiteral("a,b");
    ASSERT_EQ(worklist.writeCsv(path(QStringLiteral("out.csv"))), 0);
    const QByteArray text = get(QStringLiteral("out.csv"));
    // Splitting at the line feed leaves the carriage return on each line, and an empty last piece
    // because the file ends with a line end.
    QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.takeLast(), QByteArray());
    // One header, 10 tubes and 96 wells. The tray has 16 tubes, but only the first ten are
    // written.
    ASSERT_EQ(lines.size(), 107);
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.endsWith('\r'));
    EXPECT_EQ(lines.at(0), " Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Time "
                           "Limit, Replicates, Autosave FCS 2.0 files, Mix Time (sec), Mix Speed (rpm),, General "
                           "settings, \r");
    // Unmarked positions have an empty ID. The empty cell after High keeps the general settings
    // apart from the sample's own columns.
    EXPECT_EQ(lines.at(1), ", T1, 10.000000, 1.000000, 5000, 600, No, No, 3, High,,Assay Type, Quorla\r");
    // The tenth position has no general setting beside it, and its line simply ends earlier.
    EXPECT_EQ(lines.at(10), ", T10, 10.000000, 1.000000, 5000, 600, No, No, 3, High\r");
    EXPECT_EQ(lines.at(11), "\"a,b\", A1, 10.000000, 1.000000, 5000, 600, No, No, 3, High\r");
    // Wells follow row by row: A1 is at index 11, and 95 places later comes H12.
    EXPECT_EQ(lines.at(106), ", H12, 10.000000, 1.000000, 5000, 600, No, No, 3, High\r");
    // The hexadecimal escape ends before the L, which is no hexadecimal digit, so the literal
    // holds the single byte B5 and then the letter.
    EXPECT_TRUE(lines.at(8).endsWith(",,Limit for high concentration warning (cells/\xb5L),500\r"))
        << "the micro sign is the Latin-1 byte B5";
    EXPECT_TRUE(lines.at(9).endsWith(",,Park Capillary,No\r"));

    worklist.parkCapillary = true;
    worklist.parkingTube = 10;
    // The argument is the line number in the file with the header as 1: cell 10 belongs to the
    // line at index 9. Tube 10 therefore gives T010 and tube 5 gives T05.
    EXPECT_EQ(worklist.generalSettingsCsvCell(10), QStringLiteral(",,Park Capillary,T010")) << "T0 and the number";
    worklist.parkingTube = 5;
    EXPECT_EQ(worklist.generalSettingsCsvCell(10), QStringLiteral(",,Park Capillary,T05"));
    // Past the last setting the cell is empty, which is why later lines end after the mix speed.
    EXPECT_EQ(worklist.generalSettingsCsvCell(11), QString());
}

TEST_F(WorklistFormsTest, CsvAndXmlWrittenReadAndWrittenAgainAreTheSameOnBothPlates)
{
    for (const int type : {0, 1})
    {
        TTrovlaneWorklist worklist = newWorklist(type);
        fill(worklist);
        ASSERT_EQ(worklist.writeCsv(path(QStringLiteral("a.csv"))), 0);
        ASSERT_EQ(worklist.writeXml(path(QStringLiteral("a.xml"))), 0);

        // No newTray here: the read has to build the tray in the size the file calls for.
        TTrovlaneWorklist fromCsv;
        ASSERT_EQ(fromCsv.readCsv(path(QStringLiteral("a.csv"))), 0) << fromCsv.errorText.toStdString();
        ASSERT_EQ(fromCsv.tray()->rows, type ? 16 : 8);
        // Two equal files would not show a value that neither of them carries, so some are also
        // compared with what fill has set.
        EXPECT_EQ(fromCsv.sample(0, 1)->sampleID, QStringLiteral("Donor, \"B\""));
        EXPECT_EQ(fromCsv.sample(-1, 4)->replicates, 12);
        EXPECT_EQ(fromCsv.parkingTube, 7);
        ASSERT_EQ(fromCsv.writeCsv(path(QStringLiteral("b.csv"))), 0);
        // Comparing bytes covers each value the form carries, along with its formatting and order.
        EXPECT_EQ(get(QStringLiteral("a.csv")), get(QStringLiteral("b.csv"))) << type;

        TTrovlaneWorklist fromXml;
        ASSERT_EQ(fromXml.readXml(path(QStringLiteral("a.xml"))), 0) << fromXml.errorText.toStdString();
        ASSERT_EQ(fromXml.tray()->columns, type ? 24 : 12) << "the file's real plate size is honoured";
        ASSERT_EQ(fromXml.writeXml(path(QStringLiteral("b.xml"))), 0);
        EXPECT_EQ(get(QStringLiteral("a.xml")), get(QStringLiteral("b.xml"))) << type;
    }
}

TEST_F(WorklistFormsTest, CsvCellsThatCannotBeReadTakeDefaultsAndAreListed)
{
    TTrovlaneWorklist worklist;
    // 50 events are below the minimum of 100, and a time limit of 0 is below 1. The empty lines at
    // the end are no positions and cause no entry.
    const QString file = csv("S1, A1, 10, 1, 5000, 600, No, No, 3, High\r\n"
                             "S2, A2, 10, 1, 50, 600, No, No, 3, High\r\n"
                             "S3, A3, 10, 1, 5000, 0, No, No, 3, High\r\n"
                             "\r\n\r\n");
    // Reading a CSV file has three results: 0 for no complaint, 2 for loaded with cells replaced
    // or dropped, and -1 for failed with nothing changed.
    ASSERT_EQ(worklist.readCsv(file), 2);
    EXPECT_EQ(worklist.errorText, QStringLiteral("E3, F4,"));
    // A bad cell takes the default and not the nearest limit: 50 becomes 5000 here, where the
    // editor's field would make it 100.
    EXPECT_EQ(worklist.sample(0, 1)->eventsToAcquire, 5000);
    EXPECT_EQ(worklist.sample(0, 2)->timeToAcquire, 600);
    // One bad cell does not cost the sample its mark.
    EXPECT_TRUE(worklist.sample(0, 2)->acquire);

    struct Case
    {
        const char* dilution;
        float expected;
        bool error;
    };
    // The values lie on both sides of the limits: 0.0099 is still taken and 0.005 is not, while
    // 100000 is the highest value shown to pass. A refused factor becomes 1.
    for (const Case& c : {Case{"0.0099", 0.0099f, false}, Case{"0.005", 1.0f, true}, Case{"200000", 1.0f, true},
                          Case{"100000", 100000.0f, false}})
    {
        // A fresh worklist for each case, so that no value is left over from the one before.
        TTrovlaneWorklist read;
        const int result =
            read.readCsv(csv(QByteArray("S, B5, 10, ") + c.dilution + ", 5000, 600, No, No, 3, High\r\n"));
        EXPECT_EQ(result, c.error ? 2 : 0) << c.dilution;
        EXPECT_FLOAT_EQ(read.sample(1, 4)->dilutionFactor, c.expected) << c.dilution;
    }
}

TEST_F(WorklistFormsTest, CsvPositionsOutsideTheTrayAreDroppedAndTubesTheEditorCannotMarkAreReported)
{
    TTrovlaneWorklist worklist;
    // Beyond row H or column 12 a position makes the plate one of 384 wells; beyond those it is outside
    // every tray.
    const QString file = csv("X, A25, 10, 1, 5000, 600, No, No, 3, High\r\n"
                             "X, T17, 10, 1, 5000, 600, No, No, 3, High\r\n"
                             "X, Q1, 10, 1, 5000, 600, No, No, 3, High\r\n"
                             "X, T10, 10, 1, 5000, 600, No, No, 3, High\r\n"
                             "X, T12, 10, 1, 5000, 600, No, No, 3, High\r\n"
                             ", T11, 10, 1, 5000, 600, No, No, 3, High\r\n"
                             "Y, T9, 10, 1, 5000, 600, 15, No, 3, High\r\n"
                             "Z, C3, 10, 1, 5000, 600, 15, No, 3, High\r\n");
    ASSERT_EQ(worklist.readCsv(file), 2);
    EXPECT_EQ(worklist.errorText, QStringLiteral("B4, B5, B6, G9,")) << "row Q, tubes 10 and 12, 15 for a well";
    // Q1 and A25 lie beyond the small plate, but a dropped position does not enlarge it.
    EXPECT_EQ(worklist.tray()->rows, 8);
    EXPECT_FALSE(worklist.sample(-1, 9)->acquire);
    EXPECT_FALSE(worklist.sample(-1, 11)->acquire);
    EXPECT_TRUE(worklist.sample(-1, 8)->acquire);
    EXPECT_EQ(worklist.sample(-1, 8)->replicates, 15);
    // 15 replicates are too many for a well, and the cell falls back to 1, not to the highest
    // number allowed.
    EXPECT_EQ(worklist.sample(2, 2)->replicates, 1);
}

TEST_F(WorklistFormsTest, CsvGeneralSettingsAndTheirCorrections)
{
    struct Case
    {
        const char* label;
        const char* value;
        bool error;
        // Receives the worklist as const; the auto& in the cases below deduces that, so a check
        // cannot alter what it looks at.
        std::function<bool(const TTrovlaneWorklist&)> check;
    };
    // Two kinds of correction. Some values are changed in silence: Plenwick is read as Quorla, and
    // every 12 samples becomes 24 while the clean type is at its default. Others are reported and
    // take the default, such as the limit of 20000, which becomes 500.
    const Case cases[] = {
        {"Assay Type", "SolvanePro", false, [](auto& w) { return w.assayType == u"SolvanePro"; }},
        {"Assay Type", "Plenwick", false, [](auto& w) { return w.assayType == u"Quorla"; }},
        {"Assay Type", "Other", true, [](auto& w) { return w.assayType == u"Quorla"; }},
        {"Acquisition Order", "by Column", false, [](auto& w) { return w.acquisitionOrder == 1; }},
        {"Do Clean", "Every 12 samples", false, [](auto& w) { return w.quickCleanFrequency == 24; }},
        {"Do Clean", "sometimes", true, [](auto& w) { return w.quickCleanFrequency == 96; }},
        {"Limit for high concentration warning", "20000", true, [](auto& w) { return w.limitConcentration == 500; }},
        {"Limit for high concentration warning", "60", false, [](auto& w) { return w.limitConcentration == 60; }},
        {"Park Capillary", "T05", false, [](auto& w) { return w.parkCapillary && w.parkingTube == 5; }},
        {"Park Capillary", "T010", true, [](auto& w) { return !w.parkCapillary && w.parkingTube == 0; }},
        {"Park Capillary", "No", false, [](auto& w) { return !w.parkCapillary && w.parkingTube == 0; }},
        {"Wash both capillary and mixer", "sure", true, [](auto& w) { return w.washMixerState; }},
        {"Cleaning Option", "Quick Clean", false, [](auto& w) { return w.cleanType == 2; }},
    };
    for (const Case& c : cases)
    {
        TTrovlaneWorklist worklist;
        const int result = worklist.readCsv(
            csv(QByteArray(", A1, 10, 1, 5000, 600, No, No, 3, High,,") + c.label + "," + c.value + "\r\n"));
        EXPECT_EQ(result, c.error ? 2 : 0) << c.label << " " << c.value;
        // The value is the thirteenth cell, column M, on the first line after the header.
        EXPECT_EQ(worklist.errorText, c.error ? QStringLiteral("M2,") : QString()) << c.label;
        EXPECT_TRUE(c.check(worklist)) << c.label << " " << c.value;
    }

    // Without the per-sample columns, the general values stand in for the marked positions.
    TTrovlaneWorklist general;
    // With only three columns in the header, the label moves to the third cell and the value to
    // the fourth.
    ASSERT_EQ(general.readCsv(put("Sample ID,Sample well,General settings\r\n"
                                  "S, A1,Events,300\r\n"
                                  "T, T2,Replicates,12\r\n"
                                  "U, B2,Mix Time,7\r\n",
                                  QStringLiteral("general.csv"))),
              0)
        << general.errorText.toStdString();
    // A general value applies to every marked position and not only to the one on its own line.
    EXPECT_EQ(general.sample(0, 0)->eventsToAcquire, 300);
    EXPECT_EQ(general.sample(-1, 1)->replicates, 12);
    // The general 12 is cut to 8 for a well, unlike a 15 in the well's own cell, which falls back
    // to 1.
    EXPECT_EQ(general.sample(0, 0)->replicates, 8) << "a well takes at most 8";
    // The 7 is adjusted to 6 without a complaint, as the result of 0 shows.
    EXPECT_EQ(general.sample(1, 1)->mixTime, 6);
    EXPECT_EQ(general.sample(2, 2)->eventsToAcquire, 5000) << "unmarked positions keep theirs";
}

TEST_F(WorklistFormsTest, CsvFilesThatAreNoWorklistFailAndChangeNothing)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        const char* message;
    };
    // An ending other than csv, a file without content, a header lacking the general settings
    // column, and a line of 10000 characters: each stops the read at a different point.
    const Case cases[] = {
        {"list.txt", "x", "Not a CSV file."},
        {"empty.csv", "", "Could not read file."},
        {"header.csv", "Sample ID, Sample well, Events\r\nS, A1, 300\r\n",
         "The file format is incorrect. Please verify that the specified file is a valid Quorla Worklist file."},
        {"long.csv", "Sample ID,Sample well,General settings\r\n" + QByteArray(10000, 'x') + "\r\n",
         "The file format is incorrect. Please verify that the specified file is a valid Quorla Worklist file."},
    };
    for (const Case& c : cases)
    {
        TTrovlaneWorklist worklist = newWorklist();
        // A worklist full of settings away from their defaults, so that a partial load or a reset
        // would show in the snapshot.
        fill(worklist);
        // Taken before the read, which is the only step between the two snapshots that could
        // change the worklist.
        const QByteArray before = snapshot(worklist);
        EXPECT_EQ(worklist.readCsv(put(c.text, QString::fromLatin1(c.name))), -1) << c.name;
        EXPECT_EQ(worklist.errorText, QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(snapshot(worklist), before) << c.name;
    }
    TTrovlaneWorklist worklist;
    EXPECT_EQ(worklist.readCsv(path(QStringLiteral("absent.csv"))), -1);
    // A file that cannot be opened has its own message, different from the one for an empty file.
    EXPECT_EQ(worklist.errorText, QStringLiteral("Could not Open file."));
    EXPECT_EQ(worklist.writeCsv(path(QStringLiteral("no/such/folder.csv"))), -1);
    EXPECT_EQ(worklist.errorText, QStringLiteral("Could not write csv."));
}

TEST_F(WorklistFormsTest, CsvWritesALineBreakInASampleIdAsABlank)
{
    TTrovlaneWorklist worklist = newWorklist();
    worklist.selectSample(0, 0)->sampleID = QStringLiteral("two\r\nlines");
    ASSERT_EQ(worklist.writeCsv(path(QStringLiteral("id.csv"))), 0);
    TTrovlaneWorklist read;
    ASSERT_EQ(read.readCsv(path(QStringLiteral("id.csv"))), 0) << read.errorText.toStdString();
    // The carriage return and the line feed together become one blank, not two.
    EXPECT_EQ(read.sample(0, 0)->sampleID, QStringLiteral("two lines"));
    // A2 was unmarked and so written with an empty ID. It reads back unmarked, under its default
    // name with a two-digit column.
    EXPECT_TRUE(read.sample(0, 1)->sampleID == u"A02" && !read.sample(0, 1)->acquire);
}

TEST_F(WorklistFormsTest, BinaryFilesOfEveryVersionReadThroughTheCore)
{
    // The versions lie around the points where fields are added: some come after 4, the washing
    // tube from 8 on, the clean type from 9 on.
    for (const int version : {4, 8, 9, 11})
        for (const bool large : {false, true})
        {
            const QString file = path(QStringLiteral("v%1-%2.zwl").arg(version).arg(large ? 384 : 96));
            ASSERT_EQ(writeCoreWorklist(file, version, large), 0) << version;
            TTrovlaneWorklist worklist = newWorklist();
            // Set away from its value in a new worklist, so the check below can tell a field left
            // alone from one that was reset.
            worklist.zarvoLinkEnabled = true;
            ASSERT_EQ(worklist.readBinary(file), 0) << version << " " << worklist.errorText.toStdString();
            const SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(worklist.tray()->rows, large ? 16 : 8);
            EXPECT_EQ(worklist.tubeCount, 10);
            // Only ten tubes exist after a binary read, so the address of the eleventh gives a
            // null pointer and not a sample.
            EXPECT_EQ(worklist.sample(-1, 10), nullptr);
            EXPECT_EQ(worklist.fileName, file);
            EXPECT_EQ(worklist.assayType, QStringLiteral("Quorla"));
            EXPECT_EQ(worklist.docVersion, version);
            EXPECT_EQ(worklist.acquisitionOrder, 1);
            EXPECT_EQ(worklist.mixerTime, 7);
            EXPECT_EQ(worklist.mixerSpeed, 4);
            EXPECT_EQ(worklist.washCapillaryTime, 3);
            EXPECT_EQ(worklist.sampleGroupName, QStringLiteral("Group 7"));
            EXPECT_TRUE(worklist.zarvoLinkEnabled) << "the binary form does not carry it";
            EXPECT_EQ(worklist.cleanType, version >= 9 ? 2 : 1) << "the core reads the clean type from 9 on";
            // With clean type 1 the frequency of 12 is not available and becomes 24, as in the CSV
            // file.
            EXPECT_EQ(worklist.quickCleanFrequency, version >= 9 ? 12 : 24);
            EXPECT_EQ(worklist.settingsFile, QString());
            // What an older version does not hold takes its default: action 0, A1, w1 and, before
            // version 8, washing tube 0.
            EXPECT_EQ(worklist.clogAction, version > 4 ? 2 : 0);
            EXPECT_EQ(worklist.adjustSettingWell, version > 4 ? QStringLiteral("D05") : QStringLiteral("A1"));
            EXPECT_EQ(worklist.backflushWell, version > 4 ? QStringLiteral("w3") : QStringLiteral("w1"));
            EXPECT_EQ(worklist.washingTube, version >= 8 ? 9 : 0);
            // 1-based records into 0-based positions.
            const int columns = large ? 24 : 12;
            const TSampleContainer* well = worklist.sample(0, 7);
            EXPECT_TRUE(well->acquire);
            EXPECT_EQ(well->sampleID, QStringLiteral("S7"));
            EXPECT_EQ(well->eventsToAcquire, 1007);
            EXPECT_EQ(well->mixTime, 7);
            // The number in the name is row times columns plus column, from 0: 15 * 24 + 23 = 383
            // on the large plate and 7 * 12 + 11 = 95 on the small one.
            const TSampleContainer* last = worklist.sample(large ? 15 : 7, columns - 1);
            EXPECT_EQ(last->sampleID, QStringLiteral("S%1").arg(large ? 383 : 95));
            // The editor's bounds for what the file holds.
            const TSampleContainer* wild = worklist.sample(0, 0);
            // Binary values out of range move to the nearest limit, here 100 events, while a bad
            // CSV cell would give 5000.
            EXPECT_EQ(wild->eventsToAcquire, 100);
            EXPECT_EQ(wild->timeToAcquire, 600);
            EXPECT_FLOAT_EQ(wild->dilutionFactor, 0.01f);
            EXPECT_FLOAT_EQ(wild->originalVolume, 10000000.0f);
            EXPECT_EQ(wild->replicates, 8);
            EXPECT_EQ(wild->mixSpeed, 2);
            EXPECT_EQ(wild->mixTime, 9);
            EXPECT_TRUE(worklist.sample(-1, 2)->acquire);
            // 12 is kept because this is a tube; the well above was cut to 8.
            EXPECT_EQ(worklist.sample(-1, 2)->replicates, 12);
            EXPECT_FALSE(worklist.sample(-1, 9)->acquire) << "tube 10 is never marked";
        }
}

TEST_F(WorklistFormsTest, BinaryFailuresChangeNothingAndXmlNamesReadAsXml)
{
    const QString good = path(QStringLiteral("good.zwl"));
    ASSERT_EQ(writeCoreWorklist(good, 11, false), 0);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    TTrovlaneWorklist worklist = newWorklist();
    fill(worklist);
    const QByteArray before = snapshot(worklist);
    // Half a file, a file whose first 8 bytes are exchanged while its length stays the same, and
    // an empty file.
    for (const QByteArray& bad : {bytes.left(bytes.size() / 2), QByteArray("ZBin0.92") + bytes.mid(8), QByteArray()})
    {
        EXPECT_EQ(worklist.readBinary(put(bad, QStringLiteral("bad.zwl"))), -1);
        EXPECT_FALSE(worklist.errorText.isEmpty());
        EXPECT_EQ(snapshot(worklist), before);
    }
    // The ending is in capitals, so the choice of the XML reader must not depend on case.
    ASSERT_EQ(worklist.writeXml(path(QStringLiteral("list.XML"))), 0);
    TTrovlaneWorklist xml;
    EXPECT_EQ(xml.readBinary(path(QStringLiteral("list.XML"))), 0) << "read as XML";
    EXPECT_TRUE(xml.sample(0, 1)->acquire);
}

// Mutated files of every form: no crash or hang, and every failed read leaves the worklist as it was.
TEST_F(WorklistFormsTest, MutatedFilesNeverHalfLoadAWorklist)
{
    TTrovlaneWorklist source = newWorklist();
    fill(source);
    ASSERT_EQ(source.writeCsv(path(QStringLiteral("seed.csv"))), 0);
    ASSERT_EQ(source.writeXml(path(QStringLiteral("seed.xml"))), 0);
    ASSERT_EQ(writeCoreWorklist(path(QStringLiteral("seed.zwl")), 11, false), 0);
    // The seed is fixed, so each run makes the same files, and a failure named by its suffix and
    // round can be repeated.
    QRandomGenerator random(20261219);
    for (const QString& suffix : {QStringLiteral("csv"), QStringLiteral("xml"), QStringLiteral("zwl")})
    {
        const QByteArray seed = get(QStringLiteral("seed.") + suffix);
        for (int round = 0; round < 40; ++round)
        {
            QByteArray bytes = seed;
            // From 1 to 8 edits, since bounded gives 0 to 7; no round starts without one.
            const int edits = 1 + int(random.bounded(8));
            // Removals can use up the bytes, and an empty array has no position to pick, so the
            // loop ends there.
            for (int e = 0; e < edits && !bytes.isEmpty(); ++e)
            {
                const int at = int(random.bounded(bytes.size()));
                switch (random.bounded(4))
                {
                case 0:
                    bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    // Up to 15 bytes go; near the end of the array the removal stops at its end.
                    bytes.remove(at, int(random.bounded(16)));
                    break;
                case 2:
                    // Repeats a piece from elsewhere in the file, so tags, cells or records can
                    // turn up twice or in the wrong place.
                    bytes.insert(at, bytes.mid(int(random.bounded(bytes.size())), int(random.bounded(32))));
                    break;
                default:
                    // A count or number made huge.
                    bytes.replace(at, qMin<qsizetype>(4, bytes.size() - at), QByteArray("\xff\xff\xff\x7f", 4));
                }
            }
            TTrovlaneWorklist worklist = newWorklist();
            fill(worklist);
            const QByteArray before = snapshot(worklist);
            const QString name = put(bytes, QStringLiteral("m.") + suffix);
            const int result = suffix == u"csv"   ? worklist.readCsv(name)
                               : suffix == u"xml" ? worklist.readXml(name)
                                                  : worklist.readBinary(name);
            // Only -1 is a failure. A mutated file may also load, with 0 or 2, and then its values
            // are open but the rule for tubes still holds.
            if (result == -1)
            {
                EXPECT_FALSE(worklist.errorText.isEmpty());
                EXPECT_EQ(snapshot(worklist), before) << suffix.toStdString() << " round " << round;
            }
            else
            {
                // Stops here on a null tray, because the loop below uses it.
                ASSERT_NE(worklist.tray(), nullptr);
                // Looks at the whole tray, which can hold more than ten tubes. The column in a
                // container counts from 1, so 10 is tube 10.
                for (const TSampleContainer& tube : worklist.tray()->tubes)
                    EXPECT_FALSE(tube.acquire && tube.column >= 10) << "no tube the editor cannot mark";
            }
        }
    }
}

TEST_F(WorklistFormsTest, NumberingOfPositionsInMemoryAndInTheXmlFile)
{
    TTrovlaneWorklist worklist = newWorklist();
    // The containers count from 1, the worklist's addresses from 0 with a tube as (-1, number - 1).
    EXPECT_EQ(worklist.sample(0, 0)->row, 1);
    EXPECT_EQ(worklist.sample(0, 0)->column, 1);
    // A tube has row 0 in its container, while its address uses row -1.
    EXPECT_EQ(worklist.sample(-1, 0)->row, 0);
    EXPECT_EQ(worklist.sample(-1, 0)->column, 1);
    // The default name of a tube is its number in two digits.
    EXPECT_EQ(worklist.sample(-1, 0)->sampleID, QStringLiteral("T01"));

    worklist.selectSample(-1, 2);
    worklist.mixPerWell = false;
    // Speed and time are held as steps and not as the values in the file: speed 4 is written as
    // 4500 and time 0 as 1.
    worklist.mixerSpeed = 4;
    worklist.mixerTime = 0;
    ASSERT_EQ(worklist.writeXml(path(QStringLiteral("n.xml"))), 0);
    const QByteArray text = get(QStringLiteral("n.xml"));
    // Tube 3 appears as row -1 and column 2: the file uses the worklist's addresses and not the
    // numbers in the containers.
    EXPECT_TRUE(text.contains("row=\"-1\" col=\"2\"")) << text.constData();
    EXPECT_TRUE(text.contains("mixerSpeed=\"4500\"")) << "the speed in rpm";
    EXPECT_TRUE(text.contains("mixerTime=\"1\"")) << "the time in seconds";
    // The tray's full 16 tubes are written, although only the first nine can be marked.
    EXPECT_TRUE(text.contains("maxRow=\"8\" maxCol=\"12\" maxTube=\"16\""));

    // A tube the editor cannot mark is skipped; a sample tube is marked.
    TTrovlaneWorklist read;
    // Skipping a tube here is no complaint: the result stays 0, where the CSV reader returns 2 for
    // a named sample in such a tube.
    ASSERT_EQ(read.readXml(put("<TrovlaneInfo docVersion=\"11\"><WorkList><Tray maxTube=\"16\">"
                               "<Well row=\"-1\" col=\"9\"/><Well row=\"-1\" col=\"11\"/><Well col=\"8\"/>"
                               "</Tray></WorkList></TrovlaneInfo>",
                               QStringLiteral("tubes.xml"))),
              0);
    EXPECT_FALSE(read.sample(-1, 9)->acquire) << "tube 10";
    EXPECT_FALSE(read.sample(-1, 11)->acquire) << "tube 12";
    EXPECT_TRUE(read.sample(-1, 8)->acquire) << "tube 9, the row left out";
}

TEST_F(WorklistFormsTest, ADeviceThatNeverEndsIsNoWorklist)
{
    TTrovlaneWorklist worklist = newWorklist();
    // The device delivers zero bytes without end, so reading until the end would never return;
    // both readers have to give up by themselves.
    EXPECT_EQ(worklist.readXml(QStringLiteral("/dev/zero")), -1);
    EXPECT_EQ(worklist.readBinary(QStringLiteral("/dev/zero")), -1);
    EXPECT_FALSE(worklist.errorText.isEmpty());
}
