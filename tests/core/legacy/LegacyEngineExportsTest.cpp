// The engine rows of the exported interface on an engine handed out as a factory does: handles checked on
// every call, the log text the host frees, protocols by name, regions and gates by name, and a driver the
// host destroys while the engine still uses it.
#include "Zarvo30.h"

#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/runner/CZarvoProtocol.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using LegacyEngine = ZarvoLegacy::CZarvoAssayEngine;

namespace
{
// Two steps a tick each: a prompt, then an untimed end.
class CPromptProtocol : public ZarvoLegacy::CZarvoProtocol
{
public:
    CPromptProtocol()
    {
        AllocateSteps(1);
        SetStep(1, "MSG::Ready?##TITLE::Test", 0, true);
    }
    int GetProtocolName(std::string& name) const override
    {
        name = "Prompt";
        return 0;
    }
    int GetProtocolVersion(std::string& version) const override
    {
        version = "1";
        return 0;
    }
    int Create(LegacyEngine*) override { return 0; }
    int OnService() override
    {
        if (const int r = CZarvoProtocol::OnService())
            return r;
        if (m_nCurrentStep == 0)
        {
            // EnterStep takes no argument, so the index is set before the call. The first tick
            // goes from step 0 to step 1; later ticks change nothing until the forced-next flag is
            // set, and the tick that sees it puts the state back to where a run starts.
            m_nStepIndex = 1;
            EnterStep();
        }
        else if (m_bForcedNextStep)
            ReinitializeProtocolState();
        return 0;
    }
};

// A rectangle, a dot-plot marker, a gate on each, and the prompt protocol.
class CExportedEngine : public LegacyEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Exported";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "EXP";
        return 0;
    }
    int PrepareRegions() override
    {
        auto* rect = new ZarvoLegacy::CZarvoRectRegion;
        rect->SetName("Box");
        rect->Create(m_pRegionGatingEngine, "FSCLogMax", "PM1LogMax");
        auto* line = new ZarvoLegacy::CZarvoDotPlotMarker;
        line->SetName("Line");
        line->Create(m_pRegionGatingEngine, "PM1LogMax", "PM2LogMax");
        return m_pRegionGatingEngine->AddRegion(rect) | m_pRegionGatingEngine->AddRegion(line);
    }
    int PrepareGates() override
    {
        int result = 0;
        // The gates are added in this order, so "Gate R1" gets number 1, which a test below looks
        // up.
        for (const char* definition : {"R0", "R1"})
        {
            auto* gate = new ZarvoLegacy::CZarvoGate;
            gate->Create(m_pRegionGatingEngine);
            gate->SetName(std::string("Gate ") + definition);
            gate->SetDefinition(definition);
            // The codes are ORed, so a failure of the first gate stays in the result while the
            // second is still added.
            result |= m_pRegionGatingEngine->AddGate(gate);
        }
        return result;
    }
    int PrepareProtocols() override
    {
        // The list takes the raw pointer and nothing here deletes it; once the engine is shut
        // down, the protocol's handle answers -1.
        m_Protocols.push_back(new CPromptProtocol);
        return 0;
    }
};

class LegacyEngineExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is replaced before the driver and the engine exist, so the log times that the
        // tests compare are fixed.
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        driver = CreateZarvoInstrumentDriverDetached();
        ASSERT_NE(driver, 0);
        // Initialising the driver puts two commands in its queue, which the tray test counts on.
        // The engine is handed out afterwards, on the initialised driver.
        ZarvoInstrumentDriverTivan_Initialize(driver);
        engine = ZarvoLegacy::HandOutEngine(new CExportedEngine, driver);
        ASSERT_NE(engine, 0);
    }
    void TearDown() override
    {
        // The engine goes before its driver; the other order would leave the driver retired until
        // the engine ends. A test that has shut one of them down itself sets the handle to 0,
        // which both calls accept.
        ShutdownZarvoAssayEngine(engine);
        DestroyZarvoInstrumentDriverTivan(driver);
        CZarvoLibraryContext::Instance().Reset();
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        // The source is a member of this fixture, so the clock must let go of it before the
        // fixture is destroyed.
        ZarvoClock::SetSource(nullptr);
    }
    void Tick()
    {
        // Time moves before the service runs, so that work falling due within these 100 ms is done
        // in this call.
        m_clock.Advance(100);
        ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
    }
    // The second number is Unix time in seconds: 1700000000 is 14-Nov-2023 22:13:20 UTC, the stamp
    // that the log test compares.
    CZarvoManualClock m_clock{1000, 1700000000};
    ZarvoHandle driver = 0;
    ZarvoHandle engine = 0;
};

TEST_F(LegacyEngineExportsTest, AHandleThatNamesNoEngineGetsTheBadHandleAnswer)
{
    // Three ways to be wrong: zero, a live handle of another kind, and a number far from the
    // engine's own. The driver's handle shows that the kind is checked as well as the existence.
    for (ZarvoHandle stranger : {ZarvoHandle(0), driver, engine + 1000})
    {
        EXPECT_EQ(ZarvoAssayEngine_GetCapillaryRunSpeed(stranger), -1);
        EXPECT_EQ(ZarvoAssayEngine_SetTerminationCount(stranger, 5, nullptr), -1);
        EXPECT_EQ(GetEventCountForGate(stranger, nullptr), -1);
        EXPECT_EQ(ZarvoAssayEngine_CalculateFlowRate(stranger), -1.0f);
        EXPECT_EQ(Zarvo13_GetEvent(stranger, 0), nullptr);
        EXPECT_EQ(ChangeRegion_SetRect(stranger, "Box", 0, 1, 0, 1), -1);
        // The 99 is there to be overwritten: a search on a bad handle sets the result to 0, so a
        // caller cannot go on with an old value.
        ZarvoHandle protocol = 99;
        EXPECT_EQ(ZarvoAssayEngine_FindProtocol(stranger, "Prompt", &protocol), -1);
        EXPECT_EQ(protocol, 0);
        // Address 1 is only compared, not read. It tells an untouched pointer from one set to
        // null, which is what a good handle with no matching entries gives.
        char* text = reinterpret_cast<char*>(1);
        ZarvoAssayEngine_GetAllLogEntries(stranger, 15, &text);
        EXPECT_EQ(text, reinterpret_cast<char*>(1)); // untouched
        ShutdownZarvoAssayEngine(stranger);
    }
    EXPECT_EQ(ZarvoAssayEngine_GetCapillaryRunSpeed(engine), 5); // the engine outlived the strangers
}

TEST_F(LegacyEngineExportsTest, TerminationRegionsAndGatesGoByName)
{
    EXPECT_EQ(ZarvoAssayEngine_SetTerminationCount(engine, 500, "No Such Gate"), 3);
    EXPECT_EQ(ZarvoAssayEngine_SetTerminationCount(engine, 500, "Gate R1"), 0);
    EXPECT_EQ(ZarvoAssayEngine_GetTerminationCount(engine), 500);
    EXPECT_EQ(GetEventCountForGate(engine, ""), 0);
    EXPECT_EQ(GetEventCountForGate(engine, "No Such Gate"), -1);
    EXPECT_EQ(Zarvo13_FindGateNumber(engine, "Gate R1"), 1);
    EXPECT_EQ(ZarvoAssayEngine_FindRegionNumber(engine, "Line"), 1);
    EXPECT_EQ(Zarvo13_FindParameterNum(engine, "PM2LogMax"), -1); // the engine named no parameters

    LegacyEngine* object = ZarvoLegacy::FindEngine(engine);
    EXPECT_FALSE(object->GetDataModifiedFlag());
    // The rectangle's corners in any order; the marker's calls refuse the rectangle and the reverse.
    EXPECT_EQ(ChangeRegion_SetRect(engine, "Box", 3.0f, 1.0f, 0.5f, 2.5f), 0);
    EXPECT_TRUE(object->GetDataModifiedFlag());
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    EXPECT_EQ(ZarvoRegion_GetRect(engine, "Box", &x1, &x2, &y1, &y2), 0);
    // The x pair went in as 3, 1 and comes back as 1, 3, the smaller edge first. The y pair was in
    // order already.
    EXPECT_EQ(std::vector<float>({x1, x2, y1, y2}), std::vector<float>({1.0f, 3.0f, 0.5f, 2.5f}));
    // A region of the wrong kind gives the same -1 as an unknown name, while an angle out of range
    // on the right kind gives 6.
    EXPECT_EQ(ChangeRegion_Rotation(engine, "Box", 10.0f), -1);
    EXPECT_EQ(ChangeRegion_SetRect(engine, "Line", 0, 1, 0, 1), -1);
    EXPECT_EQ(ChangeRegion_XIntercept(engine, "Line", 1.5f), 0);
    EXPECT_EQ(ChangeRegion_Rotation(engine, "Line", 95.0f), 6); // beyond 80 degrees
    EXPECT_EQ(ChangeRegion_Rotation(engine, "Line", -12.0f), 0);
    float intercept = 0, degrees = 0;
    EXPECT_EQ(ZarvoRegion_GetDotPlotParam(engine, "Line", &intercept, &degrees), 0);
    EXPECT_EQ(intercept, 1.5f);
    EXPECT_EQ(degrees, -12.0f);
    EXPECT_EQ(ZarvoRegion_GetUpperLowerBound(engine, "Line", &intercept, &degrees), -1);

    EXPECT_TRUE(Zarvo13_GetGateState(engine, "Gate R0"));
    EXPECT_EQ(ZarvoAssayEngine_ResetStateForAllGates(engine, false), 0);
    EXPECT_FALSE(Zarvo13_GetGateState(engine, "Gate R0"));
    EXPECT_EQ(Zarvo13_SetGateState(engine, "Gate R0", true), 0);
    EXPECT_TRUE(Zarvo13_GetGateState(engine, "Gate R0"));
    EXPECT_EQ(Zarvo13_SetGateState(engine, "Nothing", true), -1);
    EXPECT_EQ(ZarvoAssayEngine_SetRegionState(engine, "Nothing", true), -1);
}

TEST_F(LegacyEngineExportsTest, TheLogTextIsTheHostsUntilItIsFreedOnce)
{
    ASSERT_EQ(ZarvoLegacy::FindEngine(engine)->ResetLogFile(), 0);
    EXPECT_EQ(ZarvoAssayEngine_AddLogEntry(engine, 4, "Pressure low"), 0);
    EXPECT_EQ(ZarvoAssayEngine_AddLogEntry(engine, 1, nullptr), 0);
    EXPECT_EQ(ZarvoAssayEngine_GetNumLogEntriesBySeverity(engine, 4), 1);
    char* text = nullptr;
    // The severity is a bit mask: 4 picks the warnings, 8 the errors, and 15 = 1 + 2 + 4 + 8 takes
    // them all.
    ZarvoAssayEngine_GetAllLogEntries(engine, 4, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "14-Nov-2023 22:13:20  WARNING : Pressure low \r\n");
    FreeLogBuffer(text);
    FreeLogBuffer(text); // a second free of the same text does nothing
    char* none = reinterpret_cast<char*>(1);
    ZarvoAssayEngine_GetAllLogEntries(engine, 8, &none);
    EXPECT_EQ(none, nullptr);
    // This array is on the stack, so handing it to a real free would be undefined. The call has to
    // know its own buffers and ignore other pointers, null included.
    char foreign[] = "not the library's";
    FreeLogBuffer(foreign);
    FreeLogBuffer(nullptr);

    // The user's names as the session's start found them, copied only when they fit.
    ZarvoLegacy::FindEngine(engine)->LogSessionInfo(false);
    std::string login;
    ZarvoLegacy::FindEngine(engine)->GetUserLoginName(login);
    char name[256] = {};
    EXPECT_EQ(ZarvoAssayEngine_GetUserLoginName(engine, name, sizeof name), 0);
    EXPECT_EQ(std::string(name), login);
    // One byte has room for the terminator alone, so a name of even one character does not fit.
    // The buffer is then left as it was, not filled with a shortened name.
    char tiny[1] = {'x'};
    EXPECT_EQ(ZarvoAssayEngine_GetUserFullName(engine, tiny, sizeof tiny), -1);
    EXPECT_EQ(tiny[0], 'x');
}

// The tray export reaches the instrument's loader; a refusal is its result and an ERROR in the engines' logs.
TEST_F(LegacyEngineExportsTest, TheTrayExportHomesOrEjectsAndARefusalIsAnErrorInTheLog)
{
    ASSERT_EQ(ZarvoLegacy::FindEngine(engine)->ResetLogFile(), 0);
    EXPECT_EQ(ZarvoLoadDriver_LoadEjectTray(engine, true), -1); // an engine is no instrument
    // Initialize queued the firmware and location reads: four of the six command records are left.
    for (bool load : {true, false, true, false})
        EXPECT_EQ(ZarvoLoadDriver_LoadEjectTray(driver, load), 0);
    EXPECT_EQ(ZarvoAssayEngine_GetNumLogEntriesBySeverity(engine, 8), 0);
    // No tick runs in this test, so nothing is taken from the queue: 2 + 4 records fill all six,
    // and the fifth tray command is refused with 1 and logged once.
    EXPECT_EQ(ZarvoLoadDriver_LoadEjectTray(driver, false), 1);
    EXPECT_EQ(ZarvoAssayEngine_GetNumLogEntriesBySeverity(engine, 8), 1);
    char* text = nullptr;
    ZarvoAssayEngine_GetAllLogEntries(engine, 8, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "ERROR : ERROR:: ZarvoLoadDriver_LoadEjectTray() returning error - 1"), nullptr);
    FreeLogBuffer(text);
}

TEST_F(LegacyEngineExportsTest, AProtocolFoundByNameRunsAndItsPromptIsAnswered)
{
    ZarvoHandle protocol = 0;
    EXPECT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Nothing", &protocol), -1);
    ASSERT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Prompt", &protocol), 0);
    ASSERT_NE(protocol, 0);
    // A second search gives the handle already made for the protocol, so a host may look it up
    // again without collecting new ones.
    ZarvoHandle again = 0;
    ZarvoAssayEngine_FindProtocol(engine, "Prompt", &again);
    EXPECT_EQ(again, protocol);
    EXPECT_EQ(ZarvoProtocolEngine_StartProtocol(engine, engine, 0), -1); // not a protocol handle
    EXPECT_EQ(ZarvoProtocolEngine_StartProtocol(engine, protocol, 7), 3); // another thread's service
    ASSERT_EQ(ZarvoProtocolEngine_StartProtocol(engine, protocol, 0), 0);
    EXPECT_EQ(ZarvoProtocol_GetStatus(protocol), 1);
    Tick();
    EXPECT_EQ(ZarvoProtocol_GetStepNumber(protocol), 1);
    // The description has 24 characters and needs 25 bytes with its terminator: 4 are too few, 64
    // are enough.
    char small[4] = "abc";
    EXPECT_EQ(ZarvoProtocol_GetStepDescription(protocol, small, sizeof small), -1);
    EXPECT_STREQ(small, "abc"); // too long for the buffer: untouched
    char description[64] = {};
    ZarvoProtocol_GetStepDescription(protocol, description, sizeof description);
    EXPECT_STREQ(description, "MSG::Ready?##TITLE::Test");
    EXPECT_TRUE(ZarvoProtocol_AllowForcedNextStep(protocol));
    // The answer takes effect when OnService sees the forced-next flag, so the status is read only
    // after another tick.
    EXPECT_EQ(ZarvoProtocol_NextStep(protocol), 0);
    Tick();
    EXPECT_EQ(ZarvoProtocol_GetStatus(protocol), 0);
    ShutdownZarvoAssayEngine(engine);
    EXPECT_EQ(ZarvoProtocol_GetStatus(protocol), -1); // the engine's protocols went with it
    engine = 0;
}

TEST_F(LegacyEngineExportsTest, ADriverDestroyedUnderAnEngineLosesItsHandleAndGoesWithTheEngine)
{
    LegacyEngine* object = ZarvoLegacy::FindEngine(engine);
    ZarvoLegacy::CZarvoLegacyInstance& instance = ZarvoLegacy::CZarvoLegacyInstance::Instance();
    DestroyZarvoInstrumentDriverTivan(driver);
    EXPECT_EQ(ZarvoRunDriver_GetStatus(driver), -1); // the handle is gone at once
    // The driver is kept as retired while the engine still points at it, so that the engine's
    // pointer stays valid.
    EXPECT_EQ(instance.GetRetiredDriverCount(), 1);
    int status = 0;
    ASSERT_NE(object->GetRunDriver(), nullptr);
    EXPECT_EQ(object->GetRunDriver()->GetStatus(status), 0); // the object is still the engine's
    EXPECT_EQ(status, ZarvoLegacy::CZarvoRunDriver::kIdle);
    EXPECT_FALSE(ClaimInstrumentDriver()); // the claim stays with the driver
    ShutdownZarvoAssayEngine(engine);
    engine = 0;
    EXPECT_EQ(instance.GetRetiredDriverCount(), 0);
    EXPECT_TRUE(ClaimInstrumentDriver()); // the driver went, and the claim with it
    DestroyZarvoInstrumentDriverTivan(0);
    driver = 0;
}
} // namespace
