// The engine's views of the open session's data sets: overlay data sets, parameter checks, sample IDs.
#include "PersistenceTestRig.h"

using namespace persistence_test;

namespace
{
// The session holds two data sets with 100 and 200 events, and the live repository ends up with
// 30. The three counts differ, so an event count alone tells which data a repository holds.
struct DatasetRig : ::testing::Test
{
    PersistenceRig rig;
    CZarvoFCSSession* session = nullptr;

    void SetUp() override
    {
        session = rig.Open("overlay.fcs", ZarvoAppend);
        ASSERT_NE(session, nullptr);
        for (int sample = 1; sample <= 2; ++sample)
        {
            rig.engine.SetSampleCounter(sample);
            rig.FillSample(sample, 100 * sample);
            rig.LayoutForSample(sample);
            ASSERT_EQ(rig.persistence->AppendFCSDataset(session, true), 0);
        }
        rig.engine.SetActiveFCSSession(session);
        // This refills the same repository the data sets were written from and sets counter and
        // sample ID to 3, so values read from the file differ from the engine's current ones.
        rig.FillSample(3, 30); // the acquisition in course
    }
};
} // namespace

TEST_F(DatasetRig, OverlayDatasetGetsItsOwnRepositoryAndTheDefaultComesBack)
{
    CZarvoEventRepository* live = rig.engine.GetDefaultEventRepository();
    ASSERT_EQ(rig.engine.LoadOverlayDataset(1, 0), 0);
    CZarvoEventRepository* overlay = rig.engine.GetActiveEventRepository();
    ASSERT_NE(overlay, live);
    EXPECT_EQ(overlay->GetNumEvents(), 100);
    EXPECT_EQ(rig.engine.GetRegionGatingEngine()->GetEventRepository(), overlay);
    EXPECT_EQ(live->GetNumEvents(), 30); // the acquisition's events are untouched

    ASSERT_EQ(rig.engine.LoadOverlayDataset(1, 1), 0); // replaces the first overlay
    EXPECT_EQ(rig.engine.GetActiveEventRepository()->GetNumEvents(), 200);

    // A failed load does not keep the overlay shown before. The engine and the gating engine both
    // go back to the live repository, so they never disagree about the events in use.
    EXPECT_EQ(rig.engine.LoadOverlayDataset(1, 7), 1); // no such data set
    EXPECT_EQ(rig.engine.GetActiveEventRepository(), live);
    EXPECT_EQ(rig.engine.GetRegionGatingEngine()->GetEventRepository(), live);

    ASSERT_EQ(rig.engine.LoadOverlayDataset(1, 0), 0);
    EXPECT_EQ(rig.engine.SwitchToDefaultEventRepository(), 0);
    EXPECT_EQ(rig.engine.GetActiveEventRepository(), live);
}

TEST_F(DatasetRig, ParameterChecksReadTheDatasetAndLeaveTheActiveRepository)
{
    CZarvoEventRepository* live = rig.engine.GetActiveEventRepository();
    EXPECT_TRUE(rig.engine.DotplotParametersSupported(0, "FS-P", "SS-P"));
    EXPECT_FALSE(rig.engine.DotplotParametersSupported(0, "FS-P", "NOPE"));
    EXPECT_TRUE(rig.engine.HistogramParameterSupported(1, "FL1-P"));
    EXPECT_FALSE(rig.engine.HistogramParameterSupported(5, "FL1-P"));
    // The checks must neither switch repositories nor load a data set into the live one, so both
    // the pointer and its event count are compared.
    EXPECT_EQ(rig.engine.GetActiveEventRepository(), live);
    EXPECT_EQ(live->GetNumEvents(), 30);
}

TEST_F(DatasetRig, SampleIdOfADataset)
{
    QString id;
    // Data sets count from 0, so 2 is one past the end and gives 3. A missing active session gives
    // 1, and success gives 0.
    EXPECT_EQ(rig.engine.GetSampleIDForDataset(2, id), 3);
    rig.engine.SetActiveFCSSession(nullptr);
    EXPECT_EQ(rig.engine.GetSampleIDForDataset(0, id), 1);
    EXPECT_FALSE(rig.engine.HistogramParameterSupported(0, "FL1-P"));
    rig.engine.SetActiveFCSSession(session);
    ASSERT_EQ(rig.engine.GetSampleIDForDataset(1, id), 0);
    EXPECT_EQ(id, "Sample 2"); // what the test engine writes as ZRV$SAMPLEID
}
