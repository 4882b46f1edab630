// The live run over the simulated instrument playing a generated recording through the demo assay: the
// run follows the repository while the worklist acquires and after it ends.
#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"

#include "demo/CZarvoDemoAssay.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "events/CZarvoEventRepository.h"
#include "support/ZarvoDemoFixture.h"


#include <gtest/gtest.h>


namespace
{
class AcqRunItemDemo : public ZarvoDemoFixture
{
protected:
    void SetUp() override
    {
        prepare(3000, 600.0);
        options.positions = {{1, 1, "live", 1}};
    }
};
} // namespace

TEST_F(AcqRunItemDemo, FollowsTheRepositoryWhileTheRecordingPlaysAndAfterwards)
{
    TAcqManager manager;
    std::unique_ptr<TAcqRunItem> live;
    int mismatches = 0;
    int growingSteps = 0;
    int lastCount = 0;
    options.onStep = [&](CZarvoDemoRun& run)
    {
        if (!live)
            return;
        live->refresh();
        const int stored = run.Engine()->GetActiveEventRepository()->GetNumEvents();
        if (live->eventCount() != stored)
            ++mismatches;
        if (live->eventCount() > lastCount)
            ++growingSteps;
        lastCount = live->eventCount();
    };
    CZarvoDemoRun run(options);
    ASSERT_EQ(run.Setup(), QString());
    manager.setEngine(run.Engine());
    manager.setInstrumentDriver(run.Instrument());
    live = std::make_unique<TAcqRunItem>(&manager);
    ASSERT_TRUE(run.Run(10 * 60 * 1000));
    ASSERT_EQ(run.Samples().size(), 1u);

    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(growingSteps, 5) << "the events arrive over many steps, not at once";
    live->refresh();
    CZarvoEventRepository* repository = run.Engine()->GetActiveEventRepository();
    EXPECT_EQ(live->eventCount(), repository->GetNumEvents());
    EXPECT_GT(live->eventCount(), 0);

}
