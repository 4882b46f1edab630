// The fluidics, cleaning and check protocols of the Zarvo25 builds as their engines make them: each engine's
// name, data code and protocols in order, each protocol's name, version and step table, dumped in each
// build's form and compared with tests/data/legacy25_protocol_tables.txt (the tables of the builds, line for
// line); the check engine's log that keeps nothing.
#include "RecordingPlateDrivers.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/check/CZarvoCheckAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoCleanAssayEngine.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"

#include "base/ZarvoLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace ZarvoLegacy;

namespace
{
// The step records are the protocol's own: read through the base's accessor.
struct StepReader : CZarvoProtocol
{
    // Naming Step through the derived struct satisfies protected access, while the member
    // pointer's type still belongs to the base, so it can be applied to any protocol. No
    // StepReader is ever created.
    static const ZarvoProtocolStep* Of(const CZarvoProtocol& protocol, int number)
    {
        return (protocol.*(&StepReader::Step))(number);
    }
};

// Opens the engine's own protocol list to the dump. The reference is only good while the engine
// lives. The this-> is required because the base depends on the template parameter.
template <class Engine> class CListed : public Engine
{
public:
    const std::vector<CZarvoProtocol*>& List() const { return this->m_Protocols; }
};

// Keeps a step on one line of the dump by writing a line break as a backslash and an n. Quotes and
// backslashes pass unchanged.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Builds one engine's section of the text. Failures are written into the text instead of stopping
// the test, so they appear as differences from the expected tables. The instrument is declared
// first and therefore outlives the engine that was given it.
template <class Engine> std::string Dump(const char* title)
{
    ZarvoLegacyTest::CRecordingPlateInstrument instrument;
    CListed<Engine> engine;
    std::string out = std::string("engine ") + title;
    if (engine.Initialize(&instrument) != 0)
        return out + " does not initialise\n";
    std::string name, code;
    engine.GetName(name);
    engine.GetExtName(code);
    out += " \"" + name + "\" \"" + code + "\"\n";
    for (const CZarvoProtocol* protocol : engine.List())
    {
        std::string protocolName, version;
        protocol->GetProtocolName(protocolName);
        protocol->GetProtocolVersion(version);
        out += "  \"" + protocolName + "\" \"" + version + "\" " + std::to_string(protocol->GetStepCount()) + "\n";
        // Steps are asked for by number from 1, not by index from 0. The line prints the number
        // held in the record itself, so a record filed under the wrong number shows up.
        for (int n = 1; n <= protocol->GetStepCount(); ++n)
        {
            const ZarvoProtocolStep* step = StepReader::Of(*protocol, n);
            if (!step)
            {
                out += "    missing " + std::to_string(n) + "\n";
                continue;
            }
            out += "    " + std::to_string(step->number) + " \"" + Escaped(step->description) + "\" " +
                   std::to_string(step->timeAllocated) + (step->allowForcedNextStep ? " forced" : "") + "\n";
        }
    }
    // Comes after the loop because the protocols listed above are the engine's.
    engine.Shutdown();
    return out;
}

class Legacy25ProtocolTablesTest : public ::testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    QTemporaryDir dir;
    // The root variable, the form and the library context are shared by the whole process, so they
    // are set here, before a test body constructs an engine.
    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        InstallZarvoLegacyForm(GetParam());
        CZarvoLibraryContext::Instance().Reset();
    }
    // Runs before the fixture's members are destroyed, so the raw data file is released while its
    // temporary directory still exists. The form goes back to Zarvo30 so that later tests in the
    // same process do not inherit this one.
    void TearDown() override
    {
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
        qunsetenv("ZARVO_ROOT");
    }
};
} // namespace

TEST_P(Legacy25ProtocolTablesTest, EachEngineMakesTheProtocolsOfTheBuildsTables)
{
    // The order of the four sections is part of the expected text. Both builds are compared with
    // the same file, so their tables must come out identical.
    const std::string dump = Dump<CZarvoCleanAssayEngine>("clean single tube") +
                             Dump<CZarvoCleanAssayEngineKemwa>("clean early plate") +
                             Dump<CZarvoCheckAssayEngine>("check single tube") +
                             Dump<CZarvoCheckAssayEngineKemwa>("check early plate");
    QFile golden(QStringLiteral(ZARVO_TEST_DATA "/legacy25_protocol_tables.txt"));
    // Opened without text translation, so the comparison is byte for byte and the expected file
    // must keep plain line feeds.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const std::string expected = golden.readAll().toStdString();
    if (dump != expected)
    {
        // Written to the working directory under one name for both builds: if both fail, the later
        // dump replaces the earlier one.
        QFile out(QStringLiteral("legacy25_protocol_tables.actual.txt"));
        if (out.open(QIODevice::WriteOnly))
            out.write(dump.data(), qint64(dump.size()));
    }
    EXPECT_EQ(dump, expected) << "the dump is in legacy25_protocol_tables.actual.txt";
}

// The check keeps no log: every log operation answers 0 and nothing is kept.
TEST_P(Legacy25ProtocolTablesTest, TheCheckEnginesLogKeepsNothing)
{
    ZarvoLegacyTest::CRecordingPlateInstrument instrument;
    CZarvoCheckAssayEngineKemwa engine;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    EXPECT_EQ(engine.AddLogEntry(2, "Acquiring..."), 0);
    EXPECT_EQ(engine.AddLogEntry(8, "a fault"), 0);
    // The two entries above were answered with 0, yet the count stays 0: the answer does not mean
    // that an entry was stored.
    EXPECT_EQ(engine.GetNumLogEntries(), 0);
    int type = -1;
    std::string text = "unchanged";
    // Even index 0 of an empty log answers 0, so a caller cannot tell from the result that there
    // was no entry. The preset text shows that the output is left alone.
    EXPECT_EQ(engine.GetLogEntry(0, type, text), 0);
    EXPECT_EQ(text, "unchanged");
    engine.Shutdown();
}

// The names replace the default index in the test's name, giving endings such as /Build2004. Any
// form other than Zarvo25 is named Build2003, so a third value needs its own name, as names must
// be unique.
INSTANTIATE_TEST_SUITE_P(Builds, Legacy25ProtocolTablesTest,
                         ::testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003),
                         [](const ::testing::TestParamInfo<EZarvoLegacyForm>& info)
                         { return std::string(info.param == EZarvoLegacyForm::Zarvo25 ? "Build2004" : "Build2003"); });
