// Every exported function that takes a handle, called with null, foreign, stale and wrong-kind handles:
// each gives its error result and touches nothing.
#include "ZarvoExportProbe.h"

#include "engine/ZarvoLibrary.h"
#include "exports/CZarvoHandleRegistry.h"
#include "exports/ZarvoExports.h"
#include "support/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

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
