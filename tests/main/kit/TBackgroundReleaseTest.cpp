// Buffers handed to the background release: the caller's reference is gone at once, a large buffer's data
// lives as long as another holder keeps it, and once the release is done the holder has it alone.
#include "kit/TBackgroundRelease.h"

#include <QList>

#include <cstdlib>

#include <gtest/gtest.h>

namespace
{
TEST(BackgroundRelease, TheCallersReferenceGoesAndOtherHoldersKeepTheData)
{
    struct Case
    {
        const char* name;
        qsizetype bytes;
    };
    const Case cases[] = {
        {"small", 1000},
        {"just below large", TBackgroundRelease::kLargeBytes - 1},
        {"large", TBackgroundRelease::kLargeBytes},
        {"very large", 5 * TBackgroundRelease::kLargeBytes + 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QByteArray kept(c.bytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < kept.size(); i += 4096)
            kept[i] = char(i / 4096);
        QByteArray given = kept;
        ASSERT_FALSE(kept.isDetached());
        TBackgroundRelease::release(given);
        EXPECT_TRUE(given.isNull());
        TBackgroundRelease::waitForAll();
        EXPECT_TRUE(kept.isDetached());
        ASSERT_EQ(kept.size(), c.bytes);
        for (qsizetype i = 0; i < kept.size(); i += 4096)
            ASSERT_EQ(kept[i], char(i / 4096)) << i;
    }
    // Nothing at all to release.
    QByteArray none;
    TBackgroundRelease::release(none);
    EXPECT_TRUE(none.isNull());
    TBackgroundRelease::waitForAll();
}

// Blocks of the C allocator, small and large, written to the end, are freed once each (the sanitizers'
// builds tell a block freed twice or never); null is nothing.
TEST(BackgroundRelease, AllocatedBlocksAreFreed)
{
    for (const qsizetype bytes : {qsizetype(64), TBackgroundRelease::kLargeBytes, 3 * TBackgroundRelease::kLargeBytes})
    {
        auto* block = static_cast<char*>(std::calloc(size_t(bytes), 1));
        ASSERT_NE(block, nullptr);
        block[bytes - 1] = 'z';
        TBackgroundRelease::releaseBlock(block, bytes);
    }
    TBackgroundRelease::releaseBlock(nullptr, TBackgroundRelease::kLargeBytes);
    TBackgroundRelease::waitForAll();
}

// Many at once from several places: every one is dropped, and waiting returns.
TEST(BackgroundRelease, ManyLargeBuffersAreAllDropped)
{
    QList<QByteArray> kept;
    for (int i = 0; i < 12; ++i)
    {
        kept.append(QByteArray(TBackgroundRelease::kLargeBytes, char('a' + i)));
        QByteArray given = kept.last();
        TBackgroundRelease::release(given);
    }
    TBackgroundRelease::waitForAll();
    for (int i = 0; i < kept.size(); ++i)
    {
        EXPECT_TRUE(kept[i].isDetached()) << i;
        EXPECT_EQ(kept[i].back(), char('a' + i)) << i;
    }
}
} // namespace
