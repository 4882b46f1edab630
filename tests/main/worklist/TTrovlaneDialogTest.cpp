// The worklist editor as the acquisition manager reads it: the marked wells and tubes in acquisition order,
// opening a worklist file through the dialog seam, and Run Worklist with nothing marked.
#include "worklist/TTrovlaneDialog.h"
#include "kit/TDialogRunner.h"
#include "acq/TTrayView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Keeps the order of the indexes, so comparing the result with an expected list checks the
// acquisition order as well as the wells.
QList<TWellLocation> wellsOf(const QModelIndexList& indexes)
{
    QList<TWellLocation> wells;
    for (const QModelIndex& index : indexes)
        wells.append(TWellLocation(index.row(), index.column()));
    return wells;
}

// Answers the file question with a path and records every message shown.
struct Answers
{
    // An empty path stands for Cancel: the handler then answers 0 and slotOpenFile returns -1.
    QString file;
    QList<TDialogRunner::Request> messages;
    // Reads the path through this at each question, so a test can change it between two opens. It
    // is declared last, so it goes first on destruction, while the members it uses still exist.
    TScopedDialogHandler handler{[this](TDialogRunner::Request& request)
                                 {
                                     if (request.kind == TDialogRunner::Kind::OpenFile)
                                     {
                                         request.answer = file;
                                         return file.isEmpty() ? 0 : 1;
                                     }
                                     messages.append(request);
                                     return 1;
                                 }};
};
} // namespace

TEST(TrovlaneDialog, MarksKeepTheOrderTheyWereMadeIn)
{
    TTrovlaneDialog editor(nullptr, nullptr);
    for (const TWellLocation& location : {TWellLocation(2, 4), TWellLocation(0, 0), TWellLocation(-1, 2),
                                          TWellLocation(-1, 0), TWellLocation(5, 11)})
        EXPECT_TRUE(editor.markForAcquisition(location)) << location.name().toStdString();
    // Unmarking also returns true. A1 leaves the list, and the marks around it keep their order.
    EXPECT_TRUE(editor.markForAcquisition(TWellLocation(0, 0), false));
    EXPECT_TRUE(editor.markForAcquisition(TWellLocation(2, 4))) << "marked again: it moves to the end, once";

    const QList<TWellLocation> wells = {TWellLocation(5, 11), TWellLocation(2, 4)};
    EXPECT_EQ(wellsOf(editor.plateAcquisitionIndexes()), wells);
    // A tube's number is its column plus one, so columns 2 and 0 give 3 and 1, in the order marked
    // and not sorted.
    EXPECT_EQ(editor.tubeAcquisitionNumbers(), (QList<int>{3, 1}));
    EXPECT_EQ(editor.markedCount(), 4);
    EXPECT_TRUE(editor.worklist()->sample(2, 4)->acquire);
    EXPECT_FALSE(editor.worklist()->sample(0, 0)->acquire);
    EXPECT_TRUE(editor.worklist()->sample(-1, 2)->acquire);

    // Tube 10 and the special positions hold no sample; nothing lies outside the plate.
    for (const TWellLocation& location :
         {TWellLocation(-1, 9), TWellLocation(-1, 12), TWellLocation(8, 0), TWellLocation(0, 12)})
        EXPECT_FALSE(editor.markForAcquisition(location)) << location.toString().toStdString();
    // The four refused locations left no trace in the list.
    EXPECT_EQ(editor.markedCount(), 4);
    // Four samples are marked, so only the null manager given to the constructor can keep the
    // button off.
    EXPECT_FALSE(editor.btRunWorklist->isEnabled()) << "no instrument";
}

TEST(TrovlaneDialog, AcquireThisSampleMarksTheSelectionOnce)
{
    TTrovlaneDialog editor(nullptr, nullptr);
    TTrayView* tray = editor.trayView();
    // A plain click (or selection) in one table clears the other's.
    for (const bool tube : {false, true})
    {
        if (tube)
            tray->selectTube(4);
        else
            tray->selectWell(1, 1);
        EXPECT_TRUE(editor.cbAcquire->isEnabled());
        // The second pass repeats the mark on the same selection; the total of 2 below shows that
        // neither location is listed twice.
        for (int times = 0; times < 2; ++times)
        {
            // QAbstractButton sends no clicked signal on setChecked, so the slot has to be called
            // by hand after it.
            editor.cbAcquire->setChecked(true);
            editor.slotAcquireClicked();
        }
    }
    EXPECT_EQ(wellsOf(editor.plateAcquisitionIndexes()), QList<TWellLocation>{TWellLocation(1, 1)});
    EXPECT_EQ(editor.tubeAcquisitionNumbers(), QList<int>{4});
    EXPECT_EQ(editor.markedCount(), 2);

    // Tube 4 was selected last, so it loses its mark and B2 keeps its own.
    editor.cbAcquire->setChecked(false);
    editor.slotAcquireClicked();
    EXPECT_EQ(editor.markedCount(), 1);
    tray->selectWell(1, 1);
    // Set again because the slot acts on the state of the box, and the new selection may have
    // changed it.
    editor.cbAcquire->setChecked(false);
    editor.slotAcquireClicked();
    EXPECT_EQ(editor.markedCount(), 0);
    EXPECT_FALSE(editor.worklist()->sample(1, 1)->acquire);

    tray->clearSelection();
    editor.cbAcquire->setChecked(true);
    editor.slotAcquireClicked();
    EXPECT_FALSE(editor.cbAcquire->isChecked()) << "nothing selected, nothing marked";
}

TEST(TrovlaneDialog, OpenFileLoadsTheWorklistOrReportsWhyNot)
{
    QTemporaryDir dir;
    TTrovlaneWorklist source;
    source.newTray(0, 16);
    // Marked as D3, A8, tube 5, which is not the order of the rows; the order after loading can
    // then be told from the order of marking.
    source.selectSample(3, 2);
    source.selectSample(0, 7);
    source.selectSample(-1, 4);
    const QString good = dir.filePath(QStringLiteral("plate.xml"));
    ASSERT_EQ(source.writeXml(good), 0);

    TTrovlaneDialog editor(nullptr, nullptr);
    // G7 is not in the file, so it shows whether an open kept the old worklist or replaced it.
    editor.markForAcquisition(TWellLocation(6, 6));
    Answers answers;
    EXPECT_EQ(editor.slotOpenFile(), -1) << "cancelled";
    EXPECT_EQ(editor.markedCount(), 1) << "a cancelled open changes nothing";

    answers.file = dir.filePath(QStringLiteral("broken.xml"));
    QFile broken(answers.file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Both elements are left open, so no XML parser can accept the text.
    broken.write("<TrovlaneInfo><WorkList");
    // Closing writes the buffered bytes out before the editor opens the same file.
    broken.close();
    EXPECT_EQ(editor.slotOpenFile(), -1);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages[0].title, QStringLiteral("XML file Error"));
    EXPECT_TRUE(answers.messages[0].text.startsWith(QStringLiteral("The file format is incorrect.")));
    EXPECT_EQ(editor.markedCount(), 1) << "a failed open changes nothing";
    EXPECT_TRUE(editor.worklist()->sample(6, 6)->acquire);
    EXPECT_TRUE(editor.currentFileName().isEmpty());

    answers.file = good;
    ASSERT_EQ(editor.slotOpenFile(), 0);
    EXPECT_EQ(editor.currentFileName(), good);
    EXPECT_EQ(editor.worklist()->fileName, good);
    // Three and not four: a successful load replaces the marks, and G7 is gone.
    EXPECT_EQ(editor.markedCount(), 3);
    // The XML file does not carry the order of marking: A8 now comes before D3, though D3 was
    // marked first.
    const QList<TWellLocation> rowByRow = {TWellLocation(0, 7), TWellLocation(3, 2)};
    EXPECT_EQ(wellsOf(editor.plateAcquisitionIndexes()), rowByRow);
    EXPECT_EQ(editor.tubeAcquisitionNumbers(), QList<int>{5});
}

TEST(TrovlaneDialog, RunLoadedNeedsMarkedSamplesAndTheRunControls)
{
    TTrovlaneDialog editor(nullptr, nullptr);
    QSignalSpy starts(&editor, &TTrovlaneDialog::signalStartWorklist);
    EXPECT_EQ(editor.slotRunLoaded(), -1);
    editor.markForAcquisition(TWellLocation(0, 0));
    // A marked sample is enough for 0, so the result alone does not tell that a run has started.
    EXPECT_EQ(editor.slotRunLoaded(), 0);
    EXPECT_EQ(starts.count(), 0) << "without the acquisition manager's run controls nothing starts";
    EXPECT_FALSE(editor.startedFromEditor());
}
