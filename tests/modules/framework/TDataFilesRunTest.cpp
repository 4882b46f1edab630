// The test program's window on its own build in demo mode, writing real data files: an aborted sample is
// never appended, a CSV append answering 12 closes both files through the library, a disk full after the
// first sample keeps that sample and tells the operator, and settings files are saved and retrieved.
#include "TFrameworkTestForm.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace
{
using Functions = TZarvoCore::Functions;
// The replacement functions below capture nothing, so they reach the real table and the call list
// through these globals.
Functions gReal;
std::vector<std::string> gCalls;
int32_t gCsvAnswer = 0;

// Gives each test its own root folder with a recording in it, and answers every dialog from a
// queue. What SetUp changes for the whole process, such as the environment, the function table and
// the time scale, TearDown puts back.
struct DataFilesRunTest : ::testing::Test
{
    QTemporaryDir root;
    // Read when the fixture is constructed, so before SetUp overwrites the variable.
    QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    std::unique_ptr<TScopedDialogHandler> handler;
    // Answers: a button caption (its lines joined by a blank) for a question, a name for a file dialog.
    std::deque<QString> replies;
    // The text of every request in order; a test clears it to look at one stage only.
    QStringList asked;
    QString recording;
    Functions saved;

    void SetUp() override
    {
        // Comes first, so that the paths asked of ZarvoSystem below are worked out with the test's
        // own root.
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        ASSERT_TRUE(TZarvoCore::Instance().Resolve());
        // A copy, because Table() gives access to the live table that a test may change.
        saved = TZarvoCore::Instance().Table();
        QSettings machine(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        machine.setValue(QStringLiteral("SOFTWARE/Zarvo/Fennoxar/DemoMode"), QStringLiteral("Allowed"));
        // Puts the key in the file now, for readers that open the file by themselves.
        machine.sync();
        QDir().mkpath(ZarvoSystem::SamplesFolder());
        ZarvoRawGenerator::Options options;
        options.channels = 8;
        options.pulses = 2000;
        options.populations = ZarvoRawGenerator::PopulationsNamed(QStringLiteral("expression"));
        recording = ZarvoSystem::SamplesFolder() + QStringLiteral("/Demo.RAW");
        QString error;
        ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, recording,
                                                  ZarvoSystem::SamplesFolder() + QStringLiteral("/truth.csv"),
                                                  nullptr, &error))
            << error.toStdString();
        QDir().mkpath(ZarvoSystem::AccessRightsFolder());
        QFile administrator(ZarvoSystem::AccessRightsFolder() + QStringLiteral("/Administrator.txt"));
        // Opening for writing is enough: it leaves an empty file, closed when the object goes out
        // of scope.
        ASSERT_TRUE(administrator.open(QIODevice::WriteOnly));
        // Stands in for the operator. Every request except the choice of a recording uses up one
        // reply, so the queue must follow the order in which the program asks, unexpected
        // questions included.
        handler = std::make_unique<TScopedDialogHandler>(
            [this](TDialogRunner::Request& request)
            {
                asked << request.text;
                // Tested before a reply is taken, so tests need not queue the recording.
                if (request.title == QLatin1String("Select a RAW Data File"))
                {
                    request.answer = recording;
                    return 1;
                }
                // With an empty queue a question gets its first button, and a file dialog is
                // cancelled with 0.
                const QString reply = replies.empty() ? QString() : replies.front();
                if (!replies.empty())
                    replies.pop_front();
                if (request.kind == TDialogRunner::Kind::Message || request.kind == TDialogRunner::Kind::Dialog)
                {
                    for (int i = 0; i < request.buttons.size(); ++i)
                    {
                        QString caption = request.buttons[i];
                        // The pair goes first. If the lone return were replaced before it, a line
                        // feed would stay in the caption and no reply could match.
                        caption.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
                        if (caption == reply)
                            return i + 1;
                    }
                    // A reply that matches no caption has been used up all the same, and presses
                    // the first button.
                    return 1;
                }
                // Replies are bare names: run1 becomes the samples folder, a slash and run1.
                // Result 1 accepts the name.
                request.answer = reply.isEmpty() ? QString() : ZarvoSystem::SamplesFolder() + QLatin1Char('/') + reply;
                return reply.isEmpty() ? 0 : 1;
            });
        ZarvoClock::SetTimeScale(100);
        Vcl::SetWorkArea(QRect(0, 0, 1280, 800));
        // Globals outlive a test, so the previous test's calls have to go.
        gCalls.clear();
        gCsvAnswer = 0;
    }

    void TearDown() override
    {
        ZarvoSystem::ResetServices();
        // Restores the table even when a failed ASSERT has left a test with its replacements still
        // in place.
        TZarvoCore::Instance().Table() = saved;
        ZarvoClock::SetTimeScale(1);
        // Removed by hand while the members its lambda uses still exist; replies and asked are
        // declared after it and would be destroyed before it.
        handler.reset();
        qputenv("ZARVO_ROOT", oldRoot);
    }

    static bool WaitFor(QLabel* label, const QString& text, int limitMs = 20000)
    {
        // The deadline is looked at between rounds of events, since processEvents waits until
        // something arrives. The label is read once more at the end, so a text that came in the
        // last round still counts.
        QDeadlineTimer deadline(limitMs);
        while (label->text() != text && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return label->text() == text;
    }

    static bool WaitIdle(TADAQFormBase& form, int limitMs = 20000)
    {
        QDeadlineTimer deadline(limitMs);
        while (form.IsProtocolRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return !form.IsProtocolRunning();
    }

    // New Data Set "name" and Adjust Settings on the recording.
    void OpenAndAdjust(TFrameworkTestForm& form, const QString& name)
    {
        // Assigning replaces the whole queue, so no reply is left over from an earlier stage.
        replies = {name};
        form.ActionNewSession->trigger();
        // An ASSERT in a helper returns from the helper only; the test goes on and fails at its
        // own checks.
        ASSERT_TRUE(form.SessionOpen);
        Adjust(form);
    }

    void Adjust(TFrameworkTestForm& form)
    {
        form.ActionThreshold->trigger();
        // Adjusting has to be under way before Next can end it, hence the wait for the title.
        ASSERT_TRUE(WaitFor(form.LAutoTitle, QStringLiteral("Adjust Settings...")));
        form.ActionNext->trigger();
        ASSERT_TRUE(WaitIdle(form));
        ASSERT_TRUE(form.SettingsAdjusted);
        form.LPeakNb->setValue(300);
        form.ApplyTerminationCount();
    }

    void Acquire(TFrameworkTestForm& form, const QString& id)
    {
        form.EditSampleID->setText(id);
        form.ActionStartExecute();
        ASSERT_TRUE(WaitFor(form.LAutoTitle, QStringLiteral("Current Sample Acquired")))
            << form.LAutoTitle->text().toStdString();
        // The title tells the stage and not that the protocol has ended, so both are waited for.
        ASSERT_TRUE(WaitIdle(form));
    }

    // The data sets' sample IDs as the suite's FCS reader finds them; "unreadable" when it could not.
    static QStringList SampleIDs(const QString& path)
    {
        QProcess python;
        // After -c the first extra argument is sys.argv[1], the tools folder, and the second is
        // the file. The script prints one entry per data set, ID and event total, as in
        // kept:300|refused:300, with 0 where there is no total.
        python.start(QStringLiteral(ZARVO_PYTHON),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import fcs_reader; "
                                     "r = fcs_reader.read_fcs(open(sys.argv[2], 'rb').read()); "
                                     "print('|'.join(d['keywords'].get('ZRV$SAMPLEID', '') + ':' + str(d['tot'] or 0) "
                                     "for d in r['datasets']) if r['valid'] else 'unreadable')"),
                      QStringLiteral(ZARVO_TOOLS_DIR), path});
        // A Python that does not start, or prints nothing in time, ends as an empty list and not
        // as "unreadable".
        python.waitForFinished(30000);
        const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        // Splitting an empty text would give one empty entry, which would look like a data set.
        return out.isEmpty() ? QStringList() : out.split(QLatin1Char('|'));
    }

    static QStringList IdsOnly(const QStringList& sets)
    {
        QStringList ids;
        // Keeps what stands before the first colon: kept:300 gives kept, and "unreadable" has no
        // colon and stays whole.
        for (const QString& set : sets)
            ids << set.section(QLatin1Char(':'), 0, 0);
        return ids;
    }
};

// The objects a form needs around it. Tests create it in their body, after SetUp has written the
// machine settings, and before the form, so that it outlives the form.
struct Program
{
    TVersionInfo info;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<THard> hard;
    Program()
    {
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // The argument list starts with the program name, as a command line does. The -demo switch
        // goes with the DemoMode key written in SetUp.
        hard = std::make_unique<THard>(QStringLiteral("Zarvo SolvanePro"),
                                       QStringList{QStringLiteral("ZarvoFrameworkTest"), QStringLiteral("-demo")},
                                       TModuleProgram().switches);
    }
};
} // namespace

TEST_F(DataFilesRunTest, AnAbortedSampleIsNeverAppendedAndACSVAnswerOf12ClosesBothFiles)
{
    Program program;
    ASSERT_TRUE(program.hard->DemoMode);
    {
        // The inner block destroys the form before the data file is read back.
        TFrameworkTestForm form(*program.common);
        form.show();
        ASSERT_NE(form.EngineHandle, 0);
        OpenAndAdjust(form, QStringLiteral("run1"));
        Acquire(form, QStringLiteral("kept"));
        // This call writes the pending sample; the disk-full test sees its refusal during the same
        // call.
        form.SetReadyForNextSample(true);
        // The next sample is aborted while it is acquired: it is never appended.
        form.EditSampleID->setText(QStringLiteral("aborted"));
        // Started directly, because Acquire would wait for a sample that completes.
        form.ActionStartExecute();
        // Escape must come while the sample is being acquired, not before it has begun.
        ASSERT_TRUE(WaitFor(form.LAutoTitle, QStringLiteral("Acquiring...")));
        form.ActionEscape->trigger();
        ASSERT_TRUE(WaitIdle(form));
        // Nothing is pending after the abort, so this time the call appends nothing.
        form.SetReadyForNextSample(true);
        Acquire(form, QStringLiteral("refused"));
        // Its CSV row cannot be written (12): both files are closed through the library.
        auto& table = TZarvoCore::Instance().Table();
        // Copied before the entries are replaced. Taken afterwards, the closing functions would
        // call themselves without end.
        gReal = table;
        // Only the CSV append is made to fail; the FCS append stays real, which is why "refused"
        // is found in the data file.
        table.ZarvoAssayEngine_AppendCSVDataset = [](ZarvoHandle, ZarvoHandle)
        {
            gCalls.push_back("AppendCSVDataset");
            return gCsvAnswer = 12;
        };
        // Notes the call and passes it on, so that the file really is closed and can be read
        // later.
        table.ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle engine, ZarvoHandle session, const char* path)
        {
            gCalls.push_back("CloseFCSSession");
            return gReal.ZarvoAssayEngine_CloseFCSSession(engine, session, path);
        };
        table.ZarvoAssayEngine_CloseCSVFile = [](ZarvoHandle engine, ZarvoHandle csv)
        {
            gCalls.push_back("CloseCSVFile");
            return gReal.ZarvoAssayEngine_CloseCSVFile(engine, csv);
        };
        ASSERT_TRUE(form.SamplePending);
        EXPECT_FALSE(form.SaveCurrentSample());
        // One attempt at the row and no second try, then the data file is closed before the CSV
        // file.
        EXPECT_EQ(gCalls, (std::vector<std::string>{"AppendCSVDataset", "CloseFCSSession", "CloseCSVFile"}));
        EXPECT_FALSE(form.SessionOpen);
        // Put back before close(), so that the form shuts down with the real functions.
        table = saved;
        form.close();
    }
    // The refused row's data set was written before it: the file keeps it, and no row names missing data.
    const QString fcs = ZarvoSystem::SamplesFolder() + QStringLiteral("/run1.PRO.FCS");
    EXPECT_EQ(IdsOnly(SampleIDs(fcs)), (QStringList{QStringLiteral("kept"), QStringLiteral("refused")}));
}

TEST_F(DataFilesRunTest, ADiskFullAfterTheFirstSampleKeepsItAndTellsTheOperator)
{
    Program program;
    {
        TFrameworkTestForm form(*program.common);
        form.show();
        OpenAndAdjust(form, QStringLiteral("full"));
        Acquire(form, QStringLiteral("first"));
        // Writes "first" while the disk still takes data; "second" is left pending when it fills
        // up.
        form.SetReadyForNextSample(true);
        Acquire(form, QStringLiteral("second"));
        // The disk of the samples folder takes nothing more.
        const QString samples = ZarvoSystem::SamplesFolder() + QLatin1Char('/');
        ZarvoSystem::Services services;
        // Answers how many bytes may be written: none below the samples folder, the full request
        // elsewhere, so a local file can still be made. The slash at the end of samples keeps a
        // neighbouring folder with a longer name from matching.
        services.writeAllowance = [samples](const QString& path, qint64 bytes)
        { return QFileInfo(path).absoluteFilePath().startsWith(samples) ? 0 : bytes; };
        ZarvoSystem::SetServices(services);
        // From here on the list holds only what the operator is told about the full disk.
        asked.clear();
        // The library offers to try the data set again: the operator closes the file instead.
        replies = {QStringLiteral("Close File")};
        // Saving "second" fails inside this call. The queued reply closes the file, and any
        // further question gets its first button.
        form.SetReadyForNextSample(true);
        EXPECT_FALSE(form.SessionOpen);
        EXPECT_FALSE(asked.isEmpty());
        // Lifts the limit before the form closes.
        ZarvoSystem::ResetServices();
        form.close();
    }
    // The disk took nothing more: the second data set was refused first (the operator closed the file without
    // it), so its row was never written; the first sample stays in the data file, and the result file that
    // could not be copied is kept in the local file named to the operator.
    const QString told = asked.join(QLatin1Char(' ')).remove(QLatin1String("\r\n"));
    // The messages may break inside a sentence; with the line breaks removed these phrases match.
    EXPECT_TRUE(told.contains(QStringLiteral("FCS dataset could not be written"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Data is saved in the following local file:"))) << told.toStdString();
    QStringList kept;
    // Goes through every data file in the folder, so a second file with samples in it would fail
    // the check too.
    for (const QString& name : QDir(ZarvoSystem::SamplesFolder()).entryList({QStringLiteral("*.PRO.FCS")}, QDir::Files))
        kept << IdsOnly(SampleIDs(ZarvoSystem::SamplesFolder() + QLatin1Char('/') + name));
    EXPECT_EQ(kept, QStringList{QStringLiteral("first")}) << told.toStdString();
}

TEST_F(DataFilesRunTest, SettingsAreSavedWithoutEventsAndRetrievedSettingsOfferToBeSavedAfterAdjusting)
{
    Program program;
    {
        TFrameworkTestForm form(*program.common);
        form.show();
        // No data set is opened in this test; adjusting and saving settings work without one.
        Adjust(form);
        // The first reply presses a button in the settings question, the second names the file:
        // bench becomes bench.PRO.ZST.
        replies = {QStringLiteral("Save Settings"), QStringLiteral("bench")};
        form.SettingsButtonClicked();
        const QString file = ZarvoSystem::SamplesFolder() + QStringLiteral("/bench.PRO.ZST");
        ASSERT_TRUE(QFileInfo::exists(file)) << asked.join(QStringLiteral(" | ")).toStdString();
        const QStringList sets = SampleIDs(file);
        // The settings file reads as FCS with a single data set, and the :0 at the end of its
        // entry means that it holds no events.
        ASSERT_EQ(sets.size(), 1) << sets.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(sets.first().endsWith(QStringLiteral(":0"))) << sets.first().toStdString();

        // Retrieved, then adjusted with a changed voltage: the end of Adjust Settings offers to save them.
        replies = {QStringLiteral("Retrieve Settings"), QStringLiteral("bench.PRO.ZST")};
        asked.clear();
        form.SettingsButtonClicked();
        // Nobody triggers Adjust Settings here; retrieving the file starts it.
        ASSERT_TRUE(WaitFor(form.LAutoTitle, QStringLiteral("Adjust Settings...")))
            << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(form.SettingsRetrieved);
        // Counted from the retrieved value, so that the setting differs from the file.
        form.LbPM1->setValue(form.LbPM1->value() + 10);
        // Queued before Next, because the question comes up while the protocol runs to its end.
        replies = {QStringLiteral("No")};
        form.ActionNext->trigger();
        ASSERT_TRUE(WaitIdle(form));
        EXPECT_TRUE(asked.contains(QStringLiteral("Do you want to save the changes to the settings?")))
            << asked.join(QStringLiteral(" | ")).toStdString();
        // Answering No also ends the retrieved state.
        EXPECT_FALSE(form.SettingsRetrieved);
        form.close();
    }
}
