// The engine's own log lines, stored with the session it acquired, are the ones the analysis finds each
// data set's well by.
#include "PlenwickEngineRig.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"
#include "model/TSession.h"

#include <QTemporaryDir>

TEST_F(PlenwickEngineTest, TheStoredLogGivesEachDataSetTheWellItWasAcquiredFrom)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("plate.fcs");
    CZarvoPersistenceEngine* persistence = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(persistence->OpenFCSSession(qPrintable(path), ZarvoAppend, session, false, false), 0);
    engine.SetActiveFCSSession(session);
    const QStringList wells = {"B07", "T03", "H12"};
    int sample = 1;
    for (const QString& well : wells)
    {
        // The sequencer's loading line comes before each sample.
        engine.AddLogEntry(ZarvoLogStatus,
                           well.startsWith('T') ? "Loading Tube " + well + " " : "Loading Well " + well);
        engine.SetSampleCounter(sample++);
        ASSERT_TRUE(RunSampleStoppedByHost()) << well.toStdString();
        ASSERT_EQ(persistence->AppendFCSDataset(session, true), 0);
    }
    ASSERT_EQ(persistence->CloseFCSSession(session, nullptr), 0);

    TSession analysis;
    QList<QPair<qint64, QString>> pairs;
    EXPECT_EQ(analysis.assignRunsToWells(path, pairs), 3);
    QStringList found;
    for (const auto& pair : pairs)
        found << pair.second;
    EXPECT_EQ(found, wells);
}
