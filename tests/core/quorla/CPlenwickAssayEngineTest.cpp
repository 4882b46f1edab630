// The main program's engine over the stand-in instrument: its protocols by name, the sampling protocol's
// end, its log line, the host's keywords, laser use, the skip flag and the RAW file selection switch.
#include "PlenwickEngineRig.h"

#include "CPlenwickSamplingProtocol.h"

#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"

#include <QFile>
#include <QTemporaryDir>

TEST_F(PlenwickEngineTest, TheManagersProtocolsAreFoundByNameAndOnlyMaybeCleanHasItsFlag)
{
    const struct
    {
        const char* name;
        bool maybeClean;
    } cases[] = {{"Adjust Settings Protocol", false}, {"Sampling Protocol", false},
                 {"Quick Clean Protocol", false},     {"Back Flush Protocol", false},
                 {"MaybeClean Protocol", true},       {"Zarvo Sequencer", false}};
    for (const auto& c : cases)
    {
        CZarvoProtocol* protocol = Find(c.name);
        ASSERT_NE(protocol, nullptr) << c.name;
        EXPECT_EQ(protocol->GetProtocolName(), QString(c.name));
        // Both clean protocols share this class and differ in the flag, so finding the right type
        // by name is not enough. For the other types the table must say false, otherwise a row
        // marked true would pass when the cast fails.
        if (auto* clean = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(protocol))
            EXPECT_EQ(clean->IsMaybeClean(), c.maybeClean) << c.name;
        else
            EXPECT_FALSE(c.maybeClean) << c.name;
    }
    // A name the manager does not hold gives null rather than some default protocol.
    EXPECT_EQ(Find("Zarvo Cleaner"), nullptr);
}

// The acquiring step ends on the tick after the host switches event detection off, or at the time to
// acquire; either way the protocol completes and logs its sample.
TEST_F(PlenwickEngineTest, SamplingAcquiresUntilDetectionIsSwitchedOffOrItsTimeIsOver)
{
    const struct
    {
        const char* name;
        bool hostStops;
        qint64 expectedMs; // how long the acquiring step lasts
    } cases[] = {{"host switches detection off", true, 700}, {"time to acquire over", false, 2000}};
    // Both passes use the same engine, so each gets its own sample number, 3 and then 4; the start
    // line searched for below is then unique to its pass.
    int sample = 3;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* sampling = dynamic_cast<CPlenwickSamplingProtocol*>(Find("Sampling Protocol"));
        ASSERT_NE(sampling, nullptr);
        // Sets the longest time for acquiring to 2000 ms. The second case runs this out, while in
        // the first the host steps in at 700 ms, well before it.
        sampling->ChangeMaxTimeToAcquire(2000);
        EXPECT_EQ(sampling->GetMaxTimeToAcquire(), 2000);
        engine.SetSampleCounter(sample);
        QStringList ends;
        // The lambda writes to the list of this pass, so the connection is cut at the end of the
        // pass, before that list is gone.
        const auto connection = QObject::connect(sampling, &CZarvoProtocol::EndOfProtocol,
                                                 [&](const QString& name, const QString&) { ends << name; });
        ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(sampling, 0), 0);
        ASSERT_TRUE(TickUntil([&] { return Step(sampling).startsWith("Acquiring"); }));
        const qint64 start = clock.MonotonicMs();
        // One more tick after the step has been reached, and only then is detection expected to be
        // on.
        Tick();
        EXPECT_TRUE(instrument.Run().IsEventDetectionOn());
        ASSERT_TRUE(TickUntil(
            [&]
            {
                // The condition also plays the host: once 700 ms have passed it switches detection
                // off, and the step is expected to end on a following tick. Repeated calls until
                // then do no harm, as detection is simply switched off again.
                if (c.hostStops && clock.MonotonicMs() - start >= c.expectedMs)
                    instrument.Run().DisableEventDetection();
                return !Step(sampling).startsWith("Acquiring");
            }));
        // Time moves in ticks, so the step's length is compared with a margin of 100 ms instead of
        // exactly.
        EXPECT_NEAR(double(clock.MonotonicMs() - start), double(c.expectedMs), 100.0);
        // Leaving the acquiring step is not the end of the protocol; its remaining steps must run
        // before the end signal, the detection state and the log can be judged.
        ASSERT_TRUE(TickUntil([&] { return sampling->GetStatus() == CZarvoProtocol::ProtocolIdle; }));
        EXPECT_EQ(ends, QStringList({"Sampling Protocol"}));
        EXPECT_FALSE(instrument.Run().IsEventDetectionOn());
        QObject::disconnect(connection);

        QString log;
        engine.GetAllLogEntries(15, log);
        const QString started =
            QStringLiteral("STATUS : Sampling Protocol Started for Sample # %1 ").arg(sample);
        ASSERT_TRUE(log.contains(started)) << log.toStdString();
        // The search begins at this sample's start line, so that the completion logged by the
        // first pass cannot stand in for that of the second.
        EXPECT_GT(log.indexOf("STATUS : Sampling Protocol Completed", log.indexOf(started)), 0);
        // The host's case has to come first: the log is not cleared between passes, and a timeout
        // warning from an earlier one would still be found here.
        EXPECT_EQ(log.contains("The run timed out before enough events were acquired."), !c.hostStops);
        ++sample;
    }
}

TEST_F(PlenwickEngineTest, HostKeywordsGoIntoTheNextDataSetOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CZarvoPersistenceEngine* persistence = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(persistence->OpenFCSSession(qPrintable(folder.filePath("session.fcs")), ZarvoCreate, session,
                                          false, false),
              0);
    // ZRV$TERMCOUNT is given twice and the later value must win, so the first data set holds 1000
    // and not 500.
    engine.AddKeyPairToFCSDataset("ZRV$COUNTGATE", "R1");
    engine.AddKeyPairToFCSDataset("ZRV$TERMCOUNT", "500");
    engine.AddKeyPairToFCSDataset("ZRV$TERMCOUNT", "1000");
    ASSERT_EQ(persistence->AppendFCSDataset(session, true), 0);
    // Appended without setting the keywords again, which shows that writing a data set uses them
    // up.
    ASSERT_EQ(persistence->AppendFCSDataset(session, true), 0);
    ASSERT_EQ(session->GetNumDatasets(), 2);

    const struct
    {
        int dataset;
        const char* keyword;
        const char* value; // null: absent
    } cases[] = {{0, "ZRV$COUNTGATE", "R1"},
                 {0, "ZRV$TERMCOUNT", "1000"},
                 {1, "ZRV$COUNTGATE", nullptr},
                 {1, "ZRV$TERMCOUNT", nullptr}};
    for (const auto& c : cases)
    {
        QString value;
        const bool found = session->GetKeywordValue(c.dataset, c.keyword, value) == 0;
        EXPECT_EQ(found, c.value != nullptr) << c.dataset << " " << c.keyword;
        // The text is new for each row, so for an absent keyword it must still be empty: a failed
        // lookup may not leave anything in it.
        EXPECT_EQ(value, QString(c.value ? c.value : "")) << c.keyword;
    }
    persistence->CloseFCSSessionWithoutChanges(session);
}

// Files of this assay are told from others', and five-decade files from those this instrument can take.
TEST_F(PlenwickEngineTest, CompatibilityNamesFilesOfOtherAssaysAndFiveDecadeFilesOnAnOlderBoard)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The expected codes are 1 for a file that fits, 0 for one from another assay and 3 for five
    // decades on a board below version 5. The first row passes with board version 0, so the
    // version counts only for files with the wide scale of 100000.
    const struct
    {
        const char* name;
        bool ownAssay;
        int linearScale;
        int boardVersion;
        int expected;
    } cases[] = {{"this assay", true, 4096, 0, 1},
                 {"another assay", false, 4096, 0, 0},
                 {"five decades on an older board", true, 100000, 4, 3},
                 {"five decades on a five-decade board", true, 100000, 5, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".fcs");
        CTestInstrumentDriver otherInstrument;
        // Declared after its driver and therefore destroyed before it.
        CTestAssayEngine other;
        ASSERT_EQ(other.Initialize(&otherInstrument), 0);
        // The cast gives both branches the base type, so the reference binds to one of the two
        // engines themselves and the code below is the same for either.
        CZarvoAssayEngine& writer = c.ownAssay ? static_cast<CZarvoAssayEngine&>(engine) : other;
        // Must be set before the data set is appended, since the scale is meant to end up in the
        // file. Every row sets it again, as the fixture's engine keeps the value from the row
        // before.
        writer.GetActiveEventRepository()->SetLinearScale(c.linearScale);
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(writer.GetPersistenceEngine()->OpenFCSSession(qPrintable(path), ZarvoAppend, session, false,
                                                                false),
                  0);
        ASSERT_EQ(writer.GetPersistenceEngine()->AppendFCSDataset(session, true), 0);
        // The file has to be closed before it is examined by its path below.
        ASSERT_EQ(writer.GetPersistenceEngine()->CloseFCSSession(session, nullptr), 0);
        other.Shutdown();

        // The board version belongs to the instrument that wants to take the file, not to the one
        // that wrote it, so it is set on the fixture's instrument after the writing.
        instrument.Run().SetAnalogPLDMajorVersion(c.boardVersion);
        EXPECT_EQ(
            engine.GetPersistenceEngine()->DetermineFCSAssayCompatibility(qPrintable(path), true, false),
            c.expected);
    }
}

// The host's statistics texts become columns of the next result row, with their titles.
TEST_F(PlenwickEngineTest, TheHostsStatisticsGoIntoTheNextResultRow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("results.csv");
    CZarvoPersistenceEngine* persistence = engine.GetPersistenceEngine();
    CZarvoCSVFile* csv = nullptr;
    ASSERT_EQ(persistence->OpenCSVFile(qPrintable(path), ZarvoCreate, csv), 0);
    engine.SetCSVStatDetails(" R1 Count, R1 X Mean,", " 812, 1534.25,");
    ASSERT_EQ(persistence->AppendCSVDataset(csv), 0);
    // The same titles with new values: the second row must take the new values without a second
    // title line.
    engine.SetCSVStatDetails(" R1 Count, R1 X Mean,", " 9, 20.5,");
    ASSERT_EQ(persistence->AppendCSVDataset(csv), 0);
    // Closing comes before reading the file back, so that both rows have reached it.
    ASSERT_EQ(persistence->CloseCSVFile(csv), 0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int titles = 0;
    QList<QByteArray> rows;
    for (const QByteArray& line : lines)
    {
        // Adds 1 for each line that holds the titles, as the bool counts as 0 or 1.
        titles += line.contains(" R1 Count, R1 X Mean,");
        if (line.contains(" 812, 1534.25,") || line.contains(" 9, 20.5,"))
            rows << line;
    }
    // Exactly one title line and two rows: a repeated heading, a lost row or values carried over
    // into a further row would change these counts.
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(rows.size(), 2);
}

TEST_F(PlenwickEngineTest, LaserUseAndTheSkipFlagAreKeptAsTheHostSetThem)
{
    // The starting state is blue in use and the other two not. All three are then reversed, so a
    // setter that wrote to the wrong laser would show.
    EXPECT_TRUE(engine.IsBlueLaserInUse());
    EXPECT_FALSE(engine.IsRedLaserInUse());
    EXPECT_FALSE(engine.IsVioletLaserInUse());
    engine.SetBlueLaserInUse(false);
    engine.SetRedLaserInUse(true);
    engine.SetVioletLaserInUse(true);
    EXPECT_FALSE(engine.IsBlueLaserInUse());
    EXPECT_TRUE(engine.IsRedLaserInUse());
    EXPECT_TRUE(engine.IsVioletLaserInUse());

    EXPECT_FALSE(engine.SkipsAdjustSettings());
    engine.SetSkipAdjustSettings(true);
    EXPECT_TRUE(engine.SkipsAdjustSettings());
}

// The library-wide switch holds for offline drivers until a driver makes its own choice.
TEST_F(PlenwickEngineTest, RawFileSelectionFollowsTheLibrarySwitchUnlessTheDriverChose)
{
    // Created before the switch is changed, yet it follows both changes below: the driver looks
    // the setting up when asked and does not keep a copy from its construction.
    CZarvoRunDriverDetached detached;
    EXPECT_TRUE(detached.IsRAWDataFileSelectionEnabled());
    // The function returns the state just set, not the one before: false here although selection
    // was on. A caller that wants to restore the old state cannot get it from this result.
    EXPECT_FALSE(EnableRAWDataFileSelection(false));
    EXPECT_FALSE(detached.IsRAWDataFileSelectionEnabled());
    // With selection off the call returns 5, and it does so whether the library switch or the
    // driver's own choice turned it off.
    EXPECT_EQ(detached.SelectRAWPlaybackFile(), 5);
    // Besides being checked, this puts the library-wide switch back to its starting state, which
    // later tests would otherwise find changed.
    EXPECT_TRUE(EnableRAWDataFileSelection(true));
    EXPECT_TRUE(detached.IsRAWDataFileSelectionEnabled());
    // The library switch is still on at this point, so the false that follows can come only from
    // the driver's own choice, which takes precedence.
    detached.EnableRAWDataFileSelection(false);
    EXPECT_FALSE(detached.IsRAWDataFileSelectionEnabled());
    EXPECT_EQ(detached.SelectRAWPlaybackFile(), 5);
}
