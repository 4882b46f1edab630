// The 2011 event repository's parameter table, channel pairs, look-ups and keywords.
#include "generations/2011/CZarvoEventRepository2011.h"

#include "files/CZarvoFCSFile.h"
#include "GenerationTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// FSC's channel 7 owns FSC-HLin and FSC-HLog; the area and width parameters belong to no channel.
struct Layout
{
    CZarvoEventRepository2011 r{false};

    // Expectations are used instead of assertions because a fatal gtest assertion returns from its
    // function, which does not compile in a constructor.
    Layout()
    {
        EXPECT_EQ(r.Create(6, false), 0);
        const struct
        {
            const char* shortName;
            bool linear, width, area;
        } names[] = {{"FSC-HLin", true, false, false}, {"FSC-HLog", false, false, false},
                     {"FSC-A", true, false, true},     {"FSC-ALog", false, false, true},
                     {"FSC-W", true, true, false},     {"TIME", true, false, false}};
        // Numbers are given in rising order so that each parameter lands in the entry of its own
        // number.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(r.SetParameterName(i, QString("Long %1").arg(names[i].shortName), names[i].shortName,
                                         names[i].linear, names[i].width, names[i].area),
                      0);
        // The linear parameter comes first and the logarithmic one second: channel 7 owns entries
        // 0 and 1.
        r.MapChannelToParam(7, 0, 1);
    }
};

} // namespace

TEST(Repository2011, NamesAreCheckedAndNamedInNumberOrder)
{
    CZarvoEventRepository2011 r(false);
    ASSERT_EQ(r.Create(4, false), 0);
    EXPECT_EQ(r.SetParameterName(0, "Forward Scatter (FSC-HLin)", "FSC-HLin", true, false, false), 0);
    // An empty long or short name is refused with 1 and a number past the four entries with 3. The
    // read below shows that the refused calls left the first names in place.
    EXPECT_EQ(r.SetParameterName(0, "", "X", true, false, false), 1);
    EXPECT_EQ(r.SetParameterName(0, "X", "", true, false, false), 1);
    EXPECT_EQ(r.SetParameterName(4, "X", "X", true, false, false), 3);
    QString longName, shortName;
    EXPECT_EQ(r.GetParameterName(0, longName, shortName), 0);
    EXPECT_EQ(longName, "Forward Scatter (FSC-HLin)");
    EXPECT_EQ(shortName, "FSC-HLin");
    // Number 3 before 1 and 2: it names the next entry, 1.
    EXPECT_EQ(r.SetParameterName(3, "Area", "FSC-A", true, false, true), 0);
    EXPECT_EQ(r.FindParameterNum("FSC-A"), 1);
    int linear = -1, kind = -1;
    EXPECT_EQ(r.GetParamType(1, linear, kind), 0);
    EXPECT_EQ(kind, CZarvoEventRepository2011::kArea);
    // Entry 2 lies within the four created but has no name yet, so it is reported like a number
    // outside the table.
    EXPECT_EQ(r.GetParamType(2, linear, kind), 3);
    // Renaming clears the width and area flags before setting the new ones.
    EXPECT_EQ(r.SetParameterName(1, "Width", "FSC-W", false, true, false), 0);
    EXPECT_EQ(r.GetParamType(1, linear, kind), 0);
    EXPECT_EQ(linear, 0);
    EXPECT_EQ(kind, CZarvoEventRepository2011::kWidth);
}

TEST(Repository2011, KindsAndCorrespondingParameters)
{
    Layout l;
    // By entry: 0 for the two height parameters, 3 for area, 2 for width, 1 for TIME. TIME has the
    // same three flags as FSC-HLin, so its kind cannot come from the flags alone.
    const int kinds[] = {0, 0, 3, 3, 2, 1};
    const int linears[] = {1, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
    {
        int linear = -1, kind = -1;
        ASSERT_EQ(l.r.GetParamType(i, linear, kind), 0);
        EXPECT_EQ(kind, kinds[i]) << i;
        EXPECT_EQ(linear, linears[i]) << i;
    }
    struct Row
    {
        int number, lin, log;
    };
    // A missing counterpart gives -1, while a number outside the table comes back unchanged.
    const Row rows[] = {
        {1, 0, 1},  // FSC-HLog: its channel's linear parameter
        {0, 0, 1},  // FSC-HLin
        {3, 2, 3},  // FSC-ALog: the first linear area parameter
        {2, 2, 3},  // FSC-A: itself; the first logarithmic area
        {4, 4, -1}, // FSC-W: no logarithmic width
        {9, 9, 9},  // no such parameter
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(l.r.GetCorrespondingLinParam(row.number), row.lin) << row.number;
        EXPECT_EQ(l.r.GetCorrespondingLogParam(row.number), row.log) << row.number;
    }
    CZarvoEventRepository2011 empty(false);
    // With no table at all the answer is -1, not the number handed in as for parameter 9 above.
    EXPECT_EQ(empty.GetCorrespondingLogParam(0), -1);
    int channel = -1, lin = -1, log = -1;
    EXPECT_EQ(l.r.GetChannelForParam(1, channel), 0);
    EXPECT_EQ(channel, 7);
    // Both directions of the look-up answer 3 when there is no pair: the area parameter has no
    // channel, and channel 6 was never mapped.
    EXPECT_EQ(l.r.GetChannelForParam(2, channel), 3);
    EXPECT_EQ(l.r.GetParamsForChannel(6, lin, log), 3);
}

TEST(Repository2011, KeywordsCarryChannelPairsAndLogarithmicAmplification)
{
    // The first field is the number of decades. 100000 is ten to the fifth and gives 5.0; 4096 is
    // only about 3.6 decades but is written as 4.0, the same as 10000.
    for (auto [scale, logValue] : {std::pair{4096, "4.0,1.0"}, {10000, "4.0,1.0"}, {100000, "5.0,1.0"}})
    {
        SCOPED_TRACE(scale);
        Layout l;
        // Neither 14 nor 6 is an entry of this six-parameter table, so a pair is kept without
        // being checked against it. The larger number comes first so that a reader that sorted the
        // two would be noticed.
        l.r.MapChannelToParam(3, 14, 6);
        l.r.SetLinearScale(scale);
        const QByteArray bytes = WriteParameters(l.r);
        // Keyword numbers start at one: $P1 is entry 0. The linear entries 0 and 4 carry 0.0,0.0,
        // the logarithmic entries 1 and 3 the decades.
        EXPECT_TRUE(bytes.contains("/$P1E/0.0,0.0/"));
        EXPECT_TRUE(bytes.contains(QByteArray("/$P2E/") + logValue + "/"));
        EXPECT_TRUE(bytes.contains(QByteArray("/$P4E/") + logValue + "/"));
        EXPECT_TRUE(bytes.contains("/$P5E/0.0,0.0/"));
        // Channel 3 is written before channel 7 although 7 was mapped first, so the pairs go out
        // in channel order.
        EXPECT_TRUE(bytes.contains("/ZRV$CHAN3TOPARAM/14,6/ZRV$CHAN7TOPARAM/0,1/"));

        // Read back: the pairs, first field linear, last field logarithmic.
        QTemporaryDir dir;
        QFile out(dir.filePath("r.fcs"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(out.fileName(), ZarvoUpdate), 0);
        // Create is not called on this one; what it holds comes from the file alone.
        CZarvoEventRepository2011 back(false);
        ASSERT_EQ(back.ReadEventParameters(&file), 0);
        EXPECT_EQ(back.ChannelPairs(), (std::map<int, std::pair<int, int>>{{3, {14, 6}}, {7, {0, 1}}}));
    }
}

TEST(Repository2011, PairValuesReadAsTheirFirstAndLastField)
{
    // The using declarations make ApplyChannelMap callable from the test and inherit the
    // constructors, so a map can be applied without a file.
    struct Probe : CZarvoEventRepository2011
    {
        using CZarvoEventRepository2011::ApplyChannelMap;
        using CZarvoEventRepository2011::CZarvoEventRepository2011;
    } probe(false);
    // A single field is both first and last, so "5" gives 5 and 5. Text that is no number reads as
    // 0, a middle field is skipped, and an empty value still makes a pair of zeros.
    probe.ApplyChannelMap({{1, "14,6"}, {2, "5"}, {3, "x,7"}, {4, "1,2,3"}, {5, ""}});
    EXPECT_EQ(probe.ChannelPairs(),
              (std::map<int, std::pair<int, int>>{{1, {14, 6}}, {2, {5, 5}}, {3, {0, 7}}, {4, {1, 3}}, {5, {0, 0}}}));
}

// A data set read back gives each parameter its linear, width and area flags again, so kinds and the
// corresponding parameters of a read data set are those of the layout that wrote it.
TEST(Repository2011, ReadBackKeepsLinearWidthAndAreaFlags)
{
    Layout l;
    l.r.SetLinearScale(100000);
    QTemporaryDir dir;
    QFile out(dir.filePath("r.fcs"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(WriteParameters(l.r));
    out.close();
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(out.fileName(), ZarvoUpdate), 0);
    CZarvoEventRepository2011 back(false);
    // The reader starts with a smaller, different layout whose entry 0 is a width parameter.
    // Reading has to enlarge the table to six entries and clear that flag, as entry 0 in the file
    // is FSC-HLin.
    ASSERT_EQ(back.Create(2, false), 0);
    ASSERT_EQ(back.SetParameterName(0, "Old", "OLD-W", false, true, false), 0);
    ASSERT_EQ(back.ReadEventParameters(&file), 0);
    for (int i = 0; i < 6; ++i)
    {
        int linear = -1, kind = -1, backLinear = -1, backKind = -1;
        ASSERT_EQ(l.r.GetParamType(i, linear, kind), 0);
        ASSERT_EQ(back.GetParamType(i, backLinear, backKind), 0) << i;
        EXPECT_EQ(backLinear, linear) << i;
        EXPECT_EQ(backKind, kind) << i;
        EXPECT_EQ(back.GetCorrespondingLinParam(i), l.r.GetCorrespondingLinParam(i)) << i;
        EXPECT_EQ(back.GetCorrespondingLogParam(i), l.r.GetCorrespondingLogParam(i)) << i;
    }
    int linear = -1, kind = -1;
    // The file holds entries 0 to 5, so 6 must still be unknown.
    EXPECT_EQ(back.GetParamType(6, linear, kind), 3);
}

// A new layout starts from an empty table: no flags or pairs of the previous one survive.
TEST(Repository2011, CreateForgetsTheOldLayout)
{
    Layout l;
    ASSERT_EQ(l.r.Create(3, false), 0);
    int linear = -1, kind = -1, lin = -1, log = -1;
    // Entry 0 exists again but is unnamed, and channel 7 has lost its pair; both give 3.
    EXPECT_EQ(l.r.GetParamType(0, linear, kind), 3);
    EXPECT_EQ(l.r.GetParamsForChannel(7, lin, log), 3);
    // Entry 0 was linear before and becomes logarithmic here. FSC-HLog used to be number 1, so
    // finding it at 0 shows that the old names are gone too.
    ASSERT_EQ(l.r.SetParameterName(0, "Forward Scatter (FSC-HLog)", "FSC-HLog", false, false, false), 0);
    EXPECT_EQ(l.r.GetParamType(0, linear, kind), 0);
    EXPECT_EQ(linear, 0);
    EXPECT_EQ(l.r.FindParameterNum("FSC-HLog"), 0);
}
