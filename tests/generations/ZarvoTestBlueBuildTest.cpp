// libZarvoTestBlue.so, opened as a host opens it: the simulated instrument it makes is the blue one, and
// the blue exports answer for its engine.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

namespace
{
using Handle = intptr_t;

struct Library
{
    void* handle = dlopen(ZARVO_TEST_BLUE_LIB, RTLD_NOW | RTLD_LOCAL);
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    template <typename F>
    F Get(const char* name) const
    {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
};

TEST(TestBlueBuild, TheSimulatedInstrumentAndTheEngineAnswerInTheBlueForm)
{
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto createDriver = lib.Get<Handle (*)()>("CreateZarvoInstrumentDriverDetached");
    auto channels = lib.Get<int32_t (*)(Handle, bool*)>("ZarvoInstrumentDriver_GetNumChannelsSupported");
    auto getDemo = lib.Get<int32_t (*)(Handle)>("ZarvoInstrumentDriverDetached_GetInstrumentInDemoMode");
    auto setDemo = lib.Get<void (*)(Handle, int32_t)>("ZarvoInstrumentDriverDetached_SetInstrumentInDemoMode");
    auto createEngine = lib.Get<Handle (*)(Handle)>("CreateZarvoTestAssayEngine");
    auto minSamples = lib.Get<int32_t (*)(Handle, int32_t)>("ZarvoAssayEngine_SetMinConsecutiveSamples");
    auto paramType = lib.Get<int32_t (*)(Handle, int32_t, int32_t*)>("ZarvoAssayEngine_GetParamType");
    auto shutdown = lib.Get<void (*)(Handle)>("ShutdownZarvoAssayEngine");
    auto createUEI = lib.Get<Handle (*)()>("CreateZarvoInstrumentDriverUEI");
    ASSERT_TRUE(createDriver && channels && getDemo && setDemo && createEngine && minSamples && paramType && shutdown &&
                createUEI);

    const Handle driver = createDriver();
    ASSERT_NE(driver, 0);
    EXPECT_EQ(getDemo(driver), 1);
    bool sideScatter = false;
    EXPECT_EQ(channels(driver, &sideScatter), 5);
    EXPECT_TRUE(sideScatter);
    setDemo(driver, 3);
    EXPECT_EQ(getDemo(driver), 3);

    const Handle engine = createEngine(driver);
    ASSERT_NE(engine, 0);
    for (const auto& [given, result] : {std::pair{1, 6}, std::pair{2, 0}, std::pair{5, 0}, std::pair{6, 6}})
        EXPECT_EQ(minSamples(engine, given), result) << given;
    EXPECT_EQ(minSamples(0, 3), 1);
    int32_t type = -1;
    EXPECT_EQ(paramType(engine, 0, &type), 0);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(paramType(engine, 999, &type), 3);
    shutdown(engine);

    // Like every driver factory it starts the library, which a process does once: here it already ran.
    EXPECT_EQ(createUEI(), 0);
}
} // namespace
