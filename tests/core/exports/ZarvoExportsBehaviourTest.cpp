// Behaviour of the exported functions on a live engine and driver: bounded texts and records, kind checks,
// ownership across the boundary, and the failures the interface must report.
#include "ZarvoCoreExports.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "base/CZarvoHandleRegistry.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoFile.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "protocols/ZarvoWorklistLog.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "worklist/CZarvoSampleContainer.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Kind = CZarvoHandleRegistry::Kind;

// A plate-like instrument without a load driver, as the single-tube instrument is.
class CNoLoaderDriver : public CTestInstrumentDriver
{
public:
    // Null sends the load functions down their no-loader branch, where the tests expect -1 from
    // calls with a result code and false from the yes/no calls.
    CZarvoLoadDriver* GetLoadDriver() override { return nullptr; }
};

// A recording loader that claims it can park. The plain test loader behind m_driver is refused
// with 4, so both answers of ZarvoLoadDriver_ParkCapillary can be reached.
class CParkingLoadDriver : public CTestLoadDriver
{
public:
    bool CanPerformParking() override { return true; }
};

// The loader is a member held by value, so the pointer handed out stays valid as long as the
// driver does, and a test can read loader.calls directly to see what was sent.
class CParkingDriver : public CTestInstrumentDriver
{
public:
    CZarvoLoadDriver* GetLoadDriver() override { return &loader; }
    CParkingLoadDriver loader;
};

// Reports a serial number of six characters, which needs seven bytes with its terminator. The
// buffer sizes 6 and 7 in the serial number test sit on either side of that limit.
class CSerialDriver : public CTestInstrumentDriver
{
public:
    int GetSerialNumber(QString& serial) override
    {
        serial = QStringLiteral("SN1234");
        return 0;
    }
};

// Gives each test a freshly reset library, one registered driver and one engine that uses it.
// Tests act through the handles m_driver and m_engine as a host would, and use the raw pointers
// m_instrument and m_assay to look behind the interface. A test that shuts the engine or driver
// down itself sets the handle to 0, so that TearDown does not pass on a handle already used up.
class ExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library context and the handle registry are singletons shared by the whole process,
        // so both are reset before anything is registered; otherwise state from an earlier test
        // could leak into this one.
        CZarvoLibraryContext::Instance().Reset();
        ZarvoExports::ResetHandles();
        // A failed ASSERT in SetUp skips the test body, but GoogleTest still runs TearDown. The
        // handles therefore start as 0, which is what TearDown then passes on.
        ASSERT_TRUE(InitZarvo13());
        // The raw pointer is kept only to compare identities and to read the loader's recorded
        // calls. The driver is released through its handle in TearDown, not with delete.
        m_instrument = new CTestInstrumentDriver();
        m_driver = AddDriver(m_instrument);
        auto engine = std::make_unique<CTestAssayEngine>();
        // The hook gives the engine a repository of four parameters, numbered 0 to 3, with short
        // names P1 to P4. Later tests rely on this: index 4 is the first one out of range, and the
        // keyword $P1N reads back as P1. It has to be set here, because the engine is moved away
        // by AdoptEngine below.
        engine->prepareDetection = [](CTestAssayEngine& e)
        {
            CZarvoEventRepository* repository = e.GetActiveEventRepository();
            if (repository->Create(4, false) != 0)
                return 1;
            for (int p = 0; p < 4; ++p)
                repository->SetParameterName(p, QStringLiteral("Parameter %1").arg(p + 1),
                                             QStringLiteral("P%1").arg(p + 1), false, false);
            return 0;
        };
        // Starts as a failure value, so an AdoptEngine that left the status unwritten would fail
        // the check below instead of passing by luck.
        int status = -1;
        m_engine = ZarvoExports::AdoptEngine(std::move(engine), m_driver, &status);
        ASSERT_EQ(status, 0);
        // A borrowed pointer to the engine behind the handle. It must not be used once the engine
        // has been shut down.
        m_assay = ZarvoExports::Engine(m_engine);
        ASSERT_TRUE(m_tmp.isValid());
    }

    void TearDown() override
    {
        // The fault hook and the message callback are not tied to the fixture object, so they are
        // removed here even if a test stopped early. A hook left in place would go on shortening
        // the file writes of later tests.
        CZarvoFile::SetFaultHook(nullptr);
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        // The engine goes before the driver it uses. In the other order the driver object would
        // have to outlive its handle until the engine is gone, which is a case with a test of its
        // own.
        ShutdownZarvoAssayEngine(m_engine);
        DestroyZarvoInstrumentDriverTivan(m_driver);
        ZarvoExports::ResetHandles();
        CZarvoLibraryContext::Instance().Reset();
    }

    // Registers a driver under the Driver kind, so that exported functions which check the kind of
    // a handle accept it. Tests use it to put their own driver subclasses behind the interface.
    static ZarvoHandle AddDriver(CZarvoInstrumentDriver* driver)
    {
        return CZarvoHandleRegistry::Instance().Add(driver, Kind::Driver);
    }

    // Returns a string by value. Callers take c_str() inside the same call expression, so the text
    // lives until the exported function returns; storing that pointer for later would leave it
    // dangling.
    std::string Path(const char* name) const
    {
        return QDir(m_tmp.path()).filePath(QLatin1String(name)).toStdString();
    }

    // Finds a container behind the interface, to check what an exported call really stored. The
    // engine must already have a worklist, since GetWorklist is used unchecked; the tests call
    // this only after SetContainerProperties has succeeded. The result is null if the tray sets no
    // container.
    CZarvoSampleContainer* Container(int row, int column)
    {
        CZarvoTray* tray = nullptr;
        CZarvoSampleContainer* container = nullptr;
        m_assay->GetWorklist()->GetTray(tray);
        tray->GetContainer(row, column, container);
        return container;
    }

    // The folder is deleted with the fixture object, which happens after TearDown, so the engine
    // is shut down before its files disappear.
    QTemporaryDir m_tmp;
    CTestInstrumentDriver* m_instrument = nullptr;
    ZarvoHandle m_driver = 0;
    ZarvoHandle m_engine = 0;
    CZarvoAssayEngine* m_assay = nullptr;
};

// ---- texts ---------------------------------------------------------------------------------------------

TEST_F(ExportsTest, SampleIdCopiesOnlyWhenTheBufferHoldsTheTerminator)
{
    // Five characters need six bytes. In the table below, sizes 0 and 5 must therefore fail, 6 is
    // the exact fit and 8 leaves room to spare.
    ASSERT_EQ(ZarvoAssayEngine_SetSampleID(m_engine, "ABCDE"), 0);
    const struct
    {
        int size;
        int result;
        const char* text;
    } cases[] = {{0, -1, "xxxxxxx"}, {5, -1, "xxxxxxx"}, {6, 0, "ABCDE"}, {8, 0, "ABCDE"}};
    for (const auto& c : cases)
    {
        char buffer[8];
        // Seven x and a terminator fill all eight bytes, so the buffer is a valid string even when
        // the call copies nothing, and a partial copy would show in the comparison.
        std::memcpy(buffer, "xxxxxxx", 8);
        EXPECT_EQ(ZarvoAssayEngine_GetSampleID(m_engine, buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
}

TEST_F(ExportsTest, SerialNumberFitsOnlyWithItsTerminator)
{
    const ZarvoHandle driver = AddDriver(new CSerialDriver());
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(ZarvoInstrumentDriver_GetSerialNumber(driver, buffer, 6), -1);
    EXPECT_STREQ(buffer, "zzzzzzz");
    // On success the result is the length without the terminator, 6 for SN1234, although seven
    // bytes were needed. A caller must not test this function for 0.
    EXPECT_EQ(ZarvoInstrumentDriver_GetSerialNumber(driver, buffer, 7), 6);
    EXPECT_STREQ(buffer, "SN1234");
    DestroyDummyInstrumentDriver(driver);
}

TEST_F(ExportsTest, LogBuffersAreFreedOnceAndForeignPointersNever)
{
    // Empties the log first, because the counts by severity below are exact.
    ASSERT_EQ(ZarvoAssayEngine_ResetLog(m_engine), 0);
    ASSERT_EQ(ZarvoAssayEngine_AddLogEntry(m_engine, 1, "first entry"), 0);
    // Any other severity is logged and counted as an error.
    EXPECT_EQ(ZarvoAssayEngine_AddLogEntry(m_engine, 3, "odd severity"), 0);
    EXPECT_EQ(ZarvoAssayEngine_AddLogEntry(m_engine, 16, "high severity"), 0);
    EXPECT_EQ(ZarvoAssayEngine_AddLogEntry(m_engine, -1, "negative severity"), 0);
    // The entries logged with 3, 16 and -1 are all filed under severity 8, which makes three. The
    // entry logged with 1 is not among them, and nothing is stored under 16 itself.
    EXPECT_EQ(ZarvoAssayEngine_GetNumLogEntriesBySeverity(m_engine, 8), 3);
    EXPECT_EQ(ZarvoAssayEngine_GetNumLogEntriesBySeverity(m_engine, 16), 0);
    char* text = nullptr;
    // The mask 0xF includes both 1 and 8, so the returned text must hold the ordinary entry as
    // well as those turned into errors. The buffer belongs to the library and goes back through
    // FreeLogBuffer.
    ZarvoAssayEngine_GetAllLogEntries(m_engine, 0xF, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "first entry"), nullptr);
    EXPECT_NE(std::strstr(text, "ERROR : high severity"), nullptr);
    // An array on the stack stands for memory the library did not hand out. Freeing it would
    // corrupt the heap, so FreeLogBuffer has to recognise its own buffers and ignore the rest,
    // null included.
    char host[16] = "host";
    FreeLogBuffer(host);
    FreeLogBuffer(nullptr);
    FreeLogBuffer(text);
    // A second release of the same buffer is refused instead of freeing it again.
    FreeLogBuffer(text);
    EXPECT_STREQ(host, "host");
}

TEST_F(ExportsTest, WorklistMessagesAreBoundedAndNeverUseTheTextAsFormat)
{
    // The callback is a lambda without captures, converted to a plain function pointer, so it can
    // write only to something with static storage.
    static std::string received;
    ZarvoTivan96_RegisterLogWorklistMessageCallback([](int, const char* text) { received = text; });
    // 600 characters are cut to 511, which together with the terminator makes 512 bytes.
    const std::string longText(600, 'w');
    LogWorklistMessage(4, "%s", longText.c_str());
    EXPECT_EQ(received, std::string(511, 'w'));
    // The argument contains format specifiers of its own. Used as a format a second time, %s and
    // %n would read and write through arguments that were not passed, so the text must arrive
    // character for character.
    LogWorklistMessage(4, "%s", "100%s %n done");
    EXPECT_EQ(received, "100%s %n done");
}

// ---- containers and worklists --------------------------------------------------------------------------

TEST_F(ExportsTest, ContainerRecordMakesTheDefaultWorklistAndFillsTube3)
{
    // Makes sure no worklist exists beforehand; only then does the check after the call prove that
    // SetContainerProperties created one.
    ASSERT_EQ(m_assay->GetWorklist(), nullptr);
    ZarvoContainerProperties record;
    // Clears the reserved bytes and the fields this test does not set, so the engine never reads
    // uninitialised memory from the record.
    std::memset(&record, 0, sizeof record);
    record.row = 0;
    record.column = 3;
    std::strcpy(record.sampleID, "Tube three");
    record.acquisitionState = 1;
    record.eventsToAcquire = 5000;
    record.dilutionFactor = 2.5f;
    record.mixTime = 4;
    ASSERT_EQ(SetContainerProperties(m_engine, &record), 0);
    ASSERT_NE(m_assay->GetWorklist(), nullptr);
    CZarvoSampleContainer* tube = Container(0, 3);
    ASSERT_NE(tube, nullptr);
    QString id;
    tube->GetSampleID(id);
    EXPECT_EQ(id, QStringLiteral("Tube three"));
    EXPECT_EQ(tube->GetEventsToAcquire(), 5000);
    EXPECT_TRUE(tube->GetAcquisitionState());
    EXPECT_FLOAT_EQ(tube->GetDilutionFactor(), 2.5f);
    EXPECT_EQ(tube->GetMixTime(), 4);
}

// The sample ID field is read only inside its 128 bytes, and written back cut to 127 characters with the
// terminator; the reserved bytes are left as the host had them.
TEST_F(ExportsTest, ContainerSampleIdStaysInsideItsField)
{
    ZarvoContainerProperties record;
    std::memset(&record, 0, sizeof record);
    record.row = 1;
    record.column = 2;
    // Fills all 128 bytes and leaves no terminator. The engine must stop at the field by itself;
    // it keeps 127 characters, so the last A is dropped.
    std::memset(record.sampleID, 'A', sizeof record.sampleID);
    record.acquisitionState = 'Z';
    ASSERT_EQ(SetContainerProperties(m_engine, &record), 0);
    QString id;
    Container(1, 2)->GetSampleID(id);
    EXPECT_EQ(id, QString(127, QLatin1Char('A')));

    // Sets 200 characters directly on the container, going round the exported setter that would
    // already have shortened them. This tests the cut on the way out: 127 characters and a
    // terminator.
    Container(1, 2)->SetSampleID(QString(200, QLatin1Char('B')));
    ZarvoContainerProperties out;
    // The pattern 0xCD differs from zero as well as from the expected values, so bytes the call
    // cleared can be told from bytes it left alone.
    std::memset(&out, 0xCD, sizeof out);
    ASSERT_EQ(GetContainerProperties(m_engine, 1, 2, &out), 0);
    EXPECT_EQ(std::string(out.sampleID), std::string(127, 'B'));
    for (unsigned char b : out.reserved1)
        ASSERT_EQ(b, 0xCD);
    for (unsigned char b : out.reserved2)
        ASSERT_EQ(b, 0xCD);
    EXPECT_EQ(out.row, 1);
    EXPECT_EQ(out.column, 2);

    std::memset(&out, 0xCD, sizeof out);
    // A place the tray does not have still answers 0 but writes nothing. A host cannot detect a
    // wrong row or column from the result; only the untouched record shows it.
    EXPECT_EQ(GetContainerProperties(m_engine, 9, 13, &out), 0);
    EXPECT_EQ(static_cast<unsigned char>(out.sampleID[0]), 0xCD);
}

TEST_F(ExportsTest, WorklistFileFailuresAreReported)
{
    // This has to come before CreateWorklist: the failure under test is that there is no worklist
    // to save.
    EXPECT_EQ(SaveWorklistFile(m_engine, Path("none.zwl").c_str()), -1);
    ASSERT_EQ(CreateWorklist(m_engine), 0);
    ASSERT_EQ(SetWorklistLoaded(m_engine, true), 0);
    // Only worklists of a known assay are written.
    m_assay->GetWorklist()->SetAssayName(QStringLiteral("Ferrowin"));
    // A missing folder is not created on the way; the save fails and the same worklist can then be
    // saved to a valid path.
    EXPECT_EQ(SaveWorklistFile(m_engine, Path("missing-folder/list.zwl").c_str()), -1);
    ASSERT_EQ(SaveWorklistFile(m_engine, Path("list.zwl").c_str()), 0);
    EXPECT_EQ(ReadWorklistFile(m_engine, Path("list.zwl").c_str()), 0);
    EXPECT_EQ(ReadWorklistFile(m_engine, Path("absent.zwl").c_str()), -1);
    // Failure is -1 here, not 0, which is why the handles made from files are compared with -1
    // before use.
    EXPECT_EQ(ZarvoWorklist_CreateFromFile(Path("absent.zwl").c_str()), -1);
    const ZarvoHandle list = ZarvoWorklist_CreateFromFile(Path("list.zwl").c_str());
    ASSERT_NE(list, -1);
    EXPECT_EQ(ZarvoWorklist_SetCheckProperties(list, nullptr), -1);
    ZarvoWorklist_DeletePtr(list);
    // The handle is looked up on each call, so after the deletion it is answered with -1 instead
    // of leading to a freed worklist.
    EXPECT_EQ(ZarvoWorklist_GetDocVersion(list), -1);
}

// A worklist deleted before another is read keeps no handle that reaches the new one.
TEST_F(ExportsTest, StaleWorklistHandlesAreRefused)
{
    ASSERT_EQ(CreateWorklist(m_engine), 0);
    ASSERT_EQ(SetWorklistLoaded(m_engine, true), 0);
    m_assay->GetWorklist()->SetAssayName(QStringLiteral("Ferrowin"));
    ASSERT_EQ(SaveWorklistFile(m_engine, Path("list.zwl").c_str()), 0);
    const ZarvoHandle first = ZarvoWorklist_CreateFromFile(Path("list.zwl").c_str());
    ASSERT_NE(first, -1);
    ZarvoWorklist_DeletePtr(first);
    const ZarvoHandle second = ZarvoWorklist_CreateFromFile(Path("list.zwl").c_str());
    ASSERT_NE(second, -1);
    // Handle values must not be used again. The second worklist may well get the memory of the
    // first, so a handle derived from the address alone could make the old one valid again.
    EXPECT_NE(second, first);
    EXPECT_EQ(ZarvoWorklist_GetDocVersion(first), -1);
    char name[32] = "~";
    EXPECT_EQ(ZarvoWorklist_GetAssayName(first, name, sizeof name), -1);
    EXPECT_STREQ(name, "~");
    // Deleting through the stale handle must do nothing. The next line shows that the second
    // worklist survived it.
    ZarvoWorklist_DeletePtr(first);
    EXPECT_NE(ZarvoWorklist_GetDocVersion(second), -1);
    // Ferrowin has 8 characters and needs 9 bytes. With 8 the call answers 8 and copies nothing,
    // which differs from the -1 given for a stale handle, a null buffer or a size of 0.
    EXPECT_EQ(ZarvoWorklist_GetAssayName(second, name, 8), 8);
    EXPECT_STREQ(name, "~");
    EXPECT_EQ(ZarvoWorklist_GetAssayName(second, name, 0), -1);
    EXPECT_EQ(ZarvoWorklist_GetSettingsFileName(second, nullptr, 10), -1);
    EXPECT_EQ(ZarvoWorklist_GetAssayName(second, name, sizeof name), 0);
    EXPECT_STREQ(name, "Ferrowin");
    ZarvoWorklist_DeletePtr(second);
}

// A session closed before another is opened keeps no handle that reaches the new one.
TEST_F(ExportsTest, StaleSessionHandlesDoNotCloseTheNextSession)
{
    // Mode 0 gives a session although the new folder holds no such file. The check is for a value
    // above 0, because opening can fail with 0 as well as with -1.
    const ZarvoHandle first = ZarvoAssayEngine_OpenFCSSession(m_engine, Path("a.fcs").c_str(), 0, false, false);
    ASSERT_GT(first, 0);
    ASSERT_EQ(ZarvoAssayEngine_CloseFCSSession(m_engine, first, nullptr), 0);
    const ZarvoHandle second = ZarvoAssayEngine_OpenFCSSession(m_engine, Path("b.fcs").c_str(), 0, false, false);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // The stale handle has to be refused and must not close the session opened after it. The
    // second session still answers with 0 data sets below, where a closed one would answer -1.
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(m_engine, first, nullptr), -1);
    EXPECT_EQ(ZarvoFCSSession_GetNumDatasets(first), -1);
    EXPECT_EQ(ZarvoFCSSession_GetNumDatasets(second), 0);
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(m_engine, second, nullptr), 0);
}

// Reading a data set the session does not have is refused before the pending changes are touched.
TEST_F(ExportsTest, ReadingAMissingDatasetKeepsThePendingChanges)
{
    const ZarvoHandle session = ZarvoAssayEngine_OpenFCSSession(m_engine, Path("c.fcs").c_str(), 0, false, false);
    ASSERT_GT(session, 0);
    // The session is empty, so even data set 0 does not exist; -1 and 5 cover the values below and
    // above the range.
    for (const int32_t dataset : {0, -1, 5})
    {
        // The mark is set again in each round, so that one round cannot affect the result of the
        // next.
        ASSERT_EQ(ZarvoAssayEngine_SetDataModifiedFlag(m_engine, true), 0);
        EXPECT_EQ(ZarvoAssayEngine_ReadFCSDataset(m_engine, session, dataset), -1) << dataset;
        EXPECT_EQ(ZarvoAssayEngine_ReadFCSDatasetNoAnalyze(m_engine, session, dataset), -1) << dataset;
        EXPECT_TRUE(ZarvoAssayEngine_IsDataModified(m_engine, 0)) << dataset;
    }
    ZarvoAssayEngine_SetDataModifiedFlag(m_engine, false);
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(m_engine, session, nullptr), 0);
}

// The host's worklist stays the host's: the engine runs a copy in automation mode, and deleting the
// host's worklist leaves the engine without a dangling active worklist.
TEST_F(ExportsTest, ActiveWorklistOwnershipStaysWithTheHost)
{
    ASSERT_EQ(CreateWorklist(m_engine), 0);
    ASSERT_EQ(SetWorklistLoaded(m_engine, true), 0);
    // Only worklists of a known assay are written.
    m_assay->GetWorklist()->SetAssayName(QStringLiteral("Ferrowin"));
    ASSERT_EQ(SaveWorklistFile(m_engine, Path("list.zwl").c_str()), 0);
    const ZarvoHandle list = ZarvoWorklist_CreateFromFile(Path("list.zwl").c_str());
    ASSERT_NE(list, -1);
    // Automation mode is switched on before the worklist is made active, as this is the mode in
    // which the engine works on a copy. The active worklist is then the host's object, while
    // GetWorklist returns a different one.
    ZarvoAssayEngine_SetAutomationMode(m_engine, true);
    ZarvoAssayEngine_SetActiveWorklist(m_engine, list);
    EXPECT_EQ(m_assay->GetActiveWorklist(), ZarvoExports::Worklist(list));
    EXPECT_NE(m_assay->GetWorklist(), ZarvoExports::Worklist(list));
    ASSERT_NE(m_assay->GetWorklist(), nullptr);
    // Deleting the host's worklist has to clear the engine's active pointer too, or
    // GetActiveWorklist would return freed memory. The engine's own copy is not affected and can
    // still be cleared below.
    ZarvoWorklist_DeletePtr(list);
    EXPECT_EQ(m_assay->GetActiveWorklist(), nullptr);
    EXPECT_EQ(ClearWorklist(m_engine), 0);
    EXPECT_FALSE(IsWorklistLoaded(m_engine));
}

// ---- drivers -------------------------------------------------------------------------------------------

TEST_F(ExportsTest, ParkCapillaryChecksThePlaceBeforeTheLoader)
{
    // Wells count from one outside and from zero inside: row 8, column 12 becomes 7 * 12 + 11 =
    // 95. Row 0 selects the tubes, whose number is passed on unchanged, so column 3 is tube 3, and
    // tube 0 is refused. Row 9 and column 13 lie just past a plate of 8 by 12. A refused place
    // answers 6 and nothing may reach the loader.
    const struct
    {
        int row;
        int column;
        int result;
        const char* call;
    } cases[] = {
        {1, 1, 0, "PlaceCapillaryInWell(0,0)"},
        {8, 12, 0, "PlaceCapillaryInWell(0,95)"},
        {0, 3, 0, "PlaceCapillaryInTube(3)"},
        {9, 1, 6, nullptr},
        {1, 13, 6, nullptr},
        {1, 0, 6, nullptr},
        {0, 0, 6, nullptr},
        {-1, 3, 6, nullptr},
    };
    auto* parking = new CParkingDriver();
    const ZarvoHandle driver = AddDriver(parking);
    for (const auto& c : cases)
    {
        // Clears the record for each case; otherwise the call of an earlier accepted place would
        // make a refused one look as if it had been sent.
        parking->loader.calls.clear();
        EXPECT_EQ(ZarvoLoadDriver_ParkCapillary(driver, c.row, c.column), c.result)
            << c.row << "," << c.column;
        if (c.call)
            EXPECT_TRUE(parking->loader.calls.contains(QLatin1String(c.call)))
                << parking->loader.calls.join(QLatin1Char(' ')).toStdString();
        else
            EXPECT_TRUE(parking->loader.calls.isEmpty());
    }
    DestroyDummyInstrumentDriver(driver);
    // A loader that cannot park answers 4 and is sent nothing.
    m_instrument->Load().calls.clear();
    // Row 1, column 1 was accepted above, so the 4 can only come from the loader and not from the
    // place.
    EXPECT_EQ(ZarvoLoadDriver_ParkCapillary(m_driver, 1, 1), 4);
    EXPECT_TRUE(m_instrument->Load().calls.isEmpty());
}

TEST_F(ExportsTest, LoadFunctionsOnADriverWithoutLoaderAreRefused)
{
    const ZarvoHandle driver = AddDriver(new CNoLoaderDriver());
    // Marker values for the output arguments. The refused ReadTrayLocation must leave row at 7, so
    // a host does not mistake a default for a real position.
    int32_t row = 7, column = 7;
    char status = 'x';
    EXPECT_EQ(ZarvoLoadDriver_LoadEjectTray(driver, true), -1);
    EXPECT_FALSE(ZarvoLoadDriver_IsTrayMoving(driver));
    EXPECT_EQ(ZarvoLoadDriver_ParkCapillary(driver, 1, 1), -1);
    EXPECT_EQ(ZarvoInstrumentDriver_ReadTrayLocation(driver, &row, &column, &status), -1);
    EXPECT_EQ(row, 7);
    EXPECT_FALSE(ZarvoInstrumentDriver_CanUseThisRAWFile(driver, "any.RAW"));
    DestroyDummyInstrumentDriver(driver);
}

TEST_F(ExportsTest, LaserLineStateIsForwarded)
{
    // Starts as the opposite of the state that is set, so the true read back must come from the
    // driver.
    bool on = false;
    ASSERT_EQ(ZarvoRunDriverDriverTivan_SetLaserLineState(m_driver, 0, true), 0);
    ASSERT_EQ(ZarvoRunDriverDriverTivan_GetLaserLineState(m_driver, 0, &on), 0);
    EXPECT_TRUE(on);
}

TEST_F(ExportsTest, CompensationIsARangeOfPercentInHundredths)
{
    // The limits 0 and 100 are both allowed. NaN needs its own case because it compares false with
    // either limit, so a check written only as below 0 or above 100 would let it through. 12.5
    // stands last on purpose: the getter after the loop reads the value set last, 12.5 * 100 =
    // 1250.
    const struct
    {
        float value;
        int result;
    } cases[] = {{100.5f, -1}, {-0.01f, -1}, {std::numeric_limits<float>::quiet_NaN(), -1},
                 {0.0f, 0},    {100.0f, 0},  {12.5f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ZarvoTivan96_SetCompensationPM1(m_driver, c.value), c.result) << c.value;
    EXPECT_EQ(ZarvoTivan96_GetCompensationPM1(m_driver), 1250);
    ASSERT_EQ(ZarvoTivan96_SetCompensationPM3(m_driver, 100.0f), 0);
    EXPECT_EQ(ZarvoTivan96_GetCompensationPM3(m_driver), 10000);
}

// ---- factories and ownership ----------------------------------------------------------------------------

// The analysis-mode driver starts nothing: without a started library it works without a buffer pool, and
// a driver factory can still start the library afterwards.
TEST_F(ExportsTest, DummyDriverStartsNothingAndPlaysWithoutAPool)
{
    // Stops the library that SetUp started, while the fixture's engine still exists. Without this
    // the pool would already be there and the test could not show that the dummy driver creates
    // none.
    TerminateZarvo13();
    ASSERT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    const ZarvoHandle dummy = CreateDummyInstrumentDriver();
    ASSERT_NE(dummy, 0);
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    // Nothing that would fill or empty a pool reaches one that is not there.
    ZarvoInstrumentDriverTivan_Connect(dummy);
    ZarvoInstrumentDriverTivan_Initialize(dummy);
    ZarvoRunDriverDriverTivan_StartCapillaryRun(dummy);
    // The engine outlived the library's end, so clearing its events must also cope with the
    // missing pool.
    ZarvoAssayEngine_ClearEventRepository(m_engine);
    ZarvoRunDriverDriverTivan_Abort(dummy);
    DestroyDummyInstrumentDriver(dummy);
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    // This factory, unlike the dummy one, starts the library, which can be seen from the buffer
    // pool that now exists.
    const ZarvoHandle started = CreateZarvoInstrumentDriverDetached();
    EXPECT_NE(started, 0);
    EXPECT_NE(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    DestroyDummyInstrumentDriver(started);
}

// A driver destroyed before its engine lives on without a handle until the engine is shut down.
TEST_F(ExportsTest, DriverDestroyedBeforeItsEngineWaitsForTheEngine)
{
    // The handle stops working at once, but the object must stay, because the engine still points
    // to it. The pool stays as well, since the engine may still need it.
    DestroyZarvoInstrumentDriverTivan(m_driver);
    EXPECT_EQ(ZarvoInstrumentDriverTivan_Connect(m_driver), -1);
    EXPECT_NE(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    EXPECT_EQ(m_assay->GetInstrumentDriver(), m_instrument);
    ZarvoAssayEngine_SetDataModifiedFlag(m_engine, false);
    // Shutting the engine down completes the postponed destruction and ends the library, hence the
    // missing pool. From here on m_assay and m_instrument must not be used.
    ShutdownZarvoAssayEngine(m_engine);
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), nullptr);
    // Both handles have been used up, so they are set to 0 for the shutdown and destroy calls in
    // TearDown.
    m_engine = 0;
    m_driver = 0;
}

TEST_F(ExportsTest, ShutDownEngineTakesItsProtocolAndSessionHandlesAlong)
{
    const ZarvoHandle session =
        ZarvoAssayEngine_OpenFCSSession(m_engine, Path("s.fcs").c_str(), 3, false, false);
    // Opening reports failure as 0 or as -1 depending on the mode, so both are excluded before the
    // handle is used.
    ASSERT_NE(session, 0);
    ASSERT_NE(session, -1);
    // The session is deliberately not closed first. Its handle has to go with the engine, or it
    // would still lead to a session whose engine is gone.
    ShutdownZarvoAssayEngine(m_engine);
    EXPECT_EQ(ZarvoFCSSession_GetNumDatasets(session), -1);
    m_engine = 0;
}

// ---- sessions --------------------------------------------------------------------------------------------

TEST_F(ExportsTest, AFailedAppendKeepsTheChangesMarked)
{
    const ZarvoHandle session =
        ZarvoAssayEngine_OpenFCSSession(m_engine, Path("s.fcs").c_str(), 3, false, false);
    ASSERT_NE(session, 0);
    // Setting the sample ID marks the data as modified. This is the mark the failed append below
    // must not clear.
    ASSERT_EQ(ZarvoAssayEngine_SetSampleID(m_engine, "S1"), 0);
    ASSERT_TRUE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
    // Lets only half of the requested bytes through, 50 of 100 for example, which looks like a
    // disk filling up in the middle of a write.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes / 2; });
    EXPECT_NE(ZarvoAssayEngine_AppendFCSDataset(m_engine, session), 0);
    EXPECT_TRUE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
    CZarvoFile::SetFaultHook(nullptr);
}

TEST_F(ExportsTest, AppendThenCloseClearsTheChangesAndForgetsTheSession)
{
    const ZarvoHandle session =
        ZarvoAssayEngine_OpenFCSSession(m_engine, Path("s.fcs").c_str(), 3, false, false);
    ASSERT_NE(session, 0);
    ASSERT_EQ(ZarvoAssayEngine_SetSampleID(m_engine, "S1"), 0);
    ASSERT_EQ(ZarvoAssayEngine_AppendFCSDataset(m_engine, session), 0);
    EXPECT_FALSE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
    char value[32] = {};
    // The appended data set has index 0. $P1N is the FCS keyword for the short name of the first
    // parameter, so it returns the P1 given in the fixture's prepareDetection.
    ASSERT_EQ(ZarvoFCSSession_GetKeywordValue(session, 0, "$P1N", value, sizeof value), 0);
    EXPECT_STREQ(value, "P1");
    // P1 needs three bytes, so a size of 2 answers 1. An unknown keyword answers 3, so a host can
    // tell a short buffer from a missing keyword.
    EXPECT_EQ(ZarvoFCSSession_GetKeywordValue(session, 0, "$P1N", value, 2), 1);
    EXPECT_EQ(ZarvoFCSSession_GetKeywordValue(session, 0, "NO$SUCH", value, sizeof value), 3);
    ASSERT_EQ(ZarvoAssayEngine_CloseFCSSession(m_engine, session, nullptr), 0);
    EXPECT_EQ(ZarvoFCSSession_GetNumDatasets(session), -1);
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(m_engine, session, nullptr), -1);
}

TEST_F(ExportsTest, OpeningAMissingFileDependsOnTheMode)
{
    // A missing file is reported differently by mode: -1 for mode 1 and 0 for mode 2. An empty
    // name in mode 3 also gives 0, so callers have to treat both values as no session.
    EXPECT_EQ(ZarvoAssayEngine_OpenFCSSession(m_engine, Path("missing.fcs").c_str(), 1, false, true), -1);
    EXPECT_EQ(ZarvoAssayEngine_OpenFCSSession(m_engine, Path("missing.fcs").c_str(), 2, false, false), 0);
    EXPECT_EQ(ZarvoAssayEngine_OpenFCSSession(m_engine, "", 3, false, false), 0);
    EXPECT_EQ(ZarvoAssayEngine_OpenCSVFile(m_engine, nullptr, 0), 0);
}

// ---- regions, gates and events
// -----------------------------------------------------------------------------

class ExportsGatingTest : public ExportsTest
{
protected:
    // Adds a fixed layout on top of the engine: plot 0 shows parameters 0 and 1 and carries the
    // rectangle Box from 1,1 to 5,5; plot 1 is a histogram of parameter 0 and carries Band. The
    // tests below depend on these indices and names.
    void SetUp() override
    {
        ExportsTest::SetUp();
        ASSERT_EQ(ZarvoAssayEngine_SetPlotType(m_engine, 0, 1, nullptr), 0);
        ASSERT_EQ(ZarvoAssayEngine_SetDotplotParams(m_engine, 0, 0, 1, nullptr), 0);
        ASSERT_EQ(ZarvoAssayEngine_SetPlotType(m_engine, 1, 2, nullptr), 0);
        ASSERT_EQ(ZarvoAssayEngine_SetHistoParam(m_engine, 1, 0, nullptr), 0);
        ASSERT_EQ(ZarvoAssayEngine_AddRectMarkerToPlot(m_engine, 0, "Box", 1, 1, 5, 5, 255), 0);
        ASSERT_EQ(ZarvoAssayEngine_AddHistogramMarkerToPlot(m_engine, 1, "Band", 1, 5, 50, 255), 0);
        // The order fixes the region numbers: Box becomes region 0 and Band region 1, written as
        // R1 and R2 in the gate definitions. Swapping these two lines would change what the gates
        // in the tests mean.
        ASSERT_EQ(ZarvoAssayEngine_AddPlotMarkerToRegionList(m_engine, 0, "Box"), 0);
        ASSERT_EQ(ZarvoAssayEngine_AddPlotMarkerToRegionList(m_engine, 1, "Band"), 0);
        // The tests treat the modified flag as a sign that a call changed something, so the marks
        // left by building the layout are removed last.
        ZarvoAssayEngine_SetDataModifiedFlag(m_engine, false);
    }
};

// A region of another kind than the function works on is refused and left as it was.
TEST_F(ExportsGatingTest, RegionFunctionsCheckTheRegionKind)
{
    // Both start at 9 to show that a refused GetUpperLowerBound does write its outputs: they come
    // back as 0, unlike the text getters, which leave the buffer as it was.
    float upper = 9, lower = 9;
    EXPECT_EQ(ChangeRegion_Rotation(m_engine, "Box", 10.0f), -1);
    EXPECT_EQ(ChangeRegion_XIntercept(m_engine, "Band", 1.0f), -1);
    EXPECT_EQ(ChangeRegion_SetRect(m_engine, "Band", 0, 1, 0, 1), -1);
    EXPECT_EQ(ChangeRegion_SetUpperLowerBound(m_engine, "Box", 1, 0), -1);
    EXPECT_EQ(ZarvoRegion_GetUpperLowerBound(m_engine, "Box", &upper, &lower), -1);
    EXPECT_EQ(upper, 0.0f);
    EXPECT_EQ(lower, 0.0f);
    EXPECT_EQ(ZarvoAssayEngine_GetEllipticalRegionParams(m_engine, "Box", nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(ZarvoAssayEngine_ChangeHistogramParam(m_engine, "Box", "x"), -1);
    // Checked after all the refused calls together: not one of them may have marked the data as
    // modified. The accepted change to Band below then does set the mark.
    EXPECT_FALSE(ZarvoAssayEngine_IsDataModified(m_engine, 0));

    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    EXPECT_EQ(ZarvoRegion_GetRect(m_engine, "Box", &x1, &x2, &y1, &y2), 0);
    EXPECT_EQ(x1, 1.0f);
    EXPECT_EQ(x2, 5.0f);
    // The upper bound is passed first and the lower second, in the same order as the getter
    // returns them.
    EXPECT_EQ(ChangeRegion_SetUpperLowerBound(m_engine, "Band", 6, 2), 0);
    EXPECT_TRUE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
    EXPECT_EQ(ZarvoRegion_GetUpperLowerBound(m_engine, "Band", &upper, &lower), 0);
    EXPECT_EQ(upper, 6.0f);
    EXPECT_EQ(lower, 2.0f);
}

TEST_F(ExportsGatingTest, UnknownRegionIsNotReportedAsEvaluated)
{
    // An unknown name must give -1. Box gives 0 although no events are stored, so 0 means that the
    // region was found, not that something was counted.
    EXPECT_EQ(EvaluateRegionAllEvents(m_engine, "Nowhere"), -1);
    EXPECT_EQ(EvaluateRegionAllEvents(m_engine, "Box"), 0);
}

TEST_F(ExportsGatingTest, GateDefinitionsCountRegionsFromOneOutside)
{
    // R1 and R2 are stored as R0 and R1, because regions count from zero inside. Reading the
    // definition back adds the one again, so the host sees the text it wrote.
    ASSERT_EQ(ZarvoAssayEngine_AddGate(m_engine, "G", "R1 AND R2"), 0);
    CZarvoGate* gate = nullptr;
    ASSERT_EQ(m_assay->GetRegionGatingEngine()->FindGate(QStringLiteral("G"), gate), 0);
    QString inside;
    gate->GetDefinition(inside);
    EXPECT_EQ(inside, QStringLiteral("R0 AND R1"));
    char definition[16] = {};
    // The result is the length of the text, 9. Ten bytes are needed with the terminator, so a size
    // of 9 is refused below.
    EXPECT_EQ(ZarvoAssayEngine_GetGateDefinition(m_engine, "G", definition, sizeof definition), 9);
    EXPECT_STREQ(definition, "R1 AND R2");
    EXPECT_EQ(ZarvoAssayEngine_GetGateDefinition(m_engine, "G", definition, 9), -1);

    char name[16] = "n";
    char shortDefinition[4] = "d";
    // The name G would fit, the definition does not fit into 4 bytes. The pair is copied
    // completely or not at all, so the name stays untouched too.
    EXPECT_EQ(ZarvoAssayEngine_GetGateNameAndDef(m_engine, 0, name, sizeof name, shortDefinition,
                                                 sizeof shortDefinition),
              -1);
    EXPECT_STREQ(name, "n");
    EXPECT_STREQ(shortDefinition, "d");

    ZarvoAssayEngine_SetDataModifiedFlag(m_engine, false);
    EXPECT_EQ(ZarvoAssayEngine_SetGateColor(m_engine, "G", 7), 0);
    EXPECT_EQ(ZarvoAssayEngine_GetGateColor(m_engine, "G"), 7);
    // A new gate colour is stored but does not count as a change to the data, so the host would
    // not ask to save because of it.
    EXPECT_FALSE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
    EXPECT_EQ(ComputeMeanOfParamForGate(m_engine, "x", "Unknown"), -1.0f);
}

TEST_F(ExportsGatingTest, ParameterValuesOutsideTheEventReadAsZero)
{
    CZarvoEventRepository* repository = m_assay->GetActiveEventRepository();
    float* row = nullptr;
    ASSERT_EQ(repository->CreateEventA(row), 0);
    // Parameter p of the only event gets 3 + p. No stored value is 0, so a 0 read below can only
    // mean that the index was refused.
    for (int p = 0; p < repository->GetNumParameters(); ++p)
        row[p] = 3.0f + p;
    const int parameters = ZarvoAssayEngine_GetNumParameters(m_engine);
    ASSERT_GT(parameters, 0);
    EXPECT_EQ(Zarvo13_GetParamValue(m_engine, 0, 0), 3.0f);
    // Covers the index just below the range, the first one past it, and the largest int, where any
    // addition to the index before the check would overflow.
    for (int parameter : {-1, parameters, parameters + 1000, std::numeric_limits<int>::max()})
        EXPECT_EQ(Zarvo13_GetParamValue(m_engine, 0, parameter), 0.0f) << parameter;
    // Only event 0 exists. The value of a missing event reads as 0, while asking for the event
    // itself gives a null pointer.
    EXPECT_EQ(Zarvo13_GetParamValue(m_engine, 1, 0), 0.0f);
    EXPECT_EQ(Zarvo13_GetEvent(m_engine, 1), nullptr);
}

// Both events lie in both regions. Disabled: the region bits are set but no gate bit is written after
// ReEvaluateAllActiveGates, so every gate count is 0.
// New gates start inactive (as the gating engine makes them); the host switches them on before the bits count.
TEST_F(ExportsGatingTest, GateStatisticsFollowTheRegions)
{
    CZarvoEventRepository* repository = m_assay->GetActiveEventRepository();
    const float values[2][4] = {{3, 3, 0, 0}, {3, 3, 0, 0}};
    for (const auto& v : values)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        std::memcpy(row, v, sizeof v);
    }
    // Moves Band around the value 3 that both events have in parameter 0. Box, from 1 to 5 on both
    // axes, already contains the point 3,3.
    ASSERT_EQ(ChangeRegion_SetUpperLowerBound(m_engine, "Band", 3.5f, 2.5f), 0);
    ASSERT_EQ(ZarvoAssayEngine_AddGate(m_engine, "Both", "R1 AND R2"), 0);
    ASSERT_EQ(ZarvoAssayEngine_AddGate(m_engine, "Box only", "R1"), 0);
    ASSERT_EQ(Zarvo13_SetGateState(m_engine, "Both", true), 0);
    ASSERT_EQ(Zarvo13_SetGateState(m_engine, "Box only", true), 0);
    // The order matters: the gates are switched on, then the region bits of the stored events are
    // computed, and only then are the gates evaluated from those bits.
    ASSERT_EQ(EvaluateRegionAllEvents(m_engine, "Box"), 0);
    ASSERT_EQ(EvaluateRegionAllEvents(m_engine, "Band"), 0);
    ASSERT_EQ(ReEvaluateAllActiveGates(m_engine), 0);
    // Regions are addressed from zero here, 0 for Box and 1 for Band, and not by the R1 and R2 of
    // the gate definitions.
    EXPECT_TRUE(ZarvoEvent_GetRegionCondition(m_engine, 0, 0));
    EXPECT_TRUE(ZarvoEvent_GetRegionCondition(m_engine, 0, 1));
    EXPECT_EQ(GetEventCountForGate(m_engine, "Box only"), 2);
    EXPECT_EQ(GetEventCountForGate(m_engine, "Both"), 2);
    EXPECT_EQ(GetEventCountForGate(m_engine, ""), 2);
    EXPECT_EQ(GetEventCountForGate(m_engine, "Unknown"), -1);
}

// A block of events, reaching before the first and past the last, reads per event what the single calls
// read: values, gate bits and marker colours alike; a bad handle, count or buffer writes nothing.
TEST_F(ExportsGatingTest, BlockCallsGiveWhatTheSingleCallsGive)
{
    CZarvoEventRepository* repository = m_assay->GetActiveEventRepository();
    // Against Box, the first event at 3,3 and the third at 2,4 lie inside, while the second at 9,2
    // lies outside because 9 is above 5. This gives the two passing events counted later.
    const float values[3][4] = {{3, 3, 0, 0}, {9, 2, 1, 1}, {2, 4, 2, 2}};
    for (const auto& v : values)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        std::memcpy(row, v, sizeof v);
    }
    ASSERT_EQ(ZarvoAssayEngine_AddGate(m_engine, "Box only", "R1"), 0);
    ASSERT_EQ(Zarvo13_SetGateState(m_engine, "Box only", true), 0);
    ASSERT_EQ(EvaluateRegionAllEvents(m_engine, "Box"), 0);
    ASSERT_EQ(ReEvaluateAllActiveGates(m_engine), 0);
    const int gate = Zarvo13_FindGateNumber(m_engine, "Box only");
    ASSERT_GE(gate, 0);
    // The block covers events -2 to 4. Only 0 to 2 exist, so two positions before and two after
    // have no event, and the block must still fill all seven entries.
    const int32_t first = -2, count = 7;
    for (int parameter : {0, 1, 3, -1, 99})
    {
        // Prefilled with a value none of the events contains, so an entry the block call skipped
        // does not match the single call.
        std::vector<float> got(count, -7.0f);
        ASSERT_EQ(Zarvo13_GetParamValues(m_engine, first, count, parameter, got.data()), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(got[size_t(i)], Zarvo13_GetParamValue(m_engine, first + i, parameter)) << parameter << " " << i;
    }
    int inside = 0;
    for (int g : {gate, -1, 31, 40})
    {
        std::vector<uint8_t> got(count, 9);
        ASSERT_EQ(Zarvo13_GetGateConditions(m_engine, first, count, g, got.data()), count);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(bool(got[size_t(i)]), Zarvo13_GetGateCondition(m_engine, first + i, g)) << g << " " << i;
            // Only the real gate is counted; the other gate numbers in the loop are there just to
            // compare the block with the single calls.
            inside += g == gate && got[size_t(i)];
        }
    }
    EXPECT_EQ(inside, 2);
    // A global region, a plot's own rectangle and a quadrant marker.
    ASSERT_EQ(ZarvoAssayEngine_AddRectMarkerToPlot(m_engine, 0, "Own", 2.5f, 2.5f, 9.5f, 9.5f, 12), 0);
    // The quadrant marker is centred on 2.5, 3.5. The events at 3,3 and 9,2 fall to the lower
    // right and the one at 2,4 to the upper left; the other two quadrants stay empty, so the
    // colours 1 and 4 do not turn up among the answers.
    ASSERT_EQ(ZarvoAssayEngine_AddQuadstatMarkerToPlot(m_engine, 0, "Quad", 2.5f, 3.5f, 10, 0), 0);
    ASSERT_EQ(ZarvoAssayEngine_SetQuadstatMarkerColor(m_engine, 0, "Quad", 1, 2, 3, 4), 0);
    std::set<int32_t> seen;
    // Crosses all plots with all names, so markers asked for on the wrong plot, a plot that was
    // not set up and an unknown name are compared as well.
    for (int plot : {0, 1, 9})
        for (const char* name : {"Box", "Own", "Quad", "Band", "None"})
        {
            std::vector<int32_t> got(count, 7);
            ASSERT_EQ(ZarvoAssayEngine_EvaluateMarkers(m_engine, plot, first, count, name, got.data()), count);
            for (int i = 0; i < count; ++i)
            {
                EXPECT_EQ(got[size_t(i)], ZarvoAssayEngine_EvaluateMarker(m_engine, plot, first + i, name))
                    << plot << " " << name << " " << i;
                seen.insert(got[size_t(i)]);
            }
        }
    // Every kind of answer met: none, outside, the rectangles' colours and the lower right and upper left
    // quadrants.
    EXPECT_EQ(seen, (std::set<int32_t>{-1, 2, 3, 12, 255, 32768}));
    // These three keep their marker values through all the refused calls below, which shows that a
    // bad handle, a negative count or a missing buffer is found before anything is written.
    float value = -7.0f;
    uint8_t passes = 9;
    int32_t colour = 7;
    EXPECT_EQ(Zarvo13_GetParamValues(0, 0, 1, 0, &value), -1);
    EXPECT_EQ(Zarvo13_GetParamValues(m_engine, 0, -1, 0, &value), -1);
    EXPECT_EQ(Zarvo13_GetParamValues(m_engine, 0, 1, 0, nullptr), -1);
    EXPECT_EQ(Zarvo13_GetGateConditions(0, 0, 1, gate, &passes), -1);
    EXPECT_EQ(Zarvo13_GetGateConditions(m_engine, 0, 1, gate, nullptr), -1);
    EXPECT_EQ(ZarvoAssayEngine_EvaluateMarkers(0, 0, 0, 1, "Box", &colour), -1);
    EXPECT_EQ(ZarvoAssayEngine_EvaluateMarkers(m_engine, 0, 0, -3, "Box", &colour), -1);
    EXPECT_EQ(value, -7.0f);
    EXPECT_EQ(passes, 9);
    EXPECT_EQ(colour, 7);
    EXPECT_EQ(Zarvo13_GetParamValues(m_engine, INT32_MAX - 1, 3, 0, nullptr), -1);
    std::vector<float> far(3, -7.0f);
    // The third event number would be INT32_MAX + 1. It must not wrap round to a negative or
    // existing event; all three entries count as missing and read as 0.
    EXPECT_EQ(Zarvo13_GetParamValues(m_engine, INT32_MAX - 1, 3, 0, far.data()), 3);
    EXPECT_EQ(far, std::vector<float>(3, 0.0f));
}

TEST_F(ExportsGatingTest, WholePlotStatisticsForAnEmptyMarkerName)
{
    RegionStatistics stats;
    // Filled with a non-zero pattern, so the count of 0 for a repository without events must have
    // been written by the call.
    std::memset(&stats, 0x7F, sizeof stats);
    EXPECT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(m_engine, 0, "", &stats, 0, -1), 0);
    EXPECT_EQ(stats.count, 0);
    EXPECT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(m_engine, 0, "Box", nullptr, 0, -1), -1);
}
} // namespace

// The hosts' five buffers hold 51 bytes: every text arrives cut to 50 characters and terminated.
TEST_F(ExportsTest, SampleInformationFitsTheHostsBuffers)
{
    char buffers[5][64];
    for (auto& b : buffers)
        std::memset(b, 'x', sizeof b);
    // Both the day and the hour have a single digit, so the expected texts also show that they are
    // padded with a zero.
    m_assay->SetAnalysisTime(1796547907); // 6 Dec 2026 09:05:07 UTC
    ZarvoAssayEngine_PrintSampleInformation(m_engine, buffers[0], buffers[1], buffers[2], buffers[3], buffers[4]);
    for (auto& b : buffers)
        EXPECT_LE(std::strlen(b), 50u);
    EXPECT_STREQ(buffers[2], "06-DEC-2026");
    EXPECT_STREQ(buffers[3], "09:05:07");
    // Null buffers, and on the next line an unknown engine, have to be tolerated; no result is
    // checked, only that the calls return.
    ZarvoAssayEngine_PrintSampleInformation(m_engine, nullptr, nullptr, nullptr, nullptr, nullptr);
    ZarvoAssayEngine_PrintSampleInformation(0, buffers[0], buffers[1], buffers[2], buffers[3], buffers[4]);
}

TEST_F(ExportsTest, SetInstrumentDriverOnlyReplacesTheReference)
{
    auto* other = new CTestInstrumentDriver(8);
    const ZarvoHandle otherHandle = AddDriver(other);
    // Read before the exchange, as a reference to show that the engine did not take over
    // properties of the new driver.
    const short type = m_assay->GetInstrumentType();
    ZarvoAssayEngine_SetInstrumentDriver(m_engine, otherHandle);
    EXPECT_EQ(m_assay->GetInstrumentDriver(), other);
    EXPECT_EQ(m_assay->GetInstrumentType(), type); // nothing initialised again
    ZarvoAssayEngine_SetInstrumentDriver(m_engine, 12345); // not a driver: ignored
    EXPECT_EQ(m_assay->GetInstrumentDriver(), other);
    // Puts the fixture's driver back before the other one is destroyed. A driver an engine still
    // refers to would live on until that engine is shut down, and TearDown expects the original
    // pair.
    ZarvoAssayEngine_SetInstrumentDriver(m_engine, m_driver);
    EXPECT_EQ(m_assay->GetInstrumentDriver(), m_instrument);
    DestroyDummyInstrumentDriver(otherHandle);
}

// A close that cannot write the session keeps the changes marked, so the host still asks to save them; the
// session is closed all the same (its handle gone), not left open behind the handle the host forgets.
TEST_F(ExportsTest, AFailedCloseKeepsTheChangesMarked)
{
    const ZarvoHandle session =
        ZarvoAssayEngine_OpenFCSSession(m_engine, Path("c.fcs").c_str(), 3, false, false);
    ASSERT_NE(session, 0);
    ASSERT_EQ(ZarvoAssayEngine_AppendFCSDataset(m_engine, session), 0);
    // Changes the data after a successful append, so there is something the close can lose. The
    // fault hook is set only after that, which leaves the append itself undisturbed.
    ASSERT_EQ(ZarvoAssayEngine_SetSampleID(m_engine, "S2"), 0);
    ASSERT_TRUE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes / 2; });
    // Three things are expected together: an error result, the changes still marked, and the
    // handle gone. A host therefore cannot repeat the close; it has to open a new session to save
    // the data.
    EXPECT_NE(ZarvoAssayEngine_CloseFCSSession(m_engine, session, nullptr), 0);
    EXPECT_TRUE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(ZarvoFCSSession_GetNumDatasets(session), -1);
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(m_engine, session, nullptr), -1);
    ZarvoAssayEngine_SetDataModifiedFlag(m_engine, false);
}

namespace
{
// Indices the engine does not have are refused with the error result, the layout and the data-modified
// flag left as they were.
TEST_F(ExportsGatingTest, OutOfRangeIndicesChangeNothing)
{
    // Index 4 is the first beyond the four parameters, and event 0 is already out of range because
    // nothing is stored. Cases whose function returns no result simply answer true; for them the
    // modified flag checked in the loop is the real test.
    const struct
    {
        const char* what;
        std::function<bool(ZarvoHandle)> refused;
    } cases[] = {
        {"histogram parameter 4", [](ZarvoHandle e) { return ZarvoAssayEngine_SetHistoParam(e, 1, 4, nullptr) == -1; }},
        {"histogram parameter -1",
         [](ZarvoHandle e) { return ZarvoAssayEngine_SetHistoParam(e, 1, -1, nullptr) == -1; }},
        {"dot plot Y parameter 99",
         [](ZarvoHandle e) { return ZarvoAssayEngine_SetDotplotParams(e, 0, 0, 99, nullptr) == -1; }},
        {"marker event 0 of none", [](ZarvoHandle e) { return ZarvoAssayEngine_EvaluateMarker(e, 0, 0, "Box") == -1; }},
        {"flow volume events", [](ZarvoHandle e)
         { return ZarvoAssayEngine_CalculateFlowVolumeBetweenEvents(e, 0, 5) == -1.0f; }},
        {"parameter name 9", [](ZarvoHandle e)
         {
             ZarvoAssayEngine_SetParameterName(e, 9, "long", "short");
             return true;
         }},
        {"zoom of plot 99", [](ZarvoHandle e)
         {
             ZarvoAssayEngine_SetZoomState(e, 99, true);
             return !ZarvoAssayEngine_GetZoomState(e, 99);
         }},
        {"CSV settings of plot -1", [](ZarvoHandle e)
         {
             ZarvoAssayEngine_SetCSVSettingsForPlot(e, -1, 7);
             return true;
         }},
        {"CSV settings of marker 5", [](ZarvoHandle e)
         {
             ZarvoAssayEngine_SetCSVSettingsForMarker(e, 0, 5, 7);
             return true;
         }},
    };
    for (const auto& c : cases)
    {
        ZarvoAssayEngine_SetDataModifiedFlag(m_engine, false);
        EXPECT_TRUE(c.refused(m_engine)) << c.what;
        EXPECT_FALSE(ZarvoAssayEngine_IsDataModified(m_engine, 0)) << c.what;
    }
    // Reads the layout back after all the refused calls: still the parameters 0 and 1 for the dot
    // plot and 0 for the histogram, as the fixture set them.
    int32_t x = -1, y = -1, histogram = -1;
    EXPECT_EQ(ZarvoAssayEngine_GetDotplotParams(m_engine, 0, &x, &y), 0);
    EXPECT_EQ(ZarvoAssayEngine_GetHistoParam(m_engine, 1, &histogram), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(histogram, 0);
    // In range, the same calls are taken.
    EXPECT_EQ(ZarvoAssayEngine_SetHistoParam(m_engine, 1, 3, nullptr), 0);
    // Index 3 is the last valid one. It shows that the setter does mark the data when it accepts a
    // call, so the unset flag in the loop above means something.
    ZarvoAssayEngine_SetParameterName(m_engine, 3, "long", "short");
    EXPECT_TRUE(ZarvoAssayEngine_IsDataModified(m_engine, 0));
}

// Text getters whose buffer cannot take the text with its terminator copy nothing and say so.
TEST_F(ExportsGatingTest, TooSmallBuffersAreRefused)
{
    ASSERT_EQ(ZarvoAssayEngine_AddGate(m_engine, "Gate", "R1 AND R2"), 0);
    ASSERT_EQ(ZarvoAssayEngine_ApplyGateToPlot(m_engine, 0, "Gate"), 0);
    // Each size is exactly one byte short: Box needs 4 bytes and gets 3, Gate needs 5 and gets 4.
    // An off-by-one that forgets the terminator would show up here.
    const struct
    {
        const char* what;
        std::function<int32_t(ZarvoHandle, char*)> call;
    } cases[] = {
        {"global region name", [](ZarvoHandle e, char* b) { return ZarvoAssayEngine_GetGlobalRegionName(e, 0, b, 3); }},
        {"marker name", [](ZarvoHandle e, char* b) { return ZarvoAssayEngine_GetMarkerName(e, 0, 0, b, 3); }},
        {"plot gate", [](ZarvoHandle e, char* b) { return ZarvoAssayEngine_GetPlotGate(e, 0, b, 4); }},
        {"gate name beside its definition", [](ZarvoHandle e, char* b)
         {
             // Large enough for the definition, so the refusal can only be due to the name.
             char definition[32] = {};
             return ZarvoAssayEngine_GetGateNameAndDef(e, 0, b, 4, definition, sizeof definition);
         }},
        {"empty buffer", [](ZarvoHandle e, char* b) { return ZarvoAssayEngine_GetGlobalRegionName(e, 0, b, 0); }},
    };
    for (const auto& c : cases)
    {
        char buffer[16] = "untouched";
        EXPECT_EQ(c.call(m_engine, buffer), -1) << c.what;
        EXPECT_STREQ(buffer, "untouched") << c.what;
    }
    char name[8] = {};
    // One byte more than in the table above is enough. Success is 0 here and not the length, and a
    // region index that does not exist answers 1 instead of -1.
    EXPECT_EQ(ZarvoAssayEngine_GetGlobalRegionName(m_engine, 0, name, 4), 0);
    EXPECT_STREQ(name, "Box");
    EXPECT_EQ(ZarvoAssayEngine_GetGlobalRegionName(m_engine, 7, name, sizeof name), 1);
}
} // namespace
