// The session file of the Acquire mode: its default name and suffix, what an existing file allows by the
// user's rights, replacing a file only once the preparation is accepted, appending, the method and the
// compensation taken from files, the worklist written beside the session, and closing the session.
#include "TAcqManagerFixture.h"

#include "SessionTestFiles.h"

#include "acq/TAcqPrepareDialog.h"
#include "acq/TAcqRunItem.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TSettings.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "worklist/TTrovlaneDialog.h"
#include "model/TTrovlaneWorklist.h"

#include "CPlenwickAssayEngine.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSSession.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

#include "support/TScopedUserRole.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The role number goes both to the scoped role and into the section name of the rights file. The
// two must agree, or the restrictions written would apply to another role.
constexpr int kSupervisor = 1;

// A file that is missing or cannot be opened gives an empty array, just as an empty file does. A
// comparison before and after therefore says something only if the content before was not empty.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---------------------------------------------------------------------------------------------------
// Names.

TEST(AcqSessionFileName, TheDefaultNameIsTheLocalTimeWithTwelveHourClockInEnglishWhateverTheLanguage)
{
    // The times cover the turns of the twelve-hour clock: five past midnight is 12-05-00am, just
    // after noon is 12-00-59pm, and 14:15 becomes 02-15-09pm with its leading zero.
    const struct
    {
        QDateTime time;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2014, 3, 7), QTime(14, 15, 9)), "2014-03-07_at_02-15-09pm.fcs"},
        {QDateTime(QDate(2026, 12, 18), QTime(0, 5, 0)), "2026-12-18_at_12-05-00am.fcs"},
        {QDateTime(QDate(2026, 1, 2), QTime(12, 0, 59)), "2026-01-02_at_12-00-59pm.fcs"},
        {QDateTime(QDate(2026, 1, 2), QTime(9, 30, 1)), "2026-01-02_at_09-30-01am.fcs"},
    };
    // A default-constructed QLocale copies the current default, which is put back at the end. The
    // loop uses EXPECT and not ASSERT, so a failure cannot leave early and hand a foreign language
    // to later tests.
    const QLocale previous;
    for (const QLocale& language : {QLocale::c(), QLocale(QLocale::German), QLocale(QLocale::Japanese)})
    {
        QLocale::setDefault(language);
        for (const auto& c : cases)
            EXPECT_EQ(TAcqManager::defaultSessionFileName(c.time), QLatin1String(c.name))
                << qPrintable(language.name());
    }
    QLocale::setDefault(previous);
}

// A suffix in any mix of cases is kept as typed. Only the very end of the name counts, so
// run.fcs.bak still gets one, and an empty name stays empty instead of becoming a bare suffix.
TEST(AcqSessionFileName, ANameWithoutTheFcsSuffixGetsItInCapitals)
{
    const struct
    {
        const char* chosen;
        const char* used;
    } cases[] = {
        {"/data/run1", "/data/run1.FCS"},
        {"/data/run1.fcs", "/data/run1.fcs"},
        {"/data/run1.FcS", "/data/run1.FcS"},
        {"/data/run1.txt", "/data/run1.txt.FCS"},
        {"/data/run.fcs.bak", "/data/run.fcs.bak.FCS"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAcqManager::sessionFileNameWithSuffix(QLatin1String(c.chosen)), QLatin1String(c.used))
            << c.chosen;
}

// ---------------------------------------------------------------------------------------------------
// The manager on the simulated plate instrument.

class AcqSessionFile : public TAcqManagerFixture
{
protected:
    // The folder setting points the preparation dialog at the temporary folder, where the tests
    // look for the session files.
    void SetUp() override
    {
        TAcqManagerFixture::SetUp();
        build("plate");
        ASSERT_NE(mManager->engine(), nullptr);
        TSettings settings;
        settings.setValue(QStringLiteral("LastDataSetDir"), mFolder.path());
    }

    // A session file of this assay with a data set for each position.
    QString writeSession(const QString& name, const QStringList& positions, const QString& methodText = {})
    {
        CZarvoAssayEngine* engine = mManager->engine();
        CZarvoPersistenceEngine* persistence = engine->GetPersistenceEngine();
        const QString file = path(name);
        // Written as the bench acquires, also for a manager in link mode.
        const bool automation = engine->GetAutomationMode();
        // Automation is switched off for the writing and restored on both ways out, so the manager
        // under test finds the engine's mode as it was.
        engine->SetAutomationMode(false);
        CZarvoFCSSession* session = nullptr;
        // Opening for appending also creates a file that does not exist yet, which is how the
        // tests get their new ones.
        EXPECT_EQ(persistence->OpenFCSSession(file.toUtf8().constData(), ZarvoAppend, session, false, false),
                  0);
        // The failed expectation above does not end the function, so a null session is caught here
        // before it is used.
        if (!session)
        {
            engine->SetAutomationMode(automation);
            return file;
        }
        // The method text has to be set before the data sets are appended, because each takes it
        // from the engine as it is written.
        if (!methodText.isEmpty())
            engine->AddAnalysisDataToFCSDataset(methodText);
        for (const QString& position : positions)
        {
            // The engine's current position is what marks the data set, so it is set before each
            // append.
            engine->SetCurrentWellNo(position);
            EXPECT_EQ(persistence->AppendFCSDataset(session, true), 0);
        }
        EXPECT_EQ(persistence->CloseFCSSession(session, nullptr), 0);
        // The session, position and method text are cleared from the engine. Left in place, they
        // would look like an open session to the manager or find their way into the next file
        // written.
        engine->SetActiveFCSSession(nullptr);
        engine->SetCurrentWellNo(QString());
        engine->AddAnalysisDataToFCSDataset(QString());
        engine->SetAutomationMode(automation);
        return file;
    }

    // A session file of this assay that nobody may change.
    QString writeLockedSession()
    {
        const QString file = writeSession(QStringLiteral("locked.fcs"), {QStringLiteral("A01")});
        EXPECT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        return file;
    }

    // An FCS file another program wrote.
    QString writeOtherAssaysFile()
    {
        SessionTestFiles::DataSet set;
        set.events = {{1.0f, 2.0f}};
        return SessionTestFiles::write(mFolder.path(), QStringLiteral("other.fcs"),
                                       SessionTestFiles::build({set}));
    }

    // The preparation dialog, answered by choosing the file with the output button and then accepting (1) or
    // cancelling (0); the answers to the file's questions follow in the queue.
    void answerPreparation(int result, bool chooseFile)
    {
        // The click happens while the dialog's request is being matched, so the questions it
        // raises are answered before the preparation itself gets its result. A request with any
        // other dialog is not taken.
        answer(result, QString(),
               [chooseFile](const TDialogRunner::Request& request)
               {
                   auto* dialog = qobject_cast<TAcqPrepareDialog*>(request.dialog);
                   if (!dialog)
                       return false;
                   if (chooseFile)
                       dialog->mSelectOutputFCSFileButton->click();
                   return true;
               });
    }

    // The text must match exactly, blanks and line breaks included. It is copied into the returned
    // function, which may therefore outlive the caller's string.
    static std::function<bool(const TDialogRunner::Request&)> saying(const QString& text)
    {
        return [text](const TDialogRunner::Request& request) { return request.text == text; };
    }

    // Only message boxes are listed; preparation dialogs and save-file questions are in mAsked too
    // but are left out here.
    std::vector<QString> messages() const
    {
        std::vector<QString> texts;
        for (const auto& request : mAsked)
            if (request.kind == TDialogRunner::Kind::Message)
                texts.push_back(request.text);
        return texts;
    }

    TGroupModel* groupModel() const { return mWorkspace->groupModel(); }
    TAnalysisTreeModel* tree() const { return mWorkspace->analysisTreeModel(); }
};

// These texts are compared in full with the boxes shown, so a change of wording or spacing in the
// manager has to be made here as well.
const QString kChooseAnotherName =
    QStringLiteral("\nFile already exists.\nPlease choose a different name.\n\n");
const QString kOverwriteQuestion = QStringLiteral("\nFile already exists.\nDo you want to overwrite it?\n\n");
const QString kAppendQuestion = QStringLiteral("\nFile already exists.\nDo you want to append to it?\n\n");
const QString kThreeWays = QStringLiteral("\nFile already exists. Do you wish to...     \n\n");
const QString kAppendWarning = QStringLiteral(
    "Warning:  Using the Append feature may result in software issues if position overlap occurs.");

// Restricts appending and overwriting for supervisors in the rights file of the scoped role.
void setFileRights(bool appendBarred, bool overwriteBarred)
{
    QSettings store(QDir(TAccessRights::rightsDir()).filePath(QStringLiteral("AccessRights.ini")),
                    QSettings::IniFormat);
    const QString role = TAccessRights::roleName(kSupervisor) + QLatin1Char('/');
    store.setValue(role + QLatin1String(TConstants::kDisableAppendToFiles), appendBarred);
    store.setValue(role + QLatin1String(TConstants::kDisableOverwriteFiles), overwriteBarred);
    // The values must be on disk before the manager reads the rights through its own settings
    // object.
    store.sync();
}

// The file's bytes are compared after each case, overwriting included: this slot only settles the
// name and the append flag and leaves the replacing to a later step.
TEST_F(AcqSessionFile, AnExistingFileIsAppendedToOrOverwrittenAsTheRightsAllowAndIsNeverTouchedMeanwhile)
{
    const QString existing = writeSession(QStringLiteral("existing.fcs"), {QStringLiteral("A01")});
    const QByteArray before = contentOf(existing);
    ASSERT_FALSE(before.isEmpty());

    struct Reply
    {
        const QString* text; // the box expected, null: the second save-file question
        int result;
    };
    // In the box with three ways 1 appends, 2 overwrites and 0 cancels; in the yes/no boxes 1 is
    // yes. Choosing to append always brings the warning box as well, overwriting does not.
    const struct
    {
        const char* name;
        bool appendBarred;
        bool overwriteBarred;
        std::vector<Reply> replies;
        bool chosen; // the existing file comes back, else an empty name
        bool append;
    } cases[] = {
        {"both barred", true, true, {{&kChooseAnotherName, 1}, {nullptr, 0}}, false, false},
        {"append barred, yes", true, false, {{&kOverwriteQuestion, 1}}, true, false},
        {"append barred, no", true, false, {{&kOverwriteQuestion, 0}, {nullptr, 0}}, false, false},
        {"overwrite barred, yes", false, true, {{&kAppendQuestion, 1}, {&kAppendWarning, 1}}, true, true},
        {"overwrite barred, no", false, true, {{&kAppendQuestion, 0}, {nullptr, 0}}, false, false},
        {"free, append", false, false, {{&kThreeWays, 1}, {&kAppendWarning, 1}}, true, true},
        {"free, overwrite", false, false, {{&kThreeWays, 2}}, true, false},
        {"free, cancel", false, false, {{&kThreeWays, 0}, {nullptr, 0}}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The role is in force before the rights are written and ends with each pass, so no case
        // inherits the rights of the one before.
        TScopedUserRole role(kSupervisor);
        setFileRights(c.appendBarred, c.overwriteBarred);
        mAsked.clear();
        answer(1, existing,
               [](const TDialogRunner::Request& r) { return r.kind == TDialogRunner::Kind::SaveFile; });
        for (const Reply& reply : c.replies)
        {
            // A null text stands for the save-file question coming back with the same file
            // proposed. Cancelling that second question gives the empty name. In "both barred",
            // for instance, the box is confirmed, the question returns and is cancelled.
            if (reply.text)
                answer(reply.result, QString(), saying(*reply.text));
            else
                answer(0, QString(),
                       [&existing](const TDialogRunner::Request& r)
                       { return r.kind == TDialogRunner::Kind::SaveFile && r.text == existing; });
        }

        QString name = existing;
        // The flag starts as the opposite of the expected value, so a slot that never wrote it
        // would fail.
        bool append = !c.append;
        mManager->slotRequestNewSessionName(name, append);

        EXPECT_EQ(name, c.chosen ? existing : QString());
        EXPECT_EQ(append, c.append);
        // An answer left over means that an expected box never came.
        EXPECT_TRUE(mAnswers.empty());
        for (const auto& request : mAsked)
        {
            if (request.kind == TDialogRunner::Kind::Message)
            {
                EXPECT_EQ(request.title, mWindow->windowTitle());
            }
        }
        EXPECT_EQ(contentOf(existing), before);
        // Answers left by a failed case are dropped, so that they cannot answer the next case's
        // questions.
        mAnswers.clear();
    }
}

// A read-only file is refused (not made writable), and so is appending to another assay's file.
TEST_F(AcqSessionFile, AReadOnlyFileAndAnotherAssaysFileAreRefused)
{
    const QString locked = writeLockedSession();
    const QString other = writeOtherAssaysFile();

    // The read-only file is refused at once with one box. The other assay's file first gets the
    // usual three ways, is chosen for appending, and only then turns out not to fit.
    const struct
    {
        QString file;
        QStringList boxes; // answered with OK in turn
    } cases[] = {
        {locked, {QStringLiteral("Selected FCS file is readonly.")}},
        {other,
         {kThreeWays,
          QStringLiteral(
              "Cannot append to the selected FCS file. It is incompatible with the current assay.")}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(qPrintable(c.file));
        // The owner, group and others' bits: those the user's own rights (root may write anything) leave.
        const auto fileBits = [&c] { return int(QFile::permissions(c.file)) & 0xF0FF; };
        // The mask 0xF0FF clears the four bits of 0x0F00, where Qt reports what the current user
        // may do, and keeps the stored bits of owner, group and others.
        const int bitsBefore = fileBits();
        const QByteArray before = contentOf(c.file);
        answer(1, c.file);
        for (const QString& box : c.boxes)
            answer(1, QString(), saying(box));

        QString name;
        // Both results start with the flag true, so the refusal has to reset it as well as leave
        // the name empty.
        bool append = true;
        mManager->slotRequestNewSessionName(name, append);

        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(append);
        EXPECT_TRUE(mAnswers.empty());
        EXPECT_EQ(fileBits(), bitsBefore);
        EXPECT_EQ(contentOf(c.file), before);
        mAnswers.clear();
    }
}

// Choosing "Overwrite" only notes the file: cancelling the preparation leaves it, a session that does not
// open gives it back, and one that opens replaces it without leaving a copy behind.
TEST_F(AcqSessionFile, AnOverwrittenFileGoesOnlyOnceTheSessionOpens)
{
    const QString existing = writeSession(QStringLiteral("replace.fcs"), {QStringLiteral("A01")});
    const QByteArray before = contentOf(existing);
    // Hidden files are listed too, so a copy set aside under a hidden name would also show up.
    const auto onlyTheFile = [this, &existing]
    {
        return QDir(mFolder.path()).entryList(QDir::Files | QDir::Hidden) ==
               QStringList{QFileInfo(existing).fileName()};
    };
    bool appending = true;

    // Cancelled after choosing to overwrite.
    answerPreparation(0, true);
    // The answers follow the order of the questions: the preparation dialog, the file it asks for
    // when the button is clicked, then what to do with the existing file.
    answer(1, existing);
    answer(2, QString(), saying(kThreeWays));
    EXPECT_FALSE(mManager->prepareSessionFile(appending));
    EXPECT_TRUE(mAnswers.empty());
    EXPECT_EQ(contentOf(existing), before);
    EXPECT_TRUE(onlyTheFile());

    // Accepted, but the engine cannot open a session.
    CPlenwickAssayEngine idle;
    // This engine has not been set up, so opening a session on it fails after the dialog has been
    // accepted. That is the moment when the old file might already have been moved away.
    mManager->setEngine(&idle);
    answerPreparation(1, true);
    answer(1, existing);
    answer(2, QString(), saying(kThreeWays));
    answer(1, QString(), saying(QStringLiteral("Persistence engine could not open the FCS session.")));
    EXPECT_FALSE(mManager->prepareSessionFile(appending));
    // With null the manager goes back to its own engine, which the last part needs to open a real
    // session.
    mManager->setEngine(nullptr);
    EXPECT_TRUE(mAnswers.empty());
    EXPECT_EQ(contentOf(existing), before);
    EXPECT_TRUE(onlyTheFile());

    // Accepted, and the session opens.
    answerPreparation(1, true);
    answer(1, existing);
    answer(2, QString(), saying(kThreeWays));
    // Overwriting starts a new session, so the flag must come back false although it was true on
    // the way in.
    EXPECT_TRUE(mManager->prepareSessionFile(appending));
    EXPECT_FALSE(appending);
    EXPECT_TRUE(mManager->isSessionOpen());
    EXPECT_NE(contentOf(existing), before);
    // The old file may be set aside under a name with "overwritten" in it while the new one opens;
    // once that has worked no such name may remain.
    for (const QString& name : QDir(mFolder.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(QLatin1String("overwritten"))) << qPrintable(name);
    // Despite its name this slot closes the session. It runs here so that the file is not left
    // open when the test ends.
    mManager->slotBtnSaveSampleClicked();
}

// Appending continues the file's counter in either form, and a worklist whose positions the file already
// holds is refused and leaves the file untouched.
TEST_F(AcqSessionFile, AppendingContinuesTheCounterAndRefusesPositionsTheFileHolds)
{
    const QString existing =
        writeSession(QStringLiteral("plate.fcs"), {QStringLiteral("A01"), QStringLiteral("A02")});
    CZarvoAssayEngine* engine = mManager->engine();

    // The result is true only if the session opened and was also reported as appending. Unused
    // answers are dropped, so each call starts with an empty queue.
    const auto openForAppending = [&]
    {
        answerPreparation(1, true);
        answer(1, existing);
        answer(1, QString(), saying(kThreeWays));
        answer(1, QString(), saying(kAppendWarning));
        bool appending = false;
        const bool opened = mManager->prepareSessionFile(appending);
        mAnswers.clear();
        return opened && appending;
    };

    // The file holds two data sets. Single samples count on with the number of the next one, 3,
    // while the plate form takes the number already there, 2.
    const struct
    {
        bool singleSample;
        int counter;
    } forms[] = {{true, 3}, {false, 2}};
    for (const auto& form : forms)
    {
        ASSERT_TRUE(openForAppending());
        mManager->bindSessionObjects(true, form.singleSample);
        EXPECT_EQ(engine->GetSampleCounter(), form.counter) << form.singleSample;
        ASSERT_NE(mManager->session(), nullptr);
        // Binding for an append brings the stored data sets into the session, so the user sees the
        // earlier wells beside the new ones.
        EXPECT_EQ(mManager->session()->groupItems().size(), 2);
        mManager->slotBtnSaveSampleClicked();
    }

    const QByteArray before = contentOf(existing);
    ASSERT_TRUE(openForAppending());
    // Neither B01 nor T03 is in the file, so nothing is refused and the session stays open for the
    // next check.
    EXPECT_FALSE(mManager->refuseOverlappingPositions({QStringLiteral("B01"), QStringLiteral("T03")}));
    EXPECT_TRUE(mManager->isSessionOpen());

    // Opening the file asked its own boxes; they are forgotten so that only the refusal is
    // counted.
    mAsked.clear();
    // One position in common is enough to refuse the whole worklist. The message names only the
    // one in conflict, A02, and the session is closed.
    EXPECT_TRUE(mManager->refuseOverlappingPositions({QStringLiteral("B01"), QStringLiteral("A02")}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages().front().contains(QLatin1String("A02")));
    EXPECT_FALSE(messages().front().contains(QLatin1String("B01")));
    EXPECT_FALSE(mManager->isSessionOpen());
    // Opening for appending and closing again without a new data set must leave every byte as it
    // was.
    EXPECT_EQ(contentOf(existing), before);
}

// A worklist not yet saved goes beside the session as XML, under the first name no file has: an earlier
// worklist of that name stays as it was.
TEST_F(AcqSessionFile, TheWorklistGoesBesideTheSessionUnderTheFirstFreeName)
{
    // The editor is local and goes before the manager does, so the manager's pointer to it is
    // reset at the end of the test.
    TTrovlaneDialog editor(nullptr, mManager);
    mManager->setWorklistEditor(&editor);
    ASSERT_NE(editor.worklist(), nullptr);
    ASSERT_TRUE(editor.currentFileName().isEmpty());
    const QString earlier = SessionTestFiles::write(mFolder.path(), QStringLiteral("run.xml"), "<earlier/>");
    // With run.xml and run_1.xml taken, the first free name is run_2.xml. The extra number starts
    // at 1 here.
    SessionTestFiles::write(mFolder.path(), QStringLiteral("run_1.xml"), "<earlier/>");

    answerPreparation(1, true);
    answer(1, path(QStringLiteral("run")));
    bool appending = true;
    ASSERT_TRUE(mManager->prepareSessionFile(appending));

    const QString written = path(QStringLiteral("run_2.xml"));
    EXPECT_EQ(contentOf(earlier), QByteArray("<earlier/>"));
    EXPECT_EQ(contentOf(path(QStringLiteral("run_1.xml"))), QByteArray("<earlier/>"));
    EXPECT_TRUE(contentOf(written).contains("<"));
    // The editor and the worklist both have to learn the new name; the next session looks at it to
    // decide whether the worklist still needs a file.
    EXPECT_EQ(editor.currentFileName(), written);
    EXPECT_EQ(editor.worklist()->fileName, written);

    // A worklist that has its file keeps it.
    mManager->slotBtnSaveSampleClicked();
    answerPreparation(1, true);
    answer(1, path(QStringLiteral("second.FCS")));
    ASSERT_TRUE(mManager->prepareSessionFile(appending));
    // The worklist already belongs to run_2.xml, so a second session writes no second.xml and
    // leaves the name alone.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("second.xml"))));
    EXPECT_EQ(editor.currentFileName(), written);
    mManager->slotBtnSaveSampleClicked();
    mManager->setWorklistEditor(nullptr);
}

// The companion names the file: nothing is asked, an existing file of this assay is appended to, the result
// CSV file opens beside the session, and every failure ends without a box (the companion gets the reply).
class AcqSessionFileLinked : public AcqSessionFile
{
protected:
    // The base fixture's SetUp is called directly, past AcqSessionFile's, because that one would
    // build a manager without link mode.
    void SetUp() override
    {
        TAcqManagerFixture::SetUp();
        build("plate", {QStringLiteral("-ZarvoLink")});
    }
};

TEST_F(AcqSessionFileLinked, TheCompanionsFileOpensWithoutQuestionsAndFailuresShowNothing)
{
    ASSERT_TRUE(mManager->isLinkMode());
    const QString existing = writeSession(QStringLiteral("linked.fcs"), {QStringLiteral("A01")});
    const QString locked = writeLockedSession();
    const QString other = writeOtherAssaysFile();

    // The name without a suffix is a new file. The file with one data set is appended to unasked.
    // The read-only one and the other assay's do not open at all.
    const struct
    {
        QString name;
        bool opens;
        bool append;
    } cases[] = {
        {path(QStringLiteral("fresh")), true, false},
        {existing, true, true},
        {locked, false, false},
        {other, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(qPrintable(c.name));
        mAsked.clear();
        mManager->setLinkSessionName(c.name);
        const QByteArray before = contentOf(c.name);
        bool appending = !c.append;

        EXPECT_EQ(mManager->prepareSessionFile(appending), c.opens);

        // An empty list proves that not even a dialog was requested: with a companion in charge
        // nobody may be there to answer one.
        EXPECT_TRUE(mAsked.empty());
        CZarvoAssayEngine* engine = mManager->engine();
        EXPECT_EQ(mManager->isSessionOpen(), c.opens);
        // The result file follows the session: it is open exactly when the session is, so a
        // refused session leaves no CSV file active.
        EXPECT_EQ(engine->GetActiveCSVFile() != nullptr, c.opens);
        if (c.opens)
        {
            EXPECT_EQ(appending, c.append);
            // The expected CSV path comes from the final session name. "fresh" first becomes
            // fresh.FCS and then fresh.csv; the pattern ignores case and matches only at the end.
            QString csv = TAcqManager::sessionFileNameWithSuffix(c.name);
            csv.replace(
                QRegularExpression(QStringLiteral("\\.fcs$"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral(".csv"));
            EXPECT_EQ(engine->GetPersistenceEngine()->GetCSVTargetPath(), csv);
            CZarvoCSVFile* file = engine->GetActiveCSVFile();
            // The engine lets go of the CSV file before it is closed, so that it never holds a
            // pointer to a closed one.
            engine->SetActiveCSVFile(nullptr);
            engine->GetPersistenceEngine()->CloseCSVFile(file);
            // The session is closed so that the next case starts without one.
            mManager->slotBtnSaveSampleClicked();
        }
        else
        {
            EXPECT_EQ(contentOf(c.name), before);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Methods and compensation from files.

TEST_F(AcqSessionFile, MethodsComeFromMethodDocumentsAndDataFilesWhateverTheSuffixCase)
{
    TAnalysisMethod* source = tree()->newMethod();
    ASSERT_NE(source, nullptr);
    source->setName(0, QStringLiteral("Viability"));
    QString documentText;
    {
        // The block ends the stream before its text is used.
        QTextStream stream(&documentText);
        tree()->writeMethod(source, stream);
    }
    // The same text is stored under both spellings, so the suffix check is the only thing that can
    // tell them apart.
    for (const char* name : {"viability.zpk", "VIABILITY.ZPK"})
    {
        QFile file(path(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(documentText.toUtf8());
    }
    // A data file carries the method as a document in its data set, so it is written by another
    // function than the method file's text.
    QDomDocument document;
    tree()->writeMethodDocument(document, source);
    const QString dataFile =
        writeSession(QStringLiteral("withmethod.fcs"), {QStringLiteral("A01")}, document.toString(1));

    const struct
    {
        QString file;
        QString name; // the loaded method's
    } cases[] = {
        {path(QStringLiteral("viability.zpk")), QStringLiteral("Viability")},
        {path(QStringLiteral("VIABILITY.ZPK")), QStringLiteral("Viability")},
        {dataFile, QStringLiteral("withmethod.fcs")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(qPrintable(c.file));
        mAsked.clear();
        TAnalysisMethod* method = nullptr;
        mManager->slotRequestOpenAnalysisMethodFile(c.file, &method);
        ASSERT_NE(method, nullptr);
        // A method from a method document keeps its own name, while one from a data file is named
        // after that file. Only the beginning is compared, which leaves room for an addition to
        // the name.
        EXPECT_TRUE(method->name(0).startsWith(c.name)) << qPrintable(method->name(0));
        EXPECT_TRUE(messages().empty());
    }

    // No file of this name is written and its suffix belongs to neither kind. The pointer must
    // stay null and exactly one message must say so.
    mAsked.clear();
    TAnalysisMethod* none = nullptr;
    mManager->slotRequestOpenAnalysisMethodFile(path(QStringLiteral("settings.zst")), &none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(messages(), std::vector<QString>{
                              QStringLiteral("Could not retrieve analysis method from the selected file.")});
}

TEST_F(AcqSessionFile, AMethodNeedingParametersTheInstrumentLacksIsRefusedAndLeavesTheTree)
{
    TAnalysisMethod* source = tree()->newMethod();
    source->setName(0, QStringLiteral("Needs UV"));
    source->setRequiredParams({QStringLiteral("UV1-HLin"), QStringLiteral("UV2-HLog")});
    QString documentText;
    {
        QTextStream stream(&documentText);
        tree()->writeMethod(source, stream);
    }
    // Removing the item from the tree does not delete it, so that is done by hand. It has to go,
    // or the later search by name would find this original and not a wrongly kept copy.
    tree()->removeTopLevelItem(source);
    delete source;
    QFile file(path(QStringLiteral("uv.zpk")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(documentText.toUtf8());
    // Closing writes the buffered text to disk before the manager reads the file.
    file.close();
    const int methodsBefore = tree()->rowCount();

    mAsked.clear();
    TAnalysisMethod* method = nullptr;
    mManager->slotRequestOpenAnalysisMethodFile(file.fileName(), &method);

    EXPECT_EQ(method, nullptr);
    // The method has to be read before its needs are known, so the refusal must leave neither a
    // row nor a name behind in the tree.
    EXPECT_EQ(tree()->rowCount(), methodsBefore);
    EXPECT_EQ(tree()->findMethodByName(QStringLiteral("Needs UV")), nullptr);
    ASSERT_EQ(mAsked.size(), 1u);
    EXPECT_EQ(mAsked.front().title, QStringLiteral("Incompatible Method"));
    // The box lists every missing parameter on a line of its own, in the order in which the method
    // requires them.
    EXPECT_EQ(mAsked.front().text,
              QStringLiteral("This method requires the following parameters which are not available on this "
                             "instrument:\n          UV1-HLin\n          UV2-HLog"));
}

TEST_F(AcqSessionFile, ACompensationFileWithoutBothKeywordsChangesNothing)
{
    TAcqRunItem* live = mManager->liveRun();
    ASSERT_NE(live, nullptr);
    // The spill-over matrix and its identifier are of use only together, so either one alone is
    // treated like none.
    const struct
    {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> keywords;
    } cases[] = {
        {"no keyword", {}},
        {"spill-over only", {{"$SPILLOVER", "2,FSC-HLin,SSC-HLin,1,0.1,0.2,1"}}},
        {"identifier only", {{"ZRV$SPILLOVERUUID", "{6c1b3b8e-2f7a-4a53-9b1e-1d0f3c2a8e41}"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SessionTestFiles::DataSet set;
        set.events = {{1.0f, 2.0f}};
        set.keywords = c.keywords;
        // Each case writes the same file name anew, so the file read always holds just that case's
        // keywords.
        const QString file = SessionTestFiles::write(mFolder.path(), QStringLiteral("comp.fcs"),
                                                     SessionTestFiles::build({set}));
        // The transform, the current item and the number of change signals are noted before the
        // call, so that all three can be compared after it.
        auto* transform = live->eventTransform();
        TGroupItem* current = groupModel()->currentGroupItem();
        int changes = 0;
        // The function holds a reference to the local counter, so the connection is cut before the
        // counter goes out of scope.
        const auto connection = QObject::connect(groupModel(), &TGroupModel::currentGroupItemChanged,
                                                 [&changes](TGroupItem*, TGroupItem*) { ++changes; });

        mManager->applyCompensationFile(file);

        QObject::disconnect(connection);
        EXPECT_EQ(live->eventTransform(), transform);
        EXPECT_EQ(groupModel()->currentGroupItem(), current);
        // The count also catches a selection that changed and was put back, which comparing the
        // item before and after would miss.
        EXPECT_EQ(changes, 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Closing.

TEST_F(AcqSessionFile, ClosingTheSessionNamesItsObjectsAfterTheFileAndForgetsThem)
{
    // The dialog is accepted without choosing a file, so the session takes the default name made
    // from the current time.
    answer(1, QString(),
           [](const TDialogRunner::Request& r) { return qobject_cast<TAcqPrepareDialog*>(r.dialog); });
    bool appending = true;
    ASSERT_TRUE(mManager->prepareSessionFile(appending));
    EXPECT_FALSE(appending);
    CZarvoFCSSession* file = mManager->engine()->GetActiveFCSSession();
    ASSERT_NE(file, nullptr);
    QString fileName;
    file->GetParentFileName(fileName);
    // The default file must lie in the folder from the settings. Its exact name depends on the
    // clock, so only the fixed "_at_" within it is checked.
    EXPECT_EQ(QFileInfo(fileName).absolutePath(), QFileInfo(mFolder.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(fileName).fileName().contains(QLatin1String("_at_")));

    mManager->bindSessionObjects(false, false);
    // QPointer turns null when its object is deleted. Still set after closing, the two show that
    // the manager only forgot the session and the group and did not destroy them.
    QPointer<TSession> session = mManager->session();
    QPointer<TAnalysedGroup> group = mManager->analysedGroup();
    ASSERT_TRUE(session && group);
    // While the session runs the group bears a placeholder; the file's name replaces it on
    // closing.
    EXPECT_EQ(group->name(0), QStringLiteral("<current acquisition>"));

    mManager->slotBtnSaveSampleClicked();

    EXPECT_FALSE(mManager->isSessionOpen());
    EXPECT_EQ(mManager->engine()->GetActiveFCSSession(), nullptr);
    EXPECT_EQ(mManager->session(), nullptr);
    EXPECT_EQ(mManager->analysedGroup(), nullptr);
    ASSERT_TRUE(session && group);
    EXPECT_EQ(session->name(0), QFileInfo(fileName).fileName());
    EXPECT_EQ(group->name(0), QFileInfo(fileName).fileName());
    // Closing also takes the event transform off the live run, so the compensation of this session
    // does not carry over to what is shown next.
    EXPECT_EQ(mManager->liveRun()->eventTransform(), nullptr);
    EXPECT_FALSE(mManager->isRefreshTimerRunning());
}
} // namespace
