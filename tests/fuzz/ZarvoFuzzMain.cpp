#include "ZarvoFuzz.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Held for the whole run and never destroyed: libFuzzer leaves through exit(), after Qt's own statics.
QApplication* gApplication = nullptr;
std::unique_ptr<QTemporaryDir> gScratch;
} // namespace

namespace ZarvoFuzz
{
QString InputFile(const uint8_t* data, size_t size, const QString& suffix)
{
    const QString path = gScratch->filePath(QStringLiteral("input") + suffix);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
    {
        std::fprintf(stderr, "cannot write the input file %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QString OutputFolder()
{
    QDir folder(gScratch->filePath(QStringLiteral("output")));
    folder.removeRecursively();
    QDir(gScratch->path()).mkpath(QStringLiteral("output"));
    return folder.path();
}

void WriteSeed(const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(qEnvironmentVariable("ZARVO_FUZZ_SEEDS")).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    {
        std::fprintf(stderr, "cannot write the seed %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}
} // namespace ZarvoFuzz

// The readers live in a Qt program: an application object (off screen), and a scratch folder of the
// program's own, so that fuzz programs running side by side never share an input file. With
// ZARVO_FUZZ_SEEDS set, the program writes its seeds there and ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gApplication = new QApplication(*argc, *argv);
    gScratch = std::make_unique<QTemporaryDir>();
    if (!gScratch->isValid())
    {
        std::fprintf(stderr, "no scratch folder\n");
        std::exit(1);
    }
    if (!qEnvironmentVariableIsEmpty("ZARVO_FUZZ_SEEDS"))
    {
        QDir().mkpath(qEnvironmentVariable("ZARVO_FUZZ_SEEDS"));
        ZarvoFuzzSeeds();
        gScratch.reset();
        std::_Exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarvoFuzzOne(data, size);
    return 0;
}
