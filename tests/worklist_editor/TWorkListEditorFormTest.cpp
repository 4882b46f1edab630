// The editor's window as created: its worklist, and the rack's items in the editor's layout with the wash
// positions reserved.
#include "TEditorRack.h"
#include "TWorkListEditorForm.h"

#include <QFrame>

#include <gtest/gtest.h>

TEST(TrovlaneRack, CellsFollowTheLayoutTable)
{
    struct Case
    {
        int index;
        int left;
        int top;
        const char* label;
    };
    const Case cases[] = {
        {2, 338, 0, "2"},   {4, 281, 0, "4"},    {10, 110, 0, "10"}, {1, 338, 49, "1"},  {9, 110, 49, "9"},
        {13, 53, 0, "w3"},  {12, 53, 49, "w2"},  {11, 53, 98, "w1"}, {16, -4, 0, "w6"}, {15, -4, 49, "w5"},
        {14, -4, 98, "w4"},
    };
    for (const Case& c : cases)
    {
        const TItemRect cell = TEditorRack::CellOf(c.index);
        EXPECT_EQ(cell, (TItemRect{c.left, c.top, c.left + 57, c.top + 49})) << c.index;
        EXPECT_EQ(TEditorRack::LabelOf(c.index), QLatin1String(c.label));
        TTubeItem item;
        TEditorRack::Setup(item, c.index, nullptr);
        EXPECT_EQ(item.CircleRect, (TItemRect{c.left + 14, c.top + 10, c.left + 44, c.top + 40})) << c.index;
        EXPECT_EQ(item.FrameRect, cell);
    }
    EXPECT_EQ(TEditorRack::CellOf(0), TItemRect{});
    EXPECT_EQ(TEditorRack::CellOf(17), TItemRect{});
}

TEST(TrovlaneWindow, StartsWithANewWorklistAndItsRack)
{
    TWorkListEditorForm form(QStringLiteral("3.0"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Trovlane 3.0"));
    EXPECT_EQ(form.Worklist().DocVersion, 4);
    EXPECT_EQ(form.Worklist().Wells().Rows, 8);
    EXPECT_EQ(form.TubeViewArea->size(), QSize(395, 150));
    EXPECT_EQ(form.PlateGridArea->size(), QSize(380, 260));
    for (int index = 1; index <= 16; ++index)
    {
        const TTubeItem& item = form.TubeItems[size_t(index - 1)];
        EXPECT_EQ(item.Index, index);
        EXPECT_EQ(item.Tube, form.Worklist().Plate->GetTube(index));
        EXPECT_EQ(item.SamplePlace, index <= 10) << index;
        EXPECT_FALSE(item.Selected);
    }
    // A new worklist: the items follow its tube places.
    form.Worklist().Plate->GetWell(1, 1)->Acquire = true;
    form.Modified = true;
    form.NewWorklist();
    EXPECT_FALSE(form.Worklist().Plate->GetWell(1, 1)->Acquire);
    EXPECT_FALSE(form.Modified);
    EXPECT_NE(form.TubeItems[2].Tube, nullptr);
    EXPECT_EQ(form.TubeItems[2].Tube, form.Worklist().Plate->GetTube(3));
}
