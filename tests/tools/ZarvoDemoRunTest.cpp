// The demo worklist when the disk fills: every append's result is checked, a failed one says why, and the
// samples that never reach the session are listed with their reason.
#include "demo/CZarvoDemoAssay.h"
#include "demo/CZarvoDemoDisk.h"
#include "demo/CZarvoDemoRun.h"
#include "files/CZarvoFile.h"
#include "support/ZarvoDemoFixture.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
class DemoDiskTest : public ZarvoDemoFixture
{
protected:
    void SetUp() override
    {
        prepare(2000, 400.0);
        options.positions = {{1, 1, "first", 1}, {1, 2, "second", 2}, {1, 3, "third", 1}};
    }
    void TearDown() override
    {
        CZarvoFile::SetFaultHook(nullptr);
        ZarvoDemoFixture::TearDown();
    }

    static QStringList Describe(const std::vector<ZarvoDemoLoss>& losses)
    {
        QStringList lines;
        for (const ZarvoDemoLoss& loss : losses)
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(loss.position, loss.sampleID, loss.acquired ? "acquired" : "not-acquired",
                              loss.reason);
        return lines;
    }
};
} // namespace

// The volume still reports room, but the second append finds the disk full (another program filled it):
// that sample is acquired and not saved, the run ends after it, and the rest are never acquired.
TEST_F(DemoDiskTest, AFailedAppendSaysDiskFullAndEndsTheRun)
{
    CZarvoDemoRun run(options);
    CZarvoFile::SetFaultHook(
        [&run](ZarvoFileStep step, const QString&, qint64 bytes) -> qint64
        { return step == ZarvoFileStep::Write && run.Samples().size() >= 1 ? 0 : bytes; });
    ASSERT_EQ(run.Setup(), QString());
    ASSERT_TRUE(run.Run(30 * 60 * 1000));
    ASSERT_EQ(run.Samples().size(), 2u);
    EXPECT_EQ(run.Samples()[0].appendResult, 0);
    EXPECT_TRUE(run.Samples()[0].notSaved.isEmpty());
    EXPECT_NE(run.Samples()[1].appendResult, 0);
    EXPECT_EQ(run.Samples()[1].notSaved, "disk full");
    EXPECT_EQ(run.Ends(), QStringList({"Worklist Stopped"}));
    EXPECT_EQ(run.StopReason(), "disk full");
    EXPECT_EQ(Describe(run.Losses()),
              QStringList({"A02 second-Rep 001 acquired disk full",
                           "A02 second-Rep 002 not-acquired disk full", "A03 third not-acquired disk full"}));
    EXPECT_TRUE(run.Lines().contains("Sample A01 'first': " + QString::number(run.Samples()[0].events) +
                                     " events saved"));
    EXPECT_TRUE(
        run.Lines().contains("Sample A02 'second-Rep 001': " + QString::number(run.Samples()[1].events) +
                             " events NOT SAVED: disk full"));
}

// A disk that fills as the session grows: once less than the sequencer's minimum is left, the run stops
// before the next sample, and every sample not run is reported lost to a full disk.
TEST_F(DemoDiskTest, TheSequencersDiskStopListsEverySampleNotRun)
{
    CZarvoDemoDisk disk((qint64(10) << 20) + 1024);
    CZarvoDemoRun run(options);
    ASSERT_EQ(run.Setup(), QString());
    ASSERT_TRUE(run.Run(30 * 60 * 1000));
    ASSERT_EQ(run.Samples().size(), 1u);
    EXPECT_TRUE(run.Samples()[0].notSaved.isEmpty());
    EXPECT_LT(disk.FreeBytes(), qint64(10) << 20);
    EXPECT_EQ(run.Ends(), QStringList({"Worklist Stopped"}));
    EXPECT_EQ(run.WorklistAbortCalls(), 1);
    EXPECT_EQ(Describe(run.Losses()),
              QStringList({"A02 second-Rep 001 not-acquired disk full",
                           "A02 second-Rep 002 not-acquired disk full", "A03 third not-acquired disk full"}));
    EXPECT_TRUE(run.Lines().filter("Worklist Complete").isEmpty());
}

// A complete run loses nothing.
TEST_F(DemoDiskTest, ACompleteRunLosesNothing)
{
    CZarvoDemoRun run(options);
    ASSERT_EQ(run.Setup(), QString());
    ASSERT_TRUE(run.Run(30 * 60 * 1000));
    EXPECT_EQ(run.Ends(), QStringList({"Worklist Complete"}));
    EXPECT_EQ(run.Samples().size(), 4u);
    EXPECT_TRUE(run.Losses().empty());
    EXPECT_EQ(run.StopReason(), QString());
}
