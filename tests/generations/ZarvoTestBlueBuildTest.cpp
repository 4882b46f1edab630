// libZarvoTestBlue.so, opened as a host opens it: the simulated instrument it makes is the blue one, and
// the blue exports answer for its engine.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace
{
using Handle = intptr_t;

struct Library
{
    void* handle = dlopen(ZARVO_TEST_BLUE_LIB, RTLD_NOW | RTLD_LOCAL);
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    template <typename F>
    F Get(const char* name) const
    {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
};

// The exports a session test calls.
struct SessionApi
{
    Library lib;
    Handle (*createDriver)() = lib.Get<Handle (*)()>("CreateZarvoInstrumentDriverDetached");
    Handle (*createEngine)(Handle) = lib.Get<Handle (*)(Handle)>("CreateZarvoTestAssayEngine");
    Handle (*open)(Handle, const char*, int16_t, bool, bool) =
        lib.Get<Handle (*)(Handle, const char*, int16_t, bool, bool)>("ZarvoAssayEngine_OpenFCSSession");
    int32_t (*append)(Handle, Handle) = lib.Get<int32_t (*)(Handle, Handle)>("ZarvoAssayEngine_AppendFCSDataset");
    int32_t (*close)(Handle, Handle, const char*) =
        lib.Get<int32_t (*)(Handle, Handle, const char*)>("ZarvoAssayEngine_CloseFCSSession");
    void (*shutdown)(Handle) = lib.Get<void (*)(Handle)>("ShutdownZarvoAssayEngine");
    bool Loaded() const { return lib.handle && createDriver && createEngine && open && append && close && shutdown; }
};

TEST(TestBlueBuild, TheSimulatedInstrumentAndTheEngineAnswerInTheBlueForm)
{
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto createDriver = lib.Get<Handle (*)()>("CreateZarvoInstrumentDriverDetached");
    auto channels = lib.Get<int32_t (*)(Handle, bool*)>("ZarvoInstrumentDriver_GetNumChannelsSupported");
    auto getDemo = lib.Get<int32_t (*)(Handle)>("ZarvoInstrumentDriverDetached_GetInstrumentInDemoMode");
    auto setDemo = lib.Get<void (*)(Handle, int32_t)>("ZarvoInstrumentDriverDetached_SetInstrumentInDemoMode");
    auto createEngine = lib.Get<Handle (*)(Handle)>("CreateZarvoTestAssayEngine");
    auto minSamples = lib.Get<int32_t (*)(Handle, int32_t)>("ZarvoAssayEngine_SetMinConsecutiveSamples");
    auto paramType = lib.Get<int32_t (*)(Handle, int32_t, int32_t*)>("ZarvoAssayEngine_GetParamType");
    auto shutdown = lib.Get<void (*)(Handle)>("ShutdownZarvoAssayEngine");
    auto createUEI = lib.Get<Handle (*)()>("CreateZarvoInstrumentDriverUEI");
    ASSERT_TRUE(createDriver && channels && getDemo && setDemo && createEngine && minSamples && paramType && shutdown &&
                createUEI);

    const Handle driver = createDriver();
    ASSERT_NE(driver, 0);
    EXPECT_EQ(getDemo(driver), 1);
    bool sideScatter = false;
    EXPECT_EQ(channels(driver, &sideScatter), 5);
    EXPECT_TRUE(sideScatter);
    setDemo(driver, 3);
    EXPECT_EQ(getDemo(driver), 3);

    const Handle engine = createEngine(driver);
    ASSERT_NE(engine, 0);
    for (const auto& [given, result] : {std::pair{1, 6}, std::pair{2, 0}, std::pair{5, 0}, std::pair{6, 6}})
        EXPECT_EQ(minSamples(engine, given), result) << given;
    EXPECT_EQ(minSamples(0, 3), 1);
    int32_t type = -1;
    EXPECT_EQ(paramType(engine, 0, &type), 0);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(paramType(engine, 999, &type), 3);
    // Long name first, short second; both whole or neither.
    auto names = lib.Get<int32_t (*)(Handle, int32_t, char*, int32_t, char*, int32_t)>(
        "ZarvoAssayEngine_GetParameterName");
    ASSERT_TRUE(names);
    char longName[64] = "keep", shortName[16] = "keep";
    ASSERT_EQ(names(engine, 0, longName, 64, shortName, 16), 0);
    EXPECT_GT(std::strlen(longName), std::strlen(shortName)) << longName << " / " << shortName;
    char tiny[2] = "k";
    EXPECT_EQ(names(engine, 0, longName, 64, tiny, 2), -1);
    EXPECT_STREQ(tiny, "k");
    EXPECT_EQ(names(engine, 999, longName, 64, shortName, 16), -1);
    shutdown(engine);

    // Like every driver factory it starts the library, which a process does once: here it already ran.
    EXPECT_EQ(createUEI(), 0);
}
// The session exports of a blue build reach the blue session: data sets in the blue layout appended in
// place, and the close that stores the engine's log in front of the first data set.
TEST(TestBlueBuild, SessionExportsWriteTheBlueLayoutWithTheLogAtClose)
{
    SessionApi api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    const auto& [lib, createDriver, createEngine, open, append, close, shutdown] = api;

    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("run.fcs")).toUtf8();
    const Handle engine = createEngine(createDriver());
    ASSERT_NE(engine, 0);
    const Handle session = open(engine, path.constData(), 3, false, false);
    ASSERT_NE(session, 0);
    ASSERT_EQ(append(engine, session), 0);
    ASSERT_EQ(append(engine, session), 0);
    // Appended in place: the data sets are in the session file before the close.
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(64).startsWith("FCS3.0"));
    file.close();
    ASSERT_EQ(close(engine, session, nullptr), 0);
    shutdown(engine);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.mid(58, 14), "/ZRV$BEGINLOG/");
    EXPECT_TRUE(bytes.contains("/$BEGINANALYSIS/0/"));
    EXPECT_EQ(bytes.count("FCS3.0"), 2);
    EXPECT_TRUE(bytes.contains("Data File Created: " + path)) << bytes.right(600).constData();
    EXPECT_TRUE(bytes.contains("Session Closed"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(path) + QStringLiteral("1")));
    // The independent reader follows the chain of both data sets, with their keywords.
    QProcess reader;
    reader.start("/usr/bin/python3", {ZARVO_FCS_READER, QString::fromUtf8(path), "--json"});
    ASSERT_TRUE(reader.waitForFinished(20000));
    const QByteArray out = reader.readAllStandardOutput();
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
    EXPECT_EQ(out.count("\"header\": {\"version\": \"FCS3.0\""), 2) << out.left(2000).constData();
    EXPECT_EQ(out.count("\"$TOT\": \"0\""), 2);
}
// A close under another name (here one differing only in letter case, which is another file on this
// system) writes the new file with the log and leaves the session file as the appends left it.
TEST(TestBlueBuild, ACloseUnderANewNameLeavesTheSessionFileAndLogsTheNewFile)
{
    SessionApi api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    const auto& [lib, createDriver, createEngine, open, append, close, shutdown] = api;

    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("run.fcs")).toUtf8();
    const QByteArray renamed = dir.filePath(QStringLiteral("RUN.fcs")).toUtf8();
    const Handle engine = createEngine(createDriver());
    ASSERT_NE(engine, 0);
    const Handle session = open(engine, path.constData(), 3, false, false);
    ASSERT_NE(session, 0);
    ASSERT_EQ(append(engine, session), 0);
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray appended = file.readAll();
    file.close();
    ASSERT_EQ(close(engine, session, renamed.constData()), 0);
    shutdown(engine);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), appended);
    QFile output(QString::fromUtf8(renamed));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    const QByteArray bytes = output.readAll();
    EXPECT_EQ(bytes.mid(58, 14), "/ZRV$BEGINLOG/");
    EXPECT_TRUE(bytes.contains("Data File Created: " + renamed));
    EXPECT_TRUE(bytes.contains("Data File Closed: " + path));
}
} // namespace
