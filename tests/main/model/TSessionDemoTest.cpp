// A session file written by the demo acquisition opens into one run per sample on the demo's wells.
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "support/ZarvoDemoSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Writes a demo session into a temporary folder, opens it and compares the runs with the samples
// in order. A02 appears twice because its two replicates are separate runs on one well. The
// session is declared after the folder, so it is destroyed before the folder and its file are
// removed.
TEST(SessionDemo, TheDemoSessionOpensIntoRunsOnItsWells)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString error;
    const QString path = runDemoSession(folder.path(), error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();

    TSession session;
    ASSERT_EQ(session.openFcsFile(path), 0) << qPrintable(session.lastError());
    EXPECT_EQ(session.wellErrorCount(), 0);
    QStringList wells;
    QStringList samples;
    for (TRunItem* run : session.runItems())
    {
        wells.append(run->wellLocation().name());
        samples.append(run->sampleId());
        EXPECT_GT(run->eventCount(), 0) << qPrintable(run->sampleId());
        EXPECT_GT(run->parameterCount(), 0) << qPrintable(run->sampleId());
    }
    EXPECT_EQ(wells, (QStringList{"Tube03", "A01", "A02", "A02", "B05"}));
    EXPECT_EQ(samples,
              (QStringList{"Demo T03", "Demo A01", "Demo A02-Rep 001", "Demo A02-Rep 002", "Demo B05"}));
}
