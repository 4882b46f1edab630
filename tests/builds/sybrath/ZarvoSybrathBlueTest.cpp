// The blue-laser mitochondrial-potential engine: step tables against their transcription, the
// capillary-speed rule, parameters and detector maps, default voltages, compatibility with the serial
// check, the data sets' compensation keywords and its result rows byte for byte.
#include "CZarvoSybrathAssayEngine.h"
#include "../blue/BlueBuildTestKit.h"
#include "SybrathRows.h"
#include "ZarvoSybrathSteps.h"

#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "generations/blue/ZarvoSybrathAssay.h"
#include "platform/ZarvoClock.h"
#include "runner/ZarvoProtocolNames.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
using namespace SybrathRows;
using namespace ZarvoBlueProtocols;

// An initialised engine on a test driver. The driver is declared first, so it is still alive when
// the destructor shuts the engine down and when the engine itself is destroyed.
struct Rig
{
    explicit Rig(int channels = 4) : driver(channels, 20000, 12)
    {
        // The settings image and flow constant are in place before Initialize is handed the
        // driver. The checks are EXPECT because ASSERT cannot be used in a constructor.
        driver.SettingsImage()[476] = 0;
        driver.Run().SetFlowConstant(0.1f);
        EXPECT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(engine.ResetLogFile(), 0);
    }
    ~Rig() { engine.Shutdown(); }
    // Gives null both for an unknown name and for a protocol that is not a blue step protocol.
    CZarvoBlueStepProtocol* Find(const QString& name)
    {
        CZarvoProtocol* protocol = nullptr;
        engine.FindProtocol(name, protocol);
        return dynamic_cast<CZarvoBlueStepProtocol*>(protocol);
    }
    CTestInstrumentDriver driver;
    CZarvoSybrathAssayEngine engine;
};

TEST(SybrathBlue, StepTablesEqualTheirTranscriptionAndEachStepIsWellFormedXml)
{
    // The tables have to stand in the order of the transcription, since the dump is compared with
    // it line by line.
    const std::pair<const char*, const ProtocolTable*> tables[] = {
        {"Sybrath tube adjust settings", &ZarvoSybrathSteps::Steps().TubeAdjustSettings()},
        {"Sybrath tube sampling", &ZarvoSybrathSteps::Steps().TubeSampling()},
        {"Sybrath blue adjust settings", &ZarvoSybrathSteps::Steps().BlueAdjustSettings()},
        {"Sybrath blue sampling", &ZarvoSybrathSteps::Steps().BlueSampling()},
    };
    QString dump;
    QTemporaryDir dir;
    QStringList files;
    for (const auto& [title, table] : tables)
    {
        dump += QStringLiteral("== %1\nname: %2\nversion: %3\n")
                    .arg(QLatin1String(title), QLatin1String(table->name), QLatin1String(table->version));
        // Step numbers restart at 1 for each table, as in the transcription, while the file names
        // below count on across the tables, so that no step overwrites another's file.
        int number = 0;
        for (const StepRow& row : table->steps)
        {
            dump += QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                        .arg(++number)
                        .arg(QLatin1String(row.description))
                        .arg(row.ms)
                        .arg(row.forcedNext ? QStringLiteral("yes") : QStringLiteral("no"))
                        .arg(QLatin1String(row.xml));
            // Goes out of scope at the end of the pass, which flushes and closes it before xmllint
            // reads it.
            QFile file(dir.filePath(QStringLiteral("step%1.xml").arg(files.size())));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.xml);
            files << file.fileName();
        }
    }
    QFile transcription(QStringLiteral(ZARVO_SYBRATH_BLUE_STEPS));
    ASSERT_TRUE(transcription.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromLatin1(transcription.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = dump.split(QLatin1Char('\n'));
    // Runs to the longer list; value() gives an empty string past the end, so surplus text on
    // either side shows up as a difference. It stops at the first one, because one inserted line
    // would shift all that follow.
    for (int i = 0; i < std::max(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
    // Needs xmllint on the path. waitForFinished fails if the program cannot start or takes over
    // 30 seconds; a malformed step makes the exit code nonzero.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(SybrathBlue, ParametersDetectorMapsVoltagesAndTheBluePair)
{
    EXPECT_EQ(ZarvoBlueDetectorMaps::ForwardScatterChannel(nullptr), 3);
    // Pairs of channel count and the channel expected to carry forward scatter: it stays at 3 for
    // three and four channels and moves to 4 with five.
    for (const auto& [channels, fsc] : {std::pair{3, 3}, {4, 3}, {5, 4}})
    {
        SCOPED_TRACE(channels);
        Rig rig(channels);
        CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
        // The PM parameters run against the channels: parameter 3 is on channel 0, 2 on channel 1
        // and 1 on channel 2. Parameter 0 takes the forward-scatter channel of the case.
        for (const auto& [parameter, channel] : {std::pair{0, fsc}, {3, 0}, {2, 1}, {1, 2}})
        {
            int found = -1;
            EXPECT_EQ(repository->GetChannelForParam(parameter, found), 0) << parameter;
            EXPECT_EQ(found, channel) << parameter;
        }
        EXPECT_EQ(rig.driver.PDParamMap().value(0, -1), 0);
        // The driver's own map counts the other way: tube 0 feeds parameter 1, tube 1 parameter 2
        // and tube 2 parameter 3.
        for (int pmt = 0; pmt < 3; ++pmt)
            EXPECT_EQ(rig.driver.PMTParamMap().value(pmt, -1), pmt + 1);
        const short* params = rig.engine.GetApplicationParamsArray();
        EXPECT_EQ(params[2], 500);
        EXPECT_EQ(params[3], 500);
        EXPECT_EQ(params[4], 500);
    }
    Rig rig;
    QString name, shortName;
    rig.engine.GetActiveEventRepository()->GetParameterName(5, name, shortName);
    EXPECT_EQ(name.toStdString(), "Time");
    EXPECT_EQ(shortName.toStdString(), "TIME");
    ASSERT_NE(rig.Find(ZarvoProtocolNames::kAdjustSettings), nullptr);
    // Compares addresses, so the protocol must refer to the shared table itself; an equal copy
    // would fail.
    EXPECT_EQ(&rig.Find(ZarvoProtocolNames::kAdjustSettings)->Table(), &ZarvoSybrathSteps::Steps().BlueAdjustSettings());
    EXPECT_EQ(&rig.Find(ZarvoProtocolNames::kSampling)->Table(), &ZarvoSybrathSteps::Steps().BlueSampling());
    // Starts as null, so it stays null when the engine has no protocol of that name.
    CZarvoProtocol* pump = nullptr;
    rig.engine.FindProtocol(QStringLiteral("Pump Reset Protocol"), pump);
    EXPECT_EQ(pump, nullptr);
    // Zero and negative speeds are replaced by 5 instead of being stored.
    for (int speed : {0, -3})
    {
        rig.engine.SetCapillaryRunSpeed(speed);
        int stored = 0;
        rig.engine.GetCapillaryRunSpeed(stored);
        EXPECT_EQ(stored, 5) << speed;
    }
}

TEST(SybrathBlue, PositionsRoundAnExactHalfDownAndStayInTheIntRange)
{
    // An exact half goes down, also below zero, where -0.5 gives -1. Values beyond the int range
    // stop at its ends and NaN gives 0. The Round helper in SybrathRows.h has no such limits, so
    // they are checked here on the engine's own function.
    const std::pair<double, long long> cases[] = {{2.5, 2},         {2.5000001, 3}, {-0.5, -1}, {-0.4, 0},
                                                  {316.5, 316},     {1e30, INT_MAX}, {-1e30, INT_MIN},
                                                  {std::nan(""), 0}};
    for (const auto& [value, printed] : cases)
        EXPECT_EQ(ZarvoBlueResultText::RoundHalfDown(value), printed) << value;
    // A 7-AAD marker thirty decades out prints the int range's end.
    Rig rig;
    // Region 3 is the 7-AAD marker. At an intercept of 30 its position is 10^30, far beyond an
    // int.
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(rig.engine.GetRegionGatingEngine()->GetRegionAt(3, region), 0);
    static_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(30.0f);
    Fill(rig.engine, Cells());
    Evaluate(rig.engine);
    const QString row = ZarvoSybrathAssay::Row(rig.engine, {"FS-P", "FL1-P", "FL2-P", "FL3-P",
                                                            ZarvoSybrathAssay::AxisWord::LinearFlag,
                                                            ZarvoSybrathAssay::ForwardScatterGate::RegionGate});
    // Field 76, counted from 0, is the 7-AAD cut. Before it come 6 leading fields, 18 for the
    // counts, 12, 18 and 6 for PM3, PM1 and PM2, 2 totals, 3 gated totals, 3 for forward scatter,
    // 4 rectangle edges and 4 for the quadrant markers. A column added earlier in the row moves
    // this index. The leading space is part of the field.
    EXPECT_EQ(row.split(QLatin1Char(','))[76].toStdString(), " 2147483647");
}

// Runs the protocol on the test clock to the given step, forcing each step on.
void RunTo(CZarvoProtocol& protocol, int step)
{
    protocol.OnStart();
    // The limit of 200 turns a step that is never reached into a failure instead of an endless
    // loop. Steps are forced on, so the clock need not move.
    for (int tick = 0; tick < 200 && protocol.GetStepNumber() != step; ++tick)
    {
        protocol.NextStep();
        protocol.OnService();
    }
    ASSERT_EQ(protocol.GetStepNumber(), step);
}

TEST(SybrathBlue, SpeedRuleRetimesTheSettlingStepsAndRestartsTheCapillaryOnlyAtItsSteps)
{
    CZarvoManualClock clock;
    // Set before any Rig is built, so that engines and protocols run on the manual clock from the
    // start.
    ZarvoClock::SetSource(&clock);
    // The speed asked for, the speed that must result, and the time the settling step must get.
    // Speed 2 is kept with 10000 ms; 3 becomes 5 and, like 5 itself, gets 6000 ms.
    struct Case
    {
        int speed;
        int after;
        long settleMs;
    };
    for (const Case& c : {Case{2, 2, 10000}, Case{3, 5, 6000}, Case{5, 5, 6000}})
    {
        SCOPED_TRACE(c.speed);
        Rig rig;
        CZarvoBlueStepProtocol* adjust = rig.Find(ZarvoProtocolNames::kAdjustSettings);
        CZarvoBlueStepProtocol* sampling = rig.Find(ZarvoProtocolNames::kSampling);
        ASSERT_TRUE(adjust && sampling);
        BlueBuildTestKit::AdjustSettings(rig.engine);
        // The qualified call goes to the base class and bypasses this engine's own speed rule, so
        // an unadjusted 3 is stored. The change to 5 seen below must therefore come from starting
        // the sampling protocol.
        rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(c.speed);
        rig.engine.SetSampleCounter(3);
        sampling->OnStart();
        int speed = 0;
        rig.engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, c.after);
        // The settling step is the third of the sampling table but the fourth of the adjust table,
        // hence index 2 here and 3 in the loop below.
        EXPECT_EQ(sampling->Steps()[2].lnTimeAllocated, c.settleMs);
        QString log;
        rig.engine.GetAllLogEntries(0xF, log);
        EXPECT_TRUE(log.contains(QLatin1String("Sampling Protocol Started for Sample # 3"))) << log.toStdString();

        // The last step completes the run as soon as it is read.
        for (int step = 1; step < 15; ++step)
        {
            SCOPED_TRACE(step);
            // Puts back a known speed through the base class, so that each step starts from the
            // same state and not from what the previous pass left.
            rig.engine.CZarvoAssayEngine::SetCapillaryRunSpeed(5);
            RunTo(*adjust, step);
            clock.Advance(10);
            // Forgets the calls made while running to the step, so that a StartCapillaryRun found
            // afterwards stems from the speed change alone.
            rig.driver.Run().calls.clear();
            rig.engine.SetCapillaryRunSpeed(c.speed);
            rig.engine.GetCapillaryRunSpeed(speed);
            EXPECT_EQ(speed, c.after);
            EXPECT_EQ(adjust->Steps()[3].lnTimeAllocated, c.settleMs);
            // The restart depends on the step and not on the speed having changed: the case with
            // speed 5 sets the value already stored and still has to restart at these four steps.
            const bool restart = step == 4 || step == 6 || step == 7 || step == 11;
            EXPECT_EQ(rig.driver.Run().calls.count(QStringLiteral("StartCapillaryRun")) > 0, restart);
            if (restart)
            {
                int flow = 0;
                rig.driver.Run().GetFlowRate(flow);
                EXPECT_EQ(flow, c.after);
            }
            // Ends the run, so that the next pass can start the protocol again from its beginning.
            adjust->OnAbort();
        }
    }
    // The manual clock is local to this test, so the source is reset before it goes out of scope;
    // later tests would otherwise read a destroyed object.
    ZarvoClock::SetSource(nullptr);
}

// A data set with the given keywords besides the engine's own, written on an instrument of that serial.
QString DataSet(const QDir& dir, const QString& assayType, const QString& serial)
{
    // Calls with the same type and serial number share one path. The callers read data set 0,
    // whose type and serial are the same whichever call wrote it.
    const QString path = dir.filePath(QStringLiteral("%1-%2.fcs").arg(assayType, serial));
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.SetSerialNumber(serial);
    // Writes a data set with a freely chosen assay type. It calls the base class version directly,
    // skipping the one of CZarvoSybrathAssayEngine, and then adds the type keyword itself.
    struct Writer : CZarvoSybrathAssayEngine
    {
        QString type;
        int BeginWriteFCS(CZarvoFCSFile* file) override
        {
            CZarvoAssayEngine::BeginWriteFCS(file);
            WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), type);
            return 0;
        }
    } engine;
    // Has to be set before AppendFCSDataset, since the type is read when the keywords are written.
    engine.type = assayType;
    EXPECT_EQ(engine.Initialize(&driver), 0);
    Fill(engine, Cells());
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    EXPECT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
    EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
    engine.Shutdown();
    return path;
}

TEST(SybrathBlue, CompatibilityByAssayTypeThenSerialNumberWhenTheCheckIsOn)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* type;
        const char* written;
        const char* connected;
        bool check;
        bool detached;
        int compatible;
    };
    // In order: a foreign type fails even with equal serials; with the check off the serials do
    // not matter; with it on, different serials fail and equal ones pass. A connected instrument
    // without a serial number passes, and so does a detached driver, even though its serial
    // differs.
    const Case cases[] = {
        {"TRAMO", "S-1", "S-1", false, false, 0}, {"SYBRATH", "S-1", "S-2", false, false, 1},
        {"SYBRATH", "S-1", "S-2", true, false, 0}, {"SYBRATH", "S-1", "S-1", true, false, 1},
        {"SYBRATH", "S-1", "", true, false, 1},    {"SYBRATH", "S-1", "S-2", true, true, 1},
    };
    Rig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.connected);
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(DataSet(QDir(dir.path()), QLatin1String(c.type), QLatin1String(c.written)), ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        rig.driver.SetSerialNumber(QLatin1String(c.connected));
        CZarvoInstrumentDriverDetached detached;
        // Given the same serial number as the real driver, so that in the last case the detached
        // driver is the one thing that differs from the failing case.
        detached.SetSerialNumber(QLatin1String(c.connected));
        if (c.detached)
            rig.engine.SetInstrumentDriver(&detached);
        EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, false, c.check), c.compatible);
        // Puts the rig's own driver back before the detached one is destroyed at the end of the
        // pass.
        rig.engine.SetInstrumentDriver(&rig.driver);
    }
    // No driver: nothing to compare with.
    CZarvoSybrathAssayEngine bare;
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(DataSet(QDir(dir.path()), QStringLiteral("SYBRATH"), QStringLiteral("S-9")), ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    EXPECT_EQ(bare.DetermineFCSAssayCompatibility(&file, false, true), 1);
}

TEST(SybrathBlue, DataSetsCarryTheAssayTypeAndSixCompensationKeywordsReadBack)
{
    QTemporaryDir dir;
    // The inner block destroys the writing engine before the file is examined, so what is read
    // back comes from the file and not from live state.
    const QString path = dir.filePath(QStringLiteral("c.fcs"));
    {
        Rig rig;
        CZarvoEventDetection* detection = rig.engine.GetEventDetectionEngine();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j)
                    detection->SetColorCorrectionMatrixElement(i, j, 0.01f * float(1 + i * 3 + j));
        Fill(rig.engine, Cells());
        CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
        ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
        ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
    }
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the binary event data in the file does not
    // disturb the search.
    const QString text = QString::fromLatin1(raw.readAll());
    QStringList found;
    // The single dot before the value stands for whatever one character separates keyword and
    // value.
    QRegularExpression key(QStringLiteral("ZRV\\$CompensationPM(\\d)PM(\\d).([-0-9.]+)"));
    for (auto it = key.globalMatch(text); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        found << m.captured(1) + m.captured(2) + QLatin1Char('=') + m.captured(3);
    }
    // The keywords number the tubes in reverse, as 3 minus the matrix index: element (0,1) is
    // written as PM3PM2, hence 32=0.0200, and (2,1) as PM1PM2, hence 12=0.0800.
    EXPECT_EQ(found.join(QLatin1Char(' ')).toStdString(),
              "32=0.0200 31=0.0300 23=0.0400 21=0.0600 13=0.0700 12=0.0800");
    EXPECT_TRUE(text.contains(QLatin1String("SYBRATH")));

    // A fresh engine, so the two elements checked below can match only if BeginReadFCS took them
    // over from the keywords.
    Rig reader;
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    reader.engine.BeginReadFCS(&file);
    EXPECT_FLOAT_EQ(reader.engine.GetEventDetectionEngine()->GetColorCorrectionMatrixElement(2, 1), 0.08f);
    EXPECT_FLOAT_EQ(reader.engine.GetEventDetectionEngine()->GetColorCorrectionMatrixElement(0, 1), 0.02f);
}

class SybrathBlueRows : public testing::TestWithParam<RowCase>
{
};

TEST_P(SybrathBlueRows, HeaderOnceThenRowsEqualTheColumnRules)
{
    const RowCase c = GetParam();
    QTemporaryDir dir;
    Rig rig;
    CZarvoEventDetection* detection = rig.engine.GetEventDetectionEngine();
    // Two elements with different values, so that the compensation columns differ: they print as
    // -5.0 and -12.5.
    detection->SetColorCorrectionMatrixElement(2, 1, 0.05f);
    detection->SetColorCorrectionMatrixElement(1, 2, 0.125f);
    // The commas must reach the row as semicolons, which is what the expected ID handed to
    // PrepareRowCase spells out.
    rig.engine.SetSampleID(QStringLiteral("x,y,z"));
    rig.engine.SetWorklistFileName(QLatin1String(c.worklist));
    Setting setting;
    PrepareRowCase(rig.engine, c, QStringLiteral("x;y;z"), setting);
    // An assertion that fails in a helper does not end the test, so it is checked here before the
    // incomplete setting is used.
    if (HasFatalFailure())
        return;
    // Counting may be off, yet this engine still takes forward scatter inside the rectangle: 15
    // cells and not 17.
    setting.fscInRegion = true;
    CZarvoPersistenceEngine* files = rig.engine.GetPersistenceEngine();
    CZarvoCSVFile* csv = nullptr;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    ASSERT_EQ(files->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
    QByteArray rows;
    // Two samples go into one open file, so that a header repeated before the second row would
    // show. The sample counter is part of the row, so the expected row is built in the same pass.
    for (int sample = 1; sample <= 2; ++sample)
    {
        rig.engine.SetSampleCounter(sample);
        ASSERT_EQ(files->AppendCSVDataset(csv), 0);
        rows += Expected(rig.engine, Cells(), setting).toLatin1();
    }
    ASSERT_EQ(files->CloseCSVFile(csv), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray actual = file.readAll();
    QString serial, version;
    rig.driver.GetSerialNumber(serial);
    rig.engine.GetVersion(version);
    // The header block and captions appear once, ahead of both rows. The WorkList caption is
    // expected only when the case names a worklist.
    const QByteArray expected = QStringLiteral("Current Date - %1\r\nInstrument Serial Number - %2\r\nSoftware Name - "
                                               "Sybrath\r\nVersion Number - %3\r\n\r\n")
                                    .arg(Date(ZarvoClock::WallSeconds()), serial, version)
                                    .toLatin1() +
                                Captions(*c.worklist != 0) + rows;
    // Splitting at the line feed leaves the carriage return on each line, so the line endings are
    // compared as well.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(a.size(), e.size()) << actual.toStdString();
    for (int i = 0; i < e.size(); ++i)
        EXPECT_EQ(a[i].toStdString(), e[i].toStdString()) << "line " << i + 1;
}

// Covers counting on and off, and a missing gate in each mode: index 2 is LR among the gated
// gates, 4 is Right among the ungated ones. The last case also brings a worklist name with a
// comma. The case names become part of the test names, so they must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SybrathBlueRows,
                         testing::Values(RowCase{"counting", true, -1, ""}, RowCase{"all", false, -1, ""},
                                         RowCase{"noLR", true, 2, ""}, RowCase{"noRight", false, 4, "wl,2.zwl"}),
                         [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });
} // namespace
