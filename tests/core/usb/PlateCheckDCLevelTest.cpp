// The check engine on the plate drivers over the simulated USB instrument: the SSC DC level the run driver
// reads from the monitor input becomes the replicate's level in the check's history.
#include "PlateTestRig.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/CZarvoCheckAssayEngineTables.h"

#include <QTemporaryDir>

namespace
{
class PlateCheckTest : public PlateTest
{
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (check)
            check->Shutdown();
        check.reset();
        PlateTest::TearDown();
        qunsetenv("ZARVO_ROOT");
    }

    QTemporaryDir root;
    std::unique_ptr<CZarvoCheckAssayEngine> check;
};
} // namespace

TEST_F(PlateCheckTest, RecordedSSCLevelIsTheReplicatesLevel)
{
    Connect();
    ASSERT_EQ(instrument->Initialize(), 0);
    check = std::make_unique<CZarvoCheckAssayEngine>();
    ASSERT_EQ(check->Initialize(instrument.get()), 0);

    const int levels[] = {0x0ABC, 0x0123, 0x0FFF};
    for (int replicate = 1; replicate <= 3; ++replicate)
    {
        device->SetMonitorValue(9, static_cast<quint16>(levels[replicate - 1]));
        ASSERT_TRUE(run->ReadMonitorChannel());
        check->StoreDCLevels(replicate);
    }
    // The monitor source was selected before the reading.
    EXPECT_EQ(device->Register(8), 3);
    for (int replicate = 1; replicate <= 3; ++replicate)
    {
        EXPECT_EQ(check->GetDCLevel(ZarvoCheckTables::kSSCChannel, replicate), levels[replicate - 1]);
        // The plate driver records no other channel's level.
        EXPECT_EQ(check->GetDCLevel(0, replicate), 0);
    }
}
