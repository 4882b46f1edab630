// The legacy library's engine factories, its engine ending and the functions only this generation exports,
// through the exported interface as a host calls it: each factory's class and driver, an engine whose
// shutdown is refused freed all the same, the text getters' copy rule, the reagent data-set search, the
// third-PMT check log's statistics against a reading of the column map written apart, the dye engine's
// display option, the clustering engine without its library and the worklist's clustering flag.
#include "Zarvo30.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engines/cfse/CZarvoCFSEScreenAssayEngine.h"
#include "legacy/engines/cfse/CZarvoCFSEVelloxAssayEngine.h"
#include "legacy/engines/check/CZarvoCheckAssayEngine.h"
#include "legacy/engines/check/CZarvoCheckCSVFile.h"
#include "legacy/engines/cleaning/CZarvoCleanAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionAssayEngine.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinAssayEngine.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinClusteringAssayEngine.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"
#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "LegacyEngineTestKit.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// The tests make engines on one driver handle, call the exported functions with the handles they
// get back, and turn a handle into its object with FindEngine wherever the exported answer has to
// be compared with the object itself. The fixture owns the driver, a temporary directory that
// ZARVO_ROOT points to, and a manual clock. The variable, the library context, the clock source
// and the engine list are process-wide, so SetUp installs and TearDown undoes what a test relies
// on. Each test shuts its engines down before TearDown destroys the driver under them. Timers run
// only when a test calls Tick.
class LegacyExportedFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set before the context is reset and the driver made, so that what they set up works
        // under the temporary directory. The third-PMT test depends on this: it writes its log
        // below dir and expects the engine to find it there.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        driver = CreateZarvoInstrumentDriverDetached();
        ASSERT_NE(driver, 0);
        ZarvoInstrumentDriverTivan_Initialize(driver);
    }
    // Runs even when an assertion in SetUp has failed and the test body was skipped, so driver may
    // still be 0 here. The driver goes first, while the clock and the root it was made under are
    // still in place.
    void TearDown() override
    {
        DestroyZarvoInstrumentDriverTivan(driver);
        CZarvoLibraryContext::Instance().Reset();
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        // m_clock is a member of the fixture, which is destroyed right after TearDown, so the
        // clock must let go of its address before then.
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    // Advancing the clock runs nothing by itself; the timers of this thread are served by the
    // second call. Both happen on the test's own thread, so a call-back has finished by the time
    // Tick returns and its effect can be checked at once.
    void Tick(int ms = 100)
    {
        m_clock.Advance(ms);
        ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
    }

    QTemporaryDir dir;
    CZarvoManualClock m_clock{1000, 1700000000};
    ZarvoHandle driver = 0;
};

// This factory takes two call-backs besides the driver. Passing null for both gives it the
// one-argument form that the factory table and the loop of the clustering test need.
ZarvoHandle ClusteringTivan(ZarvoHandle driver)
{
    return CreateZarvoFerrowinClusteringAssayEngineTivan(driver, nullptr, nullptr);
}

ZarvoHandle ClusteringTivan96(ZarvoHandle driver)
{
    return CreateZarvoFerrowinClusteringAssayEngineTivan96(driver, nullptr, nullptr);
}

// Each factory builds its class, the two plate factories of DNA content and cleaning the early-plate
// classes, bound to the driver; the host frees it through the shut-down call, after which its handle names
// nothing. A factory may be called again while the driver lives.
TEST_F(LegacyExportedFunctionsTest, EveryFactoryBuildsItsClassOnTheDriver)
{
    struct Case
    {
        const char* factory;
        ZarvoHandle (*make)(ZarvoHandle);
        // A type_index, since a type_info can be neither copied nor stored by value in a table.
        std::type_index type;
    };
    // The expected class cannot be derived from the factory's name: CleanShutdownTivan96 and
    // OrbanelTivan96 are expected to build classes ending in Kemwa, not in Tivan96. The two
    // clustering rows go through the wrappers above.
    const Case cases[] = {
        {"FerrowinTivan", CreateZarvoFerrowinAssayEngineTivan, typeid(CZarvoFerrowinAssayEngine)},
        {"FerrowinKemwa", CreateZarvoFerrowinAssayEngineKemwa, typeid(CZarvoFerrowinAssayEngineKemwa)},
        {"ClusteringTivan", ClusteringTivan, typeid(CZarvoFerrowinClusteringAssayEngine)},
        {"ClusteringTivan96", ClusteringTivan96, typeid(CZarvoFerrowinClusteringAssayEngineTivan96)},
        {"SolvaneTivan", CreateZarvoSolvaneAssayEngineTivan, typeid(CZarvoSolvaneAssayEngine)},
        {"SolvaneTivan96", CreateZarvoSolvaneAssayEngineTivan96, typeid(CZarvoSolvaneAssayEngineTivan96)},
        {"SolvanePlusTivan96", CreateZarvoSolvanePlusAssayEngineTivan96, typeid(CZarvoSolvanePlusAssayEngineTivan96)},
        {"SolvanePlusV2Tivan96", CreateZarvoSolvanePlusV2AssayEngineTivan96,
         typeid(CZarvoSolvanePlusv2AssayEngineTivan96)},
        {"CheckTivan", CreateZarvoCheckAssayEngineTivan, typeid(CZarvoCheckAssayEngine)},
        {"CheckKemwa", CreateZarvoCheckAssayEngineKemwa, typeid(CZarvoCheckAssayEngineKemwa)},
        {"CheckQuarnelKemwa", CreateZarvoCheckAssayQuarnelEngineKemwa, typeid(CZarvoCheckAssayEngineQuarnel)},
        {"TramoTivan", CreateZarvoTramoAssayEngineTivan, typeid(CZarvoTramoAssayEngine)},
        {"TramoTivan96", CreateZarvoTramoAssayEngineTivan96, typeid(CZarvoTramoAssayEngineTivan96)},
        {"CleanShutdownTivan", CreateZarvoCleanShutdownAssayEngineTivan, typeid(CZarvoCleanAssayEngine)},
        {"CleanShutdownTivan96", CreateZarvoCleanShutdownAssayEngineTivan96, typeid(CZarvoCleanAssayEngineKemwa)},
        {"OrbanelTivan", CreateZarvoOrbanelAssayEngineTivan, typeid(CZarvoOrbanelAssayEngine)},
        {"OrbanelTivan96", CreateZarvoOrbanelAssayEngineTivan96, typeid(CZarvoOrbanelAssayEngineKemwa)},
        {"MarloTivan", CreateZarvoMarloAssayEngineTivan, typeid(CZarvoMarloAssayEngine)},
        {"MarloTivan96", CreateZarvoMarloAssayEngineTivan96, typeid(CZarvoMarloAssayEngineTivan96)},
        {"MultiDrevaneTivan", CreateZarvoMultiDrevaneAssayEngineTivan, typeid(CZarvoMultiDrevaneAssayEngine)},
        {"MultiDrevaneTivan96", CreateZarvoMultiDrevaneAssayEngineTivan96,
         typeid(CZarvoMultiDrevaneAssayEngineTivan96)},
        {"EndofSessionCleaning", CreateZarvoEndofSessionCleaningAssayEngine, typeid(CZarvoEndofSessionAssayEngine)},
        {"CFSEScreenTivan", CreateZarvoCFSEScreenAssayEngineTivan, typeid(CZarvoCFSEScreenAssayEngine)},
        {"CFSEScreenTivan96", CreateZarvoCFSEScreenAssayEngineTivan96, typeid(CZarvoCFSEScreenAssayEngineTivan96)},
        {"VelloxTivan", CreateZarvoVelloxAssayEngineTivan, typeid(CZarvoCFSEVelloxAssayEngine)},
        {"VelloxTivan96", CreateZarvoVelloxAssayEngineTivan96, typeid(CZarvoCFSEVelloxAssayEngineTivan96)},
        {"Halbrin4Tivan", CreateZarvoHalbrin4AssayEngineTivan, typeid(CZarvoHalbrin4AssayEngine)},
        {"Halbrin4Tivan96", CreateZarvoHalbrin4AssayEngineTivan96, typeid(CZarvoHalbrin4AssayEngineTivan96)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factory);
        // Both engines of a factory stay alive until the second loop. Were the first freed before
        // the second was made, a handle given out twice would go unnoticed.
        std::vector<ZarvoHandle> engines;
        for (int twice = 0; twice < 2; ++twice)
        {
            const ZarvoHandle engine = c.make(driver);
            ASSERT_NE(engine, 0);
            ZarvoLegacy::CZarvoAssayEngine* object = FindEngine(engine);
            ASSERT_NE(object, nullptr);
            // The typeid of a dereferenced pointer to a polymorphic class is that of the actual
            // object, so the match is exact: a derived engine in place of its base fails, which a
            // dynamic_cast would let through.
            EXPECT_EQ(std::type_index(typeid(*object)), c.type);
            EXPECT_NE(object->GetInstrumentDriver(), nullptr);
            // The getters copy only into a buffer longer than the text, so a name may have up to
            // 63 characters and a code up to 7 here. The zeroed arrays still hold a terminated
            // text if a call fails.
            char name[64] = {};
            char code[8] = {};
            EXPECT_EQ(ZarvoAssayEngine_GetName(engine, name, sizeof name), 0);
            EXPECT_EQ(ZarvoAssayEngine_GetExtName(engine, code, sizeof code), 0);
            // The object's own answers are the reference, so the table needs no literal names. The
            // name is also checked for being non-empty, as two empty texts would compare equal.
            std::string own, ownCode;
            object->GetName(own);
            object->GetExtName(ownCode);
            EXPECT_FALSE(own.empty());
            EXPECT_EQ(std::string(name), own);
            EXPECT_EQ(std::string(code), ownCode); // empty for the cleaning engines, which write no data
            engines.push_back(engine);
        }
        EXPECT_NE(engines[0], engines[1]);
        for (ZarvoHandle engine : engines)
        {
            ShutdownZarvoAssayEngine(engine);
            EXPECT_EQ(FindEngine(engine), nullptr);
            // Starts with a text of its own so that any write by the refused call would show, even
            // a lone terminator.
            char name[8] = "old";
            EXPECT_EQ(ZarvoAssayEngine_GetName(engine, name, sizeof name), -1);
            EXPECT_STREQ(name, "old");
        }
    }
    // The list belongs to the whole process, so this also fails if an engine was left on it before
    // this test began.
    EXPECT_TRUE(ZarvoLegacy::CZarvoLegacyEngineList::Instance().Engines().empty());
}

// A detection that refuses to shut down, and a protocol that refuses its abort.
int g_detectionsDeleted = 0;
class CRefusingDetection : public ZarvoLegacy::CZarvoEventDetection
{
public:
    ~CRefusingDetection() override { ++g_detectionsDeleted; }
    // The base class does its real work first and its answer is dropped. The caller therefore sees
    // a refusal from a detection that has already been shut down.
    int Shutdown() override
    {
        ZarvoLegacy::CZarvoEventDetection::Shutdown();
        return 1;
    }
};

// Plain globals, because the objects they count are gone by the time the test reads them.
int g_protocolsDeleted = 0;
int g_serviced = 0;
class CStubbornProtocol : public ZarvoLegacy::CZarvoProtocol
{
public:
    CStubbornProtocol()
    {
        AllocateSteps(1);
        SetStep(1, "Waiting", 0, true);
    }
    ~CStubbornProtocol() override { ++g_protocolsDeleted; }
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
    // Counts before handing on to the base class, so a service call is recorded whatever the base
    // then does with the step.
    int OnService() override
    {
        ++g_serviced;
        return ZarvoLegacy::CZarvoProtocol::OnService();
    }
    int OnAbort() override { return 1; }
};

// Puts both refusals into one engine. Regions and gates are left empty with success, so that
// nothing but the detection and the protocol bears on the result.
class CStubbornEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Stubborn";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "STB";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    // The new detection is bound to the engine's active repository and listener before it takes
    // the place of the old one. The old one is deleted before the pointer is overwritten, or it
    // would leak; deleting null does nothing. From then on the engine owns the detection, which is
    // why the test expects one deletion.
    int PrepareEventDetection() override
    {
        auto* refusing = new CRefusingDetection;
        refusing->Initialize(m_pActiveEventRepository, 4, 4, 5000, 12, GetDetectionListener());
        delete m_pEventDetection;
        m_pEventDetection = refusing;
        return 0;
    }
    // The engine takes over the raw pointer: the test never deletes the protocol and expects its
    // destructor to have run once.
    int PrepareProtocols() override
    {
        m_Protocols.push_back(new CStubbornProtocol);
        return 0;
    }
};

// The engine goes whatever its Shutdown answers: its protocols, their timers, its detection and its place on
// the library's engine list with it, so that no later tick reaches freed memory. A null or unknown handle
// changes nothing.
TEST_F(LegacyExportedFunctionsTest, AnEngineWhoseShutdownIsRefusedIsFreedWithItsTimersAndProtocols)
{
    // The counters outlive a test, so without this a repeated run in the same process would start
    // from the old counts.
    g_detectionsDeleted = g_protocolsDeleted = g_serviced = 0;
    const ZarvoHandle engine = HandOutEngine(new CStubbornEngine, driver);
    ASSERT_NE(engine, 0);
    ZarvoHandle protocol = 0;
    ASSERT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Stubborn", &protocol), 0);
    ASSERT_EQ(ZarvoProtocolEngine_StartProtocol(engine, protocol, 0), 0);
    // Shows that the protocol's timer is really running. Without one counted call here, the
    // unchanged count after the shutdown would prove nothing.
    Tick();
    ASSERT_EQ(g_serviced, 1);
    ASSERT_EQ(ZarvoLegacy::CZarvoLegacyEngineList::Instance().Engines().size(), 1u);
    // Called on the object and not through the exported function, so the engine is still on the
    // list and its handle still valid afterwards. The exported call below then has to free an
    // engine that has already refused once.
    EXPECT_EQ(FindEngine(engine)->Shutdown(), 1); // refused: the protocol engine and detection stay

    ShutdownZarvoAssayEngine(0);
    ShutdownZarvoAssayEngine(engine + 4096);
    ASSERT_NE(FindEngine(engine), nullptr);

    ShutdownZarvoAssayEngine(engine);
    EXPECT_EQ(FindEngine(engine), nullptr);
    EXPECT_EQ(g_protocolsDeleted, 1);
    EXPECT_EQ(g_detectionsDeleted, 1);
    EXPECT_TRUE(ZarvoLegacy::CZarvoLegacyEngineList::Instance().Engines().empty());
    EXPECT_TRUE(ZarvoLegacy::CZarvoProtocolTimerRegistry::Instance().Timers().empty());
    // Five ticks move the clock on by 500 ms, where a single tick was enough for the first service
    // call. A timer left behind would have come due and raised the count above 1.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(g_serviced, 1);
    ShutdownZarvoAssayEngine(engine); // a second time: nothing
}

// Every text getter copies the text and its terminator only into a buffer longer than the text (0);
// otherwise the buffer stays as it was and the answer is -1.
TEST_F(LegacyExportedFunctionsTest, TextGettersCopyOnlyIntoABufferLongerThanTheText)
{
    const ZarvoHandle cd4 = CreateZarvoHalbrin4AssayEngineTivan96(driver);
    ASSERT_NE(cd4, 0);
    // The object is needed for its second set of reagent texts, the current ones. They differ from
    // the first set in every value, CD8 against CD4 for instance, so a getter that reads the wrong
    // set is caught.
    auto* plate = dynamic_cast<CZarvoHalbrin4AssayEngineTivan96*>(FindEngine(cd4));
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(ZarvoHalbrin4AssayEngine_SetReagentType(cd4, "CD4"), 0);
    ASSERT_EQ(ZarvoHalbrin4AssayEngine_SetReagentLotNumber(cd4, "LOT-77"), 0);
    ASSERT_EQ(ZarvoHalbrin4AssayEngine_SetReagentExpirationDate(cd4, "2027-12-31"), 0);
    plate->SetCurrentReagentType("CD8");
    plate->SetCurrentLotNumber("W-1");
    plate->SetCurrentExpirationDate("2028-01");
    // The table below keeps pointers into these two strings, so they must outlive it and stay
    // unchanged.
    std::string name, code;
    plate->GetName(name);
    plate->GetExtName(code);
    struct Case
    {
        const char* getter;
        std::function<int32_t(char*, int32_t)> get;
        const char* text;
    };
    using G = int32_t (*)(ZarvoHandle, char*, int32_t);
    // Binds the engine handle so that the getters fit one signature. The inner lambda captures by
    // value because it is used after this call has returned, when the parameter getter no longer
    // exists.
    auto on = [cd4](G getter) { return [cd4, getter](char* b, int32_t n) { return getter(cd4, b, n); }; };
    const Case cases[] = {
        {"GetReagentType", on(ZarvoHalbrin4AssayEngine_GetReagentType), "CD4"},
        {"GetReagentLotNumber", on(ZarvoHalbrin4AssayEngine_GetReagentLotNumber), "LOT-77"},
        {"GetReagentExpirationDate", on(ZarvoHalbrin4AssayEngine_GetReagentExpirationDate), "2027-12-31"},
        {"Tivan96_GetReagentType", on(ZarvoHalbrin4AssayEngineTivan96_GetReagentType), "CD8"},
        {"Tivan96_GetLotno", on(ZarvoHalbrin4AssayEngineTivan96_GetLotno), "W-1"},
        {"Tivan96_GetExpDate", on(ZarvoHalbrin4AssayEngineTivan96_GetExpDate), "2028-01"},
        {"GetName", on(ZarvoAssayEngine_GetName), name.c_str()},
        {"GetExtName", on(ZarvoAssayEngine_GetExtName), code.c_str()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.getter);
        // For "CD4" the length is 3: size 4 copies, while 3, 1, 0 and -5 are refused. A text in
        // the table must have at least one character, or size 1 would be expected both to copy and
        // to refuse, and at most 31, to fit the buffer with its terminator.
        const int32_t length = int32_t(std::strlen(c.text));
        struct Size
        {
            int32_t size;
            bool copied;
        };
        for (const Size& s : {Size{length + 1, true}, Size{length, false}, Size{1, false}, Size{0, false},
                              Size{-5, false}})
        {
            SCOPED_TRACE(s.size);
            char buffer[32];
            // The whole buffer is filled and later compared, so that a refused call is caught even
            // if it writes only part of the text or a terminator.
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_EQ(c.get(buffer, s.size), s.copied ? 0 : -1);
            if (s.copied)
                EXPECT_STREQ(buffer, c.text);
            else
                EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
        }
        char buffer[32] = "x";
        // A size of 32 would do for each text here, so the -1 comes from the null destination
        // alone.
        EXPECT_EQ(c.get(nullptr, 32), -1);
        EXPECT_STREQ(buffer, "x");
    }
    ShutdownZarvoAssayEngine(cd4);
}

// The search goes from the last data set down, compares whole texts case by case, and takes selector 1 for
// "CD4" and 2 for "CD8" only.
TEST_F(LegacyExportedFunctionsTest, TheReagentSearchFindsTheLastDataSetOfTheReagent)
{
    const ZarvoHandle engine = CreateZarvoHalbrin4AssayEngineTivan(driver);
    ASSERT_NE(engine, 0);
    ZarvoHandle session = 0;
    const QByteArray path = QFile::encodeName(dir.filePath("reagents.fcs"));
    ASSERT_EQ(ZarvoAssayEngine_OpenFCSSession(engine, path.constData(), 3, false, &session), 0);
    ZarvoLegacyTest::GiveOneEvent(*FindEngine(engine));
    // These become data sets 0 to 3. Selector 1 starts at 3 and passes "CD8", "CD4 " with its
    // blank and "cd4" before it stops at 0; a comparison that ignored trailing blanks would stop
    // at 2, one that ignored case at 1. Selector 2 matches at once at 3.
    for (const char* reagent : {"CD4", "cd4", "CD4 ", "CD8"})
    {
        ASSERT_EQ(ZarvoHalbrin4AssayEngine_SetReagentType(engine, reagent), 0);
        ASSERT_EQ(ZarvoAssayEngine_AppendFCSDataset(engine, session, true), 0);
    }
    struct Case
    {
        ZarvoHandle session;
        int32_t selector;
        int32_t index;
    };
    // The last two rows use a valid selector with a handle that is not a session: 0, and the
    // engine's own. They must give -1 as well, so the kind of handle counts and not just its being
    // known.
    for (const Case& c : {Case{session, 1, 0}, Case{session, 2, 3}, Case{session, 3, -1}, Case{session, 0, -1},
                          Case{session, -1, -1}, Case{0, 1, -1}, Case{engine, 1, -1}})
    {
        SCOPED_TRACE(testing::Message() << c.session << " " << c.selector);
        EXPECT_EQ(ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber(c.session, c.selector), c.index);
    }
    ShutdownZarvoAssayEngine(engine);
}

// The library's reading of a third-PMT history line against the column map read apart
// (tests/tools/legacy_quarnel_ref.py): the record whole (a column the line lacks 0, whatever the caller's
// record held), column 3 unwrapped, a buffer too small 1 with the record filled, a run out of range 6 with
// nothing touched.
TEST_F(LegacyExportedFunctionsTest, AThirdPmtLineFillsTheRecordAsTheColumnMapSays)
{
    // 47 columns: the three thresholds 48-50 are missing; numbers with blanks, exponents, signs and tails.
    std::vector<std::string> cells(47);
    // Each cell gets a different number, such as " 115.5" for index 5, so that a field filled from
    // the wrong column shows. The assignments below then replace some cells with the awkward
    // forms.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = " " + std::to_string(100 + 3 * int(i)) + "." + std::to_string(i % 10);
    cells[0] = "05-MAR-2005";
    cells[1] = "=\"LOT;7\"";
    cells[2] = "=\"2027-01-31\"";
    cells[8] = " 1000000";
    cells[13] = " 1.5e3";
    cells[14] = "-2.25E-1x";
    cells[15] = " abc";
    cells[19] = "";
    cells[24] = "+.5";
    cells[26] = " 7e";
    cells[42] = " 650V";
    cells[45] = " 4.9";
    cells[46] = " -12";
    std::string line;
    // No cell contains a comma, so the joined line splits back into exactly 47 columns.
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + cells[i];

    const ZarvoLegacy::ZarvoCheckLayout& layout = ZarvoLegacy::ZarvoCheckLayout::ThirdPmt();
    // Two header lines come before the data line, which is why the opened log must report one run
    // and not three.
    const std::string text = layout.GroupHeader() + "\r\n" + layout.ColumnHeader() + "\r\n" + line + "\r\n";
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Log")));
    {
        // The block ends the file's life, which flushes and closes it before the engine opens the
        // log. It is opened without text mode, so the line ends are written as they stand in the
        // text.
        QFile file(dir.filePath("Log/ZarvoCheckLog.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    const ZarvoHandle engine = CreateZarvoCheckAssayQuarnelEngineKemwa(driver);
    ASSERT_NE(engine, 0);
    const ZarvoHandle log = ZarvoCheckAssayEngine_OpenHistoryCSVFile(engine);
    ASSERT_NE(log, 0);
    ASSERT_EQ(ZarvoCheckCSVFile_GetNumRuns(log), 1);

    QProcess reference;
    reference.start(QStringLiteral(ZARVO_PYTHON3),
                    {QStringLiteral(ZARVO_QUARNEL_REF), QString::fromStdString(line)});
    ASSERT_TRUE(reference.waitForFinished(30000));
    ASSERT_EQ(reference.exitCode(), 0) << reference.readAllStandardError().toStdString();
    const QJsonObject expected = QJsonDocument::fromJson(reference.readAllStandardOutput()).object();
    const QJsonArray floats = expected.value("floats").toArray();
    const QJsonArray ints = expected.value("ints").toArray();
    // Output that is not valid JSON yields empty arrays. Stopping here keeps the loops below from
    // comparing the record with zeros read from missing elements.
    ASSERT_EQ(floats.size(), 25);
    ASSERT_EQ(ints.size(), 9);
    const std::string date = expected.value("text").toString().toStdString();
    EXPECT_EQ(date, "2027-01-31");

    ZarvoCheckQuarnelRunStatistics record;
    // Filled with non-zero bytes so that a missing column is seen to be written as 0 and not
    // merely left alone.
    std::memset(&record, 0x5a, sizeof record);
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // The size passed is 10, the length of "2027-01-31" without room for the terminator. The
    // answer is 1 and the text stays out, yet the record is filled and is compared below; the
    // later call with 11 gives 0.
    EXPECT_EQ(ZarvoCheckQuarnelCSVFile_GetRunStatistics(log, 0, &record, buffer, int32_t(date.size())), 1);
    EXPECT_EQ(buffer[0], '#') << "too small: untouched";
    float values[25];
    int32_t whole[9];
    // The record is read as 25 floats followed by 9 integers, 136 bytes in all. Equal sizes rule
    // out padding, which would shift the copied fields. A change to the record's fields has to be
    // followed here and in the reference's two lists.
    static_assert(sizeof values + sizeof whole == sizeof record, "34 fields of 32 bits");
    std::memcpy(values, &record, sizeof values);
    std::memcpy(whole, reinterpret_cast<const char*>(&record) + sizeof values, sizeof whole);
    for (int i = 0; i < 25; ++i)
        EXPECT_FLOAT_EQ(values[i], float(floats[i].toDouble())) << "float field " << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(whole[i], ints[i].toInt()) << "integer field " << i;
    EXPECT_EQ(record.pm3Threshold, 0) << "a missing column";
    // A value checked by hand, apart from the reference: the cell " 1.5e3" at index 13 is the
    // first average.
    EXPECT_FLOAT_EQ(record.average[0], 1500.0f);

    EXPECT_EQ(ZarvoCheckQuarnelCSVFile_GetRunStatistics(log, 0, &record, buffer, int32_t(date.size()) + 1), 0);
    EXPECT_EQ(std::string(buffer), date);

    ZarvoCheckQuarnelRunStatistics untouched;
    std::memset(&untouched, 0x33, sizeof untouched);
    std::memset(buffer, '#', sizeof buffer);
    // The log has one run, numbered 0, so 1 is the first number past the end and -1 the first
    // below the start.
    for (int32_t run : {1, -1})
    {
        EXPECT_EQ(ZarvoCheckQuarnelCSVFile_GetRunStatistics(log, run, &untouched, buffer, sizeof buffer), 6);
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(&untouched)[7], 0x33);
        EXPECT_EQ(buffer[0], '#');
    }
    EXPECT_EQ(ZarvoCheckAssayEngine_CloseHistoryCSVFile(engine, log), 0);
    ShutdownZarvoAssayEngine(engine);
}

// The display option is kept as 16 bits and read back sign-extended; another engine's handle gets -1.
TEST_F(LegacyExportedFunctionsTest, TheDisplayOptionIsSixteenBitsSignExtended)
{
    const ZarvoHandle vellox = CreateZarvoVelloxAssayEngineTivan(driver);
    ASSERT_NE(vellox, 0);
    EXPECT_EQ(ZarvoVelloxAssayEngine_GetDisplayEventsOption(vellox), 0);
    struct Case
    {
        int32_t set;
        int16_t read;
    };
    // Only the low 16 bits are kept: 65535 has all of them set and reads as -1, 32768 has just the
    // top one and reads as -32768, and 65541 leaves 5.
    for (const Case& c : {Case{3, 3}, Case{65535, -1}, Case{32768, -32768}, Case{65536 + 5, 5}})
    {
        // Cleared in each round, so that the flag found set below comes from this round's call,
        // even where the engine was already marked by an earlier one.
        FindEngine(vellox)->SetDataModifiedFlag(false);
        ZarvoVelloxAssayEngine_SetDisplayEventsOption(vellox, c.set);
        EXPECT_EQ(ZarvoVelloxAssayEngine_GetDisplayEventsOption(vellox), c.read) << c.set;
        EXPECT_TRUE(FindEngine(vellox)->GetDataModifiedFlag());
    }
    const ZarvoHandle other = CreateZarvoMarloAssayEngineTivan(driver);
    // The same -1 is read from a Vellox engine whose option was set to 65535, so the value alone
    // does not tell a wrong handle from a stored option.
    EXPECT_EQ(ZarvoVelloxAssayEngine_GetDisplayEventsOption(other), -1);
    ShutdownZarvoAssayEngine(other);
    ShutdownZarvoAssayEngine(vellox);
}

// The clustering engine without its library beside this program: handed out with the ERROR in its log,
// refusing the analysis and its sampling with 1, freed cleanly. Null call-backs are taken as none.
TEST_F(LegacyExportedFunctionsTest, AClusteringEngineWithoutItsLibraryIsHandedOutAndRefusesWork)
{
    for (auto make : {ClusteringTivan, ClusteringTivan96})
    {
        const ZarvoHandle engine = make(driver);
        ASSERT_NE(engine, 0);
        char* errors = nullptr;
        ZarvoAssayEngine_GetAllLogEntries(engine, 8, &errors);
        ASSERT_NE(errors, nullptr);
        EXPECT_NE(std::strstr(errors, "could not be initialized"), nullptr) << errors;
        // The text was allocated by the library and goes back through its own function. This must
        // come after the check above, whose failure message still reads it.
        FreeLogBuffer(errors);
        EXPECT_EQ(ZarvoFerrowinClusteringAssayEngine_PerformClustering(engine), 1);
        EXPECT_EQ(ZarvoFerrowinClusteringAssayEngine_ClearClusteringResults(engine), 1);
        ZarvoHandle sampling = 0;
        ZarvoAssayEngine_FindProtocol(engine, "Sampling Protocol", &sampling);
        EXPECT_EQ(sampling, 0) << "no protocols without the library";
        // The handle is still 0 and names no protocol, so the answer is the -1 of a bad handle,
        // unlike the 1 with which the engine itself refuses the two clustering calls.
        EXPECT_EQ(ZarvoProtocolEngine_StartProtocol(engine, sampling, 0), -1);
        ShutdownZarvoAssayEngine(engine);
        EXPECT_EQ(FindEngine(engine), nullptr);
    }
}

// The clustering flag is the worklist's: false without one, true only for a file of version 4 or later whose
// clustering value is 1.
TEST_F(LegacyExportedFunctionsTest, TheClusteringFlagIsTheWorklistsOwn)
{
    const ZarvoHandle engine = CreateZarvoFerrowinAssayEngineKemwa(driver);
    ASSERT_NE(engine, 0);
    EXPECT_FALSE(ZarvoFerrowinRCSAssayEngine_GetEnableRCSFlag(engine)) << "no worklist";
    EXPECT_FALSE(ZarvoFerrowinRCSAssayEngine_GetEnableRCSFlag(0));
    struct Case
    {
        int version;
        int clustering;
        bool flag;
    };
    // The third row shows that the value must be exactly 1 and not just non-zero, the last that a
    // version 3 file gives false even with the value 1.
    for (const Case& c : {Case{4, 1, true}, Case{4, 0, false}, Case{4, 2, false}, Case{3, 1, false}})
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " clustering " << c.clustering);
        const std::string path =
            dir.filePath(QStringLiteral("w%1-%2.zwl").arg(c.version).arg(c.clustering)).toStdString();
        // The worklist file is written by a separate tool run through the shell. The quotes keep a
        // path with blanks in one argument.
        const std::string command = std::string(ZARVO_PYTHON3) + " " + ZARVO_WORKLIST_TOOL + " write-old " +
                                    std::to_string(c.version) + " '" + path + "' 5 " + std::to_string(c.clustering);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ZarvoLegacy::CZarvoWorklist worklist;
        ASSERT_EQ(worklist.CreateFromFile(path), 0);
        FindEngine(engine)->SetWorklist(&worklist);
        EXPECT_EQ(ZarvoFerrowinRCSAssayEngine_GetEnableRCSFlag(engine), c.flag);
        // The worklist is local to this round, so the engine is given null before it is destroyed
        // and does not meet the next round, or its own shutdown, with the old one.
        FindEngine(engine)->SetWorklist(nullptr);
    }
    ShutdownZarvoAssayEngine(engine);
}
} // namespace
