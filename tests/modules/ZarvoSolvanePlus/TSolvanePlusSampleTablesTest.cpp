// The five-parameter window's sample values, control states, converted-file names and report tables.
#include "TSolvanePlusSampleTables.h"

#include <gtest/gtest.h>

using namespace SolvanePlus;

// An edit is handled in two stages. While typing, a number outside the limits is replaced by the
// nearer limit at once, and anything else is left alone so that the user can finish it. On
// leaving, an empty edit becomes the lower limit, and text that is no number goes back to the
// value held before.
TEST(SolvanePlusSampleValues, TypingOutsideTheLimitsShowsTheNearerLimitAndLeavingLimitsTheValue)
{
    struct Case
    {
        TLimits limits;
        const char* typed;
        // Nothing here means the edit keeps what was typed; a text replaces it.
        std::optional<QString> whileTyping;
        double left; // the value on leaving, with 7 before
    } cases[] = {
        {kDilutionLimits, "250000", QStringLiteral("100000"), 100000},
        {kDilutionLimits, "0.001", QStringLiteral("0.01"), 0.01},
        {kDilutionLimits, "", std::nullopt, 0.01},
        {kDilutionLimits, "12.5", std::nullopt, 12.5},
        // No "0" is put in front: the number reads as typed.
        {kDilutionLimits, ".5", std::nullopt, 0.5},
        {kDilutionLimits, "x", std::nullopt, 7},
        {kVolumeLimits, "20000000", QStringLiteral("10000000"), 10000000},
        {kVolumeLimits, "0.05", QStringLiteral("0.1"), 0.1},
        {kVolumeLimits, "", std::nullopt, 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypedSampleValue(QString::fromLatin1(c.typed), c.limits), c.whileTyping);
        EXPECT_DOUBLE_EQ(LeftSampleValue(QString::fromLatin1(c.typed), c.limits, 7), c.left);
    }
    EXPECT_EQ(SampleValueText(0.01), QStringLiteral("0.01"));
    EXPECT_EQ(SampleValueText(100000), QStringLiteral("100000"));
    // The value is rounded to hundredths and shown without trailing zeros, so 1.004 reads "1" and
    // not "1.00".
    EXPECT_EQ(SampleValueText(1.004), QStringLiteral("1"));
}

TEST(SolvanePlusSampleValues, OnlyAChangeOfAHundredthReachesTheEngine)
{
    // The engine holds floats: 1.01 reads back a hair under and still counts as a change.
    EXPECT_TRUE(SampleValueDiffers(1.01, double(1.0f)));
    EXPECT_TRUE(SampleValueDiffers(0.01, double(1.0f)));
    EXPECT_FALSE(SampleValueDiffers(1.0, double(1.0f)));
    // The float nearest to 0.01 differs from the double in its far digits. A plain inequality
    // would take that for a change and send the same value again.
    EXPECT_FALSE(SampleValueDiffers(double(float(0.01)), 0.01));
    EXPECT_FALSE(SampleValueDiffers(1.005, 1.0));
}

// The default state is an idle acquisition with full access and an instrument, and each row names
// just the members that differ from it. A running protocol blocks the settings even while
// adjusting, but adjusting frees the parameter names again. A paused worklist counts as idle for
// all three answers.
TEST(SolvanePlusControlStates, ParameterNamesAndConfigureSettingsFollowModeWorklistAndProtocol)
{
    struct Case
    {
        const char* what;
        TControlState state;
        bool names, settings, byLoader;
    } cases[] = {
        {"acquisition, idle", {}, true, true, true},
        {"no full access", {.FullAccess = false}, false, false, false},
        {"analysis", {.Analysis = true}, true, false, false},
        {"analysis with an acquisition file open", {.Analysis = true, .AcquisitionFileOpen = true}, false, false, false},
        {"a protocol runs", {.ProtocolRunning = true}, false, false, false},
        {"adjusting", {.Adjusting = true, .ProtocolRunning = true}, true, false, false},
        {"a worklist runs", {.WorklistRunning = true, .ProtocolRunning = true}, false, false, false},
        {"a worklist paused", {.WorklistRunning = true, .WorklistPaused = true}, true, true, true},
        {"a worklist adjusting", {.WorklistRunning = true, .Adjusting = true}, true, true, false},
        {"no instrument", {.InstrumentAvailable = false}, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParamNameButtonEnabled(c.state), c.names);
        EXPECT_EQ(SettingsOptionEnabled(c.state), c.settings);
        // The loader's rule is separate from the window's own. They part in two rows: a worklist
        // that is adjusting, where the loader says no, and a missing instrument, where the loader
        // says yes.
        EXPECT_EQ(SettingsOptionEnabledByLoader(c.state), c.byLoader);
    }
}

// Just the end of the file name counts: ".SP5" or ".ZSP" there is taken off and the new ending put
// in its place. A further extension, as in "old.SP5.FCS", means that the file is not an old one.
TEST(SolvanePlusOldFiles, TheFileNamesOwnSuffixInAnyCaseNamesTheConvertedFile)
{
    struct Case
    {
        const char* path;
        // Nothing here means the path does not name an old file, so there is no converted name.
        std::optional<QString> converted;
    } cases[] = {
        {"/data/old.SP5", QStringLiteral("/data/old_SolvanePlus20.SP5.FCS")},
        {"/data/old.sp5", QStringLiteral("/data/old_SolvanePlus20.SP5.FCS")},
        {"/data/run 4.ZSP", QStringLiteral("/data/run 4_SolvanePlus20.SP5.FCS")},
        {"a.sp5", QStringLiteral("a_SolvanePlus20.SP5.FCS")},
        // A folder with the extension in its name is no old file's name.
        {"/run.SP5x/a.ZSP", QStringLiteral("/run.SP5x/a_SolvanePlus20.SP5.FCS")},
        {"/run.SP5x/a.FCS", std::nullopt},
        {"/data/old.SP5.FCS", std::nullopt},
        {"/data/old.sp5.bak", std::nullopt},
        {"/data/b.FCS", std::nullopt},
        {"/data.ZSP/", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ConvertedFileName(QString::fromUtf8(c.path), QStringLiteral("SP5")), c.converted);
    }
}

// The report puts the columns in another order than the window. Marker 1 is shown as count, mean,
// CV, cells and percent, and is stored as name, count 120, cells 1.20e04, percent 60.00%, mean
// 15.20 and CV 12.00%. The padding blanks are dropped, and of the "Gated" line just the two values
// are kept, without the words in brackets.
TEST(SolvanePlusReport, TablesAreCopiedFromTheWindowsTableAsShown)
{
    struct Case
    {
        const char* what;
        QString shown;
        bool gated;
        QString percentHeading, lastHeading;
        // There is room for four rows of six cells. Rows that the window does not show stay empty,
        // which the comparison checks too.
        std::array<std::array<QString, 6>, 4> rows;
        QString gatedCount, gatedPercent;
    } cases[] = {
        {"histogram, gated",
         "\tCount\tx-Mean\t% CV\tCells/mL\t% of Gated\n"
         "Marker 1\t   120\t  15.20\t 12.00%\t1.20e04\t 60.00%\n"
         "Marker 2\t    50\t 300.00\t  8.50%\t5.00e03\t 25.00%\n"
         "Marker 3\t     0\t    ---\t  0.00%\t0.00e00\t  0.00%\n"
         "Gated\t   200\t 40.00% (% of All Events)",
         true,
         "% of Gated",
         "% CV",
         {{{"Marker 1", "120", "1.20e04", "60.00%", "15.20", "12.00%"},
           {"Marker 2", "50", "5.00e03", "25.00%", "300.00", "8.50%"},
           {"Marker 3", "0", "0.00e00", "0.00%", "---", "0.00%"},
           {}}},
         "200",
         "40.00%"},
        {"dot plot without a region, all events",
         "\tCount\tx-Mean\ty-Mean\tCells/mL\t% of Total\nRect\t  2000\t 100.00\t 200.00\t2.00e05\t100.00%\nGated\t-\t-",
         false,
         "% of Total",
         "y-Mean",
         {{{"Rect", "2000", "2.00e05", "100.00%", "100.00", "200.00"}, {}, {}, {}}},
         "-",
         "-"},
        {"nothing shown", QString(), false, "% of Total", QString(), {}, QString(), QString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TReportTable table = ReportTable(c.shown, c.gated);
        EXPECT_EQ(table.PercentHeading, c.percentHeading);
        // The last heading comes from the shown text and is empty without it, while the percent
        // heading is "% of Total" even then.
        EXPECT_EQ(table.LastHeading, c.lastHeading);
        EXPECT_EQ(table.Rows, c.rows);
        EXPECT_EQ(table.GatedCount, c.gatedCount);
        EXPECT_EQ(table.GatedPercent, c.gatedPercent);
    }
}

// Item 0 is shown as it is; the others get "Gated on" in front. A caption writes a literal
// ampersand as "&&", and on paper that must become one. The blank at the end of an item is part of
// its text and is not trimmed.
TEST(SolvanePlusReport, GatingCaptionsShowOneAmpersandAndKeepTheItemsBlank)
{
    EXPECT_EQ(ReportGatingCaption(0, QStringLiteral("All Events")), QStringLiteral("All Events"));
    EXPECT_EQ(ReportGatingCaption(1, QStringLiteral("Plot 1")), QStringLiteral("Gated on Plot 1"));
    EXPECT_EQ(ReportGatingCaption(3, QStringLiteral("Plots 1 && 3 ")), QStringLiteral("Gated on Plots 1 & 3 "));
    EXPECT_EQ(SingleAmpersands(QStringLiteral("Gated on Plots 1 && 2")), QStringLiteral("Gated on Plots 1 & 2"));
}
