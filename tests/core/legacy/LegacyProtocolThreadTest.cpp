// The protocol engine's service threads in each legacy form: a protocol started on an engine thread is
// serviced there to its end; suspend, resume and abort go to that thread and answer by its rules; shutdown
// ends the protocols and the threads. The clock is the real one, sped up, and each test waits for the state
// it needs.
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace ZarvoLegacy;

namespace
{
// Three steps of 200 ms each; it notes the thread that services it.
class CThreadProtocol : public CZarvoProtocol
{
public:
    explicit CThreadProtocol(CZarvoProtocolEngine* engine)
    {
        m_pProtocolEngine = engine;
        AllocateSteps(3);
        SetStep(1, "First", 200, true);
        SetStep(2, "Second", 200, true);
        SetStep(3, "Third", 200, true);
    }
    int GetProtocolName(std::string& name) const override
    {
        name = "Thread Protocol";
        return 0;
    }
    int GetProtocolVersion(std::string& version) const override
    {
        version = "1.3";
        return 0;
    }
    int Create(ZarvoLegacy::CZarvoAssayEngine*) override { return 0; }
    int OnService() override
    {
        if (const int r = CZarvoProtocol::OnService())
            return r;
        servicedOn = std::this_thread::get_id();
        ++services;
        if (m_nStepIndex == 0)
            m_nStepIndex = 1;
        if (m_nStepIndex > 1 && StepElapsed() < 200)
            return 0;
        if (m_nStepIndex <= m_nStepCount)
            EnterStep();
        else
            SetStatus(kAborted); // the last step's time has passed: the protocol has ended
        ++m_nStepIndex;
        return 0;
    }
    std::atomic<std::thread::id> servicedOn{};
    std::atomic<int> services{0};
};

// True once the condition holds; false when it has not within a generous bound (the failure path).
bool WaitFor(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const char* Name(EZarvoLegacyForm form)
{
    switch (form)
    {
    case EZarvoLegacyForm::Zarvo30:
        return "Zarvo30";
    case EZarvoLegacyForm::Zarvo25:
        return "Zarvo25";
    case EZarvoLegacyForm::Zarvo25_2003:
        return "Zarvo25_2003";
    }
    return "?";
}

class LegacyProtocolThreadTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    void SetUp() override
    {
        InstallZarvoLegacyForm(GetParam());
        ZarvoClock::SetSource(nullptr);
        ZarvoClock::SetTimeScale(20.0);
        m_engine = std::make_unique<CZarvoProtocolEngine>();
        ASSERT_EQ(0, m_engine->CreateThread(m_thread, 0));
        ASSERT_NE(0u, m_thread);
    }
    void TearDown() override
    {
        m_engine.reset();
        ZarvoClock::SetTimeScale(1.0);
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }
    long ThreadOf(const CZarvoProtocol& protocol) const
    {
        long id = 0;
        const int result = m_engine->GetProtocolThread(&protocol, id);
        return result == 0 ? id : -100 - result;
    }

    std::unique_ptr<CZarvoProtocolEngine> m_engine;
    unsigned long m_thread = 0;
};

TEST_P(LegacyProtocolThreadTest, AProtocolStartedOnAnEngineThreadIsServicedThereToItsEnd)
{
    CThreadProtocol protocol(m_engine.get());
    ASSERT_EQ(0, m_engine->StartProtocol(&protocol, m_thread));
    EXPECT_EQ(static_cast<long>(m_thread), ThreadOf(protocol));
    EXPECT_EQ(0, m_engine->GetServicedProtocolCount()); // no timer of this thread services it

    ASSERT_TRUE(WaitFor([&] { return protocol.GetStatus() == CZarvoProtocol::kAborted; }));
    EXPECT_NE(std::this_thread::get_id(), protocol.servicedOn.load());
    EXPECT_GE(protocol.services.load(), 4);
    // Its end ended its service: the engine no longer knows it, and the thread serves the next.
    ASSERT_TRUE(WaitFor([&] { return ThreadOf(protocol) == -103; }));
    CThreadProtocol next(m_engine.get());
    EXPECT_EQ(0, m_engine->StartProtocol(&next, m_thread));
    EXPECT_EQ(static_cast<long>(m_thread), ThreadOf(next));
}

TEST_P(LegacyProtocolThreadTest, CommandsGoToTheThreadAndAnswerByItsRules)
{
    CThreadProtocol protocol(m_engine.get());
    ASSERT_EQ(0, m_engine->StartProtocol(&protocol, m_thread));
    EXPECT_EQ(1, m_engine->StartProtocol(&protocol, m_thread)); // not idle

    struct Step
    {
        const char* what;
        std::function<int()> command;
        int result;
        int status;
    };
    const Step steps[] = {
        {"resume while running", [&] { return m_engine->ResumeProtocol(&protocol); }, 1, CZarvoProtocol::kRunning},
        {"suspend", [&] { return m_engine->SuspendProtocol(&protocol); }, 0, CZarvoProtocol::kSuspended},
        {"suspend again", [&] { return m_engine->SuspendProtocol(&protocol); }, 1, CZarvoProtocol::kSuspended},
        {"abort while suspended", [&] { return m_engine->AbortProtocol(&protocol); }, 1, CZarvoProtocol::kSuspended},
        {"resume", [&] { return m_engine->ResumeProtocol(&protocol); }, 0, CZarvoProtocol::kRunning},
        {"abort", [&] { return m_engine->AbortProtocol(&protocol); }, 0, CZarvoProtocol::kIdle},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.result, step.command());
        EXPECT_EQ(step.status, protocol.GetStatus());
    }
    // The abort ended its service on the thread at once.
    EXPECT_EQ(-103, ThreadOf(protocol));
    EXPECT_EQ(3, m_engine->SuspendProtocol(&protocol));
    EXPECT_EQ(3, m_engine->AbortProtocol(&protocol));
}

TEST_P(LegacyProtocolThreadTest, AnUnknownThreadOrPriorityIsRefused)
{
    CThreadProtocol protocol(m_engine.get());
    EXPECT_EQ(3, m_engine->StartProtocol(&protocol, m_thread + 1000));
    EXPECT_EQ(CZarvoProtocol::kIdle, protocol.GetStatus());
    EXPECT_EQ(-103, ThreadOf(protocol));

    for (const int priority : {-16, -3, 3, 14, 16})
    {
        unsigned long id = 0;
        EXPECT_EQ(1, m_engine->CreateThread(id, priority)) << priority;
        EXPECT_EQ(0u, id);
    }
    unsigned long second = 0;
    ASSERT_EQ(0, m_engine->CreateThread(second, 15));
    EXPECT_NE(m_thread, second);
}

TEST_P(LegacyProtocolThreadTest, ShutdownAbortsThreadServicedProtocolsAndEndsTheThreads)
{
    // One protocol on the engine's one thread: that thread is ended too.
    CThreadProtocol protocol(m_engine.get());
    ASSERT_EQ(0, m_engine->StartProtocol(&protocol, m_thread));
    ASSERT_TRUE(WaitFor([&] { return protocol.services.load() > 0; }));
    EXPECT_EQ(0, m_engine->Shutdown());
    EXPECT_EQ(CZarvoProtocol::kIdle, protocol.GetStatus());
    const int services = protocol.services.load();
    EXPECT_EQ(-103, ThreadOf(protocol));
    CThreadProtocol again(m_engine.get());
    EXPECT_EQ(3, m_engine->StartProtocol(&again, m_thread));
    EXPECT_EQ(services, protocol.services.load());
}

TEST_P(LegacyProtocolThreadTest, ASuspendedProtocolThatIsDeletedIsDroppedByItsThread)
{
    auto protocol = std::make_unique<CThreadProtocol>(m_engine.get());
    const CZarvoProtocol* address = protocol.get();
    ASSERT_EQ(0, m_engine->StartProtocol(protocol.get(), m_thread));
    ASSERT_TRUE(WaitFor([&] { return protocol->services.load() > 0; }));
    ASSERT_EQ(0, m_engine->SuspendProtocol(protocol.get()));
    protocol.reset();
    long id = 0;
    EXPECT_EQ(3, m_engine->GetProtocolThread(address, id));
    EXPECT_EQ(-1, id);
    // The thread lives on and serves another.
    CThreadProtocol next(m_engine.get());
    ASSERT_EQ(0, m_engine->StartProtocol(&next, m_thread));
    EXPECT_TRUE(WaitFor([&] { return next.GetStatus() == CZarvoProtocol::kAborted; }));
}

constexpr EZarvoLegacyForm kForms[] = {EZarvoLegacyForm::Zarvo30, EZarvoLegacyForm::Zarvo25,
                                       EZarvoLegacyForm::Zarvo25_2003};
INSTANTIATE_TEST_SUITE_P(EachBuild, LegacyProtocolThreadTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<EZarvoLegacyForm>& info) { return Name(info.param); });
} // namespace
