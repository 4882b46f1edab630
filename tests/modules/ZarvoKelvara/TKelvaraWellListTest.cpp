// The well details list's rows: formats, groups, dilution, sorting, widths and re-reading the types.
#include "TKelvaraWellList.h"

#include <gtest/gtest.h>

#include <map>

using namespace Kelvara;

namespace
{
// An engine held in two maps. The functions in the port read them at call time through the
// captured this, so wells set after Port() still count, but the object has to outlive the port.
struct TListEngine
{
    std::map<int, TWellInfo> records;
    std::map<int, std::pair<float, float>> groups;
    // Counts reads of the group mean; reads of the CV are not counted.
    int groupReads = 0;
    TEnginePort Port()
    {
        TEnginePort port;
        port.GetKVWellInfo = [this](int index, int* type, float* mfi, float* quantity, float* dilution, int* replicate,
                                    char* label, int size) {
            // An index without a record returns before anything is written, so the reader keeps
            // the defaults it passed in.
            auto it = records.find(index);
            if (it == records.end())
                return;
            *type = it->second.Type;
            *mfi = it->second.MFI;
            *quantity = it->second.Quantity;
            *dilution = it->second.Dilution;
            // A negative group is not written either, which leaves the reader's own "no group"
            // value in place.
            if (it->second.Replicate >= 0)
                *replicate = it->second.Replicate;
            qstrncpy(label, it->second.Label.toLatin1().constData(), size_t(size));
        };
        // An index without a group entry answers -1, for the mean here and for the CV below.
        port.GetAvgQtyForReplicate = [this](int index) {
            ++groupReads;
            return groups.count(index) ? groups[index].first : -1.0f;
        };
        port.GetCVQtyForReplicate = [this](int index) { return groups.count(index) ? groups[index].second : -1.0f; };
        return port;
    }
    void Set(int index, int type, float mfi, float quantity, float dilution, int replicate, const char* label = "s")
    {
        TWellInfo info;
        info.Type = type;
        info.MFI = mfi;
        info.Quantity = quantity;
        info.Dilution = dilution;
        info.Replicate = replicate;
        info.Label = QString::fromLatin1(label);
        records[index] = info;
    }
};
} // namespace

TEST(KelvaraWellList, ColumnsAndWidths)
{
    const char* titles[] = {"Sample ID", "Well", "Rep", "Type", "MFI", "Conc.", "Avg Conc.", "Rep CV", "Diln.", "Orig Conc."};
    const int widths[] = {75, 50, 50, 50, 60, 70, 60, 60, 40, 70};
    for (std::size_t i = 0; i < 10; ++i)
    {
        EXPECT_STREQ(WellListColumns()[i].Title, titles[i]);
        EXPECT_EQ(WellListColumns()[i].Width, widths[i]);
    }
    // Ten rows widen by 17 for the scroll bar.
    EXPECT_EQ(WellListWidth(240, 9), 240);
    EXPECT_EQ(WellListWidth(240, 10), 257);
    // 537 is 520 + 17 and is not widened again, though ten rows turn 240 into 257: the result
    // depends on the width passed in as well as on the rows.
    EXPECT_EQ(WellListWidth(537, 10), 537);
    EXPECT_EQ(WellListWidth(520, 2), 520);
}

TEST(KelvaraWellList, StandardAndUnknownGroups)
{
    TListEngine engine;
    // Three standards of one group at 10; three unknowns of one group at 1, 2 and 3, dilution 2.
    for (int c = 1; c <= 3; ++c)
        engine.Set(WellIndex(1, c), Standard, 100.0f + c, 10, 1, 0, "std");
    for (int c = 1; c <= 3; ++c)
        engine.Set(WellIndex(2, c), Unknown, 10.0f * c, float(c), 2, 0, "unk");
    // The mean and CV are stored under the first well of each group, and any other well's index
    // would answer -1. B02 can show 2.000 below because the value read at B01 serves its whole
    // group.
    engine.groups[WellIndex(1, 1)] = {10.0f, 0.0f};
    engine.groups[WellIndex(2, 1)] = {2.0f, 50.0f};
    TPlateModel plate;
    const auto rows = WellDetailsRows(engine.Port(), plate, SortByRow, true);
    ASSERT_EQ(rows.size(), 6u);
    // Group 0 is shown as 01 with the type in front, so group 0 of the standards and group 0 of
    // the unknowns are two groups. A standard shows dashes for dilution and original
    // concentration, and its CV of 0 is a dash too.
    EXPECT_EQ(rows[0].Cells, (QStringList{" std", "A01", "STD01", "STD", "101.000", "10.000", "10.000", "-", "-", "-"}));
    // The last cell is concentration times dilution: 2.000 x 2.0 = 4.000. Labels of wells get a
    // leading blank.
    EXPECT_EQ(rows[4].Cells, (QStringList{" unk", "B02", "UNK01", "UNK", "20.000", "2.000", "2.000", "50.000", "2.0", "4.000"}));
    EXPECT_EQ(rows[4].Record, plate.Well(2, 2));
    // The group's mean is read once per group.
    EXPECT_EQ(engine.groupReads, 2);
    // Nothing here wrote to the plate; the type got there because the last argument of
    // WellDetailsRows was true.
    EXPECT_EQ(plate.Well(2, 3)->SampleCode, Unknown);
}

TEST(KelvaraWellList, PositionsWithoutMFIOrUnknownToTheEngineAreLeftOut)
{
    TListEngine engine;
    engine.Set(0, Standard, -1, 10, 1, 0);
    // Tubes follow the 96 wells, so index 97 is the second tube, T02.
    engine.Set(97, Control, 5, -1, 3, -1, "t2");
    TPlateModel plate;
    // A type the engine does not know of, put in the model to see it reset.
    plate.Well(1, 5)->SampleCode = Standard;
    const auto rows = WellDetailsRows(engine.Port(), plate, SortByRow, true);
    ASSERT_EQ(rows.size(), 1u);
    // A tube's label has no leading blank; no group and no quantity leaves dashes.
    EXPECT_EQ(rows[0].Cells, (QStringList{"t2", "T02", "-", "CTL", "5.000", "-", "-", "-", "-", "-"}));
    // Re-reading reset the model: the engine says nothing of A05.
    EXPECT_EQ(plate.Well(1, 5)->SampleCode, Empty);
    EXPECT_EQ(plate.Well(1, 1)->SampleCode, Standard);
}

TEST(KelvaraWellList, SortOrders)
{
    TListEngine engine;
    engine.Set(WellIndex(1, 2), Unknown, 1, 1, 1, 0);  // A02 UNK01
    engine.Set(WellIndex(2, 1), Standard, 1, 5, 1, 1); // B01 STD02
    engine.Set(WellIndex(1, 1), Blank, 1, -1, 1, 0);   // A01 BLK01
    engine.Set(WellIndex(3, 1), Standard, 1, 9, 1, 0); // C01 STD01
    engine.Set(WellIndex(2, 2), Excluded, 1, -1, 1, -1); // B02 no group
    engine.Set(TubeIndex(1), Control, 1, 2, 1, 0);    // T01 CTL01
    TPlateModel plate;
    // Cells[1] is the position's name, so each order can be compared as a plain list.
    auto names = [&](int order) {
        QStringList list;
        for (const auto& row : WellDetailsRows(engine.Port(), plate, order, false))
            list << row.Cells[1];
        return list;
    };
    EXPECT_EQ(names(SortByRow), (QStringList{"A01", "A02", "B01", "B02", "C01", "T01"}));
    EXPECT_EQ(names(SortByColumn), (QStringList{"A01", "B01", "C01", "A02", "B02", "T01"}));
    // No group comes first, then standards, unknowns, controls and blanks, each by group number:
    // C01 (STD01) precedes B01 (STD02). The tube sorts by its type here, not last as in the other
    // two orders.
    EXPECT_EQ(names(SortByReplicate), (QStringList{"B02", "C01", "B01", "A02", "T01", "A01"}));
}

#include "TKelvaraWorklistLines.h"

TEST(KelvaraWorklistReport, LinesPerPage)
{
    // WorklistLineBands gives one page number per line; the lambda turns these into lines per
    // page.
    auto perPage = [](int tubes, int wells) {
        std::vector<int> counts;
        for (int band : WorklistLineBands(tubes, wells, 279.4))
        {
            if (int(counts.size()) <= band)
                counts.resize(std::size_t(band + 1), 0);
            ++counts[std::size_t(band)];
        }
        return counts;
    };
    // 96 wells: 34, 35 and 27; with ten tubes four pages hold all 106 lines.
    EXPECT_EQ(perPage(0, 96), (std::vector<int>{34, 35, 27}));
    EXPECT_EQ(perPage(10, 96), (std::vector<int>{34, 35, 33, 4}));
    EXPECT_EQ(perPage(0, 0), (std::vector<int>{}));
    EXPECT_EQ(perPage(10, 0), (std::vector<int>{10}));
    // Past the third continuation page the lines go on to further pages instead of piling onto it.
    const std::vector<int> long_ = perPage(0, 200);
    // With at most 35 lines a page, 200 lines need at least six pages.
    ASSERT_GT(long_.size(), 4u);
    for (int count : long_)
        EXPECT_LE(count, 35);
    // The sum shows that no line was dropped or placed twice on the way to the further pages.
    int total = 0;
    for (int count : long_)
        total += count;
    EXPECT_EQ(total, 200);
}
