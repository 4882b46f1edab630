// The older framework build: the gain step and its texts, the worklist page's lists and the worklist model's
// fields at record versions 5, 7 and 8, with the limits where the library reads them.
#include "older/TOlderFramework.h"

#include "worklist/TWorklist.h"
#include "worklist/TWorklistFields.h"
#include "worklist/TWorklistPort.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace OlderFramework;

// Checks the build's free mapping functions against tables of inputs and answers, then drives
// TWorklist against a fake port. The fixture puts in the older version table and a port with two
// functions, both working on the one shared gRecord. A test therefore fills gRecord before
// ReadProperties, or looks into it after WriteProperties, and sees just what crossed the port.
// Version table and port are process-wide, so the fixture takes both back after each test.
TEST(OlderFramework, FSCStepsOutsideOneToEightAreFour)
{
    const struct
    {
        int step;
        int valid;
        const char* label;
    } cases[] = {{0, 4, "FSC Gain: x 8"}, {9, 4, "FSC Gain: x 8"}, {-3, 4, "FSC Gain: x 8"},
                 {1, 1, "FSC Gain: x 1"}, {8, 8, "FSC Gain: x 128"}, {5, 5, "FSC Gain: x 16"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ValidFSCStep(c.step), c.valid) << c.step;
        EXPECT_EQ(FSCGainLabel(c.step), QString::fromLatin1(c.label)) << c.step;
    }
}

TEST(OlderFramework, WashTubeAndQuickCleanLists)
{
    const struct
    {
        int code;
        int item;
    } washes[] = {{0, 0}, {6, 1}, {9, 2}, {10, 3}, {15, 4}, {7, 0}, {-1, 0}};
    // Codes 7 and -1 have no item of their own and must fall back to item 0, the same answer code
    // 0 gets.
    for (const auto& w : washes)
        EXPECT_EQ(WashTubeItemOf(w.code), w.item) << w.code;
    EXPECT_STREQ(WashTubeCodes()[4].Text, " w2  &  w5");
    // The way back from item to code has to agree with the table above: code 10 gives item 3, and
    // item 3 gives code 10.
    EXPECT_EQ(WashTubeCodeOf(3), 10);
    const struct
    {
        int frequency;
        const char* text;
    } cleans[] = {{96, "Once at the end of plate."}, {48, "Every 48 samples."}, {24, "Every 24 samples."},
                  {12, "Every 12 samples."},         {30, "Once at the end of plate."}, {0, "Once at the end of plate."}};
    // The item is checked through the text it selects, so list and lookup are tested together.
    // Frequencies without an own entry, here 30 and 0, end at the same text as 96.
    for (const auto& c : cleans)
        EXPECT_STREQ(QuickCleanFrequencyTexts()[std::size_t(QuickCleanItemOf(c.frequency))], c.text) << c.frequency;
    // Link mode is no simple threshold: version 3 has it, 4 does not, and 5 has it again.
    for (int version : {3, 5, 6, 8})
        EXPECT_TRUE(LinkModeOf(version)) << version;
    for (int version : {0, 1, 2, 4})
        EXPECT_FALSE(LinkModeOf(version)) << version;
}

namespace
{
ZarvoWorklistProperties gRecord;
int32_t FakeGet(ZarvoHandle, ZarvoWorklistProperties* r)
{
    *r = gRecord;
    return 0;
}
int32_t FakeSet(ZarvoHandle, const ZarvoWorklistProperties* r)
{
    gRecord = *r;
    return 0;
}

struct OlderTable : ::testing::Test
{
    void SetUp() override
    {
        SetWorklistVersionTable(&OlderFramework::WorklistVersionTable());
        std::memset(&gRecord, 0, sizeof gRecord);
        mSaved = WorklistPort();
        // The port is emptied before the two fakes go in, so no function of the saved port stays
        // reachable during a test.
        WorklistPort() = TWorklistPort{};
        WorklistPort().GetWorklistProperties = FakeGet;
        WorklistPort().SetWorklistProperties = FakeSet;
    }
    void TearDown() override
    {
        SetWorklistVersionTable(nullptr);
        WorklistPort() = mSaved;
    }
    TWorklistPort mSaved;
};
} // namespace

TEST_F(OlderTable, RecordVersionsKeepTheirFields)
{
    // Version 7 carries the settings file and clog fields, not the append flag and wash tubes; 8 carries all.
    const struct
    {
        int version;
        bool settings;
        bool append;
    } cases[] = {{5, false, false}, {7, true, false}, {8, true, true}};
    for (const auto& c : cases)
    {
        // The record is cleared and filled alike in each round, so a field that comes out
        // differently differs by version alone. Settings name and clog value 2 arrive at versions
        // 7 and 8, the append flag and tube 9 at 8 only.
        std::memset(&gRecord, 0, sizeof gRecord);
        gRecord.docVersion = c.version;
        std::strcpy(gRecord.settingsFileName, "beads.ZST");
        gRecord.automaticClogDetection = 2;
        gRecord.appendAllowed = 1;
        gRecord.capillaryWashTube = 9;
        TWorklist worklist(0);
        worklist.ReadProperties();
        EXPECT_EQ(worklist.DocVersion, c.version);
        EXPECT_EQ(worklist.SettingsFileName, c.settings ? QStringLiteral("beads.ZST") : QString()) << c.version;
        EXPECT_EQ(worklist.ClogOperation, c.settings ? 2 : 0) << c.version;
        EXPECT_EQ(worklist.AppendAllowed, c.append) << c.version;
        EXPECT_EQ(worklist.CapillaryWashTube, c.append ? 9 : 0) << c.version;
    }
}

TEST_F(OlderTable, WritingKeepsTheVersionAndLeavesTheTimeoutsOff)
{
    TWorklist worklist(0);
    worklist.DocVersion = 8;
    worklist.HighConcLimit = 2500;
    worklist.WellTimeout = worklist.TubeTimeout = true;
    worklist.CleanType = 3;
    worklist.CleanShutdownTube = 7;
    worklist.CleanShutdownEnabled = true;
    worklist.AppendAllowed = true;
    worklist.CapillaryWashTube = 15;
    worklist.WriteProperties();
    EXPECT_EQ(gRecord.docVersion, 8);
    EXPECT_EQ(gRecord.highConcWarningLimit, 2500);
    // The first two limit places are the extended-timeout flags: never switched on by the limit.
    EXPECT_EQ(gRecord.wellExtendedTimeOut, 0);
    EXPECT_EQ(gRecord.tubeExtendedTimeOut, 0);
    // No cleaning type or shutdown tube in this build: nothing is written there.
    EXPECT_EQ(gRecord.cleanType, 0);
    EXPECT_EQ(gRecord.cleanAndShutdownTube, 0);
    EXPECT_EQ(gRecord.appendAllowed, 1);
    EXPECT_EQ(gRecord.capillaryWashTube, 15);

    // The same worklist is written a second time, over the record the first write left.
    worklist.DocVersion = 4;
    worklist.WriteProperties();
    EXPECT_EQ(gRecord.docVersion, 4); // no conversion to 9 here
}
