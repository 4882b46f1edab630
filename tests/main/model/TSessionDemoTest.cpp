// A session file written by the demo acquisition opens into one run per sample on the demo's wells.
#include "model/TRunItem.h"
#include "model/TSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SessionDemo, TheDemoSessionOpensIntoRunsOnItsWells)
{
#ifndef ZARVO_DEMO_TOOL
    GTEST_SKIP() << "the demo tool is not built";
#else
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/demo.fcs");
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZARVO_ROOT"), folder.path()); // its recording goes to Samples there
    demo.setProcessEnvironment(environment);
    demo.start(QStringLiteral(ZARVO_DEMO_TOOL),
               {QStringLiteral("--session"), path, QStringLiteral("--speed"), QStringLiteral("200"),
                QStringLiteral("--acquire-ms"), QStringLiteral("1000")});
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().constData();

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
#endif
}
