// The legacy DNA-content engine: its regions and gates, the 70-column result row by the gates' states, the
// cursor and marker columns, the header of an empty file, the step file, and its single-tube step machines
// (the pump reset of the first and every twentieth sampling run, the fast prime, the abort that stops the
// fluidics, the time-out warning) on the manual clock.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"
#include "RecordingPlateDrivers.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelProtocols.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::Fields;

namespace
{
// The run driver's flow rates and moves as the step machines send them; moves keep their bit until the
// test clears it.
class CRecordingRunDriver : public CZarvoRunDriverDetached
{
public:
    int word = kIdle;
    float position = 500.0f;
    std::vector<std::string> trace;
    int GetStatus(int& w) override
    {
        w = word;
        return 0;
    }
    int SetFlowRate(int rate) override
    {
        trace.push_back("rate " + std::to_string(rate));
        return 0;
    }
    int StartWaste() override { return Move("waste", kWaste); }
    int StartCapillaryRun() override { return Move("capillary", kCapillaryRun); }
    int StartReset() override { return Move("reset", kReset); }
    int EnableEventDetection(ZarvoLegacy::CZarvoEventDetection*) override
    {
        trace.push_back("detection on");
        word |= kDetection;
        return 0;
    }
    int DisableEventDetection() override
    {
        word &= ~kDetection;
        return 0;
    }
    int EnableRawDataCollection() override { return 0; }
    int DisableRawDataCollection() override { return 0; }
    // Bytes each read delivers (at most the room given), and the room each read was given.
    int rawPerRead = 0;
    std::vector<int> rawRooms;
    int GetRawData(void*, int size, int& bytes) override
    {
        rawRooms.push_back(size);
        bytes = std::min(size, rawPerRead);
        return 0;
    }
    int GetMotorPosition(float& p) override
    {
        p = position;
        return 0;
    }
    int Abort() override
    {
        trace.push_back("abort");
        word = kIdle;
        return 0;
    }

private:
    int Move(const std::string& name, int bit)
    {
        trace.push_back(name);
        word = bit | (word & kDetection);
        return 0;
    }
};

class CRecordingInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CRecordingRunDriver run;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
};

// The engine's log by type, as the host would read it.
class CLoggingEngine : public CZarvoOrbanelAssayEngine
{
public:
    std::vector<std::pair<int, std::string>> log;
    int AddLogEntry(int type, const std::string& text) override
    {
        log.emplace_back(type, text);
        return CZarvoOrbanelAssayEngine::AddLogEntry(type, text);
    }
    bool Logged(int type, const std::string& text) const
    {
        for (const auto& entry : log)
            if (entry.first == type && entry.second == text)
                return true;
        return false;
    }
};

class LegacyOrbanelEngineTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoManualClock m_clock{1000, 1700000000};
    CRecordingInstrument instrument;
    CLoggingEngine engine;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        QCoreApplication::setApplicationVersion("3.0.0.0");
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        ZarvoLegacyTest::MarkAdjusted(engine);
    }
    void TearDown() override
    {
        engine.Shutdown();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    CZarvoGate* Gate(const char* name)
    {
        CZarvoGate* gate = nullptr;
        engine.FindGate(name, gate);
        return gate;
    }
    // Nine events inside the events of interest (FSCLogMax 2.5), two outside (1.0), on the PM2 peaks given;
    // the rectangle spans x 2 to 3 and y 0 to 4000, the markers 100-200, 300-400, 500-600 and 700-800.
    void Fill()
    {
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        CZarvoRegion* region = nullptr;
        gating->GetRegion(0, region);
        ASSERT_EQ(dynamic_cast<CZarvoRectRegion*>(region)->SetRect(2.0f, 4000.0f, 3.0f, 0.0f), 0);
        for (int m = 0; m < 4; ++m)
        {
            gating->GetRegion(m + 1, region);
            auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region);
            ASSERT_TRUE(marker);
            marker->SetLowerBound(100.0f + 200.0f * float(m));
            marker->SetUpperBound(200.0f + 200.0f * float(m));
        }
        CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        const struct
        {
            float pm2, fscLog;
        } events[] = {{150, 2.5f}, {160, 2.5f}, {340, 2.5f}, {350, 2.5f}, {550, 2.5f}, {560, 2.5f},
                      {750, 2.5f}, {760, 2.5f}, {50, 2.5f},  {170, 1.0f}, {360, 1.0f}};
        for (const auto& e : events)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            event->SetParamValue(4, e.pm2);
            event->SetParamValue(7, e.fscLog);
        }
        repository.SetTimeStamp(1700000000);
        gating->EvaluateAllRegions();
        gating->EvaluateAllGates();
    }
    // The file's lines without their CR LF; every line must end so.
    std::vector<std::string> Write(const QString& name)
    {
        CZarvoCSVFile* csv = nullptr;
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_EQ(engine.GetPersistenceEngine()->OpenCSVFile(path, QFile::exists(dir.filePath(name)) ? 2 : 1, csv), 0);
        EXPECT_EQ(engine.GetPersistenceEngine()->AppendCSVDataset(csv), 0);
        engine.GetPersistenceEngine()->CloseCSVFile(csv);
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string text = file.readAll().toStdString();
        std::vector<std::string> lines;
        size_t at = 0;
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(at, text.size()) << "a line without CR LF";
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
        return lines;
    }
    std::vector<std::string> Row(const QString& name)
    {
        const std::vector<std::string> lines = Write(name);
        return lines.empty() ? std::vector<std::string>() : Fields(lines.back());
    }
};
} // namespace

TEST_F(LegacyOrbanelEngineTest, NamesRegionsGatesAndProtocols)
{
    std::string name, ext;
    engine.GetName(name);
    engine.GetExtName(ext);
    EXPECT_EQ(name + "/" + ext, "Orbanel/ORB");
    // Forward scatter triggers, as the data sets' "$TR" says, above the noise.
    ASSERT_TRUE(engine.GetEventDetectionEngine());
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterChannel(), kFscChannel);
    EXPECT_EQ(engine.GetEventDetectionEngine()->GetMasterThreshold(), 50);
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    ASSERT_EQ(gating->GetNumRegions(), 5);
    ASSERT_EQ(gating->GetNumGates(), 9);
    CZarvoRegion* region = nullptr;
    gating->GetRegion(0, region);
    std::string x, y;
    dynamic_cast<CZarvoRectRegion*>(region)->GetParamNames(x, y);
    EXPECT_EQ(x + " " + y, "FSCLogMax PM2Max");
    gating->GetRegion(4, region);
    std::string marker;
    dynamic_cast<CZarvoHistogramMarker*>(region)->GetParamName(marker);
    EXPECT_EQ(region->Name() + " " + marker, "PM2 R5 PM2Max");
    CZarvoGate* gate = nullptr;
    gating->GetGate(7, gate);
    EXPECT_EQ(gate->Name(), "Marker 4");
    for (const char* protocol : {"Adjust Settings Protocol", "Sampling Protocol", "Quick Clean Protocol",
                                 "Pump Reset Protocol", "Back Flush Protocol"})
    {
        CZarvoProtocol* found = nullptr;
        engine.FindProtocol(protocol, found);
        EXPECT_TRUE(found) << protocol;
    }
    std::string termination = "x";
    engine.GetTerminationCountGateName(termination, true);
    EXPECT_EQ(termination, "Events of Interest");
    Gate("Events of Interest")->SetState(0);
    engine.GetTerminationCountGateName(termination, true);
    EXPECT_EQ(termination, "");
}

TEST_F(LegacyOrbanelEngineTest, AnEmptyFileGetsTheHeaderAndAFullOneOnlyTheRow)
{
    Fill();
    const std::vector<std::string> first = Write(QStringLiteral("r.csv"));
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], "Instrument Serial Number - N/A");
    EXPECT_EQ(first[1], "Software Name - Orbanel");
    EXPECT_EQ(first[2], "Version Number - 3.0.0.0");
    EXPECT_EQ(first[3], "");
    const std::vector<std::string> columns = Fields(first[4]);
    ASSERT_EQ(columns.size(), 71u); // 70 and the empty field after the last comma
    EXPECT_EQ(columns[4], "PM2 M1 Gated Events Median");
    EXPECT_EQ(columns[6], "PM2 M1 Gated Events %CV");
    EXPECT_EQ(columns[44], "FSC p/ml");
    EXPECT_EQ(columns[45], "Total Volume (\xB5l)");
    EXPECT_EQ(columns[59], "Cells/\xB5L");
    EXPECT_EQ(columns[69], "User Full Name");
    EXPECT_NE(first[4].find(" PM2 M1 Gated Events Median , "), std::string::npos);
    EXPECT_EQ(Fields(first[5]).size(), 71u);
    const std::vector<std::string> second = Write(QStringLiteral("r.csv"));
    EXPECT_EQ(second.size(), 7u);

    // A worklist's name is the last column; the texts from outside are made safe.
    engine.SetWorklistFileName("=w,l.zwl");
    engine.SetSampleID("=1+1\r\nX,Y");
    const std::vector<std::string> named = Write(QStringLiteral("w.csv"));
    ASSERT_EQ(named.size(), 6u);
    EXPECT_EQ(Fields(named[4]).back(), "WorkList");
    const std::vector<std::string> row = Fields(named[5]);
    EXPECT_EQ(row.size(), 71u);
    EXPECT_EQ(row[1], "'=1+1X;Y");
    EXPECT_EQ(row.back(), "'=w;l.zwl");
}

// Each marker's gated columns follow its gate inside the events of interest when that gate is on, else its
// ungated gate; percentages go over the events of interest only while "Marker 1" and "Events of Interest"
// are both on.
TEST_F(LegacyOrbanelEngineTest, TheGatedColumnsFollowTheGatesStates)
{
    struct Case
    {
        const char* off; // gates switched off, "," separated
        std::vector<std::string> m1Gated, m2Gated, m1Total, cursors;
    };
    const std::vector<Case> cases = {
        {"", {"155.00", "155.00", "7.07", "4.56", "22.22"}, {"345.00", "345.00", "7.07", "2.05", "22.22"},
         {"160.00", "160.00", "10.00", "6.25", "27.27"}, {"100", "4000", "1000", "0"}},
        // The marker's ungated gate stands in, and every percentage is over all events.
        {"Marker 1", {"160.00", "160.00", "10.00", "6.25", "27.27"}, {"345.00", "345.00", "7.07", "2.05", "18.18"},
         {"160.00", "160.00", "10.00", "6.25", "27.27"}, {"100", "4000", "1000", "0"}},
        {"Events of Interest", {"155.00", "155.00", "7.07", "4.56", "18.18"},
         {"345.00", "345.00", "7.07", "2.05", "18.18"}, {"160.00", "160.00", "10.00", "6.25", "27.27"},
         {"-", "-", "-", "-"}},
        // Neither gate of marker 2 on: its gated, total and marker columns are dashes.
        {"Marker 2,Ungated Marker 2", {"155.00", "155.00", "7.07", "4.56", "22.22"}, {"-", "-", "-", "-", "-"},
         {"160.00", "160.00", "10.00", "6.25", "27.27"}, {"100", "4000", "1000", "0"}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.off);
        Fill();
        for (const QString& name : QString::fromLatin1(c.off).split(QLatin1Char(','), Qt::SkipEmptyParts))
            Gate(name.toLatin1().constData())->SetState(0);
        const std::vector<std::string> row = Row(QStringLiteral("g%1.csv").arg(n++));
        ASSERT_EQ(row.size(), 71u);
        EXPECT_EQ(row[2], "11");
        EXPECT_EQ(std::vector<std::string>(row.begin() + 3, row.begin() + 8), c.m1Gated);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 8, row.begin() + 13), c.m2Gated);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 23, row.begin() + 28), c.m1Total);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 47, row.begin() + 51), c.cursors);
        const bool marker2 = c.m2Gated[0] != "-";
        EXPECT_EQ(row[28], marker2 ? "350.00" : "-");
        EXPECT_EQ(row[53], marker2 ? "300.00" : "-");
        EXPECT_EQ(row[54], marker2 ? "400.00" : "-");
        // The events and, without readings, no volume: 0 per ml and per µL.
        EXPECT_EQ(row[43], "11");
        EXPECT_EQ(row[44], "0.00");
        EXPECT_EQ(row[45], "0.00");
        EXPECT_EQ(row[59], "0.0");
        for (int g = 0; g < 9; ++g)
        {
            CZarvoGate* gate = nullptr;
            engine.GetRegionGatingEngine()->GetGate(g, gate);
            gate->SetState(1);
        }
    }
}

// Cursor positions round up only above one half; x is 10 to the power on a logarithmic parameter.
TEST_F(LegacyOrbanelEngineTest, TheCursorsRoundUpOnlyAboveAHalf)
{
    const struct
    {
        float value;
        int written;
    } cases[] = {{12.5f, 12}, {12.51f, 13}, {12.0f, 12}, {0.49f, 0}, {-0.5f, -1}, {-0.4f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CZarvoOrbanelAssayEngine::RoundCursor(c.value), c.written) << c.value;
    Fill();
    CZarvoRegion* region = nullptr;
    engine.GetRegionGatingEngine()->GetRegion(0, region);
    dynamic_cast<CZarvoRectRegion*>(region)->SetRect(2.0f, 12.51f, 3.0f, 12.5f);
    const std::vector<std::string> row = Row(QStringLiteral("c.csv"));
    ASSERT_EQ(row.size(), 71u);
    EXPECT_EQ(std::vector<std::string>(row.begin() + 47, row.begin() + 51),
              (std::vector<std::string>{"100", "13", "1000", "12"}));
}

// The acquired time is the readings over the raw-data rate, 0 at no rate rather than a division by zero.
TEST_F(LegacyOrbanelEngineTest, TheAcquiredTimeIsZeroWithoutARate)
{
    Fill();
    engine.GetActiveEventRepository()->SetNumReadingsProcessed(40000);
    instrument.run.SetRawDataRate(20000);
    const int rate = instrument.run.GetRawDataRate();
    ASSERT_GT(rate, 0);
    EXPECT_EQ(Row(QStringLiteral("t1.csv"))[46], std::to_string(40000 / rate) + ".00");
    // A run driver that reports no rate.
    struct CStopped : public CRecordingRunDriver
    {
        int GetRawDataRate() override { return 0; }
    };
    CStopped stopped;
    class CStoppedInstrument : public CZarvoInstrumentDriverDetached
    {
    public:
        CStopped* run = nullptr;
        CZarvoRunDriver* GetRunDriver() override { return run; }
    };
    CStoppedInstrument none;
    none.run = &stopped;
    CLoggingEngine other;
    ASSERT_EQ(other.Initialize(&none), 0);
    ZarvoLegacyTest::MarkAdjusted(other);
    other.GetActiveEventRepository()->SetNumReadingsProcessed(40000);
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(other.GetPersistenceEngine()->OpenCSVFile(dir.filePath("t2.csv").toStdString(), 1, csv), 0);
    ASSERT_EQ(other.GetPersistenceEngine()->AppendCSVDataset(csv), 0);
    other.GetPersistenceEngine()->CloseCSVFile(csv);
    other.Shutdown();
    QFile file(dir.filePath("t2.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(Fields(lines[5].trimmed().toStdString())[46], "0.00");
}

TEST_F(LegacyOrbanelEngineTest, TheStepFileGivesFourValuesOnlyWhenAllFourAreThere)
{
    const QString path = dir.filePath(QStringLiteral("OrbanelProtocol.ZRV"));
    const unsigned char bytes[20] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0, 0, 0, 0, 0, 0x80, 9, 9, 9, 9};
    struct Case
    {
        int size;
        bool readOnly;
        int result;
        int values[4];
    };
    const Case cases[] = {{-1, false, 1, {-1, -1, -1, -1}},
                          {12, false, 1, {-1, -1, -1, -1}},
                          {16, false, 0, {1, -2, 10000, INT32_MIN}},
                          {20, true, 0, {1, -2, 10000, INT32_MIN}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
        if (c.size >= 0)
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(bytes), c.size);
            file.close();
            if (c.readOnly)
                QFile::setPermissions(path, QFile::ReadOwner);
        }
        int values[4] = {7, 7, 7, 7};
        EXPECT_EQ(CZarvoOrbanelAssayEngine::ReadProtocolFile(dir.path().toStdString(), values), c.result);
        EXPECT_EQ(std::vector<int>(values, values + 4), std::vector<int>(c.values, c.values + 4));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

namespace
{
// The sampling protocol's next step, as its step machine holds it.
class CSamplingProbe : public CZarvoOrbanelSamplingProtocol
{
public:
    int Index() const { return m_nStepIndex; }
};

class CAdjustProbe : public CZarvoOrbanelAdjustSettingsProtocol
{
public:
    int Index() const { return m_nStepIndex; }
};
} // namespace

TEST_F(LegacyOrbanelEngineTest, TheSamplingRunResetsThePumpOnItsFirstAndEveryTwentiethRun)
{
    CSamplingProbe sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    std::vector<int> resets;
    for (int run = 1; run <= 61; ++run)
    {
        sampling.OnStart();
        m_clock.Advance(100);
        ASSERT_EQ(sampling.OnService(), 0);
        if (sampling.Index() == CZarvoProtocol::kChildStep)
            resets.push_back(run);
        sampling.ReinitializeProtocolState();
    }
    EXPECT_EQ(resets, (std::vector<int>{1, 20, 40, 60}));
    EXPECT_EQ(sampling.RunsStarted(), 61);
    EXPECT_TRUE(engine.Logged(2, "Sampling Protocol Started for Sample # 0"));
}

// A run that never reaches its count moves on after 600,000 ms with the warning; one whose count switches
// the detection off moves on at the next tick.
TEST_F(LegacyOrbanelEngineTest, TheAcquisitionEndsByItsCountOrTimesOutWithAWarning)
{
    for (const bool reached : {false, true})
    {
        SCOPED_TRACE(reached);
        CSamplingProbe sampling;
        ASSERT_EQ(sampling.Create(&engine), 0);
        sampling.OnStart();
        sampling.OnStart(); // the second run: no pump reset
        engine.log.clear();
        for (int i = 0; i < 400 && sampling.Index() != 6; ++i)
        {
            m_clock.Advance(100);
            ASSERT_EQ(sampling.OnService(), 0);
            instrument.run.word &= ~(CZarvoRunDriver::kCapillaryRun | CZarvoRunDriver::kWaste);
        }
        ASSERT_EQ(sampling.Index(), 6);
        ASSERT_TRUE(instrument.run.word & CZarvoRunDriver::kDetection);
        if (reached)
        {
            m_clock.Advance(40000);
            instrument.run.word &= ~CZarvoRunDriver::kDetection;
        }
        else
            m_clock.Advance(CZarvoOrbanelSamplingProtocol::kAcquireMs);
        ASSERT_EQ(sampling.OnService(), 0);
        EXPECT_EQ(sampling.GetStepNumber(), 6);
        EXPECT_EQ(engine.Logged(4, "The run timed out before enough events were acquired."), !reached);
    }
}

// The operator's next step ends the acquisition at once and is no time-out: no WARNING, the detection off.
TEST_F(LegacyOrbanelEngineTest, TheOperatorsNextStepEndsTheAcquisitionWithoutTheTimeOutWarning)
{
    CSamplingProbe sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.OnStart();
    sampling.OnStart(); // the second run: no pump reset
    engine.log.clear();
    for (int i = 0; i < 400 && sampling.Index() != 6; ++i)
    {
        m_clock.Advance(100);
        ASSERT_EQ(sampling.OnService(), 0);
        instrument.run.word &= ~(CZarvoRunDriver::kCapillaryRun | CZarvoRunDriver::kWaste);
    }
    ASSERT_TRUE(instrument.run.word & CZarvoRunDriver::kDetection);
    m_clock.Advance(1000);
    sampling.NextStep();
    ASSERT_EQ(sampling.OnService(), 0);
    EXPECT_EQ(sampling.GetStepNumber(), 6);
    EXPECT_FALSE(instrument.run.word & CZarvoRunDriver::kDetection);
    EXPECT_FALSE(engine.Logged(4, "The run timed out before enough events were acquired."));
}

// The first adjustment resets the pump after the prompt, a later one goes straight to the waste cycle; the
// fast prime runs the capillary at 5 for 3000 ms before the steady flow; an abort stops the fluidics.
TEST_F(LegacyOrbanelEngineTest, TheAdjustmentsFastPrimeAndPumpReset)
{
    CAdjustProbe adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    engine.SetCapillaryRunSpeed(7);
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        adjust.OnStart();
        m_clock.Advance(100);
        ASSERT_EQ(adjust.OnService(), 0);
        EXPECT_EQ(adjust.Index(), run == 0 ? CZarvoProtocol::kChildStep : 2);
        EXPECT_EQ(adjust.PumpResetPending(), run == 0);
        adjust.NextStep(); // the operator confirms the prompt
        m_clock.Advance(100);
        ASSERT_EQ(adjust.OnService(), 0);
        if (run == 0)
        {
            EXPECT_TRUE(adjust.GetChildProtocol());
            EXPECT_EQ(adjust.GetStepNumber(), adjust.GetChildProtocol()->GetStepNumber());
            adjust.NextStep();
            m_clock.Advance(100);
            ASSERT_EQ(adjust.OnService(), 0);
        }
        EXPECT_EQ(adjust.GetStepNumber(), 2);
        EXPECT_FALSE(adjust.GetChildProtocol());
        instrument.run.trace.clear();
        std::vector<std::pair<int, int64_t>> entered;
        for (int i = 0; i < 200 && adjust.GetStepNumber() < 6; ++i)
        {
            m_clock.Advance(100);
            ASSERT_EQ(adjust.OnService(), 0);
            if (entered.empty() || entered.back().first != adjust.GetStepNumber())
                entered.emplace_back(adjust.GetStepNumber(), CZarvoTimerService::InstrumentMs());
            instrument.run.word &= ~CZarvoRunDriver::kWaste;
        }
        auto at = [&](int step)
        {
            for (const auto& e : entered)
                if (e.first == step)
                    return e.second;
            return int64_t(-1);
        };
        ASSERT_GE(at(4), 0);
        EXPECT_GE(at(5) - at(4), 3000);
        EXPECT_LT(at(5) - at(4), 3200);
        const std::vector<std::string> expected = {"abort", "rate 5", "capillary", "rate 7", "capillary"};
        EXPECT_EQ(std::vector<std::string>(instrument.run.trace.begin(), instrument.run.trace.begin() + 5), expected);
        // Aborted during the steady flow: the capillary run stops.
        EXPECT_TRUE(instrument.run.word & CZarvoRunDriver::kCapillaryRun);
        adjust.OnAbort();
        EXPECT_EQ(instrument.run.word, CZarvoRunDriver::kIdle);
        EXPECT_EQ(adjust.GetStatus(), CZarvoProtocol::kIdle);
    }
}

// The syringe emptying during "Adjust Settings..." switches detection off once, and the step waits for the
// operator even past its time.
TEST_F(LegacyOrbanelEngineTest, AnEmptySyringeHoldsTheAdjustmentForTheOperator)
{
    CAdjustProbe adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    for (int i = 0; i < 2000 && adjust.GetStepNumber() != 9; ++i)
    {
        m_clock.Advance(100);
        ASSERT_EQ(adjust.OnService(), 0);
        std::string description;
        adjust.GetStepDescription(description);
        if (description.rfind("MSG::", 0) == 0 || adjust.Index() == 2)
            adjust.NextStep();
        instrument.run.word &= ~(CZarvoRunDriver::kWaste | CZarvoRunDriver::kCapillaryRun);
    }
    ASSERT_EQ(adjust.GetStepNumber(), 9);
    ASSERT_TRUE(instrument.run.word & CZarvoRunDriver::kDetection);
    instrument.run.position = 0.0f;
    m_clock.Advance(100);
    adjust.OnService();
    EXPECT_FALSE(instrument.run.word & CZarvoRunDriver::kDetection);
    m_clock.Advance(400000);
    adjust.OnService();
    EXPECT_EQ(adjust.GetStepNumber(), 9);
    adjust.NextStep();
    m_clock.Advance(100);
    adjust.OnService();
    EXPECT_EQ(adjust.GetStepNumber(), 10);
}

// An engine whose set-up failed (no instrument: its step machines cannot be made) is handed out, says so
// with an ERROR in its log, and answers the work of its missing parts with a failure rather than a crash.
TEST_F(LegacyOrbanelEngineTest, TheFactoryHandsOutAHalfMadeEngineThatRefusesWork)
{
    const ZarvoHandle handle = CreateZarvoOrbanelAssayEngineTivan(0);
    ASSERT_NE(handle, 0);
    char* text = nullptr;
    ZarvoAssayEngine_GetAllLogEntries(handle, 8, &text);
    ASSERT_TRUE(text);
    EXPECT_NE(std::string(text).find("ERROR : The assay engine could not be initialized"), std::string::npos) << text;
    FreeLogBuffer(text);
    ZarvoHandle session = 0;
    EXPECT_NE(ZarvoAssayEngine_OpenFCSSession(handle, dir.filePath("h.fcs").toLocal8Bit().constData(), 1, false,
                                              &session),
              0);
    EXPECT_EQ(session, 0);
    ZarvoHandle protocol = 0;
    ZarvoAssayEngine_FindProtocol(handle, "Sampling Protocol", &protocol);
    EXPECT_EQ(protocol, 0);
    EXPECT_EQ(Zarvo13_GetNumEvents(handle), -1);
    EXPECT_EQ(GetEventCountForGate(handle, "Events of Interest"), -1);
    ShutdownZarvoAssayEngine(handle);
    // A driver handle that names no driver makes no engine.
    EXPECT_EQ(CreateZarvoOrbanelAssayEngineTivan(handle + 977), 0);
}

// Every sampling run checks the syringe's end afresh: an emptied syringe switches the detection off in the
// second run as in the first.
TEST_F(LegacyOrbanelEngineTest, EachSamplingRunWatchesTheSyringesEnd)
{
    CSamplingProbe sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.OnStart(); // the first run resets the pump: past it
    sampling.ReinitializeProtocolState();
    for (int run = 2; run <= 3; ++run)
    {
        SCOPED_TRACE(run);
        instrument.run.position = 500.0f;
        sampling.OnStart();
        for (int i = 0; i < 400 && sampling.Index() != 6; ++i)
        {
            m_clock.Advance(100);
            ASSERT_EQ(sampling.OnService(), 0);
            instrument.run.word &= ~(CZarvoRunDriver::kCapillaryRun | CZarvoRunDriver::kWaste);
        }
        ASSERT_TRUE(instrument.run.word & CZarvoRunDriver::kDetection);
        instrument.run.position = 0.0f;
        m_clock.Advance(100);
        sampling.OnService();
        EXPECT_FALSE(instrument.run.word & CZarvoRunDriver::kDetection);
        sampling.ReinitializeProtocolState();
    }
}

TEST_F(LegacyOrbanelEngineTest, TheStepFileExportGivesMinusOneWithoutTheFile)
{
    int32_t values[4] = {7, 7, 7, 7};
    // No step file beside the test program.
    EXPECT_EQ(ZarvoOrbanelAssayEngine_ReadOrbanelProtocolFile(0, &values[0], &values[1], &values[2], &values[3]), 1);
    EXPECT_EQ(std::vector<int32_t>(values, values + 4), std::vector<int32_t>(4, -1));
    // The library's objects are linked into this program: its folder is the one looked in.
    EXPECT_EQ(QFileInfo(QString::fromStdString(CZarvoOrbanelAssayEngine::ProtocolFileFolder())).canonicalFilePath(),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

// The raw collection for a baseline stops adding at the buffer's 100,000 bytes however long its step lasts.
TEST_F(LegacyOrbanelEngineTest, TheRawCollectionStopsAtItsBuffersSize)
{
    CAdjustProbe adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    instrument.run.rawPerRead = 30000;
    adjust.OnStart();
    for (int i = 0; i < 2000 && adjust.GetStepNumber() != 7; ++i)
    {
        m_clock.Advance(100);
        ASSERT_EQ(adjust.OnService(), 0);
        if (adjust.GetStepNumber() == 1 || adjust.Index() == 2)
            adjust.NextStep();
        instrument.run.word &= ~(CZarvoRunDriver::kWaste | CZarvoRunDriver::kCapillaryRun);
    }
    ASSERT_EQ(adjust.GetStepNumber(), 7);
    // 30,000 three times, then the 10,000 left; no read once the buffer is full.
    EXPECT_EQ(instrument.run.rawRooms, (std::vector<int>{100000, 70000, 40000, 10000}));
}

// In automation mode the software name says so and the plate's barcode follows; commas become semicolons.
TEST_F(LegacyOrbanelEngineTest, TheAutomationHeaderNamesTheServerAndThePlate)
{
    Fill();
    engine.SetAutomationMode(true);
    engine.SetPlateBarcode("P,1\r\n");
    const std::vector<std::string> lines = Write(QStringLiteral("a.csv"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "Software Name - Orbanel for ZarvoLink Automation Server");
    EXPECT_EQ(lines[3], "Plate Barcode - P;1");
    EXPECT_EQ(lines[4], "");
}

namespace
{
std::vector<std::pair<int, std::string>> g_worklist;
void KeepWorklistLine(int level, const char* text)
{
    g_worklist.emplace_back(level, text);
}

class CPlateSamplingProbe : public CZarvoOrbanelSamplingProtocolKemwa
{
public:
    int Index() const { return m_nStepIndex; }
};
} // namespace

// The plate's sampling run: every step to the worklist log as "*** STATUS: ", no pump reset on any run, the
// purge at 15 and the waste at 500; a syringe that reaches its end before the count ends the acquisition
// with a level-1 line.
TEST_F(LegacyOrbanelEngineTest, ThePlateSamplingRunReportsEachStepToTheWorklistLog)
{
    g_worklist.clear();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(&KeepWorklistLine);
    CPlateSamplingProbe sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    engine.SetSampleCounter(4);
    for (int run = 1; run <= 20; ++run)
    {
        sampling.OnStart();
        m_clock.Advance(100);
        ASSERT_EQ(sampling.OnService(), 0);
        EXPECT_NE(sampling.Index(), CZarvoProtocol::kChildStep);
        sampling.ReinitializeProtocolState();
    }
    EXPECT_TRUE(engine.Logged(2, "Sampling Protocol Started for Sample # 5"));
    g_worklist.clear();
    instrument.run.trace.clear();
    sampling.OnStart();
    bool ended = false;
    for (int i = 0; i < 1000 && sampling.GetStatus() == CZarvoProtocol::kRunning; ++i)
    {
        m_clock.Advance(100);
        ASSERT_EQ(sampling.OnService(), 0);
        // The syringe reaches its end 2 s into the acquisition.
        if (sampling.GetStepNumber() == 5 && !ended)
        {
            m_clock.Advance(2000);
            instrument.run.word &= ~CZarvoRunDriver::kCapillaryRun;
            ended = true;
        }
        instrument.run.word &= ~CZarvoRunDriver::kWaste;
    }
    EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::kIdle);
    std::vector<std::pair<int, std::string>> expected;
    for (const char* step : {"Start of Experiment", "Purging System...", "Establishing Steady Flow", "Acquiring",
                             "Acquiring..."})
        expected.emplace_back(4, std::string("*** STATUS: ") + step);
    expected.emplace_back(1, "Pump reached the home limit unexpectedly.");
    for (const char* step : {"Acquisition Complete", "Calculating...", "Waste Cycle", "End of Waste Cycle",
                             "Current Sample Acquired"})
        expected.emplace_back(4, std::string("*** STATUS: ") + step);
    EXPECT_EQ(g_worklist, expected);
    EXPECT_EQ(instrument.run.trace[1], "rate 15");
    EXPECT_NE(std::find(instrument.run.trace.begin(), instrument.run.trace.end(), "rate 500"),
              instrument.run.trace.end());
    EXPECT_TRUE(engine.Logged(2, "Sampling Protocol Completed"));
    ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
}

namespace
{
// The plate instrument: the recording run driver and a loader that finishes every move at once.
class CRecordingPlate : public CRecordingInstrument
{
public:
    ZarvoLegacyTest::CRecordingLoader loader;
    CZarvoLoadDriver* GetLoadDriver() override { return &loader; }
};

class CKemwaProbe : public CZarvoOrbanelAssayEngineKemwa
{
public:
    const std::vector<CZarvoProtocol*>& Protocols() const { return m_Protocols; }
    std::vector<std::string> errors;
    int AddLogEntry(int type, const std::string& text) override
    {
        if (type == 8)
            errors.push_back(text);
        return CZarvoOrbanelAssayEngineKemwa::AddLogEntry(type, text);
    }
};

bool SelectWellA2(intptr_t, short* row, short* column)
{
    *row = 1;
    *column = 2;
    return true;
}
} // namespace

// The plate engine's protocols in their order, the cleanings without their prompts; its adjustment brings the
// control well first, then 17 steps each to the worklist log: the waste at 500, "Fast Prime" at flow rate 5 for
// 3000 ms, the steady flow, and "Adjust Settings..." of 300 s, or 100 ms in automation mode.
TEST_F(LegacyOrbanelEngineTest, ThePlateAdjustmentBringsTheControlWellAndReportsEachStep)
{
    for (const bool automation : {false, true})
    {
        SCOPED_TRACE(automation);
        CRecordingPlate plate;
        CKemwaProbe kemwa;
        ASSERT_EQ(kemwa.Initialize(&plate), 0);
        ZarvoLegacyTest::MarkAdjusted(kemwa);
        std::vector<std::string> names;
        for (CZarvoProtocol* protocol : kemwa.Protocols())
        {
            std::string name;
            protocol->GetProtocolName(name);
            names.push_back(name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Zarvo Sequencer", "Adjust Settings Protocol", "Sampling Protocol",
                                                   "Quick Clean Protocol", "Pump Reset Protocol",
                                                   "Back Flush Protocol"}));
        for (const char* cleaning : {"Quick Clean Protocol", "Back Flush Protocol"})
        {
            CZarvoProtocol* protocol = nullptr;
            kemwa.FindProtocol(cleaning, protocol);
            ASSERT_TRUE(protocol);
            protocol->OnStart();
            std::string first;
            protocol->GetStepDescription(first);
            EXPECT_EQ(first, "") << cleaning;
            protocol->ReinitializeProtocolState();
        }
        CZarvoProtocol* found = nullptr;
        kemwa.FindProtocol("Adjust Settings Protocol", found);
        auto* adjust = dynamic_cast<CZarvoOrbanelAdjustSettingsProtocolKemwa*>(found);
        ASSERT_TRUE(adjust);
        std::string version;
        adjust->GetProtocolVersion(version);
        EXPECT_EQ(version, "2.5");
        kemwa.SetAutomationMode(automation);
        kemwa.SetCapillaryRunSpeed(7);
        kemwa.RegisterTraySelection(reinterpret_cast<ZarvoEngineCallback>(&SelectWellA2));
        plate.run.rawPerRead = 150000;
        g_worklist.clear();
        ZarvoTivan96_RegisterLogWorklistMessageCallback(&KeepWorklistLine);
        adjust->OnStart();
        std::vector<std::pair<int, int64_t>> entered;
        int adjustMs = -1;
        for (int i = 0; i < 5000 && adjust->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            m_clock.Advance(100);
            ASSERT_EQ(adjust->OnService(), 0);
            const int step = adjust->GetStepNumber();
            if (step > 0 && (entered.empty() || entered.back().first != step))
                entered.emplace_back(step, CZarvoTimerService::InstrumentMs());
            if (step == 8 && adjustMs < 0)
            {
                adjustMs = adjust->GetStepTimeAllocated();
                adjust->NextStep(); // the operator ends the adjustment
            }
            plate.run.word &= ~CZarvoRunDriver::kWaste;
        }
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        EXPECT_EQ(adjust->GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(adjustMs, automation ? 100 : 300000);
        // The control well came before any fluidics.
        EXPECT_NE(std::find(plate.loader.trace.begin(), plate.loader.trace.end(), "load well 0 1"),
                  plate.loader.trace.end());
        // The last step ends the run in the tick that enters it.
        ASSERT_EQ(entered.size(), 16u);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(entered[size_t(n)].first, n + 1);
        EXPECT_GE(entered[3].second - entered[2].second, 3000);
        EXPECT_LT(entered[3].second - entered[2].second, 3200);
        const std::vector<std::string> start = {"rate 500", "waste", "abort", "rate 5", "capillary", "rate 7",
                                                "capillary"};
        ASSERT_GE(plate.run.trace.size(), start.size());
        EXPECT_EQ(std::vector<std::string>(plate.run.trace.begin(), plate.run.trace.begin() + 7), start);
        std::vector<std::string> statuses;
        for (const auto& line : g_worklist)
            if (line.first == 4)
                statuses.push_back(line.second);
        ASSERT_EQ(statuses.size(), 17u);
        EXPECT_EQ(statuses[2], "*** STATUS: Fast Prime");
        EXPECT_EQ(statuses[6], "*** STATUS: Thresholds Set"); // silent steps reach the worklist log too
        EXPECT_EQ(statuses[16], "*** STATUS: Adjust Settings Completed");
        // Each baseline reads until its 500,000 bytes are full, however long the step lasts.
        const std::vector<int> rooms = {500000, 350000, 200000, 50000};
        std::vector<int> both = rooms;
        both.insert(both.end(), rooms.begin(), rooms.end());
        EXPECT_EQ(plate.run.rawRooms, both);
        kemwa.Shutdown();
    }
}

// Where the plate base's tray sub-machine gives up (no tray selection, a loader that stops answering) the
// adjustment itself ends: idle, its ERROR entry, the run driver aborted; the next run starts the tray
// preparation afresh and reaches "Waste Cycle".
TEST_F(LegacyOrbanelEngineTest, APlateAdjustmentWhoseTrayPreparationGivesUpEndsAndStartsAfreshNextTime)
{
    struct Case
    {
        bool selection;
        int loaderResult;
        const char* error;
    };
    for (const Case& c : {Case{false, 0, "No tray selection is available, aborting adjust settings."},
                          Case{true, 5, "The tray loader does not answer, aborting adjust settings."}})
    {
        SCOPED_TRACE(c.error);
        CRecordingPlate plate;
        CKemwaProbe kemwa;
        ASSERT_EQ(kemwa.Initialize(&plate), 0);
        ZarvoLegacyTest::MarkAdjusted(kemwa);
        CZarvoProtocol* adjust = nullptr;
        kemwa.FindProtocol("Adjust Settings Protocol", adjust);
        ASSERT_TRUE(adjust);
        if (c.selection)
            kemwa.RegisterTraySelection(reinterpret_cast<ZarvoEngineCallback>(&SelectWellA2));
        plate.loader.statusResult = c.loaderResult;
        adjust->OnStart();
        for (int i = 0; i < 20 && adjust->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            m_clock.Advance(100);
            ASSERT_EQ(adjust->OnService(), 0);
        }
        EXPECT_EQ(adjust->GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(adjust->GetStepNumber(), 0);
        EXPECT_EQ(plate.run.trace, std::vector<std::string>{"abort"});
        EXPECT_EQ(kemwa.errors, std::vector<std::string>{c.error});

        kemwa.RegisterTraySelection(reinterpret_cast<ZarvoEngineCallback>(&SelectWellA2));
        plate.loader.statusResult = 0;
        plate.run.trace.clear();
        adjust->OnStart();
        for (int i = 0; i < 20 && adjust->GetStepNumber() == 0; ++i)
        {
            m_clock.Advance(100);
            ASSERT_EQ(adjust->OnService(), 0);
        }
        std::string step;
        adjust->GetStepDescription(step);
        EXPECT_EQ(step, "Waste Cycle");
        EXPECT_EQ(plate.run.trace, (std::vector<std::string>{"rate 500", "waste"}));
        kemwa.Shutdown();
    }
}
