// The worklist's and the baseline phase's rows of the exported interface: a worklist of the core's writer
// read, given to an engine and deleted under its running sequencer, and handles that name nothing.
#include "Zarvo30.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// The least engine that can run a worklist: it has no regions or gates, and its one protocol is
// the sequencer.
class CWorklistEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Worklist";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "WKL";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int PrepareProtocols() override
    {
        auto* sequencer = new ZarvoLegacy::CZarvoSequencerProtocol;
        // Listed before Create runs, so the engine already holds the sequencer while it is being
        // set up, and keeps it if Create fails.
        m_Protocols.push_back(sequencer);
        return sequencer->Create(this);
    }
};

// Each test starts with a worklist file on disk, an initialized detached driver and an engine
// handed out as a handle, all running on a manual clock.
class LegacyWorklistExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("w.zwl")).toStdString();
        // The worklist comes from a separate writer program, so the reader is tested on a file it
        // did not produce itself. The name given here is the assay name that a test reads back
        // later.
        const std::string command = std::string(ZARVO_CORE_WORKLIST_WRITER) + " " + m_path + " 5 0 Solvane run";
        ASSERT_EQ(std::system(command.c_str()), 0);
        driver = CreateZarvoInstrumentDriverDetached();
        ASSERT_NE(driver, 0);
        ZarvoInstrumentDriverTivan_Initialize(driver);
        engine = ZarvoLegacy::HandOutEngine(new CWorklistEngine, driver);
        ASSERT_NE(engine, 0);
    }
    void TearDown() override
    {
        // The engine goes before the driver it was handed out with. The clock source is put back
        // last, because it points to a member that dies with the fixture.
        ShutdownZarvoAssayEngine(engine);
        DestroyZarvoInstrumentDriverTivan(driver);
        CZarvoLibraryContext::Instance().Reset();
        ZarvoLegacy::CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }

    CZarvoManualClock m_clock;
    QTemporaryDir m_dir;
    std::string m_path;
    // Zero is the handle that names nothing. If an ASSERT in SetUp fails, the test body is skipped
    // but TearDown still runs, with whichever handles are still 0.
    ZarvoHandle driver = 0;
    ZarvoHandle engine = 0;
};
} // namespace

TEST_F(LegacyWorklistExportsTest, DeletingTheWorklistUnderARunningSequencerEndsTheRun)
{
    const ZarvoHandle worklist = ZarvoWorklist_CreateFromFile(m_path.c_str());
    ASSERT_NE(worklist, 0);
    ASSERT_EQ(ZarvoAssayEngine_SetWorklist(engine, worklist), 0);
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    ASSERT_NE(assay->GetWorklist(), nullptr);
    EXPECT_EQ(assay->GetWorklist()->GetAssayName(), "Solvane");
    ZarvoHandle sequencer = 0;
    ASSERT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Zarvo Sequencer", &sequencer), 0);
    ASSERT_EQ(ZarvoProtocolEngine_StartProtocol(engine, sequencer, 0), 0);
    // Time moves only through the manual clock, and the timers run only when Service is called, so
    // these three steps decide exactly how far the sequencer gets.
    for (int i = 0; i < 3; ++i)
    {
        m_clock.Advance(100);
        ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
    }
    EXPECT_EQ(ZarvoProtocol_GetStatus(sequencer), 1);
    // Another worklist (or none) is refused while the run goes on; the same one is fine.
    const ZarvoHandle other = ZarvoWorklist_CreateFromFile(m_path.c_str());
    // 5 is the answer for a change refused during a run, unlike the -1 for a handle that names
    // nothing.
    EXPECT_EQ(ZarvoAssayEngine_SetWorklist(engine, other), 5);
    EXPECT_EQ(ZarvoAssayEngine_SetWorklist(engine, 0), 5);
    EXPECT_EQ(ZarvoAssayEngine_SetWorklist(engine, worklist), 0);
    // Deleting a worklist that the engine does not hold must leave the run alone, as the next
    // status check shows.
    ZarvoWorklist_DeletePtr(other);
    EXPECT_EQ(ZarvoProtocol_GetStatus(sequencer), 1);
    // No Service call follows, so the deletion itself has to clear the engine's pointer, end the
    // run and take the sequencer out of service.
    ZarvoWorklist_DeletePtr(worklist);
    EXPECT_EQ(assay->GetWorklist(), nullptr);
    EXPECT_EQ(ZarvoProtocol_GetStatus(sequencer), 0);
    // IsServiced takes the object and not its handle. The sequencer is still in the engine's list,
    // ended but not removed.
    ZarvoLegacy::CZarvoProtocol* object = nullptr;
    assay->FindProtocol("Zarvo Sequencer", object);
    EXPECT_FALSE(assay->GetProtocolEngine()->IsServiced(object));
    // Gone: its handle names nothing any more.
    EXPECT_EQ(ZarvoAssayEngine_SetWorklist(engine, worklist), -1);
    // Deleting through a stale handle must simply return.
    ZarvoWorklist_DeletePtr(worklist);
}

// A failed creation gives the handle 0, while a setter given a wrong handle answers -1.
TEST_F(LegacyWorklistExportsTest, HandlesThatNameNothingAreRefused)
{
    EXPECT_EQ(ZarvoWorklist_CreateFromFile(nullptr), 0);
    EXPECT_EQ(ZarvoWorklist_CreateFromFile((m_path + ".missing").c_str()), 0);
    const ZarvoHandle worklist = ZarvoWorklist_CreateFromFile(m_path.c_str());
    ASSERT_NE(worklist, 0);
    EXPECT_EQ(ZarvoAssayEngine_SetWorklist(worklist, worklist), -1); // a worklist is no engine
    EXPECT_EQ(ZarvoAssayEngine_SetWorklist(engine, engine), -1);     // nor an engine a worklist
    // With no run going on, 0 is accepted and means no worklist; during a run the same call is
    // refused with 5.
    EXPECT_EQ(ZarvoAssayEngine_SetWorklist(engine, 0), 0);
    // A live engine handle is not enough here: this engine gets the same -1 as the handle 0.
    EXPECT_EQ(SetBaselinePhase(engine, true), -1);
    EXPECT_EQ(SetBaselinePhase(0, true), -1);
    ZarvoWorklist_DeletePtr(engine); // not a worklist: nothing happens
    EXPECT_NE(ZarvoLegacy::FindEngine(engine), nullptr);
    ZarvoWorklist_DeletePtr(worklist);
}

// The exported controls take the engine's handle, not the sequencer's. Their effect is read from
// the sequencer object itself, since the pause request and the current index do not show in the
// status.
TEST_F(LegacyWorklistExportsTest, TheSequencerControlsReachTheWorklistSequencer)
{
    const ZarvoHandle worklist = ZarvoWorklist_CreateFromFile(m_path.c_str());
    ASSERT_EQ(ZarvoAssayEngine_SetWorklist(engine, worklist), 0);
    ZarvoHandle handle = 0;
    ASSERT_EQ(ZarvoAssayEngine_FindProtocol(engine, "Zarvo Sequencer", &handle), 0);
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    ZarvoLegacy::CZarvoProtocol* found = nullptr;
    assay->FindProtocol("Zarvo Sequencer", found);
    auto* sequencer = dynamic_cast<ZarvoLegacy::CZarvoSequencerProtocol*>(found);
    ASSERT_NE(sequencer, nullptr);
    ASSERT_EQ(ZarvoProtocolEngine_StartProtocol(engine, handle, 0), 0);
    m_clock.Advance(100);
    ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
    // A pause is a request taken up at the next container: the status stays running.
    EXPECT_EQ(ZarvoAssayEngine_PauseSequencerProtocol(engine), 0);
    EXPECT_TRUE(sequencer->IsPauseRequested());
    EXPECT_EQ(ZarvoProtocol_GetStatus(handle), 1);
    // Stop and abort follow without any time passing or timers being serviced, so the checks below
    // see what the calls do by themselves: not running, no current container, and no longer
    // serviced.
    EXPECT_EQ(ZarvoAssayEngine_StopSequencerProtocol(engine), 0);
    EXPECT_EQ(ZarvoAssayEngine_AbortSequencerProtocol(engine), 0);
    EXPECT_NE(ZarvoProtocol_GetStatus(handle), 1);
    EXPECT_EQ(sequencer->GetCurrentIndex(), -1);
    EXPECT_FALSE(assay->GetProtocolEngine()->IsServiced(sequencer));
    ZarvoWorklist_DeletePtr(worklist);
}
