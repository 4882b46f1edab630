// The assay families of the two Zarvo25 builds: one table of each family's name, data code, assay type,
// accepted data sets, protocols and result-file header on each build; the viability, CD3/CD4 and plate
// expression engines that differ from Zarvo30's; and the 2003 plate expression line.
#include "Zarvo30.h"

#include "LegacyEngineTestKit.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinClusteringAssayEngine.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"
#include "legacy/engines/marlo/CZarvoMarloAssayEngine.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneAssayEngine.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/engines/solvanezod/CZarvoSolvanePlusAssayEngineTivan96.h"
#include "legacy/engines/tramo/CZarvoTramoAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gen25/CZarvoFerrowinAssayEngine25.h"
#include "legacy/gen25/CZarvoHalbrin4AssayEngine25.h"
#include "legacy/gen25/CZarvoSolvanePlusAssayEngine25.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/runner/CZarvoProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace ZarvoLegacy;
using LegacyEngine = ZarvoLegacy::CZarvoAssayEngine;
using ZarvoLegacyTest::CrlfLines;
using ZarvoLegacyTest::FileBytes;
using ZarvoLegacyTest::FirstStep;

namespace
{
// The clustering engines load the stand-in of the clustering library; each call of it logs one line.
int g_clusterCalls = 0;
void CountCall(int, const char*)
{
    ++g_clusterCalls;
}

template <class Engine> class CStandIn : public Engine
{
protected:
    std::string ClusterLibraryPath() const override { return ZARVO_CLUSTER_STANDIN; }
};

using Maker = std::function<LegacyEngine*(EZarvoLegacyForm)>;

// The class the build's factory makes, with the stand-in library for the clustering engines.
template <class Engine> Maker Make()
{
    return [](EZarvoLegacyForm) -> LegacyEngine* { return new Engine; };
}
template <class Engine2004, class Engine2003> Maker MakeByBuild()
{
    return [](EZarvoLegacyForm form) -> LegacyEngine*
    {
        if (form == EZarvoLegacyForm::Zarvo25_2003)
            return new Engine2003;
        return new Engine2004;
    };
}

struct ProtocolRow
{
    const char* name;
    const char* version;
};

const std::vector<ProtocolRow> kPlate25 = {{"Zarvo Sequencer", "1.3"},     {"Adjust Settings Protocol", "2.5"},
                                           {"Sampling Protocol", "2.5"},   {"Quick Clean Protocol", "1.3"},
                                           {"Pump Reset Protocol", "1.3"}, {"Back Flush Protocol", "1.3"}};

std::vector<ProtocolRow> Plate(const char* adjust, const char* sampling)
{
    std::vector<ProtocolRow> rows = kPlate25;
    rows[1].version = adjust;
    rows[2].version = sampling;
    return rows;
}

const std::vector<ProtocolRow> kTube = {{"Adjust Settings Protocol", "1.3"},
                                        {"Sampling Protocol", "1.3"},
                                        {"Quick Clean Protocol", "1.3"},
                                        {"Pump Reset Protocol", "1.3"},
                                        {"Back Flush Protocol", "1.3"}};

// One family's engine on the Zarvo25 builds, as its factory makes it.
struct Family
{
    const char* factory;
    Maker make;
    const char* name;
    const char* code;
    const char* token; // "ZRV$ASSAYTYPE" of its data sets
    std::vector<std::string> accepted;
    std::vector<ProtocolRow> protocols; // the 2004 build's; the 2003 build's where it differs below
    std::vector<ProtocolRow> protocols2003;
    // The result file's header: its lines before the first empty one ("*" ends a line's fixed start); the
    // 2003 build's where it differs.
    std::vector<std::string> header;
    std::vector<std::string> header2003 = {};
};

// The identification lines: a date line when dated names its start, then serial number, software name and
// version, the last two (and the serial number after a date) behind a blank when indented.
std::vector<std::string> Lines(const char* name, bool indented, const char* dated = nullptr)
{
    const std::string lead = indented ? " " : "";
    std::vector<std::string> lines;
    if (dated)
        lines.push_back(std::string(dated) + " - *");
    lines.push_back((dated ? lead : "") + "Instrument Serial Number - N/A");
    lines.push_back(lead + "Software Name - " + name);
    lines.push_back(lead + "Version Number - 2.5.0.1");
    return lines;
}

std::vector<Family> Families()
{
    const std::vector<std::string> plain = Lines("Ferrowin", true, "Date");
    return {
        {"CreateZarvoOrbanelAssayEngineTivan", Make<CZarvoOrbanelAssayEngine>(), "Orbanel", "ORB", "ORBANEL",
         {"ORBANEL"}, kTube, {}, Lines("Orbanel", false)},
        {"CreateZarvoOrbanelAssayEngineTivan96", Make<CZarvoOrbanelAssayEngineKemwa>(), "Orbanel", "ORB", "ORBANEL",
         {"ORBANEL"}, Plate("2.5", "2.5"), {}, Lines("Orbanel", false)},
        {"CreateZarvoTramoAssayEngineTivan", Make<CZarvoTramoAssayEngine>(), "Tramo", "TRM", "TRAMO", {"TRAMO"},
         kTube, {}, Lines("Tramo", false, "Date")},
        {"CreateZarvoTramoAssayEngineTivan96", Make<CZarvoTramoAssayEngineTivan96>(), "Tramo", "TRM", "TRAMO",
         {"TRAMO"}, Plate("1.3", "2.5"), {}, Lines("Tramo", false, "Date")},
        {"CreateZarvoMarloAssayEngineTivan", Make<CZarvoMarloAssayEngine>(), "MARLO", "MRL", "MARLO", {"MARLO"},
         kTube, {}, Lines("MARLO", true)},
        {"CreateZarvoMarloAssayEngineTivan96", Make<CZarvoMarloAssayEngineTivan96>(), "MARLO", "MRL", "MARLO",
         {"MARLO"}, Plate("1.3", "1.3"), {}, Lines("MARLO", true)},
        {"CreateZarvoMultiDrevaneAssayEngineTivan", Make<CZarvoMultiDrevaneAssayEngine>(), "MultiDrevane", "DRV",
         "MULTIDREVEANE", {"MULTIDREVEANE"}, kTube, {}, Lines("MultiDrevane", false)},
        {"CreateZarvoMultiDrevaneAssayEngineTivan96", Make<CZarvoMultiDrevaneAssayEngineTivan96>(), "MultiDrevane",
         "DRV", "MULTIDREVEANE", {"MULTIDREVEANE"}, Plate("1.3", "1.3"), {}, Lines("MultiDrevane", false)},
        {"CreateZarvoSolvaneAssayEngineTivan", Make<CZarvoSolvaneAssayEngine>(), "Solvane", "SLV", "SOLVANE",
         {"SOLVANE"}, kTube, {}, Lines("Solvane", true, "Date")},
        {"CreateZarvoSolvaneAssayEngineTivan96", Make<CZarvoSolvaneAssayEngineTivan96>(), "Solvane", "SLV",
         "SOLVANE", {"SOLVANE"}, Plate("1.3", "2.5"), {}, Lines("Solvane", true, "Date")},
        {"CreateZarvoSolvanePlusAssayEngineTivan96",
         MakeByBuild<CZarvoSolvanePlusAssayEngineTivan96_2004, CZarvoSolvanePlusAssayEngineTivan96_2003>(),
         "SolvaneZOD", "ZOD", "SOLVANEAFP", {"SOLVANEAFP"}, Plate("1.3", "1.3"), {},
         Lines("Solvane ZOD", false), Lines("Solvane Plus", false)},
        {"CreateZarvoFerrowinAssayEngineTivan", Make<CZarvoFerrowinAssayEngine25>(), "Ferrowin", "FRW", "FERROWIN",
         {"FERROWIN"}, kTube, {}, plain},
        {"CreateZarvoFerrowinAssayEngineKemwa", Make<CZarvoFerrowinAssayEngineKemwa25>(), "Ferrowin", "FRW",
         "FERROWIN", {"FERROWIN"}, Plate("1.3", "1.3"), {}, plain},
        {"CreateZarvoFerrowinClusteringAssayEngineTivan",
         MakeByBuild<CStandIn<CZarvoFerrowinClusteringAssayEngine>, CStandIn<CZarvoFerrowinClusteringAssayEngine2003>>(),
         "Ferrowin", "FRW", "FERROWINRCS", {"FERROWIN", "FERROWINRCS"}, kTube, {}, plain},
        {"CreateZarvoFerrowinClusteringAssayEngineTivan96",
         MakeByBuild<CStandIn<CZarvoFerrowinClusteringAssayEngineTivan96>,
                     CStandIn<CZarvoFerrowinClusteringAssayEngineTivan96_2003>>(),
         "Ferrowin", "FRW", "FERROWINRCS", {"FERROWIN", "FERROWINRCS"}, Plate("1.3", "1.3"), {}, plain},
        {"CreateZarvoHalbrin4AssayEngineTivan", MakeByBuild<CZarvoHalbrin4AssayEngine2004, CZarvoHalbrin4AssayEngine2003>(),
         "Halbrin4", "HBX", "Halbrin4", {"Halbrin4"}, kTube,
         {{"Adjust Settings Protocol", "1.3"}, {"Quick Clean Protocol", "1.3"}, {"Pump Reset Protocol", "1.3"},
          {"Back Flush Protocol", "1.3"}},
         Lines("Halbrin4", false, "Acquisition Date")},
    };
}

std::string EachBuild(const testing::TestParamInfo<EZarvoLegacyForm>& info)
{
    return info.param == EZarvoLegacyForm::Zarvo25 ? "Zarvo25_2004" : "Zarvo25_2003";
}

template <class Engine> class CListed : public Engine
{
public:
    const std::vector<CZarvoProtocol*>& Protocols() const { return this->m_Protocols; }
};

const std::vector<CZarvoProtocol*>& ProtocolsOf(LegacyEngine& engine)
{
    // Every engine keeps its list in the base; the view is the base's.
    return static_cast<CListed<LegacyEngine>&>(engine).Protocols();
}

class Legacy25FamiliesTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;
    std::vector<std::unique_ptr<LegacyEngine>> engines;

    void SetUp() override
    {
        InstallZarvoLegacyForm(GetParam());
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        QCoreApplication::setApplicationVersion("2.5.0.1");
        g_clusterCalls = 0;
    }
    void TearDown() override
    {
        for (auto& engine : engines)
            engine->Shutdown();
        engines.clear();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
        qunsetenv("ZARVO_ROOT");
    }
    LegacyEngine& Start(const Family& family)
    {
        engines.emplace_back(family.make(GetParam()));
        EXPECT_EQ(engines.back()->Initialize(&instrument), 0) << family.factory;
        return *engines.back();
    }
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    bool Build2003() const { return GetParam() == EZarvoLegacyForm::Zarvo25_2003; }
};

// The factories whose build has a class of its own make it; the others make their Zarvo30 class.
TEST_P(Legacy25FamiliesTest, EachFactoryMakesItsBuildsClass)
{
    struct Case
    {
        const char* factory;
        const std::type_info* build2004;
        const std::type_info* build2003;
    };
    const Case cases[] = {
        {"CreateZarvoFerrowinAssayEngineTivan", &typeid(CZarvoFerrowinAssayEngine25), &typeid(CZarvoFerrowinAssayEngine25)},
        {"CreateZarvoFerrowinAssayEngineKemwa", &typeid(CZarvoFerrowinAssayEngineKemwa25),
         &typeid(CZarvoFerrowinAssayEngineKemwa25)},
        {"CreateZarvoFerrowinClusteringAssayEngineTivan", nullptr, &typeid(CZarvoFerrowinClusteringAssayEngine2003)},
        {"CreateZarvoFerrowinClusteringAssayEngineTivan96", nullptr,
         &typeid(CZarvoFerrowinClusteringAssayEngineTivan96_2003)},
        {"CreateZarvoHalbrin4AssayEngineTivan", &typeid(CZarvoHalbrin4AssayEngine2004),
         &typeid(CZarvoHalbrin4AssayEngine2003)},
        {"CreateZarvoSolvanePlusAssayEngineTivan96", &typeid(CZarvoSolvanePlusAssayEngineTivan96_2004),
         &typeid(CZarvoSolvanePlusAssayEngineTivan96_2003)},
        {"CreateZarvoMarloAssayEngineTivan96", nullptr, nullptr},
        {"CreateZarvoSolvaneAssayEngineTivan96", nullptr, nullptr},
        {"CreateZarvoHalbrin4AssayEngineTivan96", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factory);
        const std::type_info* want = Build2003() ? c.build2003 : c.build2004;
        std::unique_ptr<LegacyEngine> made(CZarvoLegacyClasses::Current().CreateEngine(c.factory));
        ASSERT_EQ(made != nullptr, want != nullptr);
        if (made)
            EXPECT_EQ(typeid(*made), *want);
    }
    // Zarvo30 makes none of its own.
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    EXPECT_EQ(CZarvoLegacyClasses::Current().CreateEngine("CreateZarvoFerrowinAssayEngineTivan"), nullptr);
}

// Name, data code, assay type of the data sets, the data sets accepted, the protocols in order with their
// versions (the plate lists' quick clean and backflush without their prompt), and the result header.
TEST_P(Legacy25FamiliesTest, EachFamilyHoldsItsRowOfTheTable)
{
    const std::vector<Family> families = Families();
    std::map<std::string, std::string> dataSets; // token -> a session holding one data set of it
    for (const Family& family : families)
    {
        SCOPED_TRACE(family.factory);
        LegacyEngine& engine = Start(family);
        std::string text;
        engine.GetName(text);
        EXPECT_EQ(text, family.name);
        engine.GetExtName(text);
        EXPECT_EQ(text, family.code);

        const std::vector<ProtocolRow>& rows =
            Build2003() && !family.protocols2003.empty() ? family.protocols2003 : family.protocols;
        const std::vector<CZarvoProtocol*>& list = ProtocolsOf(engine);
        ASSERT_EQ(list.size(), rows.size());
        const bool plate = rows[0].name == std::string("Zarvo Sequencer");
        for (size_t i = 0; i < rows.size(); ++i)
        {
            std::string name, version;
            list[i]->GetProtocolName(name);
            list[i]->GetProtocolVersion(version);
            EXPECT_EQ(name, rows[i].name) << i;
            EXPECT_EQ(version, rows[i].version) << name;
            CZarvoProtocol* found = nullptr;
            EXPECT_EQ(engine.FindProtocol(name, found), 0);
            EXPECT_NE(found, nullptr);
            if (name == "Quick Clean Protocol" || name == "Back Flush Protocol")
                EXPECT_EQ(FirstStep(list[i]).empty(), plate) << name;
        }

        // The header whatever automation setting the host asks for: the 2.5 builds have none.
        engine.SetAutomationMode(true);
        EXPECT_FALSE(engine.GetAutomationMode());
        const std::string csv = Path(std::string(family.factory) + ".csv");
        ASSERT_EQ(ZarvoLegacyTest::AppendRow(engine, QString::fromStdString(csv)), 0);
        bool whole = false;
        const std::vector<std::string> lines = CrlfLines(FileBytes(QString::fromStdString(csv)), whole);
        const std::vector<std::string>& header =
            Build2003() && !family.header2003.empty() ? family.header2003 : family.header;
        ASSERT_GT(lines.size(), header.size());
        for (size_t i = 0; i < header.size(); ++i)
        {
            const std::string& want = header[i];
            if (want.back() == '*')
                EXPECT_EQ(lines[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1));
            else
                EXPECT_EQ(lines[i], want);
        }
        EXPECT_EQ(lines[header.size()], "");

        const std::string session = Path(std::string(family.factory) + ".fcs");
        CZarvoFCSSession* s = nullptr;
        ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(session, 3, s), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(s, true), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->CloseFCSSession(s, std::string()), 0);
        CZarvoFCSSession read;
        ASSERT_EQ(read.Open(QString::fromStdString(session), 0), 0);
        QString token;
        read.GetKeywordValue(0, QStringLiteral("ZRV$ASSAYTYPE"), token);
        EXPECT_EQ(token.toStdString(), family.token);
        dataSets[family.token] = session;
    }
    // Each engine takes exactly the data sets of its accepted list.
    for (size_t n = 0; n < families.size(); ++n)
        for (const auto& [token, session] : dataSets)
        {
            const Family& family = families[n];
            const bool accepted =
                std::find(family.accepted.begin(), family.accepted.end(), token) != family.accepted.end();
            EXPECT_EQ(engines[n]->GetPersistenceEngine()->DetermineFCSAssayCompatibility(session, false), accepted)
                << family.factory << " with " << token;
        }
}

// Events on log FSC, PM1 and PM2 spread over the viability plot: the stand-in labels them by its cuts.
void FillViability(LegacyEngine& engine, int count)
{
    CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
    repository.ClearAllEvents();
    for (int i = 0; i < count; ++i)
    {
        CZarvoEvent* event = nullptr;
        ASSERT_EQ(repository.CreateEventA(event), 0);
        event->SetParamValue(7, 1.0f + float(i % 3));
        event->SetParamValue(8, 1.0f + float(i % 4) * 0.7f);
        event->SetParamValue(9, 2.0f);
    }
    engine.GetRegionGatingEngine()->EvaluateAllRegions();
    engine.GetRegionGatingEngine()->EvaluateAllGates();
}

// A new plain engine reports lot "0" and dilution 20.0; after a sample the 2003 clustering engines cluster
// whatever "Live via Clustering" says, the 2004 ones only while it is on.
TEST_P(Legacy25FamiliesTest, ViabilityEnginesStartWithTheirReagentAndClusterByTheirBuildsRule)
{
    for (const Family& family : Families())
    {
        if (std::string(family.name) != "Ferrowin")
            continue;
        SCOPED_TRACE(family.factory);
        LegacyEngine& engine = Start(family);
        auto& ferrowin = dynamic_cast<CZarvoFerrowinAssayEngine&>(engine);
        std::string lot;
        ferrowin.GetReagentLotNumber(lot);
        EXPECT_EQ(lot, "0");
        EXPECT_FLOAT_EQ(ferrowin.GetDilutionFactor(), 20.0f);
        auto* clustering = dynamic_cast<CZarvoFerrowinClusteringAssayEngine*>(&engine);
        if (!clustering)
            continue;
        clustering->SetClusteringCallbacks(nullptr, CountCall);
        FillViability(engine, 400);
        CZarvoGate* live = nullptr;
        ASSERT_EQ(engine.FindGate("Live via Clustering", live), 0);
        for (const int on : {0, 1, 0})
        {
            live->SetState(std::uint8_t(on));
            g_clusterCalls = 0;
            EXPECT_EQ(engine.EvaluateSpecialGates(), 0);
            EXPECT_EQ(g_clusterCalls, on || Build2003() ? 1 : 0) << "gate " << on;
        }
    }
}

// The 2004 CD4 engine keeps its reagent type in "ZRV$REAGENTTYPE" (no lot or expiry); a data set without
// it leaves the type. The 2003 engine writes no reagent keyword at all.
TEST_P(Legacy25FamiliesTest, TheCd4EngineKeepsTheReagentTypeIn2004Only)
{
    const Family* cd4 = nullptr;
    const std::vector<Family> families = Families();
    for (const Family& family : families)
        if (std::string(family.name) == "Halbrin4")
            cd4 = &family;
    ASSERT_NE(cd4, nullptr);
    auto& engine = dynamic_cast<CZarvoHalbrin4AssayEngine&>(Start(*cd4));
    const std::string with = Path("cd4.fcs"), without = Path("none.fcs");
    const auto write = [&](const std::string& path)
    {
        CZarvoFCSSession* s = nullptr;
        ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 3, s), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->AppendFCSDataset(s, true), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->CloseFCSSession(s, std::string()), 0);
    };
    engine.SetReagentType("CD4");
    engine.SetReagentLotNumber("L-1");
    write(with);
    {
        CZarvoFCSSession read;
        ASSERT_EQ(read.Open(QString::fromStdString(with), 0), 0);
        QString value;
        EXPECT_EQ(read.GetKeywordValue(0, QStringLiteral("ZRV$REAGENTTYPE"), value) == 0, !Build2003());
        EXPECT_EQ(value.toStdString(), Build2003() ? "" : "CD4");
        EXPECT_NE(read.GetKeywordValue(0, QStringLiteral("ZRV$LOTNUMBER"), value), 0) << "no lot in either build";
    }

    const auto readBack = [&](const std::string& path)
    {
        CZarvoFCSSession* s = nullptr;
        ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(path, 0, s), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->ReadFCSDataset(s, 0), 0);
        engine.GetPersistenceEngine()->CloseFCSSession(s, std::string());
    };
    engine.SetReagentType("CD8");
    readBack(with);
    std::string type;
    engine.GetReagentType(type);
    EXPECT_EQ(type, Build2003() ? "CD8" : "CD4");
    // A data set of the Zarvo30 engine without the keyword: the type stays.
    {
        std::unique_ptr<LegacyEngine> other(Make<CZarvoMarloAssayEngine>()(GetParam()));
        ASSERT_EQ(other->Initialize(&instrument), 0);
        CZarvoFCSSession* s = nullptr;
        ASSERT_EQ(other->GetPersistenceEngine()->OpenFCSSession(without, 3, s), 0);
        ASSERT_EQ(other->GetPersistenceEngine()->AppendFCSDataset(s, true), 0);
        ASSERT_EQ(other->GetPersistenceEngine()->CloseFCSSession(s, std::string()), 0);
        other->Shutdown();
    }
    engine.SetReagentType("CD8");
    readBack(without);
    engine.GetReagentType(type);
    EXPECT_EQ(type, "CD8");
}

// The 2004 build's reagent exports: the setter marks the data modified even for the same text; the getter
// copies only into a buffer longer than the text, else leaves it and answers -1.
TEST(Legacy25Cd4ExportsTest, TheReagentTypeExportsOfThe2004Build)
{
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo25);
    const ZarvoHandle engine = CreateZarvoHalbrin4AssayEngineTivan(0);
    ASSERT_NE(engine, 0);
    LegacyEngine* found = FindEngine(engine);
    ASSERT_NE(dynamic_cast<CZarvoHalbrin4AssayEngine2004*>(found), nullptr);
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_SetReagentType(engine, "CD4"), 0);
    for (int i = 0; i < 2; ++i)
    {
        found->SetDataModifiedFlag(false);
        EXPECT_EQ(ZarvoHalbrin4AssayEngine_SetReagentType(engine, "CD4"), 0);
        EXPECT_TRUE(found->GetDataModifiedFlag()) << "the same text still marks the data";
    }
    char exact[3] = {'x', 'y', 'z'};
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_GetReagentType(engine, exact, 3), -1);
    EXPECT_EQ(std::string(exact, 3), "xyz");
    char room[4] = {};
    EXPECT_EQ(ZarvoHalbrin4AssayEngine_GetReagentType(engine, room, 4), 0);
    EXPECT_STREQ(room, "CD4");
    ShutdownZarvoAssayEngine(engine);
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
}

// The plate expression engine's dot-plot axis: 2004 reads it back (0 for a data set without it), 2003 keeps
// its own.
TEST_P(Legacy25FamiliesTest, ThePlateExpressionAxisIsReadBackIn2004Only)
{
    const std::vector<Family> families = Families();
    const Family* zod = nullptr;
    for (const Family& family : families)
        if (std::string(family.code) == "ZOD")
            zod = &family;
    ASSERT_NE(zod, nullptr);
    LegacyEngine& engine = Start(*zod);
    const std::string path = Path("axis.fcs"), plain = Path("plain.fcs");
    const auto write = [&](LegacyEngine& writer, const std::string& file)
    {
        CZarvoFCSSession* s = nullptr;
        ASSERT_EQ(writer.GetPersistenceEngine()->OpenFCSSession(file, 3, s), 0);
        ASSERT_EQ(writer.GetPersistenceEngine()->AppendFCSDataset(s, true), 0);
        ASSERT_EQ(writer.GetPersistenceEngine()->CloseFCSSession(s, std::string()), 0);
    };
    const auto read = [&](const std::string& file)
    {
        CZarvoFCSSession* s = nullptr;
        ASSERT_EQ(engine.GetPersistenceEngine()->OpenFCSSession(file, 0, s), 0);
        ASSERT_EQ(engine.GetPersistenceEngine()->ReadFCSDataset(s, 0), 0);
        engine.GetPersistenceEngine()->CloseFCSSession(s, std::string());
    };
    engine.SetDotPlotAxis(3);
    write(engine, path);
    {
        std::unique_ptr<LegacyEngine> other(Make<CZarvoMarloAssayEngine>()(GetParam()));
        ASSERT_EQ(other->Initialize(&instrument), 0);
        write(*other, plain);
        other->Shutdown();
    }
    engine.SetDotPlotAxis(5);
    read(path);
    EXPECT_EQ(engine.GetDotPlotAxis(), Build2003() ? 5 : 3);
    engine.SetDotPlotAxis(5);
    read(plain);
    EXPECT_EQ(engine.GetDotPlotAxis(), Build2003() ? 5 : 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, Legacy25FamiliesTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003), EachBuild);
} // namespace
