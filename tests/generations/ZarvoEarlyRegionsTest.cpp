// The early regions' keywords: colours in three hexadecimal groups, names with "/", ten decimals for
// "Nucleated Cells", readers that keep what they applied before a missing keyword, and the dot-plot
// marker's test on a logarithmic and a linear parameter.
#include "GatingKeywordSupport.h"

#include "generations/early/ZarvoEarlyRegions.h"

#include <memory>

namespace
{
using namespace gating_test;

// Keeps one data set file next to the gating fixture's engine. The tests write a region's keywords
// into it with Written, or put given keywords into its TEXT and read them with ReadBack.
class EarlyRegions : public GatingFixture
{
protected:
    void SetUp() override
    {
        GatingFixture::SetUp();
        dataset.Create(BaseText());
    }
    // Lets the item write directly behind the TEXT and returns just those bytes. The end is taken
    // before writing, since it marks where the new bytes start; tests call Create again before
    // writing another region, to start from a plain TEXT.
    QByteArray Written(CZarvoGatingItem& item)
    {
        const qint64 end = dataset.TextEnd();
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) {
            file->Seek(end + 1, 0);
            return item.WriteFCS(file);
        }),
                  0);
        return dataset.Bytes().mid(int(end) + 1);
    }
    // Gives -1 when the file does not open, which keeps that apart from the reader's own results 0
    // and 1.
    static int ReadBack(const QString& path, CZarvoGatingItem& item)
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead) != 0)
            return -1;
        file.SeekToDataset(0);
        return item.ReadFCS(&file);
    }

    DatasetFile dataset;
};
} // namespace

TEST_F(EarlyRegions, EachKindIsWrittenAndReadBackWhole)
{
    auto* marker = new CZarvoDotPlotMarkerEarly();
    ASSERT_EQ(marker->SetEngineAndParameters(&engine, "FSC", "SSC"), 0);
    marker->SetName("Live");
    // Each colour byte becomes a group of four hexadecimal digits: 12, ab and 00 are written as
    // 0012, 00ab and 0000.
    marker->SetColor(0x12ab00);
    marker->SetIntercept(100.25f);
    marker->SetAngle(30.0f);
    ASSERT_EQ(engine.AddRegion(marker), 0);
    const QByteArray written = Written(*marker);
    EXPECT_EQ(written, "ZRV$R1S/Live/ZRV$R1COL/001200ab0000/ZRV$R1TYP/DOTMARKER/$R1I/P1,P2/"
                       "ZRV$R1DEF/100.25000,30.00000/");
    // The list writer rewrites the TEXT end; here the pairs stand in a TEXT of their own.
    dataset.Create(BaseText(written));
    // In an engine of its own the marker is again the first region, which matches the number 1 in
    // the keywords.
    SecondEngine second;
    auto* back = new CZarvoDotPlotMarkerEarly();
    // Starts on TIME for both axes, so FSC and SSC further down can only have come from the $R1I
    // keyword.
    ASSERT_EQ(back->SetEngineAndParameters(&second.engine, "TIME", "TIME"), 0);
    ASSERT_EQ(second.engine.AddRegion(back), 0);
    ASSERT_EQ(ReadBack(dataset.path, *back), 0);
    QString name;
    int color = 0;
    back->GetName(name);
    back->GetColor(color);
    EXPECT_EQ(name, "Live");
    EXPECT_EQ(color, 0x12ab00);
    EXPECT_FLOAT_EQ(back->GetIntercept(), 100.25f);
    EXPECT_FLOAT_EQ(back->GetAngle(), 30.0f);
    EXPECT_EQ(back->GetXParameter(), kFsc);
    EXPECT_EQ(back->GetYParameter(), kSsc);

    dataset.Create(BaseText());
    // The marker is still in the engine's list, so this region is the second and its keywords
    // carry the number 2.
    auto* rect = new CZarvoRectRegionEarly();
    ASSERT_EQ(rect->SetEngineAndParameters(&engine, "SSC", "FL1"), 0);
    // The slash is also the delimiter of the TEXT, so the name is written as "Cells//Box" and must
    // come back with a single one.
    ASSERT_EQ(rect->SetName("Cells/Box"), 0);
    rect->SetColor(0x0000ff);
    rect->SetRect(1.5f, 2.0f, 300.0f, 400.125f);
    ASSERT_EQ(engine.AddRegion(rect), 0);
    const QByteArray rectWritten = Written(*rect);
    EXPECT_EQ(rectWritten, "ZRV$R2S/Cells//Box/ZRV$R2COL/0000000000ff/ZRV$R2TYP/RECTREGION/$R2I/P2,P3/"
                           "ZRV$R2DEF/1.50000,2.00000,300.00000,400.12500/");
    dataset.Create(BaseText(rectWritten));
    SecondEngine third;
    // A placeholder that takes number 1. Without it rectBack would be the first region and would
    // not match the ZRV$R2 keywords.
    auto* first = new CZarvoRectRegionEarly();
    first->SetEngineAndParameters(&third.engine, "FSC", "SSC");
    third.engine.AddRegion(first);
    auto* rectBack = new CZarvoRectRegionEarly();
    ASSERT_EQ(rectBack->SetEngineAndParameters(&third.engine, "TIME", "TIME"), 0);
    ASSERT_EQ(third.engine.AddRegion(rectBack), 0);
    ASSERT_EQ(ReadBack(dataset.path, *rectBack), 0);
    float c[4] = {};
    rectBack->GetRect(c[0], c[1], c[2], c[3]);
    EXPECT_FLOAT_EQ(c[3], 400.125f);
    EXPECT_EQ(rectBack->GetXParameter(), kSsc);
    rectBack->GetName(name);
    EXPECT_EQ(name, "Cells/Box");

    dataset.Create(BaseText());
    // One parameter instead of a pair, so $R3I holds P3 alone. No colour is set here; the expected
    // 0000000000ff is what a new marker starts with.
    auto* histogram = new CZarvoHistogramMarkerEarly();
    ASSERT_EQ(histogram->SetEngineAndParameters(&engine, "FL1"), 0);
    histogram->SetName("M1");
    histogram->SetLowerBound(10.0f);
    histogram->SetUpperBound(20.0f);
    ASSERT_EQ(engine.AddRegion(histogram), 0);
    EXPECT_EQ(Written(*histogram), "ZRV$R3S/M1/ZRV$R3COL/0000000000ff/ZRV$R3TYP/HISTMARKER/$R3I/P3/"
                                   "ZRV$R3DEF/10.00000,20.00000/");
}

TEST_F(EarlyRegions, NucleatedCellsCarryTenDecimalsAndAnUnlistedMarkerWritesNothing)
{
    auto* marker = new CZarvoDotPlotMarkerEarly();
    ASSERT_EQ(marker->SetEngineAndParameters(&engine, "FSC", "SSC"), 0);
    // The name alone selects the precision: under "Live" an intercept is written with five
    // decimals, under this name 0.5 becomes 0.5000000000. The angle is never set and is written as
    // zero.
    marker->SetName("Nucleated Cells");
    marker->SetIntercept(0.5f);
    ASSERT_EQ(engine.AddRegion(marker), 0);
    EXPECT_TRUE(Written(*marker).endsWith("ZRV$R1DEF/0.5000000000,0.0000000000/")) << Written(*marker).constData();

    dataset.Create(BaseText());
    // Never passed to AddRegion, so it has no number to put into its keywords. Writing still
    // returns 0, which Written checks, and leaves the file as it was.
    CZarvoHistogramMarkerEarly unlisted;
    ASSERT_EQ(unlisted.SetEngineAndParameters(&engine, "FL1"), 0);
    EXPECT_EQ(Written(unlisted), "");
}

// A TEXT without the parameter keyword: name, colour and definition are read, the result is 1.
TEST_F(EarlyRegions, AReaderKeepsWhatItReadBeforeAMissingKeyword)
{
    // The cases show the order of reading: name, colour, definition, parameters. The first lacks
    // $R1I, yet its intercept of 7.5 is applied. In the second the colour is not in three groups,
    // so reading ends there: the name is kept, the intercept stays 0 and the valid $R1I does not
    // help. The third is complete and gives 0 even without ZRV$R1TYP.
    const struct
    {
        const char* text;
        const char* name;
        float intercept;
        int result;
    } cases[] = {
        {"ZRV$R1S/A//B/ZRV$R1COL/000000ff0000/ZRV$R1DEF/7.5,0/", "A/B", 7.5f, 1},
        {"ZRV$R1S/C/ZRV$R1COL/0xff0000/ZRV$R1DEF/8.5,0/$R1I/P1,P2/", "C", 0.0f, 1},
        {"ZRV$R1S/D/ZRV$R1COL/000000ff0000/ZRV$R1DEF/9.5,0/$R1I/P1,P2/", "D", 9.5f, 0},
    };
    for (const auto& c : cases)
    {
        // A new engine for each case, so that values applied by the one before cannot pass for
        // values read now.
        SecondEngine second;
        auto* marker = new CZarvoDotPlotMarkerEarly();
        ASSERT_EQ(marker->SetEngineAndParameters(&second.engine, "TIME", "TIME"), 0);
        ASSERT_EQ(second.engine.AddRegion(marker), 0);
        dataset.Create(BaseText(c.text));
        EXPECT_EQ(ReadBack(dataset.path, *marker), c.result) << c.text;
        QString name;
        marker->GetName(name);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_FLOAT_EQ(marker->GetIntercept(), c.intercept) << c.text;
    }
    // A name with "/" read back is written with it doubled.
    {
        SecondEngine second;
        auto* marker = new CZarvoDotPlotMarkerEarly();
        ASSERT_EQ(marker->SetEngineAndParameters(&second.engine, "TIME", "TIME"), 0);
        ASSERT_EQ(second.engine.AddRegion(marker), 0);
        // The parameters are swapped here, so P2 must end up on the x axis and be written first
        // again.
        dataset.Create(BaseText("ZRV$R1S/A//B/ZRV$R1COL/000000ff0000/ZRV$R1DEF/7.5,0/$R1I/P2,P1/"));
        ASSERT_EQ(ReadBack(dataset.path, *marker), 0);
        EXPECT_EQ(marker->GetXParameter(), kSsc);
        dataset.Create(BaseText());
        EXPECT_TRUE(Written(*marker).startsWith("ZRV$R1S/A//B/ZRV$R1COL/000000ff0000/ZRV$R1TYP/DOTMARKER/$R1I/P2,P1/"));
    }
    // Not an FCS 3.0 data set.
    SecondEngine second;
    auto* marker = new CZarvoDotPlotMarkerEarly();
    marker->SetEngineAndParameters(&second.engine, "TIME", "TIME");
    second.engine.AddRegion(marker);
    // The same keywords as in case "D" above, which gave 0; only the version differs, so the 1
    // comes from that.
    dataset.Create(BaseText("ZRV$R1S/D/ZRV$R1COL/000000ff0000/ZRV$R1DEF/9.5,0/$R1I/P1,P2/"), "FCS2.0");
    EXPECT_EQ(ReadBack(dataset.path, *marker), 1);
}

// The angle is left at zero. Both events have the same height on the y axis, so the x value
// decides: 100.0 lies on the intercept and is outside, 100.5 is inside.
TEST_F(EarlyRegions, AFlatMarkerHoldsTheEventsRightOfItsIntercept)
{
    auto* marker = new CZarvoDotPlotMarkerEarly();
    ASSERT_EQ(marker->SetEngineAndParameters(&engine, "FSC", "SSC"), 0);
    marker->SetIntercept(100.0f);
    ASSERT_EQ(engine.AddRegion(marker), 0);
    AddEvent(100.0f, 5.0f);
    AddEvent(100.5f, 5.0f);
    EXPECT_FALSE(marker->IsInside(0));
    EXPECT_TRUE(marker->IsInside(1));
}

// Mutated region keywords (bytes changed, cut, doubled delimiters) through each early reader: read or
// refused, never a crash; run under the sanitizers too.
TEST_F(EarlyRegions, MutatedKeywordsAreReadOrRefused)
{
    const QByteArray good = "ZRV$R1S/A//B/ZRV$R1COL/000000ff0000/ZRV$R1TYP/DOTMARKER/$R1I/P1,P2/"
                            "ZRV$R1DEF/1.5,2.5,3.5,4.5/";
    const char alphabet[] = "/,P0123456789.-eE$ZRV ";
    // A fixed seed, so a failing round comes out the same in the next run. The arithmetic is
    // unsigned and wraps at 32 bits, which is well defined.
    quint32 seed = 1109;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round)
    {
        QByteArray text = good;
        // One to four changes per round. The loop also ends once the text is empty, because the
        // position is taken modulo its size and a modulus of zero is undefined.
        for (int k = int(next() % 4); k >= 0 && !text.isEmpty(); --k)
        {
            const int at = int(next() % quint32(text.size()));
            switch (next() % 3)
            {
            case 0:
                // The 1 taken off leaves out the terminating zero of the array.
                text[at] = alphabet[next() % (sizeof alphabet - 1)];
                break;
            case 1:
                text.truncate(at);
                break;
            default:
                text.insert(at, alphabet[next() % (sizeof alphabet - 1)]);
                break;
            }
        }
        // The last value gets its closing delimiter back after a cut, so damage stays within the
        // region's own pairs.
        if (text.isEmpty() || !text.endsWith('/'))
            text += '/';
        dataset.Create(BaseText(text));
        SecondEngine second;
        auto* marker = new CZarvoDotPlotMarkerEarly();
        auto* rect = new CZarvoRectRegionEarly();
        auto* histogram = new CZarvoHistogramMarkerEarly();
        marker->SetEngineAndParameters(&second.engine, "FSC", "SSC");
        rect->SetEngineAndParameters(&second.engine, "FSC", "SSC");
        histogram->SetEngineAndParameters(&second.engine, "FL1");
        second.engine.AddRegion(marker);
        second.engine.AddRegion(rect);
        second.engine.AddRegion(histogram);
        // The list needs its type spelled out, since the three pointers are of different classes
        // and share only the base.
        for (CZarvoGatingItem* item : std::initializer_list<CZarvoGatingItem*>{marker, rect, histogram})
        {
            // -1: the file itself is refused when opened.
            const int result = ReadBack(dataset.path, *item);
            EXPECT_TRUE(result >= -1 && result <= 1) << result << " " << text.constData();
        }
    }
}

// The early regions take names with "/" (doubled in their keywords; the early gates name regions by
// number), the current core's do not; the other rules hold for both.
TEST(EarlyRegionNames, SlashesAreTakenOnlyByTheEarlyRegions)
{
    // The slash is not the only rule: "R/1" and "NOT/this" are refused by the early regions too,
    // although they take "M1/M2", and "A,B" is refused by both for its comma.
    const struct
    {
        const char* name;
        bool early, core;
    } cases[] = {{"Cells/Debris", true, false}, {"M1/M2", true, false}, {"Nucleated Cells", true, true},
                 {"R/1", false, false},         {"A,B", false, false},  {"NOT/this", false, false}};
    for (const auto& c : cases)
    {
        // New objects for each name and no engine set: the check of a name needs neither an engine
        // nor parameters.
        CZarvoRectRegionEarly early;
        CZarvoRectRegion core;
        EXPECT_EQ(early.SetName(c.name) == 0, c.early) << c.name;
        EXPECT_EQ(core.SetName(c.name) == 0, c.core) << c.name;
        CZarvoHistogramMarkerEarly histogram;
        CZarvoDotPlotMarkerEarly marker;
        EXPECT_EQ(histogram.SetName(c.name) == 0, c.early) << c.name;
        EXPECT_EQ(marker.SetName(c.name) == 0, c.early) << c.name;
    }
}
