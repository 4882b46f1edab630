// Mutated data sets fed to the 2011 readers and the protein-expression conversion: keyword values
// replaced by hostile texts and bytes flipped, from a seeded generator so that a failure repeats. Nothing
// may crash or hang, and run with -DZARVO_SANITIZE=ON nothing may touch memory it does not own.
#include "CZarvoSallowmarAssayEngine.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFile.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "Generation2011TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

extern "C" void ShutdownZarvoAssayEngine(ZarvoHandle engine);

TEST(Fuzz2011, MutatedDataSetsNeitherCrashNorHang)
{
    QTemporaryDir dir;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZARVO_OLD_FILES_SCRIPT), QStringLiteral("write"), dir.path()});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0);

    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    ASSERT_TRUE(InitZarvo13());
    CTestInstrumentDriver device(8, 40000, 16);
    CTestInstrumentDriver* instrument = &device;
    const ZarvoHandle driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(instrument),
                                                                    CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    auto owned = std::make_unique<CZarvoSallowmarAssayEngine>();
    CZarvoSallowmarAssayEngine* engine = owned.get();
    const ZarvoHandle handle = ZarvoExports::AdoptEngine(std::move(owned), driver, &status);
    ASSERT_EQ(status, 0);

    // A data set of this engine's own, with every keyword the 2011 readers take.
    OwnDataSet(*engine, dir.filePath("own.fcs"));
    std::vector<QByteArray> seeds;
    for (const char* name : {"own.fcs", "four.fcs", "plus20.fcs", "broken.fcs"})
    {
        QFile in(dir.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        seeds.push_back(in.readAll());
    }

    FuzzReaders(*engine, *instrument, handle, seeds, 240, 2011, dir.filePath("mutated.fcs"));
    ShutdownZarvoAssayEngine(handle);
    ZarvoExports::ResetHandles();
}
