// Every exported function that takes a handle, called with null, foreign, stale and wrong-kind handles:
// each gives its error result and touches nothing.
#include "ZarvoExportProbe.h"

#include "base/ZarvoLibrary.h"
#include "base/CZarvoHandleRegistry.h"
#include "exports/ZarvoExports.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace
{
using Kind = CZarvoHandleRegistry::Kind;

class ExportHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoExports::ResetHandles();
        ASSERT_TRUE(InitZarvo13());
        m_driver = CZarvoHandleRegistry::Instance().Add(
            static_cast<CZarvoInstrumentDriver*>(new CTestInstrumentDriver()), Kind::Driver);
        int status = -1;
        m_engine = ZarvoExports::AdoptEngine(std::make_unique<CTestAssayEngine>(), m_driver, &status);
        ASSERT_EQ(status, 0);
        ASSERT_NE(m_engine, 0);
    }

    void TearDown() override
    {
        ShutdownZarvoAssayEngine(m_engine);
        DestroyZarvoInstrumentDriverTivan(m_driver);
        ZarvoExports::ResetHandles();
        CZarvoLibraryContext::Instance().Reset();
    }

    // A live handle of another kind than the one asked for.
    ZarvoHandle WrongKind(const std::string& kind) const { return kind == "engine" ? m_driver : m_engine; }
    ZarvoHandle Live(const std::string& kind) const
    {
        return kind == "engine" ? m_engine : kind == "driver" ? m_driver : 0;
    }

    // Runs every probe with the handles chosen for each parameter; names of the probes that misbehaved.
    template <typename Choose> std::string RunAll(Choose choose, size_t minimumHandles = 1)
    {
        std::string failures;
        for (const ZarvoExportProbe& probe : ZarvoExportProbes())
        {
            if (probe.handles.size() < minimumHandles)
                continue;
            ZarvoProbeContext context;
            bool skip = false;
            for (size_t i = 0; i < probe.handles.size(); ++i)
            {
                ZarvoHandle handle = 0;
                if (!choose(i, std::string(probe.handles[i].first), probe.handles[i].second, handle))
                    skip = true;
                context.handles.push_back(handle);
            }
            if (!skip && !probe.call(context))
                failures += std::string(probe.name) + " ";
        }
        return failures;
    }

    ZarvoHandle m_driver = 0;
    ZarvoHandle m_engine = 0;
};

TEST_F(ExportHandleTest, NullHandlesGiveTheErrorResult)
{
    EXPECT_EQ(RunAll(
                  [](size_t, const std::string&, bool, ZarvoHandle& h)
                  {
                      h = 0;
                      return true;
                  }),
              "");
}

TEST_F(ExportHandleTest, HandlesOfAnotherKindGiveTheErrorResult)
{
    EXPECT_EQ(RunAll(
                  [this](size_t, const std::string& kind, bool, ZarvoHandle& h)
                  {
                      h = WrongKind(kind);
                      return true;
                  }),
              "");
}

// Addresses the library never handed out: a host variable, and an engine that was shut down.
TEST_F(ExportHandleTest, ForeignAndStaleHandlesGiveTheErrorResult)
{
    int hostVariable = 0;
    const ZarvoHandle foreign = reinterpret_cast<ZarvoHandle>(&hostVariable);
    EXPECT_EQ(RunAll(
                  [&](size_t, const std::string&, bool, ZarvoHandle& h)
                  {
                      h = foreign;
                      return true;
                  }),
              "");

    int status = -1;
    const ZarvoHandle stale =
        ZarvoExports::AdoptEngine(std::make_unique<CTestAssayEngine>(), m_driver, &status);
    ASSERT_EQ(status, 0);
    ShutdownZarvoAssayEngine(stale);
    EXPECT_EQ(RunAll(
                  [&](size_t, const std::string& kind, bool, ZarvoHandle& h)
                  {
                      h = kind == "engine" ? stale : 0;
                      return true;
                  }),
              "");
    EXPECT_EQ(hostVariable, 0);
}

// A library reset forgets every object, not the count: the handles made after it are new ones, and those
// of before stay refused.
TEST_F(ExportHandleTest, HandlesKeepGrowingAcrossALibraryReset)
{
    const ZarvoHandle oldEngine = m_engine;
    const ZarvoHandle oldDriver = m_driver;
    ShutdownZarvoAssayEngine(m_engine);
    DestroyZarvoInstrumentDriverTivan(m_driver);
    CZarvoLibraryContext::Instance().Reset();
    ASSERT_TRUE(InitZarvo13());
    m_driver = CZarvoHandleRegistry::Instance().Add(
        static_cast<CZarvoInstrumentDriver*>(new CTestInstrumentDriver()), Kind::Driver);
    int status = -1;
    m_engine = ZarvoExports::AdoptEngine(std::make_unique<CTestAssayEngine>(), m_driver, &status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(m_driver, std::max(oldEngine, oldDriver));
    EXPECT_GT(m_engine, std::max(oldEngine, oldDriver));
    EXPECT_EQ(ZarvoAssayEngine_GetNumParameters(oldEngine), -1);
    EXPECT_EQ(ZarvoInstrumentDriverTivan_Connect(oldDriver), -1);
    EXPECT_EQ(ZarvoAssayEngine_SetSampleID(m_engine, "new"), 0);
}

// A live first handle with a bad second one (session, CSV file, protocol, worklist, driver).
TEST_F(ExportHandleTest, ABadSecondHandleGivesTheErrorResult)
{
    for (const bool wrongKind : {false, true})
    {
        EXPECT_EQ(RunAll(
                      [&](size_t i, const std::string& kind, bool optional, ZarvoHandle& h)
                      {
                          if (i == 0)
                          {
                              h = Live(kind);
                              return h != 0;
                          }
                          h = wrongKind ? WrongKind(kind) : 0;
                          // A handle that may be 0 is a valid call when it is 0.
                          return wrongKind || !optional;
                      },
                      2),
                  "")
            << (wrongKind ? "wrong kind" : "null");
    }
}

TEST_F(ExportHandleTest, TheEngineStillWorksAfterTheProbes)
{
    RunAll(
        [this](size_t, const std::string& kind, bool, ZarvoHandle& h)
        {
            h = WrongKind(kind);
            return true;
        });
    EXPECT_EQ(ZarvoAssayEngine_SetSampleID(m_engine, "after"), 0);
    char id[16] = {};
    EXPECT_EQ(ZarvoAssayEngine_GetSampleID(m_engine, id, sizeof id), 0);
    EXPECT_STREQ(id, "after");
}
} // namespace

namespace
{
// An object destroyed and another made at the same address: the old handle never reaches the new one,
// and handles keep growing across a reset of the registry.
TEST(HandleRegistryTest, HandlesAreNeverHandedOutTwice)
{
    CZarvoHandleRegistry& registry = CZarvoHandleRegistry::Instance();
    int object = 0;
    const intptr_t first = registry.Add(&object, Kind::Session, 5);
    ASSERT_NE(first, 0);
    EXPECT_NE(first, reinterpret_cast<intptr_t>(&object));
    EXPECT_TRUE(registry.Remove(first, Kind::Session));
    const intptr_t second = registry.Add(&object, Kind::Session, 5);
    EXPECT_NE(second, first);
    EXPECT_EQ(registry.Find(first, Kind::Session), nullptr);
    EXPECT_EQ(registry.Find(second, Kind::Session), &object);
    // Listed again without being removed (the first object died unseen): the earlier handle goes.
    const intptr_t third = registry.Add(&object, Kind::Session, 5);
    EXPECT_EQ(registry.Find(second, Kind::Session), nullptr);
    EXPECT_EQ(registry.Find(third, Kind::Session), &object);
    // An object handed out again while it lives keeps its handle.
    EXPECT_EQ(registry.Share(&object, Kind::Session, 5), third);
    EXPECT_EQ(registry.Find(third, Kind::Engine), nullptr);
    registry.Reset();
    EXPECT_EQ(registry.Find(third, Kind::Session), nullptr);
    const intptr_t afterReset = registry.Add(&object, Kind::Session, 5);
    EXPECT_GT(afterReset, third);
    registry.Reset();
}

// An engine a C++ host made itself speaks addresses in its call-backs; one handed out speaks handles, and
// takes back only the handles of its own objects.
TEST(HandleRegistryTest, CallBacksNameObjectsByHandleForListedEngines)
{
    CZarvoHandleRegistry& registry = CZarvoHandleRegistry::Instance();
    int engine = 0, otherEngine = 0, protocol = 0, session = 0;
    EXPECT_EQ(registry.ForHost(&engine, &protocol, Kind::Protocol), reinterpret_cast<intptr_t>(&protocol));
    EXPECT_EQ(registry.FromHost(&engine, reinterpret_cast<intptr_t>(&session), Kind::Session), &session);
    const intptr_t engineHandle = registry.Add(&engine, Kind::Engine);
    const intptr_t otherHandle = registry.Add(&otherEngine, Kind::Engine);
    const intptr_t protocolHandle = registry.ForHost(&engine, &protocol, Kind::Protocol);
    EXPECT_NE(protocolHandle, reinterpret_cast<intptr_t>(&protocol));
    EXPECT_EQ(registry.ForHost(&engine, &protocol, Kind::Protocol), protocolHandle);
    EXPECT_EQ(registry.Owner(protocolHandle), engineHandle);
    const intptr_t sessionHandle = registry.Add(&session, Kind::Session, engineHandle);
    EXPECT_EQ(registry.FromHost(&engine, sessionHandle, Kind::Session), &session);
    EXPECT_EQ(registry.FromHost(&otherEngine, sessionHandle, Kind::Session), nullptr);
    EXPECT_EQ(registry.FromHost(&engine, reinterpret_cast<intptr_t>(&session), Kind::Session), nullptr);
    EXPECT_EQ(registry.FromHost(&engine, protocolHandle, Kind::Session), nullptr);
    registry.RemoveOwnedBy(engineHandle);
    EXPECT_EQ(registry.Find(protocolHandle, Kind::Protocol), nullptr);
    (void)otherHandle;
    registry.Reset();
}
} // namespace
