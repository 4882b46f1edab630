// Mutated FCS files through every operation of the legacy FCS file that reads offsets from the file: each
// answers a code, never throws, never walks for ever and never asks for memory beyond a few times the
// file's size (run it in a ZARVO_SANITIZE build for the address and undefined-behaviour checks).
#include "legacy/files/CZarvoFCSFile.h"

#include "FcsTestFiles.h"
#include "support/TDocumentMutator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// The largest single request to operator new while watching is on.
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void* Allocate(std::size_t size)
{
    if (g_watching.load(std::memory_order_relaxed))
    {
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size))
        {
        }
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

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
                               "999999999999999999999"};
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
        const std::size_t bound = 8 * std::size_t(bytes.size()) + 65536;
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
        EXPECT_LE(g_largest.load(), bound) << round;
        for (const QString& name : QDir(dir.path()).entryList({"out*"}, QDir::Files))
            QFile::remove(dir.filePath(name));
    }
    // The mutations leave most files readable in part, so the operations above reach the data sets.
    EXPECT_GT(opened, 1500);
}
