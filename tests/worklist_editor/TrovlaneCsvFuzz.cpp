// The CSV import over random files: exports of random worklists cut, flipped and stretched, long lines,
// open quotes, thousands of columns and binary bytes. Every import must end in a message or a worklist; a
// crash or a hang is a fault (built with ZARVO_SANITIZE, ASan and UBSan watch the rest).
// trovlane_csv_fuzz [--seconds N | --files N] [--seed S]
#include "TTrovlaneCsv.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
using Random = std::mt19937_64;

int Pick(Random& random, int lower, int upper)
{
    return std::uniform_int_distribution<int>(lower, upper)(random);
}

// A worklist of random marks, IDs and settings, as an export writes it.
QByteArray RandomExport(Random& random)
{
    static const int codes[] = {0, 15, 2, 4, 17, 5, 11, 12, 13};
    TEditorWorklist w(0);
    w.AssayCode = uint8_t(codes[Pick(random, 0, 8)]);
    w.AcquisitionOrder = uint8_t(Pick(random, 0, 1));
    w.MixerOn = Pick(random, 0, 1);
    w.MixTime = uint8_t(Pick(random, 0, 9));
    w.MixSpeed = uint8_t(Pick(random, 0, 2));
    w.Wells().PerWellMixing = w.AssayCode == 15;
    for (int n = Pick(random, 0, 30); n > 0; --n)
    {
        TWell* well = Pick(random, 0, 4) == 0 ? w.Plate->GetTube(Pick(random, 1, 10))
                                              : w.Plate->GetWell(Pick(random, 1, 8), Pick(random, 1, 12));
        well->Acquire = true;
        QString id;
        for (int c = Pick(random, 0, 12); c > 0; --c)
            id += QChar(char16_t(Pick(random, 1, 255)));
        well->SampleID = id;
        well->EventsToAcquire = Pick(random, 0, 300000);
        well->Replicates = uint8_t(Pick(random, 1, 15));
        well->DilutionFactor = Pick(random, 0, 200000) / 7.0;
    }
    TCsvWindowValues values = TCsvWindowValues::Of(w);
    return TTrovlaneCsv::Export(w, values);
}

QByteArray Damaged(Random& random, QByteArray bytes)
{
    switch (Pick(random, 0, 6))
    {
    case 0: // cut
        bytes.truncate(Pick(random, 0, int(bytes.size())));
        break;
    case 1: // flipped bytes
        for (int n = Pick(random, 1, 40); n > 0 && !bytes.isEmpty(); --n)
            bytes[Pick(random, 0, int(bytes.size()) - 1)] = char(Pick(random, 0, 255));
        break;
    case 2: // an open quote
        bytes.insert(Pick(random, 0, int(bytes.size())), '"');
        break;
    case 3: // a long line
        bytes.insert(Pick(random, 0, int(bytes.size())), QByteArray(Pick(random, 1000, 200000), char(Pick(random, 32, 126))));
        break;
    case 4: // 10,000 columns
        bytes.insert(Pick(random, 0, int(bytes.size())), QByteArray(10000, ','));
        break;
    case 5: // binary bytes
    {
        QByteArray noise(Pick(random, 1, 5000), 0);
        for (char& c : noise)
            c = char(Pick(random, 0, 255));
        bytes = Pick(random, 0, 1) ? noise : bytes.left(Pick(random, 0, int(bytes.size()))) + noise;
        break;
    }
    default: // LF lines, a line dropped
        bytes.replace("\r\n", "\n");
        if (const int at = int(bytes.indexOf('\n', Pick(random, 0, int(bytes.size())))); at >= 0)
            bytes.remove(at, Pick(random, 1, 300));
        break;
    }
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 5;
    long long files = -1;
    unsigned long long seed = 88;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (std::string(argv[i]) == "--files")
            files = std::atoll(argv[i + 1]);
        else if (std::string(argv[i]) == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    Random random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long done = 0, worklists = 0, messages = 0;
    while (files >= 0 ? done < files : std::chrono::steady_clock::now() < end)
    {
        const QByteArray bytes = Damaged(random, RandomExport(random));
        const auto started = std::chrono::steady_clock::now();
        const TTrovlaneCsv::Result result = TTrovlaneCsv::Import(bytes, TCsvWindowValues());
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(2))
        {
            std::fprintf(stderr, "import %lld took longer than 2 s\n", done);
            return 1;
        }
        // A message, or a worklist to show, or both; never neither.
        if (result.Messages.isEmpty() && !result.Worklist)
        {
            std::fprintf(stderr, "import %lld gave neither a message nor a worklist\n", done);
            return 1;
        }
        if (result.Kind == TTrovlaneCsv::Result::Replaced && !result.Worklist)
        {
            std::fprintf(stderr, "import %lld replaced the worklist by none\n", done);
            return 1;
        }
        worklists += result.Worklist ? 1 : 0;
        messages += result.Messages.isEmpty() ? 0 : 1;
        ++done;
    }
    std::printf("%lld files: %lld worklists, %lld with messages\n", done, worklists, messages);
    return 0;
}
