// The marker selector: which buttons Count and Multiple show, the layout by the panel's width, clicks with
// and without a handler, and a program's selection, which fires only when it changes the button.
#include "USelectMarker.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<bool> Shown(const TSelectMarker& marker)
{
    std::vector<bool> shown;
    for (int i = 1; i <= TSelectMarker::kButtons; ++i)
        shown.push_back(!marker.Button(i)->isHidden());
    return shown;
}
} // namespace

TEST(SelectMarker, StartsWithFourUncaptionedButtonsAndTheFirstSelected)
{
    TSelectMarker marker;
    EXPECT_EQ(marker.size(), QSize(100, 30));
    EXPECT_EQ(marker.ItemIndex(), 0);
    EXPECT_EQ(marker.Count(), 4);
    EXPECT_TRUE(marker.Multiple());
    EXPECT_FALSE(marker.ShowCaption());
    EXPECT_EQ(Shown(marker), (std::vector<bool>{true, true, true, true}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(marker.Button(i)->text(), QString());
    EXPECT_EQ(marker.Button(0), nullptr);
    EXPECT_EQ(marker.Button(5), nullptr);
    marker.SetShowCaption(true);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(marker.Button(i)->text(), QString::number(i));
    marker.SetShowCaption(false);
    EXPECT_EQ(marker.Button(4)->text(), QString());
}

TEST(SelectMarker, CountAndMultipleChooseTheButtonsShown)
{
    // Each step on the same control, in order: the setting and the buttons shown after it.
    struct Step
    {
        const char* what;
        int count;     // 0: not set
        int multiple;  // -1: not set
        std::vector<bool> shown;
    } steps[] = {
        {"count 3 hides the fourth", 3, -1, {true, true, true, false}},
        {"count 4 shows it again", 4, -1, {true, true, true, true}},
        {"single hides 2 to 4 whatever the count", 0, 0, {true, false, false, false}},
        {"the same count changes nothing", 4, -1, {true, false, false, false}},
        {"another count shows 1 to it again", 2, -1, {true, true, false, false}},
        {"multiple again shows 2 to 4", 0, 1, {true, true, true, true}},
        {"count 1", 1, -1, {true, false, false, false}},
    };
    TSelectMarker marker;
    for (const Step& s : steps)
    {
        if (s.count)
            marker.SetCount(s.count);
        if (s.multiple >= 0)
            marker.SetMultiple(s.multiple == 1);
        EXPECT_EQ(Shown(marker), s.shown) << s.what;
    }
}

TEST(SelectMarker, EachButtonTakesAQuarterOfTheWidth)
{
    struct Case
    {
        int width;
        int buttonWidth;
    } cases[] = {{100, 25}, {203, 50}};
    for (const Case& c : cases)
    {
        TSelectMarker marker;
        marker.resize(c.width, 30);
        marker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&marker));
        for (int i = 1; i <= 4; ++i)
        {
            const QRect geometry = marker.Button(i)->geometry();
            EXPECT_EQ(geometry.left(), (i - 1) * c.buttonWidth) << c.width << " button " << i;
            EXPECT_EQ(geometry.top(), 5) << c.width;
            EXPECT_EQ(geometry.width(), c.buttonWidth) << c.width;
        }
    }
}

TEST(SelectMarker, ClicksAndWrites)
{
    TSelectMarker marker;
    marker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&marker));
    // Without a handler a click changes the selection alone.
    QTest::mouseClick(marker.Button(3), Qt::LeftButton);
    EXPECT_EQ(marker.ItemIndex(), 2);
    std::vector<QObject*> senders;
    marker.OnChange = [&](QObject* sender) { senders.push_back(sender); };
    QTest::mouseClick(marker.Button(2), Qt::LeftButton);
    EXPECT_EQ(marker.ItemIndex(), 1);
    EXPECT_EQ(senders, std::vector<QObject*>{marker.Button(2)});
    // A write of the selected index fires nothing; a write that changes the button fires as its click.
    struct Write
    {
        int index;
        int selected;
        bool fires;
    } writes[] = {{1, 1, false}, {3, 3, true}, {3, 3, false}, {0, 0, true}, {7, 0, false}, {-1, 0, false}};
    for (const Write& w : writes)
    {
        senders.clear();
        marker.SetItemIndex(w.index);
        EXPECT_EQ(marker.ItemIndex(), w.selected) << w.index;
        EXPECT_EQ(senders.size(), w.fires ? 1u : 0u) << w.index;
        if (w.fires)
        {
            EXPECT_EQ(senders.front(), marker.Button(w.selected + 1));
        }
    }
    // Exactly one stays selected.
    int selected = 0;
    for (int i = 1; i <= 4; ++i)
        selected += marker.Button(i)->isChecked();
    EXPECT_EQ(selected, 1);
}
