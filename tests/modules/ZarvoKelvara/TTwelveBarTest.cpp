// The twelve-bar compensation panel's table and the instrument rows the quantitation window takes by type.
#include "TEightPlotTables.h"

#include <gtest/gtest.h>

using namespace EightPlot;

// Compares the whole layout for several channel counts, then two instrument rows. Bars carry
// ordered channel pairs, so three channels give two bars and six give twelve; eight channels give
// no bars but still two tabs. The tab width goes with the number of tabs: 246 for two, 370 for
// three.
TEST(TwelveBarCompensation, BarsPairsAndTabsByChannelCount)
{
    using P = std::array<int, 2>;
    const struct
    {
        int channels;
        std::vector<P> pairs;
        int tabs;
        int width;
    } cases[] = {
        {3, {{2, 1}, {1, 2}}, 2, 246},
        {4, {{0, 2}, {2, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}}, 2, 246},
        {5, {{0, 2}, {2, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}}, 2, 246},
        {6, {{1, 3}, {3, 1}, {3, 2}, {2, 3}, {2, 0}, {0, 2}, {2, 1}, {1, 2}, {0, 1}, {1, 0}, {0, 3}, {3, 0}}, 3, 370},
        {8, {}, 2, 246},
    };
    for (const auto& c : cases)
    {
        const TTwelveBarLayout layout = TwelveBarLayout(c.channels);
        EXPECT_EQ(layout.bars, int(c.pairs.size())) << c.channels;
        for (int k = 0; k < kTwelveBars; ++k)
        {
            // Places past the bar count must hold {-1, -1}. With three channels, bars 1 and 2 have
            // pairs and the other ten are checked for this filler.
            const P want = k < layout.bars ? c.pairs[std::size_t(k)] : P{-1, -1};
            EXPECT_EQ(layout.pairs[std::size_t(k)], want) << c.channels << " bar " << k + 1;
        }
        EXPECT_EQ(layout.tabs.size(), c.tabs) << c.channels;
        EXPECT_EQ(layout.tabWidth, c.width) << c.channels;
        // The doubled ampersand is how Qt shows a plain one in a tab text instead of taking it for
        // a shortcut.
        EXPECT_EQ(layout.tabs.first(), QStringLiteral("Gain && PMT Voltages"));
    }
    EXPECT_EQ(TwelveBarLayout(6).tabs, (QStringList{"Gain && PMT Voltages", "Compensation 1", "Compensation 2"}));
    EXPECT_EQ(TwelveBarLayout(4).tabs, (QStringList{"Gain && PMT Voltages", "Compensation"}));
}

TEST(TwelveBarCompensation, PMTRowsByInstrumentType)
{
    // Types 3 and 6 of the quantitation window: four channels with SSC; six with GRN and NIR, no SSC.
    const TInstrumentConfig three = InstrumentConfig(3);
    EXPECT_EQ(three.channelCount, 4);
    EXPECT_TRUE(three.sscControls);
    EXPECT_FALSE(three.grn);
    EXPECT_FALSE(three.nir);
    // This row is the opposite of the one above in each flag checked, so rows mixed up by the
    // lookup would show.
    const TInstrumentConfig six = InstrumentConfig(6);
    EXPECT_EQ(six.channelCount, 6);
    EXPECT_FALSE(six.sscControls);
    EXPECT_TRUE(six.grn);
    EXPECT_TRUE(six.nir);
    EXPECT_EQ(six.ssc, 0);
}
