// The legacy engine base: defaults, stored settings, listeners, the pending update range, statistics, flow
// and the termination count, on an engine whose repository and gating engine the test builds itself.
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "support/TFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace ZarvoLegacy;

namespace
{
// The detached instrument, with its run driver under a short name.
class CTestInstrument : public CZarvoInstrumentDriverDetached
{
public:
    // The reference is bound while the object is being made; the base part already exists by then,
    // so its run driver can be asked for. It refers into this same instrument and is good only as
    // long as the instrument lives.
    CZarvoRunDriverDetached& runDriver = *GetDetachedRunDriver();
};

// Deriving gives the tests the protected members of the engine base, so they can put in a
// repository, gating engine, detection and driver by hand without going through Initialize.
class CTestEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Test";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "TST";
        return 0;
    }
    // Zero is the answer for success, so an Initialize of this engine has no region or gate
    // failure to log.
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }

    // One parameter "V"; the events' values, and gate 0 set on those flagged.
    void Build(const std::vector<float>& values, const std::vector<bool>& inGate = {})
    {
        // Only the first call builds the repository, gating engine and gate. Later calls just
        // append events, which is how a test lets an acquisition grow: Build of 800 and then of
        // 400 leaves 1,200 events.
        if (!m_pDefaultEventRepository)
        {
            m_pDefaultEventRepository = new CZarvoEventRepository;
            m_pDefaultEventRepository->Create(1);
            m_pDefaultEventRepository->SetParameterName(0, "V", "V");
            SetActiveEventRepository(m_pDefaultEventRepository);
            m_pRegionGatingEngine = new CZarvoRegionGatingEngine;
            m_pRegionGatingEngine->SetEventRepository(m_pDefaultEventRepository);
            gate = new CZarvoGate;
            // The gate is the first one added, so it has index 0, the condition that is set on the
            // events below. Those flags, and not the definition, decide what the tests count: two
            // events flagged false give a gate count of 0.
            gate->Create(m_pRegionGatingEngine);
            gate->SetDefinition("TRUE");
            m_pRegionGatingEngine->AddGate(gate);
        }
        for (size_t i = 0; i < values.size(); ++i)
        {
            CZarvoEvent* event = nullptr;
            m_pDefaultEventRepository->CreateEventA(event);
            event->SetParamValue(0, values[i]);
            // The flags are matched to this batch and not to the repository: after 9 events, Build
            // of three with {true, false, false} flags the event at index 9. A batch longer than
            // its flags has the rest outside the gate.
            event->SetGateCondition(0, i < inGate.size() && inGate[i]);
        }
    }
    void Bind(ZarvoLegacy::CZarvoInstrumentDriver* driver) { m_pInstrumentDriver = driver; }
    // A detection of that many channels over the repository, its matrix element (i, j) = (10 i + j) / 100.
    void Detect(int channels)
    {
        // An empty batch adds no event but makes sure the repository exists, as the detection is
        // initialised on it.
        Build({});
        m_pEventDetection = new ZarvoLegacy::CZarvoEventDetection;
        // A failed ASSERT returns from Detect alone; the calling test still runs on.
        ASSERT_EQ(m_pEventDetection->Initialize(m_pDefaultEventRepository, channels, channels, 64, 12,
                                                GetDetectionListener()),
                  0);
        // Every element gets its own value, for instance 0.12 at (1, 2) and 0.21 at (2, 1), so
        // swapped indices show up in a comparison.
        for (int i = 0; i < channels; ++i)
            for (int j = 0; j < channels; ++j)
                m_pEventDetection->SetColorCorrectionMatrixElement(i, j, float(10 * i + j) / 100.0f);
    }

    // Null until the first Build, so a test must read it after building.
    CZarvoGate* gate = nullptr;
};

// Keeps every reported range in order. The number of entries is therefore the number of
// notifications, which shows both double registration and split reports.
struct CCountingListener : CZarvoCellularEventListener
{
    int OnBeginUpdateCellularEvents(int first, int last) override
    {
        ranges.push_back({first, last});
        return 0;
    }
    std::vector<std::pair<int, int>> ranges;
};

TEST(LegacyAssayEngineTest, ANewEngineHasTheDefaultsAndStoresSpeedsAboveZero)
{
    CTestEngine engine;
    std::string id;
    engine.GetSampleID(id);
    EXPECT_EQ(id, " ");
    EXPECT_EQ(engine.GetDilutionFactor(), 0.0f);
    EXPECT_EQ(engine.GetOriginalVolume(), 1.0f);
    EXPECT_EQ(engine.GetCurrentDatasetNum(), -1);
    int first = 0, last = 0;
    engine.GetPendingRange(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    // The cases run in order on one engine. 0 and -3 are ignored, so the first two read the
    // default of 5; 1 is the smallest speed tried that is stored.
    for (const auto& [set, stored] : {std::pair{0, 5}, {-3, 5}, {1, 1}, {9, 9}})
    {
        int speed = 0;
        engine.SetCapillaryRunSpeed(set);
        engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, stored) << set;
    }
    EXPECT_EQ(engine.Shutdown(), 0); // never initialised
    EXPECT_EQ(engine.Shutdown(), 0);
    // The pointer starts out non-null so that the null afterwards must have been written by
    // FindProtocol. It is never dereferenced. A name that is not found still returns 0, so callers
    // have to test the pointer and not the result.
    CZarvoProtocol* protocol = reinterpret_cast<CZarvoProtocol*>(&engine);
    EXPECT_EQ(engine.FindProtocol("Nothing", protocol), 0);
    EXPECT_EQ(protocol, nullptr);
    // Without a repository the count is -1, which keeps it apart from the 0 of an empty one.
    EXPECT_EQ(engine.GetEventCount(nullptr), -1);
    // Starts non-empty to show that the name is cleared even though the call answers 3 for having
    // no gate.
    std::string name = "x";
    EXPECT_EQ(engine.GetTerminationCountGateName(name, false), 3);
    EXPECT_EQ(name, "");
    EXPECT_EQ(engine.SetActiveEventRepository(nullptr), 1);
}

// Only its address matters: the tests compare it with what the engine hands back and never run it.
void Host() {}

TEST(LegacyAssayEngineTest, CallbacksAndListenersAreKeptOnce)
{
    CTestEngine engine;
    engine.RegisterShowSlectedWellCallback(&Host);
    engine.RegisterTraySelection(&Host);
    EXPECT_EQ(engine.CallShowSlectedWell(), &Host);
    EXPECT_EQ(engine.CallTraySelection(), &Host);
    EXPECT_EQ(engine.CallEoSCleaningDlg(), nullptr);
    // Registering null takes the callback away again.
    engine.RegisterTraySelection(nullptr);
    EXPECT_EQ(engine.CallTraySelection(), nullptr);
    // Unlike the Call methods above, which hand back the stored pointer, DisplaySettings runs its
    // callback and passes on the result: 21 gives 42.
    engine.RegisterDisplaySettingsCallback([](int argument) { return argument * 2; });
    EXPECT_EQ(engine.DisplaySettings(21), 42);

    CCountingListener listener, other;
    EXPECT_EQ(engine.RegisterCellularEventListener(&listener), 0);
    // A repeated registration also answers 0 but adds no second entry. The single range after one
    // report shows it, as does the second removal below, which already answers 3 for not found.
    EXPECT_EQ(engine.RegisterCellularEventListener(&listener), 0);
    EXPECT_EQ(engine.UnregisterCellularEventListener(&other), 3);
    engine.Build({1, 2, 3, 4});
    engine.ReportEvents(0, 3);
    EXPECT_EQ(listener.ranges.size(), 1u);
    EXPECT_EQ(engine.UnregisterCellularEventListener(&listener), 0);
    EXPECT_EQ(engine.UnregisterCellularEventListener(&listener), 3);
}

TEST(LegacyAssayEngineTest, ThePendingRangeWidensAndIsClearedByTheTick)
{
    CTestEngine engine;
    engine.Build(std::vector<float>(20, 1.0f));
    CCountingListener listener;
    engine.RegisterCellularEventListener(&listener);
    // A request whose end does not lie beyond its start is refused with 1 and leaves nothing
    // pending. That holds for 5 to 5 as well as for the reversed 0 to -1.
    EXPECT_EQ(engine.PerformCellularEventUpdate(5, 5), 1);
    EXPECT_EQ(engine.PerformCellularEventUpdate(0, -1), 1);
    EXPECT_FALSE(engine.IsUpdatePending());
    EXPECT_EQ(engine.PerformCellularEventUpdate(4, 7), 0);
    // Requests add up to one range from the smallest start to the largest end: 4 to 7 and 2 to 9
    // give 2 to 9.
    EXPECT_EQ(engine.PerformCellularEventUpdate(2, 9), 0);
    int first = 0, last = 0;
    engine.GetPendingRange(first, last);
    EXPECT_EQ(std::pair(first, last), std::pair(2, 9));
    // The report runs from min(2, 12) to max(9, 15), that is 2 to 15, so events 10 and 11, which
    // nobody asked for, are covered too. Reporting also empties the pending range back to -1, -1.
    engine.ReportEvents(12, 15); // new events and the pending ones in one report
    engine.GetPendingRange(first, last);
    EXPECT_EQ(std::pair(first, last), std::pair(-1, -1));
    EXPECT_FALSE(engine.IsUpdatePending());
    // A later request starts where it asks, not at event 0.
    engine.PerformCellularEventUpdate(10, 11);
    // With -1, -1 there are no new events and only the pending range goes out. It must be 10 to
    // 11; taking the -1 into the minimum would spoil the start.
    engine.ReportEvents(-1, -1);
    EXPECT_EQ(listener.ranges, (std::vector<std::pair<int, int>>{{2, 15}, {10, 11}}));
}

TEST(LegacyAssayEngineTest, StatisticsOverTheEventsOfAGate)
{
    struct Case
    {
        std::vector<float> values;
        std::vector<bool> inGate;
        bool gated;
        float mean, median, stdev;
    };
    // The deviation divides by n - 1: for 4, 1, 3, 2 the squared distances from 2.5 add up to 5,
    // and the root of 5 / 3 is 1.2909944. An even count takes the middle of the two central
    // values, here 2 and 3. One event has a deviation of 0, and an empty gate gives 0 throughout.
    const Case cases[] = {
        {{4, 1, 3, 2}, {}, false, 2.5f, 2.5f, 1.2909944f},
        {{3, 1, 2}, {}, false, 2.0f, 2.0f, 1.0f},
        {{3, 1, 2, 9}, {true, false, false, false}, true, 3.0f, 3.0f, 0.0f},
        {{3, 1}, {false, false}, true, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // A fresh engine for each case, since Build appends to whatever is there.
        CTestEngine engine;
        engine.Build(c.values, c.inGate);
        CZarvoGate* gate = c.gated ? engine.gate : nullptr;
        EXPECT_FLOAT_EQ(engine.CalculateMean("V", gate), c.mean);
        EXPECT_FLOAT_EQ(engine.CalculateMedian("V", gate), c.median);
        EXPECT_FLOAT_EQ(engine.CalculateStdev("V", gate), c.stdev);
        // An unknown parameter name gives -1, where an empty gate gives 0.
        EXPECT_EQ(engine.CalculateMean("W", gate), -1.0f);
        EXPECT_EQ(engine.GetEventCount(gate),
                  c.gated ? int(std::count(c.inGate.begin(), c.inGate.end(), true)) : int(c.values.size()));
    }
    CTestEngine engine;
    engine.Build({1});
    // This gate was never added to the engine's gating engine, so it has no events to count and
    // the answer is -1, not 0.
    CZarvoGate unknown;
    EXPECT_EQ(engine.CalculateMedian("V", &unknown), -1.0f);
    EXPECT_EQ(engine.GetEventCount(&unknown), -1);
}

TEST(LegacyAssayEngineTest, TheMeanOfManyEventsKeepsItsPrecision)
{
    // 10^6 values of 1000.1: a single-precision sum gives a mean of about 1010.
    CTestEngine engine;
    // Above 2^29 neighbouring floats are 64 apart, so adding 1000.1 to a float sum would really
    // add 1024. The accumulation therefore has to be wider than the values.
    engine.Build(std::vector<float>(1000000, 1000.1f));
    EXPECT_NEAR(engine.CalculateMean("V", nullptr), 1000.1f, 1e-3f);
    // Equal values have no spread, so whatever is found here is rounding error.
    EXPECT_NEAR(engine.CalculateStdev("V", nullptr), 0.0f, 1e-3f);
}

TEST(LegacyAssayEngineTest, TheTerminationCountCutsTheRepositoryAndStopsDetection)
{
    // The library context is a single shared instance. It is emptied before and after the test so
    // that no state passes from one test to the next.
    CZarvoLibraryContext::Instance().Reset();
    CTestInstrument instrument;
    CTestEngine engine;
    engine.Bind(&instrument);
    instrument.runDriver.Initialize();
    // The first hook runs when detection is enabled and starts the engine's count afresh, so it
    // has to be in place before the enabling call. It holds the engine by reference and must not
    // run once the engine is gone.
    instrument.runDriver.SetEngineHooks({[&engine] { engine.ResetTerminationProgress(); }, {}, {}});
    // Null is enough here: Build makes the events, and the test needs only the driver's detection
    // state to be on so that it can see it go off.
    instrument.runDriver.EnableEventDetection(nullptr);
    engine.SetTerminationCount(1000, nullptr);
    engine.Build(std::vector<float>(800, 1.0f));
    EXPECT_FALSE(engine.CheckTerminationCount());
    // The second batch brings the total to 1,200. The check then drops the last 200, so that
    // exactly the wanted 1,000 stay, and turns detection off through the bound driver.
    engine.Build(std::vector<float>(400, 1.0f));
    EXPECT_TRUE(engine.CheckTerminationCount());
    EXPECT_EQ(engine.GetEventCount(nullptr), 1000);
    EXPECT_FALSE(instrument.runDriver.IsDetectionOn());
    CZarvoLibraryContext::Instance().Reset();
}

TEST(LegacyAssayEngineTest, EachEngineCountsItsOwnTerminationGateFromTheNextAcquisition)
{
    CZarvoLibraryContext::Instance().Reset();
    CTestInstrument instrument;
    CTestEngine engine, other;
    engine.Bind(&instrument);
    instrument.runDriver.Initialize();
    instrument.runDriver.SetEngineHooks({[&engine] { engine.ResetTerminationProgress(); }, {}, {}});
    // Every third event is in the gate: 3 of 9, then the fourth is event 10 (index 9).
    std::vector<bool> inGate;
    for (int i = 0; i < 12; ++i)
        inGate.push_back(i % 3 == 0);
    // Only the first nine flags are used, so events 0, 3 and 6 are in the gate.
    engine.Build(std::vector<float>(9, 1.0f), inGate);
    other.Build(std::vector<float>(12, 1.0f), inGate);
    engine.SetTerminationCount(4, engine.gate);
    // This engine has no driver bound, and its check must still count and cut.
    other.SetTerminationCount(4, other.gate);
    EXPECT_FALSE(engine.CheckTerminationCount());
    // Events 0, 3, 6 and 9 are in the gate. The fourth hit is at index 9, so the repository is cut
    // right behind it to 10 events and the last two go.
    EXPECT_TRUE(other.CheckTerminationCount()); // unaffected by the first engine's scan
    EXPECT_EQ(other.GetEventCount(nullptr), 10);
    // These three become events 9 to 11, and the first of them is the fourth hit. The check must
    // add it to the three counted earlier and again cut to 10 events.
    engine.Build(std::vector<float>(3, 1.0f), {true, false, false});
    EXPECT_TRUE(engine.CheckTerminationCount());
    EXPECT_EQ(engine.GetEventCount(nullptr), 10);

    // Enabling detection starts the count over for the new acquisition.
    engine.GetActiveEventRepository()->ClearAllEvents();
    instrument.runDriver.EnableEventDetection(nullptr);
    engine.Build(std::vector<float>(9, 1.0f), inGate);
    // Three hits once more. Had the earlier count survived, the target of four would already be
    // reached.
    EXPECT_FALSE(engine.CheckTerminationCount());
    CZarvoLibraryContext::Instance().Reset();
}

TEST(LegacyAssayEngineTest, FlowFollowsTheRunDriver)
{
    CZarvoLibraryContext::Instance().Reset();
    CTestEngine engine;
    // With no driver bound there is no flow: rate and duration are 0 and nothing fails.
    EXPECT_EQ(engine.CalculateFlowRate(), 0.0f);
    EXPECT_EQ(engine.CalculateFlowDuration(), 0);
    CTestInstrument instrument;
    engine.Bind(&instrument);
    instrument.runDriver.Initialize();
    engine.SetCapillaryRunSpeed(2);
    // The rate comes from the run driver's state and the stored speed; speed 2 gives 0.199 here.
    EXPECT_FLOAT_EQ(engine.CalculateFlowRate(), 0.199f);
    engine.Build({1});
    // 57,721 readings. Every 19,240 count as 1000, and the one left over is dropped by the
    // rounding down, so the duration is exactly 3000. The volume is then 3000 * 0.199 / 1000 =
    // 0.597.
    engine.GetActiveEventRepository()->SetNumReadingsProcessed(19240 * 3 + 1);
    EXPECT_EQ(engine.CalculateFlowDuration(), 3000);
    EXPECT_FLOAT_EQ(engine.CalculateFlowVolume(), 3000 * 0.199f / 1000);
    CZarvoLibraryContext::Instance().Reset();
}

TEST(LegacyAssayEngineTest, CompensationKeywordsNumberTheChannelsFromTheEndAndReadBack)
{
    // A channel's number in the keyword is channels - 1 - index: of four channels, index 0 is PM3
    // and index 2 is PM1, so element (0, 1) = 0.01 is written as PM3PM2. The last channel would be
    // number 0 and is left out, as is the diagonal. Two channels thus leave a single one and no
    // pair at all.
    const struct
    {
        int channels;
        const char* keywords;
    } cases[] = {
        {4, "ZRV$CompensationPM3PM2=0.0100 ZRV$CompensationPM3PM1=0.0200 ZRV$CompensationPM2PM3=0.1000 "
            "ZRV$CompensationPM2PM1=0.1200 ZRV$CompensationPM1PM3=0.2000 ZRV$CompensationPM1PM2=0.2100 "},
        {3, "ZRV$CompensationPM2PM1=0.0100 ZRV$CompensationPM1PM2=0.1000 "},
        {2, ""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases)
    {
        CZarvoLibraryContext::Instance().Reset();
        const QString path = dir.filePath(QString("c%1.fcs").arg(c.channels));
        {
            CTestEngine engine;
            engine.Detect(c.channels);
            ZarvoLegacy::CZarvoFCSFile file;
            ASSERT_EQ(file.Open(path, 1), 0);
            ZarvoLegacyDataset::Begin(file, 0, true, "c", "sys");
            file.seek(0);
            EXPECT_EQ(engine.WriteCompensationMatrixFCS(&file), 0);
            file.close();
        }
        ZarvoLegacy::CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, 0), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        std::vector<std::pair<std::string, std::string>> pairs;
        file.GetKeywords(pairs);
        // Joining the pairs in file order lets one comparison check the order, the four decimals
        // and that no further compensation keyword was written.
        std::string written;
        for (const auto& [keyword, value] : pairs)
            if (keyword.rfind("ZRV$Compensation", 0) == 0)
                written += keyword + "=" + value + " ";
        EXPECT_EQ(written, c.keywords) << c.channels;

        // Read into a fresh matrix: the off-diagonal elements come back, the diagonal stays.
        CTestEngine reader;
        reader.Detect(c.channels);
        ZarvoLegacy::CZarvoEventDetection& detection = *reader.GetEventDetectionEngine();
        // No written value is negative, so an element that is still -1 after the reading was not
        // touched.
        for (int i = 0; i < c.channels; ++i)
            for (int j = 0; j < c.channels; ++j)
                detection.SetColorCorrectionMatrixElement(i, j, -1.0f);
        reader.ReadCompensationMatrixFCS(&file);
        // Only pairs of different channels below the last one come back: six elements of the upper
        // left 3 by 3 block for four channels, two for three channels, none for two.
        for (int i = 0; i < c.channels; ++i)
            for (int j = 0; j < c.channels; ++j)
                EXPECT_FLOAT_EQ(detection.GetColorCorrectionMatrixElement(i, j),
                                i != j && i < c.channels - 1 && j < c.channels - 1 ? float(10 * i + j) / 100.0f
                                                                                   : -1.0f)
                    << c.channels << ": " << i << "," << j;
    }
    CZarvoLibraryContext::Instance().Reset();
}

TEST(LegacyAssayEngineTest, CompensationKeywordsReportAFailedWriteAndLeaveUnreadableValues)
{
    CZarvoLibraryContext::Instance().Reset();
    CTestEngine engine;
    // Without a detection there is nothing to write, and nothing fails.
    EXPECT_EQ(engine.WriteCompensationMatrixFCS(nullptr), 0);
    engine.ReadCompensationMatrixFCS(nullptr);
    engine.Detect(4);
    // A null file is accepted with a detection present too, and the matrix keeps its values, which
    // the end of this test relies on.
    engine.ReadCompensationMatrixFCS(nullptr);

    // The disk refuses a write: reported, not taken for success.
    QTemporaryDir dir;
    {
        ZarvoLegacy::CZarvoFCSFile file;
        ASSERT_EQ(file.Open(dir.filePath("refused.fcs"), 1), 0);
        ZarvoLegacyDataset::Begin(file, 0, true, "r", "sys");
        file.seek(0);
        int writes = 0;
        // The hook answers 0 bytes for the first write and the full count for everything after it.
        // The counter moves on write steps only, because && stops before it on the others. One
        // lost write must be enough for the result 1, even if the later ones succeed.
        CZarvoFile::SetFaultHook([&writes](ZarvoFileStep step, const QString&, qint64 bytes)
                                 { return step == ZarvoFileStep::Write && writes++ == 0 ? 0 : bytes; });
        EXPECT_EQ(engine.WriteCompensationMatrixFCS(&file), 1);
        // The hook is set on the class, not on this file, and refers to the local counter. It has
        // to be removed before the counter goes out of scope and before the next file is written.
        CZarvoFile::SetFaultHook(nullptr);
        EXPECT_GT(writes, 0);
    }

    // A value that is no number leaves its element; a present one is taken.
    const QString path = dir.filePath("text.fcs");
    {
        ZarvoLegacy::CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, 1), 0);
        ZarvoLegacyDataset::Begin(file, 0, true, "t", "sys");
        file.seek(0);
        // This helper answers 1 for success, the reverse of WriteCompensationMatrixFCS, where 0 is
        // success.
        ASSERT_EQ(ZarvoLegacy::CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "ZRV$CompensationPM3PM2", "abc"), 1);
        ASSERT_EQ(ZarvoLegacy::CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "ZRV$CompensationPM1PM2", "-0.5"), 1);
        file.close();
    }
    ZarvoLegacy::CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, 0), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    engine.ReadCompensationMatrixFCS(&file);
    ZarvoLegacy::CZarvoEventDetection& detection = *engine.GetEventDetectionEngine();
    // The engine still holds the values from Detect. PM3PM2 is element (0, 1): its text is no
    // number, so 0.01 stays. PM1PM2 is (2, 1) and becomes -0.5, which shows that negative values
    // are accepted. Element (1, 0) has no keyword in the file and keeps 0.10.
    EXPECT_FLOAT_EQ(detection.GetColorCorrectionMatrixElement(0, 1), 0.01f);
    EXPECT_FLOAT_EQ(detection.GetColorCorrectionMatrixElement(2, 1), -0.5f);
    EXPECT_FLOAT_EQ(detection.GetColorCorrectionMatrixElement(1, 0), 0.10f);
    CZarvoLibraryContext::Instance().Reset();
}

TEST(LegacyAssayEngineTest, TheUserIsNamedFromTheUserDatabase)
{
    std::string login, fullName;
    EXPECT_EQ(ZarvoLegacy::CZarvoAssayEngine::GetCurrentUserInfo(login, fullName), 0);
    EXPECT_FALSE(login.empty());
    EXPECT_FALSE(fullName.empty());
    // On Unix the full name field of a user entry can carry further details after commas; the name
    // has to end before them.
    EXPECT_EQ(fullName.find(','), std::string::npos);
}
} // namespace

namespace
{
// Log lines carry the time, so the clock is set by hand to make them exact. The source is taken
// away in TearDown, while the clock member still exists.
class LegacyEngineLogTest : public ::testing::Test
{
protected:
    void SetUp() override { ZarvoClock::SetSource(&m_clock); }
    void TearDown() override { ZarvoClock::SetSource(nullptr); }

    CZarvoManualClock m_clock{1000, 1700000000}; // 14-Nov-2023 22:13:20 UTC
    CTestEngine m_engine;
};

TEST_F(LegacyEngineLogTest, EntriesAreLinesOfTimeTypeAndText)
{
    // Before the log exists an entry is kept (an adjustment's ERROR before the session), counted, and written
    // first into the log when it is made.
    EXPECT_EQ(m_engine.AddLogEntry(2, "Before"), 0);
    EXPECT_EQ(m_engine.GetNumLogEntries(), 1);
    ASSERT_EQ(m_engine.ResetLogFile(), 0);
    const std::string path = m_engine.GetLogFileName();
    EXPECT_NE(path.find("/FCSTemp_"), std::string::npos);
    EXPECT_EQ(path.substr(path.size() - 4), ".log");
    // A STATUS entry alone does not count as a work list error; after the warning and the error
    // below the answer is true.
    EXPECT_FALSE(m_engine.IsWorkListErrorLogAvailable());
    m_engine.AddLogEntry(1, "Sample loaded");
    // Moves the wall time on by 61 seconds as well, from 22:13:20 to 22:14:21.
    m_clock.Advance(61000);
    // A leading line break is put before the time stamp, so it makes a blank line above the entry
    // and does not split it.
    m_engine.AddLogEntry(4, "\nPressure low");
    m_engine.AddLogEntry(8, "Clog");
    EXPECT_TRUE(m_engine.IsWorkListErrorLogAvailable());
    // No type beside the four: refused, nothing written or counted.
    for (const int unknown : {0, 3, 99, -1})
        EXPECT_EQ(m_engine.AddLogEntry(unknown, "no type"), 1) << unknown;

    std::string all;
    // 15 is all four bits, so every entry comes back, in the order it was logged.
    m_engine.GetAllLogEntries(15, all);
    EXPECT_EQ(all, "14-Nov-2023 22:13:20  STATUS : Before \r\n"
                   "14-Nov-2023 22:13:20  ACTION : Sample loaded \r\n"
                   "\n14-Nov-2023 22:14:21  WARNING : Pressure low \r\n"
                   "14-Nov-2023 22:14:21  ERROR : Clog \r\n");
    std::string severe;
    // 8 | 4 picks the errors and warnings. They keep the order of the log, not that of their
    // severity.
    m_engine.GetAllLogEntries(8 | 4, severe);
    EXPECT_EQ(severe,
              "\n14-Nov-2023 22:14:21  WARNING : Pressure low \r\n14-Nov-2023 22:14:21  ERROR : Clog \r\n");

    struct Case
    {
        int index;
        int result;
        int type;
    };
    // The blank line above the warning is no entry of its own, so index 2 is the warning and index
    // 3 the error. Index 4 is past the end: the result is 1 and the type is left alone, as the -5
    // shows.
    for (const Case& c : {Case{0, 0, 2}, Case{1, 0, 1}, Case{2, 0, 4}, Case{3, 0, 8}, Case{4, 1, -5}})
    {
        int type = -5;
        std::string line;
        EXPECT_EQ(m_engine.GetLogEntry(c.index, type, line), c.result) << c.index;
        EXPECT_EQ(type, c.type) << c.index;
    }
    EXPECT_EQ(m_engine.GetNumLogEntries(), 4);
    EXPECT_EQ(m_engine.GetNumLogEntriesBySeverity(2), 1);
    EXPECT_EQ(m_engine.GetNumLogEntriesBySeverity(4), 1);
    // The type is compared as a whole and not as a mask: 3 would cover the ACTION and the STATUS
    // entry, yet it counts none.
    EXPECT_EQ(m_engine.GetNumLogEntriesBySeverity(3), 0);

    QTemporaryDir dir;
    const std::string exported = dir.filePath("log.txt").toStdString();
    EXPECT_EQ(m_engine.ExportLog(exported), 0);
    QFile file(QString::fromStdString(exported));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The export differs from the text in memory in one place: the single line feed before the
    // warning is written as a full \r\n.
    EXPECT_EQ(file.readAll().toStdString(), "14-Nov-2023 22:13:20  STATUS : Before \r\n"
                                            "14-Nov-2023 22:13:20  ACTION : Sample loaded \r\n"
                                            "\r\n14-Nov-2023 22:14:21  WARNING : Pressure low \r\n"
                                            "14-Nov-2023 22:14:21  ERROR : Clog \r\n");
    EXPECT_EQ(m_engine.ExportLog(dir.filePath("no/such/folder/log.txt").toStdString()), 1);
    // A full disk fails at the flush, not at the buffered write: still a failure.
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
    {
        EXPECT_EQ(m_engine.ExportLog("/dev/full"), 1);
    }
    // An export that fails part-way (files may grow to 16 bytes only, for root too) leaves the earlier log
    // of that name as it was, and no half-written copy beside it.
    {
        QFile earlier(QString::fromStdString(exported));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("the earlier log\n");
        earlier.close();
        int result = 0;
        {
            const TFileSizeLimit small(16);
            ASSERT_TRUE(small.isSet());
            // The result is kept and judged only after the block, when the limit has been lifted
            // again, since it holds for other files the process writes too.
            result = m_engine.ExportLog(exported);
        }
        EXPECT_EQ(result, 1);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("the earlier log\n"));
        // The folder is listed in full, so a leftover under any other name would be noticed as
        // well.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("log.txt")});
    }

    EXPECT_EQ(m_engine.ResetLogFile(), 0);
    EXPECT_EQ(m_engine.GetNumLogEntries(), 0);
    int type = 0;
    std::string line;
    EXPECT_EQ(m_engine.GetLogEntry(0, type, line), 1); // a log without any line
    EXPECT_EQ(m_engine.Shutdown(), 0);
    // The path was taken from the first log, before the second reset; by now that temporary file
    // must have been removed.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}
} // namespace

namespace
{
// An engine with the ten legacy parameters and detection, bound to the playback driver.
class CAcquiringEngine : public CTestEngine
{
public:
    // Does by hand the part of Initialize that an acquisition needs. The repository comes first,
    // with its parameters, because detection and gating are both attached to it.
    explicit CAcquiringEngine(CTestInstrument* instrument)
    {
        m_pInstrumentDriver = instrument;
        m_pDefaultEventRepository = new CZarvoEventRepository;
        m_pDefaultEventRepository->Create(kLegacyParameterCount);
        for (int n = 0; n < kLegacyParameterCount; ++n)
            m_pDefaultEventRepository->SetParameterName(n, kLegacyParameters[n].name,
                                                        kLegacyParameters[n].shortName);
        SetActiveEventRepository(m_pDefaultEventRepository);
        m_pEventDetection = new ZarvoLegacy::CZarvoEventDetection;
        m_pEventDetection->Initialize(m_pDefaultEventRepository, 4, 4, 5000, 12, GetDetectionListener());
        m_pEventDetection->SetMasterChannel(3);
        m_pEventDetection->SetBaselineValue(3, 100);
        // A pulse is found on channel 3 alone. The recording rests at 100, the baseline, and rises
        // to 1000, which is 900 above it and well over the threshold of 50, while the resting
        // level is 0 above it.
        m_pEventDetection->SetMasterThreshold(50);
        m_pRegionGatingEngine = new CZarvoRegionGatingEngine;
        m_pRegionGatingEngine->SetEventRepository(m_pDefaultEventRepository);
        // Shutdown takes the engine off this list again, which the test checks at the end.
        CZarvoLegacyEngineList::Instance().Add(this);
        // The driver restarts the count through the first hook, drives the engine's tick through
        // the second and reports errors through the third, which become log entries of type 8. Two
        // of them hold this engine, so they must not run after it is gone.
        instrument->runDriver.SetEngineHooks({[this] { ResetTerminationProgress(); },
                                              [] { DataAcqTimerProc(); },
                                              [this](const std::string& text) { AddLogEntry(8, text); }});
    }
};

struct CEndListener : CZarvoCellularEventListener
{
    int OnBeginUpdateCellularEvents(int first, int last) override
    {
        // Both ends belong to the range: 0 to 95 are 96 events.
        events += last - first + 1;
        return 0;
    }
    int OnTerminationCountReached() override
    {
        ++reached;
        return 0;
    }
    int events = 0;
    int reached = 0;
};

TEST(LegacyAcquisitionTest, APlayedRecordingIsDetectedUntilTheTerminationCount)
{
    CZarvoLibraryContext::Instance().Reset();
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    CZarvoTimerService::InstrumentMs();
    // The playback takes its buffers from this pool and stops with an error when none is free, so
    // the pool has to exist before detection starts.
    ASSERT_EQ(InitProcessBuffer(), 0);
    // A recording of one block: a 10-frame pulse every 100 frames, 96 of them in the block's 9,620 frames.
    QTemporaryDir dir;
    const QString name = dir.filePath("pulses.raw");
    {
        std::vector<short> samples;
        // Four channels share the block, so 9,620 frames fill it. The pulse lies at frames 50 to
        // 59 of each hundred; the last 20 frames end before that point, so no pulse is cut off and
        // 96 is exact.
        for (int frame = 0; frame < CZarvoDetachedPlayback::kBlockSamples / 4; ++frame)
            for (int c = 0; c < 4; ++c)
                samples.push_back(short(c == 3 && frame % 100 >= 50 && frame % 100 < 60 ? 1000 : 100));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The samples are written as raw 16-bit values, two bytes each, channel after channel
        // within a frame. The file closes at the end of this block, so all of it is on disk before
        // the driver opens it.
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    }
    {
        CTestInstrument instrument;
        // After the driver: its construction empties the shared file name.
        CZarvoRunDriverDetached::SetPlaybackFileName(name.toStdString());
        CAcquiringEngine engine(&instrument);
        CEndListener listener;
        engine.RegisterCellularEventListener(&listener);
        // One pass of the block gives 96 events and two give 192, so the target of 150 is met in
        // the middle of the second.
        engine.SetTerminationCount(150, nullptr);
        instrument.runDriver.Initialize();
        instrument.runDriver.EnableEventDetection(engine.GetEventDetectionEngine());
        // More ticks than two blocks need. The surplus ones show that nothing is added and nobody
        // is told again once the target has been reached.
        for (int tick = 0; tick < 20; ++tick)
        {
            clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
        }
        EXPECT_EQ(engine.GetEventCount(nullptr), 150);
        EXPECT_EQ(listener.reached, 1);
        // The listener hears of all 192 events, while the repository is cut to 150: the events
        // past the target were reported before they were dropped.
        EXPECT_EQ(listener.events, 96 * 2);
        int status = 0;
        instrument.runDriver.GetStatus(status);
        EXPECT_EQ(status & 0x20, 0);
        EXPECT_FALSE(instrument.runDriver.IsEngineTickRunning());
        // The shutdown comes while the instrument is still alive, as the engine is bound to it.
        EXPECT_EQ(engine.Shutdown(), 0);
        EXPECT_TRUE(CZarvoLegacyEngineList::Instance().Engines().empty());
    }
    CZarvoLibraryContext::Instance().Reset();
    CZarvoTimerService::InstrumentMs();
    // The clock is local to this test, so it must be removed as the source before it goes out of
    // scope.
    ZarvoClock::SetSource(nullptr);
}
} // namespace

namespace
{
// An engine whose three Prepare hooks answer as told.
class CPreparedEngine : public CTestEngine
{
public:
    int PrepareRegions() override { return regions; }
    int PrepareGates() override { return gates; }
    int PrepareProtocols() override { return protocols; }
    // All zero means success, so a test has to set only the hook it wants to fail.
    int regions = 0, gates = 0, protocols = 0;
};

class LegacyEngineInitializeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    CZarvoManualClock m_clock;
};

TEST_F(LegacyEngineInitializeTest, BuildsTheEnginesPartsAndOnlyAFailedProtocolSetUpFailsIt)
{
    struct Case
    {
        int regions, gates, protocols;
        int result;
        int errors;
    };
    // A failed region or gate set-up costs one ERROR entry but Initialize still answers 0. A
    // failed protocol set-up makes it answer 1 and logs no error itself.
    for (const Case& c : {Case{0, 0, 0, 0, 0}, Case{1, 0, 0, 0, 1}, Case{0, 2, 0, 0, 1}, Case{0, 0, 1, 1, 0}})
    {
        // Each hook has its own decimal digit, so a trace of 20 means that the gates answered 2.
        SCOPED_TRACE(c.regions * 100 + c.gates * 10 + c.protocols);
        CTestInstrument instrument;
        // This value and the two flags below are set to something other than what Initialize
        // leaves behind. Otherwise the checks for 3 and false would pass without Initialize having
        // done anything.
        instrument.runDriver.SetPMTstoUse(0x3f);
        CPreparedEngine engine;
        engine.regions = c.regions;
        engine.gates = c.gates;
        engine.protocols = c.protocols;
        engine.SetAutomationMode(true);
        engine.SetPM3InUse(true);
        ASSERT_EQ(engine.ResetLogFile(), 0);
        EXPECT_EQ(engine.Initialize(&instrument), c.result);
        EXPECT_EQ(engine.GetNumLogEntriesBySeverity(8), c.errors);
        EXPECT_FALSE(engine.GetAutomationMode());
        EXPECT_FALSE(engine.GetPM3InUse());
        EXPECT_EQ(instrument.runDriver.GetPMTstoUse(), 3);
        const auto& engines = CZarvoLegacyEngineList::Instance().Engines();
        const bool listed = std::find(engines.begin(), engines.end(), &engine) != engines.end();
        if (c.result == 0)
        {
            EXPECT_TRUE(listed);
            ASSERT_NE(engine.GetActiveEventRepository(), nullptr);
            EXPECT_EQ(engine.GetActiveEventRepository()->GetNumParams(), 10);
            ASSERT_NE(engine.GetEventDetectionEngine(), nullptr);
            EXPECT_EQ(engine.GetEventDetectionEngine()->GetBitsPerSample(), 12);
            EXPECT_NE(engine.GetProtocolEngine(), nullptr);
            ASSERT_NE(engine.GetPersistenceEngine(), nullptr);
            // The persistence engine points back to its owner, so it has to go before the engine
            // does.
            EXPECT_EQ(engine.GetPersistenceEngine()->GetAssayEngine(), &engine);
            EXPECT_NE(engine.GetRegionGatingEngine(), nullptr);
        }
        else
        {
            // Shut down on the way out: nothing is left.
            EXPECT_FALSE(listed);
            EXPECT_EQ(engine.GetActiveEventRepository(), nullptr);
            EXPECT_EQ(engine.GetEventDetectionEngine(), nullptr);
            EXPECT_EQ(engine.GetProtocolEngine(), nullptr);
            EXPECT_EQ(engine.GetPersistenceEngine(), nullptr);
        }
        // Shutdown may be repeated, also after an Initialize that failed and has already cleaned
        // up. The empty list is also what the next case starts from.
        EXPECT_EQ(engine.Shutdown(), 0);
        EXPECT_EQ(engine.Shutdown(), 0);
        EXPECT_TRUE(CZarvoLegacyEngineList::Instance().Engines().empty());
    }
}

TEST_F(LegacyEngineInitializeTest, TheAcquisitionTimerRunsAtTheUpdateIntervalUntilShutdown)
{
    CTestInstrument instrument;
    CPreparedEngine engine;
    EXPECT_EQ(engine.Initialize(&instrument), 0);
    EXPECT_EQ(engine.GetAcquisitionTimer(), 0u); // interval 0: no timer
    // An engine that was shut down can be initialised again with the same instrument; the new
    // interval takes effect only then.
    engine.Shutdown();
    engine.SetCellularEventUpdateInterval(250);
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    // Kept in a local so that the same timer can still be asked about after the shutdown.
    const unsigned timer = engine.GetAcquisitionTimer();
    EXPECT_TRUE(CZarvoTimerService::ForThisThread().IsRunning(timer));
    CCountingListener listener;
    engine.RegisterCellularEventListener(&listener);
    // The request only marks the range as pending. Moving the clock by one interval makes the
    // timer due, but it fires only when Service is called, and that tick brings the report.
    engine.PerformCellularEventUpdate(0, 4);
    m_clock.Advance(250);
    CZarvoTimerService::ForThisThread().Service();
    EXPECT_EQ(listener.ranges, (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(engine.Shutdown(), 0);
    EXPECT_FALSE(CZarvoTimerService::ForThisThread().IsRunning(timer));
}
} // namespace

namespace
{
// A protocol that refuses to abort while told to.
class CStubbornProtocol : public CZarvoProtocol
{
public:
    int GetProtocolName(std::string& name) const override
    {
        name = "Stubborn";
        return 0;
    }
    int GetProtocolVersion(std::string& version) const override
    {
        version = "1";
        return 0;
    }
    int Create(ZarvoLegacy::CZarvoAssayEngine*) override { return 0; }
    // While refusing it answers 7; after that the base class decides.
    int OnAbort() override { return refuse ? 7 : CZarvoProtocol::OnAbort(); }
    bool refuse = true;
};

class CProtocolEngineOwner : public CPreparedEngine
{
public:
    // Puts the protocol straight into the engine's list, which is where FindProtocol looks for it
    // by name.
    CStubbornProtocol* Add()
    {
        auto* protocol = new CStubbornProtocol;
        m_Protocols.push_back(protocol);
        return protocol;
    }
};

TEST_F(LegacyEngineInitializeTest, AProtocolThatWillNotAbortStopsShutdownUntilItDoes)
{
    CTestInstrument instrument;
    CProtocolEngineOwner engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    CStubbornProtocol* protocol = engine.Add();
    CZarvoProtocol* found = nullptr;
    engine.FindProtocol("Stubborn", found);
    EXPECT_EQ(found, protocol);
    // The protocol has to be running, as otherwise the shutdown has nothing to abort.
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(protocol, 0), 0);
    // Any refusal comes out as 1, not as the protocol's own 7. Shutdown stops at that point: the
    // persistence engine is already gone, while the protocol engine and all that follows it are
    // kept so that a second call can carry on from there.
    EXPECT_EQ(engine.Shutdown(), 1);
    EXPECT_NE(engine.GetProtocolEngine(), nullptr);
    EXPECT_NE(engine.GetActiveEventRepository(), nullptr); // what comes after the protocol engine stays
    EXPECT_EQ(engine.GetPersistenceEngine(), nullptr);
    // The protocol is still used here, so the failed shutdown must not have deleted it.
    protocol->refuse = false;
    EXPECT_EQ(engine.Shutdown(), 0);
    EXPECT_EQ(engine.GetProtocolEngine(), nullptr);
    EXPECT_EQ(engine.GetActiveEventRepository(), nullptr);
}
} // namespace

namespace
{
TEST_F(LegacyEngineInitializeTest, APlaybackStoppedForWantOfBuffersIsAnErrorInEveryEnginesLog)
{
    ASSERT_EQ(InitProcessBuffer(), 0);
    CTestInstrument first, second;
    CPreparedEngine engine, other;
    for (auto [e, i] : {std::pair<CPreparedEngine*, CTestInstrument*>{&engine, &first}, {&other, &second}})
    {
        ASSERT_EQ(e->ResetLogFile(), 0);
        ASSERT_EQ(e->Initialize(i), 0);
    }
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    std::vector<CAcqBuffer*> held;
    // GetFreeBuffer answers null once the pool is empty, which ends the loop. Holding every buffer
    // forces the shortage before the playback asks for its first.
    while (CAcqBuffer* buffer = pool->GetFreeBuffer())
        held.push_back(buffer);
    first.Initialize();
    // Only the first instrument plays, yet both engines must log the failure.
    first.runDriver.EnableEventDetection(engine.GetEventDetectionEngine());
    m_clock.Advance(500);
    CZarvoTimerService::ForThisThread().Service();
    for (CPreparedEngine* e : {&engine, &other})
    {
        std::string errors;
        e->GetAllLogEntries(8, errors);
        // Searched for and not compared as a whole, because the time stands in front of it and
        // other errors may be in the same log.
        EXPECT_NE(errors.find("ERROR : No Free buffers available in the ACQ Manager after 1 Calls."),
                  std::string::npos);
    }
    // The buffers go back to the pool before TearDown resets the context it was taken from.
    for (CAcqBuffer* buffer : held)
        pool->ReleaseBuffer(buffer, 0);
    first.runDriver.Abort();
}
} // namespace
