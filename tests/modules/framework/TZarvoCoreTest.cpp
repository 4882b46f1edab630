#include "app/TEventLog.h"
#include "app/TZarvoCore.h"

#include <QHash>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace
{
// A core seam of its own for each test, so that replaced entries never leak.
struct CoreTest : ::testing::Test
{
    TZarvoCore core;
};
} // namespace

TEST_F(CoreTest, EveryRowResolvesFromTheProgramsBuild)
{
    QStringList missing;
    EXPECT_TRUE(core.Resolve(&missing)) << missing.join(QLatin1Char(' ')).toStdString();
    // The rows are the build's own functions.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(core.Table().GetZarvoDLLVersion), &info), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(info.dli_fname).endsWith(QLatin1String("libZarvoSolvanePro.so")))
        << info.dli_fname;
    uint16_t parts[4];
    ASSERT_TRUE(core.LibraryVersion(parts));
    EXPECT_EQ(parts[0], 2);
    EXPECT_EQ(parts[1], 2);
}

int32_t FakeVersion(uint16_t* major, uint16_t* minor, uint16_t* release, uint16_t* build)
{
    *major = 2;
    *minor = 2;
    *release = 1;
    *build = 3;
    return 0;
}

TEST_F(CoreTest, AReplacedEntryIsWhatTheFrameworkCalls)
{
    ASSERT_TRUE(core.Resolve());
    core.Table().GetZarvoDLLVersion = &FakeVersion;
    uint16_t parts[4];
    ASSERT_TRUE(core.LibraryVersion(parts));
    EXPECT_EQ(parts[3], 3);
}

TEST_F(CoreTest, AMissingRowStopsTheStartNamed)
{
    QStringList missing;
    const bool resolved = core.ResolveWith(
        [](const char* name) -> void* {
            return std::strcmp(name, "CreateQtApplication") == 0 || std::strcmp(name, "GetZarvoDLLVersion") == 0
                       ? nullptr
                       : dlsym(RTLD_DEFAULT, name);
        },
        &missing);
    EXPECT_FALSE(resolved);
    EXPECT_EQ(missing, (QStringList{QStringLiteral("GetZarvoDLLVersion"), QStringLiteral("CreateQtApplication")}));
    const QString text = TZarvoCore::MissingText(QStringLiteral("libZarvoSolvanePro.so"), missing);
    EXPECT_TRUE(text.startsWith(QLatin1String("libZarvoSolvanePro.so")));
    EXPECT_TRUE(text.contains(QLatin1String("\nCreateQtApplication")));
    EXPECT_EQ(core.Table().CreateQtApplication, nullptr);
}

namespace
{
QHash<QString, QByteArray> gValues;
int gAnswer = 0;

int32_t FakeKeyword(ZarvoHandle, int32_t, const char* keyword, char* buffer, int32_t size)
{
    if (gAnswer != 0)
        return gAnswer; // the buffer untouched, as the core does
    const QByteArray value = gValues.value(QString::fromLatin1(keyword));
    if (value.size() + 1 > size)
        return 1;
    std::memcpy(buffer, value.constData(), size_t(value.size()) + 1);
    return 0;
}
} // namespace

TEST_F(CoreTest, AKeywordGetterThatRefusesLeavesTheTextEmptyAndLogged)
{
    TEventLog log;
    core.SetLog(&log);
    core.Table().ZarvoFCSSession_GetKeywordValue = &FakeKeyword;
    gValues = {{QStringLiteral("$CYT"), QByteArrayLiteral("Fennoxar")}};
    const std::pair<int, const char*> answers[] = {{0, "Fennoxar"}, {1, ""}, {-1, ""}};
    for (const auto& [answer, expected] : answers)
    {
        gAnswer = answer;
        bool ok = true;
        EXPECT_EQ(core.KeywordValue(1, 0, QStringLiteral("$CYT"), &ok), QString::fromLatin1(expected)) << answer;
        EXPECT_EQ(ok, answer == 0);
    }
    EXPECT_EQ(log.ErrorCount, 2);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QLatin1String("*** ERROR: ")));
    EXPECT_TRUE(log[0].contains(QLatin1String("$CYT")));
    // The real build answers a too small buffer with 1 and writes nothing.
    ASSERT_TRUE(core.Resolve());
    char buffer[4] = {'x', 'y', 'z', '\0'};
    EXPECT_NE(core.Table().ZarvoFCSSession_GetKeywordValue(0, 0, "$CYT", buffer, 1), 0);
    EXPECT_STREQ(buffer, "xyz");
}

TEST_F(CoreTest, TheHostPointerIsTheFormItself)
{
    struct Form
    {
        int marker = 7;
    } form;
    void* host = TZarvoCore::HostPointer(&form);
    EXPECT_EQ(TZarvoCore::HostForm<Form>(host)->marker, 7);
    const intptr_t asInteger = reinterpret_cast<intptr_t>(host);
    EXPECT_EQ(TZarvoCore::HostForm<Form>(asInteger), &form);
}
