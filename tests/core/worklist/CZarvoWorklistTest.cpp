#include "worklist/CZarvoWorklist.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
QString IdOf(const CZarvoSampleContainer* container)
{
    QString id;
    container->GetSampleID(id);
    return id;
}

ZarvoWorklistProperties ZeroRecord()
{
    ZarvoWorklistProperties record;
    std::memset(&record, 0, sizeof(record));
    return record;
}
} // namespace

TEST(Worklist, NewWorklistHasDefaultsAndNoTray)
{
    CZarvoWorklist worklist;
    CZarvoTray stale;
    CZarvoTray* tray = &stale;
    EXPECT_EQ(worklist.GetTray(tray), 0);
    EXPECT_EQ(tray, nullptr);
    EXPECT_EQ(worklist.GetMixTime(), 2);
    EXPECT_EQ(worklist.GetMixSpeed(), CZarvoWorklist::ZarvoMixHigh);
    EXPECT_TRUE(worklist.GetMixerWashState());
    EXPECT_FALSE(worklist.GetCapillaryWashState());
    EXPECT_EQ(worklist.GetMaxAllowedTimeAfterMix(), 120);
    int version = 0;
    worklist.GetDocVersion(version);
    EXPECT_EQ(version, 4);
    short limit = 0;
    worklist.GetHighConcWarningLimit(limit);
    EXPECT_EQ(limit, 500);
    EXPECT_EQ(worklist.GetCleanType(), 1);
    EXPECT_EQ(worklist.GetCleanAndShutdownTubeNo(), -1);
    EXPECT_FALSE(worklist.IsCleanAndShutdownEnabled());
    EXPECT_FALSE(worklist.IsWorklistLoaded());
}

TEST(Worklist, CreateReplacesTheTrayAndResetKeepsTheTubeCount)
{
    CZarvoWorklist worklist;
    worklist.Create(CZarvoTray::ZarvoPlate384, 16);
    CZarvoTray* tray = nullptr;
    worklist.GetTray(tray);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->GetNumRows(), 16);
    CZarvoTube* tube = nullptr;
    EXPECT_EQ(tray->GetTube(16, tube), 0);

    worklist.ResetTray();
    worklist.GetTray(tray);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->GetNumRows(), 8);
    EXPECT_EQ(tray->GetTube(11, tube), 1);
}

TEST(Worklist, SetSamplePropertiesAddressesWellsAndTubesFromZero)
{
    CZarvoWorklist worklist;
    EXPECT_EQ(worklist.SetSampleProperties(0, 0, true, "x", 1, 2, 3, 4, false, 1, 0, 0), -1);
    worklist.Create(CZarvoTray::ZarvoPlate96, 10);
    CZarvoTray* tray = nullptr;
    worklist.GetTray(tray);

    EXPECT_EQ(worklist.SetSampleProperties(-1, 0, true, "tube one", 5000, 30, 2.5f, 0.5f, true, 3, 1, 7), 0);
    CZarvoTube* tube = nullptr;
    tray->GetTube(1, tube);
    EXPECT_EQ(IdOf(tube), "tube one");
    EXPECT_TRUE(tube->GetAcquisitionState());
    EXPECT_EQ(tube->GetEventsToAcquire(), 5000);
    EXPECT_EQ(tube->GetTimeToAcquire(), 30);
    EXPECT_FLOAT_EQ(tube->GetDilutionFactor(), 2.5f);
    EXPECT_FLOAT_EQ(tube->GetOriginalVolume(), 0.5f);
    EXPECT_TRUE(tube->GetAutoSaveFCS20Flag());
    EXPECT_EQ(tube->GetNumReplicates(), 3);
    EXPECT_EQ(tube->GetMixSpeed(), 1);
    EXPECT_EQ(tube->GetMixTime(), 7);

    EXPECT_EQ(worklist.SetSampleProperties(7, 11, true, "last", 1, 0, 1, 1, false, 1, 2, 2), 0);
    CZarvoWell* well = nullptr;
    tray->GetWell(8, 12, well);
    EXPECT_EQ(IdOf(well), "last");

    EXPECT_EQ(worklist.SetSampleProperties(8, 0, true, "none", 1, 0, 1, 1, false, 1, 2, 2), -1);
    EXPECT_EQ(worklist.SetSampleProperties(-1, 10, true, "none", 1, 0, 1, 1, false, 1, 2, 2), -1);
}

TEST(Worklist, PositionTextsGiveRowAndColumn)
{
    struct Case
    {
        const char* text;
        int which; // 0 adjust settings, 1 backflush, 2 quick clean
        int row, column;
    };
    const Case cases[] = {
        {"w1", 1, 0, 11}, {"W6", 1, 0, 16}, {"T03", 1, 0, 3}, {"B05", 1, 2, 5}, {"", 1, 0, 11},
        {"w", 1, 0, 11},  {"", 2, 0, 14},   {"w4", 2, 0, 14}, {"A1", 0, 1, 1},  {"H12", 0, 8, 12},
        {"w1", 0, 55, 1}, {"T7", 0, 0, 7},  {"Cxx", 0, 3, 0}, {"", 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        CZarvoWorklist worklist;
        int row = -99, column = -99;
        if (c.which == 0)
        {
            worklist.SetAdjustSettingsWellName(c.text);
            worklist.GetAdjustSettingsWellName(row, column);
        }
        else if (c.which == 1)
        {
            worklist.SetBackflushWell(c.text);
            worklist.GetBackflushWell(row, column);
        }
        else
        {
            worklist.SetQuickCleanWell(c.text);
            worklist.GetQuickCleanWell(row, column);
        }
        EXPECT_EQ(row, c.row) << c.which << " '" << c.text << "'";
        EXPECT_EQ(column, c.column) << c.which << " '" << c.text << "'";
    }
}

TEST(Worklist, QuickCleanFrequencyReadsUnknownValuesAsZeroWithoutChangingThem)
{
    CZarvoWorklist worklist;
    ZarvoWorklistProperties record = ZeroRecord();
    for (int stored : {12, 24, 48, 96, 30, 0, -12})
    {
        record.quickCleanFrequency = stored;
        worklist.SetWorklistProperties(record);
        const int expected = stored == 12 || stored == 24 || stored == 48 || stored == 96 ? stored : 0;
        EXPECT_EQ(worklist.GetQuickCleanFrequency(), expected) << stored;
        ZarvoWorklistProperties out;
        worklist.GetWorklistProperties(&out);
        EXPECT_EQ(out.quickCleanFrequency, stored) << "the getter must leave the stored value alone";
    }
}

TEST(Worklist, OperationAfterClog)
{
    const std::pair<int, int> cases[] = {{0, 3}, {1, 1}, {2, 2}, {3, 3}, {-1, 3}, {9, 3}};
    for (auto [clog, operation] : cases)
    {
        CZarvoWorklist worklist;
        worklist.SetAutomaticClogDetection(CZarvoWorklist::ZarvoAutomaticClog(clog));
        EXPECT_EQ(worklist.GetOperationAfterClog(), operation) << clog;
        EXPECT_EQ(worklist.IsAutomaticClogDetectionEnable(), clog > 0) << clog;
    }
}

TEST(Worklist, FormerAssayNameIsStoredAsTheCurrentOne)
{
    CZarvoWorklist worklist;
    QString name;
    worklist.SetAssayName("Sallowmar");
    worklist.GetAssayName(name);
    EXPECT_EQ(name, "SolvanePro");
    worklist.SetAssayName("sallowmar");
    worklist.GetAssayName(name);
    EXPECT_EQ(name, "sallowmar");
}

TEST(Worklist, GeneralPropertiesWashChoice)
{
    struct Case
    {
        short choice;
        bool mixerWash, capillaryWash;
    };
    for (const Case& c :
         {Case{1, true, false}, Case{0, false, true}, Case{2, false, false}, Case{-1, false, false}})
    {
        CZarvoWorklist worklist;
        worklist.SetGeneralProperties("Sallowmar", 3, c.choice, false, true, 9, 24, 70000, 2);
        EXPECT_EQ(worklist.GetMixerWashState(), c.mixerWash) << c.choice;
        EXPECT_EQ(worklist.GetCapillaryWashState(), c.capillaryWash) << c.choice;
        QString name;
        worklist.GetAssayName(name);
        EXPECT_EQ(name, "Sallowmar");
        EXPECT_EQ(worklist.GetAcquisitionOrder(), CZarvoWorklist::ZarvoByColumn);
        EXPECT_FALSE(worklist.GetMixerState());
        int version = 0;
        worklist.GetDocVersion(version);
        EXPECT_EQ(version, 9);
        EXPECT_EQ(worklist.GetQuickCleanFrequency(), 24);
        short limit = 0;
        worklist.GetHighConcWarningLimit(limit);
        EXPECT_EQ(limit, short(70000 - 65536));
        EXPECT_EQ(worklist.GetCleanType(), 2);
    }
}

TEST(Worklist, CopyOwnsItsOwnTray)
{
    auto original = std::make_unique<CZarvoWorklist>();
    original->Create(CZarvoTray::ZarvoPlate96, 10);
    original->SetSampleProperties(0, 0, true, "kept", 1, 0, 1, 1, false, 1, 2, 2);
    CZarvoWorklist copy(*original);
    CZarvoWorklist assigned;
    assigned = *original;
    original.reset();
    for (CZarvoWorklist* w : {&copy, &assigned})
    {
        CZarvoTray* tray = nullptr;
        w->GetTray(tray);
        ASSERT_NE(tray, nullptr);
        CZarvoWell* well = nullptr;
        ASSERT_EQ(tray->GetWell(1, 1, well), 0);
        EXPECT_EQ(IdOf(well), "kept");
    }
}

// The record as module programs exchange it.
TEST(WorklistProperties, RecordIsPackedAt2124Bytes)
{
    ZarvoWorklistProperties record = ZeroRecord();
    const auto* base = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(sizeof(record), 2124u);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&record.cleanAndShutdownTube) - base, 2122);
    record.capillaryWashTube = 0x01020304;
    EXPECT_EQ(base[2116], 0x04);
    EXPECT_EQ(base[2119], 0x01);
}

TEST(WorklistProperties, SetAppliesTheRecordRules)
{
    ZarvoWorklistProperties record = ZeroRecord();
    record.acquisitionOrder = 1;
    record.capillaryWashState = 1;
    record.mixerWashState = 7;
    record.capillaryWashTime = 10;
    record.mixerState = 0;
    record.mixTime = -1;
    record.mixSpeed = 5;
    record.maxAllowedTimeAfterMix = 3;
    record.docVersion = 2;
    record.wellExtendedTimeOut = 4;
    record.highConcWarningLimit = 20;
    std::strcpy(record.settingsFileName, "settings.zst");
    std::strcpy(record.backflushWell, "T02");
    record.automaticClogDetection = 2;

    CZarvoWorklist worklist;
    ASSERT_EQ(worklist.SetWorklistProperties(record), 0);
    EXPECT_EQ(worklist.GetAcquisitionOrder(), CZarvoWorklist::ZarvoByColumn);
    EXPECT_TRUE(worklist.GetMixerWashState());
    EXPECT_FALSE(worklist.GetCapillaryWashState());
    EXPECT_EQ(worklist.GetCapillaryWashTime(), 2);
    EXPECT_FALSE(worklist.GetMixerState());
    EXPECT_EQ(worklist.GetMixTime(), 2);
    EXPECT_EQ(worklist.GetMixSpeed(), 5);
    EXPECT_EQ(worklist.GetMaxAllowedTimeAfterMix(), 120);
    EXPECT_TRUE(worklist.IsWellExtendedTimeOut());
    EXPECT_FALSE(worklist.IsTubeExtendedTimeOut());
    short limit = 0;
    worklist.GetHighConcWarningLimit(limit);
    EXPECT_EQ(limit, 20);
    int version = 0;
    worklist.GetDocVersion(version);
    EXPECT_EQ(version, 4);
    // Version 4 after the record's own version: nothing above version 4 is taken.
    QString text;
    worklist.GetSettingsFileName(text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(worklist.IsAutomaticClogDetectionEnable());
    int row = 0, column = 0;
    worklist.GetBackflushWell(row, column);
    EXPECT_EQ(column, 11);
    // An empty name becomes "Temp file" for both names.
    worklist.GetSampleGroupName(text);
    EXPECT_EQ(text, "Temp file");
    worklist.GetWorklistFileName(text);
    EXPECT_EQ(text, "Temp file");
}

TEST(WorklistProperties, VersionGatesTheLaterFields)
{
    struct Case
    {
        int version;
        bool positions, append, cleanType, shutdownTube;
    };
    const Case cases[] = {{4, false, false, false, false},
                          {5, true, false, false, false},
                          {8, true, true, false, false},
                          {9, true, true, true, false},
                          {11, true, true, true, true}};
    for (const Case& c : cases)
    {
        ZarvoWorklistProperties record = ZeroRecord();
        record.docVersion = c.version;
        std::strcpy(record.adjustSettingsWell, "C07");
        record.clogThreshold = 2.5f;
        record.appendAllowed = 1;
        record.capillaryWashTube = 3;
        record.cleanType = 4;
        record.cleanAndShutdownTube = 6;
        CZarvoWorklist worklist;
        worklist.SetWorklistProperties(record);
        int row = 0, column = 0;
        worklist.GetAdjustSettingsWellName(row, column);
        float threshold = 0;
        worklist.GetClogThreshold(threshold);
        EXPECT_EQ(row == 3 && column == 7, c.positions) << c.version;
        EXPECT_EQ(threshold == 2.5f, c.positions) << c.version;
        EXPECT_EQ(worklist.IsAppendAllowed(), c.append) << c.version;
        EXPECT_EQ(worklist.GetCapillaryWashTube() == 3, c.append) << c.version;
        EXPECT_EQ(worklist.GetCleanType() == 4, c.cleanType) << c.version;
        EXPECT_EQ(worklist.GetCleanAndShutdownTubeNo() == 6, c.shutdownTube) << c.version;

        ZarvoWorklistProperties out;
        std::memset(&out, 0xAB, sizeof(out));
        worklist.GetWorklistProperties(&out);
        EXPECT_EQ(std::strcmp(out.adjustSettingsWell, "C07") == 0, c.positions) << c.version;
        EXPECT_EQ(out.appendAllowed == 1, c.append) << c.version;
        EXPECT_EQ(out.cleanType == 4, c.cleanType) << c.version;
        EXPECT_EQ(out.cleanAndShutdownTube == 6, c.shutdownTube) << c.version;
        // Everything not written is zero, reserved bytes included.
        EXPECT_EQ(out.reserved1[0] | out.reserved1[1] | out.reserved2[0] | out.reserved3[2], 0);
        if (!c.positions)
        {
            EXPECT_EQ(out.settingsFileName[0] | out.backflushWell[0], 0);
        }
    }
}

TEST(WorklistProperties, GetReportsReplacementsWithoutChangingTheWorklist)
{
    CZarvoWorklist worklist;
    worklist.SetAssayName("solvanepro");
    worklist.SetCapillaryWashTime(CZarvoWorklist::ZarvoCapillaryWashTime(8));
    worklist.SetMixTime(CZarvoWorklist::ZarvoMixTime(12));
    worklist.SetMixSpeed(CZarvoWorklist::ZarvoMixSpeed(-1));
    worklist.SetMaxAllowedTimeAfterMix(300);
    worklist.SetAcquisitionOrder(CZarvoWorklist::ZarvoAcquisitionOrder(5));

    ZarvoWorklistProperties out;
    EXPECT_EQ(worklist.GetWorklistProperties(&out), 0);
    EXPECT_EQ(out.assayType, 18);
    EXPECT_EQ(out.capillaryWashTime, 6);
    EXPECT_EQ(out.mixTime, 0);
    EXPECT_EQ(out.mixSpeed, 0);
    EXPECT_EQ(out.maxAllowedTimeAfterMix, 120);
    EXPECT_EQ(out.acquisitionOrder, 0);
    EXPECT_EQ(worklist.GetCapillaryWashTime(), 8);
    EXPECT_EQ(worklist.GetMixTime(), 12);
    EXPECT_EQ(worklist.GetMaxAllowedTimeAfterMix(), 300);
    EXPECT_EQ(worklist.GetWorklistProperties(nullptr), 1);

    worklist.SetAssayName("Nothing known");
    worklist.GetWorklistProperties(&out);
    EXPECT_EQ(out.assayType, 0);
}

TEST(WorklistProperties, LongTextsAreCutToTheirFields)
{
    CZarvoWorklist worklist;
    ZarvoWorklistProperties record = ZeroRecord();
    record.docVersion = 11;
    // Fields without a terminator are read up to their end and no further.
    std::memset(record.worklistName, 'n', sizeof(record.worklistName));
    std::memset(record.settingsFileName, 's', sizeof(record.settingsFileName));
    std::memset(record.adjustSettingsWell, 'a', sizeof(record.adjustSettingsWell));
    std::memset(record.backflushWell, 'b', sizeof(record.backflushWell));
    std::memset(record.quickCleanWell, 'q', sizeof(record.quickCleanWell));
    worklist.SetWorklistProperties(record);
    QString text;
    worklist.GetWorklistFileName(text);
    EXPECT_EQ(text, QString(1024, 'n'));
    worklist.GetSettingsFileName(text);
    EXPECT_EQ(text, QString(1024, 's'));

    worklist.SetWorklistFileName(QString(5000, QChar(0xE9)));
    worklist.SetQuickCleanWell("w12345");
    ZarvoWorklistProperties out;
    std::memset(&out, 0x55, sizeof(out));
    worklist.GetWorklistProperties(&out);
    EXPECT_EQ(std::strlen(out.worklistName), 1023u);
    EXPECT_EQ(static_cast<unsigned char>(out.worklistName[0]), 0xE9) << "texts are Latin-1";
    EXPECT_EQ(std::strlen(out.settingsFileName), 1023u);
    EXPECT_STREQ(out.adjustSettingsWell, "aaaa");
    EXPECT_STREQ(out.backflushWell, "bbbb");
    EXPECT_STREQ(out.quickCleanWell, "w123");
    EXPECT_EQ(out.quickCleanWell[5], 0);
    EXPECT_EQ(out.clogThreshold, 0.0f);
}

TEST(WorklistProperties, SetThenGetGivesTheRecordBack)
{
    ZarvoWorklistProperties record = ZeroRecord();
    record.assayType = 15;
    record.acquisitionOrder = 1;
    std::strcpy(record.worklistName, "/data/plates/run\xe9.zwl");
    record.mixerWashState = 1;
    record.capillaryWashTime = 5;
    record.mixerState = 1;
    record.mixTime = 9;
    record.mixSpeed = 4;
    record.maxAllowedTimeAfterMix = 120;
    record.docVersion = 11;
    record.quickCleanFrequency = 48;
    record.wellExtendedTimeOut = 1;
    record.tubeExtendedTimeOut = 1;
    record.highConcWarningLimit = 750;
    std::strcpy(record.settingsFileName, "high.zst");
    record.automaticClogDetection = -2;
    std::strcpy(record.adjustSettingsWell, "H12");
    std::strcpy(record.backflushWell, "w2");
    std::strcpy(record.quickCleanWell, "w5");
    record.clogThreshold = 0.75f;
    record.appendAllowed = 1;
    record.capillaryWashTube = -3;
    record.cleanType = 2;
    record.cleanAndShutdownTube = 7;

    CZarvoWorklist worklist;
    worklist.SetAssayName("SolvanePlus");
    worklist.SetWorklistProperties(record);
    ZarvoWorklistProperties out;
    worklist.GetWorklistProperties(&out);
    EXPECT_EQ(std::memcmp(&out, &record, sizeof(record)), 0);
}

TEST(Worklist, ParkingIsOffUntilSetAndTravelsWithACopy)
{
    CZarvoWorklist worklist;
    EXPECT_FALSE(worklist.GetCapillaryParking());
    worklist.SetCapillaryParking(true);
    worklist.SetParkingTube(12);
    const CZarvoWorklist copy(worklist);
    EXPECT_TRUE(copy.GetCapillaryParking());
    EXPECT_EQ(copy.GetParkingTube(), 12);
}
