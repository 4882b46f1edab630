// The check engine's channel tables, regions, gates, replicate windows and per-event parameters.
#include "check/CZarvoCheckAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <quazip.h>

#include <gtest/gtest.h>

#include <set>

using namespace ZarvoCheckTables;

namespace
{
class ProbeEngine : public CZarvoCheckAssayEngine
{
public:
    short* Words() { return m_EEPROMParams; }
    // Type 9 is the form with 14 raw channels, type 7 the one with 8. Tests can switch between
    // them on a running engine.
    void SetTypes(short type)
    {
        m_shConnectedInstrumentType = type;
        m_shInstrumentType = type;
    }
};

// The recorded DC level of raw channel c is 100 + c.
class DCRunDriver : public CTestRunDriver
{
public:
    using CTestRunDriver::CTestRunDriver;
    int ReadDCLevel(int channel) override { return 100 + channel; }
};

class DCInstrumentDriver : public CTestInstrumentDriver
{
public:
    DCInstrumentDriver() : CTestInstrumentDriver(14, 40000, 16) {}
    DCRunDriver dcRun{14, 40000, 16};
    CZarvoRunDriver* GetRunDriver() override { return &dcRun; }
};

struct CheckRig : ::testing::Test
{
    QTemporaryDir root;
    // The order of these members matters: the engine is declared after the driver it was given, so
    // it is destroyed first, and the temporary folder goes last.
    DCInstrumentDriver driver;
    ProbeEngine engine;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Has to be set before Initialize, which creates the event log under this root.
        qputenv("ZARVO_ROOT", root.path().toUtf8());
        ASSERT_EQ(engine.Initialize(&driver), 0);
        engine.SetTypes(9);
    }
    void TearDown() override
    {
        engine.Shutdown();
        qunsetenv("ZARVO_ROOT");
    }
    CZarvoRegionGatingEngine& Gating() { return *engine.GetRegionGatingEngine(); }
    QString Definition(const QString& gate)
    {
        CZarvoGate* found = nullptr;
        // A text in place of a null access makes a missing gate show up as a failed comparison.
        if (Gating().FindGate(gate, found) != 0 || !found)
            return QStringLiteral("<missing>");
        QString definition;
        found->GetDefinition(definition);
        return definition;
    }
    CZarvoHistogramMarker* Marker(const QString& name)
    {
        CZarvoRegion* region = nullptr;
        Gating().FindRegion(name, region);
        return dynamic_cast<CZarvoHistogramMarker*>(region);
    }
};
} // namespace

// Every channel's mask bit joins its own "Events" region; raw indices and parameters are one-to-one.
TEST(CheckTables, ChannelsAreConsistent)
{
    // Sets drop duplicates, so as many entries as channels means that no two channels share the
    // value.
    std::set<int> bits, raw14, raw8, parameters;
    for (int c = 0; c < kNumChannels; ++c)
    {
        const Channel& channel = kChannels[c];
        bits.insert(channel.maskBit);
        raw14.insert(channel.raw14);
        if (channel.raw8 != kNoRaw)
            raw8.insert(channel.raw8);
        parameters.insert(channel.parameter);
        // -1 is no region number, so a channel without an entry in kMaskOrder fails the check.
        // Regions 0 to 2 are the time windows, so channel 0 belongs to region 3 and channel 11 to
        // region 14.
        int region = -1;
        for (const MaskRegion& entry : kMaskOrder)
            if (entry.maskBit == channel.maskBit)
                region = entry.region;
        EXPECT_EQ(region, kFirstEventsRegion + c) << channel.name;
        int mapped = -1;
        for (const RawMap& map : kRawToParameter)
            if (map.raw == channel.raw14)
                mapped = map.parameter;
        EXPECT_EQ(mapped, channel.parameter) << channel.name;
        EXPECT_EQ(ChannelAtRaw(channel.raw14, false), &channel);
    }
    EXPECT_EQ(bits.size(), 12u);
    EXPECT_EQ(raw14.size(), 12u);
    EXPECT_EQ(raw8.size(), 8u);
    EXPECT_EQ(parameters.size(), 12u);
    // Raw indices run from 0 to 13 but there are twelve channels: 1 and 2 belong to none, and
    // GetChannelName answers them with an empty name.
    EXPECT_EQ(raw14.count(1) + raw14.count(2), 0u);
    // 0x27FF is 0x2000 plus 0x07FF, 1 + 11 = 12 bits, and each of them adds one region. The word
    // AND has no R in it, so counting the letter counts the regions.
    EXPECT_EQ(CZarvoCheckAssayEngine::ChannelsExpression(0x27FF).count(QStringLiteral("R")), 12);
}

TEST_F(CheckRig, RegionsAreTimeWindowsThenChannelEvents)
{
    const QStringList expected = {"Replicate 1 Time Window", "Replicate 2 Time Window", "Replicate 3 Time Window",
                                  "FSC Events", "SSC Events", "BLU-V Events", "GRN-V Events", "YEL-V Events",
                                  "RED-V Events", "GRN-B Events", "YEL-B Events", "RED-B Events", "NIR-B Events",
                                  "RED-R Events", "NIR-R Events"};
    // The position is more than a listing order: gate definitions name a region by it, as R0 to
    // R14, so moving a region would change what the gates mean.
    for (int r = 0; r < expected.size(); ++r)
    {
        CZarvoRegion* region = nullptr;
        ASSERT_EQ(Gating().GetRegionAt(r, region), 0) << r;
        QString name;
        region->GetName(name);
        EXPECT_EQ(name, expected[r]);
    }
    QString parameter;
    Marker("NIR-R Events")->GetParamName(parameter);
    EXPECT_EQ(parameter, "NIR-R-HLin");
}

// The replicate time windows follow the region numbering: replicate N is R(N-1).
TEST_F(CheckRig, GatesInOrderWithDefinitions)
{
    const QString all = "R3 AND R4 AND R5 AND R6 AND R7 AND R8 AND R9 AND R10 AND R11 AND R12 AND R13 AND R14";
    const QString bits = CZarvoCheckAssayEngine::ChannelsExpression(0x27FF);
    struct Case
    {
        int index;
        QString name;
        QString definition;
    } cases[] = {
        {0, "Replicate 1", "R0 AND (" + bits + ")"},
        {2, "Replicate 3", "R2 AND (" + bits + ")"},
        {3, "Events of Interest", bits},
        {4, "FSC Events", "R3"},
        {15, "NIR-R Events", "R14"},
        {16, "Replicate 1 Time Window", "R0"},
        {17, "Replicate 2 Time Window", "R1"},
        {18, "Replicate 3 Time Window", "R2"},
        {19, "Replicate Time Window FSC", "R0 AND R3"},
        {30, "Replicate Time Window NIR-R", "R0 AND R14"},
    };
    // Three replicates, the events of interest, twelve channel gates, three time windows and
    // twelve windowed channel gates: 3 + 1 + 12 + 3 + 12 = 31. The cases sit mostly at the edges
    // of these groups, where a shift by one shows.
    EXPECT_EQ(Gating().GetGateCount(), 31);
    for (const Case& c : cases)
    {
        QString name, definition;
        ASSERT_EQ(Gating().GetGateNameAndDef(c.index, name, definition), 0) << c.index;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(definition, c.definition) << c.name.toStdString();
    }
    // The mask of all channels joins the same twelve regions as the channel-order definition.
    QStringList a = all.split(" AND "), b = bits.split(" AND ");
    // One list is in channel order, the other in mask order. Sorting as text puts R10 before R3,
    // which does no harm because both lists are sorted alike and just compared.
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
}

TEST_F(CheckRig, ApplicationBlockSetsMaskAndMarkerBounds)
{
    // A mask of 0 means all twelve channels, and bits outside 0x27FF are dropped, so 0x18C0 leaves
    // 0x00C0. In these rows the upper bound is ten times the lower one with a ceiling, 9000 for
    // FSC and 10000 for SSC: 800 gives 8000, while 1000 gives 9000.
    struct Case
    {
        short mask, fsc, ssc;
        int expectedMask;
        float fscLow, fscHigh, sscHigh;
    } cases[] = {
        {0, 1000, 1000, 0x27FF, 1000, 9000, 10000},
        {0, 800, 2000, 0x27FF, 800, 8000, 10000},
        {0x18C0, 100, 300, 0x00C0, 100, 1000, 3000},
    };
    for (const Case& c : cases)
    {
        short* w = engine.Words();
        w[26] = c.mask;
        w[31] = 13;
        w[3] = c.fsc;
        w[64] = c.ssc;
        ASSERT_EQ(engine.GetApplicationParams(), 0);
        EXPECT_EQ(engine.GetChannelsToUse(), c.expectedMask);
        EXPECT_EQ(Marker("FSC Events")->GetLowerBound(), c.fscLow);
        EXPECT_EQ(Marker("FSC Events")->GetUpperBound(), c.fscHigh);
        EXPECT_EQ(Marker("SSC Events")->GetUpperBound(), c.sscHigh);
        // master channel 13 is FSC when the mask is given, else 10 (RED-B)
        EXPECT_EQ(engine.GetApplicationParamsArray()[13], c.mask ? 13 : 10);
        EXPECT_EQ(engine.GetApplicationParamsArray()[14], c.mask ? c.fsc : w[5]);
    }
}

TEST_F(CheckRig, UpdateChannelsJoinsInBitOrderAndKeepsMask)
{
    const int before = engine.GetChannelsToUse();
    ASSERT_EQ(engine.UpdateChannelsToUse(13, 0x00C0), 0);
    // 0x0040 is SSC, region R4, and 0x0080 is FSC, region R3. The lower bit is joined first, hence
    // R4 before R3.
    EXPECT_EQ(Definition("Events of Interest"), "R4 AND R3");
    EXPECT_EQ(Definition("Replicate 1"), "R0 AND (R4 AND R3)");
    EXPECT_EQ(Definition("Replicate 3"), "R2 AND (R4 AND R3)");
    EXPECT_EQ(engine.GetChannelsToUse(), before);

    quint16 plots = 0;
    // With one replicate gate gone the update fails: it returns 1, and Events of Interest keeps
    // its definition instead of moving to the new mask while another gate cannot follow.
    ASSERT_EQ(Gating().RemoveGate("Replicate 2", plots), 0);
    EXPECT_EQ(engine.UpdateChannelsToUse(13, 0x0001), 1);
    EXPECT_EQ(Definition("Events of Interest"), "R4 AND R3");
}

TEST_F(CheckRig, StartingNextReplicateMovesWindowsOnce)
{
    engine.StartingNextReplicate(1);
    EXPECT_EQ(Definition("Replicate Time Window BLU-V"), "R0 AND R5");
    engine.StartingNextReplicate(2);
    EXPECT_EQ(Definition("Replicate Time Window BLU-V"), "R1 AND R5");
    EXPECT_EQ(Definition("Replicate Time Window NIR-R"), "R1 AND R14");
    QString well;
    engine.GetCurrentWellNo(well);
    EXPECT_EQ(well, "A02");

    // The X is a marker. Starting the same replicate again must change nothing, or the well would
    // be set anew and the marker lost.
    engine.SetCurrentWellNo("X");
    engine.StartingNextReplicate(2);
    engine.GetCurrentWellNo(well);
    EXPECT_EQ(well, "X");
    // Out of range would point the windows at a channel's region.
    for (int replicate : {0, 4, 9})
        engine.StartingNextReplicate(replicate);
    // R1 is still what replicate 2 set. Replicate 4 would have given R3, the region of the FSC
    // events themselves.
    EXPECT_EQ(Definition("Replicate Time Window FSC"), "R1 AND R3");
}

TEST_F(CheckRig, ChannelNamesByForm)
{
    // Result 1 means that the raw index does not exist in this form, and the buffer keeps its
    // question mark. Raw 1 and 2 exist in the 14-channel form but carry no check channel, so they
    // give 0 and an empty name. A channel's place depends on the form: FSC is raw 13 for type 9
    // and raw 7 for type 7.
    struct Case
    {
        short type;
        int raw;
        int result;
        const char* name;
    } cases[] = {
        {9, 13, 0, "FSC"}, {9, 0, 0, "BLU-V"}, {9, 1, 0, ""}, {9, 2, 0, ""}, {9, 14, 1, "?"}, {9, -1, 1, "?"},
        {7, 7, 0, "FSC"},  {7, 0, 0, "NIR-R"}, {7, 8, 1, "?"}, {7, 13, 1, "?"},
    };
    for (const Case& c : cases)
    {
        engine.SetTypes(c.type);
        char buffer[16] = "?";
        EXPECT_EQ(engine.GetChannelName(c.raw, buffer, sizeof buffer), c.result) << c.type << " " << c.raw;
        EXPECT_STREQ(buffer, c.name) << c.type << " " << c.raw;
    }
    // With a size of 5 the call still returns 0 but leaves the text as it was, so the result alone
    // does not tell a caller that a name was written.
    char small[8] = "keep";
    EXPECT_EQ(engine.GetChannelName(13, small, 5), 0);
    EXPECT_STREQ(small, "keep");
}

TEST_F(CheckRig, EventParametersFromRawHeights)
{
    // Divided by 8, a height gives its raw index plus one, so each result names its source: raw 13
    // holds 112 and yields 14.
    float peaks[14];
    for (int raw = 0; raw < 14; ++raw)
        peaks[raw] = 8.0f * (raw + 1);
    struct Case
    {
        short type;
        int count;
        int parameter;
        float expected;
    } cases[] = {
        {9, 14, 0, 14.0f},  // FSC raw 13, 16-bit samples scaled by 1/8
        {9, 14, 2, 1.0f},   // BLU-V raw 0
        {9, 14, 11, 7.0f},  // NIR-R raw 6
        {7, 8, 0, 8.0f},    // FSC raw 7
        {7, 8, 2, -1.0f},   // BLU-V has no channel: untouched
        {7, 8, 11, 1.0f},   // NIR-R raw 0
        {9, 8, 0, -1.0f},   // raw 13 not delivered: untouched, nothing read past the heights
        {9, 14, 12, 42.0f}, // TIME
    };
    for (const Case& c : cases)
    {
        engine.SetTypes(c.type);
        float values[13];
        // -1 marks a value the call did not write, as no height or time used here is negative.
        std::fill(std::begin(values), std::end(values), -1.0f);
        engine.SetEventParameters(peaks, nullptr, c.count, 0, 0, 42.0f, values);
        EXPECT_EQ(values[c.parameter], c.expected) << c.type << " " << c.parameter;
    }
}

TEST_F(CheckRig, DetectionAndRepositoryWiring)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    EXPECT_EQ(repository->GetNumParameters(), 13);
    EXPECT_EQ(repository->FindParameterNum("RED-R-HLin"), 10);
    EXPECT_EQ(repository->FindParameterNum("TIME"), 12);
    EXPECT_EQ(driver.PMTParamMap().value(12), 2);
    EXPECT_EQ(driver.PMTParamMap().value(3), 1);
    EXPECT_EQ(driver.PDParamMap().value(0), 0);
    QString gate;
    engine.GetTerminationCountGateName(gate, true);
    EXPECT_EQ(gate, "Events of Interest");
    EXPECT_EQ(engine.GetNumChannelsSupported(), 14);
    EXPECT_TRUE(QFile::exists(root.path() + "/Log/ZarvoCheckEventLog.log"));
}

// Each replicate keeps the levels read when it was exported, per channel.
TEST_F(CheckRig, DCLevelsRecordedPerChannelAndReplicate)
{
    EXPECT_EQ(engine.GetDCLevel(0, 1), 0);
    engine.ExportReplicateDataToFCS(1);
    engine.ExportReplicateDataToFCS(3);
    // A level is 100 plus the raw index behind the check channel: channel 0, FSC, is raw 13 and
    // gives 113; channel 2, BLU-V, is raw 0 and gives 100. Replicate 2 was not exported, and
    // replicate 4 and channels 12 and -1 are out of range, so they read 0.
    struct Case
    {
        int channel, replicate, level;
    } cases[] = {
        {0, 1, 113}, {1, 1, 112}, {11, 1, 106}, {2, 3, 100}, {0, 2, 0}, {0, 4, 0}, {12, 1, 0}, {-1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.GetDCLevel(c.channel, c.replicate), c.level) << c.channel << " " << c.replicate;
}

TEST_F(CheckRig, ServiceLogArchivesHistoryAndReplicates)
{
    const QString log = root.path() + "/Log/";
    const QString destination = root.path() + "/service.zip";
    QFile old(destination);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    for (int r = 1; r <= 2; ++r)
    {
        QFile replicate(log + QString("Replicate%1.CHK.FCS").arg(r));
        ASSERT_TRUE(replicate.open(QIODevice::WriteOnly));
        replicate.write(QByteArray(5000, char('0' + r)));
    }
    // A replicate missing: nothing is made and the old destination stays.
    EXPECT_EQ(engine.ExportServiceLog(destination), 4);
    QFile check(destination);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "old");
    check.close();

    QFile third(log + "Replicate3.CHK.FCS");
    ASSERT_TRUE(third.open(QIODevice::WriteOnly));
    third.write("3");
    third.close();
    ASSERT_EQ(engine.ExportServiceLog(destination), 0);
    QuaZip zip(destination);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    // The order is fixed, the history first and then the replicates by number, and the entries
    // carry no folder.
    EXPECT_EQ(zip.getFileNameList(), QStringList({"ZarvoCheckLog.csv", "Replicate1.CHK.FCS",
                                                  "Replicate2.CHK.FCS", "Replicate3.CHK.FCS"}));
    EXPECT_TRUE(QFile::exists(log + "serviceLog.zip"));
}

namespace
{
// $TOT of the first data set, read from the TEXT segment the HEADER points at.
int TotalEvents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 58)
        return -1;
    const int begin = bytes.mid(10, 8).trimmed().toInt();
    const int end = bytes.mid(18, 8).trimmed().toInt();
    // Offsets outside the file would make mid() return a cut or empty text, and the split below
    // needs its first byte.
    if (begin <= 0 || end <= begin || end >= bytes.size())
        return -1;
    const QByteArray text = bytes.mid(begin, end - begin + 1);
    // The first byte of the segment is its delimiter. Skipped before the split, it leaves keywords
    // at even places with their values after them: /$TOT/5/ gives $TOT, 5 and an empty rest, which
    // the loop's i + 1 bound passes over.
    const QList<QByteArray> cells = text.mid(1).split(text[0]);
    for (int i = 0; i + 1 < cells.size(); i += 2)
        if (cells[i].toUpper() == "$TOT")
            return cells[i + 1].trimmed().toInt();
    return -1;
}
} // namespace

// Each replicate file holds only the events acquired since the previous replicate was written.
TEST_F(CheckRig, ReplicateFilesHoldOnlyTheirOwnEvents)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    // ASSERT_EQ returns without a value, so the lambda must stay void; a failure ends this call of
    // it, not the test.
    auto acquire = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            float* row = nullptr;
            ASSERT_EQ(repository->CreateEventA(row), 0);
            for (int p = 0; p < kNumParameters; ++p)
                row[p] = 100.0f + i;
        }
    };
    const QString log = root.path() + "/Log/";
    acquire(5);
    engine.ExportReplicateDataToFCS(1);
    // The repository now holds 8 events. Replicate 2 has to get the 3 added since the first
    // export, not all 8.
    acquire(3);
    engine.ExportReplicateDataToFCS(2);
    EXPECT_EQ(TotalEvents(log + "Replicate1.CHK.FCS"), 5);
    EXPECT_EQ(TotalEvents(log + "Replicate2.CHK.FCS"), 3);
    QFile second(log + "Replicate2.CHK.FCS");
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QByteArray bytes = second.readAll();
    EXPECT_TRUE(bytes.contains("ZRV$ASSAYTYPE")) << "the check's data sets are marked";
    // Replicate 1 again starts the count afresh.
    engine.ExportReplicateDataToFCS(1);
    // The range starts at the first event again, so the file holds 5 + 3 = 8.
    EXPECT_EQ(TotalEvents(log + "Replicate1.CHK.FCS"), 8);
}
