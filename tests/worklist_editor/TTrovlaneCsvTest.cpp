// The CSV worklist: the export's lines and the import of hand-made and exported files, without a window.
#include "TTrovlaneCsv.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
const char* const FerrowinHeader = "Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, "
                                   "Replicates, Autosave FCS 2.0 files,, General settings, ";

// A Ferrowin file: the header, four lines of general settings (assay, order, quick clean, wash) without
// samples, then the given sample lines from line 6 on.
QByteArray Ferrowin(const QStringList& samples, const QString& assay = QStringLiteral("Zarvo Ferrowin"))
{
    // Each setting starts with two commas. Joined to the seven cells of the line prefix below,
    // they end G and leave H blank, which puts the name in column I.
    const QStringList general = {QStringLiteral(",,Assay Type, ") + assay, QStringLiteral(",,Acquisition Order, by Row"),
                                 QStringLiteral(",,Do Quick Clean, every 24 samples."),
                                 QStringLiteral(",,Wash only capillary, No")};
    QString text = QLatin1String(FerrowinHeader) + QStringLiteral("\r\n");
    for (const QString& setting : general)
        text += QStringLiteral(", H12, 10, 20, 1000, No, No") + setting + QStringLiteral("\r\n");
    for (const QString& sample : samples)
        text += sample + QStringLiteral("\r\n");
    return text.toLatin1();
}

// Default window values are passed, so what a test finds in the result comes from the bytes or
// from the importer's defaults, not from settings of an earlier worklist.
TTrovlaneCsv::Result Import(const QByteArray& bytes)
{
    return TTrovlaneCsv::Import(bytes, TCsvWindowValues());
}

QStringList Lines(const QByteArray& bytes)
{
    // Splitting text that ends in a line break gives one empty last entry. The check on it proves
    // that the export closes its last line; the entry is then dropped so that size() counts real
    // lines. Index n is line n + 1 of the file.
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.back(), QString());
    lines.removeLast();
    return lines;
}
} // namespace

TEST(TrovlaneCsv, ColumnLettersGoOnPastZ)
{
    // The letters have no zero digit, so plain base 26 would fail at the edges. Two letters cover
    // 26 * 26 = 676 columns from 26 on, which makes 701 the last of them (ZZ) and 702 the first
    // with three.
    const std::pair<int, const char*> cases[] = {{0, "A"}, {1, "B"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [column, letters] : cases)
        EXPECT_EQ(TTrovlaneCsv::ColumnLetters(column), QLatin1String(letters)) << column;
}

TEST(TrovlaneCsv, ErrorCellsWrapAfterTheNinthAndEveryEighthCellAfterIt)
{
    auto cells = [](int count) {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << QStringLiteral("B%1").arg(i);
        return list;
    };
    const QString head = QStringLiteral("Error(s) found at following Cells, default value(s) used:\r\n");
    EXPECT_EQ(TTrovlaneCsv::ErrorCellsMessage(cells(1)), head + QStringLiteral("B1"));
    EXPECT_EQ(TTrovlaneCsv::ErrorCellsMessage(cells(9)), head + QStringLiteral("B1,B2,B3,B4,B5,B6,B7,B8,B9"));
    // The blank comes with the comma before the next cell, never at the end: nine cells give none,
    // the tenth brings it. The next one follows the 17th cell (9 + 8) and shows only once an 18th
    // exists.
    EXPECT_EQ(TTrovlaneCsv::ErrorCellsMessage(cells(10)), head + QStringLiteral("B1,B2,B3,B4,B5,B6,B7,B8,B9, B10"));
    // 17 cells: the second blank waits for 18.
    EXPECT_FALSE(TTrovlaneCsv::ErrorCellsMessage(cells(17)).contains(QStringLiteral("B17, ")));
    const QString twenty = TTrovlaneCsv::ErrorCellsMessage(cells(20));
    EXPECT_EQ(twenty, head + QStringLiteral("B1,B2,B3,B4,B5,B6,B7,B8,B9, B10,B11,B12,B13,B14,B15,B16,B17, "
                                            "B18,B19,B20"));
}

TEST(TrovlaneCsv, ExportOfANewWorklistByAssay)
{
    TEditorWorklist ferrowin(0);
    const QStringList lines = Lines(TTrovlaneCsv::Export(ferrowin, TCsvWindowValues::Of(ferrowin)));
    // One header, 96 wells and 10 tubes make 107 lines. The check must stop the test when it
    // fails, as the lines are indexed up to 106 below.
    ASSERT_EQ(lines.size(), 107);
    EXPECT_EQ(lines[0], QLatin1String(FerrowinHeader));
    EXPECT_EQ(lines[1], QStringLiteral(", A1, 10, 20, 1000, No, No,,Assay Type, Zarvo Ferrowin"));
    // Line A9 carries the last general setting of this assay. From A10 on, a line ends after its
    // seventh sample cell, without trailing commas.
    EXPECT_EQ(lines[9], QStringLiteral(", A9, 10, 20, 1000, No, No,,Quellmar, No"));
    EXPECT_EQ(lines[10], QStringLiteral(", A10, 10, 20, 1000, No, No"));
    EXPECT_EQ(lines[96], QStringLiteral(", H12, 10, 20, 1000, No, No"));
    EXPECT_EQ(lines[97], QStringLiteral(", T1, 10, 20, 1000, No, No"));
    EXPECT_EQ(lines[106], QStringLiteral(", T10, 10, 20, 1000, No, No"));

    TEditorWorklist plus(0);
    plus.AssayCode = 15;
    // Per-well mixing adds two sample columns, Mix Time and Mix Speed, and so moves the general
    // settings two columns to the right, with names in K and values in L.
    plus.Wells().PerWellMixing = true;
    plus.VeryLowLimit = 1100;
    const QStringList p = Lines(TTrovlaneCsv::Export(plus, TCsvWindowValues::Of(plus)));
    EXPECT_EQ(p[0], QStringLiteral("Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, "
                                   "Replicates, Autosave FCS 2.0 files, Mix Time (sec), Mix Speed (rpm),, General "
                                   "settings, "));
    EXPECT_EQ(p[1], QStringLiteral(", A1, 10, 20, 1000, No, No, 3, High,,Assay Type, Zarvo SolvanePlus"));
    // The mixing time and speed stand in each line's own cells here, and the two general settings
    // keep their names with a blank value.
    EXPECT_EQ(p[7], QStringLiteral(", A7, 10, 20, 1000, No, No, 3, High,,Mix the sample for (secs), "));
    EXPECT_EQ(p[8], QStringLiteral(", A8, 10, 20, 1000, No, No, 3, High,,Mix at (rpm), "));
    EXPECT_EQ(p[9], QStringLiteral(", A9, 10, 20, 1000, No, No, 3, High,, High concentration warning limits for "
                                   "flow rates (cells/\u00b5L), "));
    EXPECT_EQ(p[10], QStringLiteral(", A10, 10, 20, 1000, No, No, 3, High,, Very Low, 1100"));
    // Only the very low limit was changed; 800 and 500 are the values a new worklist brings.
    EXPECT_EQ(p[11], QStringLiteral(", A11, 10, 20, 1000, No, No, 3, High,, Low, 800"));
    EXPECT_EQ(p[12], QStringLiteral(", A12, 10, 20, 1000, No, No, 3, High,, Medium, 500"));
    EXPECT_EQ(p[13], QStringLiteral(", B1, 10, 20, 1000, No, No, 3, High"));
    // Latin-1: the micro sign is one byte.
    EXPECT_TRUE(TTrovlaneCsv::Export(plus, TCsvWindowValues::Of(plus)).contains("(cells/\xb5L)"));

    TEditorWorklist tramo(0);
    // This assay has no volume and dilution columns. Five sample cells remain, and the setting
    // names move to column G.
    tramo.AssayCode = 2;
    tramo.MixerOn = true;
    // The stored mixing time is one less than the seconds in the file: 4 is written as 5. The
    // stored speed is an index, with 0 for Low, 1 for Medium and 2 for High.
    tramo.MixTime = 4;
    tramo.MixSpeed = 0;
    tramo.AcquisitionOrder = 1;
    const QStringList t = Lines(TTrovlaneCsv::Export(tramo, TCsvWindowValues::Of(tramo)));
    EXPECT_EQ(t[0], QStringLiteral("Sample ID, Sample well, Events to Acquire, Replicates, Autosave FCS 2.0 files,, "
                                   "General settings, "));
    EXPECT_EQ(t[1], QStringLiteral(", A1, 1000, No, No,,Assay Type, Zarvo Tramo"));
    EXPECT_EQ(t[2], QStringLiteral(", A2, 1000, No, No,,Acquisition Order, by Column"));
    EXPECT_EQ(t[7], QStringLiteral(", A7, 1000, No, No,,Mix the sample for (secs), 5"));
    EXPECT_EQ(t[8], QStringLiteral(", A8, 1000, No, No,,Mix at (rpm), Low"));
    EXPECT_EQ(t[9], QStringLiteral(", A9, 1000, No, No"));
}

TEST(TrovlaneCsv, SampleCellsAreSafeForTheSpreadsheetAndComeBack)
{
    TEditorWorklist w(0);
    // One sample ID on its way out and back: id is what the well holds, cell the text expected in
    // the file, and back the ID after import. A null back means that the well must come back
    // unmarked.
    struct Case
    {
        int column;
        const char* id;
        const char* cell;
        const char* back;
    };
    // Not every ID survives the trip. A comma is kept by quoting the cell, but a double quote
    // turns into an apostrophe and line breaks are dropped for good. An apostrophe put before = or
    // - is taken off again on import, while one the user typed before x stays.
    const Case cases[] = {
        {1, "a,b", "\"a,b\"", "a,b"}, {2, "x\"y", "x'y", "x'y"}, {3, "=1", "'=1", "=1"},
        {4, "-2", "'-2", "-2"},       {5, "a\r\nb", "ab", "ab"},  {6, "'x", "'x", "'x"},
        {7, "two words", "two words", "two words"}, {8, "", "", nullptr},
    };
    for (const Case& c : cases)
    {
        TWell& well = *w.Plate->GetWell(1, c.column);
        well.Acquire = true;
        well.SampleID = QLatin1String(c.id);
    }
    // The ID of a well that is not marked must not be written. The importer marks a well by its
    // nonblank ID, so writing it would turn the well into a sample on the way back.
    w.Plate->GetWell(1, 9)->SampleID = QStringLiteral("not marked");
    const QByteArray bytes = TTrovlaneCsv::Export(w, TCsvWindowValues::Of(w));
    const QStringList lines = Lines(bytes);
    for (const Case& c : cases)
        EXPECT_TRUE(lines[c.column].startsWith(QLatin1String(c.cell) + QStringLiteral(", A%1, ").arg(c.column)))
            << lines[c.column].toStdString();
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral(", A9, ")));

    const TTrovlaneCsv::Result back = Import(bytes);
    // Worklist is set only for Replaced, so the test has to stop here before it dereferences the
    // pointer.
    ASSERT_EQ(back.Kind, TTrovlaneCsv::Result::Replaced);
    EXPECT_TRUE(back.Messages.isEmpty()) << back.Messages.join(QLatin1Char('|')).toStdString();
    for (const Case& c : cases)
    {
        const TWell& well = *back.Worklist->Plate->GetWell(1, c.column);
        EXPECT_EQ(well.Acquire, c.back != nullptr) << c.id;
        if (c.back) {
            EXPECT_EQ(well.SampleID, QLatin1String(c.back));
        }
    }
    EXPECT_FALSE(back.Worklist->Plate->GetWell(1, 9)->Acquire);
}

TEST(TrovlaneCsv, ImportEdgeCases)
{
    // One file and all that Import must report for it. The messages are compared as a whole list,
    // so an extra or missing message fails the case too.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        TTrovlaneCsv::Result::Outcome outcome;
        QStringList messages;
    };
    const QString format = QStringLiteral("Format of the worklist file is not correct.");
    auto cells = [](const char* list) {
        return QStringLiteral("Error(s) found at following Cells, default value(s) used:\r\n") + QLatin1String(list);
    };
    // Without samples the file is valid as it stands, and the one replacement in the header is
    // what makes it fail.
    QByteArray noGeneral = Ferrowin({});
    noGeneral.replace("General settings", "Settings");
    QByteArray shortSecond = QByteArray(FerrowinHeader) + "\r\n, A1, 10\r\n";
    const Case cases[] = {
        {"empty", QByteArray(), TTrovlaneCsv::Result::Unchanged, {format}},
        {"no GENERAL", noGeneral, TTrovlaneCsv::Result::Unchanged, {format}},
        {"header only", QByteArray(FerrowinHeader) + "\r\n", TTrovlaneCsv::Result::Unchanged, {format}},
        {"second line short", shortSecond, TTrovlaneCsv::Result::Unchanged, {format}},
        {"A13 and T11 skipped", Ferrowin({"s, A13, 10, 20, 1000, No, No", "s, T11, 10, 20, 1000, No, No"}),
         TTrovlaneCsv::Result::Replaced, {}},
        {"Z1", Ferrowin({"s, Z1, 10, 20, 1000, No, No"}), TTrovlaneCsv::Result::Replaced, {cells("B6")}},
        {"replicates 12 on a tube", Ferrowin({"s, T3, 10, 20, 1000, 12, No"}), TTrovlaneCsv::Result::Replaced, {}},
        {"replicates 12 on a well", Ferrowin({"s, C3, 10, 20, 1000, 12, No"}), TTrovlaneCsv::Result::Replaced,
         {cells("F6")}},
        {"a point in a whole number", Ferrowin({"s, C3, 10, 20, 1000.5, No, No"}), TTrovlaneCsv::Result::Replaced,
         {cells("E6")}},
        {"events out of bounds", Ferrowin({"s, C3, 10, 20, 99, No, No", "s, C4, 10, 20, 20001, No, No"}),
         TTrovlaneCsv::Result::Replaced, {cells("E6,E7")}},
        {"nine characters", Ferrowin({"s, C3, 10.0000000, 20, 1000, No, No"}), TTrovlaneCsv::Result::Replaced,
         {cells("C6")}},
        {"blank and missing cells", Ferrowin({"s, C3, , 20, 1000, No, No", "s, C4, 10, 20"}),
         TTrovlaneCsv::Result::Replaced, {cells("C6,E7")}},
        {"unsupported assay", Ferrowin({}, QStringLiteral("Zarvo Lunfer")), TTrovlaneCsv::Result::Replaced,
         {QStringLiteral("This assay is not supported for CSV Import.")}},
        {"no assay by line 5",
         QByteArray(FerrowinHeader) + "\r\ns, A1, 10, 20, 1000, No, No,,Order, Col\r\n, A2\r\n, A3\r\n, A4\r\n",
         TTrovlaneCsv::Result::Reset, {QStringLiteral("Assay Type is not mentioned.")}},
        {"bad quick clean", QByteArray(FerrowinHeader) + "\n, A1,,,,,,,Assay Type, Zarvo Tramo\n, A2,,,,,,,QuickClean, often\n",
         TTrovlaneCsv::Result::Replaced, {cells("J3")}},
    };
    for (const Case& c : cases)
    {
        const TTrovlaneCsv::Result result = Import(c.bytes);
        EXPECT_EQ(result.Kind, c.outcome) << c.what;
        EXPECT_EQ(result.Messages, c.messages) << c.what << ": " << result.Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(result.Worklist != nullptr, c.outcome == TTrovlaneCsv::Result::Replaced) << c.what;
    }

    // What the accepted lines gave.
    const auto tube = Import(Ferrowin({"s, T3, 10, 20, 1000, 12, No"}));
    EXPECT_EQ(tube.Worklist->Plate->GetTube(3)->Replicates, 12);
    EXPECT_TRUE(tube.Worklist->Plate->GetTube(3)->Acquire);
    EXPECT_EQ(tube.Worklist->QuickCleanFrequency, 24);
    const auto well = Import(Ferrowin({"s, C3, 10, 20, 1000, 12, No"}));
    // A wrong cell costs only its own value: C3 falls back to one replicate but stays marked. The
    // tube above takes the same 12.
    EXPECT_EQ(well.Worklist->Plate->GetWell(3, 3)->Replicates, 1);
    EXPECT_TRUE(well.Worklist->Plate->GetWell(3, 3)->Acquire);
    const auto skipped = Import(Ferrowin({"s, A13, 10, 20, 1000, No, No", "s, T11, 10, 20, 1000, No, No"}));
    EXPECT_EQ(skipped.Worklist->CountToAcquire(), 0);
    const auto unsupported = Import(Ferrowin({"s, C3, 10, 20, 1000, No, No"}, QStringLiteral("Zarvo Lunfer")));
    // An unsupported assay still yields a worklist, but the sample on C3 is not taken over.
    EXPECT_EQ(unsupported.Worklist->CountToAcquire(), 0);
}

TEST(TrovlaneCsv, TheAssayOnLineTwoSetsCodeBoundsAndDefaults)
{
    // SolvanePlus with per-well mixing and the mix columns.
    const QByteArray plus =
        "Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Replicates, Autosave FCS 2.0 "
        "files, Mix Time (sec), Mix Speed (rpm),, General settings, \r\n"
        "p1, A1, 5000, 0.05, 150000, 2, Yes, 7, Low,,Assay Type, Zarvo SolvanePlus\r\n"
        "p2, A2, 10, 1, 1000, No, No, 11, Fast,,Acquisition Order, by Row\r\n"
        ", A3, 10, 1, 1000, No, No, 3, High,, Very Low, 1500\r\n"
        ", A4, 10, 1, 1000, No, No, 3, High,, Low, 49\r\n"
        ", A5, 10, 1, 1000, No, No, 3, High,, Medium, 400\r\n";
    const TTrovlaneCsv::Result r = Import(plus);
    ASSERT_EQ(r.Kind, TTrovlaneCsv::Result::Replaced);
    EXPECT_EQ(r.ErrorCells, (QStringList{"I3", "H3", "L5"})) << r.ErrorCells.join(QLatin1Char(',')).toStdString();
    const TEditorWorklist& w = *r.Worklist;
    EXPECT_EQ(w.AssayCode, 15);
    EXPECT_TRUE(w.Wells().PerWellMixing);
    const TWell& p1 = *w.Plate->GetWell(1, 1);
    EXPECT_EQ(p1.OriginalVolume, 5000);
    EXPECT_EQ(p1.DilutionFactor, 0.05);
    // The limits depend on the assay: 150000 events pass here, while 20001 is an error in a
    // Ferrowin file.
    EXPECT_EQ(p1.EventsToAcquire, 150000);
    EXPECT_EQ(p1.Replicates, 2);
    EXPECT_TRUE(p1.SaveFCS20);
    // The file's 7 seconds are stored as 6. The refused 11 of p2 becomes the default 2, which is 3
    // seconds, and the unknown speed Fast becomes 2, High.
    EXPECT_EQ(p1.MixTime, 6);
    EXPECT_EQ(p1.MixSpeed, 0);
    const TWell& p2 = *w.Plate->GetWell(1, 2);
    EXPECT_EQ(p2.MixSpeed, 2);
    EXPECT_EQ(p2.MixTime, 2);
    // Not marked: SolvanePlus's volume and dilution, its default events.
    const TWell& free = *w.Plate->GetWell(8, 8);
    EXPECT_FALSE(free.Acquire);
    EXPECT_EQ(free.DilutionFactor, 1);
    EXPECT_EQ(free.EventsToAcquire, 5000);
    // The assay's defaults reach the free wells but must leave these tubes alone, so that they
    // still count as unmodified.
    for (int index = 11; index <= 16; ++index)
        EXPECT_FALSE(TEditorWell::IsModified(*w.Plate->GetTube(index), QStringLiteral("T%1").arg(index))) << index;
    EXPECT_EQ(w.VeryLowLimit, 1500);
    // The refused 49 leaves the default of 800, while the limits before and after it are taken
    // from the file. The one called Medium there is HighConcLimit here.
    EXPECT_EQ(w.LowLimit, 800);
    EXPECT_EQ(w.HighConcLimit, 400);

    // An assay named on line 3 leaves code 0.
    QByteArray late = QByteArray(FerrowinHeader) + "\r\n, A1, 10, 20, 1000, No, No,,Acquisition Order, by Column\r\n"
                                                    ", A2, 10, 20, 1000, No, No,,Assay Type, Zarvo Tramo\r\n";
    const TTrovlaneCsv::Result l = Import(late);
    ASSERT_EQ(l.Kind, TTrovlaneCsv::Result::Replaced);
    EXPECT_EQ(l.Worklist->AssayCode, 0);
    EXPECT_EQ(l.Worklist->AcquisitionOrder, 1);

    // Fynlore takes events up to 100000; the general columns set the defaults of a file without sample
    // columns for them.
    const QByteArray fynlore = "Sample ID, Sample well,, General settings, \n"
                               "f1, B2,,Assay Type, Zarvo Fynlore\n"
                               "f2, B3,,Events, 90000\n"
                               ", B4,,Replicates, 4\n"
                               ", B5,,Mix the sample for, 6\n"
                               ", B6,,Mix at (rpm), medium\n"
                               ", B7,,Autosave, yes\n";
    const TTrovlaneCsv::Result f = Import(fynlore);
    ASSERT_EQ(f.Kind, TTrovlaneCsv::Result::Replaced);
    EXPECT_TRUE(f.Messages.isEmpty()) << f.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.Worklist->AssayCode, 12);
    for (const TWell* well : {f.Worklist->Plate->GetWell(2, 2), f.Worklist->Plate->GetWell(7, 7)})
    {
        EXPECT_EQ(well->EventsToAcquire, 90000);
        EXPECT_EQ(well->Replicates, 4);
        EXPECT_EQ(well->MixTime, 5);
        EXPECT_EQ(well->MixSpeed, 1);
        EXPECT_TRUE(well->SaveFCS20);
    }
    EXPECT_EQ(f.Worklist->Plate->GetTube(7)->Replicates, 4);
    // The wash positions hold no sample and keep what a new worklist has.
    EXPECT_EQ(f.Worklist->Plate->GetTube(12)->Replicates, 1);
    EXPECT_EQ(f.Worklist->Plate->GetTube(12)->EventsToAcquire, 1000);
}

TEST(TrovlaneCsv, TwentyErrorCellsAreListedInOrder)
{
    QStringList samples;
    for (int i = 1; i <= 20; ++i)
        samples << QStringLiteral("s, B%1, 10, 20, 50, No, No").arg(i <= 12 ? i : i - 12).replace(
            QStringLiteral("B"), i <= 12 ? QStringLiteral("B") : QStringLiteral("C"));
    const TTrovlaneCsv::Result r = Import(Ferrowin(samples));
    ASSERT_EQ(r.ErrorCells.size(), 20);
    EXPECT_EQ(r.ErrorCells.front(), QStringLiteral("E6"));
    EXPECT_EQ(r.ErrorCells.back(), QStringLiteral("E25"));
    // E14 is the ninth error cell (6 + 8) and E22 the 17th, the two places where the blank
    // belongs.
    EXPECT_TRUE(r.Messages.front().contains(QStringLiteral("E14, E15")));
    EXPECT_TRUE(r.Messages.front().contains(QStringLiteral("E22, E23")));
    // Two blanks in the list, none elsewhere.
    EXPECT_EQ(r.Messages.front().section(QStringLiteral("\r\n"), 1).count(QLatin1Char(' ')), 2);
}

TEST(TrovlaneCsv, AnExportReadsBackAsTheSameWorklistButTheQuickCleanChoice)
{
    TEditorWorklist w(0);
    TWell& a1 = *w.Plate->GetWell(1, 1);
    a1.Acquire = true;
    a1.SampleID = QStringLiteral("a1");
    a1.Replicates = 3;
    a1.DilutionFactor = 40;
    // 100 is accepted without a message, while 99 is reported as out of bounds in the edge cases
    // above.
    a1.EventsToAcquire = 100;
    TWell& t2 = *w.Plate->GetTube(2);
    t2.Acquire = true;
    t2.SaveFCS20 = true;
    w.MixerOn = true;
    w.MixTime = 6;
    w.MixSpeed = 1;
    w.CapillaryWash = true;
    w.RCSEnabled = true;
    const TTrovlaneCsv::Result r = TTrovlaneCsv::Import(TTrovlaneCsv::Export(w, TCsvWindowValues::Of(w)), TCsvWindowValues());
    ASSERT_EQ(r.Kind, TTrovlaneCsv::Result::Replaced);
    EXPECT_TRUE(r.Messages.isEmpty()) << r.Messages.join(QLatin1Char('|')).toStdString();
    const TEditorWorklist& b = *r.Worklist;
    // The quick clean frequency is checked against a fixed number, as this choice is not expected
    // to follow w.
    EXPECT_EQ(b.QuickCleanFrequency, 96);
    EXPECT_TRUE(b.MixerOn);
    EXPECT_EQ(b.MixTime, 6);
    EXPECT_EQ(b.MixSpeed, 1);
    EXPECT_TRUE(b.CapillaryWash);
    EXPECT_FALSE(b.MixerWash);
    EXPECT_TRUE(b.RCSEnabled);
    const TWell& b1 = *b.Plate->GetWell(1, 1);
    EXPECT_EQ(b1.SampleID, QStringLiteral("a1"));
    EXPECT_EQ(b1.Replicates, 3);
    EXPECT_EQ(b1.DilutionFactor, 40);
    EXPECT_EQ(b1.EventsToAcquire, 100);
    EXPECT_TRUE(b.Plate->GetTube(2)->SaveFCS20);
    // The test gives this tube no ID of its own, yet it comes back marked and named T02.
    EXPECT_EQ(b.Plate->GetTube(2)->SampleID, QStringLiteral("T02"));
    EXPECT_EQ(b.CountToAcquire(), 2);
}

TEST(TrovlaneCsv, AnExportOverALongerFileLeavesExactlyItsLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.csv"));
    {
        // The inner block closes the file before the export opens the same path, which also makes
        // sure that all 100000 bytes are on disk.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    TEditorWorklist w(0);
    w.AssayCode = 2; // the shortest lines
    // An empty string means success; on failure the return value is the message for the user.
    EXPECT_EQ(TTrovlaneCsv::ExportToFile(path, w, TCsvWindowValues::Of(w)), QString());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is read without text translation, so this compares exact bytes. Leftover x
    // characters from the longer file, or line ends changed on writing, would show up here.
    EXPECT_EQ(written.readAll(), TTrovlaneCsv::Export(w, TCsvWindowValues::Of(w)));
    // A target that cannot be written: the message, and nothing left behind.
    const QString blocked = dir.filePath(QStringLiteral("no such folder/w.csv"));
    EXPECT_EQ(TTrovlaneCsv::ExportToFile(blocked, w, TCsvWindowValues::Of(w)),
              QStringLiteral("Error!!! File may be opened by other application or it is Read-Only.\r\nClose the file "
                             "or save as different file name."));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("w.csv")});
}
