// The blue step elements "Motor", "RawDataRate", "Laser" and "PMT", and that every protocol of the blue
// generation has them in place of the core's.
#include "generations/blue/ZarvoBlueStepHandlers.h"
#include "runner/CZarvoProtocol.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Refuses raw-data rates above 60000 by keeping its rate; below 5000 it runs the nearest rate its clock
// divides to, as the card does (3001 for 3000).
class RefusingRun : public CTestRunDriver
{
public:
    RefusingRun() : CTestRunDriver(4, 20000, 12) {}
    void SetRawDataRate(long rate) override
    {
        // The setter returns nothing, so a caller learns of a refusal or a rounded rate only by
        // reading the rate back: after 80000 the old rate stands, and after 3000 it reads 3001.
        if (rate <= 60000)
            CTestRunDriver::SetRawDataRate(rate < 5000 ? rate + 1 : rate);
    }
    // The syringe at home: strokes towards it are refused, as the single-tube driver does.
    bool atHome = false;
    // At home the base class is not reached, so a refused stroke changes nothing in the test
    // driver beyond the recorded call.
    int StartReset() override { return atHome ? Refused("StartReset") : CTestRunDriver::StartReset(); }
    int StartCapillaryRun() override
    {
        return atHome ? Refused("StartCapillaryRun") : CTestRunDriver::StartCapillaryRun();
    }
    // Records the attempt before failing, so a refused start still shows up in the call list. The
    // 5 is the driver status the tests expect to see passed on or turned into success.
    int Refused(const char* call)
    {
        calls << QString::fromLatin1(call);
        return 5;
    }
};

class Driver : public CTestInstrumentDriver
{
public:
    Driver() : CTestInstrumentDriver(4, 20000, 12) {}
    // Hands out the member below, so the calls, rates and valve states the tests read from run are
    // the ones the step handlers caused.
    CZarvoRunDriver* GetRunDriver() override { return &run; }
    RefusingRun run;
};

struct Engine : CTestAssayEngine
{
    std::vector<std::string> errors;
    // Differs from the speed 5 written in the capillary steps, so the flow rate read back tells
    // whose speed was used.
    int capillarySpeed = 7;
    // Keeps the error texts for the tests and still passes every entry on, so the base engine's
    // own logging goes on as usual.
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        if (type == ZarvoLogError)
            errors.push_back(text.toStdString());
        return CTestAssayEngine::AddLogEntry(type, text);
    }
    int GetCapillaryRunSpeed(int& speed) override
    {
        speed = capillarySpeed;
        return 0;
    }
};

struct Protocol : CZarvoProtocol
{
    Protocol() : CZarvoProtocol(QStringLiteral("T")) {}
    // Looks the handler up in the protocol's own map, so a test also proves that the element is
    // registered. A name without a handler makes at() throw instead of returning a status.
    int Element(const QString& name, const QXmlStreamAttributes& attributes)
    {
        return m_mapXMLEventHandlers.at(name)(name, attributes);
    }
};

struct Rig
{
    // The order of these three matters: members are destroyed in reverse, so the protocol goes
    // before the engine it was created with, and the engine before its driver.
    Driver driver;
    Engine engine;
    Protocol protocol;
    Rig()
    {
        EXPECT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(protocol.Create(&engine), 0);
        // Drops whatever setting up the engine and protocol recorded, so Calls() lists just what
        // the step under test did.
        driver.run.calls.clear();
    }
    // The destructor's body runs before the members are destroyed, so the engine shuts down while
    // its driver still exists.
    ~Rig() { engine.Shutdown(); }
    int Run(const char* element, std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        QXmlStreamAttributes a;
        for (const auto& [name, value] : attributes)
            a.append(QString::fromLatin1(name), QString::fromLatin1(value));
        return protocol.Element(QString::fromLatin1(element), a);
    }
    std::string Calls() const { return driver.run.calls.join(',').toStdString(); }
};

TEST(BlueSteps, MotorActions)
{
    struct Case
    {
        const char* what;
        // The list refers to an array that lives as long as the cases table, because the braces
        // initialise the struct directly. A Case copied into longer-lived storage would be left
        // with a dangling list.
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        int result;
        const char* calls;
        int flow;
        bool running;
        bool error;
    };
    const Case cases[] = {
        {"waste", {{"action", "Waste"}, {"speed", "30"}}, 0, "PrepareForWaste,StartWaste", 30, true, false},
        {"backflush", {{"action", "BackFlush"}, {"speed", "4"}}, 0, "PrepareForBackFlush,StartBackFlush", 4, true,
         false},
        {"reset", {{"action", "Reset"}, {"speed", "9"}, {"onComplete", "wait"}}, 0, "PrepareForReset,StartReset", 9,
         true, false},
        {"clean", {{"action", "Clean"}, {"speed", "3"}}, 0, "PrepareForCapillaryRun,StartCapillaryRun", 3, true,
         false},
        {"capillary at the engine's speed", {{"action", "Capillary"}, {"speed", "5"}, {"capSpeed", "yes"}}, 0,
         "PrepareForCapillaryRun,StartCapillaryRun", 7, true, false},
        {"capillary at its own speed", {{"action", "Capillary"}, {"speed", "5"}, {"capSpeed", "no"}}, 0,
         "PrepareForCapillaryRun,StartCapillaryRun", 5, true, false},
        {"waste without speed", {{"action", "Waste"}}, 1, "", 0, false, true},
        {"speed not a number", {{"action", "Waste"}, {"speed", "fast"}}, 1, "", 0, false, true},
        {"unknown action", {{"action", "waste"}, {"speed", "5"}}, 1, "", 0, false, true},
        {"stop without speed", {{"action", "Stop"}}, 0, "Abort", 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new rig for each case keeps flow rate, calls, motor flag and errors of one step from
        // showing up in the next; the rows expecting flow 0 depend on it.
        Rig rig;
        EXPECT_EQ(rig.Run("Motor", c.attributes), c.result);
        EXPECT_EQ(rig.Calls(), c.calls);
        int flow = 0;
        rig.driver.run.GetFlowRate(flow);
        EXPECT_EQ(flow, c.flow);
        EXPECT_EQ(rig.protocol.IsMotorRunning(), c.running);
        EXPECT_EQ(!rig.engine.errors.empty(), c.error);
    }
}

TEST(BlueSteps, StopClosesAnOpenIntakeValveBeforeAborting)
{
    Rig rig;
    EXPECT_EQ(rig.Run("Motor", {{"action", "Clean"}, {"speed", "3"}}), 0);
    bool open = false;
    rig.driver.run.GetIntakeValveStatus(open);
    // Makes sure that the clean run did open the valve; otherwise the check after the stop would
    // pass without anything having been closed.
    ASSERT_TRUE(open);
    EXPECT_EQ(rig.Run("Motor", {{"action", "Stop"}}), 0);
    rig.driver.run.GetIntakeValveStatus(open);
    EXPECT_FALSE(open);
    EXPECT_FALSE(rig.protocol.IsMotorRunning());
}

TEST(BlueSteps, AResetAtHomeIsDoneAndACapillaryRunThereFails)
{
    Rig rig;
    rig.driver.run.atHome = true;
    // The pump-reset protocol's first step on a syringe that stands at home already.
    EXPECT_EQ(rig.Run("Motor", {{"action", "Reset"}, {"speed", "250"}}), 0);
    // The driver answered 5 to StartReset, yet the step returned 0 and the motor counts as
    // running. The flag is then cleared by hand, so that the next checks do not see it left over.
    EXPECT_TRUE(rig.protocol.IsMotorRunning());
    rig.protocol.SetMotorRunning(false);
    // The same driver status 5 is not turned into success here: it comes back as the step's
    // result.
    EXPECT_EQ(rig.Run("Motor", {{"action", "Capillary"}, {"speed", "5"}}), 5);
    EXPECT_FALSE(rig.protocol.IsMotorRunning());
    // A clean run that did not start leaves the intake valve closed.
    EXPECT_EQ(rig.Run("Motor", {{"action", "Clean"}, {"speed", "3"}}), 5);
    // Starts as true, so the check below fails if the status call leaves the variable unwritten.
    bool open = true;
    rig.driver.run.GetIntakeValveStatus(open);
    EXPECT_FALSE(open);
    EXPECT_FALSE(rig.protocol.IsMotorRunning());
}

TEST(BlueSteps, AnEngineCapillarySpeedOfZeroIsInvalid)
{
    Rig rig;
    rig.engine.capillarySpeed = 0;
    // The valid "speed" of 5 is no fallback: with "capSpeed" set to yes the engine's 0 decides,
    // and the step ends before any driver call.
    EXPECT_EQ(rig.Run("Motor", {{"action", "Capillary"}, {"speed", "5"}, {"capSpeed", "yes"}}), 1);
    EXPECT_EQ(rig.Calls(), "");
}

TEST(BlueSteps, RawDataRateSetsTheRateOrReportsTheRefusal)
{
    Rig rig;
    EXPECT_EQ(rig.Run("RawDataRate", {{"freq", "20000"}}), 0);
    EXPECT_EQ(rig.driver.run.GetRawDataRate(), 20000);
    // No driver maximum is looked up: "useMax" is not read.
    EXPECT_EQ(rig.Run("RawDataRate", {{"freq", "30000"}, {"useMax", "yes"}}), 0);
    EXPECT_EQ(rig.driver.run.GetRawDataRate(), 30000);
    EXPECT_EQ(rig.Run("RawDataRate", {{"freq", "80000"}}), 1);
    // 80000 lies above the 60000 limit, so the rate of the step before is still in force.
    EXPECT_EQ(rig.driver.run.GetRawDataRate(), 30000);
    EXPECT_EQ(rig.Run("RawDataRate", {}), 1);
    // One error for the refused 80000 and one for the missing "freq". The count stays at 2 after
    // the 3000 step below, which shows that a rate of 3001 is not taken for a refusal.
    EXPECT_EQ(rig.engine.errors.size(), 2u);
    // The tube adjust protocols' threshold rate: the card's nearest rate is the one asked for.
    EXPECT_EQ(rig.Run("RawDataRate", {{"freq", "3000"}}), 0);
    EXPECT_EQ(rig.driver.run.GetRawDataRate(), 3001);
    EXPECT_EQ(rig.engine.errors.size(), 2u);
}

TEST(BlueSteps, LaserByLineAndPMTByParameter)
{
    Rig rig;
    EXPECT_EQ(rig.Run("Laser", {{"line", "0"}, {"state", "On"}}), 0);
    bool on = false;
    rig.driver.run.GetLaserLineState(0, on);
    EXPECT_TRUE(on);
    EXPECT_EQ(rig.Run("Laser", {{"line", "0"}, {"state", "Off"}}), 0);
    rig.driver.run.GetLaserLineState(0, on);
    EXPECT_FALSE(on);
    // Naming the laser by colour leaves the line empty.
    EXPECT_EQ(rig.Run("Laser", {{"color", "Red"}, {"state", "On"}}), 1);
    // The test driver has one line: the driver's own error comes back.
    EXPECT_NE(rig.Run("Laser", {{"line", "1"}, {"state", "On"}}), 0);
    EXPECT_EQ(rig.Run("PMT", {{"param", "2"}, {"state", "True"}}), 0);
    bool supply = false;
    rig.driver.run.GetPMParameterState(2, supply);
    EXPECT_TRUE(supply);
    // The comparison is case-sensitive: "true" is no error, but it counts as off and switches the
    // supply off that "True" switched on.
    EXPECT_EQ(rig.Run("PMT", {{"param", "2"}, {"state", "true"}}), 0);
    rig.driver.run.GetPMParameterState(2, supply);
    EXPECT_FALSE(supply);
    EXPECT_EQ(rig.Run("PMT", {{"state", "True"}}), 1);
}

TEST(BlueSteps, EachHandlerLeavesOtherElementsToTheChain)
{
    Rig rig;
    QXmlStreamAttributes none;
    // Calls the handlers directly, past the protocol's map. Status 6 means that the element is not
    // the handler's own, and it has to come before any look at the attributes, which are empty
    // here.
    for (auto handler : {&ZarvoBlueStepHandlers::Motor, &ZarvoBlueStepHandlers::RawDataRate,
                         &ZarvoBlueStepHandlers::Laser, &ZarvoBlueStepHandlers::PMT})
        EXPECT_EQ(handler(rig.protocol, QStringLiteral("DataAcq"), none), 6);
}
} // namespace
