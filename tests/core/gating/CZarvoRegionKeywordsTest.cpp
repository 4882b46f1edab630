/*
 * Checks how a gating engine stores its regions and gates as keywords in the TEXT of an FCS data
 * set and rebuilds them from there. A round trip fills the fixture's engine, appends its keywords
 * to a data set and loads them into a fresh second engine; other tests start from handwritten
 * keywords instead. Regions go before gates in both directions, since gate definitions name
 * regions by slot. Slots count from 0 in the engine and in gate definitions but from 1 in
 * keywords, so R0 in a definition is the region stored under ZRV$R1. Writers and readers return 0
 * on success and 1 on refusal.
 */
#include "GatingKeywordSupport.h"

#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRectRegion.h"

#include <functional>

using namespace gating_test;

namespace
{
struct RegionKeywordsTest : GatingFixture
{
    // Holds the file under test; a test that needs other starting bytes calls Create or SetBytes
    // again, which replaces what SetUp put there.
    DatasetFile dataset;

    void SetUp() override
    {
        // The base set-up comes first because this override would otherwise hide it, and the tests
        // rely on the engine it prepares.
        GatingFixture::SetUp();
        dataset.Create(BaseText());
    }

    // Returns the same pointer it was given, typed as the concrete class, so a test can go on
    // using members that the base class lacks. Nothing here deletes the region once the engine has
    // it.
    template <typename Region> Region* Add(Region* region, const QString& name)
    {
        region->SetEngine(&engine);
        region->SetName(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in
        // a function that returns one.
        EXPECT_EQ(engine.AddRegion(region), 0);
        return region;
    }

    CZarvoRectRegion* Rect(const QString& name, float x1, float y1, float x2, float y2)
    {
        auto* rect = new CZarvoRectRegion;
        // Parameters are given by name here and come out as numbers in the keywords: FSC is P1,
        // SSC is P2 and FL1 is P3.
        rect->SetEngineAndParameters(&engine, "FSC", "SSC");
        rect->SetRect(x1, y1, x2, y2);
        return Add(rect, name);
    }

    // The text that WriteRegionsFCS and WriteGatesFCS append.
    QByteArray WrittenText()
    {
        // Taken before the writes, since each writer moves the end of TEXT; everything behind this
        // offset is then what the two calls appended.
        const qint64 end = dataset.TextEnd();
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteRegionsFCS(file); }), 0);
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteGatesFCS(file); }), 0);
        return dataset.TextAfter(end);
    }

    // Reads regions and gates of the data set into a fresh engine; the results of both readers.
    std::pair<int, int> ReadBack(SecondEngine& target)
    {
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(dataset.path, ZarvoRead), 0);
        // The results are only expected, not asserted, so a failure is recorded and both readers
        // still run.
        EXPECT_EQ(file.ParseDataset(0), 0);
        file.SeekToDataset(0);
        const int regions = target.engine.ReadRegionsFCS(&file);
        // The region reader has moved the file position, so the gate reader needs it set back to
        // the start of the data set.
        file.SeekToDataset(0);
        // Gates are read after regions because a definition such as "R0 AND R1" refers to region
        // slots that must already be filled.
        return {regions, target.engine.ReadGatesFCS(&file)};
    }
};
} // namespace

TEST_F(RegionKeywordsTest, RegionListWithAnEmptySlotIsWrittenAsTheFormatSays)
{
    MakeDotPlot(0);
    AddGlobalRect(0, "Live", 10, 20, 30, 40);
    AddGlobalRect(0, "Gone", 1, 2, 3, 4);
    quint16 plots = 0;
    quint32 gates = 0;
    // Removing the marker empties its slot but does not close the gap, so the count below stays 2
    // and later regions would keep their numbers.
    ASSERT_EQ(engine.RemoveMarkerFromPlot(0, "Gone", plots, gates), 0);
    ASSERT_EQ(engine.GetGlobalRegionCount(), 2);

    const qint64 end = dataset.TextEnd();
    ASSERT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteRegionsFCS(file); }), 0);
    // The count comes first, then one entry per slot (ACT for a region, the type NULLREGION for an
    // empty slot), and only then the full keywords of the regions that exist. Slot 2 therefore has
    // no name, colour or definition.
    const QByteArray expected = "ZRV$NREGIONS/2/ZRV$R1ACT/1/ZRV$R2TYP/NULLREGION/ZRV$R1S/Live/ZRV$R1COL/0xff/"
                                "ZRV$R1TYP/RECTREGION/$R1I/P1,P2/ZRV$R1DEF/10.00000,20.00000,30.00000,40.00000/";
    EXPECT_EQ(dataset.TextAfter(end), expected);
    // TextEnd is the offset of the last TEXT byte, so it advances by exactly the number of bytes
    // appended.
    EXPECT_EQ(dataset.TextEnd(), end + expected.size());
    // The HEADER starts with 10 bytes of version and padding, followed by fields of eight
    // characters: bytes 10 to 17 give the start of TEXT and bytes 18 to 25 its end. The second
    // field must follow the appended text, or a reader would stop before the new keywords.
    EXPECT_EQ(dataset.Bytes().mid(18, 8), QByteArray::number(end + expected.size()).rightJustified(8, ' '));
}

TEST_F(RegionKeywordsTest, EachRegionClassWritesItsTypeParametersAndDefinition)
{
    struct Case
    {
        const char* what;
        // Builds a new region for the given engine, configured but not yet added; the loop below
        // adds it.
        std::function<CZarvoRegion*(CZarvoRegionGatingEngine&)> make;
        QByteArray expected;
    };
    // Each expected text starts at the type keyword, because name and colour come before it and
    // are not the subject here. The parameter list follows the order x, y: FL1 against SSC gives
    // P3,P2.
    const Case cases[] = {
        {"dot-plot marker, five decimals",
         [](CZarvoRegionGatingEngine& e)
         {
             auto* marker = new CZarvoDotPlotMarker;
             marker->SetEngineAndParameters(&e, "FL1", "SSC");
             marker->SetName("Line");
             marker->SetIntercept(12.25f);
             marker->SetAngle(-30);
             return marker;
         },
         "ZRV$R1TYP/DOTMARKER/$R1I/P3,P2/ZRV$R1DEF/12.25000,-30.00000/"},
        {"dot-plot marker named Nucleated Cells, ten decimals",
         [](CZarvoRegionGatingEngine& e)
         {
             auto* marker = new CZarvoDotPlotMarker;
             marker->SetEngineAndParameters(&e, "FSC", "SSC");
             // This name alone switches the definition from five decimals to ten, so 0.5 is
             // written as 0.5000000000.
             marker->SetName("Nucleated Cells");
             marker->SetIntercept(0.5f);
             marker->SetAngle(10);
             return marker;
         },
         "ZRV$R1TYP/DOTMARKER/$R1I/P1,P2/ZRV$R1DEF/0.5000000000,10.0000000000/"},
        {"histogram marker",
         [](CZarvoRegionGatingEngine& e)
         {
             auto* marker = new CZarvoHistogramMarker;
             marker->SetEngineAndParameters(&e, "FL1");
             marker->SetLowerBound(1.5f);
             marker->SetUpperBound(250);
             // The label height is the third value of the definition and is written as a whole
             // number, unlike the two bounds.
             marker->SetLabelHeight(37);
             return marker;
         },
         "ZRV$R1TYP/HISTMARKER/$R1I/P3/ZRV$R1DEF/1.50000,250.00000,37/"},
        {"cluster",
         [](CZarvoRegionGatingEngine&)
         {
             // A cluster has no parameters, which is why its expected text goes from type to
             // definition without a $R1I keyword.
             auto* cluster = new CZarvoCluster;
             cluster->SetClusterNumber(7);
             return cluster;
         },
         "ZRV$R1TYP/CLUSTER/ZRV$R1DEF/7/"},
        {"ellipse",
         [](CZarvoRegionGatingEngine& e)
         {
             auto* ellipse = new CZarvoEllipticalRegion;
             ellipse->SetEngineAndParameters(&e, "FSC", "FL1");
             ellipse->SetSettings(100, 200, 50, 25, 0);
             return ellipse;
         },
         "ZRV$R1TYP/ELLIPSEREGION/$R1I/P1,P3/ZRV$R1DEF/100.00000,200.00000,50.00000,25.00000,0.00000/"},
        {"octagon, default vertices as x1,y1,...",
         [](CZarvoRegionGatingEngine& e)
         {
             auto* octagon = new CZarvoOctagonalRegion;
             // No vertices are set, so the sixteen numbers expected are the defaults: eight
             // corners, each as an x,y pair.
             octagon->SetEngineAndParameters(&e, "FSC", "SSC");
             return octagon;
         },
         "ZRV$R1TYP/OCTAGONREGION/$R1I/P1,P2/ZRV$R1DEF/1.50000,3.00000,2.50000,3.00000,3.00000,2.50000,"
         "3.00000,1.50000,2.50000,1.00000,1.50000,1.00000,1.00000,1.50000,1.00000,2.50000/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new data set and an emptied list let each case write its region as number 1; otherwise
        // the keywords of the case before would still be in the TEXT.
        dataset.Create(BaseText());
        engine.ClearRegions();
        CZarvoRegion* region = c.make(engine);
        // Needed for the cluster, whose factory ignores the engine it is passed; for the others it
        // repeats what they have already set.
        region->SetEngine(&engine);
        ASSERT_EQ(engine.AddRegion(region), 0);
        const QByteArray text = WrittenText();
        EXPECT_TRUE(text.contains(c.expected)) << text.constData();

        SecondEngine target;
        EXPECT_EQ(ReadBack(target), std::make_pair(0, 0));
        // The read-back region writes the same keywords again.
        DatasetFile again;
        again.Create(BaseText());
        const qint64 end = again.TextEnd();
        // Writing the read-back region into a second file compares every value of the definition
        // at once, without a getter for each class.
        ASSERT_EQ(again.Write([&](CZarvoFCSFile* file) { return target.engine.WriteRegionsFCS(file); }), 0);
        EXPECT_TRUE(again.TextAfter(end).contains(c.expected));
    }
}

TEST_F(RegionKeywordsTest, QuadrantMarkerInTheListWritesNoKeywordsAndReadsBackAsAnEmptySlot)
{
    MakeDotPlot(0);
    ASSERT_EQ(engine.AddQuadstatMarkerToPlot(0, "Quad", 100, 200, 0, 0), 0);
    // The quadrant marker takes slot 1 of the list, which pushes the rectangle to slot 2.
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Quad"), 0);
    Rect("After", 1, 2, 3, 4);
    const QByteArray text = WrittenText();
    // Slot 1 still gets an ACT flag, but the next keywords are those of R2: with no ZRV$R1TYP the
    // reader has nothing to build and leaves the slot empty.
    EXPECT_TRUE(text.startsWith("ZRV$NREGIONS/2/ZRV$R1ACT/1/ZRV$R2ACT/1/ZRV$R2S/After/")) << text.constData();

    SecondEngine target;
    ASSERT_EQ(ReadBack(target), std::make_pair(0, 0));
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(target.engine.GetGlobalRegionCount(), 2);
    // An empty slot is a valid answer: the call returns 0 and sets the pointer to null, so callers
    // must test the pointer as well as the result.
    EXPECT_EQ(target.engine.GetRegionAt(0, region), 0);
    EXPECT_EQ(region, nullptr);
    EXPECT_EQ(target.engine.FindRegion("After", region), 0);
    // The index stays 1, so a gate definition that names R1 still means the same region after the
    // round trip.
    EXPECT_EQ(target.engine.GetRegionIndex(region), 1);
}

TEST_F(RegionKeywordsTest, GateNameDelimitersAreDoubledAndReadBack)
{
    // A delimiter inside a value is stored twice: A//B stands for the name A/B, and C//D//E for
    // C/D/E. A single one would end the value early and shift each pair after it.
    dataset.Create(BaseText("ZRV$NREGIONS/1/ZRV$R1ACT/1/ZRV$R1S/Live/ZRV$R1COL/0xff/ZRV$R1TYP/RECTREGION/"
                            "$R1I/P1,P2/ZRV$R1DEF/1,2,3,4/"
                            "ZRV$NGATES/2/ZRV$G1ACT/1/ZRV$G2ACT/0/ZRV$G1S/A//B/ZRV$G1COL/0xff00/ZRV$G1DEF/R0/"
                            "ZRV$G2S/C//D//E/ZRV$G2COL/0x1/ZRV$G2DEF/NOT R0/"));
    SecondEngine target;
    ASSERT_EQ(ReadBack(target), std::make_pair(0, 0));
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(target.engine.FindGate("A/B", gate), 0);
    EXPECT_TRUE(gate->IsActive());
    ASSERT_EQ(target.engine.FindGate("C/D/E", gate), 0);
    EXPECT_FALSE(gate->IsActive());

    DatasetFile again;
    again.Create(BaseText());
    const qint64 end = again.TextEnd();
    ASSERT_EQ(again.Write([&](CZarvoFCSFile* file) { return target.engine.WriteGatesFCS(file); }), 0);
    // The writer must return the gate part of the input unchanged, which shows that the doubling
    // is undone once on reading and applied once on writing.
    EXPECT_EQ(again.TextAfter(end), "ZRV$NGATES/2/ZRV$G1ACT/1/ZRV$G2ACT/0/ZRV$G1S/A//B/ZRV$G1COL/0xff00/ZRV$G1DEF/R0/"
                                    "ZRV$G2S/C//D//E/ZRV$G2COL/0x1/ZRV$G2DEF/NOT R0/");
}

// A value that begins with the delimiter is written behind a blank, which is no part of it: the keyword
// reader of regions and gates and the file's keyword table read it alike.
TEST_F(RegionKeywordsTest, AValueShieldedByABlankReadsBackWithoutIt)
{
    // In the first value the doubled delimiter becomes one, giving a blank and "/Live", and then
    // the shielding blank is dropped. The second value is a lone blank with no delimiter behind
    // it, so it is kept as it is.
    dataset.Create(BaseText("ZRV$R1S/ //Live/ZRV$R2S/ /"));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(dataset.path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    file.SeekToDataset(0);
    CZarvoKeywordReader reader;
    ASSERT_EQ(reader.Load(&file), 0);
    ASSERT_NE(reader.Find("ZRV$R1S"), nullptr);
    EXPECT_EQ(*reader.Find("ZRV$R1S"), QByteArray("/Live"));
    ASSERT_NE(reader.Find("ZRV$R2S"), nullptr);
    EXPECT_EQ(*reader.Find("ZRV$R2S"), QByteArray(" "));
    QString value;
    // The file's own table is filled by ParseDataset, whereas the reader above loads the keywords
    // itself from the position set by SeekToDataset.
    ASSERT_EQ(file.GetKeywordValue(QStringLiteral("ZRV$R1S"), value), 0);
    EXPECT_EQ(value, QStringLiteral("/Live"));
}

// Names of any length are formatted dynamically; an empty name or definition is written as a blank so
// that it cannot be read as a doubled delimiter.
TEST_F(RegionKeywordsTest, LongAndEmptyNamesSurviveTheRoundTrip)
{
    const QString longName = QString(600, QLatin1Char('x'));
    Rect(longName, 1, 2, 3, 4);
    Rect(QString(), 5, 6, 7, 8);
    // Both rectangles have to exist before this call, since the definition names slots 0 and 1.
    ASSERT_EQ(engine.CreateGate(QString(700, QLatin1Char('g')), "R0 AND R1"), 0);
    ASSERT_EQ(engine.CreateGate(QString(), "R1"), 0);
    const QByteArray text = WrittenText();
    // Without the blank the text would hold two delimiters in a row, and the reader would take
    // them as part of a longer name.
    EXPECT_TRUE(text.contains("ZRV$R2S/ /ZRV$R2COL")) << text.constData();

    SecondEngine target;
    ASSERT_EQ(ReadBack(target), std::make_pair(0, 0));
    CZarvoRegion* region = nullptr;
    QString name;
    ASSERT_EQ(target.engine.GetRegionAt(0, region), 0);
    region->GetName(name);
    EXPECT_EQ(name, longName);
    ASSERT_EQ(target.engine.GetRegionAt(1, region), 0);
    region->GetName(name);
    // The stored blank comes back as an empty name, not as a name of one blank.
    EXPECT_EQ(name, QString());
    QString definition;
    ASSERT_EQ(target.engine.GetGateNameAndDef(0, name, definition), 0);
    EXPECT_EQ(name, QString(700, QLatin1Char('g')));
    EXPECT_EQ(definition, "R0 AND R1");
    ASSERT_EQ(target.engine.GetGateNameAndDef(1, name, definition), 0);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(definition, "R1");
}

TEST_F(RegionKeywordsTest, DataSetWithAnotherDelimiterGetsKeywordsEscapedForIt)
{
    // The delimiter belongs to the data set and not to the engine, so the writers have to take it
    // from the file they append to.
    dataset.Create(BaseText({}, '|'));
    Rect("Live", 1, 2, 3, 4);
    ASSERT_EQ(engine.CreateGate("Gate", "R0"), 0);
    const QByteArray text = WrittenText();
    EXPECT_TRUE(text.startsWith("ZRV$NREGIONS|1|ZRV$R1ACT|1|ZRV$R1S|Live|")) << text.constData();
    // One slash anywhere would mean that a separator was written without regard to the file's
    // delimiter.
    EXPECT_FALSE(text.contains('/'));

    SecondEngine target;
    ASSERT_EQ(ReadBack(target), std::make_pair(0, 0));
    CZarvoRegion* region = nullptr;
    EXPECT_EQ(target.engine.FindRegion("Live", region), 0);
    EXPECT_EQ(target.engine.GetGateCount(), 1);
}

// The engine may write its data sets as FCS 2.0; their regions and gates read back as from FCS 3.0 ones.
TEST_F(RegionKeywordsTest, Fcs20DataSetTakesTheKeywordsAndIsReadBack)
{
    dataset.Create(BaseText(), "FCS2.0");
    Rect("Live", 1, 2, 3, 4);
    ASSERT_EQ(engine.CreateGate("Gate", "R0"), 0);
    EXPECT_TRUE(WrittenText().startsWith("ZRV$NREGIONS/1/"));

    SecondEngine target;
    // The target starts with a region and a gate of its own. The counts of 1 further down show
    // that reading replaces the old contents rather than adding to them.
    target.engine.AddRegion(new CZarvoRectRegion);
    ASSERT_EQ(target.engine.CreateGate("Old", "TRUE"), 0);
    EXPECT_EQ(ReadBack(target), std::make_pair(0, 0));
    CZarvoRegion* region = nullptr;
    EXPECT_EQ(target.engine.FindRegion("Live", region), 0);
    EXPECT_EQ(target.engine.GetGlobalRegionCount(), 1);
    CZarvoGate* gate = nullptr;
    EXPECT_EQ(target.engine.FindGate("Gate", gate), 0);
    EXPECT_EQ(target.engine.GetGateCount(), 1);
}

TEST_F(RegionKeywordsTest, WritersRefuseWhatIsNotADataSetToAppendTo)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    using ZarvoFcsFormat::FormatHeaderField;
    // The complete HEADER is 58 bytes, 10 of version and six fields of eight, so TEXT starts at
    // offset 58. Here only the first field is present; the cases add the end of TEXT and 32 blanks
    // for the other four.
    const QByteArray header = "FCS3.0    " + FormatHeaderField(58);
    // The end field names the last TEXT byte itself, which would be 58 + size - 1. The final case
    // uses size - 2, so it points one byte too early, at a character that is not the delimiter.
    const Case cases[] = {
        {"nothing at the position", QByteArray()},
        {"a HEADER cut short", QByteArray("FCS3.0    ")},
        {"not an FCS HEADER", "XYZ3.0    " + FormatHeaderField(58) + FormatHeaderField(70) + QByteArray(32, ' ') + BaseText()},
        {"TEXT past the end of the file", header + FormatHeaderField(5000) + QByteArray(32, ' ') + BaseText()},
        {"TEXT not ending with its delimiter",
         header + FormatHeaderField(58 + BaseText().size() - 2) + QByteArray(32, ' ') + BaseText()},
    };
    Rect("Live", 1, 2, 3, 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dataset.SetBytes(c.bytes);
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteRegionsFCS(file); }), 1);
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteGatesFCS(file); }), 1);
        // A refusal has to come before the first write: the file must hold the same bytes after
        // both calls.
        EXPECT_EQ(dataset.Bytes(), c.bytes);
    }
    // The data set is a good one this time, so the refusal is due to the engine, which has had
    // none of the fixture's set-up.
    CZarvoRegionGatingEngine detached;
    dataset.Create(BaseText());
    EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return detached.WriteRegionsFCS(file); }), 1);
}

// The HEADER holds eight digits: a TEXT that would end beyond them is refused before a byte changes.
TEST_F(RegionKeywordsTest, TextThatWouldOutgrowItsHeaderFieldIsRefused)
{
    using ZarvoFcsFormat::FormatHeaderField;
    // Nine bytes remain before the largest eight-digit number, 99999999. "ZRV$NREGIONS/1/" alone
    // takes 15 and would end at 100000005, which needs nine digits.
    const qint64 textEnd = 99999990;
    const QByteArray header =
        "FCS3.0    " + FormatHeaderField(58) + FormatHeaderField(textEnd) + FormatHeaderField(0).repeated(4);
    {
        // The inner scope closes the file, and so flushes it, before the engine opens the same
        // path.
        QFile file(dataset.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(header + "/");
        file.seek(textEnd); // sparse: nothing between is ever written
        // TEXT ends with its delimiter at the offset the HEADER gives, so neither of those checks
        // can be the reason for the refusal.
        file.write("/");
    }
    Rect("Live", 1, 2, 3, 4);
    EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return engine.WriteRegionsFCS(file); }), 1);
    QFile file(dataset.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The size is one more than the last offset; an unchanged size and HEADER mean that nothing
    // was appended and no field was rewritten.
    EXPECT_EQ(file.size(), textEnd + 1);
    EXPECT_EQ(file.read(58), header);
}

// Counts beyond the engine's slots, and counts that are no numbers, fail the read; a data set without a
// count simply has no regions or gates.
TEST_F(RegionKeywordsTest, CountsFromFilesAreBounded)
{
    struct Case
    {
        QByteArray pairs;
        // This and the next member are the result codes expected from the two readers, 0 or 1, not
        // numbers of regions or gates.
        int regions;
        int gates;
    };
    const QByteArray region1 = "ZRV$R1TYP/CLUSTER/ZRV$R1S/C/ZRV$R1COL/0x1/ZRV$R1DEF/1/";
    // The limits are 16 regions and 32 gates. Region slots without keywords are accepted as empty,
    // but a gate that is counted and has none fails the read. 2147483648 is one more than a 32-bit
    // int can hold.
    const Case cases[] = {
        {"ZRV$NREGIONS/16/ZRV$NGATES/32/", 0, 1}, // 32 gates named but none has keywords
        {"ZRV$NREGIONS/16/ZRV$NGATES/0/" + region1, 0, 0},
        {"ZRV$NREGIONS/17/" + region1, 1, 0},
        {"ZRV$NREGIONS/-1/", 1, 0},
        {"ZRV$NREGIONS/2147483648/", 1, 0},
        {"ZRV$NREGIONS/1x/" + region1, 1, 0},
        {"ZRV$NGATES/33/", 0, 1},
        {"ZRV$NGATES/ /", 0, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pairs.constData());
        dataset.Create(BaseText(c.pairs));
        SecondEngine target;
        EXPECT_EQ(ReadBack(target), std::make_pair(c.regions, c.gates));
        // Of the cases that read well, only those that name 16 regions yield slots, and they yield
        // all 16 even where at most one has keywords. A failed read must leave none.
        if (c.regions == 0)
            EXPECT_EQ(target.engine.GetGlobalRegionCount(), c.pairs.startsWith("ZRV$NREGIONS/16") ? 16 : 0);
        else
            EXPECT_EQ(target.engine.GetGlobalRegionCount(), 0);
    }
}

// Any missing keyword or unusable value of one region fails the whole read and leaves no region.
TEST_F(RegionKeywordsTest, UnusableRegionKeywordsFailTheReadAndEmptyTheList)
{
    // Five keywords that read well together; each case removes or spoils one of them, so a failure
    // can be traced to that change.
    const QByteArray good = "ZRV$R2S/Live/ZRV$R2COL/0xff/ZRV$R2TYP/RECTREGION/$R2I/P1,P2/ZRV$R2DEF/1,2,3,4/";
    struct Case
    {
        const char* from;
        const char* to;
    };
    // The colour with nine hexadecimal digits exceeds 32 bits. A definition must have exactly four
    // numbers: "1,,3,4" has four fields, but the empty one does not count as zero.
    const Case cases[] = {
        {"ZRV$R2S/Live/", ""},
        {"ZRV$R2COL/0xff/", ""},
        {"ZRV$R2COL/0xff/", "ZRV$R2COL/red/"},
        {"ZRV$R2COL/0xff/", "ZRV$R2COL/0x123456789/"},
        {"$R2I/P1,P2/", ""},
        {"$R2I/P1,P2/", "$R2I/P1/"},
        {"$R2I/P1,P2/", "$R2I/P1,P5/"},
        {"$R2I/P1,P2/", "$R2I/P-1,P2/"},
        {"$R2I/P1,P2/", "$R2I/1,2/"},
        {"ZRV$R2DEF/1,2,3,4/", ""},
        {"ZRV$R2DEF/1,2,3,4/", "ZRV$R2DEF/1,2,3/"},
        {"ZRV$R2DEF/1,2,3,4/", "ZRV$R2DEF/1,2,3,4,5/"},
        {"ZRV$R2DEF/1,2,3,4/", "ZRV$R2DEF/1,2,x,4/"},
        {"ZRV$R2DEF/1,2,3,4/", "ZRV$R2DEF/1,,3,4/"},
    };
    for (const Case& c : cases)
    {
        QByteArray region = good;
        // If the search text did not occur, the region would stay good and the read would succeed,
        // so a mistyped case shows up as a failing test.
        region.replace(c.from, c.to);
        SCOPED_TRACE(region.constData());
        // The first region is complete. It is the one that proves the list is emptied, since it
        // could be read before the second one fails.
        dataset.Create(BaseText("ZRV$NREGIONS/2/ZRV$R1TYP/CLUSTER/ZRV$R1S/C/ZRV$R1COL/0x1/ZRV$R1DEF/1/" + region));
        SecondEngine target;
        EXPECT_EQ(ReadBack(target).first, 1);
        EXPECT_EQ(target.engine.GetGlobalRegionCount(), 0);
    }
    // The counter-check: the unspoiled keywords, renumbered for slot 1, are read without error, so
    // the failures above come from the changes.
    dataset.Create(BaseText("ZRV$NREGIONS/1/" + QByteArray(good).replace("R2", "R1")));
    SecondEngine target;
    EXPECT_EQ(ReadBack(target).first, 0);
}

TEST_F(RegionKeywordsTest, ReaderDetailsOfNamesTypesAndHistogramHeights)
{
    // Region 1 is named R12, which has the same form as a region reference in a gate definition.
    // Region 3 has only an unknown type, and region 4 has no ACT keyword. None of this makes the
    // read fail.
    dataset.Create(BaseText("ZRV$NREGIONS/4/ZRV$R1ACT/1/ZRV$R2ACT/yes/ZRV$R3TYP/SQUAREREGION/"
                            "ZRV$R1TYP/HISTMARKER/ZRV$R1S/R12/ZRV$R1COL/ff/$R1I/P3/ZRV$R1DEF/10,20/"
                            "ZRV$R2TYP/DOTMARKER/ZRV$R2S/Steep/ZRV$R2COL/0x2/$R2I/P0,P0/ZRV$R2DEF/5,85/"
                            "ZRV$R4TYP/RECTREGION/ZRV$R4S/NoFlag/ZRV$R4COL/0x3/$R4I/P1,P2/ZRV$R4DEF/1,2,3,4/"));
    SecondEngine target;
    ASSERT_EQ(ReadBack(target).first, 0);
    ASSERT_EQ(target.engine.GetGlobalRegionCount(), 4);
    CZarvoRegion* region = nullptr;
    QString name;
    bool active = false;
    int color = 0;

    // A name the rule refuses keeps the region's empty name; a label height missing from the definition
    // gives 50; "ff" without "0x" is still hexadecimal.
    ASSERT_EQ(target.engine.GetRegionAt(0, region), 0);
    // The cast succeeds only if the type word led the reader to create the matching class.
    auto* histogram = dynamic_cast<CZarvoHistogramMarker*>(region);
    ASSERT_NE(histogram, nullptr);
    histogram->GetName(name);
    histogram->GetState(active);
    histogram->GetColor(color);
    EXPECT_EQ(name, QString());
    EXPECT_TRUE(active);
    EXPECT_EQ(color, 0xff);
    EXPECT_EQ(histogram->GetLabelHeight(), 50);
    EXPECT_EQ(histogram->GetParameter(), kFl1);

    // Only "1" is active; P0 is no parameter; the angle is taken as stored.
    ASSERT_EQ(target.engine.GetRegionAt(1, region), 0);
    auto* line = dynamic_cast<CZarvoDotPlotMarker*>(region);
    ASSERT_NE(line, nullptr);
    line->GetState(active);
    EXPECT_FALSE(active);
    EXPECT_EQ(line->GetXParameter(), -1);
    EXPECT_EQ(line->GetAngle(), 85.0f);

    // An unknown type word makes the slot empty; a missing ACT makes the region inactive.
    ASSERT_EQ(target.engine.GetRegionAt(2, region), 0);
    EXPECT_EQ(region, nullptr);
    ASSERT_EQ(target.engine.GetRegionAt(3, region), 0);
    ASSERT_NE(region, nullptr);
    region->GetState(active);
    EXPECT_FALSE(active);
}

TEST_F(RegionKeywordsTest, GateReaderKeepsGoingPastADefinitionThatNoLongerParses)
{
    // Only slot 0 holds a region, so "R0 AND R5" names one that does not exist, while "R0 AND AND"
    // is malformed. Both gates keep their place in the list, so the numbers of the gates after
    // them do not shift.
    dataset.Create(BaseText("ZRV$NREGIONS/1/ZRV$R1ACT/1/ZRV$R1TYP/CLUSTER/ZRV$R1S/C/ZRV$R1COL/0x1/ZRV$R1DEF/1/"
                            "ZRV$NGATES/3/ZRV$G1ACT/1/ZRV$G2ACT/1/ZRV$G3ACT/1/"
                            "ZRV$G1S/Lost/ZRV$G1COL/0xffffffff/ZRV$G1DEF/R0 AND R5/"
                            "ZRV$G2S/Kept/ZRV$G2COL/0x2/ZRV$G2DEF/NOT R0/"
                            "ZRV$G3S/Odd/ZRV$G3COL/0x3/ZRV$G3DEF/R0 AND AND/"));
    SecondEngine target;
    ASSERT_EQ(ReadBack(target), std::make_pair(0, 0));
    ASSERT_EQ(target.engine.GetGateCount(), 3);
    QString name;
    QString definition;
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(target.engine.GetGateAt(0, gate), 0);
    gate->GetDefinition(definition);
    int color = 0;
    gate->GetColor(color);
    EXPECT_EQ(definition, QString());
    EXPECT_FALSE(gate->HasTruthTable());
    // The colour is a 32-bit pattern handed out as a signed int, so 0xffffffff reads as -1. It
    // also shows that the other keywords of the gate are still applied.
    EXPECT_EQ(color, -1);
    ASSERT_EQ(target.engine.GetGateNameAndDef(1, name, definition), 0);
    EXPECT_EQ(definition, "NOT R0");
    ASSERT_EQ(target.engine.GetGateNameAndDef(2, name, definition), 0);
    EXPECT_EQ(definition, QString());

    // A gate whose keywords are missing fails the read and leaves no gate.
    dataset.Create(BaseText("ZRV$NGATES/2/ZRV$G1S/A/ZRV$G1COL/0x1/ZRV$G1DEF/TRUE/ZRV$G2S/B/ZRV$G2DEF/TRUE/"));
    SecondEngine other;
    EXPECT_EQ(ReadBack(other), std::make_pair(0, 1));
    EXPECT_EQ(other.engine.GetGateCount(), 0);
}

TEST_F(RegionKeywordsTest, SingleObjectWritersAndReadersWorkOnTheirOwnNumber)
{
    Rect("First", 1, 2, 3, 4);
    CZarvoRectRegion* second = Rect("Second", 5, 6, 7, 8);
    ASSERT_EQ(engine.CreateGate("G", "R1"), 0);
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(engine.FindGate("G", gate), 0);

    // Behind the TEXT's last byte, as the list writers place them.
    const qint64 end = dataset.TextEnd();
    ASSERT_EQ(dataset.Write(
                  [&](CZarvoFCSFile* file)
                  {
                      // The single-object writers work at the current file position, so the caller
                      // has to place it behind the last TEXT byte.
                      file->Seek(end + 1, 0);
                      return second->WriteFCS(file) | gate->WriteFCS(file);
                  }),
              0);
    // The second rectangle is written as R2 because of its slot. Count and ACT keywords are
    // absent, as those come from the list writers.
    EXPECT_EQ(dataset.Bytes().mid(int(end) + 1),
              "ZRV$R2S/Second/ZRV$R2COL/0xff/ZRV$R2TYP/RECTREGION/$R2I/P1,P2/ZRV$R2DEF/5.00000,6.00000,7.00000,"
              "8.00000/ZRV$G1S/G/ZRV$G1COL/0x0/ZRV$G1DEF/R1/");

    // It knows the engine but was never added to it, so it has no slot and hence no number to
    // build keyword names from; writing and reading both return 1.
    CZarvoRectRegion stray;
    stray.SetEngine(&engine);
    EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) { return stray.WriteFCS(file); }), 1);

    // No count and no type are given: reading into an existing object needs only the keywords of
    // its own number, and they overwrite its name, colour, parameters and rectangle.
    dataset.Create(BaseText("ZRV$R2S/Moved/ZRV$R2COL/0x5/$R2I/P3,P1/ZRV$R2DEF/9,8,7,6/"));
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(dataset.path, ZarvoRead), 0);
    file.SeekToDataset(0);
    ASSERT_EQ(second->ReadFCS(&file), 0);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    second->GetRect(x1, y1, x2, y2);
    EXPECT_EQ(x1, 9.0f);
    EXPECT_EQ(y2, 6.0f);
    EXPECT_EQ(second->GetXParameter(), kFl1);
    // Set back so that the second read starts from the same place as the one that succeeded.
    file.SeekToDataset(0);
    EXPECT_EQ(stray.ReadFCS(&file), 1);
}

// These conversions are static, so the test needs neither an engine nor a data set.
TEST(KeywordReaderTest, ValueReadingsAreStrict)
{
    int i = 0;
    quint32 h = 0;
    float f = 0;
    float list[3] = {};
    EXPECT_TRUE(CZarvoKeywordReader::ToInt(" -12 ", i));
    EXPECT_EQ(i, -12);
    // Blanks around a number are allowed, but a blank alone is not a number. The value 99999999999
    // does not fit an int and is refused rather than cut down.
    for (const char* bad : {"", " ", "1.5", "12a", "+3", "99999999999", "--1"})
        EXPECT_FALSE(CZarvoKeywordReader::ToInt(bad, i)) << bad;
    EXPECT_TRUE(CZarvoKeywordReader::ToHex("0xFFffFFff", h));
    EXPECT_EQ(h, 0xffffffffu);
    EXPECT_TRUE(CZarvoKeywordReader::ToHex("1a", h));
    EXPECT_EQ(h, 0x1au);
    // The prefix is optional but needs at least one digit after it, and nine digits are more than
    // 32 bits can hold.
    for (const char* bad : {"", "0x", "0x123456789", "0xg", "-1"})
        EXPECT_FALSE(CZarvoKeywordReader::ToHex(bad, h)) << bad;
    EXPECT_TRUE(CZarvoKeywordReader::ToFloat("-1.25e2", f));
    EXPECT_EQ(f, -125.0f);
    // The decimal separator is a point only; the comma separates the numbers of a definition.
    EXPECT_FALSE(CZarvoKeywordReader::ToFloat("1,5", f));
    EXPECT_TRUE(CZarvoKeywordReader::ToFloats("1,2.5,-3", 3, list));
    EXPECT_EQ(list[2], -3.0f);
    // The number of fields must match exactly. "1,2,3," has an empty fourth field and ",1,2" an
    // empty first one, so both fail like the lists that are too short or too long.
    for (const char* bad : {"1,2", "1,2,3,", ",1,2", "1,2,3,4"})
        EXPECT_FALSE(CZarvoKeywordReader::ToFloats(bad, 3, list)) << bad;
}
