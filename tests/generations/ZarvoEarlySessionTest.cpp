// The early persistence engine: data sets written pair by pair into the session file behind the early
// fixed TEXT start, chained by "$NEXTDATA", read back, and the log lines of opening and closing.
#include "generations/early/CZarvoDriverSettingsEarly.h"
#include "generations/early/CZarvoEngineFormEarly.h"
#include "generations/early/CZarvoPersistenceEngineEarly.h"

#include "base/ZarvoLibrary.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFile.h"
#include "platform/ZarvoClock.h"

#include "EarlyTestDrivers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace early_test;

namespace
{
class EarlySession : public EarlyLibraryTest
{
protected:
    void SetUp() override
    {
        EarlyLibraryTest::SetUp();
        engine = std::make_unique<CLogEngine>();
        ASSERT_EQ(engine->Initialize(&instrument), 0);
        files = engine->GetPersistenceEngine();
        ASSERT_NE(dynamic_cast<CZarvoPersistenceEngineEarly*>(files), nullptr);
        CZarvoEventRepository* r = engine->GetActiveEventRepository();
        ASSERT_EQ(r->Create(4, false), 0);
        const char* names[] = {"PM3-PL", "PM2-PL", "PM1-PL", "FSC-P"};
        for (int p = 0; p < 4; ++p)
            r->SetParameterName(p, QString("Channel %1").arg(p), names[p], false, false);
    }
    void TearDown() override
    {
        engine->Shutdown();
        engine.reset();
        EarlyLibraryTest::TearDown();
    }
    void AddEvents(int count)
    {
        CZarvoEventRepository* r = engine->GetActiveEventRepository();
        r->ClearAllEvents();
        for (int e = 0; e < count; ++e)
        {
            float* row = nullptr;
            ASSERT_EQ(r->CreateEventA(row), 0);
            for (int p = 0; p < r->GetNumParameters(); ++p)
                row[p] = float(e * 10 + p);
        }
    }
    // Writes fail once this many more bytes have been written.
    void FillTheDiskAfter(long bytes)
    {
        auto written = std::make_shared<long>(0);
        CZarvoFile::SetFaultHook(
            [written, bytes](ZarvoFileStep step, const QString&, qint64 size) -> qint64
            {
                if (step != ZarvoFileStep::Write)
                    return size;
                *written += long(size);
                return *written > bytes ? 0 : size;
            });
    }
    QByteArray Bytes(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    CScriptedInstrument instrument;
    std::unique_ptr<CLogEngine> engine;
    CZarvoPersistenceEngine* files = nullptr;
    QTemporaryDir dir;
};
} // namespace

TEST_F(EarlySession, DataSetsBeginWithTheFixedTextStartAndAreChained)
{
    const QString path = dir.filePath("run/1.fcs");
    const QString slashName = path;
    QDir().mkpath(dir.filePath("run"));
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoCreate, session, false, false), 0);
    AddEvents(3);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    const QByteArray one = Bytes(path);
    ASSERT_GE(one.size(), 58);
    EXPECT_EQ(one.left(10), "FCS3.0    ");
    EXPECT_EQ(one.mid(10, 8), "      58");
    EXPECT_EQ(one.mid(58, CZarvoPersistenceEngineEarly::FixedTextStart(path).size()),
              CZarvoPersistenceEngineEarly::FixedTextStart(path));
    EXPECT_TRUE(CZarvoPersistenceEngineEarly::FixedTextStart(path).contains("/$SYS/ /ZRV$DataSetName/"));
    EXPECT_TRUE(CZarvoPersistenceEngineEarly::FixedTextStart(path).contains("run//1.fcs/$FIL/"));
    // A path from the root begins behind a blank, so that "ZRV$DataSetName" and "$FIL" stay keywords of their
    // own; a name that does not begin with "/" is written as it is.
    ASSERT_TRUE(path.startsWith('/'));
    EXPECT_TRUE(CZarvoPersistenceEngineEarly::FixedTextStart(path).contains("/ZRV$DataSetName/ //"));
    EXPECT_TRUE(CZarvoPersistenceEngineEarly::FixedTextStart("run/1.fcs").endsWith("/$FIL/run//1.fcs/"));

    AddEvents(2);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    const QByteArray two = Bytes(path);
    const int second = one.size();
    EXPECT_EQ(two.mid(second, 6), "FCS3.0");
    // Only the first data set's $NEXTDATA changed: it now reads the distance to the second.
    const int next = one.indexOf("$NEXTDATA/") + 10;
    EXPECT_EQ(two.mid(next, 10), QByteArray::number(second).rightJustified(10, ' '));
    QByteArray unchanged = two.left(second);
    unchanged.replace(next, 10, one.mid(next, 10));
    EXPECT_EQ(unchanged, one);

    ASSERT_EQ(files->ReadFCSDataset(session, 0, false), 0);
    EXPECT_EQ(engine->GetActiveEventRepository()->GetNumEvents(), 3);
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
    EXPECT_EQ(session, nullptr);
}

TEST_F(EarlySession, OpeningAndClosingLogTheEarlyLines)
{
    const QString path = dir.filePath("log.fcs");
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    EXPECT_TRUE(engine->log.contains("1 Data File Created: " + path));
    AddEvents(1);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
    engine->log.clear();
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    EXPECT_TRUE(engine->log.contains("1 Data File Appended: " + path)) << engine->log.join("\n").toStdString();
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
    engine->log.clear();
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoRead, session, false, false), 0);
    EXPECT_TRUE(engine->log.contains("1 Data File Opened: " + path));
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
}

// A data set that cannot be written whole fails its append: the file is cut back to the data sets before
// it and the previous data set's $NEXTDATA is as it was.
TEST_F(EarlySession, AFullDiskFailsTheAppendAndLeavesTheEarlierDataSets)
{
    const QString path = dir.filePath("full.fcs");
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoCreate, session, false, false), 0);
    AddEvents(3);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    const QByteArray before = Bytes(path);
    AddEvents(50);
    // The disk fills up in the middle of the new data set.
    FillTheDiskAfter(400);
    EXPECT_NE(files->AppendFCSDataset(session, true), 0);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(Bytes(path), before);
    files->CloseFCSSessionWithoutChanges(session);
}

// A close that cannot replace the session's file keeps the data sets and the log in the working copy and
// logs that copy's path as an ERROR; the session's file stays as it was.
TEST_F(EarlySession, AFailedCloseKeepsTheWorkingCopyAndLogsItsPath)
{
    const QString path = dir.filePath("kept.fcs");
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    AddEvents(3);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    AddEvents(5);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    const QByteArray before = Bytes(path);
    engine->log.clear();
    CZarvoFile::SetFaultHook([&](ZarvoFileStep step, const QString& target, qint64 bytes) -> qint64
                             { return step == ZarvoFileStep::Replace && target == path ? -1 : bytes; });
    EXPECT_NE(files->CloseFCSSession(session, nullptr), 0);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(Bytes(path), before);
    const QString marker = "8 FCS session could not be closed properly; its data are in ";
    const auto error = std::find_if(engine->log.begin(), engine->log.end(),
                                    [&](const QString& line) { return line.startsWith(marker); });
    ASSERT_NE(error, engine->log.end()) << engine->log.join("\n").toStdString();
    const QString local = error->mid(marker.size());
    EXPECT_NE(local, path);
    const QByteArray kept = Bytes(local);
    EXPECT_EQ(kept.count("FCS3.0"), 2);
    EXPECT_TRUE(kept.contains("ZRV$BEGINLOG")) << "the log stays with the data";
    QFile::remove(local);
}

#ifdef ZARVO_FCS_READER
TEST_F(EarlySession, TheIndependentReaderValidatesTheClosedFile)
{
    const QString path = dir.filePath("valid.fcs");
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoCreate, session, false, false), 0);
    for (int n : {4, 6})
    {
        AddEvents(n);
        ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    }
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
    const std::string command = std::string(ZARVO_PYTHON3) + " " + ZARVO_FCS_READER + " " + path.toStdString();
    int status = -1;
    const std::string output = RunCommand(command, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("$TOT 4"), std::string::npos) << output;
    EXPECT_NE(output.find("$TOT 6"), std::string::npos) << output;
}
#endif

namespace
{
// The keyword/value pairs of the data set at offset, in their order ("//" is a "/" of a value).
std::vector<std::pair<std::string, std::string>> TextPairs(const QByteArray& file, int offset)
{
    const int begin = offset + file.mid(offset + 10, 8).trimmed().toInt();
    const int end = offset + file.mid(offset + 18, 8).trimmed().toInt();
    const QByteArray text = file.mid(begin, end - begin + 1);
    std::vector<std::string> fields;
    std::string field;
    for (int i = 1; i < text.size(); ++i)
    {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            field += '/';
            ++i;
        }
        else if (text[i] == '/')
        {
            fields.push_back(field);
            field.clear();
        }
        else
        {
            field += text[i];
        }
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t k = 0; k + 1 < fields.size(); k += 2)
        pairs.emplace_back(fields[k], fields[k + 1]);
    return pairs;
}
} // namespace

// The engine's keywords come in the early builds' order and forms: the plate trigger names, a termination
// count without gate, dates with a trailing blank, "ZRV$ChannelnFineGain".
TEST_F(EarlySession, TheEngineKeywordsComeInTheEarlyOrder)
{
    CZarvoEventDetection* detection = engine->GetEventDetectionEngine();
    detection->SetMasterChannel(3);
    detection->SetMasterThreshold(60);
    detection->SetSoftwareFineGain(1, 150);
    engine->SetSampleID("x/$TOT/5/P1S/y");
    const QString path = dir.filePath("keys.fcs");
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoCreate, session, false, false), 0);
    AddEvents(2);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    files->CloseFCSSessionWithoutChanges(session);
    const auto pairs = TextPairs(Bytes(path), 0);
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : pairs)
    {
        keys.push_back(key);
        values[key] = value;
    }
    const std::vector<std::string> order = {"ZRV$DILUTIONFACTOR", "ZRV$ORIGINALVOLUME", "ZRV$TOTALNUMREADINGS",
                                            "ZRV$PUMPSAMPLESPEED", "ZRV$FLOWRATECAL", "$CYT", "$TR", "ZRV$SAMPLEID",
                                            "$SMNO", "ZRV$TERMINATIONCOUNT", "ZRV$ACCESSRIGHTS", "ZRV$ANALYSISDATE",
                                            "ZRV$ANALYSISTIME", "ZRV$USERNAME", "ZRV$FULLUSERNAME", "ZRV$INSTRUMENTTYPE",
                                            "ZRV$Channel0FineGain", "ZRV$Channel1FineGain", "ZRV$Channel2FineGain",
                                            "ZRV$Channel3FineGain"};
    auto at = std::find(keys.begin(), keys.end(), order.front());
    ASSERT_NE(at, keys.end());
    EXPECT_EQ(std::vector<std::string>(at, at + std::min<long>(long(order.size()), keys.end() - at)), order);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "$PAR"), 1);
    EXPECT_EQ(values["$TR"], "FS,60");
    EXPECT_EQ(values["ZRV$SAMPLEID"], "x/$TOT/5/P1S/y");
    EXPECT_EQ(values["ZRV$TERMINATIONCOUNT"].substr(0, 1), ",");
    // The test clock stands at 1700000000 s (run with TZ=UTC).
    EXPECT_EQ(values["ZRV$ANALYSISDATE"], "14-NOV-2023 ");
    EXPECT_EQ(values["ZRV$ANALYSISTIME"], "22:13:20 ");
    EXPECT_EQ(values["ZRV$Channel1FineGain"], "150");
    EXPECT_EQ(values["$CYT"].rfind("Zarvo Tivan(tm), Fennoxar ", 0), 0u) << values["$CYT"];
}

TEST(EarlyTrigger, NamesByEngineAndMasterChannel)
{
    const struct
    {
        const char* engine;
        int master;
        const char* text;
    } cases[] = {{"6-Parameter Tivan-96", 0, "FL5,7"}, {"6-Parameter Tivan-96", 5, "FS,7"},
                 {"SolvaneWildSSC", 3, "SS,7"},       {"SolvaneWildSSC", 5, ""},
                 {"Proliferation", 3, "FS,7"},        {"Proliferation", 4, ""},
                 {"Proliferation", -1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CZarvoEngineFormEarly::Trigger(c.engine, c.master, 7).toStdString(), c.text)
            << c.engine << " " << c.master;
}

// The instrument's keywords: thirteen gains (1 for a photodiode not in use), the voltages with PMT 0 as
// parameter 4, the serial number with "/" doubled, the time step of the rate and "$BTIM" of no start.
TEST_F(EarlySession, TheInstrumentKeywordsComeInFiveBlocks)
{
    CScriptedRun& run = instrument.run;
    run.SetPDstoUse(1);
    run.SetPDGain(0, 3);
    run.SetPMTstoUse(1); // PMT 0 only
    run.SetPMHighVoltage(0, 640);
    run.SetPMHighVoltage(1, 700);
    run.SetRawDataRate(20000);
    instrument.SetSerialNumber("SN/12");
    const QString path = dir.filePath("settings.fcs");
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoCreate, session, false, false), 0);
    AddEvents(1);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    files->CloseFCSSessionWithoutChanges(session);
    const auto pairs = TextPairs(Bytes(path), 0);
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : pairs)
    {
        keys.push_back(key);
        values[key] = value;
    }
    std::vector<std::string> order;
    for (int n = 1; n <= 13; ++n)
        order.push_back("$P" + std::to_string(n) + "G");
    for (int n = 1; n <= 13; ++n)
        order.push_back("$P" + std::to_string(n) + "V");
    for (const char* key : {"$CYTSN", "$TIMESTEP", "$BTIM"})
        order.push_back(key);
    auto at = std::find(keys.begin(), keys.end(), order.front());
    ASSERT_NE(at, keys.end());
    EXPECT_EQ(std::vector<std::string>(at, at + std::min<long>(long(order.size()), keys.end() - at)), order);
    EXPECT_EQ(values["$P1G"], "3");
    EXPECT_EQ(values["$P2G"], "1");
    EXPECT_EQ(values["$P4V"], "640");
    EXPECT_EQ(values["$P7V"], "0");
    EXPECT_EQ(values["$P1V"], "0");
    EXPECT_EQ(values["$CYTSN"], "SN/12");
    EXPECT_EQ(values["$TIMESTEP"], "0.000050");
    EXPECT_EQ(values["$BTIM"], "00:00:00");

    run.SetRawDataRate(0);
    EXPECT_TRUE(CZarvoDriverSettingsEarly::Keywords(instrument).contains("$TIMESTEP/0.000000/"));
    // A serial number from the delimiter on stays apart from its keyword: written behind a blank.
    instrument.SetSerialNumber("/SN");
    EXPECT_TRUE(CZarvoDriverSettingsEarly::Keywords(instrument).contains("/$CYTSN/ //SN/$TIMESTEP/"))
        << CZarvoDriverSettingsEarly::Keywords(instrument).toStdString();
}

// A data set that cannot be written (the disk fills up, or the session's file is open for reading only)
// fails its append and leaves the session open with the data sets before it: the next append follows
// them, and the close writes the file.
TEST_F(EarlySession, AFailedAppendLeavesTheSessionOpen)
{
    const QString path = dir.filePath("stays.fcs");
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
    AddEvents(3);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    FillTheDiskAfter(400);
    AddEvents(50);
    EXPECT_NE(files->AppendFCSDataset(session, true), 0);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_TRUE(files->IsSessionUsable(session));
    EXPECT_EQ(files->GetNumDatasets(session), 1);
    AddEvents(2);
    ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
    EXPECT_EQ(files->GetNumDatasets(session), 2);
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);

    ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoRead, session, false, false), 0);
    const QByteArray before = Bytes(path);
    AddEvents(4);
    EXPECT_NE(files->AppendFCSDataset(session, true), 0);
    EXPECT_TRUE(files->IsSessionUsable(session));
    EXPECT_EQ(files->GetNumDatasets(session), 2);
    ASSERT_EQ(files->ReadFCSDataset(session, 1, false), 0);
    EXPECT_EQ(engine->GetActiveEventRepository()->GetNumEvents(), 2);
    ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
    EXPECT_EQ(Bytes(path), before);
}
