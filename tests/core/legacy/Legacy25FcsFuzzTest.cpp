// Under the address and undefined-behaviour sanitizers: seeded mutations of a data set (digits and
// delimiters anywhere, huge or wrapping "$TOT" and "$PAR" products, cut files) read into both Zarvo25
// forms' event lists, each holding three events already. Every read answers 0 or 1; a refused one leaves
// the three events as they were; no read asks for more memory than the sanitizer's limit allows
// (ASAN_OPTIONS max_allocation_size_mb). Exits 0, or 1 with the first fault.
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyEventsFCS.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gen25/CZarvoEventRepository2003.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

using namespace ZarvoLegacy;

namespace
{
// Gives a list the legacy parameters in table order. The source list and both target lists go
// through here, so a parameter index means the same in all of them, which Fill and Untouched rely
// on.
void Name(CZarvoEventRepository& list)
{
    list.Create(kLegacyParameterCount);
    for (int n = 0; n < kLegacyParameterCount; ++n)
        list.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
}

// Appends events whose values tell both event and parameter: base + e * 10 + p, so with base 1000
// event 2 holds 1024 in parameter 4. The source uses base 0 and the targets base 1000, so an event
// overwritten from the file shows in its values.
void Fill(CZarvoEventRepository& list, int events, float base)
{
    for (int e = 0; e < events; ++e)
    {
        CZarvoEvent* event = nullptr;
        list.CreateEventA(event);
        for (int p = 0; p < kLegacyParameterCount; ++p)
            event->SetParamValue(p, base + float(e * 10 + p));
    }
}

// Samples parameter 4 of each event, expecting 1004, 1014 and 1024. These small whole numbers are
// exact in a float, so plain inequality is enough. The numbers must stay in step with the Fill
// call in the round loop.
bool Untouched(const CZarvoEventRepository& list)
{
    if (list.GetNumEvents() != 3)
        return false;
    for (int e = 0; e < 3; ++e)
    {
        CZarvoEvent* event = nullptr;
        float v = 0.0f;
        if (list.GetEvent(e, event) != 0 || event->GetParamValue(4, v) != 0 || v != 1000.0f + float(e * 10 + 4))
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // An argument that is no number gives 0 rounds, and the run then ends with 0 having read
    // nothing.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString shm = QStringLiteral("/dev/shm");
    // Every round rewrites its file, so the memory-backed directory is preferred where the system
    // has one.
    QTemporaryDir dir(QDir(shm).exists() ? shm + QStringLiteral("/zarvo-fuzz25-XXXXXX")
                                         : QDir::tempPath() + QStringLiteral("/zarvo-fuzz25-XXXXXX"));
    const QString good = dir.filePath(QStringLiteral("good.fcs"));
    {
        CZarvoEventRepository source;
        Name(source);
        Fill(source, 12, 0.0f);
        CZarvoFCSFile file;
        if (file.Open(good, 1) != 0)
            return 1;
        ZarvoLegacyDataset::Begin(file, 0, true, "good.fcs", "fuzz");
        file.Seek(0, 0);
        if (WriteEventsFCS(source, file) != 0)
            return 1;
    }
    QFile in(good);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = in.readAll();
    // Values at and past the edges of 32-bit arithmetic: 1073741824 * 4 and 536870912 * 8 are both
    // 2^32, which wraps to 0, and 4294967297 cut to 32 bits is 1.
    const char* const numbers[] = {"2147483647", "1073741824", "536870912", "-1", "0", "99999999999", "4294967297"};
    // The fixed seed makes a build repeat the same rounds, so a printed round number can be
    // reached again by running at least that many rounds plus one. One generator serves all
    // rounds: an added or removed draw changes every later mutation.
    std::mt19937 random(2503);
    std::uniform_int_distribution<int> byte(0, 255);
    const QString path = dir.filePath(QStringLiteral("m.fcs"));
    // The 2004 list's pool is made once: 200,000 records.
    const std::unique_ptr<CZarvoEventRepository> lists[2] = {std::make_unique<CZarvoEventRepository>(),
                                                             std::make_unique<CZarvoEventRepository2003>()};
    for (const auto& list : lists)
        Name(*list);
    int accepted = 0;
    for (int round = 0; round < rounds; ++round)
    {
        QByteArray bad = bytes;
        // Both ends are included, so the upper one is size - 1 to stay a valid index.
        std::uniform_int_distribution<qsizetype> at(0, bad.size() - 1);
        switch (round % 4)
        {
        case 0: // a keyword's value made huge, negative or wrapping
            // Each keyword is changed or left on its own draw, so one round can combine several
            // bad values, or none. The trailing delimiter puts v at the value's first character:
            // "$TOT/12/" can become "$TOT/-1/". A replacement of another length also shifts all
            // the bytes behind it.
            for (const char* keyword : {"$TOT/", "$PAR/", "$BEGINDATA/", "$ENDDATA/"})
                if (byte(random) % 2)
                {
                    const qsizetype k = bad.indexOf(keyword);
                    const qsizetype v = k + qsizetype(std::strlen(keyword));
                    const qsizetype end = bad.indexOf('/', v);
                    // A keyword that is not found gives k = -1 and a meaningless v, so k is tested
                    // before anything is replaced.
                    if (k >= 0 && end > v)
                        bad.replace(v, end - v, numbers[byte(random) % 7]);
                }
            break;
        case 1: // digits and delimiters in the HEADER and TEXT
            // One to five changes, kept to the first 700 bytes by the remainder. The 13 matches
            // the characters of the literal without its terminator.
            for (int i = 0; i < 1 + round % 5; ++i)
                bad[at(random) % 700] = "0123456789 /-"[byte(random) % 13];
            break;
        case 2: // any byte anywhere
            for (int i = 0; i < 1 + round % 7; ++i)
                bad[at(random)] = char(byte(random));
            break;
        default: // cut
            // The new length is between 0 and size - 1, so at least one byte is lost and the file
            // may end up empty.
            bad.truncate(at(random));
            break;
        }
        {
            // The inner scope closes the file, which flushes it, before the lists read it.
            // Truncate matters because the previous round's file may have been longer.
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bad) != bad.size())
                return 1;
        }
        for (int form = 0; form < 2; ++form)
        {
            CZarvoEventRepository* list = lists[form].get();
            // The lists live through the whole run, so each read must first be given the same
            // three events again, whatever the last one left.
            list->ClearAllEvents();
            Fill(*list, 3, 1000.0f);
            CZarvoFCSFile file;
            // A file refused this early is a valid outcome: the event reader is not reached and
            // the next form takes its turn.
            if (file.Open(path, 0) != 0 || file.ParseDataset(0) != 0 || file.SeekToDataset(0) != 0)
                continue;
            const int result = ReadEventsFCS(*list, file);
            if (result == 0)
            {
                ++accepted;
                // An accepted read has to replace the three events, not add to them: the full data
                // set on top of them would give 15 and fail here.
                if (list->GetNumEvents() > 12)
                {
                    std::printf("round %d: %d events from a data set of 12\n", round, list->GetNumEvents());
                    return 1;
                }
            }
            else if (result != 1 || !Untouched(*list))
            {
                std::printf("round %d form %d: result %d, %d events\n", round, form, result, list->GetNumEvents());
                return 1;
            }
        }
    }
    std::printf("%d rounds, %d reads taken: no fault\n", rounds, accepted);
    return 0;
}
