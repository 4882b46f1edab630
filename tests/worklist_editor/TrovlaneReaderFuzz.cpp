// The reader over damaged worklist files: truncations, byte flips and large counts of generated files.
// Every read must end in the reader's error or a worklist; a crash, a hang or an allocation above the
// file's size is a fault (built with ZARVO_SANITIZE, ASan and UBSan watch the rest).
// trovlane_reader_fuzz [--seconds N | --files N] [--seed S]
#include "TEditorWorklist.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QtEndian>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>

namespace
{
// The largest single allocation asked for while a file is read.
thread_local bool gWatching = false;
thread_local size_t gLargest = 0;
} // namespace

void* operator new(size_t size)
{
    if (gWatching && size > gLargest)
        gLargest = size;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace
{
QByteArray Generate(std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    TEditorWorklist w(pick(random) % 5 == 0 ? 1 : 0);
    w.AssayCode = uint8_t(pick(random) % 18);
    w.DocVersion = std::array<int, 8>{0, 3, 4, 5, 7, 8, 9, 11}[size_t(pick(random) % 8)];
    w.Name = QString(pick(random) % 40, QChar('g'));
    w.SettingsFileName = QStringLiteral("s.zst");
    w.CleanShutdownEnabled = pick(random) % 2;
    w.CleanShutdownTube = 6;
    for (int i = 0; i < 30; ++i)
    {
        TWell* well = w.Plate->GetWell(1 + pick(random) % w.Plate->Rows, 1 + pick(random) % w.Plate->Columns);
        well->Acquire = true;
        well->SampleID = QString(pick(random) % 300, QChar(1 + pick(random) % 255));
    }
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    QBuffer* raw = buffer.get();
    TBinWriter writer(std::move(buffer));
    w.Write(writer);
    return raw->data();
}

void Damage(QByteArray& bytes, std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    switch (pick(random) % 4)
    {
    case 0:
        bytes.truncate(pick(random) % (bytes.size() + 1));
        break;
    case 1:
        for (int n = 1 + pick(random) % 8; n > 0; --n)
            bytes[pick(random) % bytes.size()] ^= char(1 << (pick(random) % 8));
        break;
    case 2:
    {
        // A large or negative count at an Integer's place.
        static const int32_t counts[] = {-1, INT32_MIN, INT32_MAX, 65536, 65537, 1 << 24, 255, 256};
        const int at = pick(random) % std::max(1, int(bytes.size()) - 4);
        qToLittleEndian<int32_t>(counts[pick(random) % 8], bytes.data() + at);
        break;
    }
    default:
        for (int n = 1 + pick(random) % 4; n > 0; --n)
            bytes[pick(random) % bytes.size()] = char(pick(random));
        break;
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 5;
    long limit = -1;
    unsigned seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (std::string(argv[i]) == "--files")
            limit = std::atol(argv[i + 1]);
        else if (std::string(argv[i]) == "--seed")
            seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    }
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long files = 0, refused = 0, read = 0;
    while (limit >= 0 ? files < limit : std::chrono::steady_clock::now() < end)
    {
        const QByteArray original = Generate(random);
        for (int k = 0; k < 50; ++k)
        {
            QByteArray bytes = original;
            Damage(bytes, random);
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            const auto started = std::chrono::steady_clock::now();
            gLargest = 0;
            gWatching = true;
            try
            {
                TBinReader reader(std::move(buffer));
                TEditorWorklist worklist(0);
                worklist.Read(reader);
                ++read;
            }
            catch (const EBinReaderError&)
            {
                ++refused;
            }
            gWatching = false;
            ++files;
            // A String holds at most its bytes as Latin-1 turned into UTF-16: twice the file, plus Qt's header.
            if (gLargest > size_t(2 * bytes.size() + 4096))
            {
                std::printf("FAULT: allocation of %zu bytes for a file of %lld (seed %u, file %ld)\n", gLargest,
                            (long long)bytes.size(), seed, files);
                return 1;
            }
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(2))
            {
                std::printf("FAULT: a read took over 2 s (seed %u, file %ld)\n", seed, files);
                return 1;
            }
        }
    }
    std::printf("%ld files: %ld read, %ld refused\n", files, read, refused);
    return 0;
}
