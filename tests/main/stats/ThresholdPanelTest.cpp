/*
 * Moves values both ways between the threshold panel and the group bound to it: a change in the
 * group shows in the labels and sliders, and a slider move is written back to the group. The
 * sliders count in tenths of a percent, 0 to 1000, and settle on whole percents. Binding comes
 * first, since an unbound panel moves its sliders without touching labels or any group.
 */
#include "model/TAnalysedGroup.h"
#include "stats/TThresholdPanel.h"

#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct PanelFixture : ::testing::Test
{
    TThresholdPanel panel;
    TAnalysedGroup group;

    QLabel* label(const char* name) { return panel.findChild<QLabel*>(QLatin1String(name)); }
    QSlider* slider(const char* name) { return panel.findChild<QSlider*>(QLatin1String(name)); }
    QSlider* upper() { return slider("mUpperSlider"); }
    QSlider* lower() { return slider("mLowerSlider"); }
    // The body runs before the members are destroyed, so the group is still whole when it is
    // detached. It then goes before the panel, being declared after it.
    ~PanelFixture() override { group.setGroup(nullptr); }
};
} // namespace

TEST_F(PanelFixture, NewPanelIsBlankAndDisabled)
{
    EXPECT_EQ(label("mTitleLabel")->text(), QStringLiteral("Sector"));
    // Blank means exactly three spaces, not an empty text.
    for (const char* name : {"mValueLabel", "mUpperLabel", "mLowerLabel"})
        EXPECT_EQ(label(name)->text(), QStringLiteral("   ")) << name;
    EXPECT_EQ(upper()->value(), 1000);
    EXPECT_EQ(lower()->value(), 0);
    EXPECT_FALSE(panel.isEnabled());
    // Unbound: the sliders move alone.
    upper()->setValue(300);
    EXPECT_EQ(label("mUpperLabel")->text(), QStringLiteral("   "));
    panel.setTitle(QStringLiteral(" Current "));
    EXPECT_EQ(label("mTitleLabel")->text(), QStringLiteral(" Current "));
}

TEST_F(PanelFixture, MaximumShowsOneDecimalBelowOneHundred)
{
    struct Case
    {
        double maximum;
        const char* text;
    };
    panel.setGroup(&group);
    // The limit is 100 itself: 99.94 keeps a decimal, 100.0 has none and 2345.6 rounds to 2346. A
    // NaN must come through as text.
    for (const Case& k : {Case {99.94, "99.9"}, Case {100.0, "100"}, Case {2345.6, "2346"}, Case {0.0, "0.0"},
                          Case {std::nan(""), "nan"}})
    {
        group.setReferenceValue(k.maximum);
        EXPECT_EQ(label("mValueLabel")->text(), QLatin1String(k.text)) << k.maximum;
    }
    EXPECT_EQ(upper()->value(), 1000);
    EXPECT_EQ(lower()->value(), 0);
}

TEST_F(PanelFixture, ThresholdsSettleOnWholePercents)
{
    // Set before the binding, so updateValues has to fetch it. 37.25 would be slider position
    // 372.5; it settles on 370, and the group itself is changed to 37.0.
    group.setRangeTop(37.25);
    panel.setGroup(&group);
    panel.updateValues();
    EXPECT_EQ(upper()->value(), 370);
    EXPECT_EQ(label("mUpperLabel")->text(), QStringLiteral("37.0"));
    EXPECT_EQ(group.rangeTop(), 37.0);

    // Positions go down to the whole percent, not to the nearest: 455 is 45.5 percent and gives
    // 450, as 123 gives 120.
    upper()->setValue(455);
    EXPECT_EQ(upper()->value(), 450);
    EXPECT_EQ(label("mUpperLabel")->text(), QStringLiteral("45.0"));
    EXPECT_EQ(group.rangeTop(), 45.0);

    lower()->setValue(123);
    EXPECT_EQ(lower()->value(), 120);
    EXPECT_EQ(label("mLowerLabel")->text(), QStringLiteral("12.0"));
    EXPECT_EQ(group.rangeBottom(), 12.0);
}

TEST_F(PanelFixture, RebindingFollowsOnlyTheNewGroup)
{
    panel.setGroup(&group);
    // Binding the same group again must leave the panel following it.
    panel.setGroup(&group);
    group.setRangeTop(60);
    EXPECT_EQ(upper()->value(), 600);

    TAnalysedGroup other;
    other.setRangeTop(80);
    panel.setGroup(&other);
    panel.updateValues();
    EXPECT_EQ(upper()->value(), 800);
    group.setRangeTop(20);
    EXPECT_EQ(upper()->value(), 800);
    // The old group keeps its 20, so the panel, now at 800, does not write back to it.
    EXPECT_EQ(group.rangeTop(), 20.0);
    // The local group ends with this test body while the panel lives on in the fixture, so it is
    // unbound first.
    panel.setGroup(nullptr);
    other.setGroup(nullptr);
}

TEST_F(PanelFixture, ReleaseIsAnnouncedAndSectorChangeDisablesOnlyUnbound)
{
    int released = 0;
    QObject::connect(&panel, &TThresholdPanel::signalSliderReleased, [&] { ++released; });
    // Signals are public in Qt, so the release is emitted directly, without a mouse.
    emit upper()->sliderReleased();
    emit lower()->sliderReleased();
    EXPECT_EQ(released, 2);

    // A new panel is disabled; without this the bound case could not show that the slot leaves the
    // state alone.
    panel.setEnabled(true);
    panel.setGroup(&group);
    panel.slotSectorChanged(1, 0);
    EXPECT_TRUE(panel.isEnabled());
    panel.setGroup(nullptr);
    panel.slotSectorChanged(1, 0);
    EXPECT_FALSE(panel.isEnabled());
}

// A destroyed group leaves the panel unbound: slider moves then change nothing else.
TEST(ThresholdPanel, DestroyedGroupIsForgotten)
{
    TThresholdPanel panel;
    auto group = std::make_unique<TAnalysedGroup>();
    panel.setGroup(group.get());
    group->setGroup(nullptr);
    group.reset();
    EXPECT_EQ(panel.group(), nullptr);
    panel.findChild<QSlider*>(QStringLiteral("mUpperSlider"))->setValue(500);
    // With no group the slot must still work, and the value reads 0.0 instead of the three spaces
    // of a new panel.
    panel.slotGroupDisplayChanged();
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("mValueLabel"))->text(), QStringLiteral("0.0"));
}
