// The CFSE cytotoxicity and screening engines: the instrument type from the marker file, the dyes'
// parameters, regions, masks and third-channel flag it selects, through the exports and the run driver; a
// data set of the other instrument type read and the layout reset, with and without the host's call-back;
// the termination gate names, the compatibility by type, the keywords of each assay, and the protocol sets.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"

#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/cfse/CZarvoCFSEProtocols.h"
#include "legacy/engines/cfse/CZarvoCFSEScreenAssayEngine.h"
#include "legacy/engines/cfse/CZarvoCFSEVelloxAssayEngine.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// Opens the engine's protocol list to the tests. The base depends on the template parameter, so
// the member is found only through this->.
template <class Engine> class CListedEngine : public Engine
{
public:
    const std::vector<CZarvoProtocol*>& Protocols() const { return this->m_Protocols; }
};

// A cytotoxicity data set with the instrument-type keyword the test chooses (null: none).
class CTypedEngine : public CZarvoCFSEVelloxAssayEngine
{
public:
    const char* type = nullptr;
    int BeginWriteFCS(CZarvoFCSFile* file) override
    {
        // Taken before the base writes, because writing moves the position and AddAssayType needs
        // the place where the data set began.
        const qint64 start = file->pos();
        // The qualified call goes straight to the common base and bypasses any override in
        // between, so the assay and instrument-type keywords come from the lines below alone. A
        // base failure is returned before they are added.
        if (const int base = ZarvoLegacy::CZarvoAssayEngine::BeginWriteFCS(file))
            return base;
        std::vector<std::pair<std::string, std::string>> more;
        if (type)
            more.push_back({"ZRV$INSTRUMENTTYPE", type});
        return ZarvoLegacyAssayLayout::AddAssayType(file, start, "FYNLORE", more);
    }
};

// The call-back is a plain function pointer and cannot capture the fixture, so it leaves its
// traces in globals that SetUp clears.
int g_calls = 0;
int16_t g_type = 0;
int32_t DisplayUpdate(intptr_t, int16_t type)
{
    ++g_calls;
    g_type = type;
    // A result unlike the usual 0, so the tests can tell that ResetAssayParams hands the host's
    // answer on.
    return 7;
}

// Gives the two axes of region r as "x/y". The pointer starts null and a dynamic_cast of null
// stays null, so a region that was not found ends in "(none)", as does one of another kind.
std::string Params(ZarvoLegacy::CZarvoAssayEngine& engine, int r)
{
    CZarvoRegion* region = nullptr;
    engine.GetRegionGatingEngine()->GetRegion(r, region);
    std::string x, y;
    if (auto* rect = dynamic_cast<CZarvoRectRegion*>(region))
        rect->GetParamNames(x, y);
    else if (auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(region))
        marker->GetParamNames(x, y);
    else
        return "(none)";
    return x + "/" + y;
}

class LegacyCFSEEngineTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // The driver the tests' own engines are initialised with; as a fixture member it outlives the
    // engines local to a test body.
    CZarvoInstrumentDriverDetached instrument;

    void SetUp() override
    {
        // Makes the temporary directory the library's root, so the marker a test puts there is the
        // one its engines find and no test depends on the machine's own files.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        QCoreApplication::setApplicationVersion("3.0.0.0");
        g_calls = 0;
        g_type = 0;
    }
    void TearDown() override
    {
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }
    // Only the presence of the file counts: it is opened and left empty, and QFile closes it on
    // leaving. Call this before initialising an engine that should see the change.
    void Marker(bool present)
    {
        const QString path = dir.filePath(QStringLiteral("Talvorin.txt"));
        if (!present)
        {
            QFile::remove(path);
            return;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // Appends one data set of the engine to a new session at path.
    void WriteSession(ZarvoLegacy::CZarvoAssayEngine& engine, const std::string& path)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on and
        // fails later at the file it tries to read.
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 3, session), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
        engine.GetPersistenceEngine()->CloseFCSSession(session, "");
    }
    int ReadSession(ZarvoLegacy::CZarvoAssayEngine& engine, const std::string& path)
    {
        CZarvoFCSSession* session = nullptr;
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 0, session), 0);
        // The result is held back until the session is closed, so a failed read closes it too.
        const int result = engine.GetPersistenceEngine()->ReadFCSDataset(session, 0);
        engine.GetPersistenceEngine()->CloseFCSSession(session, "");
        return result;
    }
    std::string Keyword(const std::string& path, const char* keyword)
    {
        // Two different answers for two different troubles: "(unreadable)" when the file cannot be
        // opened or parsed, "(none)" when it can but lacks the keyword. A test that expects
        // "(none)" therefore also proves the file is readable.
        CZarvoFCSFile file;
        if (file.Open(QString::fromStdString(path), 0) != 0 || file.ParseDataset(0) != 0)
            return "(unreadable)";
        QString value;
        return file.GetKeywordValue(QString::fromLatin1(keyword), value) == 0 ? value.toStdString() : "(none)";
    }
};
} // namespace

// The marker decides the type once; the regions, the mask and the third-channel flag follow it, read
// through the exports and the run driver, for each of the four factories.
TEST_F(LegacyCFSEEngineTest, TheMarkerFileSetsTheTypeTheDyesTheMaskAndTheThirdChannelFlag)
{
    struct Case
    {
        ZarvoHandle (*factory)(ZarvoHandle);
        int16_t (*type)(ZarvoHandle);
        bool marker;
        int16_t expectType;
        const char* r0;
        const char* r1;
        const char* r3;
        // One bit for each PM the dyes use: PM1 is 1, PM2 is 2 and PM3 is 4. The pair PM3 and PM2
        // gives 6, PM1 and PM2 give 3, PM3 and PM1 give 5.
        uint16_t mask;
        // Expected apart from the mask: the first row has PM3 in its mask of 6 and still expects
        // false, and only the third row expects true.
        bool pm3;
    } cases[] = {
        {CreateZarvoVelloxAssayEngineTivan, ZarvoCFSEVelloxAssayEngine_GetInstrumentType, true, 2,
         "FSCLogMax/PM3LogMax", "PM3LogMax/PM2LogMax", "FSCLogMax/PM2LogMax", 6, false},
        {CreateZarvoVelloxAssayEngineTivan96, ZarvoCFSEVelloxAssayEngine_GetInstrumentType, false, 1,
         "FSCLogMax/PM1LogMax", "PM1LogMax/PM2LogMax", "FSCLogMax/PM2LogMax", 3, false},
        {CreateZarvoCFSEScreenAssayEngineTivan, ZarvoQuenmorAssayEngine_GetInstrumentType, true, 2,
         "FSCLogMax/PM3LogMax", "PM3LogMax/PM1LogMax", "FSCLogMax/PM1LogMax", 5, true},
        {CreateZarvoCFSEScreenAssayEngineTivan96, ZarvoQuenmorAssayEngine_GetInstrumentType, false, 1,
         "FSCLogMax/PM1LogMax", "PM1LogMax/PM2LogMax", "FSCLogMax/PM2LogMax", 3, false},
    };
    for (const Case& c : cases)
    {
        // Has to come before the factory call, which makes the engine that looks for the marker.
        Marker(c.marker);
        const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
        const ZarvoHandle handle = c.factory(driver);
        ZarvoLegacy::CZarvoAssayEngine* engine = FindEngine(handle);
        ASSERT_TRUE(engine);
        EXPECT_EQ(c.type(handle), c.expectType);
        EXPECT_EQ(Params(*engine, 0), c.r0);
        EXPECT_EQ(Params(*engine, 1), c.r1);
        EXPECT_EQ(Params(*engine, 3), c.r3);
        ASSERT_TRUE(engine->GetRunDriver());
        EXPECT_EQ(engine->GetRunDriver()->GetPMTstoUse(), c.mask);
        EXPECT_EQ(engine->GetRunDriver()->GetPM3InUse(), c.pm3);
        // The other assay's functions do not reach this engine.
        EXPECT_EQ((c.type == ZarvoQuenmorAssayEngine_GetInstrumentType ? ZarvoCFSEVelloxAssayEngine_GetInstrumentType
                                                                        : ZarvoQuenmorAssayEngine_GetInstrumentType)(handle),
                  -1);
        // The engine goes first because it was created on this driver.
        ShutdownZarvoAssayEngine(handle);
        DestroyZarvoInstrumentDriverTivan(driver);
    }
    // Neither 0 nor 12345 is the handle of an engine; both exports answer -1 instead of a type or
    // a call-back result.
    EXPECT_EQ(ZarvoCFSEVelloxAssayEngine_GetInstrumentType(0), -1);
    EXPECT_EQ(ZarvoCFSEVelloxAssayEngine_ResetAssayParams(12345), -1);
}

TEST_F(LegacyCFSEEngineTest, NamesParametersGatesAndProtocolSets)
{
    CListedEngine<CZarvoCFSEVelloxAssayEngine> vellox;
    CListedEngine<CZarvoCFSEScreenAssayEngineTivan96> screen;
    ASSERT_EQ(vellox.Initialize(&instrument), 0);
    ASSERT_EQ(screen.Initialize(&instrument), 0);
    std::string name, ext;
    vellox.GetName(name);
    vellox.GetExtName(ext);
    EXPECT_EQ(name + "/" + ext, "Fynlore/FYN");
    screen.GetName(name);
    screen.GetExtName(ext);
    EXPECT_EQ(name + "/" + ext, "Quenmor/QNM");
    EXPECT_EQ(vellox.GetRegionGatingEngine()->GetNumGates(), 19);
    EXPECT_EQ(screen.GetRegionGatingEngine()->GetNumGates(), 18);
    std::string regions;
    // The names of both engines run into one string, four regions each, so the first four entries
    // below are the cytotoxicity engine's and the last four the screening engine's.
    for (ZarvoLegacy::CZarvoAssayEngine* engine : std::vector<ZarvoLegacy::CZarvoAssayEngine*>{&vellox, &screen})
        for (int r = 0; r < 4; ++r)
        {
            CZarvoRegion* region = nullptr;
            engine->GetRegionGatingEngine()->GetRegion(r, region);
            std::string text;
            region->GetName(text);
            regions += text + "|";
        }
    EXPECT_EQ(regions, "FSCvsPM1 Orange|Orange PM1|Red PM2|FSCvsPM2 Red|FSCvsPM1 Events of Interest|PM1 Orange|"
                       "PM2 Red|FSCvsPM2 Events of Interest|");
    std::string parameter, shortName;
    // Parameter 8 follows the first dye: PM1LogMax in the type-1 layout used here, PM3LogMax once
    // a type-2 layout is in force.
    vellox.GetActiveEventRepository()->GetParameterName(8, parameter, shortName);
    EXPECT_EQ(parameter + "/" + shortName, "PM1LogMax/FL1-PL");

    // Joins the names in list order, each closed by a bar, so one comparison checks the names,
    // their number and their order.
    auto names = [](const std::vector<CZarvoProtocol*>& list)
    {
        std::string text;
        for (CZarvoProtocol* p : list)
        {
            std::string n;
            p->GetProtocolName(n);
            text += n + "|";
        }
        return text;
    };
    EXPECT_EQ(names(vellox.Protocols()), "Adjust Settings Protocol|Sampling Protocol|Quick Clean Protocol|"
                                         "Pump Reset Protocol|Back Flush Protocol|");
    EXPECT_EQ(names(screen.Protocols()), "Zarvo Sequencer|Adjust Settings Protocol|Sampling Protocol|"
                                         "Quick Clean Protocol|Pump Reset Protocol|Back Flush Protocol|");
    // The sequencer stands first in the screening list and shifts the others by one: its
    // adjust-settings protocol is at 1, the cytotoxicity engine's at 0.
    EXPECT_TRUE(dynamic_cast<CZarvoCFSEScreenAdjustSettingsProtocolTivan96*>(screen.Protocols()[1]));
    EXPECT_TRUE(dynamic_cast<CZarvoCFSEScreenSamplingProtocolTivan96*>(screen.Protocols()[2]));
    EXPECT_TRUE(dynamic_cast<CZarvoCFSEVelloxAdjustSettingsProtocolTivan*>(vellox.Protocols()[0]));
    EXPECT_EQ(ZarvoLegacyTest::FirstStep(vellox.Protocols()[0]),
              "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ");
    // The plate's quick clean and back flush show no prompt.
    EXPECT_EQ(ZarvoLegacyTest::FirstStep(screen.Protocols()[3]), "");
    EXPECT_EQ(ZarvoLegacyTest::FirstStep(screen.Protocols()[5]), "");
    vellox.Shutdown();
    screen.Shutdown();
}

// A type-2 data set in a type-1 engine: the data's type, its mask and the host told; ResetAssayParams
// brings back the instrument's layout with all four regions, and answers the call-back's result (0
// without one).
TEST_F(LegacyCFSEEngineTest, AnotherTypesDataSetSwitchesTheLayoutUntilReset)
{
    // The marker is present while both writers are initialised, which makes them type-2 engines
    // and their files type-2 data sets.
    Marker(true);
    CZarvoCFSEVelloxAssayEngine writerVellox;
    CZarvoCFSEScreenAssayEngine writerScreen;
    ASSERT_EQ(writerVellox.Initialize(&instrument), 0);
    ASSERT_EQ(writerScreen.Initialize(&instrument), 0);
    WriteSession(writerVellox, Path("v2.fcs"));
    WriteSession(writerScreen, Path("s2.fcs"));
    writerVellox.Shutdown();
    writerScreen.Shutdown();
    // Checks the premise: without a type-2 keyword in the file, the reads below would have nothing
    // to switch to.
    EXPECT_EQ(Keyword(Path("v2.fcs"), "ZRV$INSTRUMENTTYPE"), "2");
    // From here on a new engine finds no marker and is of type 1, the opposite of the data it
    // reads.
    Marker(false);

    struct Case
    {
        const char* path;
        bool screen;
        uint16_t dataMask;
        const char* dataR1;
        const char* resetR1;
        const char* resetR2;
    } cases[] = {{"v2.fcs", false, 6, "PM3LogMax/PM2LogMax", "PM1LogMax/PM2LogMax", "PM2LogMax/PM1LogMax"},
                 {"s2.fcs", true, 6, "PM3LogMax/PM1LogMax", "PM1LogMax/PM2LogMax", "PM2LogMax/PM1LogMax"}};
    for (const Case& c : cases)
    {
        // Each data set is read by two fresh engines, one with the call-back and one without, to
        // show that the layout switches either way and only the host's notice differs.
        for (bool registered : {true, false})
        {
            std::unique_ptr<CZarvoCFSEAssayEngine> engine;
            if (c.screen)
                engine = std::make_unique<CZarvoCFSEScreenAssayEngine>();
            else
                engine = std::make_unique<CZarvoCFSEVelloxAssayEngine>();
            ASSERT_EQ(engine->Initialize(&instrument), 0);
            if (registered)
                engine->RegisterDisplayUpdateCallback(&DisplayUpdate);
            // The iteration with a call-back ends at 2, one call from the read and one from the
            // reset, so the count has to start again here.
            g_calls = 0;
            ASSERT_EQ(ReadSession(*engine, Path(c.path)), 0);
            // The engine holds two types side by side: the instrument's stays 1 while the data's
            // becomes 2, and the reset later copies the first case back by making the data's type
            // 1 again.
            EXPECT_EQ(engine->GetInstrumentType(), 1);
            EXPECT_EQ(engine->GetDataInstrumentType(), 2);
            // The screening engine's type-2 mask is 5, the cytotoxicity engine's 6.
            EXPECT_EQ(engine->GetRunDriver()->GetPMTstoUse(), c.screen ? 5 : 6);
            EXPECT_EQ(Params(*engine, 1), c.dataR1);
            EXPECT_EQ(g_calls, registered ? 1 : 0);
            if (registered) {
                EXPECT_EQ(g_type, 2);
            }
            std::string parameter, shortName;
            engine->GetActiveEventRepository()->GetParameterName(8, parameter, shortName);
            EXPECT_EQ(parameter, "PM3LogMax");

            EXPECT_EQ(engine->ResetAssayParams(), registered ? 7 : 0);
            EXPECT_EQ(engine->GetDataInstrumentType(), 1);
            EXPECT_EQ(engine->GetRunDriver()->GetPMTstoUse(), 3);
            if (registered) {
                // The reset tells the host as well, this time with the instrument's own type.
                EXPECT_EQ(g_type, 1);
            }
            EXPECT_EQ(Params(*engine, 0), "FSCLogMax/PM1LogMax");
            EXPECT_EQ(Params(*engine, 1), c.resetR1);
            // Region 2 has the axes of region 1 exchanged. All four regions are compared here
            // because a reset that missed one would leave it on PM3, which this layout does not
            // use.
            EXPECT_EQ(Params(*engine, 2), c.resetR2);
            EXPECT_EQ(Params(*engine, 3), "FSCLogMax/PM2LogMax");
            engine->GetActiveEventRepository()->GetParameterName(8, parameter, shortName);
            EXPECT_EQ(parameter, "PM1LogMax");
            engine->Shutdown();
        }
    }
}

TEST_F(LegacyCFSEEngineTest, TheTerminationGateIsTheGatingGateThatIsOn)
{
    CZarvoCFSEVelloxAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    CZarvoGate* first = nullptr;
    CZarvoGate* second = nullptr;
    ASSERT_EQ(engine.FindGate("FSCvsPM1 Orange", first), 0);
    ASSERT_EQ(engine.FindGate("FSCvsPM2 Red", second), 0);
    // The states of the two gates and the name expected. With both on, the first gate wins; with
    // both off, the name is emptied and the call still answers 0.
    const struct
    {
        int first, second;
        const char* name;
    } cases[] = {{1, 1, "FSCvsPM1 Orange"}, {0, 1, "FSCvsPM2 Red"}, {1, 0, "FSCvsPM1 Orange"}, {0, 0, ""}};
    for (const auto& c : cases)
    {
        first->SetState(c.first);
        second->SetState(c.second);
        // A value that is no gate's name, so the both-off case proves that the call clears the
        // string and does not merely leave it alone.
        std::string name = "x";
        EXPECT_EQ(engine.GetTerminationCountGateName(name, true), 0);
        // The states are added to a failure's message, so "01" points to the case with only the
        // second gate on.
        EXPECT_EQ(name, c.name) << c.first << c.second;
    }
    // Without the flag: the base's, 3 without a termination gate.
    std::string name;
    EXPECT_EQ(engine.GetTerminationCountGateName(name, false), 3);
    // The loop left both gates off, and the name is given all the same: without the flag the gate
    // set here decides, not the gates' states.
    engine.SetTerminationCount(100, second);
    EXPECT_EQ(engine.GetTerminationCountGateName(name, false), 0);
    EXPECT_EQ(name, "FSCvsPM2 Red");
    engine.Shutdown();
}

// With the flag a type-1 engine takes data sets of type 1 or none, a type-2 engine only type 2; without it
// the assay keyword alone decides. A data set without the display-events option reads 0.
TEST_F(LegacyCFSEEngineTest, CompatibilityFollowsTheInstrumentType)
{
    // Each type goes with the file name at the same index; the null one yields a data set without
    // the keyword.
    const char* const types[] = {"1", "2", nullptr, "3"};
    const char* const files[] = {"t1.fcs", "t2.fcs", "none.fcs", "t3.fcs"};
    for (int i = 0; i < 4; ++i)
    {
        CTypedEngine writer;
        ASSERT_EQ(writer.Initialize(&instrument), 0);
        writer.type = types[i];
        WriteSession(writer, Path(files[i]));
        writer.Shutdown();
    }
    // Rows are the engine's type, columns the files in the order above. Row 0 accepts "1" and the
    // missing keyword and refuses "2" and "3"; row 1 accepts "2" alone.
    const bool expected[2][4] = {{true, false, true, false}, {false, true, false, false}};
    for (int type : {1, 2})
    {
        // Set before the engine is initialised, so the loop runs once with a type-1 and once with
        // a type-2 engine over the same files.
        Marker(type == 2);
        CZarvoCFSEVelloxAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        for (int i = 0; i < 4; ++i)
        {
            CZarvoFCSFile file;
            ASSERT_EQ(file.Open(QString::fromStdString(Path(files[i])), 0), 0);
            EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, true), expected[type - 1][i]) << type << files[i];
            EXPECT_TRUE(engine.DetermineFCSAssayCompatibility(&file, false)) << type << files[i];
            // The files name the cytotoxicity assay, so a screening engine refuses them even when
            // the instrument type is left out of the question.
            CZarvoCFSEScreenAssayEngine screen;
            ASSERT_EQ(screen.Initialize(&instrument), 0);
            EXPECT_FALSE(screen.DetermineFCSAssayCompatibility(&file, false));
            screen.Shutdown();
        }
        // Something other than 0 first, so that the 0 below comes from reading a data set without
        // the option and not from the engine's start.
        engine.SetDisplayEventsOption(5);
        // This succeeds for the type-2 engine too, although it has just called the file
        // incompatible: the check is a question of its own and the read does not repeat it.
        ASSERT_EQ(ReadSession(engine, Path("t1.fcs")), 0);
        EXPECT_EQ(engine.GetDisplayEventsOption(), 0);
        // A type that is not a decimal number reads as 1.
        engine.Shutdown();
    }
}

// Each assay's keywords: the cytotoxicity data sets carry the display-events option, the screening ones
// do not; the options and axes come back on reading; the option's export keeps 16 bits and marks the data.
TEST_F(LegacyCFSEEngineTest, KeywordsOfEachAssayAndTheDisplayEventsExport)
{
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    const ZarvoHandle vellox = CreateZarvoVelloxAssayEngineTivan(driver);
    const ZarvoHandle screen = CreateZarvoCFSEScreenAssayEngineTivan(driver);
    // 65535 has all 16 bits set, which read as a signed number is -1.
    ZarvoVelloxAssayEngine_SetDisplayEventsOption(vellox, 65535);
    EXPECT_EQ(ZarvoVelloxAssayEngine_GetDisplayEventsOption(vellox), -1);
    EXPECT_TRUE(FindEngine(vellox)->GetDataModifiedFlag());
    // Here -1 is the answer for an engine of the other assay, not a stored option.
    EXPECT_EQ(ZarvoVelloxAssayEngine_GetDisplayEventsOption(screen), -1);
    ZarvoVelloxAssayEngine_SetDisplayEventsOption(vellox, 2);
    // The axis exports serve both assays. Different values, 3 and 4, show that each engine keeps
    // its own.
    ZarvoSolvaneAssayEngine_SetDotPlotAxis(vellox, 3);
    ZarvoSolvaneAssayEngine_SetDotPlotAxis(screen, 4);
    WriteSession(*FindEngine(vellox), Path("v.fcs"));
    WriteSession(*FindEngine(screen), Path("s.fcs"));
    // The four keywords are joined into one string; an absent one shows up as "(none)" instead of
    // being passed over.
    EXPECT_EQ(Keyword(Path("v.fcs"), "ZRV$ASSAYTYPE") + "|" + Keyword(Path("v.fcs"), "ZRV$INSTRUMENTTYPE") + "|" +
                  Keyword(Path("v.fcs"), "ZRV$SOLVANEDOTPLOTAXIS") + "|" +
                  Keyword(Path("v.fcs"), "ZRV$DISPLAYEVENTSOPTION"),
              "FYNLORE|1|3|2");
    EXPECT_EQ(Keyword(Path("s.fcs"), "ZRV$ASSAYTYPE") + "|" + Keyword(Path("s.fcs"), "ZRV$INSTRUMENTTYPE") + "|" +
                  Keyword(Path("s.fcs"), "ZRV$SOLVANEDOTPLOTAXIS") + "|" +
                  Keyword(Path("s.fcs"), "ZRV$DISPLAYEVENTSOPTION"),
              "QUENMOR|1|4|(none)");
    // Both values are cleared before the read, so the 2 and the 3 afterwards can only have come
    // from the file.
    ZarvoVelloxAssayEngine_SetDisplayEventsOption(vellox, 0);
    ZarvoSolvaneAssayEngine_SetDotPlotAxis(vellox, 0);
    ASSERT_EQ(ReadSession(*FindEngine(vellox), Path("v.fcs")), 0);
    EXPECT_EQ(ZarvoVelloxAssayEngine_GetDisplayEventsOption(vellox), 2);
    EXPECT_EQ(ZarvoSolvaneAssayEngine_GetDotPlotAxis(vellox), 3);
    // Without a call-back the reset answers 0.
    EXPECT_EQ(ZarvoCFSEVelloxAssayEngine_ResetAssayParams(vellox), 0);
    ZarvoCFSEVelloxAssayEngine_RegisterDisplayUpdateCallback(vellox, &DisplayUpdate);
    EXPECT_EQ(ZarvoCFSEVelloxAssayEngine_ResetAssayParams(vellox), 7);
    ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(screen, &DisplayUpdate);
    EXPECT_EQ(ZarvoQuenmorAssayEngine_ResetAssayParams(screen), 7);
    // One call for each of the two resets made after registering. The read and the first reset ran
    // without a call-back and add nothing.
    EXPECT_EQ(g_calls, 2);
    ShutdownZarvoAssayEngine(vellox);
    ShutdownZarvoAssayEngine(screen);
}

// The screening data sets carry the compensation matrix and give it back on reading; the cytotoxicity ones
// carry none.
TEST_F(LegacyCFSEEngineTest, TheScreeningDataSetsCarryTheCompensationMatrix)
{
    CZarvoCFSEScreenAssayEngine screen;
    CZarvoCFSEVelloxAssayEngine vellox;
    ASSERT_EQ(screen.Initialize(&instrument), 0);
    ASSERT_EQ(vellox.Initialize(&instrument), 0);
    // The two mirrored elements get different values, so a swap of row and column would show. Both
    // are exact in binary and in the four decimals of the keyword.
    screen.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(2, 0, -0.125f);
    screen.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(0, 2, -0.25f);
    WriteSession(screen, Path("c.fcs"));
    WriteSession(vellox, Path("cv.fcs"));
    // The keywords count the channels from the other end: element index i is named PM(n - i). With
    // n = 3, element (2, 0) would be written as PM1PM3 and element (0, 2) as PM3PM1.
    const int n = screen.GetEventDetectionEngine()->GetNumChannels() - 1;
    const std::string k20 = "ZRV$CompensationPM" + std::to_string(n - 2) + "PM" + std::to_string(n);
    const std::string k02 = "ZRV$CompensationPM" + std::to_string(n) + "PM" + std::to_string(n - 2);
    EXPECT_EQ(Keyword(Path("c.fcs"), k20.c_str()), "-0.1250");
    EXPECT_EQ(Keyword(Path("c.fcs"), k02.c_str()), "-0.2500");
    EXPECT_EQ(Keyword(Path("cv.fcs"), k20.c_str()), "(none)");
    // Zeroed in the same engine before reading, so the values compared below must come from the
    // data set.
    screen.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(2, 0, 0.0f);
    screen.GetEventDetectionEngine()->SetColorCorrectionMatrixElement(0, 2, 0.0f);
    ASSERT_EQ(ReadSession(screen, Path("c.fcs")), 0);
    EXPECT_FLOAT_EQ(screen.GetEventDetectionEngine()->GetColorCorrectionMatrixElement(2, 0), -0.125f);
    EXPECT_FLOAT_EQ(screen.GetEventDetectionEngine()->GetColorCorrectionMatrixElement(0, 2), -0.25f);
    screen.Shutdown();
    vellox.Shutdown();
}

// The base's keywords could not be written, or there is no file: both engines pass the failure on instead of
// their own keywords' success; a data set whose instrument type is no decimal number reads as type 1.
TEST_F(LegacyCFSEEngineTest, TheBasesFailuresArePassedOnAndAnOddTypeReadsAsOne)
{
    CZarvoCFSEVelloxAssayEngine vellox;
    CZarvoCFSEScreenAssayEngine screen;
    ASSERT_EQ(vellox.Initialize(&instrument), 0);
    ASSERT_EQ(screen.Initialize(&instrument), 0);
    for (ZarvoLegacy::CZarvoAssayEngine* engine : std::vector<ZarvoLegacy::CZarvoAssayEngine*>{&vellox, &screen})
    {
        CZarvoFCSFile dataset;
        ASSERT_EQ(dataset.Open(QString::fromStdString(Path("o.fcs")), 1), 0);
        ZarvoLegacyDataset::Begin(dataset, 0, true, "o", "sys");
        // Puts the position back to the start of the data set, where the engine is to begin
        // writing.
        dataset.seek(0);
        int refused = 0;
        // Refuses only the first write by reporting 0 bytes and lets the later ones through. The
        // && keeps other steps from counting. Since the engine's own keywords could then still be
        // written, a result other than 0 shows that the earlier failure was not overwritten.
        CZarvoFile::SetFaultHook([&refused](ZarvoFileStep step, const QString&, qint64 bytes)
                                 { return step == ZarvoFileStep::Write && refused++ == 0 ? 0 : bytes; });
        EXPECT_NE(engine->BeginWriteFCS(&dataset), 0);
        // Removed inside the loop body because the hook refers to the local counter, which ends
        // with this iteration.
        CZarvoFile::SetFaultHook(nullptr);
        dataset.close();
        // The second engine has to start on a new file, not on what the first one left behind.
        QFile::remove(QString::fromStdString(Path("o.fcs")));
        EXPECT_NE(engine->BeginWriteFCS(nullptr), 0);
        EXPECT_NE(engine->BeginReadFCS(nullptr), 0);
    }
    // Affects only the writer made next. The cytotoxicity engine was initialised without the
    // marker and stays a type-1 engine.
    Marker(true);
    CTypedEngine writer;
    ASSERT_EQ(writer.Initialize(&instrument), 0);
    // Begins with a valid digit: a reading that stopped at the first odd character would give type
    // 2 and the mask 6. The type 1 and the mask 3 below show that the whole text has to be a
    // number.
    writer.type = "2x";
    WriteSession(writer, Path("odd.fcs"));
    writer.Shutdown();
    ASSERT_EQ(ReadSession(vellox, Path("odd.fcs")), 0);
    EXPECT_EQ(vellox.GetDataInstrumentType(), 1);
    EXPECT_EQ(vellox.GetRunDriver()->GetPMTstoUse(), 3);
    vellox.Shutdown();
    screen.Shutdown();
}

// Reading a data set declares the parameters of its type again but keeps the trigger the data set names.
TEST_F(LegacyCFSEEngineTest, ADataSetsTriggerSurvivesTheParametersDeclaredAgain)
{
    CZarvoCFSEScreenAssayEngine writer;
    ASSERT_EQ(writer.Initialize(&instrument), 0);
    ASSERT_EQ(writer.GetEventDetectionEngine()->SetMasterThreshold(80), 0);
    WriteSession(writer, Path("t.fcs"));
    writer.Shutdown();
    EXPECT_EQ(Keyword(Path("t.fcs"), "$TR"), "FS,80");
    CZarvoCFSEScreenAssayEngine reader;
    ASSERT_EQ(reader.Initialize(&instrument), 0);
    // A new engine starts at 50, so the 80 after the read is the data set's. Were the trigger lost
    // when the parameters are declared again, the last comparison would fail.
    EXPECT_EQ(reader.GetEventDetectionEngine()->GetMasterThreshold(), 50);
    ASSERT_EQ(ReadSession(reader, Path("t.fcs")), 0);
    EXPECT_EQ(reader.GetEventDetectionEngine()->GetMasterThreshold(), 80);
    reader.Shutdown();
}
