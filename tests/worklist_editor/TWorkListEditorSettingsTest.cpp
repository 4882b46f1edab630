// The editor's window beyond the selection: the assay and its defaults, the sample controls, the wash
// options, the worklist files and their messages, all questions answered through the dialog seam.
#include "TWashAndMixAlert.h"
#include "TWorkListEditorForm.h"

#include "app/TModuleStart.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "vcl/TVclSets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace
{
// The seam's questions as they came (title | text), answered from a queue: a message by the button's
// caption, a file question by the file ("" cancels).
struct TSeam
{
    // Assigning a new queue drops what was left of the old one, so an answer not used by one step
    // does not reach the next.
    std::deque<QString> answers;
    QStringList asked;
    // The handler works on this object's queue and log and is declared after them, so it is
    // destroyed before they are. Its result is the place of the button counted from 1, or 0 for
    // closed or cancelled.
    TScopedDialogHandler handler{[this](TDialogRunner::Request& request) {
        // Logged before anything is answered, so plain messages and unanswered questions appear in
        // the list too.
        asked << request.title + QStringLiteral(" | ") + request.text;
        // A plain message is read and closed.
        if (request.kind == TDialogRunner::Kind::Message && request.buttons == QStringList{QStringLiteral("OK")})
            return 1;
        // A question nobody expected fails the test but does not stop it: it is answered as if
        // closed, and the code under test runs on.
        if (answers.empty())
        {
            ADD_FAILURE() << "unanswered: " << asked.back().toStdString();
            return 0;
        }
        const QString answer = answers.front();
        answers.pop_front();
        // The form closed without a button.
        if (answer == QLatin1String("(close)"))
            return 0;
        if (request.kind == TDialogRunner::Kind::Message)
        {
            // With Yes and No on offer, "No" is at place 1 and returns 2. A caption not offered
            // gives -1, which is reported and then returns 0, the same as closing.
            const int place = int(request.buttons.indexOf(answer));
            EXPECT_GE(place, 0) << answer.toStdString() << " in " << request.buttons.join(',').toStdString();
            return place + 1;
        }
        request.answer = answer;
        return answer.isEmpty() ? 0 : 1;
    }};
    // The texts of the messages asked, in order.
    QStringList Messages() const
    {
        QStringList texts;
        // "Message | " is ten characters long, which is what mid(10) cuts off. File questions and
        // the wash alert have other titles and are left out.
        for (const QString& a : asked)
            if (a.startsWith(QStringLiteral("Message | ")))
                texts << a.mid(10);
        return texts;
    }
};

struct TrovlaneSettings : ::testing::Test
{
    // Declared before the form, so that questions are already caught while the form is built and
    // still caught while it is destroyed.
    TSeam seam;
    TWorkListEditorForm form{QStringLiteral("3.0")};
    QTemporaryDir dir;

    void SetUp() override
    {
        form.show();
        form.activateWindow();
        // Only an active window gives its edits the focus, and the tests depend on edits gaining
        // and losing it. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_EQ(form.Assay->count(), 9);
    }
    TEditorWorklist& W() { return form.Worklist(); }
    TWell& Well(int row, int column) { return *W().Plate->GetWell(row, column); }
    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        // CellRect takes the column first, so the arguments change places.
        const QPoint at = form.Plate().fPlateGrid->CellRect(column, row).center();
        QTest::mousePress(form.Plate().fPlateGrid, Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(form.Plate().fPlateGrid, Qt::LeftButton, modifiers, at);
    }
    void Choose(const char* assay)
    {
        const int entry = form.Assay->findText(QLatin1String(assay));
        ASSERT_GE(entry, 0) << assay;
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand. A failed ASSERT above leaves this helper only, not the test that
        // called it.
        form.Assay->setCurrentIndex(entry);
        emit form.Assay->activated(entry);
    }
    // Types into an edit and leaves it.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        // With the old text selected, the first key typed replaces it; otherwise the new text
        // would be added to the old.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Losing the focus is what makes the form check the text and write it to the selected
        // samples.
        edit->clearFocus();
    }
    void Mark(int row, int column, int events = 1000)
    {
        // Written straight to the worklist, past the controls. A test that needs unsaved changes
        // therefore sets Modified itself.
        Well(row, column).Acquire = true;
        Well(row, column).EventsToAcquire = events;
    }
};
} // namespace

TEST(TrovlaneVersion, VersionTextFollowsTheStageOfTheRelease)
{
    // The third number picks the word for the stage and the fourth follows it; with a fourth of 0
    // the third is shown as a plain number, as in 2.1.3. A stage without a word shows three
    // question marks, written with backslashes because two of them followed by a minus would be a
    // trigraph.
    const struct
    {
        int v[4];
        const char* text;
    } cases[] = {
        {{3, 0, 0, 0}, "3.0"},    {{2, 1, 3, 5}, "2.1beta5"}, {{2, 1, 3, 0}, "2.1.3"}, {{2, 1, 7, 2}, "2.1-?\?\?-2"},
        {{2, 1, 1, 4}, "2.1dev4"}, {{2, 1, 2, 1}, "2.1alpha1"}, {{2, 1, 4, 9}, "2.1fc9"}, {{0, 0, 0, 0}, "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrovlaneVersionText(c.v[0], c.v[1], c.v[2], c.v[3]), QLatin1String(c.text)) << c.text;
}

TEST_F(TrovlaneSettings, TheShownWindowHasTheAssayListAndTheFerrowinPanel)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Trovlane 3.0"));
    EXPECT_EQ(form.height(), 680);
    const QStringList names = {"Zarvo Ferrowin", "Zarvo SolvanePlus", "Zarvo Tramo",   "Zarvo Marlo",  "Zarvo Sybrath",
                               "Zarvo Orbanel",  "Zarvo Quenmor",     "Zarvo Fynlore", "Zarvo Brastel"};
    // The place in the list is not the assay code: Tramo is entry 2 and code 2, but Marlo is entry
    // 3 and code 4.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(form.Assay->itemText(i), names[i]);
    EXPECT_TRUE(form.FerrowinPanel->isVisible());
    EXPECT_FALSE(form.SolvanePlusPanel->isVisible());
    EXPECT_TRUE(form.BtnXL->isVisible());
    EXPECT_TRUE(form.BtnExport->isVisible());
    EXPECT_EQ(form.MixTime->currentText(), QStringLiteral("3"));
    EXPECT_EQ(form.MixSpeed->currentText(), QStringLiteral("High"));
    EXPECT_EQ(W().QuickCleanFrequency, 0);
    // Filling the controls for the first time must not count as a change, or the first Open would
    // ask about saving.
    EXPECT_FALSE(form.Modified);
}

TEST_F(TrovlaneSettings, ChoosingTramoAsksAndOkGivesANewWorklistWithItsDefaults)
{
    Mark(1, 1);
    Well(2, 2).DilutionFactor = 5;
    // Cancel: the previous entry back, the worklist as it was.
    seam.answers = {"Cancel"};
    Choose("Zarvo Tramo");
    // The list had already moved to Tramo when the question came, so Cancel has to put the entry
    // back and not merely leave the worklist alone.
    EXPECT_EQ(form.Assay->currentText(), QStringLiteral("Zarvo Ferrowin"));
    EXPECT_TRUE(Well(1, 1).Acquire);
    seam.answers = {"OK"};
    Choose("Zarvo Tramo");
    EXPECT_EQ(seam.Messages().back(), QStringLiteral("Warning! Default Number of Events for the current selection may "
                                                     "be changed for the new assay. Continue?"));
    EXPECT_EQ(form.Assay->currentText(), QStringLiteral("Zarvo Tramo"));
    EXPECT_EQ(W().AssayCode, 2);
    EXPECT_EQ(W().CountToAcquire(), 0);
    // Two wells that were changed, the last well and a tube stand for the whole plate. The cast is
    // needed because the braced list must hold a single type.
    for (const TWell* well : {&Well(1, 1), &Well(2, 2), &Well(8, 12), static_cast<TWell*>(W().Plate->GetTube(4))})
    {
        EXPECT_EQ(well->EventsToAcquire, 2000);
        EXPECT_EQ(well->TimeToAcquire, 600);
        EXPECT_EQ(well->DilutionFactor, 20);
    }
    EXPECT_FALSE(form.AssaySpecificGroupBox->isVisible());
    EXPECT_FALSE(form.Modified);

    // The entry already shown, chosen again: no question, nothing reset.
    Mark(3, 3, 4000);
    W().Plate->GetTube(2)->SaveFCS20 = true;
    const int asked = int(seam.asked.size());
    Choose("Zarvo Tramo");
    // The question is asked when the entry differs from the one shown, not whenever the list is
    // used; asking here would also fail for want of an answer.
    EXPECT_EQ(seam.asked.size(), asked);
    EXPECT_TRUE(Well(3, 3).Acquire);
    EXPECT_EQ(Well(3, 3).EventsToAcquire, 4000);
    EXPECT_TRUE(W().Plate->GetTube(2)->SaveFCS20);
}

TEST_F(TrovlaneSettings, SolvanePlusChecksTheMixerWashAndAsksOnlyForWashPositionsInUse)
{
    seam.answers = {"OK"};
    Choose("Zarvo SolvanePlus");
    // A new worklist's wash positions hold nothing: only the assay question was asked.
    EXPECT_EQ(seam.asked.size(), 1);
    EXPECT_TRUE(form.WashCapillaryAndMixer->isChecked());
    EXPECT_TRUE(W().MixerWash);
    EXPECT_TRUE(form.MixEachWell->isChecked());
    EXPECT_TRUE(W().Wells().PerWellMixing);
    EXPECT_TRUE(form.SolvanePlusPanel->isVisible());
    EXPECT_FALSE(form.cbRCS->isVisible());
    // The field's limit comes from the assay: under Ferrowin the same field stops at 20000.
    EXPECT_EQ(form.EventsToAcquire->UpperBound, 200000);
    EXPECT_EQ(Well(4, 4).EventsToAcquire, 5000);
    EXPECT_EQ(Well(4, 4).DilutionFactor, 1);

    // A wash position with a sample: unchecking asks; No keeps the sample and clears the option.
    W().Plate->GetTube(12)->Acquire = true;
    seam.answers = {"No"};
    form.WashCapillaryAndMixer->click();
    EXPECT_EQ(seam.asked.back(), QStringLiteral("WashAndMixAlert | Setting the checkbox will overwrite tubes that are "
                                                "in use. Do you want to do that?"));
    EXPECT_FALSE(form.WashCapillaryAndMixer->isChecked());
    EXPECT_FALSE(W().MixerWash);
    EXPECT_TRUE(W().Plate->GetTube(12)->Acquire);
    // Closing the alert counts as Yes: the six positions are reset, "Wash only capillary." goes off.
    form.WashCapillary->setChecked(true);
    // The box and the worklist are set separately, as setting the box from code is not relied on
    // to reach the worklist.
    W().SetWashCapillary(true);
    seam.answers = {"(close)"};
    form.WashCapillaryAndMixer->click();
    EXPECT_TRUE(W().MixerWash);
    // The two wash options exclude each other, so switching on the mixer wash must clear the other
    // in the worklist and in its box.
    EXPECT_FALSE(W().CapillaryWash);
    EXPECT_FALSE(form.WashCapillary->isChecked());
    EXPECT_FALSE(W().Plate->GetTube(12)->Acquire);
    // A reset position gets its default ID back, the letter T and its number.
    EXPECT_EQ(W().Plate->GetTube(12)->SampleID, QStringLiteral("T12"));
    EXPECT_TRUE(form.Modified);
}

TEST_F(TrovlaneSettings, SampleControlsFollowTheSelectionAndWriteBack)
{
    // Nothing selected: disabled and empty, and leaving them changes nothing.
    EXPECT_FALSE(form.AcquireSample->isEnabled());
    EXPECT_FALSE(form.EventsToAcquire->isEnabled());
    EXPECT_TRUE(form.EventsToAcquire->text().isEmpty());
    EXPECT_FALSE(form.SampleID->isEnabled());

    Mark(1, 1, 1000);
    Mark(1, 2, 2000);
    Click(1, 1);
    // Written out because the helper's click has no move in it: the drag takes in A1 and A2, whose
    // event counts differ.
    QTest::mousePress(form.Plate().fPlateGrid, Qt::LeftButton, {}, form.Plate().fPlateGrid->CellRect(1, 1).center());
    QTest::mouseMove(form.Plate().fPlateGrid, form.Plate().fPlateGrid->CellRect(2, 1).center());
    QTest::mouseRelease(form.Plate().fPlateGrid, Qt::LeftButton, {}, form.Plate().fPlateGrid->CellRect(2, 1).center());
    ASSERT_EQ(form.Plate().SelectedList.size(), 2u);
    EXPECT_TRUE(form.AcquireSample->isChecked());
    EXPECT_TRUE(form.EventsToAcquire->isEnabled());
    // Two different values cannot be shown as one, so the edit is empty although it is enabled.
    // The ID, which belongs to one sample, is disabled.
    EXPECT_TRUE(form.EventsToAcquire->text().isEmpty());
    EXPECT_FALSE(form.SampleID->isEnabled());
    // Leaving the edit writes its value, clamped, into both.
    Type(form.EventsToAcquire, QStringLiteral("5"));
    EXPECT_EQ(form.EventsToAcquire->text(), QStringLiteral("100"));
    EXPECT_EQ(Well(1, 1).EventsToAcquire, 100);
    EXPECT_EQ(Well(1, 2).EventsToAcquire, 100);
    Type(form.EventsToAcquire, QStringLiteral("9999999"));
    // Ferrowin's limits are 100 and 20000, and a value beyond them is moved to the nearer one: 5
    // became 100, 9999999 becomes 20000.
    EXPECT_EQ(Well(1, 2).EventsToAcquire, 20000);
    // A number out of the field's range is clamped into it; what is no number changes nothing.
    Type(form.EventsToAcquire, QStringLiteral("-5"));
    EXPECT_EQ(Well(1, 1).EventsToAcquire, 100);
    Type(form.EventsToAcquire, QStringLiteral("2000"));
    // Qt reads "nan" and "inf" as numbers, so a successful conversion is not enough to accept the
    // text. The edit also has to show the stored value again.
    for (const char* none : {"nan", "inf", "12abc"})
    {
        Type(form.EventsToAcquire, QString::fromLatin1(none));
        EXPECT_EQ(Well(1, 1).EventsToAcquire, 2000) << none;
        EXPECT_EQ(form.EventsToAcquire->text(), QStringLiteral("2000")) << none;
    }

    // One marked well: its ID, replicates, dilution shown "###0.##" and written back.
    Well(1, 1).DilutionFactor = 2.125;
    // The click is what fills the controls, so the factor is changed before it; 2.125 is then
    // shown with two decimals.
    Click(1, 1);
    EXPECT_TRUE(form.SampleID->isEnabled());
    EXPECT_EQ(form.SampleID->text(), QStringLiteral("A01"));
    EXPECT_EQ(form.DilutionFactor->text(), QStringLiteral("2.13"));
    Type(form.SampleID, QStringLiteral("patient 7"));
    EXPECT_EQ(Well(1, 1).SampleID, QStringLiteral("patient 7"));
    form.ReplicateCount->setCurrentIndex(2);
    emit form.ReplicateCount->activated(2);
    // Entry 2 of the list is the third and stands for 3 replicates.
    EXPECT_EQ(Well(1, 1).Replicates, 3);
    Type(form.DilutionFactor, QStringLiteral("0.01"));
    EXPECT_EQ(Well(1, 1).DilutionFactor, 0.1);
    EXPECT_EQ(form.DilutionFactor->text(), QStringLiteral("0.1"));
    // "1e999" is too large for a double and must be refused like the other two, not clamped to a
    // limit.
    for (const char* none : {"nan", "-inf", "1e999"})
    {
        Type(form.DilutionFactor, QString::fromLatin1(none));
        EXPECT_EQ(Well(1, 1).DilutionFactor, 0.1) << none;
        EXPECT_EQ(form.DilutionFactor->text(), QStringLiteral("0.1")) << none;
    }
    Type(form.OriginalVolume, QStringLiteral("2.5"));
    EXPECT_EQ(Well(1, 1).OriginalVolume, 2.5);
    // Unmarking through the box.
    form.AcquireSample->click();
    EXPECT_FALSE(Well(1, 1).Acquire);
    EXPECT_FALSE(form.SampleID->isEnabled());
    EXPECT_TRUE(form.Modified);
}

TEST_F(TrovlaneSettings, OpenKeepsTheWorklistOnEveryRefusalWithItsMessage)
{
    // Saves a worklist with the given code and version and one marked well, then returns its path.
    // The well shows later whether the file's contents arrived.
    auto saved = [&](const char* name, int code, int version) {
        TEditorWorklist w(0);
        w.AssayCode = uint8_t(code);
        w.DocVersion = version;
        w.Plate->GetWell(2, 5)->Acquire = true;
        w.Plate->GetWell(2, 5)->SampleID = QStringLiteral("kept");
        w.SaveToFile(File(name));
        return File(name);
    };
    QFile garbage(File("garbage.zwl"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("ZBin0.94 and more");
    garbage.close();
    struct Case
    {
        QString file;
        const char* message;
    };
    const Case refused[] = {
        {saved("beta.zwl", 0, 1), "Trovlane is unable to edit beta worklists."},
        {saved("seven.zwl", 7, 4), "Trovlane is unable to edit this type of worklists."},
        {saved("eight.zwl", 8, 4), "Trovlane is unable to edit this type of worklists."},
        {File("garbage.zwl"), "Error!!! File could not be opened\r\nWrong version"},
        {File("missing.zwl"), "Error!!! File could not be opened\r\n"},
    };
    // This well marks the worklist in the window: still being marked after each refusal shows that
    // nothing was replaced.
    Mark(6, 6);
    for (const Case& c : refused)
    {
        seam.answers = {c.file};
        form.BtnOpenWorklist->click();
        ASSERT_FALSE(seam.Messages().isEmpty()) << c.file.toStdString();
        // Only the beginning is compared, since for the missing file the text after the line break
        // is left open.
        EXPECT_TRUE(seam.Messages().back().startsWith(QLatin1String(c.message))) << seam.Messages().back().toStdString();
        EXPECT_TRUE(Well(6, 6).Acquire) << c.message;
    }

    // Code 16: its wells, unmarked, under the assay shown before.
    form.Assay->setCurrentIndex(form.Assay->findText(QStringLiteral("Zarvo Marlo")));
    // setCurrentIndex does not tell the form that an assay was chosen, so the entry it remembers
    // is set by hand. The worklist keeps its old code, which is why a 4 after opening can only
    // come from the entry shown.
    form.ShownAssayEntry = form.Assay->currentIndex();
    seam.answers = {saved("lunfer.zwl", 16, 4)};
    form.BtnOpenWorklist->click();
    EXPECT_EQ(seam.Messages().back(), QStringLiteral("This type of assay is not supported in this version of Trovlane."));
    EXPECT_EQ(Well(2, 5).SampleID, QStringLiteral("kept"));
    EXPECT_FALSE(Well(2, 5).Acquire);
    EXPECT_EQ(W().AssayCode, 4);
    EXPECT_EQ(form.Assay->currentText(), QStringLiteral("Zarvo Marlo"));

    // A version 9 file keeps its version; a version 3 one becomes 4.
    seam.answers = {saved("nine.zwl", 2, 9)};
    form.BtnOpenWorklist->click();
    EXPECT_EQ(W().DocVersion, 9);
    EXPECT_EQ(form.Assay->currentText(), QStringLiteral("Zarvo Tramo"));
    seam.answers = {saved("three.zwl", 0, 3)};
    form.BtnOpenWorklist->click();
    EXPECT_EQ(W().DocVersion, 4);
    EXPECT_TRUE(Well(2, 5).Acquire);
    // Raising the version from 3 to 4 while opening does not count as a change by the operator.
    EXPECT_FALSE(form.Modified);
}

TEST_F(TrovlaneSettings, SaveNeedsAMarkedWellAndChangesAskFirst)
{
    // With no answers queued, a question for a file name would fail the test: the refusal must
    // come before it.
    seam.answers = {};
    form.BtnSaveWorklist->click();
    EXPECT_EQ(seam.Messages(), QStringList{QStringLiteral("No well or tube is selected.")});
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    Mark(1, 1);
    form.Modified = true;
    // Open with changes: Cancel keeps everything, the file dialog is not asked.
    seam.answers = {"Cancel"};
    form.BtnOpenWorklist->click();
    // Two in all, the earlier message and this question; a file dialog would have been the third.
    EXPECT_EQ(seam.asked.size(), 2);
    // Import with changes asks too; Yes saves first.
    seam.answers = {"Yes", File("first.zwl"), ""};
    // The answers are used in order: save the changes, the file to save to, then an empty name
    // that cancels the import.
    form.BtnXL->click();
    EXPECT_TRUE(QFile::exists(File("first.zwl")));
    EXPECT_FALSE(form.Modified);
    EXPECT_TRUE(seam.asked.back().startsWith(QStringLiteral("Open Worklist Dialog")));

    // An export leaves the changes unsaved; one that cannot be written says so.
    form.Modified = true;
    seam.answers = {File("w")};
    form.BtnExport->click();
    // The name was given without an extension, and the export added this one.
    EXPECT_TRUE(QFile::exists(File("w.tv1")));
    EXPECT_TRUE(form.Modified);
    seam.answers = {File("no such folder/w.csv")};
    form.BtnExport->click();
    EXPECT_EQ(seam.Messages().back(), QStringLiteral("Error!!! File may be opened by other application or it is "
                                                     "Read-Only.\r\nClose the file or save as different file name."));
    // Importing the export: the well marked again, the changes gone.
    form.btClear->click();
    EXPECT_EQ(W().CountToAcquire(), 0);
    // One answer is enough: clearing leaves no unsaved changes, so the import goes straight to its
    // file question.
    seam.answers = {File("w.tv1")};
    form.BtnXL->click();
    EXPECT_TRUE(Well(1, 1).Acquire);
    EXPECT_EQ(W().QuickCleanFrequency, 96);
    EXPECT_FALSE(form.Modified);
}

TEST_F(TrovlaneSettings, ImportMessagesComeAfterTheWorklistIsShown)
{
    QFile csv(File("cells.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Each line holds a sample on the left and a general setting on the right. The 1.5 is the
    // third value of the third line, hence cell C3 in the message.
    csv.write("Sample ID, Sample well, Events to Acquire, Replicates, Autosave FCS 2.0 files,, General settings, \r\n"
              "s1, B2, 3000, No, No,,Assay Type, Zarvo Orbanel\r\n"
              "s2, B3, 1.5, No, No,,Acquisition Order, by Column\r\n");
    csv.close();
    seam.answers = {File("cells.csv")};
    form.BtnXL->click();
    EXPECT_EQ(seam.Messages(),
              QStringList{QStringLiteral("Error(s) found at following Cells, default value(s) used:\r\nC3")});
    EXPECT_EQ(form.Assay->currentText(), QStringLiteral("Zarvo Orbanel"));
    EXPECT_TRUE(form.byCol->isChecked());
    EXPECT_EQ(Well(2, 2).EventsToAcquire, 3000);
    // A bad cell costs only its own value: the count falls back to the assay's 5000, and the well
    // is still imported and marked.
    EXPECT_EQ(Well(2, 3).EventsToAcquire, 5000);
    EXPECT_TRUE(Well(2, 3).Acquire);
}

TEST(TrovlaneAlerts, TheWashAlertAnswersYesAndNo)
{
    TWashAndMixAlert alert;
    EXPECT_EQ(alert.windowTitle(), QStringLiteral("WashAndMixAlert"));
    // The alert translates the button's place: the first button gives 6, the second 7, and closing
    // stays 0. Callers compare with these results and not with the places.
    for (const auto& [answer, result] : {std::pair{1, 6}, {2, 7}, {0, 0}})
    {
        TScopedDialogHandler handler([answer](TDialogRunner::Request& request) {
            EXPECT_EQ(request.buttons, (QStringList{"Yes", "No"}));
            return answer;
        });
        EXPECT_EQ(alert.Execute(), result);
    }
}

TEST(TrovlaneWindowLifetime, AWindowGoesWithAnEditFocusedAndTheMessageTakesEnterAsOk)
{
    {
        // The sample ID edit has the focus when the window goes: its exit must not reach the grid, gone first.
        auto form = std::make_unique<TWorkListEditorForm>(QStringLiteral("3.0"));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The well must be marked before it is clicked, as the ID edit is enabled only for a
        // marked sample and could not take the focus otherwise.
        form->Worklist().Plate->GetWell(1, 1)->Acquire = true;
        const QPoint at = form->Plate().fPlateGrid->CellRect(1, 1).center();
        QTest::mouseClick(form->Plate().fPlateGrid, Qt::LeftButton, {}, at);
        ASSERT_TRUE(form->SampleID->hasFocus());
        // Destroying the form while the edit has the focus makes the edit lose it in the middle of
        // the destruction, which is the moment under test.
        form.reset();
    }
    // Enter is OK even with Cancel focused.
    TAZarvoMsg& msg = ModuleMsg();
    msg.BtCancel->setVisible(true);
    msg.show();
    msg.BtCancel->setFocus();
    // The key goes to the Cancel button itself, and a focused button in a dialog would normally
    // take Enter as its own click. The result must still be that of OK.
    QTest::keyClick(msg.BtCancel, Qt::Key_Return);
    EXPECT_EQ(msg.result(), 1);
}

TEST_F(TrovlaneSettings, EnterInTheSampleIdStoresTheEditsAndGoesToTheNextMarkedWell)
{
    Mark(1, 1);
    Mark(1, 3);
    Click(1, 1);
    ASSERT_TRUE(form.SampleID->hasFocus());
    QTest::keyClicks(form.SampleID, QStringLiteral("first"));
    // Set without giving this edit the focus, so it never loses it either. Enter in the ID edit
    // has to store the other edits as well, with 7 raised to the limit of 100.
    form.EventsToAcquire->setText(QStringLiteral("7"));
    QTest::keyClick(form.SampleID, Qt::Key_Return);
    EXPECT_EQ(Well(1, 1).SampleID, QStringLiteral("first"));
    EXPECT_EQ(Well(1, 1).EventsToAcquire, 100);
    EXPECT_TRUE(Well(1, 3).Selected);
    EXPECT_FALSE(Well(1, 1).Selected);
    EXPECT_EQ(form.SampleID->text(), QStringLiteral("A03"));
    // The focus returns to the ID edit, so the operator can type one ID after the other without
    // the mouse.
    EXPECT_TRUE(form.SampleID->hasFocus());
    EXPECT_TRUE(form.Modified);
}

TEST_F(TrovlaneSettings, WashOnlyCapillaryAsksOnlyForASampleAtW5)
{
    struct Case
    {
        bool sampleAtW5;
        const char* answer; // nullptr: not asked
        bool checked;
        bool w5Reset;
    };
    const Case cases[] = {
        {false, nullptr, true, true},
        {true, "No", false, false},
        {true, "Yes", true, true},
        {true, "(close)", true, true},
    };
    // Clearing at the start of each round gives every case a plate with default tubes, whatever
    // the last one answered.
    for (const Case& c : cases)
    {
        form.btClear->click();
        // Fetched after the clearing, since a reference taken before it might belong to a worklist
        // that is gone.
        TTube& w5 = *W().Plate->GetTube(15);
        // A sample at w2 does not concern the capillary wash.
        W().Plate->GetTube(12)->EventsToAcquire = 3000;
        if (c.sampleAtW5)
            w5.SampleID = QStringLiteral("kept");
        Vcl::SetChecked(*form.WashCapillaryAndMixer, false);
        const int asked = int(seam.asked.size());
        if (c.answer)
            seam.answers = {c.answer};
        form.WashCapillary->click();
        // A question in the first case would show twice, as a count of 1 and as an unanswered
        // question. The null answer can be streamed here because gtest prints a null pointer as
        // text.
        EXPECT_EQ(int(seam.asked.size()) - asked, c.answer ? 1 : 0) << c.sampleAtW5 << c.answer;
        EXPECT_EQ(form.WashCapillary->isChecked(), c.checked) << c.answer;
        EXPECT_EQ(W().CapillaryWash, c.checked) << c.answer;
        EXPECT_EQ(w5.SampleID, QLatin1String(c.w5Reset ? "T15" : c.sampleAtW5 ? "kept" : "T15")) << c.answer;
        // The capillary wash takes only w5, so the changed count at w2 has to survive both the
        // click and the reset.
        EXPECT_EQ(W().Plate->GetTube(12)->EventsToAcquire, 3000);
    }
}

// Every wash option saves and opens: a wash place holds the time 0 its reset gives it, and it is not acquired,
// so the range check of what is acquired does not refuse it. With the option unticked again its places keep
// that reset too.
TEST_F(TrovlaneSettings, AWorklistWithEachWashOptionSavesAndOpens)
{
    const struct
    {
        const char* name;
        const char* assay;
        // Ticks or unticks the options after the assay gave its own.
        std::function<void(TWorkListEditorForm&, TSeam&)> set;
        // The state expected once the assay's defaults and the clicks have both been applied.
        // SolvanePlus ticks the mixer wash itself, which is why its first case clicks nothing.
        bool capillary, mixer;
    } cases[] = {
        {"solvaneplus-mixer", "Zarvo SolvanePlus", [](TWorkListEditorForm&, TSeam&) {}, false, true},
        {"ferrowin-capillary", "Zarvo Ferrowin",
         [](TWorkListEditorForm& f, TSeam&) { f.WashCapillary->click(); }, true, false},
        {"ferrowin-capillary-off", "Zarvo Ferrowin",
         [](TWorkListEditorForm& f, TSeam&) {
             f.WashCapillary->click();
             f.WashCapillary->click();
         },
         false, false},
        {"solvaneplus-mixer-off", "Zarvo SolvanePlus",
         [](TWorkListEditorForm& f, TSeam&) { f.WashCapillaryAndMixer->click(); }, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        form.btClear->click();
        seam.answers = {"OK"};
        // The third case finds Ferrowin already shown and skips the choice; the unused "OK" is
        // replaced when the file name is queued.
        if (form.Assay->currentText() != QLatin1String(c.assay))
            Choose(c.assay);
        c.set(form, seam);
        ASSERT_EQ(W().CapillaryWash, c.capillary);
        ASSERT_EQ(W().MixerWash, c.mixer);
        // Marked only now, because choosing an assay gives a new worklist and would lose the
        // marks.
        for (int column = 1; column <= 3; ++column)
            Mark(1, column, 500);
        const QString name = File(c.name) + QStringLiteral(".zwl");
        const int before = int(seam.Messages().size());
        seam.answers = {name};
        form.BtnSaveWorklist->click();
        // A refused save speaks through a message, so an unchanged count shows that it was
        // accepted.
        EXPECT_EQ(seam.Messages().size(), before) << seam.Messages().join('\n').toStdString();
        ASSERT_TRUE(QFile::exists(name));
        // Read without the window first, so a fault in the file can be told from one in how the
        // window shows it.
        const auto read = TEditorWorklist::CreateFromFile(name);
        EXPECT_EQ(read->CapillaryWash, c.capillary);
        EXPECT_EQ(read->MixerWash, c.mixer);
        EXPECT_EQ(read->CountToAcquire(), 3);
        // Opened in the window again: the option shown as saved, the three wells marked.
        form.btClear->click();
        seam.answers = {name};
        form.BtnOpenWorklist->click();
        EXPECT_EQ(form.WashCapillary->isChecked(), c.capillary);
        EXPECT_EQ(form.WashCapillaryAndMixer->isChecked(), c.mixer);
        EXPECT_TRUE(Well(1, 3).Acquire);
        EXPECT_EQ(Well(1, 3).EventsToAcquire, 500);
    }
}
