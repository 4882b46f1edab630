// The early persistence engine: data sets written pair by pair into the session file behind the early
// fixed TEXT start, chained by "$NEXTDATA", read back, and the log lines of opening and closing.
#include "generations/early/CZarvoPersistenceEngineEarly.h"

#include "base/ZarvoLibrary.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFile.h"
#include "platform/ZarvoClock.h"

#include "EarlyTestDrivers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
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
    long written = 0;
    CZarvoFile::SetFaultHook(
        [&](ZarvoFileStep step, const QString&, qint64 bytes) -> qint64
        {
            if (step != ZarvoFileStep::Write)
                return bytes;
            // The disk fills up in the middle of the new data set.
            written += long(bytes);
            return written > 400 ? 0 : bytes;
        });
    EXPECT_NE(files->AppendFCSDataset(session, true), 0);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(Bytes(path), before);
    files->CloseFCSSessionWithoutChanges(session);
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
