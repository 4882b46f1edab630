// Instrument settings files on the simulated instrument: what a saved file holds, a save that fails or may
// not replace the file, reading a file back (gains, threshold, method, count gate and termination count),
// refusals by the engine's compatibility answer, the retrieve command and the retrieval at start-up.
#include "TAcqManagerFixture.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqRunItem.h"
#include "kit/TPopupMenu.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TTrovlaneWorklist.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "worklist/TTrovlaneDialog.h"

#include "CPlenwickAssayEngine.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// These texts are compared for exact equality with the titles and messages the manager hands to
// the dialog runner, so a change of wording there has to be made here as well.
const QString kSaveCaption = QStringLiteral("Save Instrument Settings Dialog");
const QString kRetrieveCaption = QStringLiteral("Retrieve Instrument Settings Dialog");
const QString kAdjustQuestion = QStringLiteral("Do you wish to run Adjust Settings?");
const QString kUnreadable =
    QStringLiteral("Sorry, this settings file does not appear to be the correct type for "
                   "this Assay, or there was a problem reading it.");
const QString kFailedToCreate = QStringLiteral("Failed to create the settings file.");
const QString kNoPermission =
    QStringLiteral("You do not have sufficient permission to delete the selected file.");
const QString kFiveDecades =
    QStringLiteral("This instrument cannot run settings created on a 5 decade instrument.");

// A file that cannot be opened and an empty file both give an empty array. A before-and-after
// comparison therefore needs its own check that the first reading was not empty, or two failed
// reads would count as equal.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fault hook of the core's files, removed when the test's scope ends.
struct ScopedFaultHook
{
    // The hook is static state of CZarvoFile, shared by the engine's file code. The destructor
    // sets it to null and does not bring back an earlier hook, so two of these scopes must not be
    // nested.
    explicit ScopedFaultHook(CZarvoFile::FaultHook hook) { CZarvoFile::SetFaultHook(std::move(hook)); }
    ~ScopedFaultHook() { CZarvoFile::SetFaultHook(nullptr); }
};

// Helpers around one manager and its engine. A test calls build() first, since the accessors go
// through mManager; then it writes a file with writeFile() straight through the persistence
// engine, queues dialog answers and runs the manager's command with retrieve() or save(). What the
// user was shown is read from mAsked, what was stored from keyword(), and what took effect from
// the run driver, the detection engine and the manager. Files to be read back are thus mostly made
// without the manager's save, so a mistake in saving cannot hide one in reading.
class AcqSettingsFile : public TAcqManagerFixture
{
protected:
    CPlenwickAssayEngine* engine() const { return mManager->assayEngine(); }
    CZarvoPersistenceEngine* persistence() const { return engine()->GetPersistenceEngine(); }
    CZarvoRunDriver* run() const { return mManager->runDriver(); }
    TAnalysisTreeModel* tree() const { return mWorkspace->analysisTreeModel(); }

    // A method of the tree with one gate "Lymphs" on the instrument's first two parameters, as the text the
    // engine stores with a data set; the method leaves the tree again.
    QString methodText(const QString& name)
    {
        TAnalysisMethod* method = tree()->newMethod();
        method->setName(0, name);
        // The region needs two real parameter names of the live run. value() gives an empty string
        // past the end of the list, so a shorter list fails the expectation instead of reading out
        // of bounds.
        const QStringList parameters = mManager->liveRun()->rawParameterNames(false);
        EXPECT_GE(parameters.size(), 2);
        auto* region = new TRectRegion;
        region->setName(QStringLiteral("R1"));
        region->setParameters(parameters.value(0), parameters.value(1));
        method->gateManager()->newGate(nullptr, method->regionManager()->setRegion(region, 0),
                                       QStringLiteral("Lymphs"));
        QDomDocument document;
        // The text is taken while the method is still whole and in the tree. Removing it from the
        // tree does not free it, so the delete below is this helper's job, and the manager later
        // meets a tree without this method.
        tree()->writeMethodDocument(document, method);
        tree()->removeTopLevelItem(method);
        delete method;
        return document.toString(1);
    }

    // A settings file as the save writes it (settings) or an acquired data file of this assay, a data set
    // with events: either with the keywords and method given.
    QString writeFile(const QString& name, bool settings, long count, const QString& gate,
                      const QString& method, const QList<QPair<QString, QString>>& more = {})
    {
        const QString file = path(name);
        // Written as the bench saves it, also for a manager in link mode.
        const bool automation = engine()->GetAutomationMode();
        engine()->SetAutomationMode(false);
        CZarvoFCSSession* session = nullptr;
        // A settings file is opened with ZarvoCreate, a data file with ZarvoAppend, and the same
        // flag later picks the matching append call. The checks are EXPECT and not ASSERT because
        // this function returns a value; a failed open is reported and the mode is still put back
        // at the end.
        EXPECT_EQ(persistence()->OpenFCSSession(file.toUtf8().constData(),
                                                settings ? ZarvoCreate : ZarvoAppend, session, settings,
                                                false),
                  0);
        // Keywords and method text go to the engine before the append, because the append is what
        // writes them out with the data set.
        engine()->AddKeyPairToFCSDataset(QStringLiteral("ZRV$COUNTGATE"), gate);
        // The count is stored exactly as given, with no range check, so a test can plant values
        // such as 99 or 250000 that the reading side has to deal with.
        engine()->AddKeyPairToFCSDataset(QStringLiteral("ZRV$TERMCOUNT"), QString::number(count));
        for (const auto& [keyword, value] : more)
            engine()->AddKeyPairToFCSDataset(keyword, value);
        engine()->AddAnalysisDataToFCSDataset(method);
        if (session)
        {
            // Settings are a data set without events. A data file goes through the append that
            // takes events, which lets the same keywords be tried in both kinds of file.
            EXPECT_EQ(settings ? persistence()->AppendFCSDatasetNoEvents(session)
                               : persistence()->AppendFCSDataset(session, true),
                      0);
            EXPECT_EQ(persistence()->CloseFCSSession(session, nullptr), 0);
        }
        // The active session and the analysis text are held by the engine, not by the session
        // closed above. They are set back so that this helper's method text does not stay behind
        // for a later save by the manager.
        engine()->SetActiveFCSSession(nullptr);
        engine()->AddAnalysisDataToFCSDataset(QString());
        engine()->SetAutomationMode(automation);
        return file;
    }
    QString writeSettings(const QString& name, long count, const QString& gate, const QString& method)
    {
        return writeFile(name, true, count, gate, method);
    }
    QString writeDataFile(const QString& name, long count, const QString& gate, const QString& method,
                          const QList<QPair<QString, QString>>& more = {})
    {
        return writeFile(name, false, count, gate, method, more);
    }

    // A compensation of two fluorescence channels of the plate instrument, as a data file stores it.
    static QList<QPair<QString, QString>> compensation()
    {
        // The spillover text is the channel count, the channel names, then the matrix row by row.
        // Here 2 channels give 2 x 2 numbers: the row 1, 0.25 says a quarter of GRN-HLin shows up
        // in RED-HLin, and the row 0.125, 1 says an eighth of RED-HLin shows up in GRN-HLin.
        return {
            {QStringLiteral("$SPILLOVER"), QStringLiteral("2,GRN-HLin,RED-HLin,1,0.25,0.125,1")},
            {QStringLiteral("ZRV$SPILLOVERUUID"), QStringLiteral("{5b3c1a52-9d1e-4f0b-8a9e-2f1c7d6e4b10}")}};
    }

    // The retrieve command choosing the file, and answering the adjust-settings question with No.
    void retrieve(const QString& file, bool expectQuestion = true)
    {
        // Answers are queued before the command is started, because the command asks its dialogs
        // while it runs and has finished when the click slot returns. The predicate ties an answer
        // to one kind of request, so the file name cannot go to a message box.
        answer(1, file,
               [](const TDialogRunner::Request& r) { return r.kind == TDialogRunner::Kind::OpenFile; });
        // Pass expectQuestion as false for a file that is refused: the command then ends before
        // the adjust question, and the answer would stay in the queue.
        if (expectQuestion)
            answer(0, QString(), [](const TDialogRunner::Request& r) { return r.text == kAdjustQuestion; });
        mManager->slotBtnRetrieveSettingsClicked(false);
    }

    void save(const QString& file)
    {
        // Just the file dialog gets an answer here. Messages that a failing save brings up are
        // recorded in mAsked, where the tests look for them through messages().
        answer(1, file,
               [](const TDialogRunner::Request& r) { return r.kind == TDialogRunner::Kind::SaveFile; });
        mManager->slotBtnSaveSettingsClicked(false);
    }

    std::vector<QString> messages() const
    {
        // File dialogs are left out and the order of asking is kept, so a test can compare the
        // whole list with the boxes it expects.
        std::vector<QString> texts;
        for (const auto& request : mAsked)
            if (request.kind == TDialogRunner::Kind::Message)
                texts.push_back(request.text);
        return texts;
    }

    std::optional<QString> keyword(const QString& file, const QString& name)
    {
        CZarvoFCSSession* session = nullptr;
        // A file that does not open and a keyword that is absent both give nullopt. A test that
        // expects an absent keyword should therefore also read one that is present, which shows
        // that the file could be opened.
        if (persistence()->OpenFCSSession(file.toUtf8().constData(), ZarvoRead, session, true, false) != 0)
            return std::nullopt;
        QString value;
        // The value is copied out of data set 0, the first one, before the session is closed.
        const bool found = session->GetKeywordValue(0, name, value) == 0;
        persistence()->CloseFCSSession(session, nullptr);
        return found ? std::optional<QString>(value) : std::nullopt;
    }

    QString log() const
    {
        QString text;
        // The log is searched as one text, so a check that a phrase is absent means something only
        // if no earlier step of the same test has logged that phrase.
        engine()->GetAllLogEntries(0xF, text);
        return text;
    }

    int pmGain(int channel) const
    {
        // The result code of GetPMGain is ignored. If the call leaves the index alone, the helper
        // returns -1, which is none of the gains the tests set and so fails the comparison.
        int index = -1;
        run()->GetPMGain(channel, index);
        return index;
    }

    // Read from the detection engine and not from the slider, so a test can tell a threshold that
    // reached the engine from one that was merely displayed.
    int threshold() const { return engine()->GetEventDetectionEngine()->GetMasterThreshold(); }

    // The command disabled every run control and gave them back by the state table (without a session
    // only the instrument's commands are on).
    bool controlsEnabledAgain() const { return mManager->runControls()->mAdjustSettingsAction->isEnabled(); }
};

// ---------------------------------------------------------------------------------------------------
// Saving.

TEST_F(AcqSettingsFile, ASavedFileHoldsTheInstrumentsSettingsTheManagersKeywordsAndTheMethod)
{
    build("plate");
    // A data file of the assay gives the manager a method with its count gate.
    retrieve(writeDataFile(QStringLiteral("acquired.fcs"), 2500, QStringLiteral("Lymphs"),
                           methodText(QStringLiteral("Lymphocytes"))));
    ASSERT_NE(mManager->countGate(), nullptr);
    // Forgets the dialogs of the retrieve, so that the count of one request below speaks for the
    // save alone: its file dialog, and no message after it.
    mAsked.clear();

    const QString file = path(QStringLiteral("assay.zst"));
    save(file);

    ASSERT_EQ(mAsked.size(), 1u);
    EXPECT_EQ(mAsked.front().title, kSaveCaption);
    EXPECT_EQ(mAsked.front().filter, QStringLiteral("Quorla Settings files (*.zst)"));
    // For a file dialog the request's text is the folder it starts in, not a message.
    EXPECT_EQ(mAsked.front().text, mFolder.path());
    EXPECT_EQ(mServices.lastDirectory(), mFolder.path());
    EXPECT_TRUE(log().contains(QStringLiteral("Save settings to file: ") + file));

    EXPECT_EQ(persistence()->DetermineFCSAssayCompatibility(file.toUtf8().constData(), false, true), 1);
    EXPECT_EQ(keyword(file, QStringLiteral("ZRV$COUNTGATE")), QStringLiteral("Lymphs"));
    // The manager was not given this number directly. It went from the data file's ZRV$TERMCOUNT
    // into the manager during the retrieve, and from there into the new file.
    EXPECT_EQ(keyword(file, QStringLiteral("ZRV$TERMCOUNT")), QStringLiteral("2500"));
    // The keyword is expected to be absent, not empty. The lines around it read other keywords of
    // the same file, so nullopt cannot come from a failed open here.
    EXPECT_EQ(keyword(file, QStringLiteral("ZRV$SUBREGIONLIST")), std::nullopt);
    // $TOT is the FCS keyword for the number of events, which is 0 because a settings file carries
    // none.
    EXPECT_EQ(keyword(file, QStringLiteral("$TOT")), QStringLiteral("0"));
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(mFolder.path()).entryList({QStringLiteral("assay.zst*")}, QDir::Files),
              QStringList{QStringLiteral("assay.zst")});
    EXPECT_TRUE(controlsEnabledAgain());
}

TEST_F(AcqSettingsFile, ACancelledSaveWritesNothing)
{
    build("plate");
    answer(0);
    mManager->slotBtnSaveSettingsClicked(false);
    // The trailing wildcard also catches a file with something added after .zst, such as a partly
    // written one beside the real name.
    EXPECT_TRUE(QDir(mFolder.path()).entryList({QStringLiteral("*.zst*")}, QDir::Files).isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("Save settings to file")));
    EXPECT_TRUE(controlsEnabledAgain());
}

// The old file stays byte for byte whatever goes wrong: the new one is written beside it and takes its
// name only once whole.
TEST_F(AcqSettingsFile, AFailedSaveLeavesTheOldFileByteForByte)
{
    build("plate");
    const QString file = writeSettings(QStringLiteral("old.zst"), 1234, QString(), QString());
    const QByteArray before = contentOf(file);
    // Without this check an unreadable file would give two empty arrays, and the comparisons in
    // the loop would pass with nothing compared.
    ASSERT_FALSE(before.isEmpty());

    // A hook gets the step and its byte count and returns the count to go on with. Returning bytes
    // unchanged means no fault. For a write of 4096 bytes the first hook returns 2048, a short
    // write as on a full disk; the second lets the writing succeed and returns -1 when the new
    // file is to take over the name.
    const struct
    {
        const char* what;
        CZarvoFile::FaultHook hook;
    } cases[] = {
        {"the disk fills while the data set is written", [](ZarvoFileStep step, const QString&, qint64 bytes)
         { return step == ZarvoFileStep::Write ? bytes / 2 : bytes; }},
        {"the new file cannot take the old one's name", [](ZarvoFileStep step, const QString&, qint64 bytes)
         { return step == ZarvoFileStep::Replace ? -1 : bytes; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mAsked.clear();
        {
            // The inner scope removes the hook before the checks, because keyword() reads through
            // the engine's own file code and should not run under the fault.
            ScopedFaultHook fault(c.hook);
            save(file);
        }
        EXPECT_EQ(contentOf(file), before);
        const std::vector<QString> texts = messages();
        // The message is searched for among the others instead of being compared with the whole
        // list, so further boxes about the same failure do not break the test.
        EXPECT_NE(std::find(texts.begin(), texts.end(), kFailedToCreate), texts.end());
        EXPECT_EQ(keyword(file, QStringLiteral("ZRV$TERMCOUNT")), QStringLiteral("1234"));
        EXPECT_TRUE(controlsEnabledAgain());
    }

    // Without a fault the same save replaces the file.
    mAsked.clear();
    // The count differs from the 1234 in the old file, so reading 4321 afterwards proves that the
    // content was replaced and not just left readable.
    mManager->setTerminationCount(4321);
    save(file);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(keyword(file, QStringLiteral("ZRV$TERMCOUNT")), QStringLiteral("4321"));
}

TEST_F(AcqSettingsFile, AReadOnlyFileIsNotReplaced)
{
    build("plate");
    const QString file = writeSettings(QStringLiteral("locked.zst"), 1234, QString(), QString());
    const QByteArray before = contentOf(file);
    // Takes away the write permission. On POSIX systems putting another file in place of this one
    // depends on the rights to the folder, not to the file, so the save has to look at the file's
    // own permission to refuse.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    save(file);
    EXPECT_EQ(messages(), std::vector<QString>{kNoPermission});
    EXPECT_EQ(contentOf(file), before);
    // The refusal comes before the save is logged, so the log does not claim a save that did not
    // happen.
    EXPECT_FALSE(log().contains(QStringLiteral("Save settings to file")));
    EXPECT_TRUE(controlsEnabledAgain());
}

// ---------------------------------------------------------------------------------------------------
// Reading back.

// The count gate chosen from the run controls' menu is the gate counted through (the entry named the gate
// by its id, which was read as a gate's address and set none).
TEST_F(AcqSettingsFile, TheCountGateChosenFromTheMenuIsTheGateCounted)
{
    build("plate");
    retrieve(writeDataFile(QStringLiteral("acquired.fcs"), 3000, QStringLiteral("Lymphs"),
                           methodText(QStringLiteral("Lymphocytes"))));
    // The gate is kept as a pointer because the test is about identity: the menu has to select
    // this very object, not just something with the same name.
    TGate* lymphs = mManager->analysisMethod()->gateManager()->findGate(QStringLiteral("Lymphs"));
    ASSERT_NE(lymphs, nullptr);
    // Picks the entry of the open menu as a person does, with the keys.
    const auto choose = [this](const QString& text) {
        // The timer is set before the popup is requested. The menu runs its own event loop inside
        // the emit below, so code after the emit would run too late; the timer fires within that
        // loop and finds the open menu.
        QTimer::singleShot(0, [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* entry : menu->actions())
            {
                if (entry->text() == text)
                    menu->setActiveAction(entry);
            }
            // Makes sure the wanted entry is the active one before Return is sent. If no entry
            // matched, the text would be empty or another entry's, and the key would choose the
            // wrong thing. An ASSERT here leaves the lambda, not the test.
            ASSERT_EQ(menu->activeAction() ? menu->activeAction()->text() : QString(), text);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        emit mManager->runControls()->mCountGateCombo->signalShowPopup();
    };
    // The retrieve has already set the gate to Lymphs. It is cleared first so that the result
    // below can come only from the menu.
    mManager->setCountGate(nullptr);
    choose(QStringLiteral("Lymphs"));
    EXPECT_EQ(mManager->countGate(), lymphs);
    EXPECT_EQ(mManager->runControls()->mCountGateCombo->currentText(), QStringLiteral("Lymphs"));
    // Choosing no gate has two texts: the menu entry reads <ungated>, while the combo box shows
    // All Events once the count gate is null.
    choose(QStringLiteral("<ungated>"));
    EXPECT_EQ(mManager->countGate(), nullptr);
    EXPECT_EQ(mManager->runControls()->mCountGateCombo->currentText(), QStringLiteral("All Events"));
}

TEST_F(AcqSettingsFile, RetrievingRestoresGainsThresholdMethodAndCountGate)
{
    build("plate");
    retrieve(writeDataFile(QStringLiteral("acquired.fcs"), 3000, QStringLiteral("Lymphs"),
                           methodText(QStringLiteral("Lymphocytes"))));
    ASSERT_NE(mManager->countGate(), nullptr);
    // The two channels get different gains, 6 and 2, so channels that were swapped or both given
    // one value would be noticed.
    ASSERT_EQ(run()->SetPMGain(0, 6), 0);
    ASSERT_EQ(run()->SetPMGain(1, 2), 0);
    mManager->setThreshold(1750);
    const QString file = path(QStringLiteral("assay.zst"));
    save(file);

    // Everything changes, then the file brings it back.
    ASSERT_EQ(run()->SetPMGain(0, 1), 0);
    ASSERT_EQ(run()->SetPMGain(1, 9), 0);
    // The values set here differ from the saved ones: threshold 400 against 1750, count 777
    // against 3000, and no gate against Lymphs. A setting that the retrieve leaves out therefore
    // shows up below.
    mManager->setThreshold(400);
    mManager->setTerminationCount(777);
    mManager->setCountGate(nullptr);
    mAsked.clear();
    retrieve(file);

    // Exactly the file dialog and the adjust question, in that order; an error box would make it
    // three.
    ASSERT_EQ(mAsked.size(), 2u);
    EXPECT_EQ(mAsked[0].title, kRetrieveCaption);
    EXPECT_EQ(mAsked[0].filter, QStringLiteral("Quorla Settings files (*.zst);;FCS 3.0 Files (*.fcs)"));
    EXPECT_EQ(mAsked[1].text, kAdjustQuestion);
    EXPECT_EQ(pmGain(0), 6);
    EXPECT_EQ(pmGain(1), 2);
    EXPECT_EQ(threshold(), 1750);
    EXPECT_EQ(mManager->gainControls()->thresholdSlider()->value(), 1750);
    // This 3000 comes from the data file read at the start. It was still the manager's count when
    // the settings were saved and was changed to 777 after that.
    EXPECT_EQ(mManager->terminationCount(), 3000);
    ASSERT_NE(mManager->analysisMethod(), nullptr);
    // The method takes the name of the file it was read from, not the name Lymphocytes stored in
    // its text.
    EXPECT_EQ(mManager->analysisMethod()->name(0), QStringLiteral("assay.zst"));
    EXPECT_EQ(tree()->currentMethod(), mManager->analysisMethod());
    EXPECT_EQ(mManager->hiddenAnalysedGroup()->analysisMethod(), mManager->analysisMethod());
    ASSERT_NE(mManager->countGate(), nullptr);
    EXPECT_EQ(mManager->countGate()->name(), QStringLiteral("Lymphs"));
    // The retrieve brings in a method of its own, so a gate of the right name is not enough: the
    // count gate has to belong to the method now in use and not to the one before it.
    EXPECT_EQ(mManager->analysisMethod()->gateManager()->findGate(QStringLiteral("Lymphs")),
              mManager->countGate());
    EXPECT_EQ(mManager->runControls()->mCountGateCombo->currentText(), QStringLiteral("Lymphs"));
    // The cast brings the live item to the base type that currentGroupItem() is compared with.
    EXPECT_EQ(mWorkspace->groupModel()->currentGroupItem(), static_cast<TGroupItem*>(mManager->liveItem()));
    EXPECT_TRUE(log().contains(QStringLiteral("Retrieve settings from file: ") + file));
    EXPECT_FALSE(mManager->isAdjusting());
    EXPECT_TRUE(controlsEnabledAgain());
}

TEST_F(AcqSettingsFile, StoredTerminationCountsAreClampedAndUnknownGatesGiveNone)
{
    build("plate");
    // One method text serves the whole table. It holds the single gate Lymphs, which is why the
    // name Monocytes finds nothing.
    const QString method = methodText(QStringLiteral("Counted"));
    // Counts from 100 to 200000, both included, are kept; outside that range the count becomes
    // 5000 and not the nearest bound. So 100 stays 100, 99 gives 5000, 200000 stays and 200001
    // gives 5000. The gate is handled apart from the count: 50 with Lymphs gives 5000 but keeps
    // the gate, Monocytes leaves no gate but keeps 2500, and spaces around a name are ignored.
    const struct
    {
        long stored;
        const char* gate;
        int count;
        const char* countGate; // null: none
    } cases[] = {
        {50, "Lymphs", 5000, "Lymphs"},
        {250000, "", 5000, nullptr},
        {99, "", 5000, nullptr},
        {100, "", 100, nullptr},
        {200000, "", 200000, nullptr},
        {200001, "", 5000, nullptr},
        {2500, "Monocytes", 2500, nullptr},
        {2500, " Lymphs ", 2500, "Lymphs"},
    };
    for (const auto& c : cases)
    {
        // Both values are traced because 2500 occurs in two rows and the empty gate in several;
        // together they name one row.
        SCOPED_TRACE(c.stored);
        SCOPED_TRACE(c.gate);
        const QString file =
            writeSettings(QStringLiteral("counted.zst"), c.stored, QLatin1String(c.gate), method);
        // Several rows expect 5000. Setting the count to 1 in between, a value no row expects,
        // keeps the result of one row from passing for that of the next.
        mManager->setTerminationCount(1);
        retrieve(file);
        EXPECT_EQ(mManager->terminationCount(), c.count);
        if (c.countGate)
        {
            ASSERT_NE(mManager->countGate(), nullptr);
            EXPECT_EQ(mManager->countGate()->name(), QLatin1String(c.countGate));
        }
        else
        {
            // The first row leaves Lymphs as the count gate, so a null here also shows that a
            // retrieve clears the old gate when the file names none it can find.
            EXPECT_EQ(mManager->countGate(), nullptr);
        }
        // The rows share one file name, so the file is removed to let the next row create its own
        // from nothing.
        ASSERT_TRUE(QFile::remove(file));
    }
}

TEST_F(AcqSettingsFile, AFiveDecadeFileReadsOnlyOnAFiveDecadeInstrument)
{
    ZarvoSimPlateConfig fiveDecades;
    fiveDecades.firmwareByte = 0x52;
    build("plate", {}, fiveDecades);
    run()->SetFiveDecadeAcquisition(true);
    // The mode does not have to change at once after the request, so the test runs on until the
    // driver reports it. A save made earlier could still record the old mode.
    ASSERT_TRUE(runUntil([this] { return run()->IsFiveDecadeModeEnabled(); }));
    const QString file = path(QStringLiteral("five.zst"));
    save(file);
    ASSERT_TRUE(QFile::exists(file));
    run()->SetFiveDecadeAcquisition(false);
    ASSERT_TRUE(runUntil([this] { return !run()->IsFiveDecadeModeEnabled(); }));
    // Five-decade mode has just been switched off, so finding it on after the load shows that the
    // file itself switched it on.
    EXPECT_TRUE(mManager->loadSettingsFile(file));
    EXPECT_TRUE(run()->IsFiveDecadeModeEnabled());
    const QByteArray content = contentOf(file);

    // The bytes are kept in memory while the fixture is taken down and set up again, then written
    // back to the same path. The second instrument has the default configuration. The framework's
    // own TearDown at the end of the test matches the second SetUp.
    TearDown();
    SetUp();
    QFile copy(file);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(content);
    copy.close();
    build("plate");
    mManager->setTerminationCount(777);
    retrieve(file, false);
    EXPECT_EQ(messages(), std::vector<QString>{kFiveDecades});
    EXPECT_FALSE(run()->IsFiveDecadeModeEnabled());
    // The count is still 777, so the file was refused before its settings were applied, not partly
    // read and then given up.
    EXPECT_EQ(mManager->terminationCount(), 777);
    EXPECT_FALSE(log().contains(QStringLiteral("Retrieve settings from file")));
}

TEST_F(AcqSettingsFile, FilesThatAreNotSettingsOfThisAssayAreRefusedQuietlyOrWithTheReason)
{
    build("plate");
    QFile other(path(QStringLiteral("other.zst")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The text begins like an FCS file but has no valid header or data set after it, so it has to
    // be rejected on its content and not on its name.
    other.write("FCS3.0    not this assay's");
    other.close();
    const struct
    {
        QString file;
        std::vector<QString> boxes;
    } cases[] = {
        {QString(), {}},
        {path(QStringLiteral("missing.zst")), {}},
        {other.fileName(), {kUnreadable}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(qPrintable(c.file));
        mAsked.clear();
        EXPECT_FALSE(mManager->loadSettingsFile(c.file));
        EXPECT_EQ(messages(), c.boxes);
    }
    // The command ends with the controls enabled again and no question.
    mAsked.clear();
    // The same file again, now through the command instead of loadSettingsFile(), to cover what
    // the command does around the load.
    retrieve(other.fileName(), false);
    EXPECT_EQ(messages(), std::vector<QString>{kUnreadable});
    EXPECT_TRUE(controlsEnabledAgain());
}

TEST_F(AcqSettingsFile, OnTheSingleTubeInstrumentARetrieveGoesStraightIntoAdjustSettings)
{
    build("tube");
    ASSERT_TRUE(mManager->isSingleSampleMode());
    const QString file =
        writeSettings(QStringLiteral("tube.zst"), 1500, QString(), methodText(QStringLiteral("Tube")));
    answer(1, file);
    // Adjust settings asks for its control sample at once; not loading it ends the command.
    answer(0, QString(),
           [](const TDialogRunner::Request& r)
           { return r.text == QStringLiteral("Load Control Sample to set the Thresholds."); });
    mManager->slotBtnRetrieveSettingsClicked(false);
    // One file dialog and one request for the control sample. The question about adjusting is
    // skipped in single sample mode, where adjusting follows straight on.
    EXPECT_EQ(mAsked.size(), 2u);
    const std::vector<QString> texts = messages();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kAdjustQuestion), 0);
    // The settings were applied before the adjustment began, so declining the control sample does
    // not undo them.
    EXPECT_EQ(mManager->terminationCount(), 1500);
    EXPECT_TRUE(log().contains(QStringLiteral("Adjust settings button clicked")));
}

// For the independent reader (tests/tools/test_settings_file.py): a file saved as the user saves it, where
// ZARVO_SETTINGS_FILE says, and beside it (".json") the keywords the manager had to put in.
TEST_F(AcqSettingsFile, WritesASettingsFileForTheIndependentReader)
{
    const QString target = qEnvironmentVariable("ZARVO_SETTINGS_FILE");
    if (target.isEmpty())
        GTEST_SKIP() << "ZARVO_SETTINGS_FILE names no file";
    build("plate");
    retrieve(writeDataFile(QStringLiteral("acquired.fcs"), 2500, QStringLiteral("Lymphs"),
                           methodText(QStringLiteral("Lymphocytes")), compensation()));
    ASSERT_NE(mManager->countGate(), nullptr);
    // The compensation must have arrived in the live run. Otherwise the block further down would
    // be skipped, and the expected keywords would be written without the spillover and no failure.
    ASSERT_NE(mManager->liveRun()->eventTransform(), nullptr);
    save(target);
    ASSERT_TRUE(QFile::exists(target));

    QJsonObject expected;
    expected.insert(QStringLiteral("ZRV$COUNTGATE"), QStringLiteral("Lymphs"));
    expected.insert(QStringLiteral("ZRV$TERMCOUNT"), QStringLiteral("2500"));
    if (CZarvoEventTransform2* transform = mManager->liveRun()->eventTransform())
    {
        // The expected text is taken from the transform and not from the literal in
        // compensation(), so the reader compares the file with the matrix as the manager holds it.
        expected.insert(QStringLiteral("$SPILLOVER"), transform->matrixText(mManager->liveRun()));
        expected.insert(QStringLiteral("ZRV$SPILLOVERUUID"), transform->uuid().toString());
    }
    QFile json(target + QStringLiteral(".json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(expected).toJson());
}

// ---------------------------------------------------------------------------------------------------
// At start-up.

TEST_F(AcqSettingsFile, TheStartUpFileIsRetrievedWithoutQuestions)
{
    build("plate");
    const QString file = writeSettings(QStringLiteral("startup.zst"), 2222, QStringLiteral("Lymphs"),
                                       methodText(QStringLiteral("Startup")));
    // A count that the file does not hold, so that both the untouched 1 after the failed attempt
    // and the 2222 after the good one can be told apart.
    mManager->setTerminationCount(1);

    EXPECT_FALSE(mManager->retrieveStartupSettings(path(QStringLiteral("missing.zst"))));
    // At start-up even a file that does not exist is passed over without a message; the return
    // value is the one sign of it.
    EXPECT_TRUE(mAsked.empty());
    EXPECT_EQ(mManager->terminationCount(), 1);

    EXPECT_TRUE(mManager->retrieveStartupSettings(file));
    EXPECT_TRUE(mAsked.empty());
    EXPECT_EQ(mManager->terminationCount(), 2222);
    ASSERT_NE(mManager->countGate(), nullptr);
    EXPECT_EQ(mManager->countGate()->name(), QStringLiteral("Lymphs"));
    EXPECT_EQ(mManager->runControls()->mCountGateCombo->currentText(), QStringLiteral("Lymphs"));
    EXPECT_EQ(mManager->analysisMethod()->name(0), QStringLiteral("startup.zst"));
    EXPECT_FALSE(mManager->isAdjusting());
    EXPECT_TRUE(controlsEnabledAgain());
}

// In link mode the worklist start reads the worklist's own settings file: no dialog, no question; the
// start-up file is the companion's business.
TEST_F(AcqSettingsFile, InLinkModeTheWorklistsSettingsFileIsReadWithoutAsking)
{
    build("plate", {QStringLiteral("-ZarvoLink")});
    ASSERT_TRUE(mManager->isLinkMode());
    const QString file = writeSettings(QStringLiteral("linked.zst"), 3333, QStringLiteral("Lymphs"),
                                       methodText(QStringLiteral("Linked")));
    mManager->setTerminationCount(1);

    // Without a worklist editor there is no file to read, and nothing is said.
    mManager->slotBtnRetrieveSettingsClicked(true);
    // Passing true selects the worklist's way of retrieving, which shows no file dialog, so an
    // empty mAsked covers both the dialog and any complaint.
    EXPECT_TRUE(mAsked.empty());
    EXPECT_EQ(mManager->terminationCount(), 1);
    // The file exists and is valid, as the successful read further down shows, so this false is
    // due to link mode and not to the file.
    EXPECT_FALSE(mManager->retrieveStartupSettings(file));
    EXPECT_EQ(mManager->terminationCount(), 1);

    auto* editor = new TTrovlaneDialog(mWindow.get(), mManager);
    mManager->setWorklistEditor(editor);
    ASSERT_NE(editor->worklist(), nullptr);
    // Handing the path to the worklist is the one thing changed for the second attempt; the same
    // slot with the same argument now finds a file and takes its 3333.
    editor->worklist()->settingsFile = file;
    mManager->slotBtnRetrieveSettingsClicked(true);
    EXPECT_TRUE(mAsked.empty());
    EXPECT_EQ(mManager->terminationCount(), 3333);
    ASSERT_NE(mManager->countGate(), nullptr);
    EXPECT_EQ(mManager->countGate()->name(), QStringLiteral("Lymphs"));
    EXPECT_FALSE(mManager->isAdjusting());
}
} // namespace
