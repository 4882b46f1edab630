// The live run over the simulated instrument playing a generated recording through the demo assay: the
// run follows the repository while the worklist acquires and after it ends.
#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"

#include "base/ZarvoLibrary.h"
#include "demo/CZarvoDemoAssay.h"
#include "demo/CZarvoDemoRun.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "events/CZarvoEventRepository.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace
{
class AcqRunItemDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(QDir(root.path()).mkpath("Samples"));
        CZarvoLibraryContext::Instance().Reset();
        ZarvoRawGenerator::Options generate;
        generate.pulses = 3000;
        generate.eventRate = 600.0;
        QString error;
        const QString recording = root.path() + "/Samples/cells.RAW";
        ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(generate, recording, QString(), nullptr, &error))
            << error.toStdString();
        options.recording = recording;
        options.sessionFile = root.path() + "/run.fcs";
        options.acquireMs = 1000;
        options.positions = {{1, 1, "live", 1}};
    }
    void TearDown() override
    {
        ZarvoSystem::ResetServices();
        CZarvoLibraryContext::Instance().Reset();
        qunsetenv("ZARVO_ROOT");
    }

    QTemporaryDir root;
    CZarvoDemoRun::Options options;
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
