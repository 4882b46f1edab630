/*
 * Feeds damaged data sets to the FCS readers and holds the checks and helpers the tests share.
 * MutateDataSet damages one seed, and FuzzReaders writes the result to disk and reads it twice,
 * first through the C++ classes and then through the exported C functions. ExportedEngineRig owns
 * an engine made through those exports, and ExpectRefusedAndUnchanged uses it to compare a file
 * before and after an attempt to open it.
 */
#include "Generation2011TestFiles.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoFCSFile.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Empty, negative, fractional and non-numeric texts, lists of the wrong length, and numbers at or
// past the limits: 4294967296 is one more than an unsigned 32-bit integer holds, and -2147483648
// is the lowest signed one.
const char* const kHostile[] = {"",      "-1",         "0",   "1,",       ",",         "4294967296", "99999999999",
                                "abc",   "1e308",      "nan", "-2147483648", "12,-5",  "7,7,7,7",    "0.0000001",
                                "PM3Max", "4PARAMSOLVANEPLUS", "SOLVANEPLUS20", "1000", "249", "8",
                                "MULTIDREVAENE", "ZARVODREVANE", "-7", "2"};
} // namespace


// The keyword values of the TEXT (between delimiters) replaced at random, or bytes flipped: lengths kept
// where the HEADER's offsets would otherwise point into nothing, else whatever comes.
QByteArray MutateDataSet(const QByteArray& original, std::mt19937& random)
{
    QByteArray bytes = original;
    std::uniform_int_distribution<int> kind(0, 2);
    const int how = kind(random);
    if (how == 0)
    {
        // Starts past the 58 bytes of the FCS HEADER, so its offsets stay intact; the max keeps
        // the distribution's bounds in order for short input.
        std::uniform_int_distribution<qsizetype> at(58, std::max<qsizetype>(58, bytes.size() - 1));
        for (int i = 0; i < 8; ++i)
            bytes[at(random)] = static_cast<char>(random() & 0xFF);
        return bytes;
    }
    // Replace the value of one keyword of a kind the readers take.
    static const QRegularExpression keyword(
        QStringLiteral("/(\\$PAR|\\$P\\d+[SNEGVR]|\\$TIMESTEP|\\$TOT|ZRV\\$[A-Z0-9]+|\\$NEXTDATA)/([^/]*)/"));
    std::vector<std::pair<qsizetype, qsizetype>> values;
    // Latin-1 turns each byte into exactly one character, so match positions in the string are
    // also byte offsets into the data set.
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
        // In the length-keeping case the text is padded or cut to fit: over a four-byte value,
        // "-1" gains two spaces and "4294967296" becomes "4294". Otherwise the bytes after the
        // value shift.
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

// Declared by hand: with C linkage the linker does not compare parameter types, so this must be
// kept in step with the exported definition.
extern "C" ZarvoHandle ZarvoAssayEngine_OpenFCSSession(ZarvoHandle engine, const char* path, int16_t mode, bool append,
                                                       bool settings);
extern "C" int32_t ZarvoAssayEngine_CloseFCSSession(ZarvoHandle engine, ZarvoHandle session, const char* path);

void FuzzReaders(CZarvoAssayEngine& engine, CZarvoInstrumentDriver& instrument, ZarvoHandle handle,
                 const std::vector<QByteArray>& seeds, int rounds, unsigned seed, const QString& path)
{
    // The same seed value repeats the same mutations, so a failing round can be reproduced.
    std::mt19937 random(seed);
    const QByteArray name = QFile::encodeName(path);
    for (int round = 0; round < rounds; ++round)
    {
        // Seeds are taken in turn; the list must not be empty, or the remainder divides by zero.
        const QByteArray bytes = MutateDataSet(seeds[static_cast<size_t>(round) % seeds.size()], random);
        {
            // The block closes the file, and so flushes it, before a reader opens the path.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        SCOPED_TRACE(round);
        {
            CZarvoFCSFile file;
            // At most four data sets are read, which bounds a round's work whatever number the
            // damaged file yields.
            if (file.Open(path, ZarvoRead) == 0)
                for (int dataset = 0; dataset < std::min(file.GetNumDatasets(), 4); ++dataset)
                {
                    if (file.ParseDataset(dataset) != 0)
                        continue;
                    instrument.ReadSettingsFCS(&file);
                    engine.BeginReadFCS(&file);
                    engine.ReadAdditionalFCSRegionSettings(&file);
                    // A new repository for each data set, so no events carry over from the one
                    // before.
                    CZarvoEventRepository2011 repository(false);
                    repository.ReadEventsFCS(&file);
                }
        }
        // Through the exports: compatibility, conversion, and the discarded or saved session.
        const ZarvoHandle session = ZarvoAssayEngine_OpenFCSSession(handle, name.constData(), ZarvoUpdate, false, false);
        if (session > 0)
            ZarvoAssayEngine_CloseFCSSession(handle, session, nullptr);
    }
}

extern "C" void ShutdownZarvoAssayEngine(ZarvoHandle engine);

// The order matters: old handles are forgotten before the driver is registered, and the driver
// needs its handle before the factory can build an engine on it.
ExportedEngineRig::ExportedEngineRig(int channels, const Factory& make)
    : instrument(std::make_unique<CTestInstrumentDriver>(channels, 40000, 12))
{
    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    EXPECT_TRUE(InitZarvo13());
    driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(instrument.get()),
                                                  CZarvoHandleRegistry::Kind::Driver);
    // Starts as a failure, so a factory that never sets the status is caught too.
    int status = -1;
    engine = make(driver, &status);
    EXPECT_EQ(status, 0);
}

// The engine is shut down while its handle is still registered. The instrument, a member, is
// destroyed only after this body, so it outlives the engine.
ExportedEngineRig::~ExportedEngineRig()
{
    ShutdownZarvoAssayEngine(engine);
    ZarvoExports::ResetHandles();
}

ZarvoHandle ExportedEngineRig::Open(const QString& path) const
{
    // The temporary holding the encoded name lives until the call returns, so the pointer stays
    // valid throughout it.
    return ZarvoAssayEngine_OpenFCSSession(engine, QFile::encodeName(path).constData(), ZarvoUpdate, false, false);
}

void ExpectRefusedAndUnchanged(const ExportedEngineRig& rig, const QString& path)
{
    const QByteArray before = FileBytes(path);
    // A missing file would read as empty both times and pass the comparison below, hence this
    // check.
    ASSERT_FALSE(before.isEmpty()) << path.toStdString();
    EXPECT_LE(rig.Open(path), 0);
    EXPECT_EQ(FileBytes(path), before);
}

int RunPython(const QString& script, const QStringList& arguments, QString* output)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    python.waitForFinished(60000);
    // All standard output comes first and then all errors, not in the order they were printed.
    if (output)
        *output = QString::fromLocal8Bit(python.readAllStandardOutput() + python.readAllStandardError());
    return python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray OwnDataSet(CZarvoAssayEngine& engine, const QString& path)
{
    // The engine's keywords are written first, then the parameters of its active repository.
    return WrittenInto(path, [&engine](CZarvoFCSFile& file) {
        EXPECT_EQ(engine.BeginWriteFCS(&file), 0);
        EXPECT_EQ(engine.GetActiveEventRepository()->WriteEventParameters(&file), 0);
    });
}

void ExpectStepTablesWellFormed(const std::vector<StepTableCase>& tables)
{
    QTemporaryDir dir;
    QStringList files;
    for (const StepTableCase& table : tables)
    {
        SCOPED_TRACE(table.name);
        // Fatal, so that with a non-zero count an empty table never reaches back() below.
        ASSERT_EQ(static_cast<int>(table.steps.size()), table.count);
        EXPECT_EQ(table.steps.back().strDescription, table.last);
        for (const auto& step : table.steps)
        {
            // Compared on every step, so a missing forced step fails as well as an extra one.
            EXPECT_EQ(step.bAllowForcedNextStep, step.nStepNumber == table.skipStep) << step.nStepNumber;
            // The running file count keeps names apart when tables repeat step numbers: step 1 of
            // a second table after a three-step one becomes 3-1.xml.
            const QString path = dir.filePath(QStringLiteral("%1-%2.xml").arg(files.size()).arg(step.nStepNumber));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(step.strXML.toUtf8());
            files << path;
        }
    }
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    // Also fails when xmllint cannot be started, so a missing tool does not pass for well-formed
    // XML.
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}
