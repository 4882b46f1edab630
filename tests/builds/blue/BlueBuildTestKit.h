// What the blue builds' tests share: a step table's dump against its checked-in transcription with each
// step's XML through xmllint, an engine initialised on the test instrument, a protocol run to a step on the
// test clock, the capillary-speed rule at start and while running, events added by parameter number and a
// result row appended to a file.
#pragma once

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
