// Sessions of the older generation in both forms, on the core's session mechanics: the open and close log
// lines, settings files by their ".zst" suffix, the five-parameter form's sessions not made active, and a
// close that has too little disk space (a fake free-space provider) keeping the user's file as it was.
#include "PersistenceTestRig.h"

#include "events/CZarvoEventDetection.h"
#include "generations/older/CZarvoPersistenceEngineOlder.h"

#include <QFile>

#include <memory>

using namespace persistence_test;

namespace
{
struct OlderSession : ::testing::Test
{
    std::unique_ptr<PersistenceRig> rig;

    void Make(EZarvoOlderForm form)
    {
        rig.reset(); // one library start at a time
        SetZarvoOlderForm(form);
        rig = std::make_unique<PersistenceRig>();
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    }
    void TearDown() override
    {
        rig.reset();
        ZarvoSystem::ResetServices();
        HostAnswers::Reset();
    }
    int AppendSample(CZarvoFCSSession* session, int sample)
    {
        rig->FillSample(sample, 200);
        rig->LayoutForSample(sample);
        return rig->persistence->AppendFCSDataset(session, true);
    }
    QString Log()
    {
        QString log;
        rig->engine.GetAllLogEntries(0xF, log);
        return log;
    }
    // A file with one data set, closed.
    void Prepare(const QString& name)
    {
        CZarvoFCSSession* session = rig->Open(name, ZarvoCreate);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(AppendSample(session, 1), 0);
        ASSERT_EQ(rig->persistence->CloseFCSSession(session, nullptr), 0);
        rig->engine.ResetLogFile();
    }
};

const char* Name(EZarvoOlderForm form)
{
    return form == EZarvoOlderForm::FiveParameter ? "5param" : "quant";
}

TEST_F(OlderSession, TheGenerationMakesTheOlderPersistenceEngineOfItsForm)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        Make(form);
        auto* older = dynamic_cast<CZarvoPersistenceEngineOlder*>(rig->persistence);
        ASSERT_NE(older, nullptr);
        EXPECT_EQ(older->GetForm(), form);
    }
}

TEST_F(OlderSession, AppendingToAFileWithDataSetsIsLoggedAsAppended)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        SCOPED_TRACE(Name(form));
        Make(form);
        Prepare("full.fcs");
        CZarvoFCSSession* session = rig->Open("full.fcs", ZarvoAppend);
        ASSERT_NE(session, nullptr);
        EXPECT_TRUE(Log().contains("ACTION : Data File Appended: " + rig->Path("full.fcs")));
        // Only the quantitation form makes its sessions the engine's active one.
        EXPECT_EQ(rig->engine.GetActiveFCSSession() == session, form == EZarvoOlderForm::Quantitation);
        ASSERT_EQ(rig->persistence->CloseFCSSession(session, nullptr), 0);
        // The five-parameter form logs the close of a session that is not the active one too (the active
        // one's log goes into the file with its close).
        if (form == EZarvoOlderForm::FiveParameter)
        {
            EXPECT_TRUE(Log().contains("ACTION : Data File Closed: " + rig->Path("full.fcs")));
        }
        EXPECT_TRUE(ReadAll(rig->Path("full.fcs")).contains("Data File Closed: "));

        CZarvoFCSSession* empty = rig->Open("empty.fcs", ZarvoAppend);
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(Log().contains("ACTION : Data File Created: " + rig->Path("empty.fcs")));
        rig->persistence->CloseFCSSession(empty, nullptr);
    }
}

// Appending to a file with data sets drops its log block's pointers in the working copy only: the user's
// file stays as it was until the close, which writes the whole log (the earlier lines and this session's)
// once behind the last data set.
TEST_F(OlderSession, AppendingRewritesTheWholeLogAtTheCloseAndLeavesTheFileAloneUntilThen)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        SCOPED_TRACE(Name(form));
        Make(form);
        Prepare("log.fcs");
        // A first appending session leaves the file with a log block.
        CZarvoFCSSession* first = rig->Open("log.fcs", ZarvoAppend);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(AppendSample(first, 2), 0);
        ASSERT_EQ(rig->persistence->CloseFCSSession(first, nullptr), 0);
        rig->engine.ResetLogFile();
        const QByteArray before = ReadAll(rig->Path("log.fcs"));
        ASSERT_EQ(before.mid(58, 14), "/ZRV$BEGINLOG/");
        ASSERT_GT(before.mid(72, 10).trimmed().toLongLong(), 0);
        CZarvoFCSSession* session = rig->Open("log.fcs", ZarvoAppend);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(AppendSample(session, 3), 0);
        EXPECT_EQ(ReadAll(rig->Path("log.fcs")), before);
        ASSERT_EQ(rig->persistence->CloseFCSSession(session, nullptr), 0);

        const QByteArray after = ReadAll(rig->Path("log.fcs"));
        const qint64 begin = after.mid(72, 10).trimmed().toLongLong();
        const qint64 end = after.mid(94, 10).trimmed().toLongLong();
        ASSERT_GT(begin, 0);
        ASSERT_EQ(end, after.size());
        const QByteArray log = after.mid(begin, end - begin);
        EXPECT_EQ(log.count("Data File Appended: "), 2) << log.toStdString();
        EXPECT_EQ(log.count("Session Closed"), 2) << log.toStdString();
    }
}

// A settings file is known by its suffix in any case; a name merely containing ".zst" is a data file.
TEST_F(OlderSession, FiveParameterSettingsFilesAreNotLogged)
{
    Make(EZarvoOlderForm::FiveParameter);
    struct Case
    {
        const char* name;
        bool logged;
    };
    for (const Case& c : {Case{"set.zst", false}, Case{"SET.ZST", false}, Case{"set.Zst", false},
                          Case{"a.zst.fcs", true}, Case{"zst", true}})
    {
        SCOPED_TRACE(c.name);
        rig->engine.ResetLogFile();
        const QString before = Log();
        CZarvoFCSSession* session = rig->Open(c.name, ZarvoCreate);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(rig->persistence->AppendFCSDatasetNoEvents(session), 0);
        ASSERT_EQ(rig->persistence->CloseFCSSession(session, nullptr), 0);
        EXPECT_EQ(Log() != before, c.logged);
    }
    EXPECT_FALSE(CZarvoPersistenceEngineOlder::IsSettingsFileName("a.zst.fcs"));
    EXPECT_TRUE(CZarvoPersistenceEngineOlder::IsSettingsFileName("C:\\x\\B.ZsT"));
}

// The quantitation form asks the engine about every existing file before opening it (settings sessions
// too) and fails with 1, handing out no session, when the engine says it must be converted; the
// five-parameter form never asks, nor does a new file.
TEST_F(OlderSession, TheQuantitationFormAsksWhetherAnExistingFileMustBeConverted)
{
    struct Case
    {
        EZarvoOlderForm form;
        ZarvoAccessMode mode;
        bool settings;
        int answer;
        bool asked;
        int result;
    };
    const Case cases[] = {
        {EZarvoOlderForm::Quantitation, ZarvoRead, false, 0, true, 0},
        {EZarvoOlderForm::Quantitation, ZarvoUpdate, false, 1, true, 1},
        {EZarvoOlderForm::Quantitation, ZarvoAppend, true, 1, true, 1},
        {EZarvoOlderForm::Quantitation, ZarvoAppend, false, 0, true, 0},
        {EZarvoOlderForm::Quantitation, ZarvoCreate, false, 1, false, 0},
        {EZarvoOlderForm::FiveParameter, ZarvoRead, false, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << Name(c.form) << " mode " << int(c.mode) << " answer " << c.answer);
        Make(c.form);
        Prepare("old.fcs");
        rig->engine.convertAnswer = c.answer;
        CZarvoFCSSession* session = reinterpret_cast<CZarvoFCSSession*>(1);
        const QByteArray path = rig->Utf8(c.mode == ZarvoCreate ? "new.fcs" : "old.fcs");
        EXPECT_EQ(rig->persistence->OpenFCSSession(path.constData(), c.mode, session, c.settings, false), c.result);
        EXPECT_EQ(rig->engine.convertAsked, c.asked ? QStringList{QString::fromUtf8(path)} : QStringList{});
        if (c.result != 0)
        {
            EXPECT_EQ(session, nullptr);
        }
        else
        {
            ASSERT_NE(session, nullptr);
            EXPECT_EQ(rig->persistence->CloseFCSSession(session, nullptr), 0);
        }
    }
}

// With too little space the host is offered "Retry" and "Close File"; "Close File" closes without the log.
// A close that cannot save (the drive does not answer) reports failure, keeps the working copy and leaves
// the user's file exactly as it was.
TEST_F(OlderSession, TooLittleSpaceAsksAndAFailedCloseKeepsTheUsersFile)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        SCOPED_TRACE(Name(form));
        Make(form);
        Prepare("kept.fcs");
        qint64 free = qint64(3) << 20;
        ZarvoSystem::Services services;
        services.freeBytes = [&free](const QString&) { return free; };
        ZarvoSystem::SetServices(services);
        rig->EnableHostQuestions(true);
        HostAnswers::Reset();
        HostAnswers::answers = {false};

        CZarvoFCSSession* session = rig->Open("kept.fcs", ZarvoAppend);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(AppendSample(session, 2), 0);
        rig->engine.SetDataModifiedFlag(true);
        EXPECT_EQ(rig->persistence->CloseFCSSession(session, rig->Utf8("kept.fcs")), 0);
        EXPECT_EQ(session, nullptr);
        ASSERT_EQ(HostAnswers::messages.size(), 1);
        EXPECT_TRUE(HostAnswers::messages[0].startsWith("Only 3 MB of free disk space left."));
        EXPECT_TRUE(HostAnswers::messages[0].endsWith("[Retry|Close File]"));

        const QByteArray before = ReadAll(rig->Path("kept.fcs"));
        free = -1;
        HostAnswers::Reset();
        session = rig->Open("kept.fcs", ZarvoAppend);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(AppendSample(session, 3), 0);
        EXPECT_EQ(rig->persistence->CloseFCSSession(session, rig->Utf8("kept.fcs")), 1);
        EXPECT_EQ(session, nullptr);
        EXPECT_EQ(ReadAll(rig->Path("kept.fcs")), before);
        ASSERT_EQ(HostAnswers::messages.size(), 1);
        EXPECT_TRUE(HostAnswers::messages[0].startsWith("ERROR::"));
        ZarvoSystem::ResetServices();
    }
}
} // namespace

namespace
{
// The five-parameter engine's set-up by the instrument's channel count.
TEST(OlderEngineSetUp, TheFiveParameterFormTakesItsConfigurationAndPmtsFromTheChannels)
{
    struct Case
    {
        int channels;
        short type;
        int pmtMask;
        int detectionChannels;
    };
    for (const Case& c : {Case{5, 4, 15, 5}, Case{4, 2, 7, 4}, Case{3, 1, 3, 4}, Case{6, 0, 3, 6}})
    {
        SCOPED_TRACE(c.channels);
        SetZarvoOlderForm(EZarvoOlderForm::FiveParameter);
        CTestInstrumentDriver driver(c.channels, 40000, 16);
        CTestAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
        EXPECT_EQ(engine.GetInstrumentType(), c.type); // 6 channels: the configuration it had (none yet)
        EXPECT_EQ(driver.Run().GetPMTstoUse(), c.pmtMask);
        EXPECT_EQ(driver.Run().GetPDstoUse(), 1);
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetNumChannels(), c.detectionChannels);
        engine.Shutdown();
    }
}
} // namespace
