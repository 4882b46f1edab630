// Mutated FCS files through every operation of the legacy FCS file that reads offsets from the file: each
// answers a code, never throws, never walks for ever and never asks for a block of memory larger than
// the file (run it in a ZARVO_SANITIZE build for the address and undefined-behaviour checks).
#include "legacy/files/CZarvoFCSFile.h"

#include "FcsTestFiles.h"
#include "support/TDocumentMutator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

namespace
{
// The largest single block asked of the allocator while watching is on. Qt's containers allocate with
// malloc, so the allocator itself is wrapped (glibc's own functions do the work); under the address
// sanitizer, which owns the allocator, only its checks run.
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void Note(std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size))
    {
    }
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kWatchingAllocations = false;
#else
constexpr bool kWatchingAllocations = true;
extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* p, std::size_t size);
    void __libc_free(void* p);

    void* malloc(std::size_t size) noexcept
    {
        Note(size);
        return __libc_malloc(size);
    }
    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        Note(count * size);
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, std::size_t size) noexcept
    {
        Note(size);
        return __libc_realloc(p, size);
    }
    void free(void* p) noexcept
    {
        __libc_free(p);
    }
}
#endif

namespace
{
float Value(int event, int parameter)
{
    return float(event) * 3.5f + float(parameter);
}

QByteArray Seed()
{
    auto ours = [](int events, const char* smno)
    {
        FcsTestDataset ds = FloatDataset({"FS-P", "FL1-L", "TIME"}, events, Value);
        ds.keywords.insert(ds.keywords.begin(), {{"ZRV$ASSAYTYPE", "SOLVANE"}, {"$SMNO", smno}});
        return ds;
    };
    FcsTestDataset big = ours(5, "7");
    big.zeroHeaderData = true;
    return BuildFcsFile({ours(6, "1"), big, FloatDataset({"FS-P"}, 3, Value)});
}

const char* const kHostile[] = {"$NEXTDATA/", "/ZRV$ASSAYTYPE/X/", "FCS3.0    ", "FCS2.0", "/$ENDDATA/99999999999/",
                               "//", "/$DATATYPE/F/", "/$P1B/32/", "-99999999", "        -1", "$NEXTDATA//",
                               "999999999999999999999", "/$ENDDATA/99999999/", "/$ENDDATA/ 4000000/"};
} // namespace

TEST(LegacyFcsFuzz, MutatedFilesGiveCodesWithinTheFilesSize)
{
    QTemporaryDir dir;
    const QByteArray seed = Seed();
    TDocumentMutator mutate{kHostile};
    std::mt19937 random(92);
    const QString path = dir.filePath("m.fcs");
    int opened = 0;
    for (int round = 0; round < 1500; ++round)
    {
        const QByteArray bytes = mutate(seed, random);
        ASSERT_TRUE(WriteFile(path, bytes));
        // The file's size, and room for what any open file needs (Qt's read buffer, a table of slots).
        const std::size_t bound = std::size_t(bytes.size()) + 65536;
        g_largest = 0;
        g_watching = true;
        {
            ZarvoLegacy::CZarvoFCSFile file;
            const int open = file.Open(path, 0);
            EXPECT_TRUE(open == 0 || open == 1 || open == 6) << round;
            opened += file.GetNumDatasets();
            EXPECT_LE(file.GetNumDatasets(), bytes.size() / 58 + 1) << round;
            for (int i = -1; i <= file.GetNumDatasets(); ++i)
            {
                const int parsed = file.ParseDataset(i);
                EXPECT_TRUE(parsed == 0 || parsed == 1 || parsed == 6) << round;
                qint64 size = 0;
                const int sized = file.GetDatasetSize(i, size);
                EXPECT_TRUE(sized == 0 || sized == 1 || sized == 6) << round;
                if (sized == 0)
                {
                    EXPECT_LE(size, bytes.size()) << round;
                }
                const QString target = dir.filePath(QStringLiteral("out%1").arg(i));
                const int exported = file.ExportFCS20(i, target);
                EXPECT_TRUE(exported == 0 || exported == 1 || exported == 6) << round;
            }
            EXPECT_EQ(file.PrepareToAppendDataset(), 0) << round;
            qint64 at = -1;
            file.GetDatasetOffset(file.GetNumDatasets() - 1, at);
            EXPECT_LE(at, bytes.size()) << round;
        }
        g_watching = false;
        if (kWatchingAllocations)
        {
            EXPECT_LE(g_largest.load(), bound) << round;
        }
        for (const QString& name : QDir(dir.path()).entryList({"out*"}, QDir::Files))
            QFile::remove(dir.filePath(name));
    }
    // The mutations leave most files readable in part, so the operations above reach the data sets.
    EXPECT_GT(opened, 1500);
}
