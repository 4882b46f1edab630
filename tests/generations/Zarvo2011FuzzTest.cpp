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

#include "GenerationTestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

extern "C" ZarvoHandle ZarvoAssayEngine_OpenFCSSession(ZarvoHandle engine, const char* path, int16_t mode, bool append,
                                                       bool settings);
extern "C" int32_t ZarvoAssayEngine_CloseFCSSession(ZarvoHandle engine, ZarvoHandle session, const char* path);
extern "C" void ShutdownZarvoAssayEngine(ZarvoHandle engine);

namespace
{
const char* const kHostile[] = {"",      "-1",         "0",   "1,",       ",",         "4294967296", "99999999999",
                                "abc",   "1e308",      "nan", "-2147483648", "12,-5",  "7,7,7,7",    "0.0000001",
                                "PM3Max", "4PARAMSOLVANEPLUS", "SOLVANEPLUS20", "1000", "249", "8"};

// The keyword values of the TEXT (between delimiters) replaced at random, or bytes flipped: lengths kept
// where the HEADER's offsets would otherwise point into nothing, else whatever comes.
QByteArray Mutate(const QByteArray& original, std::mt19937& random)
{
    QByteArray bytes = original;
    std::uniform_int_distribution<int> kind(0, 2);
    const int how = kind(random);
    if (how == 0)
    {
        std::uniform_int_distribution<qsizetype> at(58, std::max<qsizetype>(58, bytes.size() - 1));
        for (int i = 0; i < 8; ++i)
            bytes[at(random)] = static_cast<char>(random() & 0xFF);
        return bytes;
    }
    // Replace the value of one keyword of a kind the readers take.
    static const QRegularExpression keyword(
        QStringLiteral("/(\\$PAR|\\$P\\d+[SNEGVR]|\\$TIMESTEP|\\$TOT|ZRV\\$[A-Z0-9]+|\\$NEXTDATA)/([^/]*)/"));
    std::vector<std::pair<qsizetype, qsizetype>> values;
    auto it = keyword.globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext())
    {
        const auto match = it.next();
        values.emplace_back(match.capturedStart(2), match.capturedLength(2));
    }
    if (values.empty())
        return bytes;
    std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
    std::uniform_int_distribution<size_t> text(0, std::size(kHostile) - 1);
    for (int i = 0; i < (how == 1 ? 1 : 4); ++i)
    {
        const auto [from, length] = values[pick(random)];
        QByteArray value = kHostile[text(random)];
        // Same length keeps the offsets right: the readers see the value, not a broken chain.
        if (how == 1)
            value = value.leftJustified(length, ' ', true);
        bytes.replace(from, length, value);
        if (how != 1)
            break;
    }
    return bytes;
}
} // namespace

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
    const QString own = dir.filePath("own.fcs");
    {
        QFile out(own);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Target(1));
    }
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(own, ZarvoUpdate), 0);
        ASSERT_EQ(engine->BeginWriteFCS(&file), 0);
        ASSERT_EQ(engine->GetActiveEventRepository()->WriteEventParameters(&file), 0);
    }
    std::vector<QByteArray> seeds;
    for (const char* name : {"own.fcs", "four.fcs", "plus20.fcs", "broken.fcs"})
    {
        QFile in(dir.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        seeds.push_back(in.readAll());
    }

    std::mt19937 random(2011);
    const QString path = dir.filePath("mutated.fcs");
    const QByteArray name = QFile::encodeName(path);
    for (int round = 0; round < 240; ++round)
    {
        const QByteArray bytes = Mutate(seeds[static_cast<size_t>(round) % seeds.size()], random);
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        SCOPED_TRACE(round);
        {
            CZarvoFCSFile file;
            if (file.Open(path, ZarvoRead) == 0)
                for (int dataset = 0; dataset < std::min(file.GetNumDatasets(), 4); ++dataset)
                {
                    if (file.ParseDataset(dataset) != 0)
                        continue;
                    instrument->ReadSettingsFCS(&file);
                    engine->BeginReadFCS(&file);
                    CZarvoEventRepository2011 repository(false);
                    repository.ReadEventsFCS(&file);
                }
        }
        // Through the exports: compatibility, conversion, and the discarded or saved session.
        const ZarvoHandle session = ZarvoAssayEngine_OpenFCSSession(handle, name.constData(), ZarvoUpdate, false, false);
        if (session > 0)
            ZarvoAssayEngine_CloseFCSSession(handle, session, nullptr);
    }
    ShutdownZarvoAssayEngine(handle);
    ZarvoExports::ResetHandles();
}
