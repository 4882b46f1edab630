// What the blue builds' tests share: a step table's dump against its checked-in transcription with each
// step's XML through xmllint, an engine initialised on the test instrument, a protocol run to a step on the
// test clock, the capillary-speed rule at start and while running, events added by parameter number and a
// result row appended to a file.
#pragma once

#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "engine/CZarvoAssayEngine.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "runner/ZarvoProtocolNames.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace BlueBuildTestKit
{
using namespace ZarvoBlueProtocols;
using Tables = std::vector<std::pair<const char*, const ProtocolTable*>>;

inline QString Dump(const char* title, const ProtocolTable& table)
{
    QString text = QStringLiteral("== %1\nname: %2\nversion: %3\n")
                       .arg(QLatin1String(title), QLatin1String(table.name), QLatin1String(table.version));
    int number = 0;
    for (const StepRow& row : table.steps)
        text += QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                    .arg(++number)
                    .arg(QLatin1String(row.description))
                    .arg(row.ms)
                    .arg(row.forcedNext ? QStringLiteral("yes") : QStringLiteral("no"))
                    .arg(QLatin1String(row.xml));
    return text;
}

inline void ExpectTranscription(const Tables& tables, const QString& transcriptionPath)
{
    QString dump;
    for (const auto& [title, table] : tables)
        dump += Dump(title, *table);
    QFile transcription(transcriptionPath);
    ASSERT_TRUE(transcription.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromLatin1(transcription.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = dump.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;

    QTemporaryDir dir;
    QStringList files;
    for (const auto& [title, table] : tables)
        for (const StepRow& row : table->steps)
        {
            QFile file(dir.filePath(QStringLiteral("step%1.xml").arg(files.size())));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.xml);
            files << file.fileName();
        }
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

template <class Engine> struct Rig
{
    explicit Rig(int channels = 4) : driver(channels, 20000, 12)
    {
        driver.SettingsImage()[476] = 0;
        EXPECT_EQ(engine.Initialize(&driver), 0);
    }
    ~Rig() { engine.Shutdown(); }
    CZarvoProtocol* Protocol(const QString& name)
    {
        CZarvoProtocol* protocol = nullptr;
        engine.FindProtocol(name, protocol);
        return protocol;
    }
    CTestInstrumentDriver driver;
    Engine engine;
};

inline QString NameOf(const CZarvoGatingItem* item)
{
    QString name;
    if (item)
        item->GetName(name);
    return name;
}

// An engine initialised on the test instrument with a flow constant of 0.1, keeping the initialisation's
// status for the test to check, and its regions, gates and blue step protocols at hand.
template <class Engine, int DefaultChannels> struct GatingRig
{
    explicit GatingRig(int channels = DefaultChannels) : driver(channels, 20000, 12)
    {
        driver.SettingsImage()[476] = 0;
        driver.Run().SetFlowConstant(0.1f);
        status = engine.Initialize(&driver);
    }
    ~GatingRig() { engine.Shutdown(); }
    CZarvoRegionGatingEngine& Gating() { return *engine.GetRegionGatingEngine(); }
    template <class Region> Region* RegionAt(int r)
    {
        CZarvoRegion* region = nullptr;
        Gating().GetRegionAt(r, region);
        return dynamic_cast<Region*>(region);
    }
    CZarvoGate* GateAt(int g)
    {
        CZarvoGate* gate = nullptr;
        Gating().GetGateAt(g, gate);
        return gate;
    }
    CZarvoBlueStepProtocol* Protocol(const QString& name)
    {
        CZarvoProtocol* protocol = nullptr;
        engine.FindProtocol(name, protocol);
        return dynamic_cast<CZarvoBlueStepProtocol*>(protocol);
    }
    CTestInstrumentDriver driver;
    Engine engine;
    int status = -1;
};

// A session of one data set with one event, written by the build's engine as the given assay type on a
// test instrument of the given serial number ("none" in the file name where there is none).
template <class Engine> QString DataSetAs(const QDir& dir, const QString& assayType, const QString& serial, int channels)
{
    const QString path = dir.filePath(QStringLiteral("%1-%2.fcs").arg(assayType, serial.isEmpty() ? QStringLiteral("none") : serial));
    struct Other : Engine
    {
        QString type;
        int BeginWriteFCS(CZarvoFCSFile* file) override
        {
            CZarvoAssayEngine::BeginWriteFCS(file);
            this->WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), type);
            return 0;
        }
    };
    CTestInstrumentDriver driver(channels, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.SetSerialNumber(serial);
    Other engine;
    engine.type = assayType;
    EXPECT_EQ(engine.Initialize(&driver), 0);
    float* row = nullptr;
    engine.GetActiveEventRepository()->CreateEventA(row);
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    EXPECT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
    EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
    engine.Shutdown();
    return path;
}

// Runs the protocol on the test clock to the given step, forcing each step on.
// A build reads a data set of another assay never, and one of its own from another instrument only when it is
// not asked to check the instrument; the simulated driver, a driver without serial number and no driver at all
// pass the check. own and other are the two assay types; the data sets are written into dir, own's from
// instrument "S-1", other's from "S-2". GatingRig: the build's rig (engine, driver).
template <class GatingRig, class Engine>
void ExpectAssayTypeThenSerialNumber(const QDir& dir, const QString& own, const QString& other, int channels)
{
    CZarvoFCSFile ownFile, otherFile;
    ASSERT_EQ(ownFile.Open(DataSetAs<Engine>(dir, own, QStringLiteral("S-1"), channels), ZarvoRead), 0);
    ASSERT_EQ(ownFile.ParseDataset(0), 0);
    ASSERT_EQ(otherFile.Open(DataSetAs<Engine>(dir, other, QStringLiteral("S-2"), channels), ZarvoRead), 0);
    ASSERT_EQ(otherFile.ParseDataset(0), 0);
    GatingRig rig;
    CZarvoInstrumentDriverDetached detached;
    struct Case
    {
        const char* what;
        CZarvoFCSFile* file;
        CZarvoInstrumentDriver* driver;
        const char* serial;
        bool check;
        int compatible;
    };
    const Case cases[] = {
        {"another assay, even on its own instrument", &otherFile, &rig.driver, "S-2", true, 0},
        {"another assay without the check", &otherFile, &rig.driver, "S-2", false, 0},
        {"another instrument without the check", &ownFile, &rig.driver, "S-2", false, 1},
        {"another instrument with the check", &ownFile, &rig.driver, "S-2", true, 0},
        {"its own instrument", &ownFile, &rig.driver, "S-1", true, 1},
        {"an instrument without serial number", &ownFile, &rig.driver, "", true, 1},
        {"the simulated driver", &ownFile, &detached, "S-2", true, 1},
        {"no driver at all", &ownFile, nullptr, "", true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rig.driver.SetSerialNumber(QLatin1String(c.serial));
        detached.SetSerialNumber(QLatin1String(c.serial));
        rig.engine.SetInstrumentDriver(c.driver);
        EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(c.file, false, c.check), c.compatible);
    }
    rig.engine.SetInstrumentDriver(&rig.driver);
}

// Cells of two dyes in the four quadrants, in decades: each population's events around (first, second) at a
// forward scatter of 2.5 decades, then debris below the cells' forward scatter (0.6), outside the gating
// rectangles. The ten parameters of a row: forward scatter, first and second dye as peaks (each with its
// width), the time 0, and the three peaks in decades.
struct QuadrantPopulation
{
    double first;
    double second;
    int count;
};
inline void GenerateQuadrants(CZarvoEventRepository& repository, const QuadrantPopulation* populations, int count,
                              int debris, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> spread(0.0, 0.15);
    auto add = [&](double fsc, double first, double second) {
        float* row = nullptr;
        ASSERT_EQ(repository.CreateEventA(row), 0);
        const double values[10] = {std::pow(10.0, fsc), 6, std::pow(10.0, first), 5, std::pow(10.0, second), 5,
                                   0, fsc, first, second};
        for (int p = 0; p < 10; ++p)
            row[p] = static_cast<float>(values[p]);
    };
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < populations[k].count; ++i)
            add(2.5 + spread(random), populations[k].first + spread(random), populations[k].second + spread(random));
    for (int i = 0; i < debris; ++i)
        add(0.6 + spread(random), 1.0 + spread(random), 1.0 + spread(random));
}

// Samples of an engine as data sets of the session at sessionPath and rows of the result CSV at csvPath, one
// after the other: the sample counter, the sample ID "<id>, <n>" (none when id is empty), the repository
// cleared and filled by fill, the readings processed, the gating evaluated, then what the sample needs
// before it is written (analyse; may be empty).
inline void WriteSamples(CZarvoAssayEngine& engine, const QString& sessionPath, const QString& csvPath,
                         const QString& id, long readings,
                         const std::function<void(CZarvoEventRepository&, int sample)>& fill,
                         const std::function<void()>& analyse = {}, int samples = 2)
{
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoFCSSession* open = nullptr;
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(files->OpenFCSSession(sessionPath.toUtf8().constData(), ZarvoAppend, open, false, false), 0);
    ASSERT_EQ(files->OpenCSVFile(csvPath.toUtf8().constData(), ZarvoAppend, csv), 0);
    for (int sample = 1; sample <= samples; ++sample)
    {
        engine.SetSampleCounter(sample);
        if (!id.isEmpty())
            engine.SetSampleID(QStringLiteral("%1, %2").arg(id).arg(sample));
        CZarvoEventRepository* repository = engine.GetActiveEventRepository();
        repository->ClearAllEvents();
        fill(*repository, sample);
        repository->SetNumReadingsProcessed(readings);
        gating->EvaluateAllEvents();
        gating->EvaluateAllActiveGates();
        if (analyse)
            analyse();
        ASSERT_EQ(files->AppendFCSDataset(open, true), 0);
        ASSERT_EQ(files->AppendCSVDataset(csv), 0);
    }
    ASSERT_EQ(files->CloseCSVFile(csv), 0);
    ASSERT_EQ(files->CloseFCSSession(open, nullptr), 0);
}

// The independent check (the script and its arguments) finds both samples' rows right.
inline void ExpectCheckPasses(const QStringList& scriptAndArguments, int timeoutMs = 60000)
{
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"), scriptAndArguments);
    ASSERT_TRUE(check.waitForFinished(timeoutMs));
    const QByteArray out = check.readAllStandardOutput() + check.readAllStandardError();
    EXPECT_EQ(check.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("2 passed, 0 failed")) << out.toStdString();
}

inline void RunTo(CZarvoProtocol& protocol, int step)
{
    protocol.OnStart();
    for (int tick = 0; tick < 200 && protocol.GetStepNumber() != step; ++tick)
    {
        protocol.NextStep();
        protocol.OnService();
    }
    ASSERT_EQ(protocol.GetStepNumber(), step);
}

// Runs the engine's adjust-settings protocol through its last step, each step forced on, so that its
// sampling protocol may start.
inline void AdjustSettings(CZarvoAssayEngine& engine)
{
    CZarvoProtocol* found = nullptr;
    ASSERT_EQ(engine.FindProtocol(ZarvoProtocolNames::kAdjustSettings, found), 0);
    auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(found);
    ASSERT_TRUE(adjust);
    const int before = adjust->GetCompletedRuns();
    ASSERT_EQ(adjust->OnStart(), 0);
    for (int tick = 0; tick < 400 && adjust->GetStatus() == CZarvoProtocol::ProtocolRunning; ++tick)
    {
        adjust->NextStep();
        adjust->OnService();
    }
    ASSERT_EQ(adjust->GetCompletedRuns(), before + 1);
}

// Speeds 1, 2, 3 and 5 at the start of both blue protocols and while the adjust settings runs at step 8
// (the capillary restarts) and 9 (only the times change); speed 5 and the fallback settle for fiveMs.
template <class Engine> void SpeedRuleCases(long fiveMs)
{
    struct Case
    {
        int speed;
        int speedAfter;
        long settleMs;
        int restartsAtStep8;
    };
    // A speed the rule does not know becomes 5 through the engine, which runs the rule again: at a restart
    // step the capillary restarts twice.
    const Case cases[] = {{1, 5, fiveMs, 2}, {2, 2, 10000, 1}, {3, 5, fiveMs, 2}, {5, 5, fiveMs, 1}};
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        Rig<Engine> rig;
        auto* adjust = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kAdjustSettings));
        auto* sampling = dynamic_cast<CZarvoBlueStepProtocol*>(rig.Protocol(ZarvoProtocolNames::kSampling));
        ASSERT_TRUE(adjust && sampling);
        AdjustSettings(rig.engine);

        // At the start.
        rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(c.speed);
        sampling->OnStart();
        int speed = 0;
        rig.engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, c.speedAfter);
        EXPECT_EQ(sampling->Steps()[2].lnTimeAllocated, c.settleMs);
        rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(c.speed);
        rig.driver.Run().calls.clear();
        adjust->OnStart();
        rig.engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, c.speedAfter);
        EXPECT_EQ(adjust->Steps()[3].lnTimeAllocated, c.settleMs);
        EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("StartCapillaryRun")), 0);

        // While running: step 8 restarts the capillary at the engine's speed, step 9 does not.
        for (int step : {8, 9})
        {
            SCOPED_TRACE(step);
            rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(5);
            RunTo(*adjust, step);
            clock.Advance(10);
            rig.driver.Run().calls.clear();
            rig.engine.SetCapillaryRunSpeed(c.speed);
            rig.engine.GetCapillaryRunSpeed(speed);
            EXPECT_EQ(speed, c.speedAfter);
            EXPECT_EQ(adjust->Steps()[3].lnTimeAllocated, c.settleMs);
            const int restarts = step == 8 ? c.restartsAtStep8 : 0;
            EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("StartCapillaryRun")), restarts);
            EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("PrepareForCapillaryRun")), restarts);
            int flow = 0;
            if (restarts)
            {
                rig.driver.Run().GetFlowRate(flow);
                EXPECT_EQ(flow, c.speedAfter);
            }
            adjust->OnAbort();
        }
    }
    ZarvoClock::SetSource(nullptr);
}

// Adds events with the given parameter values (by number) and evaluates every region.
inline void AddEvents(CZarvoAssayEngine& engine, const std::vector<std::vector<std::pair<int, float>>>& events)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    for (const auto& values : events)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        for (int p = 0; p < repository->GetNumParameters(); ++p)
            row[p] = 0.0f;
        for (auto [parameter, value] : values)
            row[parameter] = value;
    }
    engine.GetRegionGatingEngine()->EvaluateAllEvents();
}

// Appends the engine's row and returns the whole file.
inline QByteArray WriteRow(CZarvoAssayEngine& engine, const QString& path)
{
    CZarvoCSVFile file;
    EXPECT_EQ(file.Open(path, ZarvoAppend), 0);
    file.SeekToEnd();
    EXPECT_EQ(engine.WriteCSV(&file), 0);
    file.close();
    QFile read(path);
    read.open(QIODevice::ReadOnly);
    return read.readAll();
}

inline int Cells(const QByteArray& line)
{
    return static_cast<int>(line.count(','));
}
} // namespace BlueBuildTestKit
