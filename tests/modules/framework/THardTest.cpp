// The instrument data module on the program's own build: the simulated plate instrument, the detached
// driver and its RAW file dialog.
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "sim/instruments/CZarvoRunSim.h"
#include "sim/instruments/ZarvoSimInstrumentEnvironment.h"
#include "vcl/TVclDialogs.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace
{
// Gives each test a temporary ZARVO_ROOT and answers the program's dialogs from a script. The
// handler notes each request in seen, in order, so a test can check which dialogs came and what
// they said.
struct HardTest : ::testing::Test
{
    QTemporaryDir root;
    // Read while the fixture is being constructed, before SetUp changes the variable, so TearDown
    // has the earlier value to put back.
    QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    struct Seen
    {
        TDialogRunner::Kind kind;
        QString title;
        QString text;
    };
    // Holds copies of the request's fields, because the request itself belongs to the dialog call
    // and is gone when the test looks.
    std::vector<Seen> seen;
    // Used from the front, one entry for each file dialog. Other dialogs take nothing from it.
    std::deque<QString> fileAnswers; // "": cancel
    std::unique_ptr<TScopedDialogHandler> handler;

    void SetUp() override
    {
        // The root is set before the core is resolved and before a test creates THard, so both run
        // with the temporary directory.
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                seen.push_back({request.kind, request.title, request.text});
                // Anything but a file dialog is answered with 1 straight away, so messages never
                // hold up a test.
                if (request.kind != TDialogRunner::Kind::OpenFile)
                    return 1;
                // An empty queue and an empty entry both cancel, but only the entry is removed. A
                // test that expects no file dialog therefore needs no script, and an unexpected
                // one ends as a cancel.
                if (fileAnswers.empty() || fileAnswers.front().isEmpty())
                {
                    if (!fileAnswers.empty())
                        fileAnswers.pop_front();
                    return 0;
                }
                request.answer = fileAnswers.front();
                fileAnswers.pop_front();
                return 1;
            });
    }

    void TearDown() override
    {
        // The handler's lambda refers to this fixture, so it is released while the fixture's
        // members still exist.
        handler.reset();
        qputenv("ZARVO_ROOT", oldRoot);
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed as it goes out of scope, so its bytes are written out before the
        // caller opens the path.
        return path;
    }

    // Writes a small generated recording that the RAW dialog should accept. The names are fixed,
    // so a second call in the same test would write to the same files.
    QString Recording()
    {
        ZarvoRawGenerator::Options options;
        options.channels = 8;
        options.pulses = 50;
        const QString path = root.filePath(QStringLiteral("Demo.RAW"));
        QString error;
        EXPECT_TRUE(ZarvoRawGenerator::WriteFiles(options, path, root.filePath(QStringLiteral("truth.csv")),
                                                  nullptr, &error))
            << error.toStdString();
        return path;
    }

    // Just a program name, so THard starts with no switch given.
    static QStringList Args() { return {QStringLiteral("ZarvoFrameworkTest")}; }
    static QStringList Switches() { return TModuleProgram().switches; }
};
} // namespace

TEST_F(HardTest, WithoutAnInstrumentItRunsForAnalysisOnTheDetachedDriver)
{
    THard hard(QStringLiteral("Zarvo SolvanePro"), Args(), Switches());
    ASSERT_FALSE(hard.CreateFailed);
    ASSERT_NE(InstrumentDriver(), 0);
    EXPECT_FALSE(hard.IsConnected());
    EXPECT_FALSE(hard.ConnectedAtStart);
    EXPECT_FALSE(hard.DemoMode);
    // Exactly one dialog is expected; the assertion also stops the test before seen[0] would be
    // read from an empty list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("The instrument appears to be either off or not connected. You can run in "
                             "Analysis mode only."));
    EXPECT_EQ(hard.SerialNumber, QStringLiteral("N/A"));
    // Sixteen letters go in and the first ten, A to J, are kept.
    hard.SetSerialNumber(QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(hard.SerialNumber, QStringLiteral("ABCDEFGHIJ"));
}

TEST_F(HardTest, TheRawDialogRefusesAnOldFileAndATooLongPathAndStaysOpen)
{
    THard hard(QStringLiteral("Zarvo SolvanePro"), Args(), Switches());
    ASSERT_NE(InstrumentDriver(), 0);
    // Creating THard without an instrument has already recorded its message; clearing it lets the
    // indexes below start at the first file dialog.
    seen.clear();
    // Random bytes behind the recordings' mark: no format version the build plays (a file without the mark
    // it plays as a headerless recording).
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    // The first four bytes become the mark, and the fifth is then fixed to 'x' so that it is not
    // left to chance. The rest stays random.
    noise.replace(0, 4, "RawD");
    noise[4] = 'x';
    const QString old = Write(QStringLiteral("x.raw"), noise);
    const QString good = Recording();
    // The path is 1 + 1100 + 4 = 1105 characters long. The file need not exist, since the expected
    // refusal is about the length.
    const QString tooLong = QLatin1Char('/') + QString(1100, QLatin1Char('a')) + QStringLiteral(".raw");
    fileAnswers = {old, tooLong, good};
    // The buffer works both ways: it holds the proposed path on entry, which the dialog shows, and
    // the chosen path after success.
    char buffer[THard::kPathBufferSize] = "/proposed/Zarvo.RAW";
    ASSERT_TRUE(THard::SelectRAWFile(0, buffer));
    EXPECT_EQ(QString::fromLocal8Bit(buffer), good);
    // Two refusals and one success make five requests: file dialog, message, file dialog, message,
    // file dialog. The dialog comes back after each message until a file passes.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].kind, TDialogRunner::Kind::OpenFile);
    EXPECT_EQ(seen[0].title, QStringLiteral("Select a RAW Data File"));
    EXPECT_EQ(seen[0].text, QStringLiteral("/proposed/Zarvo.RAW"));
    EXPECT_EQ(seen[1].kind, TDialogRunner::Kind::Message);
    EXPECT_EQ(seen[1].title, QStringLiteral("Select a RAW Data File"));
    // The message names the file without its directory, although the dialog's answer was a full
    // path.
    EXPECT_EQ(seen[1].text, QStringLiteral("x.raw is in the old format.\r\nPlease select another RAW file."));
    EXPECT_EQ(seen[3].text, QStringLiteral("The file path is too long."));
    EXPECT_EQ(seen[4].kind, TDialogRunner::Kind::OpenFile);

    // Cancelled: false, the buffer as it was.
    fileAnswers = {QString()};
    // The earlier call left the accepted path in the buffer, so the proposal is written again to
    // show that a cancel changes nothing.
    std::strcpy(buffer, "/proposed/Zarvo.RAW");
    EXPECT_FALSE(THard::SelectRAWFile(0, buffer));
    EXPECT_STREQ(buffer, "/proposed/Zarvo.RAW");

    // The dialog's own accept runs the same check.
    seen.clear();
    TRAWFileDialog& dialog = hard.dlgOpenRAWFile;
    dialog.setDirectory(root.path());
    dialog.selectFile(old);
    // The dialog is shown directly and not run through SelectRAWFile, so the scripted answers play
    // no part and the refusal is the one request recorded.
    dialog.show();
    dialog.accept();
    // A refused accept leaves the dialog open, so another file can be selected in the same dialog
    // below.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("x.raw is in the old format.\r\nPlease select another RAW file."));
    dialog.selectFile(good);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(HardTest, WithoutTheModuleTheRawCallbackAnswersFalse)
{
    // No THard exists in this test. The callback is static and can still be called then; it must
    // return false without opening a dialog.
    char buffer[THard::kPathBufferSize] = "/proposed/Zarvo.RAW";
    EXPECT_FALSE(THard::SelectRAWFile(0, buffer));
    EXPECT_TRUE(seen.empty());
}

TEST_F(HardTest, OnTheSimulatedPlateTheLoaderAndFirmwareAreTheInstruments)
{
    CZarvoRunSim::Config config;
    config.kind = QStringLiteral("plate");
    config.channels = 8;
    config.dspFirmware = 705;
    // The simulated instrument has to be plugged in before THard is created, because
    // ConnectedAtStart is settled there. Declared first, it is also destroyed after THard.
    CZarvoRunSim sim(config);
    // Plug returns an error text, so an empty string means success.
    ASSERT_EQ(sim.Plug(), QString());
    THard hard(QStringLiteral("Zarvo SolvanePro"), Args(), Switches());
    ASSERT_FALSE(hard.CreateFailed);
    // The streamed text is evaluated only when the expectation fails, that is, when seen has an
    // element, so front() is not called on an empty list.
    EXPECT_TRUE(seen.empty()) << seen.front().text.toStdString();
    EXPECT_TRUE(hard.ConnectedAtStart);
    EXPECT_TRUE(hard.IsConnected());
    sim.SetLoaderSwitch(true);
    EXPECT_TRUE(hard.IsSampleLoaderUp());
    sim.SetLoaderSwitch(false);
    EXPECT_FALSE(hard.IsSampleLoaderUp());
    // The configured 705 appears with its digits separated, as v7.0.5.
    EXPECT_EQ(hard.GetFirmwareVersion(), QStringLiteral("V 4.2 {DSP v7.0.5}"));
    // The forward-scatter gain step goes to the instrument and back; one outside 1..8 is sent as 4.
    const std::pair<int, int> steps[] = {{3, 3}, {8, 8}, {9, 4}, {0, 4}};
    for (const auto& [sent, read] : steps)
    {
        hard.SetFSCGain(sent);
        EXPECT_EQ(hard.GetFSCGain(), read) << sent;
    }
}

namespace
{
// The table's own function, kept so that the recorder can pass calls on and the table can be
// restored. Its type is taken from the table, so the two always match.
decltype(ZarvoCoreTable::Functions::ZarvoInstrumentDriver_SetNumChannelsSupported) gRealChannels = nullptr;
QList<std::pair<ZarvoHandle, int32_t>> gChannelCalls;

// Stands in the table for the real function: notes the call, then forwards it so the driver still
// gets its channel count. gRealChannels must be set before this is installed.
void RecordChannels(ZarvoHandle driver, int32_t channels)
{
    gChannelCalls.append({driver, channels});
    gRealChannels(driver, channels);
}
} // namespace

TEST_F(HardTest, TheChannelsSwitchReachesTheConnectedPlate)
{
    CZarvoRunSim::Config config;
    config.kind = QStringLiteral("plate");
    config.channels = 8;
    CZarvoRunSim sim(config);
    ASSERT_EQ(sim.Plug(), QString());
    auto& table = TZarvoCore::Instance().Table();
    // Saved before the entry is replaced; in the other order the recorder would be saved as the
    // real function and call itself without end.
    gRealChannels = table.ZarvoInstrumentDriver_SetNumChannelsSupported;
    table.ZarvoInstrumentDriver_SetNumChannelsSupported = &RecordChannels;
    // The table is shared by the whole program, so the entry must be put back even when a failed
    // assertion leaves the test early. A destructor does that on every way out.
    struct Restore
    {
        ~Restore()
        {
            TZarvoCore::Instance().Table().ZarvoInstrumentDriver_SetNumChannelsSupported = gRealChannels;
        }
    } restore;
    gChannelCalls.clear();
    {
        // The inner scope ends THard while the recorder is still installed, and the entry is
        // restored afterwards. The plate has 8 channels and the switch says 3, so a 3 in the
        // record can only come from the switch.
        THard hard(QStringLiteral("Zarvo SolvanePro"),
                   {QStringLiteral("p"), QStringLiteral("-channels"), QStringLiteral("3")}, Switches());
        EXPECT_TRUE(hard.ConnectedAtStart);
        ASSERT_EQ(gChannelCalls.size(), 1);
        EXPECT_EQ(gChannelCalls[0].first, InstrumentDriver());
        EXPECT_EQ(gChannelCalls[0].second, 3);
    }
}

TEST_F(HardTest, TheEnvironmentNamesTheInstrumentByTheHarnessKinds)
{
    EXPECT_EQ(ZarvoSimInstrumentEnvironment::KindNamed(QStringLiteral("tube")), QStringLiteral("small-tube"));
    EXPECT_EQ(ZarvoSimInstrumentEnvironment::KindNamed(QStringLiteral("early-plate")),
              QStringLiteral("early-plate"));
    // Names are matched with their case: "Plate" is not "plate", and an unknown name gives an
    // empty string.
    EXPECT_EQ(ZarvoSimInstrumentEnvironment::KindNamed(QStringLiteral("Plate")), QString());
    qputenv("ZARVO_SIM_DSP_FW", "612");
    qputenv("ZARVO_SIM_CHANNELS", "4");
    qputenv("ZARVO_SIM_CONCENTRATIONS", "A1=10,b2=2.5");
    CZarvoRunSim::Config config;
    // Variables override what the configuration already holds, so channels goes from 8 to 4.
    // Nothing is set here for populations, which keeps "expression".
    config.channels = 8;
    config.populations = QStringLiteral("expression");
    QString trayLog;
    QString error;
    EXPECT_TRUE(ZarvoSimInstrumentEnvironment::ConfigFromEnvironment(config, &trayLog, nullptr, &error));
    EXPECT_EQ(config.dspFirmware, 612);
    EXPECT_EQ(config.channels, 4);
    EXPECT_EQ(config.populations, QStringLiteral("expression"));
    // Well names are brought to one form, an upper-case letter and two digits, so "b2" is found
    // under "B02".
    EXPECT_EQ(config.concentrations.value(QStringLiteral("B02")), 2.5);
    // A value that is not a number makes the call fail, and the error names the variable at fault.
    qputenv("ZARVO_SIM_CHANNELS", "four");
    EXPECT_FALSE(ZarvoSimInstrumentEnvironment::ConfigFromEnvironment(config, &trayLog, nullptr, &error));
    EXPECT_TRUE(error.contains(QLatin1String("ZARVO_SIM_CHANNELS"))) << error.toStdString();
    // The environment belongs to the whole process, so variables left set would reach later tests.
    qunsetenv("ZARVO_SIM_DSP_FW");
    qunsetenv("ZARVO_SIM_CHANNELS");
    qunsetenv("ZARVO_SIM_CONCENTRATIONS");
    qputenv("ZARVO_SIM_PLATE", "nothing");
    // A null result has two meanings, told apart by the error: with a text the name was unknown,
    // without one no instrument was asked for. The error is cleared in between because the first
    // text would otherwise remain.
    EXPECT_EQ(ZarvoSimInstrumentEnvironment::PlugFromEnvironment(config, &error), nullptr);
    EXPECT_TRUE(error.startsWith(QLatin1String("ZARVO_SIM_PLATE names no instrument")))
        << error.toStdString();
    qunsetenv("ZARVO_SIM_PLATE");
    error.clear();
    EXPECT_EQ(ZarvoSimInstrumentEnvironment::PlugFromEnvironment(config, &error), nullptr);
    EXPECT_TRUE(error.isEmpty());
}

TEST(VclDialogs, FiltersBecomeQtNameFilters)
{
    // A VCL filter alternates description and pattern, separated by bars. Each pair becomes one
    // entry with the pattern in brackets and its semicolons turned into spaces. A pattern already
    // written in the description stays there, which is why the first case shows two.
    const std::pair<const char*, QStringList> cases[] = {
        {"RAW Data File(*.RAW)|*.raw", {QStringLiteral("RAW Data File(*.RAW) (*.raw)")}},
        {"FCS Files|*.fcs;*.FCS|All Files|*.*",
         {QStringLiteral("FCS Files (*.fcs *.FCS)"), QStringLiteral("All Files (*.*)")}},
        {"", {}},
    };
    for (const auto& [vcl, qt] : cases)
        EXPECT_EQ(Vcl::QtNameFilters(QString::fromLatin1(vcl)), qt) << vcl;
    // The single-string form joins the same entries with two semicolons, the separator Qt expects
    // between filters.
    EXPECT_EQ(Vcl::QtFilter(QStringLiteral("A|*.a|B|*.b")), QStringLiteral("A (*.a);;B (*.b)"));
}
