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
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gen25/CZarvoFerrowinAssayEngine25.h"
#include "legacy/gen25/CZarvoHalbrin4AssayEngine25.h"
#include "legacy/gen25/CZarvoSolvanePlusAssayEngine25.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/runner/CZarvoProtocol.h"

#include <gtest/gtest.h>

#include <climits>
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
using ZarvoLegacyTest::Fields;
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
        ZarvoLegacyTest::MarkAdjusted(*engines.back());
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
        if (made) {
            EXPECT_EQ(typeid(*made), *want);
        }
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
            if (name == "Quick Clean Protocol" || name == "Back Flush Protocol") {
                EXPECT_EQ(FirstStep(list[i]).empty(), plate) << name;
            }
        }
        // A plate sampling run of an engine that has counted no sample yet is the run of sample 1.
        if (plate)
        {
            ASSERT_EQ(engine.GetSampleCounter(), 0);
            std::string log;
            engine.ResetLogFile();
            ASSERT_EQ(list[2]->OnStart(), 0);
            list[2]->OnAbort();
            list[2]->ReinitializeProtocolState();
            engine.GetAllLogEntries(2, log);
            EXPECT_NE(log.find("Sampling Protocol Started for Sample # 1"), std::string::npos) << log;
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


// The 2003 plate expression engine with the flow volume, user names and worklist a test sets.
class CPlus2003 : public CZarvoSolvanePlusAssayEngineTivan96_2003
{
public:
    float volume = 50.0f;
    float CalculateFlowVolume() const override { return volume; }
    void Names(const std::string& login, const std::string& full)
    {
        m_strUserLoginName = login;
        m_strUserFullName = full;
    }
};

// The sample line's fields (as Fields splits it) where each piece begins.
enum Field : size_t
{
    kGating = 3,
    kTotalCounts = 4,
    kGatedCounts = 10,
    kGatedConcentrations = 16,
    kTotalConcentrations = 22,
    kGatedTotal = 28,
    kAllEvents = 35,
    kGatedStatistics = 48,
    kTotalStatistics = 84,
    kHistogram = 120,
    kPosition = 132,
    kCrossing = 136,
    kPerMicrolitre = 140,
    kUsers = 152,
    kWorklist = 154,
};

class Legacy25PlateExpressionLineTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;
    CPlus2003 engine;

    void SetUp() override
    {
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo25_2003);
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        QCoreApplication::setApplicationVersion("2.5.0.3");
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        Fill();
    }
    void TearDown() override
    {
        CZarvoFile::SetFaultHook(nullptr);
        engine.Shutdown();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
        qunsetenv("ZARVO_ROOT");
    }
    template <class Region> Region* At(int index)
    {
        CZarvoRegion* region = nullptr;
        engine.GetRegionGatingEngine()->GetRegion(index, region);
        return dynamic_cast<Region*>(region);
    }
    CZarvoGate* G(int number)
    {
        CZarvoGate* gate = nullptr;
        engine.GetRegionGatingEngine()->GetGate(number - 1, gate);
        return gate;
    }
    // Twelve events: FSC 3 decades for the first ten (inside region 0), 1 for the last two; PM1 2.5 decades
    // for events 0-4, PM2 for events 3-6, 1.5 otherwise. The FSCvsPM2 rectangle (region 3) leaves out the
    // bright PM2 events, so that its gates count other events than the FSC vs PM1 ones.
    void Fill()
    {
        At<CZarvoRectRegion>(0)->SetRect(2.0f, 4.0f, 4.0f, 0.0f);
        At<CZarvoRectRegion>(3)->SetRect(2.0f, 2.0f, 4.0f, 0.0f);
        At<CZarvoDotPlotMarker>(1)->SetXIntercept(2.0f);
        At<CZarvoDotPlotMarker>(2)->SetXIntercept(2.0f);
        At<CZarvoHistogramMarker>(4)->SetLowerBound(100.0f);
        At<CZarvoHistogramMarker>(4)->SetUpperBound(1000.0f);
        CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
        repository.ClearAllEvents();
        const int pm1 = repository.FindParameterNum("PM1Max"), pm2 = repository.FindParameterNum("PM2Max");
        const int pm1Log = repository.FindParameterNum("PM1LogMax"), pm2Log = repository.FindParameterNum("PM2LogMax");
        ASSERT_TRUE(pm1 >= 0 && pm2 >= 0 && pm1Log >= 0 && pm2Log >= 0);
        for (int i = 0; i < 12; ++i)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            const bool g = i <= 4, r = i >= 3 && i <= 6;
            event->SetParamValue(pm1, g ? 316.0f + float(i) : 31.6f);
            event->SetParamValue(pm2, r ? 316.0f : 31.6f + float(i));
            event->SetParamValue(pm1Log, g ? 2.5f : 1.5f);
            event->SetParamValue(pm2Log, r ? 2.5f : 1.5f);
            event->SetParamValue(7, i < 10 ? 3.0f : 1.0f);
        }
        repository.SetTimeStamp(1700000000);
        Evaluate();
    }
    void Evaluate()
    {
        engine.GetRegionGatingEngine()->EvaluateAllRegions();
        engine.GetRegionGatingEngine()->EvaluateAllGates();
    }
    std::vector<std::string> Line()
    {
        std::string line;
        EXPECT_TRUE(engine.SampleLine(line));
        EXPECT_EQ(line.substr(line.size() < 2 ? 0 : line.size() - 2), "\r\n");
        return Fields(line.substr(0, line.size() - 2));
    }
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

std::string Cells(const std::vector<std::string>& row, size_t first, size_t count)
{
    return ZarvoLegacyTest::Slice(row, first, count);
}

std::string Dash(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i ? "|-" : "-";
    return text;
}

// The gates the line takes by index are the engine's 23, in their order.
TEST_F(Legacy25PlateExpressionLineTest, TheEngineHoldsTheTwentyThreeGatesInTheLinesOrder)
{
    const char* const names[] = {"Events of Interest",
                                 "Dead Cells",
                                 "Dead Cells Dot Plot Gated",
                                 "Late Apoptotic and Dying Cells",
                                 "Late Apoptotic and Dying Cells Dot Plot Gated",
                                 "Live Cells",
                                 "Live Cells Dot Plot Gated",
                                 "Mid Apoptotic Cells",
                                 "Mid Apoptotic Cells Dot Plot Gated",
                                 "SR-VAD-FMK Positive",
                                 "SR-VAD-FMK Positive Dot Plot Gated",
                                 "7-AAD Positive",
                                 "7-AAD Positive Dot Plot Gated",
                                 "FSCvsPM2 Events of Interest",
                                 "Dead Cells FSCvsPM2 Dot Plot Gated",
                                 "Late Apoptotic and Dying Cells FSCvsPM2 Dot Plot Gated",
                                 "Live Cells FSCvsPM2 Dot Plot Gated",
                                 "Mid Apoptotic Cells FSCvsPM2 Dot Plot Gated",
                                 "SR-VAD-FMK Positive FSCvsPM2 Dot Plot Gated",
                                 "7-AAD Positive FSCvsPM2 Dot Plot Gated",
                                 "PM1 Histogram Gated",
                                 "FSC vs PM1 Dot Plot Gated PM1 Histogram Gated",
                                 "FSC vs PM2 Dot Plot Gated PM1 Histogram Gated"};
    ASSERT_EQ(engine.GetRegionGatingEngine()->GetNumGates(), 23);
    for (int n = 1; n <= 23; ++n)
    {
        std::string name;
        G(n)->GetName(name);
        EXPECT_EQ(name, names[n - 1]) << "G" << n;
    }
}

// The header only into an empty file; the column line has 154 cells and "WorkList", the title line its
// groups; a sample line has 155 fields; sample ID, user names and worklist are cells made safe.
TEST_F(Legacy25PlateExpressionLineTest, TheHeaderGoesOnlyIntoAnEmptyFileAndOutsideTextsAreSafeCells)
{
    engine.SetSampleID("A,B");
    engine.Names("=cmd", "Smith, J\r\n");
    engine.SetWorklistFileName("@plate.zwl");
    const QString path = QString::fromStdString(Path("p.csv"));
    ASSERT_EQ(ZarvoLegacyTest::AppendRow(engine, path), 0);
    ASSERT_EQ(ZarvoLegacyTest::AppendRow(engine, path), 0);
    bool whole = false;
    const std::vector<std::string> lines = CrlfLines(FileBytes(path), whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Instrument Serial Number - N/A");
    EXPECT_EQ(lines[1], "Software Name - Solvane Plus");
    EXPECT_EQ(lines[2], "Version Number - 2.5.0.3");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4].rfind(",,,, Total Cell Count By Region,,,,,, Gated Cell Count By Region,,,,,,", 0), 0u);
    EXPECT_NE(lines[4].find(" Dot Plot Gate Position,,,, Apoptosis Discriminator,, Apoptosis Discriminator,,,,,,,,,"
                            " Voltages,,,,"),
              std::string::npos);
    const std::vector<std::string> columns = Fields(lines[5]);
    ASSERT_EQ(columns.size(), 155u);
    EXPECT_EQ(columns[154], "WorkList");
    EXPECT_EQ(columns[kHistogram], "%PositivePM1");
    EXPECT_EQ(columns[kPerMicrolitre], "Total Cells/\xB5L");
    for (const size_t at : {size_t(6), size_t(7)})
    {
        const std::vector<std::string> row = Fields(lines[at]);
        ASSERT_EQ(row.size(), 155u);
        EXPECT_EQ(row[1], "A;B");
        EXPECT_EQ(Cells(row, kUsers, 3), "'=cmd|Smith; J|'@plate.zwl");
    }
    std::string login;
    engine.GetUserLoginName(login);
    EXPECT_EQ(login, "=cmd") << "the engine keeps its own names";

    // A file that holds anything gets the line alone.
    const QString other = QString::fromStdString(Path("o.csv"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\r\n");
    }
    ASSERT_EQ(ZarvoLegacyTest::AppendRow(engine, other), 0);
    const std::vector<std::string> appended = CrlfLines(FileBytes(other), whole);
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(Fields(appended[1]).size(), 155u);
}

// A write that fails leaves the file as it was: the line goes out whole or not at all.
TEST_F(Legacy25PlateExpressionLineTest, AFailedWriteLeavesNoPartOfALine)
{
    const QString path = QString::fromStdString(Path("f.csv"));
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes / 2 : bytes; });
    EXPECT_NE(ZarvoLegacyTest::AppendRow(engine, path), 0);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(FileBytes(path).size(), 0);
    ASSERT_EQ(ZarvoLegacyTest::AppendRow(engine, path), 0);
    const QByteArray before = FileBytes(path);
    CZarvoFile::SetFaultHook([](ZarvoFileStep step, const QString&, qint64 bytes)
                             { return step == ZarvoFileStep::Write ? bytes - 1 : bytes; });
    EXPECT_NE(ZarvoLegacyTest::AppendRow(engine, path), 0);
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_EQ(FileBytes(path), before);
}

// With G1 off and G14 on the gated columns are the FSCvsPM2 gates' (G14-G20), the gate position still
// region 0's; with G1 on they are the FSC vs PM1 gates'.
TEST_F(Legacy25PlateExpressionLineTest, WithG1OffAndG14OnTheGatedColumnsAreTheFscVsPm2Gates)
{
    struct Case
    {
        bool g1;
        int gated[4]; // the gates of LL, LR, UR, UL
        int total;    // the gated total's gate
    } const cases[] = {{true, {7, 9, 5, 3}, 1}, {false, {17, 18, 16, 15}, 14}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.g1 ? "G1 on" : "G1 off, G14 on");
        G(1)->SetState(c.g1 ? 1 : 0);
        G(14)->SetState(1);
        for (int n : {21, 22, 23})
            G(n)->SetState(0);
        Evaluate();
        const std::vector<std::string> row = Line();
        std::string counts;
        int cells[4];
        for (int i = 0; i < 4; ++i)
        {
            cells[i] = engine.GetEventCount(G(c.gated[i]));
            counts += std::to_string(cells[i]) + "|";
        }
        counts += std::to_string(cells[1] + cells[2]) + "|" + std::to_string(cells[2] + cells[3]);
        EXPECT_EQ(Cells(row, kGatedCounts, 6), counts);
        EXPECT_EQ(row[kGatedTotal], std::to_string(engine.GetEventCount(G(c.total))));
        EXPECT_EQ(row[kGating], "Yes");
        EXPECT_EQ(Cells(row, kPosition, 4), "100.00|10000.00|10000.00|1.00") << "region 0 on log FSC: all powers";
    }
    // The two sets differ in these events, so the case above tells them apart.
    EXPECT_NE(engine.GetEventCount(G(1)), engine.GetEventCount(G(14)));
}

// The PM1 histogram's pieces and the quadrant marker exclude each other: none of G21-G23 on gives twelve
// dashes and the marker, any of them on gives the histogram and four dashes; its gates by the rule.
TEST_F(Legacy25PlateExpressionLineTest, TheHistogramAndTheQuadrantMarkerExcludeEachOther)
{
    struct Case
    {
        bool g21, g22, g23;
        int positive; // the positive gate; its all-events gate is none, G1 or G14
    } const cases[] = {{false, false, false, 0}, {true, true, true, 21}, {false, true, true, 22}, {false, false, true, 23}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.g21 << c.g22 << c.g23);
        G(21)->SetState(c.g21);
        G(22)->SetState(c.g22);
        G(23)->SetState(c.g23);
        Evaluate();
        const std::vector<std::string> row = Line();
        if (!c.positive)
        {
            EXPECT_EQ(Cells(row, kHistogram, 12), Dash(12));
            EXPECT_EQ(Cells(row, kCrossing, 4), "100|100|0|0");
            continue;
        }
        EXPECT_EQ(Cells(row, kCrossing, 4), Dash(4));
        const int positive = engine.GetEventCount(G(c.positive));
        EXPECT_EQ(row[kHistogram + 5], std::to_string(positive));
        EXPECT_EQ(row[kHistogram], ZarvoLegacyText::Format("%.1f", positive * 100.0 / 12));
        CZarvoGate* const all = c.positive == 21 ? nullptr : c.positive == 22 ? G(1) : G(14);
        float mean = 0, median = 0, sd = 0;
        engine.CalculateStatistics("PM1Max", all, mean, median, sd);
        EXPECT_EQ(row[kHistogram + 1], ZarvoLegacyText::Format("%.2f", double(mean)));
        EXPECT_EQ(Cells(row, kHistogram + 10, 2), "100.00|1000.00");
    }
}

// A flow volume of 0 gives 0.00 concentrations and 0.0 events per microlitre.
TEST_F(Legacy25PlateExpressionLineTest, AFlowVolumeOfZeroGivesZeroConcentrations)
{
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9})
        G(n)->SetState(1);
    engine.volume = 0.0f;
    Evaluate();
    const std::vector<std::string> row = Line();
    EXPECT_EQ(Cells(row, kGatedConcentrations, 12), "0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00");
    EXPECT_EQ(Cells(row, kPerMicrolitre, 2), "0.0|0.0");
    engine.volume = 50.0f;
    EXPECT_EQ(Line()[kPerMicrolitre], "0.2") << "12 events in 50 uL";
}

// The crossing of the quadrant lines as powers of ten: an exact half down, above it up, far out kept in the
// int range; parallel lines (1 - b·a is 0) cross at y = 0.
TEST_F(Legacy25PlateExpressionLineTest, TheQuadrantCrossingRoundsHalvesDownAndStaysInRange)
{
    for (int n : {21, 22, 23})
        G(n)->SetState(0);
    struct Case
    {
        float x0, ax, y0, ay;
        const char* cells;
    } const cases[] = {
        {0.39794001f, 0.0f, 0.39967373f, 0.0f, "2|3|0|0"},   // 10^x 2.5, 10^y 2.51
        {12.0f, 0.0f, -12.0f, 0.0f, "2147483647|0|0|0"},   // past the int range; far below 1
        {1.0f, 45.0f, 1.0f, 45.0f, "10|1|45|45"},           // parallel: y 0, x = x0
        {1.0f, -30.7f, 0.5f, 12.9f, nullptr},               // angles truncated towards zero
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x0 << "@" << c.ax << " " << c.y0 << "@" << c.ay);
        At<CZarvoDotPlotMarker>(1)->SetXIntercept(c.x0);
        At<CZarvoDotPlotMarker>(1)->SetRotation(c.ax);
        At<CZarvoDotPlotMarker>(2)->SetXIntercept(c.y0);
        At<CZarvoDotPlotMarker>(2)->SetRotation(c.ay);
        Evaluate();
        const std::vector<std::string> row = Line();
        if (c.cells)
            EXPECT_EQ(Cells(row, kCrossing, 4), c.cells);
        else
            EXPECT_EQ(Cells(row, kCrossing + 2, 2), "-30|12");
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, Legacy25FamiliesTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003), EachBuild);
} // namespace
