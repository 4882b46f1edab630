/*
 * Exercises a loader that hands out libraries by plain name, from a table of functions registered
 * in memory or from a shared library in the search folder. The tests register a table, drop it and
 * load again, try names that carry a path, and finally load the simulated card's library. The
 * registered table and the search folder are state the tests share, so the fixture resets both
 * after each one.
 */
#include "platform/ZarvoCardLoader.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
int Answer()
{
    return 42;
}

struct CardLoaderTest : ::testing::Test
{
    // Runs after a failed ASSERT too, so a test that returns early leaves neither its table nor
    // its folder to the next.
    void TearDown() override
    {
        ZarvoCardLoader::UnregisterTable(QStringLiteral("cardtable"));
        ZarvoCardLoader::SetSearchFolder(QString());
    }
};
} // namespace

TEST_F(CardLoaderTest, RegisteredTableIsFoundBeforeAnyFile)
{
    ZarvoCardLoader::RegisterTable(QStringLiteral("cardtable"),
                                   {{QByteArrayLiteral("Answer"), reinterpret_cast<void*>(&Answer)}});
    QString error;
    auto library = ZarvoCardLoader::Load(QStringLiteral("cardtable"), &error);
    ASSERT_TRUE(library) << error.toStdString();
    // The table holds untyped pointers, so the cast must name the exact signature of the
    // registered function.
    auto answer = reinterpret_cast<int (*)()>(library->Resolve("Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->Resolve("Missing"), nullptr);
    EXPECT_EQ(library->Resolve(nullptr), nullptr);

    ZarvoCardLoader::UnregisterTable(QStringLiteral("cardtable"));
    EXPECT_FALSE(ZarvoCardLoader::Load(QStringLiteral("cardtable"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CardLoaderTest, OnlyPlainNamesAreLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZarvoCardLoader::SetSearchFolder(dir.path());
    for (const char* name : {"", "..", ".", "../nidaq32", "/usr/lib/libc", "sub/nidaq32", "a\\b"})
    {
        QString error;
        EXPECT_FALSE(ZarvoCardLoader::Load(QString::fromLatin1(name), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

TEST_F(CardLoaderTest, SimulatedCardIsFoundInTheSearchFolder)
{
    QString error;
    // Failing first with a folder that does not exist shows that the later success comes from the
    // folder setting.
    ZarvoCardLoader::SetSearchFolder(QStringLiteral("/nonexistent-card-folder"));
    EXPECT_FALSE(ZarvoCardLoader::Load(QStringLiteral("nidaq32"), &error));
    ZarvoCardLoader::SetSearchFolder(QStringLiteral(ZARVO_SIM_CARD_DIR));
    EXPECT_EQ(ZarvoCardLoader::SearchFolder(), QStringLiteral(ZARVO_SIM_CARD_DIR));
    auto library = ZarvoCardLoader::Load(QStringLiteral("nidaq32"), &error);
    ASSERT_TRUE(library) << error.toStdString();
    EXPECT_NE(library->Resolve("Lab_ISCAN_Start"), nullptr);
    EXPECT_TRUE(library->FileName().endsWith(QStringLiteral("libnidaq32.so")))
        << library->FileName().toStdString();
}
