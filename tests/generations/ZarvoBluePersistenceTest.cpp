// The blue persistence engine's data-set keywords: the engine's, driver's and gating's keywords as the
// core writes them, with the compensation matrix in the blue form and nothing the blue layout writes itself.
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/blue/CZarvoPersistenceEngineBlue.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "files/CZarvoFile.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A blue build's engine writes its compensation matrix with the base keywords.
struct Engine : CTestAssayEngine
{
    int BeginWriteFCS(CZarvoFCSFile* file) override
    {
        const int result = CZarvoAssayEngine::BeginWriteFCS(file);
        WriteCompensationMatrixFCS(file);
        return result;
    }
};

TEST(BluePersistence, KeywordsCarryTheBlueCompensationFormAndLeaveTheLayoutsOwn)
{
    CTestInstrumentDriver driver(5, 20000, 13);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    auto* files = dynamic_cast<CZarvoPersistenceEngineBlue*>(engine.GetPersistenceEngine());
    ASSERT_NE(files, nullptr);
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    ASSERT_NE(detection, nullptr);
    ASSERT_EQ(detection->SetColorCorrectionMatrixElement(0, 1, 0.25f), 0);
    ASSERT_EQ(detection->SetColorCorrectionMatrixElement(2, 0, -1.5f), 0);

    // A histogram marker among the regions.
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    ASSERT_NE(gating, nullptr);
    auto* marker = new CZarvoHistogramMarker;
    marker->SetEngine(gating);
    marker->SetName(QStringLiteral("M1"));
    marker->SetColor(0x3020FF);
    marker->SetLowerBound(1.5f);
    marker->SetUpperBound(20.0f);
    ASSERT_EQ(gating->AddRegion(marker), 0);

    QByteArray keywords;
    ASSERT_EQ(files->CollectKeywords(keywords, 10), 0);
    const QByteArray r = "ZRV$R" + QByteArray::number(gating->GetRegionIndex(marker) + 1);
    EXPECT_TRUE(keywords.contains("/" + r + "S/M1/" + r + "COL/00ff00200030/" + r + "TYP/HISTMARKER/$R"))
        << keywords.constData();
    EXPECT_TRUE(keywords.contains("/" + r + "DEF/1.50000,20.00000/"));
    EXPECT_EQ(keywords.count(r + "TYP/"), 1);
    const int m = detection->GetNumChannels() - 1 == 4 ? 3 : detection->GetNumChannels() - 1;
    ASSERT_GE(m, 3);
    EXPECT_TRUE(keywords.contains("/ZRV$CompensationPM" + QByteArray::number(m) + "PM" +
                                  QByteArray::number(m - 1) + "/0.2500/"))
        << keywords.constData();
    EXPECT_TRUE(keywords.contains("ZRV$CompensationPM" + QByteArray::number(m - 2) + "PM" + QByteArray::number(m) +
                                  "/-1.5000/"));
    EXPECT_FALSE(keywords.contains("ZRV$COMPENSATIONPM"));
    // The matrix once, m x m without the diagonal.
    EXPECT_EQ(keywords.count("ZRV$CompensationPM"), m * (m - 1));
    for (const char* own : {"/$PAR/", "/$NEXTDATA/", "/$SYS/", "/$FIL/", "/$TOT/", "/$P1N/"})
        EXPECT_FALSE(("/" + keywords).contains(own)) << own;
    EXPECT_TRUE(keywords.contains("$CYT/"));
    engine.Shutdown();
}
// A user whose role has both permission bits leaves a session file rewritten at its close read-only; one
// without them leaves it writable.
TEST(BluePersistence, ACloseMakesTheFileReadOnlyWhenTheRoleSaysSo)
{
    for (const unsigned bits : {3u, 1u})
    {
        SCOPED_TRACE(bits);
        QTemporaryDir root;
        const bool hadRoot = qEnvironmentVariableIsSet("ZARVO_ROOT");
        const QByteArray previous = qgetenv("ZARVO_ROOT");
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        QDir().mkpath(ZarvoSystem::AccessRightsFolder());
        QFile marker(ZarvoSystem::AccessRightsFolder() + QStringLiteral("/Operator.txt"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        {
            QDir().mkpath(ZarvoSystem::MachineConfigFolder());
            QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/AccessRights/User"), bits);
        }

        CTestInstrumentDriver driver(5, 20000, 13);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
        const QString path = root.filePath(QStringLiteral("run.fcs"));
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
        ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
        ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
        EXPECT_EQ(session, nullptr);
        EXPECT_EQ(CZarvoFile::IsReadOnly(path), bits == 3u);
        engine.Shutdown();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (hadRoot)
            qputenv("ZARVO_ROOT", previous);
        else
            qunsetenv("ZARVO_ROOT");
    }
}
} // namespace
