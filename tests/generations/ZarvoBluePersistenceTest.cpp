// The blue persistence engine's data-set keywords: the engine's, driver's and gating's keywords as the
// core writes them, with the compensation matrix in the blue form and nothing the blue layout writes itself.
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoGate.h"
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
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
// An engine that counts its reads of a data set's keywords.
struct CountingEngine : Engine
{
    int begins = 0;
    int ends = 0;
    int BeginReadFCS(CZarvoFCSFile* file) override
    {
        ++begins;
        return CZarvoAssayEngine::BeginReadFCS(file);
    }
    int EndReadFCS(CZarvoFCSFile* file) override
    {
        ++ends;
        return CZarvoAssayEngine::EndReadFCS(file);
    }
};

// Two parameters, FS-P and TIME, and the histogram marker M1 from 1.5 to 20 on FS-P.
CZarvoHistogramMarker* AddMarker(CZarvoAssayEngine& engine)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    EXPECT_EQ(repository->Create(2, false), 0);
    repository->SetParameterName(0, QStringLiteral("FSCMax"), QStringLiteral("FS-P"), true, false);
    repository->SetParameterName(1, QStringLiteral("TimeMax"), QStringLiteral("TIME"), true, false);
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    auto* marker = new CZarvoHistogramMarker;
    marker->SetEngine(gating);
    marker->SetName(QStringLiteral("M1"));
    EXPECT_EQ(marker->SetParamByName(QStringLiteral("FS-P")), 0);
    marker->SetLowerBound(1.5f);
    marker->SetUpperBound(20.0f);
    EXPECT_EQ(gating->AddRegion(marker), 0);
    return marker;
}

// Reading a data set back gives the engine its keywords (its begin and end of the read), the driver its
// settings, the histogram markers their bounds and the gates their states, with the events or without; the
// session handle tells its data sets and their keywords.
TEST(BluePersistence, ReadingADataSetRestoresItsSettingsRegionsAndGates)
{
    for (const bool events : {true, false})
    {
        SCOPED_TRACE(events);
        QTemporaryDir folder;
        CTestInstrumentDriver driver(5, 20000, 13);
        CountingEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        CZarvoHistogramMarker* marker = AddMarker(engine);
        const int index = gating->GetRegionIndex(marker);
        const QString r = QStringLiteral("R%1").arg(index);
        ASSERT_EQ(gating->CreateGate(QStringLiteral("Inside M1"), r), 0);
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(gating->FindGate(QStringLiteral("Inside M1"), gate), 0);
        ASSERT_NE(gate, nullptr);
        gate->SetState(false);
        const int pmt = driver.PMTParamMap().isEmpty() ? 0 : driver.PMTParamMap().firstKey();
        ASSERT_EQ(driver.Run().SetPMHighVoltage(pmt, 612), 0);

        const QString path = folder.filePath(QStringLiteral("read.fcs"));
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
        ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
        // The session the host holds answers from the data sets written.
        EXPECT_EQ(session->GetNumDatasets(), 1);
        QString value;
        EXPECT_EQ(session->GetKeywordValue(0, QStringLiteral("$PAR"), value), 0);
        EXPECT_EQ(value, QStringLiteral("2"));
        EXPECT_EQ(session->GetKeywordValue(1, QStringLiteral("$PAR"), value), 1);
        EXPECT_EQ(session->GetParentFileName(value), 0);
        EXPECT_EQ(value, path);

        // Everything moved after the write.
        marker->SetLowerBound(100.0f);
        marker->SetUpperBound(200.0f);
        gate->SetState(true);
        ASSERT_EQ(driver.Run().SetPMHighVoltage(pmt, 300), 0);
        const int read = events ? files->ReadFCSDataset(session, 0, true) : files->ReadFCSDatasetNoEvents(session, 0);
        ASSERT_EQ(read, 0);
        EXPECT_EQ(engine.begins, 1);
        EXPECT_EQ(engine.ends, 1);
        CZarvoRegion* region = nullptr;
        // The read makes the gating engine's regions anew.
        ASSERT_EQ(gating->GetRegionAt(index, region), 0);
        auto* restored = dynamic_cast<CZarvoHistogramMarker*>(region);
        ASSERT_NE(restored, nullptr);
        EXPECT_FLOAT_EQ(restored->GetLowerBound(), 1.5f);
        EXPECT_FLOAT_EQ(restored->GetUpperBound(), 20.0f);
        ASSERT_EQ(gating->FindGate(QStringLiteral("Inside M1"), gate), 0);
        ASSERT_NE(gate, nullptr);
        EXPECT_FALSE(gate->IsActive());
        if (!driver.PMTParamMap().isEmpty())
        {
            int voltage = 0;
            driver.Run().GetPMHighVoltage(pmt, voltage);
            EXPECT_EQ(voltage, 612);
        }
        EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
        engine.Shutdown();
    }
}

// A data file opened for analysis whose data set was rewritten with moved regions (and read back as
// rewritten while it is open): closed without a name
// (the operator declined to save) it stays byte for byte as it was; closed under its own name or another
// one, that file holds the moved region and the event log, and another name leaves the opened file as it was.
TEST(BluePersistence, AnAnalysedFileIsWrittenOnlyUnderTheNameItIsSavedUnder)
{
    for (const char* name : {"", "=", "saved.fcs"})
    {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        CTestInstrumentDriver driver(5, 20000, 13);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        CZarvoHistogramMarker* marker = AddMarker(engine);
        const int index = gating->GetRegionIndex(marker);
        const QByteArray def = "ZRV$R" + QByteArray::number(index + 1) + "DEF/";

        const QString path = folder.filePath(QStringLiteral("run.fcs"));
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoAppend, session, false, false), 0);
        ASSERT_EQ(files->AppendFCSDataset(session, true), 0);
        ASSERT_EQ(files->CloseFCSSession(session, nullptr), 0);
        const QByteArray acquired = ReadAll(path);
        ASSERT_TRUE(acquired.contains(def + "1.50000,20.00000/"));

        ASSERT_EQ(files->OpenFCSSession(path.toUtf8().constData(), ZarvoUpdate, session, false, true), 0);
        ASSERT_EQ(files->ReadFCSDataset(session, 0, true), 0);
        // Rewritten twice, the data set reads back as last written each time.
        for (const float upper : {300.0f, 200.0f})
        {
            CZarvoRegion* region = nullptr;
            ASSERT_EQ(gating->GetRegionAt(index, region), 0);
            auto* read = dynamic_cast<CZarvoHistogramMarker*>(region);
            ASSERT_NE(read, nullptr);
            read->SetLowerBound(100.0f);
            read->SetUpperBound(upper);
            ASSERT_EQ(files->UpdateFCSDataset(session, 0), 0);
            read->SetUpperBound(1.0f);
            ASSERT_EQ(files->ReadFCSDataset(session, 0, true), 0);
            ASSERT_EQ(gating->GetRegionAt(index, region), 0);
            read = dynamic_cast<CZarvoHistogramMarker*>(region);
            ASSERT_NE(read, nullptr);
            EXPECT_FLOAT_EQ(read->GetUpperBound(), upper);
        }
        const QString target = QByteArray(name) == "=" ? path
                               : *name               ? folder.filePath(QString::fromLatin1(name))
                                                     : QString();
        const QByteArray targetName = target.toUtf8();
        ASSERT_EQ(files->CloseFCSSession(session, target.isEmpty() ? nullptr : targetName.constData()), 0);
        EXPECT_EQ(session, nullptr);

        if (target != path)
        {
            EXPECT_EQ(ReadAll(path), acquired);
        }
        if (!target.isEmpty())
        {
            const QByteArray saved = ReadAll(target);
            EXPECT_TRUE(saved.contains(def + "100.00000,200.00000/"));
            EXPECT_TRUE(saved.contains("Data File Opened: " + path.toUtf8()));
        }
        engine.Shutdown();
    }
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
