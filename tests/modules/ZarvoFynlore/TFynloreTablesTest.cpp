// The cytotoxicity window's rules without a window: the labelling channel, gate states, the quadrant
// cursor's bounds, lines and inverse, the results cells and the report's copy.
#include "TFynloreTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Fynlore;

// Channel 1 alone selects the orange label on PM1. The 0 and 3 rows repeat the values of 2, so a
// channel outside 1 and 2 falls back to green on PM3 rather than giving empty texts.
TEST(FynloreChannel, TheLabelChannelTable)
{
    struct Case
    {
        int channel;
        // Counted from zero while the texts count from one, so pmt 2 goes with PM3 and FL3.
        int pmt;
        const char *title, *item, *header, *mfi, *log, *adjust;
    };
    const Case cases[] = {
        {1, 0, "Orange (PM1)", "FSC vs PM1", "PM1 MFI", "FL1-P", "FL1-PL", "PM1 vs PM2"},
        {2, 2, "Green (PM3)", "FSC vs PM3", "PM3 MFI", "FL3-P", "FL3-PL", "PM3 vs PM2"},
        {0, 2, "Green (PM3)", "FSC vs PM3", "PM3 MFI", "FL3-P", "FL3-PL", "PM3 vs PM2"},
        {3, 2, "Green (PM3)", "FSC vs PM3", "PM3 MFI", "FL3-P", "FL3-PL", "PM3 vs PM2"},
    };
    for (const Case& c : cases)
    {
        const TLabelChannel l = LabelChannel(c.channel);
        EXPECT_EQ(l.pmt, c.pmt) << c.channel;
        EXPECT_EQ(l.axisTitle, QLatin1String(c.title)) << c.channel;
        EXPECT_EQ(l.axisItem, QLatin1String(c.item)) << c.channel;
        EXPECT_EQ(l.mfiHeader, QLatin1String(c.header)) << c.channel;
        EXPECT_EQ(l.mfiParameter, QLatin1String(c.mfi)) << c.channel;
        EXPECT_EQ(l.logParameter, QLatin1String(c.log)) << c.channel;
        EXPECT_EQ(l.adjustCaption, QLatin1String(c.adjust)) << c.channel;
        // "Log" pairs the label's rectangle with its own log parameter.
        for (bool logTicked : {true, false})
        {
            // Ticking "Log" changes only x, from FS-P to FS-PL. Both y parameters stay
            // logarithmic, and the first region keeps the name "FSCvsPM1 Orange" even when the
            // label is the green one on PM3, because gates are looked up by that fixed name.
            const auto params = RectParams(logTicked, l.mfiParameter);
            const QString x = logTicked ? QStringLiteral("FS-PL") : QStringLiteral("FS-P");
            EXPECT_EQ(params[0].region, QStringLiteral("FSCvsPM1 Orange"));
            EXPECT_EQ(params[0].x, x);
            EXPECT_EQ(params[0].y, l.logParameter);
            EXPECT_EQ(params[1].region, QStringLiteral("FSCvsPM2 Red"));
            EXPECT_EQ(params[1].x, x);
            EXPECT_EQ(params[1].y, QStringLiteral("FL2-PL"));
        }
    }
}

TEST(FynloreGating, GateStatesTerminationAndProgressByGatingAndAxis)
{
    // An ungated case expects no active gate on either axis. A gated case expects the rectangle of
    // its axis, its four quadrants and the combined "LR plus UR" gate, six in all.
    struct Case
    {
        bool gated;
        int axis;
        QStringList active;
        const char* gate; // termination and progress
    };
    const Case cases[] = {
        {false, 0, {}, ""},
        {false, 1, {}, ""},
        {true, 0,
         {"FSCvsPM1 Orange", "UL FSCvsPM1 Dot Plot Gated", "UR FSCvsPM1 Dot Plot Gated", "LL FSCvsPM1 Dot Plot Gated",
          "LR FSCvsPM1 Dot Plot Gated", "LR plus UR FSCvsPM1 Dot Plot Gated"},
         "FSCvsPM1 Orange"},
        {true, 1,
         {"FSCvsPM2 Red", "UL FSCvsPM2 Dot Plot Gated", "UR FSCvsPM2 Dot Plot Gated", "LL FSCvsPM2 Dot Plot Gated",
          "LR FSCvsPM2 Dot Plot Gated", "LR plus UR FSCvsPM2 Dot Plot Gated"},
         "FSCvsPM2 Red"},
    };
    for (const Case& c : cases)
    {
        // Collected in the order GateStates returns them, so the comparison below checks the order
        // of the gates as well as their names.
        QStringList active;
        const auto states = GateStates(c.gated, c.axis);
        for (const auto& [gate, on] : states)
            if (on)
                active << gate;
        // The list has 12 entries whether gating is on or not: gates that are off are returned
        // with false instead of being left out.
        EXPECT_EQ(states.size(), 12u);
        EXPECT_EQ(active, c.active) << c.gated << c.axis;
        EXPECT_EQ(ProgressGate(c.gated, c.axis), QLatin1String(c.gate));
        // The 200000 passed in comes back as 100000, the value of the third argument. Without
        // gating the count is still sent, only with an empty gate name.
        const Marlo::TTermination t = TerminationCount(200000, 1, 100000, false, c.gated, c.axis);
        EXPECT_EQ(t.count, 100000);
        EXPECT_TRUE(t.send);
        EXPECT_EQ(t.gate, QLatin1String(c.gate));
        // While adjusting nothing is sent, so no gate either.
        const Marlo::TTermination adjusting = TerminationCount(1000, 1, 100000, true, c.gated, c.axis);
        EXPECT_FALSE(adjusting.send);
        EXPECT_TRUE(adjusting.gate.isEmpty());
    }
    // The index in the result is the axis: for axis 1 the PM1 rectangle is off and the PM2
    // rectangle on, and axis 0 turns the first one on again.
    EXPECT_EQ(RegionStates(1)[0], std::make_pair(QStringLiteral("FSCvsPM1 Orange"), false));
    EXPECT_EQ(RegionStates(1)[1], std::make_pair(QStringLiteral("FSCvsPM2 Red"), true));
    EXPECT_EQ(RegionStates(0)[0].second, true);
}

TEST(FynloreGating, EditsBelowOneBecomeOne)
{
    // The two edits share the lower bound of 1, which also answers text that is no number, such as
    // "-" or nothing. They part at the top: 9000 stays 9000 as a gate count but is held to 4095 as
    // a cursor position.
    struct Case
    {
        const char* text;
        double gate;
        double position;
    };
    const Case cases[] = {{"-", 1, 1},       {"0.5", 1, 1},       {"250", 250, 250},
                          {"9000", 9000, 4095}, {"-30", 1, 1}, {"", 1, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GateEdit(QLatin1String(c.text)), c.gate) << c.text;
        EXPECT_EQ(QuadrantPositionEdit(QLatin1String(c.text)), c.position) << c.text;
    }
}

TEST(FynloreQuadrant, AnglesHeldWithinTheArmsBounds)
{
    // Both bounds belong to the range, so 44 and -44 pass unchanged. NaN compares false with
    // either bound and needs an answer of its own, which is 0.
    for (const auto& [typed, held] : std::vector<std::pair<double, double>>{
             {85, 44}, {-60, -44}, {44, 44}, {-44, -44}, {30, 30}, {0, 0}, {std::nan(""), 0}})
        EXPECT_EQ(ClampArmAngle(typed), held) << typed;
}

// In log10 units the first line is x = intercept1 + tan(angle1) * y and the second is y =
// intercept2 + tan(angle2) * x. For (100, 100) with 30 and 0 degrees both logs are 2, so the
// intercepts are 2 - 0.577 * 2 = 0.845 and 2. Going back, y = 2 and x = 0.845 + 1.155 = 2, which
// is 100 again.
TEST(FynloreQuadrant, LinesInSinglePrecisionAndTheirInverse)
{
    struct Case
    {
        double x, y, a1, a2;
    };
    const Case cases[] = {{100, 100, 0, 0}, {100, 100, 30, 0}, {300, 50, 10, -20}, {1000, 20, -44, 44},
                          {4095, 1, 44, 44}};
    for (const Case& c : cases)
    {
        const TQuadrantLines l = QuadrantLines(c.x, c.y, c.a1, c.a2);
        // The expected values are worked out in float too, since the intercepts are compared
        // exactly and a double calculation would differ in the last digits.
        const float lx = std::log10(float(c.x));
        const float ly = std::log10(float(c.y));
        const float r = float(M_PI) / 180.0f;
        EXPECT_EQ(l.rotation1, float(c.a1));
        EXPECT_EQ(l.rotation2, float(c.a2));
        EXPECT_EQ(l.intercept1, c.a1 == 0 ? lx : lx - std::tan(float(c.a1) * r) * ly) << c.a1;
        EXPECT_EQ(l.intercept2, c.a2 == 0 ? ly : ly - std::tan(float(c.a2) * r) * lx) << c.a2;
        // Loading them back gives the cursor the window sent.
        const TQuadrantCursor back = CursorOfLines(l.intercept1, l.rotation1, l.intercept2, l.rotation2);
        // The tolerance is relative because an error in the logarithm scales the position. It is
        // widest at 44 and 44 degrees, where solving for the crossing divides by 1 - tan 44 * tan
        // 44 = 0.067 and so enlarges the float rounding about 15 times.
        EXPECT_NEAR(back.x, c.x, c.x * 1e-4) << c.x << " " << c.a1 << " " << c.a2;
        EXPECT_NEAR(back.y, c.y, c.y * 1e-4) << c.y << " " << c.a1 << " " << c.a2;
        // Whole degrees are exact in float, so the angles must return without any tolerance.
        EXPECT_EQ(back.angle1, c.a1);
        EXPECT_EQ(back.angle2, c.a2);
    }
    EXPECT_EQ(ClampQuadrantPosition(5000), 4095);
    EXPECT_EQ(ClampQuadrantPosition(100), 100);
    // A position at 0 sends intercept 0, not minus infinity.
    EXPECT_EQ(QuadrantLines(0, 0, 0, 0).intercept1, 0.0f);
}

TEST(FynloreQuadrant, StoredAnglesOutsideTheBoundsGiveAFiniteCursor)
{
    // Inputs are the two intercepts in log10 units, each followed by its angle; angle1 and angle2
    // are what remains after holding to 44 degrees.
    struct Case
    {
        double x0, a1, y0, a2;
        double angle1, angle2;
    };
    // 45 and 45 would divide by 1 - tan 45 tan 45 = 0.
    const Case cases[] = {{2, 45, 2, 45, 44, 44}, {2, 89.9, 1, -89.9, 44, -44}, {2, 90, 2, 90, 44, 44},
                          {2, std::nan(""), 2, 0, 0, 0}};
    for (const Case& c : cases)
    {
        // Angles are held before the lines are crossed. For 2, 45, 2, 45 this gives log values of
        // 2 / (1 - tan 44) = 58.3: far beyond 4095 but finite in double, so the position itself is
        // not clamped here.
        const TQuadrantCursor q = CursorOfLines(c.x0, c.a1, c.y0, c.a2);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << c.a1 << " " << c.a2;
        EXPECT_EQ(q.angle1, c.angle1);
        EXPECT_EQ(q.angle2, c.angle2);
        // The crossing of the two lines with the held angles.
        const double t1 = std::tan(q.angle1 * M_PI / 180), t2 = std::tan(q.angle2 * M_PI / 180);
        // Back to log10, the unit of the intercepts, before putting the point into both line
        // equations.
        const double y = std::log10(q.y), x = std::log10(q.x);
        EXPECT_NEAR(x, c.x0 + t1 * y, 1e-9);
        EXPECT_NEAR(y, c.y0 + t2 * x, 1e-9);
    }
    // A stored intercept that is no number: the cursor at (1, 1), never 10^NaN.
    const TQuadrantCursor bad = CursorOfLines(std::nan(""), 10, std::nan(""), 10);
    EXPECT_EQ(bad.x, 1);
    EXPECT_EQ(bad.y, 1);
    EXPECT_EQ(QuadrantCaption({100, 250, 30, -5}), QStringLiteral("X: 100; Y: 250; AngleX:30; AngleY:-5"));
}

TEST(FynloreQuadrant, QuadrantColours)
{
    // The flags are tried in the order UL, UR, LL and the first true one decides, so the first row
    // gives the UL colour although all three are set. With none set the colour is that of LR.
    struct Case
    {
        bool ul, ur, ll;
        QColor rgb;
    };
    const Case cases[] = {{true, true, true, QColor(128, 0, 128)},
                          {false, true, true, QColor(255, 0, 255)},
                          {false, false, true, QColor(0, 128, 128)},
                          {false, false, false, QColor(0, 0, 255)}};
    for (const Case& c : cases)
        EXPECT_EQ(Vcl::ToQColor(QuadrantColor(c.ul, c.ur, c.ll)), c.rgb) << c.ul << c.ur << c.ll;
    // These colours keep blue in the high byte and red in the low one: 8421376 is 0x808000, blue
    // 128 and green 128, which matches the teal row above.
    EXPECT_EQ(kLLColor, 8421376);
    EXPECT_EQ(kLRColor, 16711680);
}

TEST(FynloreResults, CellsSummaryAndKilledPercentage)
{
    TResultsInput in;
    in.total = 4000;
    in.gatingCount = 3000;
    in.volume = 20;
    // LL, LR, UR, UL, LR plus UR
    in.rows = {{{1500, 12.5, 3.25}, {900, 400, 8}, {300, 420.125, 900}, {300, 10, 850}, {1200, 405.03, 226.5}}};
    struct Case
    {
        bool gated;
        double volume;
        std::array<QString, 5> lr;
        const char *gatedCount, *inside, *outside;
    };
    // A zero volume gives 0.00e00 instead of a division and leaves the other cells as they were.
    const Case cases[] = {
        {true, 20, {"   900", "4.50e04", " 30.00", "400.00", "  8.00"}, "  3000", " 75.00", " 25.00"},
        // Ungated: the share of all events and three dashes.
        {false, 20, {"   900", "4.50e04", " 22.50", "400.00", "  8.00"}, " - ", " - ", " - "},
        {true, 0, {"   900", "0.00e00", " 30.00", "400.00", "  8.00"}, "  3000", " 75.00", " 25.00"},
    };
    for (const Case& c : cases)
    {
        in.gated = c.gated;
        in.volume = c.volume;
        const TResults r = Results(in);
        EXPECT_EQ(r.cells[1], c.lr) << c.gated << c.volume;
        EXPECT_EQ(r.gatedCount, QLatin1String(c.gatedCount));
        EXPECT_EQ(r.insideGate, QLatin1String(c.inside));
        EXPECT_EQ(r.outsideGate, QLatin1String(c.outside));
        EXPECT_EQ(r.totalCount, QStringLiteral("  4000"));
        // Killed is the dead row UR over LR plus UR, 300 / 1200. It depends on neither gating nor
        // volume, so it is the same in all three cases.
        EXPECT_EQ(r.killed, QStringLiteral(" 25.00 %"));
    }
    EXPECT_EQ(PercentHeader(true), QStringLiteral("% Gated"));
    EXPECT_EQ(PercentHeader(false), QStringLiteral("% Total"));

    struct Killed
    {
        int32_t dead, all;
        const char* text;
    };
    // A zero total gives 0.00 even with 5 dead. Numbers are padded to six characters, which is why
    // 100.00 has no leading blank.
    for (const Killed& k : {Killed{0, 0, "  0.00 %"}, Killed{5, 0, "  0.00 %"}, Killed{1, 3, " 33.33 %"},
                            Killed{7, 7, "100.00 %"}})
        EXPECT_EQ(KilledText(k.dead, k.all), QLatin1String(k.text)) << k.dead << "/" << k.all;
    // No events at all: zeros, no division.
    const TResults none = Results(TResultsInput{true, 0, 0, 0, {}});
    EXPECT_EQ(none.insideGate, QStringLiteral("  0.00"));
    EXPECT_EQ(none.cells[4][2], QStringLiteral("  0.00"));
}

TEST(FynloreReport, CellsCopiedByNameAndEmptyWhenHidden)
{
    EXPECT_EQ(CellName(3, 5), QStringLiteral("L35"));
    EXPECT_EQ(ReportCellName(3, 5), QStringLiteral("Fynlore_3_5"));
    EXPECT_EQ(ReportCell(QStringLiteral(" 12.00"), true), QStringLiteral(" 12.00"));
    EXPECT_EQ(ReportCell(QStringLiteral(" 12.00"), false), QString());
    // Gates and captions share the row order of the results, LL, LR, UR, UL, LR plus UR: index 2
    // is therefore both UR and "Dead Target Cells".
    EXPECT_EQ(RowGates()[4], QStringLiteral("LR plus UR"));
    EXPECT_EQ(RowCaptions()[2], QStringLiteral("Dead Target Cells"));
    for (const QString& gate : HistogramGatedGates())
        EXPECT_TRUE(gate.endsWith(QLatin1String("Dot Plot Gated PM1 Histogram Gated")));
}
