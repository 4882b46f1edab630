// The detached instrument's exported rows: a claim with the driver, handles checked on every call.
#include "Zarvo30.h"

#include "base/ZarvoLibrary.h"

#include <gtest/gtest.h>

namespace
{
bool g_asked = false;
bool Answer(intptr_t, char*)
{
    g_asked = true;
    return false;
}

TEST(LegacyDetachedExportsTest, ADetachedDriverComesWithTheClaimAndAnswersThroughItsHandle)
{
    CZarvoLibraryContext::Instance().Reset();
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    ASSERT_NE(driver, 0);
    EXPECT_EQ(ZarvoRunDriver_GetStatus(driver), 0); // not initialised: no status word yet
    EXPECT_FLOAT_EQ(ZarvoRunDriver_GetMotorPosition(driver), 10.0f);
    EXPECT_EQ(ZarvoRunDriver_GetMotorHalfStepStatus(driver), 1);
    for (ZarvoHandle stranger : {ZarvoHandle(0), driver + 1, ZarvoHandle(-7)})
    {
        EXPECT_EQ(ZarvoRunDriver_GetStatus(stranger), -1);
        EXPECT_EQ(ZarvoRunDriver_GetMotorPosition(stranger), -1.0f);
        EXPECT_EQ(ZarvoRunDriver_GetMotorHalfStepStatus(stranger), -1);
        ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(stranger, false);
    }
    ZarvoRunDriver_RegisterGetRAWFileNameCallback(&Answer);
    ZarvoRunDriver_RegisterGetRAWFileNameCallback(nullptr);
    EXPECT_FALSE(g_asked);
    // One driver a process: a second factory call while the first lives gets none, after it a new one.
    EXPECT_EQ(CreateZarvoInstrumentDriverDetached(), 0);
    EXPECT_EQ(CreateZarvoInstrumentDriverTivan(), 0);
    EXPECT_EQ(CreateZarvoInstrumentDriverTivan96(), 0);
    DestroyZarvoInstrumentDriverTivan(driver);
    EXPECT_EQ(ZarvoRunDriver_GetMotorHalfStepStatus(driver), -1);
    const ZarvoHandle second = CreateZarvoInstrumentDriverDetached();
    EXPECT_NE(second, 0);
    EXPECT_EQ(ZarvoRunDriver_GetMotorHalfStepStatus(second), 1);
    DestroyZarvoInstrumentDriverTivan(second);
    EXPECT_TRUE(ClaimInstrumentDriver()); // the last driver gave the claim back
    DestroyZarvoInstrumentDriverTivan(0);
    CZarvoLibraryContext::Instance().Reset();
}
} // namespace
