// The early plate mitochondrial-potential engine: its tables against their transcription, the
// adjust-settings run through the plate's loading phases, the sampling start, the data sets' keywords and
// the result rows byte for byte.
#include "CZarvoSybrathAssayEngineTivan96.h"
#include "SybrathRows.h"
#include "ZarvoSybrath.h"

#include "base/CZarvoHandleRegistry.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/early/CZarvoEarlyAssayProtocols.h"
#include "generations/early/ZarvoEarlyRegions.h"
#include "runner/ZarvoProtocolNames.h"
#include "platform/ZarvoClock.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using namespace SybrathRows;

// Lifts the inherited protocol list to public access so that a test can walk the protocols in
// their stored order; nothing else of the engine changes.
struct Engine : CZarvoSybrathAssayEngineTivan96
{
    using CZarvoAssayEngine::m_vecProtocols;
};

// The engine is given the driver's address, so the driver is declared first and outlives it.
// Shutdown runs in the destructor body, while both members still exist.
struct Rig
{
    Rig() : driver(4, 20000, 12)
    {
        // The settings byte and the flow constant go in before Initialize, so that what the engine
        // reads from the driver there is already in place.
        driver.SettingsImage()[476] = 0;
        driver.Run().SetFlowConstant(0.1f);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor
        // can't use it. A failed start is therefore reported, but the test body still runs.
        EXPECT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(engine.ResetLogFile(), 0);
    }
    ~Rig() { engine.Shutdown(); }
    CZarvoProtocol* Find(const QString& name)
    {
        // The status of FindProtocol is dropped. Starting from null means a lookup that sets
        // nothing gives null, not an indeterminate pointer.
        CZarvoProtocol* protocol = nullptr;
        engine.FindProtocol(name, protocol);
        return protocol;
    }
    CTestInstrumentDriver driver;
    Engine engine;
};

// Renders a protocol as the text the transcription file holds: a title, name and version, then one
// line per step with number, description, allotted time, yes or no for a forced next step, and the
// XML. A change to this layout breaks the comparison even when the steps are right.
QString Dump(const char* title, CZarvoProtocol& protocol)
{
    QString name, version;
    protocol.GetProtocolName(name);
    protocol.GetProtocolVersion(version);
    QString text = QStringLiteral("== %1\nname: %2\nversion: %3\n").arg(QLatin1String(title), name, version);
    // Step numbers start at 1, so the count itself is the last valid argument of GetStep.
    for (int n = 1; n <= protocol.GetStepCount(); ++n)
    {
        const CZarvoProtocol::ProtocolStep& step = *protocol.GetStep(n);
        text += QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                    .arg(step.nStepNumber)
                    .arg(step.strDescription)
                    .arg(step.lnTimeAllocated)
                    .arg(step.bAllowForcedNextStep ? QStringLiteral("yes") : QStringLiteral("no"))
                    .arg(step.strXML);
    }
    return text;
}

TEST(SybrathPlate, ProtocolsEqualTheirTranscriptionInTheirOrderAndEachStepIsWellFormedXml)
{
    Rig rig;
    QStringList names;
    for (CZarvoProtocol* protocol : rig.engine.m_vecProtocols)
        names << protocol->GetProtocolName();
    // Joining the names checks their number, spelling and order in a single comparison.
    EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(),
              "Zarvo Sequencer|Adjust Settings Protocol|Sampling Protocol|Quick Clean Protocol|Back Flush Protocol");
    QString dump = Dump("Sybrath plate adjust settings", *rig.Find(ZarvoProtocolNames::kAdjustSettings)) +
                   Dump("Sybrath plate sampling", *rig.Find(ZarvoProtocolNames::kSampling));
    QFile transcription(QStringLiteral(ZARVO_SYBRATH_PLATE_STEPS));
    ASSERT_TRUE(transcription.open(QIODevice::ReadOnly));
    // Both sides go through QString to UTF-8, so the Latin-1 transcription is compared character
    // by character, line ends included.
    EXPECT_EQ(dump.toStdString(), QString::fromLatin1(transcription.readAll()).toStdString());
    // These two protocols are not part of the transcription; here they need at least one step, and
    // the first must have no description.
    for (const QString& name : {ZarvoProtocolNames::kQuickClean, ZarvoProtocolNames::kBackFlush})
    {
        const CZarvoProtocol::ProtocolStep* first = rig.Find(name)->GetStep(1);
        ASSERT_NE(first, nullptr) << name.toStdString();
        EXPECT_TRUE(first->strDescription.isEmpty()) << name.toStdString();
    }

    QTemporaryDir dir;
    QStringList files;
    for (const QString& name : {ZarvoProtocolNames::kAdjustSettings, ZarvoProtocolNames::kSampling})
        for (int n = 1; n <= rig.Find(name)->GetStepCount(); ++n)
        {
            const CZarvoProtocol::ProtocolStep& step = *rig.Find(name)->GetStep(n);
            // The number of files written so far makes the name, so it runs on across both
            // protocols and the second does not overwrite the steps of the first.
            QFile file(dir.filePath(QStringLiteral("step%1.xml").arg(files.size())));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The QFile goes out of scope at the end of each pass, which flushes and closes it
            // before xmllint reads it.
            file.write(step.strXML.toLatin1());
            files << file.fileName();
        }
    QProcess lint;
    // One xmllint process checks all the step files; --noout suppresses the parsed tree, and a
    // malformed file gives a non-zero exit code.
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    // False also when the process could not start, so a machine without xmllint fails here and not
    // on the exit code.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(SybrathPlate, InitializeUsesPmtsOneToThreeAndTheAssaysParametersRegionsAndGates)
{
    Rig rig;
    // 7 is binary 111: one bit for each of the three photomultipliers.
    EXPECT_EQ(rig.driver.Run().GetPMTstoUse(), 7);
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    // The position in this table is the parameter number: the peaks are 0 to 3, width 4, time 5
    // and the logarithmic peaks 6 to 9.
    const char* names[10][2] = {{"FSCMax", "FS-P"},       {"PM1Max", "FL1-P"},      {"PM2Max", "FL2-P"},
                                {"PM3Max", "FL3-P"},      {"FSCWidth", "FS-W"},     {"TimeMax", "TIME"},
                                {"FSCLogMax", "FS-PL"},   {"PM1LogMax", "FL1-PL"},  {"PM2LogMax", "FL2-PL"},
                                {"PM3LogMax", "FL3-PL"}};
    for (int p = 0; p < 10; ++p)
    {
        QString name, shortName;
        ASSERT_EQ(repository->GetParameterName(p, name, shortName), 0);
        EXPECT_EQ(name.toStdString(), names[p][0]);
        EXPECT_EQ(shortName.toStdString(), names[p][1]);
    }
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    // Name, X parameter and Y parameter. The axes are given by short name and looked up in the
    // repository, so for region 0 FS-PL should resolve to parameter 6 and FL3-PL to 9.
    const char* regions[4][3] = {{"Events of Interest", "FS-PL", "FL3-PL"},
                                 {"JC-1 Green{PM3}", "FL3-PL", "FL1-PL"},
                                 {"JC-1 Orange{PM1}", "FL1-PL", "FL3-PL"},
                                 {"7-AAD Red{PM2}", "FL2-PL", "FL1-PL"}};
    CZarvoRegion* beyond = nullptr;
    // Index 4 must be refused, which together with the loop below pins the number of regions at
    // exactly four.
    EXPECT_NE(gating->GetRegionAt(4, beyond), 0);
    for (int r = 0; r < 4; ++r)
    {
        CZarvoRegion* region = nullptr;
        ASSERT_EQ(gating->GetRegionAt(r, region), 0);
        QString name;
        region->GetName(name);
        EXPECT_EQ(name.toStdString(), regions[r][0]);
        auto* two = dynamic_cast<CZarvoTwoParameterRegion*>(region);
        // Must be an ASSERT: the axis checks below dereference the cast's result.
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->GetXParameter(), repository->FindParameterNum(QLatin1String(regions[r][1])));
        EXPECT_EQ(two->GetYParameter(), repository->FindParameterNum(QLatin1String(regions[r][2])));
    }
    // The R numbers are region indexes from the table above, so reordering the regions changes
    // what the gates mean. R0 is "Events of Interest", and a "Dot Plot Gated" gate is its plain
    // counterpart with R0 put in front: UR is R1 AND R2, its gated form R0 AND R1 AND R2.
    const char* gates[13][2] = {{"UL", "(NOT R1) AND R2"},
                                {"UR", "R1 AND R2"},
                                {"LL", "(NOT R1) AND (NOT R2)"},
                                {"LR", "R1 AND (NOT R2)"},
                                {"Events of Interest", "R0"},
                                {"UL Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
                                {"UR Dot Plot Gated", "R0 AND R1 AND R2"},
                                {"LL Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
                                {"LR Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
                                {"Right", "R3"},
                                {"Left", "(NOT R3)"},
                                {"Right Dot Plot Gated", "R0 AND R3"},
                                {"Left Dot Plot Gated", "R0 AND (NOT R3)"}};
    ASSERT_EQ(gating->GetGateCount(), 13);
    for (int g = 0; g < 13; ++g)
    {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(gating->GetGateAt(g, gate), 0);
        QString name, definition;
        gate->GetName(name);
        gate->GetDefinition(definition);
        EXPECT_EQ(name.toStdString(), gates[g][0]);
        EXPECT_EQ(definition.toStdString(), gates[g][1]);
    }
}

TEST(SybrathPlate, FactoryGivesNoEngineWhenInitializeFails)
{
    // Zero is the null handle in both directions: no driver goes in, and no engine may come out.
    EXPECT_EQ(CreateZarvoSybrathAssayEngine(0), 0);
}

// The host's side of an adjust-settings run.
struct Host
{
    // The callbacks are plain functions without an object, so the counts are static. They outlive
    // a test and have to be zeroed before a run.
    static inline int started = 0;
    static inline int completed = 0;
    static void Start(intptr_t, ZarvoHandle) { ++started; }
    static void Complete(intptr_t) { ++completed; }
    // Picks the first well, counted from 1. The tray is then expected to get LoadWell(0,0), which
    // counts from 0.
    static bool Select(intptr_t, long& row, long& column)
    {
        row = 1;
        column = 1;
        return true;
    }
};

TEST(SybrathPlate, AdjustSettingsReadsNoStepBeforeTheLoadingPhasesAndTellsTheHostOnce)
{
    Rig rig;
    Host::started = Host::completed = 0;
    rig.engine.RegisterStartAdjustSettingsCallback(&Host::Start);
    rig.engine.RegisterAdjustSettingsCompleteCallback(&Host::Complete);
    rig.engine.RegisterAdjustWellSelectionCallback(&Host::Select);
    auto* adjust = dynamic_cast<CZarvoEarlyAdjustSettingsProtocol*>(rig.Find(ZarvoProtocolNames::kAdjustSettings));
    ASSERT_NE(adjust, nullptr);
    ASSERT_EQ(adjust->OnStart(), 0);
    int ticks = 0;
    // The limit of 50 ends the loop if the phase stops advancing; the check for eight ticks then
    // fails instead of the test hanging.
    while (adjust->GetLoadingPhase() < CZarvoAdjustSettingsProtocolTivan96::kPreparationDone && ticks < 50)
    {
        EXPECT_EQ(adjust->OnService(), 0);
        // Step 0 means that no step has been read yet, which must hold through all the loading
        // phases.
        EXPECT_EQ(adjust->GetStepNumber(), 0) << "tick " << ticks;
        ++ticks;
    }
    EXPECT_EQ(ticks, 8);
    EXPECT_TRUE(rig.driver.Load().Commands().contains(QStringLiteral("LoadWell(0,0)")))
        << rig.driver.Load().Commands().join(QLatin1Char(' ')).toStdString();
    // Finished loading does not yet tell the host. The next service reads step 1, calls the start
    // callback and sets the loading phase back to 0.
    EXPECT_EQ(Host::started, 0);
    EXPECT_EQ(adjust->OnService(), 0);
    EXPECT_EQ(adjust->GetStepNumber(), 1);
    EXPECT_EQ(Host::started, 1);
    EXPECT_EQ(adjust->GetLoadingPhase(), 0);
    // Forward to "Adjust Settings...", where only the operator ends the five minutes.
    for (int step = 1; step < 7; ++step)
    {
        // Steps 1 to 6 refuse a forced advance by the operator, but NextStep called from here
        // still moves the protocol on. The OnService after it lets the protocol take up the new
        // step, so six passes lead from step 1 to step 7.
        EXPECT_FALSE(adjust->AllowForcedNextStep());
        adjust->NextStep();
        adjust->OnService();
    }
    ASSERT_EQ(adjust->GetStepNumber(), 7);
    EXPECT_TRUE(adjust->AllowForcedNextStep());
    adjust->NextStep();
    adjust->OnService();
    EXPECT_EQ(adjust->GetStepNumber(), 8);
    // Still one: the start callback belongs to the first step and must not fire again on later
    // ones.
    EXPECT_EQ(Host::started, 1);
    // An abort completes the run for the host too.
    adjust->OnAbort();
    EXPECT_EQ(Host::completed, 1);
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_TRUE(log.contains(QLatin1String("AdjustSettings Protocol Completed"))) << log.toStdString();
}

TEST(SybrathPlate, SamplingStartNamesTheNextSampleAndCountsOneStart)
{
    Rig rig;
    // The start announces the sample after the counter's value, so a counter of 4 has to appear in
    // the log as sample 5.
    rig.engine.SetSampleCounter(4);
    auto* sampling = dynamic_cast<CZarvoEarlySamplingProtocol*>(rig.Find(ZarvoProtocolNames::kSampling));
    ASSERT_NE(sampling, nullptr);
    ASSERT_EQ(sampling->OnStart(), 0);
    EXPECT_EQ(sampling->GetStartCount(), 1);
    QString log;
    rig.engine.GetAllLogEntries(0xF, log);
    EXPECT_TRUE(log.contains(QLatin1String("Sampling Protocol Started for Sample # 5"))) << log.toStdString();
    EXPECT_FALSE(sampling->AllowForcedNextStep());
}
} // namespace

namespace
{
// Writes one data set and one result row per call into a session and a CSV file of the directory.
struct Files
{
    // Borrows the persistence engine of the assay engine, so a Files object has to be declared
    // after its Rig and is then destroyed before the engine shuts down.
    explicit Files(CZarvoAssayEngine& engine) : persistence(engine.GetPersistenceEngine())
    {
        EXPECT_EQ(persistence->OpenFCSSession(dir.filePath(QStringLiteral("s.fcs")).toUtf8().constData(), ZarvoAppend,
                                              session, false, false),
                  0);
        EXPECT_EQ(persistence->OpenCSVFile(csvPath().toUtf8().constData(), ZarvoAppend, csv), 0);
    }
    ~Files() { Close(); }
    // Can be called twice: the pointers are cleared, so the destructor does nothing after an
    // explicit Close. Tests close explicitly because they read the files back while this object
    // still exists.
    void Close()
    {
        if (csv)
            persistence->CloseCSVFile(csv);
        if (session)
            persistence->CloseFCSSession(session, nullptr);
        csv = nullptr;
        session = nullptr;
    }
    QString csvPath() const { return dir.filePath(QStringLiteral("s.csv")); }
    // Reads from disk, so call it after Close. A file that can't be opened gives an empty array,
    // which the comparisons then report.
    QByteArray Csv() const
    {
        QFile file(csvPath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Removes the directory and its contents when destroyed, so the written files can be read only
    // while this object lives.
    QTemporaryDir dir;
    CZarvoPersistenceEngine* persistence;
    CZarvoFCSSession* session = nullptr;
    CZarvoCSVFile* csv = nullptr;
};

TEST(SybrathPlate, DataSetsCarryTheAssayTypeAndSixCompensationKeywordsInOrder)
{
    Rig rig;
    CZarvoEventDetection* detection = rig.engine.GetEventDetectionEngine();
    ASSERT_EQ(detection->GetNumChannels(), 4);
    // Gives each off-diagonal element its own value, so that a swapped row and column shows: (0,1)
    // becomes 0.02 and (1,0) 0.04.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j)
                detection->SetColorCorrectionMatrixElement(i, j, 0.01f * float(1 + i * 3 + j));
    Fill(rig.engine, Cells());
    Files files(rig.engine);
    ASSERT_EQ(files.persistence->AppendFCSDataset(files.session, true), 0);
    files.Close();
    QFile file(files.dir.filePath(QStringLiteral("s.fcs")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the binary event data in the file can't upset
    // the search for keywords.
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("ZRV$ASSAYTYPE")) && text.contains(QLatin1String("SYBRATH")));
    QStringList found;
    // The bare dot after the second digit matches whichever delimiter stands between keyword and
    // value.
    QRegularExpression key(QStringLiteral("ZRV\\$CompensationPM(\\d)PM(\\d).([-0-9.]+)"));
    for (auto it = key.globalMatch(text); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        // Shortens a match to its two photomultiplier digits and value, such as 32=0.0200, in the
        // order of the file.
        found << m.captured(1) + m.captured(2) + QLatin1Char('=') + m.captured(3);
    }
    // Index 0 is PM3, 1 PM2, 2 PM1: (PM3,PM2) is element (0,1).
    EXPECT_EQ(found.join(QLatin1Char(' ')).toStdString(),
              "32=0.0200 31=0.0300 23=0.0400 21=0.0600 13=0.0700 12=0.0800");
}

// Adds nothing to the base class; TEST_P needs a fixture class that carries the parameter type.
class SybrathPlateRows : public testing::TestWithParam<RowCase>
{
};

TEST_P(SybrathPlateRows, HeaderOnceThenRowsEqualTheColumnRules)
{
    const RowCase c = GetParam();
    Rig rig;
    CZarvoEventDetection* detection = rig.engine.GetEventDetectionEngine();
    detection->SetColorCorrectionMatrixElement(2, 1, 0.05f);
    detection->SetColorCorrectionMatrixElement(2, 0, 0.125f);
    detection->SetColorCorrectionMatrixElement(0, 2, -0.3f);
    // The comma would split the cell, so the row is expected to carry "A;B", the text handed to
    // PrepareRowCase below.
    rig.engine.SetSampleID(QStringLiteral("A,B"));
    rig.engine.SetWorklistFileName(QLatin1String(c.worklist));
    Setting setting;
    PrepareRowCase(rig.engine, c, QStringLiteral("A;B"), setting);
    // An ASSERT inside a helper returns from the helper alone, so the test has to stop itself
    // here.
    if (HasFatalFailure())
        return;
    Files files(rig.engine);
    for (int sample = 1; sample <= 2; ++sample)
    {
        // Two appends to one open file show that the header and captions are written once, ahead
        // of the first row.
        rig.engine.SetSampleCounter(sample);
        ASSERT_EQ(files.persistence->AppendCSVDataset(files.csv), 0);
    }
    files.Close();
    const QByteArray csv = files.Csv();
    QString serial, version;
    rig.driver.GetSerialNumber(serial);
    rig.engine.GetVersion(version);
    // Five lines: four with text and a blank one. The date, serial number and version are taken
    // from the running objects, not fixed in the test.
    const QByteArray header = QStringLiteral("Current Date - %1\r\nInstrument Serial Number - %2\r\nSoftware Name - "
                                             "Sybrath\r\nVersion Number - %3\r\n\r\n")
                                  .arg(Date(ZarvoClock::WallSeconds()), serial, version)
                                  .toLatin1();
    QByteArray rows;
    for (int sample = 1; sample <= 2; ++sample)
    {
        // Expected works from the engine's current state, and the appends left the counter at 2,
        // so it is set again for the row being built.
        rig.engine.SetSampleCounter(sample);
        rows += Expected(rig.engine, Cells(), setting).toLatin1();
    }
    const QByteArray expected = header + Captions(*c.worklist != 0) + rows;
    // Splitting at the line feed alone leaves the carriage return on each piece, so the line ends
    // are compared too.
    const QList<QByteArray> actualLines = csv.split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    // Must be an ASSERT, since the loop below indexes the actual lines by the number of expected
    // ones.
    ASSERT_EQ(actualLines.size(), expectedLines.size()) << csv.toStdString();
    for (int i = 0; i < expectedLines.size(); ++i)
        EXPECT_EQ(actualLines[i].toStdString(), expectedLines[i].toStdString()) << "line " << i + 1;
    // Index 7 is the first row, behind five header lines and two caption lines. A comma kept in
    // the sample ID "A,B" would make the count 98.
    EXPECT_EQ(csv.split('\n')[7].count(','), 97) << "cells of a row";
}

INSTANTIATE_TEST_SUITE_P(Cases, SybrathPlateRows,
                         testing::Values(RowCase{"counting", true, -1, ""}, RowCase{"all", false, -1, ""},
                                         RowCase{"noUR", true, 1, ""}, RowCase{"noLeft", false, 5, ""},
                                         RowCase{"worklist", true, -1, "plate,1.zwl"}),
                         [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });
} // namespace

namespace
{
TEST(SybrathPlate, OnlyItsOwnAssaysDataSetsAreTakenAndAFailedBaseWriteIsPassedOn)
{
    QTemporaryDir dir;
    // Writes a session file whose data set carries the given assay type and returns its path. Each
    // call uses its own engine and driver, apart from the Rig that judges the files.
    const auto write = [&dir](const QString& type)
    {
        const QString path = dir.filePath(type + QStringLiteral(".fcs"));
        struct Writer : Engine
        {
            QString type;
            // Calls the common base directly, passing over the plate engine's own version, so that
            // the type written here is the one this override chooses.
            int BeginWriteFCS(CZarvoFCSFile* file) override
            {
                CZarvoAssayEngine::BeginWriteFCS(file);
                WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), type);
                return 0;
            }
        } writer;
        writer.type = type;
        CTestInstrumentDriver driver(4, 20000, 12);
        driver.SettingsImage()[476] = 0;
        EXPECT_EQ(writer.Initialize(&driver), 0);
        Fill(writer, Cells());
        CZarvoFCSSession* session = nullptr;
        CZarvoPersistenceEngine* files = writer.GetPersistenceEngine();
        EXPECT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
        EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
        EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
        // The driver is declared after the writer and is destroyed first, so the engine has to be
        // shut down here while its driver still exists.
        writer.Shutdown();
        return path;
    };
    Rig rig;
    // "SYBRATHX" begins with the right name but must still be refused: the whole value has to
    // match.
    for (const auto& [type, compatible] : {std::pair{"SYBRATH", 1}, {"BRASTEL", 0}, {"TRAMO", 0}, {"SYBRATHX", 0}})
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(write(QLatin1String(type)), ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        EXPECT_EQ(rig.engine.DetermineFCSAssayCompatibility(&file, false, false), compatible) << type;
    }
    // Without a file the base class's write fails, and the engine has to hand that status on.
    EXPECT_NE(rig.engine.BeginWriteFCS(nullptr), 0);
}
} // namespace

namespace
{
// The rows of a result file behind its header lines.
QStringList RowsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray captions = Captions(false);
    // Finds the rows by the captions, so the header lines before them, with their date and
    // version, play no part in the comparison.
    const qsizetype at = bytes.indexOf(captions);
    EXPECT_NE(at, -1);
    return QString::fromLatin1(bytes.mid(at + captions.size())).split(QStringLiteral("\r\n"));
}

TEST(SybrathPlate, ExportingTheSessionWritesTheRowsOfTheLiveAppends)
{
    QTemporaryDir dir;
    const QByteArray session = dir.filePath(QStringLiteral("s.SYB.FCS")).toUtf8();
    const QByteArray live = dir.filePath(QStringLiteral("live.SYB.CSV")).toUtf8();
    const QByteArray exported = dir.filePath(QStringLiteral("export.SYB.CSV")).toUtf8();
    // Wall time held still: the analysis time a row carries is the latest data set stamp so far, so a second
    // passing between two samples would move the exported first row's time away from the live one's.
    CZarvoManualClock clock(1000, QDateTime::currentSecsSinceEpoch());
    ZarvoClock::SetSource(&clock);
    struct TRestoreClock
    {
        // The clock source is process-wide. This object is declared after the clock and so is
        // destroyed before it, which puts the default back on an early ASSERT return too.
        ~TRestoreClock() { ZarvoClock::SetSource(nullptr); }
    } restoreClock;
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    driver.Run().SetFlowConstant(0.1f);
    const ZarvoHandle engine = CreateZarvoSybrathAssayEngine(CZarvoHandleRegistry::Instance().Add(
        static_cast<CZarvoInstrumentDriver*>(&driver), CZarvoHandleRegistry::Kind::Driver));
    ASSERT_NE(engine, 0);
    // Gets the object behind the handle, so that samples can be prepared directly while files are
    // written through the exported C functions.
    auto* sybrath = dynamic_cast<CZarvoSybrathAssayEngineTivan96*>(ZarvoExports::Engine(engine));
    ASSERT_NE(sybrath, nullptr);
    Place(*sybrath);
    const ZarvoHandle fcs = ZarvoAssayEngine_OpenFCSSession(engine, session.constData(), ZarvoAppend, false, false);
    const ZarvoHandle csv = ZarvoAssayEngine_OpenCSVFile(engine, live.constData(), ZarvoAppend);
    ASSERT_TRUE(fcs && csv);
    std::vector<Cell> cells = Cells();
    for (int sample = 1; sample <= 3; ++sample)
    {
        sybrath->SetSampleCounter(sample);
        // The third sample ID begins with the TEXT's delimiter.
        sybrath->SetSampleID(sample == 3 ? QStringLiteral("/C3, plate") : QStringLiteral("C%1, plate").arg(sample));
        // The second sample counts without its gate.
        CZarvoGate* gate = nullptr;
        sybrath->GetRegionGatingEngine()->GetGateAt(0, gate);
        // Set on each pass, so the gate that sample 2 switches off is on again for sample 3.
        gate->SetState(sample != 2);
        // Drops one cell from the end for each further sample: sample 1 has them all, sample 3
        // lacks the last two. The rows therefore differ, and a mix-up in the export would show.
        Fill(*sybrath, std::vector<Cell>(cells.begin(), cells.end() - (sample - 1)));
        Evaluate(*sybrath);
        // Data set and live row are written from the same engine state, which is what makes the
        // exported row comparable.
        ASSERT_EQ(ZarvoAssayEngine_AppendFCSDataset(engine, fcs), 0);
        ASSERT_EQ(ZarvoAssayEngine_AppendCSVDataset(engine, csv), 0);
    }
    ASSERT_EQ(ZarvoAssayEngine_CloseCSVFile(engine, csv), 0);
    // Exports from the session while it is still open for appending.
    ASSERT_EQ(ZarvoAssayEngine_ExportToCSVFile(engine, fcs, exported.constData(), 0, nullptr), 0);
    ZarvoAssayEngine_CloseFCSSession(engine, fcs, nullptr);
    ShutdownZarvoAssayEngine(engine);
    const QStringList rows = RowsOf(QString::fromUtf8(live));
    ASSERT_EQ(rows.size(), 4); // three rows and the empty piece after the last line end
    const QStringList again = RowsOf(QString::fromUtf8(exported));
    ASSERT_EQ(again.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(again[i].toStdString(), rows[i].toStdString()) << "row " << i + 1;
}

TEST(SybrathPlate, AProtocolThatCannotBeCreatedFailsInitialize)
{
    // The protocols find no protocol engine while they are created.
    struct Failing : Engine
    {
        // True only while the protocols are prepared. The rest of Initialize gets the real
        // protocol engine, so the failure comes from creating a protocol.
        bool preparing = false;
        CZarvoProtocolEngine* GetProtocolEngine() override
        {
            return preparing ? nullptr : Engine::GetProtocolEngine();
        }
        int PrepareProtocols() override
        {
            preparing = true;
            // The result is held so that the flag can be cleared before returning.
            const int result = Engine::PrepareProtocols();
            preparing = false;
            return result;
        }
    } engine;
    CTestInstrumentDriver driver(4, 20000, 12);
    driver.SettingsImage()[476] = 0;
    EXPECT_NE(engine.Initialize(&driver), 0);
    // Shutdown must also cope with an engine whose Initialize failed. It is called here because
    // the driver, declared later, is destroyed first.
    engine.Shutdown();
}

TEST(SybrathPlate, RegionsWriteTheEarlyKeywordsAndTextsBecomeLatin1)
{
    Rig rig;
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(gating->GetRegionAt(0, region), 0);
    // The concrete class matters, because the early regions write their own keywords; region 0 is
    // a rectangle and regions 1 to 3 are dot plot markers.
    EXPECT_NE(dynamic_cast<CZarvoRectRegionEarly*>(region), nullptr);
    for (int r = 1; r <= 3; ++r)
    {
        ASSERT_EQ(gating->GetRegionAt(r, region), 0);
        EXPECT_NE(dynamic_cast<CZarvoDotPlotMarkerEarly*>(region), nullptr) << r;
    }
    Fill(rig.engine, Cells());
    Evaluate(rig.engine);
    // Omega, hyphen, micro sign, comma, 1, as UTF-8. Latin-1 has no omega, so it becomes a
    // question mark; the micro sign becomes the single byte B5 and the comma a semicolon.
    rig.engine.SetSampleID(QString::fromUtf8("\xce\xa9-\xc2\xb5,1"));
    Files files(rig.engine);
    ASSERT_EQ(files.persistence->AppendCSVDataset(files.csv), 0);
    files.Close();
    // value(7) gives an empty array when the file has too few lines, so a missing row fails the
    // check instead of reading out of range.
    const QByteArray row = files.Csv().split('\n').value(7);
    EXPECT_TRUE(row.startsWith(" 0, ?-\xb5;1,")) << row.toStdString();
}
} // namespace
