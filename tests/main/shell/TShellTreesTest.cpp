// The data, method and analysed group lists: drops, current group and item, keyboard moves, the group and
// method commands, the exports of an analysed group and the parameter name dialog.
#include "SessionTestFiles.h"
#include "ShellDialogAnswers.h"
#include "TFullDisk.h"
#include "TScopedUserRole.h"
#include "ZarvoDemoSession.h"

#include "kit/TDialogRunner.h"
#include "kit/TPlainMainWindow.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "plots/TAssayManager.h"
#include "model/TGroupPlaceholder.h"
#include "regions/TRegionMimeType.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "shell/TAnalysedGroupTreeView.h"
#include "shell/TAnalysisTreeView.h"
#include "shell/TGroupTreeView.h"
#include "shell/TParameterNameDialog.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <tuple>

using namespace SessionTestFiles;

namespace
{
// An FCS file of runs on wells, each with the given parameters.
QString writeRuns(const QString& folder, const QString& name, int runs,
                  const QStringList& parameters = {QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin")})
{
    // The values are predictable and hold no noise: event e of a run carries e * 10 + p for
    // parameter p, so with two parameters event 2 is 20, 21. Callers that need two runs to differ
    // must do it through the parameter list or the number of runs, since the events of one call
    // are the same in each run.
    QList<DataSet> sets(runs);
    for (int i = 0; i < runs; ++i)
    {
        // The index counts from zero but the well from one: a call with runs = 4 gives B01, B02,
        // B03 and B04.
        sets[i].well = QByteArray("B0") + QByteArray::number(i + 1);
        sets[i].parameters = parameters;
        for (int e = 0; e < 30; ++e)
        {
            std::vector<float> event;
            for (int p = 0; p < parameters.size(); ++p)
                event.push_back(float(e * 10 + p));
            sets[i].events.push_back(event);
        }
    }
    return write(folder, name, build(sets));
}

// The caller owns the returned object. The tests put it in a unique_ptr, because neither a drop
// nor a synthetic drag event deletes its payload.
QMimeData* urls(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> list;
    // The order of paths is kept in the URL list. The drop test depends on that when it asks which
    // of several files is opened.
    for (const QString& path : paths)
        list << QUrl::fromLocalFile(path);
    data->setUrls(list);
    return data;
}
} // namespace

class ShellTrees : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test body be skipped, so no test works on paths in a
        // folder that does not exist.
        ASSERT_TRUE(mFolder.isValid());
        // The role and the dialog answers are in place before the manager exists, so that its
        // views are built under that role and a dialog raised during construction would already be
        // answered.
        mRole = std::make_unique<TScopedUserRole>(2);
        mDialogs = std::make_unique<ShellDialogAnswers>();
        mManager = std::make_unique<TAssayManager>(mPlain.window());
        mManager->setStage(1);
    }

    void TearDown() override
    {
        // The manager goes first, while the role and the dialog answers still stand. Left to the
        // member destructors, the order would be different: mDialogs is declared after mManager
        // and would be destroyed before it.
        mManager.reset();
        mDialogs.reset();
        mRole.reset();
    }

    // Both accessors ask the manager on each call instead of caching a pointer, so they stay right
    // in a test that replaces mManager. A pointer taken before such a replacement does not.
    TGroupModel* model() const { return mManager->groupModel(); }
    TGroupTreeView* dataView() const { return mManager->groupTreeView(); }
    void answer(int result, const QString& text = QString()) { mDialogs->answer(result, text); }
    // Joins title and text as "title: text", so one comparison with a QStringList proves both the
    // wording and the number of dialogs. Tests that care about one command only clear
    // mDialogs->asked just before it.
    QStringList asked() const
    {
        QStringList texts;
        for (const TDialogRunner::Request& request : mDialogs->asked)
            texts << request.title + QStringLiteral(": ") + request.text;
        return texts;
    }

    // Returns null if the file could not be opened, which is why callers assert the result before
    // use. The file name matters too, as it turns up as the group's name in messages and as the
    // base of suggested export names.
    TSession* openRuns(const QString& name, int runs)
    {
        return model()->openFcsFile(writeRuns(mFolder.path(), name, runs));
    }

    // Declared first and therefore destroyed last, after the members that may still hold files
    // inside it.
    QTemporaryDir mFolder;
    std::unique_ptr<TScopedUserRole> mRole;
    // The manager is given this object's window, so it has to be declared before mManager and
    // outlive it.
    TPlainMainWindow mPlain;
    std::unique_ptr<TAssayManager> mManager;
    std::unique_ptr<ShellDialogAnswers> mDialogs;
};

TEST_F(ShellTrees, OfDroppedFilesTheFirstFcsOneOpens)
{
    // The two files differ in their number of runs, 1 and 2, so the item count below tells which
    // of them was opened. The upper-case extension also shows that the match ignores case.
    const QString first = writeRuns(mFolder.path(), QStringLiteral("first.FCS"), 1);
    const QString second = writeRuns(mFolder.path(), QStringLiteral("second.fcs"), 2);
    const QString text = mFolder.filePath(QStringLiteral("notes.txt"));
    // The text file comes first on purpose: the model has to pass over it and not give up at the
    // first URL it cannot use.
    std::unique_ptr<QMimeData> data(urls({text, first, second}));
    // Row and column -1 with an invalid parent is how Qt reports a drop on the empty area of a
    // view, outside the items.
    EXPECT_TRUE(model()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    const QList<TGroup*> groups = model()->topLevelGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->groupItems().size(), 1);
    // Its analysed group is current.
    ASSERT_NE(qobject_cast<TAnalysedGroup*>(model()->currentGroup()), nullptr);
    EXPECT_EQ(static_cast<TAnalysedGroup*>(model()->currentGroup())->sourceGroup(), groups[0]);

    // With no FCS file among the URLs, the drop must be reported as not handled.
    std::unique_ptr<QMimeData> none(urls({text}));
    EXPECT_FALSE(model()->dropMimeData(none.get(), Qt::CopyAction, -1, -1, QModelIndex()));
}

TEST_F(ShellTrees, AFileThatDoesNotOpenIsShownWithTheReadersReason)
{
    QFile broken(mFolder.filePath(QStringLiteral("broken.fcs")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The start looks like an FCS 3.0 header, but where the segment offsets belong there is text.
    // The file is thus refused for its content and not for a missing version mark.
    broken.write("FCS3.0    garbage");
    broken.close();
    EXPECT_EQ(model()->openFcsFile(broken.fileName()), nullptr);
    ASSERT_EQ(mDialogs->asked.size(), 1u);
    EXPECT_EQ(mDialogs->asked[0].title, QStringLiteral("Open File"));
    EXPECT_TRUE(mDialogs->asked[0].text.contains(broken.fileName()));
    // The message must be longer than the path by more than 30 characters. That proves a reason is
    // given along with the name without tying the test to the reader's wording.
    EXPECT_GT(mDialogs->asked[0].text.size(), broken.fileName().size() + 30);
    EXPECT_TRUE(model()->topLevelGroups().isEmpty());
}

TEST_F(ShellTrees, ItemsDroppedOnAGroupsSecondItemLandAtRowTwo)
{
    TSession* session = openRuns(QStringLiteral("plate.fcs"), 4);
    ASSERT_NE(session, nullptr);
    const QList<TGroupItem*> runs = session->groupItems();
    TGroup* group = model()->createGroupFromItems({runs[0], runs[1], runs[2]});
    ASSERT_NE(group, nullptr);
    // The group made from the items is appended by the test itself before its children are looked
    // up by index. Creating a group and placing it in the tree are separate steps.
    model()->appendTopLevelItem(group);
    auto* data = new TGroupItemListMimeData;
    data->setItems({runs[3]});
    // The drop target is the item at index 1, and the new one is expected right after it at index
    // 2. The former third item moves to index 3, which makes four children.
    const QModelIndex second = model()->indexForItem(group->child(1));
    EXPECT_TRUE(model()->dropMimeData(data, Qt::CopyAction, -1, -1, second));
    // The drop does not take over the payload, so it is deleted here once the model has read it.
    delete data;
    ASSERT_EQ(group->childCount(), 4);
    EXPECT_EQ(group->child(2)->name(0), runs[3]->name(0));
    // Same name but a different object: the group gets an item of its own, and the session keeps
    // the run that was dragged.
    EXPECT_NE(group->child(2), runs[3]);
}

TEST_F(ShellTrees, ANewGroupOfMismatchedRunsIsRefusedWithTheReason)
{
    TSession* a = model()->openFcsFile(writeRuns(mFolder.path(), QStringLiteral("a.fcs"), 1));
    // Both files have two parameters and differ only in the second name, so a check that merely
    // compared the counts would let them through.
    TSession* b = model()->openFcsFile(
        writeRuns(mFolder.path(), QStringLiteral("b.fcs"), 1, {QStringLiteral("FSC-HLin"), QStringLiteral("RED-B-HLin")}));
    ASSERT_TRUE(a && b);
    // Dropping what opening the files may have asked leaves the refusal as the only entry to
    // compare.
    mDialogs->asked.clear();
    EXPECT_EQ(model()->createGroupFromItems({a->groupItems()[0], b->groupItems()[0]}), nullptr);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("New Group: Inconsistent Parameter list in the added list")});
}

TEST_F(ShellTrees, SetAnchorIndexTellsGroupThenItemThenAnchor)
{
    TSession* first = openRuns(QStringLiteral("one.fcs"), 2);
    TSession* second = openRuns(QStringLiteral("two.fcs"), 2);
    ASSERT_TRUE(first && second);
    // Opening a file changes the current group, so the test first sets a known start. It must be a
    // group other than the target, otherwise no group change would be signalled.
    model()->setCurrentGroup(first, true);
    QStringList order;
    // The three lambdas append to one list, which records the order across signals and also shows
    // a signal sent twice. Listeners to the item signal can rely on the group being up to date
    // already.
    QObject::connect(model(), &TGroupModel::currentGroupChanged, [&] { order << "group"; });
    QObject::connect(model(), &TGroupModel::currentGroupItemChanged, [&] { order << "item"; });
    QObject::connect(model(), &TObjectTreeModel::signalAnchorIndexChanged, [&] { order << "anchor"; });
    // One call moves the anchor to an item of the other session, so group, item and anchor change
    // together.
    model()->setAnchorIndex(model()->indexForItem(second->groupItems()[1]));
    EXPECT_EQ(order, (QStringList{"group", "item", "anchor"}));
    EXPECT_EQ(model()->currentGroupItem(), second->groupItems()[1]);
    order.clear();
    // The group became current through the anchor above. Setting it again is no change and must
    // stay silent, or listeners that set the group in reply could call each other in a loop.
    model()->setCurrentGroup(second, true);
    EXPECT_TRUE(order.isEmpty());
}

TEST_F(ShellTrees, HomeGoesToTheFirstVisibleGroup)
{
    TSession* first = openRuns(QStringLiteral("one.fcs"), 1);
    TSession* second = openRuns(QStringLiteral("two.fcs"), 1);
    ASSERT_TRUE(first && second);
    // The start is the last session, so that Home has somewhere to go.
    model()->setCurrentGroup(second, true);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(dataView(), &home);
    // The target is at row 1 directly below the root, not at row 0: Home has to go to the first
    // group the user can see, and the last check ties that row to the first session.
    EXPECT_EQ(dataView()->currentIndex().row(), 1);
    EXPECT_FALSE(dataView()->currentIndex().parent().isValid());
    EXPECT_EQ(model()->currentGroup(), first);
}

TEST_F(ShellTrees, AGroupInUseDeletesNothing)
{
    TSession* session = openRuns(QStringLiteral("plate.fcs"), 2);
    TSession* other = openRuns(QStringLiteral("other.fcs"), 1);
    ASSERT_TRUE(session && other);
    // Built from the session's runs, this group is what makes the session "in use". The other file
    // has no such user, so only one of the two selected groups stands in the way.
    TGroup* group = model()->createGroupFromItems(session->groupItems());
    model()->appendTopLevelItem(group);
    group->setName(0, QStringLiteral("Mine"));
    // Counted after the last append, so the number covers the opened files as well as the new
    // group.
    const int before = model()->rootItem()->childCount();
    // The group that could go is selected before the one that cannot. A delete that worked through
    // the selection and stopped at the first obstacle would already have removed it; the unchanged
    // count shows that the check comes before any removal.
    dataView()->selectionModel()->select(model()->indexForItem(other), QItemSelectionModel::Select);
    dataView()->selectionModel()->select(model()->indexForItem(session), QItemSelectionModel::Select);
    mDialogs->asked.clear();
    dataView()->slotDeleteGroup();
    EXPECT_EQ(model()->rootItem()->childCount(), before);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("Group In Use: Group \"plate.fcs\" is referenced by group \"Mine\" "
                                                  "and can not be deleted.\n")});
}

TEST_F(ShellTrees, RemoveItemOrItems)
{
    TSession* session = openRuns(QStringLiteral("plate.fcs"), 3);
    ASSERT_NE(session, nullptr);
    TGroup* group = model()->createGroupFromItems(session->groupItems());
    model()->appendTopLevelItem(group);
    // The view has to be shown and its branches expanded first, because visualRect gives an empty
    // rectangle for rows that are not laid out.
    dataView()->show();
    dataView()->expandAll();
    const QModelIndex a = model()->indexForItem(group->child(0));
    const QModelIndex b = model()->indexForItem(group->child(1));
    const QPoint at = dataView()->visualRect(a).center();
    dataView()->selectionModel()->select(a, QItemSelectionModel::ClearAndSelect);
    // prepareContextMenu sets up the actions for the present selection and returns whether there
    // is a menu to show. It is called again after each change of selection, since text and enabled
    // state are only checked after such a call.
    ASSERT_TRUE(dataView()->prepareContextMenu(at));
    EXPECT_EQ(dataView()->removeAction()->text(), QStringLiteral("Remove Item"));
    EXPECT_TRUE(dataView()->removeAction()->isEnabled());
    dataView()->selectionModel()->select(b, QItemSelectionModel::Select);
    // The point is still that of the first item. The plural comes from the selection, which now
    // holds two items, and not from the place of the click.
    ASSERT_TRUE(dataView()->prepareContextMenu(at));
    EXPECT_EQ(dataView()->removeAction()->text(), QStringLiteral("Remove Items"));
    // Two of the three items are selected, so one is left.
    dataView()->removeAction()->trigger();
    EXPECT_EQ(group->childCount(), 1);
    // A session's runs stay with their file.
    dataView()->selectionModel()->select(model()->indexForItem(session), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(dataView()->prepareContextMenu(dataView()->visualRect(model()->indexForItem(session)).center()));
    EXPECT_FALSE(dataView()->removeAction()->isEnabled());
    // An empty area shows no menu.
    EXPECT_FALSE(dataView()->prepareContextMenu(QPoint(5, dataView()->viewport()->height() - 2)));
}

TEST_F(ShellTrees, AMethodSavedAsBBecomesB)
{
    TAnalysisTreeView* view = mManager->analysisTreeView();
    TAnalysisMethod* method = mManager->analysisTreeModel()->newMethod();
    ASSERT_NE(method, nullptr);
    method->setName(0, QStringLiteral("A"));
    // The save command works on the anchored method, so a new method has to be made the anchor
    // before it can be saved.
    mManager->analysisTreeModel()->setAnchorIndex(mManager->analysisTreeModel()->indexForItem(method));
    const QString path = mFolder.filePath(QStringLiteral("B.zpk"));
    answer(QDialog::Accepted, path);
    view->slotSaveAnalysis();
    // The method takes the base name of the chosen file: "B.zpk" turns "A" into "B".
    EXPECT_EQ(method->name(0), QStringLiteral("B"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The new name must be in the file too, so the rename has to take effect before the content is
    // written.
    EXPECT_TRUE(file.readAll().contains("B"));

    // A file that cannot be written leaves the name and says so.
    answer(QDialog::Accepted, mFolder.filePath(QStringLiteral("missing/C.zpk")));
    mDialogs->asked.clear();
    view->slotSaveAnalysis();
    EXPECT_EQ(method->name(0), QStringLiteral("B"));
    // The first request is the file dialog, the second the error message. The same pattern, entry
    // 0 for the question and entry 1 for the message, returns in the other failure tests.
    ASSERT_EQ(mDialogs->asked.size(), 2u);
    EXPECT_EQ(mDialogs->asked[1].title, QStringLiteral("Save Method"));
}

// A full disk during Method Save: the save reports failure, the old file is as it was, the method keeps its
// name and the user is told why.
TEST_F(ShellTrees, AMethodSaveOnAFullDiskKeepsTheOldFileAndSaysSo)
{
    // Filling a disk needs a file system of its own. Without the right to mount one, the test is
    // skipped, not failed.
    TFullDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs (not root)";
    TAnalysisTreeView* view = mManager->analysisTreeView();
    TAnalysisMethod* method = mManager->analysisTreeModel()->newMethod();
    ASSERT_NE(method, nullptr);
    mManager->analysisTreeModel()->setAnchorIndex(mManager->analysisTreeModel()->indexForItem(method));
    const QString path = disk.filePath(QStringLiteral("B.zpk"));
    answer(QDialog::Accepted, path);
    // The first save happens while there is still room. It gives the method its name "B" and
    // leaves the file whose bytes are compared at the end.
    ASSERT_TRUE(view->slotSaveAnalysis());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    ASSERT_TRUE(saved.contains("analysisName=\"B\""));

    ASSERT_TRUE(disk.fill());
    // Two different failures: "B.zpk" would replace a good file, "C.zpk" would be a new one. The
    // first could lose the old content, the second could leave a fragment behind.
    for (const QString& name : {QStringLiteral("B.zpk"), QStringLiteral("C.zpk")})
    {
        answer(QDialog::Accepted, disk.filePath(name));
        mDialogs->asked.clear();
        EXPECT_FALSE(view->slotSaveAnalysis()) << qPrintable(name);
        ASSERT_EQ(mDialogs->asked.size(), 2u) << qPrintable(name);
        EXPECT_EQ(mDialogs->asked[1].title, QStringLiteral("Save Method"));
        EXPECT_TRUE(mDialogs->asked[1].text.startsWith(
            QStringLiteral("The method could not be saved to %1:\n").arg(disk.filePath(name))));
        EXPECT_TRUE(mDialogs->asked[1].text.contains(QStringLiteral("No space left on device")))
            << qPrintable(mDialogs->asked[1].text);
        // For "C.zpk" this is the telling check: a name changed for the save must be put back, or
        // the method would be called after a file that was never completed.
        EXPECT_EQ(method->name(0), QStringLiteral("B")) << qPrintable(name);
    }
    // Reopened by path, so this reads what now stands under that name, even if the file had been
    // replaced during the failed save.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    EXPECT_FALSE(QFile::exists(disk.filePath(QStringLiteral("C.zpk"))));
    // Listing the whole folder also catches temporary files that a failed save might leave under
    // other names.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("B.zpk")});
}

TEST_F(ShellTrees, SavingWithoutAMethodSelectedWarns)
{
    mDialogs->asked.clear();
    mManager->analysisTreeView()->slotSaveAnalysis();
    // The single entry shows that no file dialog is opened when there is nothing to save. The
    // comparison is exact, including the double spaces in the text.
    EXPECT_EQ(asked(), QStringList{QStringLiteral("Save Method: A Method  to be saved was not selected.  Please select "
                                                  "a Method by left-clicking and then click on Save.")});
}

TEST_F(ShellTrees, DisableMethodChangeBlocksNewDeleteAndDrops)
{
    mManager.reset();
    mRole = std::make_unique<TScopedUserRole>(0);
    mManager = std::make_unique<TAssayManager>(mPlain.window());
    // The view is fetched only now, after the manager was replaced. A pointer from before would
    // have gone with the old manager.
    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    EXPECT_FALSE(view->newAction()->isEnabled());
    EXPECT_FALSE(view->deleteAction()->isEnabled());
    EXPECT_TRUE(view->openAction()->isEnabled());
    EXPECT_TRUE(view->saveAction()->isEnabled());
    // The file is a real one that would open, so the refusal can only come from the role.
    std::unique_ptr<QMimeData> data(urls({writeRuns(mFolder.path(), QStringLiteral("x.fcs"), 1)}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The event starts out accepted, so the view has to reject it actively. A view that merely
    // ignored the event would fail here.
    enter.setAccepted(true);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(ShellTrees, OnlyFcsFilesAreTakenAtDragEnter)
{
    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    view->show();
    // No files with these names are created, so the decision rests on the name alone. The first
    // entry spells out std::pair because the type of the list cannot be deduced from bare braces.
    for (const auto& [name, accepted] : {std::pair{"a.FCS", true}, {"b.fcs", true}, {"c.ZSZ", false}, {"d.txt", false}})
    {
        std::unique_ptr<QMimeData> data(urls({mFolder.filePath(QString::fromLatin1(name))}));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Here the event starts out refused, the reverse of the role test, so that a true result
        // can only come from the view accepting it.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), accepted) << name;
    }
}

TEST_F(ShellTrees, AnAnalysedGroupWithItemsGoesOnlyWhenConfirmed)
{
    TSession* session = openRuns(QStringLiteral("plate.fcs"), 2);
    ASSERT_NE(session, nullptr);
    // Opening a file creates an analysed group for it and makes it current, which is how the tests
    // below get hold of theirs.
    auto* analysed = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_NE(analysed, nullptr);
    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    // The anchor tells the delete command which group is meant. It is stored again before the
    // second attempt, so that attempt does not depend on what the first left behind.
    model()->storeAnchorIndex(model()->indexForItem(analysed));
    // The confirmation is answered with 0 first and the group stays. The same command answered
    // with 1 removes it.
    answer(0);
    view->slotDeleteAnalysedGroup();
    EXPECT_EQ(mManager->analysedGroupList()->childCount(), 1);
    QStringList order;
    // The signal has two overloads of one name, so qOverload is needed to pick each. They are
    // connected after the declined attempt, so the list holds only what the confirmed deletion
    // sends: first the group, then its method.
    QObject::connect(view, qOverload<TGroup*>(&TAnalysedGroupTreeView::signalDeletedAnalyzedGroupUsing),
                     [&] { order << "group"; });
    QObject::connect(view, qOverload<TAnalysisMethod*>(&TAnalysedGroupTreeView::signalDeletedAnalyzedGroupUsing),
                     [&] { order << "method"; });
    model()->storeAnchorIndex(model()->indexForItem(analysed));
    answer(1);
    view->slotDeleteAnalysedGroup();
    EXPECT_EQ(mManager->analysedGroupList()->childCount(), 0);
    EXPECT_EQ(order, (QStringList{"group", "method"}));
}

TEST_F(ShellTrees, ListModeExportNamesItsFolderAndRefusesADuplicate)
{
    TSession* session = openRuns(QStringLiteral("Plate.fcs"), 2);
    ASSERT_NE(session, nullptr);
    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    const QString d = mFolder.filePath(QStringLiteral("D"));
    ASSERT_TRUE(QDir().mkpath(d));
    // This is the folder that the export dialog is expected to suggest.
    view->setLastAnalysedGroupDir(d);
    answer(QDialog::Accepted, d + QStringLiteral("/Run1.csv"));
    mDialogs->asked.clear();
    view->slotExportListModeData(session->groupItems());
    ASSERT_FALSE(mDialogs->asked.empty());
    EXPECT_EQ(mDialogs->asked[0].title, QStringLiteral("Export List Mode Data to CSV File"));
    // The suggestion joins that folder, the base name of the source file and the export extension:
    // "Plate.fcs" becomes D/Plate.CSV.
    EXPECT_EQ(mDialogs->asked[0].text, d + QStringLiteral("/Plate.CSV"));
    // The chosen file name is not written as a file. Its extension is dropped and the rest names a
    // folder, Run1, that receives the exported files.
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("/Run1")).isDir());
    EXPECT_FALSE(QDir(d + QStringLiteral("/Run1")).entryList(QDir::Files).isEmpty());
    // The same answer as before, but now Run1 exists from the first export. The second one must
    // stop with a message and not mix its files into the old folder.
    answer(QDialog::Accepted, d + QStringLiteral("/Run1.csv"));
    mDialogs->asked.clear();
    view->slotExportListModeData(session->groupItems());
    ASSERT_EQ(mDialogs->asked.size(), 2u);
    EXPECT_EQ(mDialogs->asked[1].title, QStringLiteral("Duplicate Directory"));
    EXPECT_EQ(mDialogs->asked[1].text,
              QStringLiteral("This CSV file directory already exists:\n\nRun1\n\nPlease use a different name."));
}

// A full disk during the list-mode export: the user is told which file stopped it and why.
TEST_F(ShellTrees, AListModeExportOnAFullDiskSaysWhy)
{
    TFullDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs (not root)";
    TSession* session = openRuns(QStringLiteral("Plate.fcs"), 2);
    ASSERT_NE(session, nullptr);
    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    // The session is opened before the disk is filled, and its file lies in mFolder. Only the
    // export itself can run out of space.
    ASSERT_TRUE(disk.fill());
    answer(QDialog::Accepted, disk.filePath(QStringLiteral("Run1.csv")));
    mDialogs->asked.clear();
    view->slotExportListModeData(session->groupItems());
    ASSERT_EQ(mDialogs->asked.size(), 2u) << asked().join('|').toStdString();
    EXPECT_EQ(mDialogs->asked[1].title, QStringLiteral("Export List Mode Data to CSV File"));
    EXPECT_TRUE(mDialogs->asked[1].text.contains(QStringLiteral("No space left on device")))
        << qPrintable(mDialogs->asked[1].text);
    // The folder may or may not exist after the failure, as a missing one also lists no files.
    // What must not remain is a partly written CSV file.
    EXPECT_EQ(QDir(disk.filePath(QStringLiteral("Run1"))).entryList(QDir::Files), QStringList());
}

// Exports that fail are told to the user, not only to the trace.
TEST_F(ShellTrees, FailedExportsAreTold)
{
    TSession* session = openRuns(QStringLiteral("Plate.fcs"), 2);
    ASSERT_NE(session, nullptr);
    auto* analysed = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_NE(analysed, nullptr);
    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    // A plain file where the folder would be: nothing can be made below it.
    const QString missing = mFolder.filePath(QStringLiteral("blocker"));
    QFile blocker(missing);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    answer(QDialog::Accepted, missing + QStringLiteral("/Run2.csv"));
    mDialogs->asked.clear();
    view->slotExportListModeData(session->groupItems());
    ASSERT_EQ(mDialogs->asked.size(), 2u);
    EXPECT_EQ(mDialogs->asked[1].title, QStringLiteral("Export List Mode Data to CSV File"));
    EXPECT_TRUE(mDialogs->asked[1].text.contains(missing + QStringLiteral("/Run2"))) << asked().join('|').toStdString();

    // The list-mode export gets its items as an argument, whereas saveAnalysedGroup takes none and
    // works on the anchored group.
    model()->storeAnchorIndex(model()->indexForItem(analysed));
    // The three combinations cover the three commands that share saveAnalysedGroup. The title of
    // the message has to match the command used, so true, false is a save and false, true the FCS
    // 2.0 export.
    for (const auto& [fcs3, onePerRun, title] : {std::tuple{true, false, "Save Analysed Group"},
                                                 std::tuple{true, true, "Export to FCS 3.0"},
                                                 std::tuple{false, true, "Export to FCS 2.0"}})
    {
        answer(QDialog::Accepted, missing + QStringLiteral("/group.fcs"));
        mDialogs->asked.clear();
        view->saveAnalysedGroup(fcs3, onePerRun, !fcs3);
        ASSERT_EQ(mDialogs->asked.size(), 2u) << title;
        EXPECT_EQ(mDialogs->asked[1].title, QString::fromLatin1(title));
        EXPECT_TRUE(mDialogs->asked[1].text.contains(missing + QStringLiteral("/group.fcs"))) << title;
    }
    // A failed export must not have replaced or removed the file that stood in its way.
    EXPECT_TRUE(QFileInfo(missing).isFile());
}

namespace
{
// The drag payload carries plain numbers, so an object is named by its address. The step through
// quintptr keeps the conversion defined on platforms with narrower pointers.
quint64 addressOf(const void* object)
{
    return quint64(quintptr(object));
}

// A region drag as a plot starts it: the region, the plot, the plot's gate and the group.
std::unique_ptr<QMimeData> regionDrag(const void* region, const void* gate, const void* group = nullptr)
{
    // Slot 0 holds the region, 1 the plot, 2 the plot's gate and 3 the group. A null pointer
    // becomes 0 and means "none", so a null gate describes a drag from an ungated plot. The plot
    // is left at 0 here, because the tests open none.
    TRegionMimeType values;
    values.setValue(0, addressOf(region));
    values.setValue(1, 0);
    values.setValue(2, addressOf(gate));
    values.setValue(3, addressOf(group));
    auto data = std::make_unique<QMimeData>();
    values.toMimeData(data.get());
    return data;
}

// Hands the region to the method's region manager and returns a plain pointer for the test to
// refer to. The x parameter is the one to vary, as it is what a drop later makes the mean
// parameter; y is the same for each region.
TRectRegion* addRegion(TAnalysisMethod* method, const QString& name, const QString& xParameter)
{
    auto* region = new TRectRegion;
    region->setName(name);
    region->setParameters(xParameter, QStringLiteral("SSC-HLin"));
    // Taking the next free index keeps several regions of one method side by side instead of
    // replacing one another.
    method->regionManager()->setRegion(region, method->regionManager()->freeIndex());
    return region;
}

// The definition names regions by their names, so those should be added to the method first. The
// gate is put at index 0 each time, which is enough while a test adds one gate per method.
TGate* addGate(TAnalysisMethod* method, const QString& name, const QString& definition)
{
    auto* gate = new TGate;
    gate->setName(name);
    gate->setDefinition(definition);
    method->gateManager()->setGate(gate, 0);
    return gate;
}
} // namespace

TEST_F(ShellTrees, ARegionDroppedOnItsAnalysedGroupBecomesTheStatistic)
{
    ASSERT_NE(openRuns(QStringLiteral("plate.fcs"), 2), nullptr);
    auto* analysed = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_NE(analysed, nullptr);
    TAnalysisMethod* method = analysed->analysisMethod();
    ASSERT_NE(method, nullptr);
    TRectRegion* r1 = addRegion(method, QStringLiteral("R1"), QStringLiteral("FSC-HLin"));
    // R2 has a different x parameter from R1 and R3, so the mean parameter shows which region was
    // used. R3 serves only as the content of the plot's gate.
    TRectRegion* r2 = addRegion(method, QStringLiteral("R2"), QStringLiteral("SSC-HLin"));
    addRegion(method, QStringLiteral("R3"), QStringLiteral("FSC-HLin"));
    TGate* plotGate = addGate(method, QStringLiteral("G1"), QStringLiteral("R3"));
    int changed = 0;
    QObject::connect(method, &TAnalysisMethod::signalMethodChanged, [&] { ++changed; });

    // From a gated plot onto the group: the statistic lies within the plot's gate.
    std::unique_ptr<QMimeData> gated = regionDrag(r2, plotGate, analysed);
    EXPECT_TRUE(model()->dropMimeData(gated.get(), Qt::CopyAction, -1, -1, model()->indexForItem(analysed)));
    ASSERT_NE(method->statGate(), nullptr);
    // The new gate is named after the plot's gate and the region, "G1" and "R2" giving "G1.R2".
    // Its definition puts the plot gate's own definition in brackets before adding the region;
    // without them, a gate with an OR in it would combine differently.
    EXPECT_EQ(method->statGate()->name(), QStringLiteral("G1.R2"));
    EXPECT_EQ(method->statGate()->definition(), QStringLiteral("(R3) AND R2"));
    // The plot's gate itself becomes the control gate, the same object and not a copy.
    EXPECT_EQ(method->controlGate(), plotGate);
    EXPECT_EQ(method->meanParamString(), QStringLiteral("SSC-HLin"));
    // Only a lower bound, since three settings of the method are changed by the drop and more
    // notifications would do no harm.
    EXPECT_GE(changed, 3);

    // From an ungated plot onto the method row.
    TObjectItem* methodRow = nullptr;
    // The row is searched by type, so the test does not depend on where the method stands among
    // the group's children.
    for (int row = 0; row < analysed->childCount(); ++row)
    {
        if (qobject_cast<TMethodPlaceholder*>(analysed->child(row)))
            methodRow = analysed->child(row);
    }
    ASSERT_NE(methodRow, nullptr);
    std::unique_ptr<QMimeData> ungated = regionDrag(r1, nullptr);
    EXPECT_TRUE(model()->dropMimeData(ungated.get(), Qt::CopyAction, -1, -1, model()->indexForItem(methodRow)));
    ASSERT_NE(method->statGate(), nullptr);
    // Without a plot gate the name starts with "Metric" instead. The control gate of the first
    // drop has to be cleared as well, or the new statistic would still be related to G1.
    EXPECT_EQ(method->statGate()->name(), QStringLiteral("Metric.R1"));
    EXPECT_EQ(method->controlGate(), nullptr);
    EXPECT_EQ(method->meanParamString(), QStringLiteral("FSC-HLin"));
}

// Over the list, a region is taken only on an analysed group of its own method, on the item itself.
TEST_F(ShellTrees, ARegionDragIsTakenOnlyOnAGroupOfItsMethod)
{
    // Each opened file gets its own analysed group, and the assertion below makes sure that their
    // methods differ too. Without that, the refusal on the other row would prove nothing.
    ASSERT_NE(openRuns(QStringLiteral("a.fcs"), 1), nullptr);
    auto* own = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_NE(openRuns(QStringLiteral("b.fcs"), 1), nullptr);
    auto* other = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_TRUE(own && other && own->analysisMethod() != other->analysisMethod());
    TRectRegion* region = addRegion(own->analysisMethod(), QStringLiteral("R1"), QStringLiteral("FSC-HLin"));
    std::unique_ptr<QMimeData> data = regionDrag(region, nullptr, own);

    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    // The view is made tall enough to show both groups and still leave an empty area at the
    // bottom.
    view->resize(300, 400);
    view->show();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Qt sends an enter event before any move, and the test keeps to that order.
    QCoreApplication::sendEvent(view->viewport(), &enter);
    auto takenAt = [&](const QPoint& point)
    {
        QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Each move starts out refused, so an earlier acceptance cannot carry over to the next
        // point.
        move.setAccepted(false);
        QCoreApplication::sendEvent(view->viewport(), &move);
        return move.isAccepted();
    };
    const QRect ownRow = view->visualRect(model()->indexForItem(own));
    const QRect otherRow = view->visualRect(model()->indexForItem(other));
    ASSERT_TRUE(ownRow.isValid() && otherRow.isValid());
    EXPECT_TRUE(takenAt(ownRow.center()));
    EXPECT_FALSE(takenAt(otherRow.center()));
    EXPECT_FALSE(takenAt(QPoint(5, view->viewport()->height() - 5)));

    // Dropped there, the model makes it the method's statistic.
    QDropEvent drop(QPointF(ownRow.center()), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    ASSERT_NE(own->analysisMethod()->statGate(), nullptr);
    EXPECT_EQ(own->analysisMethod()->statGate()->name(), QStringLiteral("Metric.R1"));

    // Removed during the drag: nothing is taken, and nothing is followed.
    QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &again);
    // The payload still holds the number of the removed region. The address alone no longer proves
    // that there is a region behind it.
    own->analysisMethod()->regionManager()->removeRegion(region);
    EXPECT_FALSE(takenAt(ownRow.center()));
}

// A payload naming a region or gate the method does not hold, or a target without a method, changes nothing.
TEST_F(ShellTrees, ARegionDropThatNamesNothingOfTheMethodIsRefused)
{
    TSession* session = openRuns(QStringLiteral("plate.fcs"), 2);
    ASSERT_NE(session, nullptr);
    auto* analysed = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_NE(analysed, nullptr);
    TAnalysisMethod* method = analysed->analysisMethod();
    TRectRegion* own = addRegion(method, QStringLiteral("R1"), QStringLiteral("FSC-HLin"));
    TGate* gate = addGate(method, QStringLiteral("G1"), QStringLiteral("R1"));
    // The other method has a region and a gate with the same names and definition as the first. A
    // lookup by name would accept them, so the test requires that the very objects belong to the
    // method.
    TAnalysisMethod foreign;
    TRectRegion* foreignRegion = addRegion(&foreign, QStringLiteral("R1"), QStringLiteral("FSC-HLin"));
    TGate* foreignGate = addGate(&foreign, QStringLiteral("G1"), QStringLiteral("R1"));
    TRectRegion* gone = addRegion(method, QStringLiteral("R9"), QStringLiteral("FSC-HLin"));
    // The address is noted before the removal, and the pointer is not used afterwards.
    const quint64 goneAddress = addressOf(gone);
    method->regionManager()->removeRegion(gone);

    auto* methodless = new TAnalysedGroup;
    model()->appendTopLevelItem(methodless);
    // Each case spoils one part of an otherwise usable drop, so a refusal can be traced to that
    // part. The text is printed when a check fails.
    struct
    {
        const char* what;
        std::unique_ptr<QMimeData> data;
        TObjectItem* target;
    } cases[] = {
        {"a region of another method", regionDrag(foreignRegion, gate), analysed},
        {"a gate of another method", regionDrag(own, foreignGate), analysed},
        {"no region", regionDrag(nullptr, gate), analysed},
        {"onto the session", regionDrag(own, gate), session},
        {"onto a group without a method", regionDrag(own, nullptr), methodless},
    };
    for (auto& c : cases)
    {
        EXPECT_FALSE(model()->dropMimeData(c.data.get(), Qt::CopyAction, -1, -1, model()->indexForItem(c.target)))
            << c.what;
        // The method starts with no statistic, and the cases run one after another on it. A
        // partial change by any of them, such as a mean parameter set before the gate was checked,
        // would show here.
        EXPECT_EQ(method->statGate(), nullptr) << c.what;
        EXPECT_TRUE(method->meanParamString().isEmpty()) << c.what;
    }
    // No region is added to the method after the removal, so the old number cannot match a newer
    // one that happens to lie at the same address.
    TRegionMimeType stale;
    stale.setValue(0, goneAddress);
    EXPECT_EQ(stale.region(method), nullptr);
}

TEST_F(ShellTrees, ParameterNamesDropTheirShortNameAndGetItBackOnce)
{
    // The short name is removed only as a trailing part in brackets and only in the same letter
    // case: "CD4 (FL1)" gives "CD4", while "CD4 (fl1)" stays whole. joinNames is the way back.
    EXPECT_EQ(TParameterNameDialog::stripShortName(QStringLiteral("CD4 (FL1)"), QStringLiteral("FL1")),
              QStringLiteral("CD4"));
    EXPECT_EQ(TParameterNameDialog::stripShortName(QStringLiteral("CD4"), QStringLiteral("FL1")), QStringLiteral("CD4"));
    EXPECT_EQ(TParameterNameDialog::stripShortName(QStringLiteral("CD4 (fl1)"), QStringLiteral("FL1")),
              QStringLiteral("CD4 (fl1)"));
    EXPECT_EQ(TParameterNameDialog::joinNames(QStringLiteral("CD4"), QStringLiteral("FL1")), QStringLiteral("CD4 (FL1)"));

    // Two runs whose parameters stand in different orders: each is matched by its short name.
    QList<DataSet> sets(2);
    // The orders are reversed on purpose. An update by position would put the new name on the
    // wrong channel of the second run.
    sets[0].parameters = {QStringLiteral("FL1"), QStringLiteral("FL2")};
    sets[1].parameters = {QStringLiteral("FL2"), QStringLiteral("FL1")};
    sets[0].keywords = {{"$P1S", "CD4 (FL1)"}};
    for (DataSet& set : sets)
        set.events = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    TSession* session = model()->openFcsFile(write(mFolder.path(), QStringLiteral("names.fcs"), build(sets)));
    ASSERT_NE(session, nullptr);
    auto* analysed = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_NE(analysed, nullptr);
    ASSERT_GE(analysed->groupItems().size(), 2);
    // The dialog is given only the manager, so the run it shows has to be made current before it
    // is built.
    model()->setCurrentGroupItem(analysed->groupItems()[0]);
    TRunItem* first = analysed->groupItems()[0]->runItem();
    TRunItem* second = analysed->groupItems()[1]->runItem();
    ASSERT_TRUE(first && second);

    // The program names the channels; the first linear parameter stands for "FL1" of the example.
    int index = -1;
    for (int i = 0; i < first->parameterCount() && index < 0; ++i)
    {
        if (first->parameter(i).decades == 0.0)
            index = i;
    }
    ASSERT_GE(index, 0);
    const QString name = first->parameterName(index);
    // Any parameter but the edited one will do; it is used at the end to see that the edit did not
    // spread unevenly.
    const QString other = first->parameterName(index == 0 ? 1 : 0);
    ASSERT_GE(second->parameterIndex(name), 0);
    // If both runs had the parameter at the same index, matching by position would pass as well,
    // so the test stops here in that case.
    ASSERT_NE(second->parameterIndex(name), index) << "the runs' orders differ";
    first->setParameterShortName(index, QStringLiteral("CD4 (%1)").arg(name));

    TParameterNameDialog dialog(nullptr, mManager.get(), nullptr);
    TParameterNameTable* table = dialog.table();
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r)
    {
        // The row is found by the full parameter name kept in the item's user data, because the
        // visible text is shortened.
        if (table->item(r, 0) && table->item(r, 0)->data(Qt::UserRole + 2).toString() == name)
            row = r;
    }
    ASSERT_GE(row, 0);
    // The first column shows the name without its "Lin" ending, since one row stands for the
    // linear and the logarithmic form together.
    EXPECT_EQ(table->item(row, 0)->text() + QStringLiteral("Lin"), name);
    EXPECT_EQ(table->item(row, 1)->text(), QStringLiteral("CD4"));
    // The button follows the edits: it is off while the table agrees with the run and comes on
    // with the first change.
    EXPECT_FALSE(dialog.updateButton()->isEnabled());
    table->item(row, 1)->setText(QStringLiteral("CD8"));
    EXPECT_TRUE(dialog.updateButton()->isEnabled());
    dialog.slotBtnUpdateClicked();
    // The user typed only "CD8"; the channel name in brackets is added again when the name is
    // stored. The second run gets it too, though only an item of the first run is current.
    EXPECT_EQ(first->parameter(index).shortName, QStringLiteral("CD8 (%1)").arg(name));
    EXPECT_EQ(second->parameter(second->parameterIndex(name)).shortName, QStringLiteral("CD8 (%1)").arg(name));
    // Each run's logarithmic companion of the parameter is named too, with its own short name.
    for (TRunItem* run : {first, second})
    {
        const QString companion = run->logPartnerName(name);
        ASSERT_FALSE(companion.isEmpty());
        ASSERT_NE(companion, name);
        EXPECT_EQ(run->parameter(run->parameterIndex(companion)).shortName, QStringLiteral("CD8 (%1)").arg(companion));
    }
    // For the parameter that was not edited, both runs must end with equally many brackets. A
    // suffix added twice in one of them would make the counts differ.
    EXPECT_EQ(second->parameter(second->parameterIndex(other)).shortName.count(QLatin1Char('(')),
              first->parameter(first->parameterIndex(other)).shortName.count(QLatin1Char('(')));
}

// A single-scale run lists every parameter under its whole short name, and only the named one changes.
TEST_F(ShellTrees, ASingleScaleRunListsEveryParameterAndNamesNoCompanion)
{
    QList<DataSet> sets(1);
    sets[0].parameters = {QStringLiteral("FSC-HLin"), QStringLiteral("FSC-HLog")};
    sets[0].keywords = {{"$CYT", "Zarvo Tivan(tm) 2"}, {"$P2E", "4,1"}};
    sets[0].events = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    TSession* session = model()->openFcsFile(write(mFolder.path(), QStringLiteral("tube.fcs"), build(sets)));
    ASSERT_NE(session, nullptr);
    model()->setCurrentGroupItem(session->groupItems()[0]);
    TRunItem* run = session->groupItems()[0]->runItem();
    // The rest of the test depends on the file being taken as a single-scale run, so it stops here
    // if the keywords above did not lead to that.
    ASSERT_TRUE(run && run->isSingleTubeFile());

    TParameterNameDialog dialog(nullptr, mManager.get(), nullptr);
    TParameterNameTable* table = dialog.table();
    // One row per parameter: the linear and the logarithmic form are not folded into one as they
    // are for the runs in the test before.
    ASSERT_EQ(table->rowCount(), run->parameterCount());
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row)
        shown << table->item(row, 0)->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("FSC-HLin"))) << shown.join(',').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("FSC-HLog"))) << shown.join(',').toStdString();
    const int linRow = int(shown.indexOf(QStringLiteral("FSC-HLin")));
    const QString logBefore = run->parameter(run->parameterIndex(QStringLiteral("FSC-HLog"))).shortName;
    // Read before the edit, because the update is expected to store just this text again for the
    // row that was left alone.
    const QString logShown = table->item(int(shown.indexOf(QStringLiteral("FSC-HLog"))), 1)->text();
    table->item(linRow, 1)->setText(QStringLiteral("Size"));
    dialog.slotBtnUpdateClicked();
    EXPECT_EQ(run->parameter(run->parameterIndex(QStringLiteral("FSC-HLin"))).shortName,
              QStringLiteral("Size (FSC-HLin)"));
    // The untouched row is written back as its shown text joined with its own name. "Size" must
    // not reach it, although it is the logarithmic form of the edited parameter.
    EXPECT_EQ(run->parameter(run->parameterIndex(QStringLiteral("FSC-HLog"))).shortName,
              TParameterNameDialog::joinNames(logShown, QStringLiteral("FSC-HLog")))
        << "was " << logBefore.toStdString();
}

TEST_F(ShellTrees, ParameterNamesAreReadOnlyUnderDisableMethodChange)
{
    TSession* session = openRuns(QStringLiteral("plate.fcs"), 1);
    ASSERT_NE(session, nullptr);
    model()->setCurrentGroupItem(session->groupItems()[0]);
    // The role is lowered after the session is open and before the dialog is built. It outlives
    // the dialog, which is declared later and so destroyed first.
    TScopedUserRole operatorRole(0);
    TParameterNameDialog dialog(nullptr, mManager.get(), nullptr);
    ASSERT_GT(dialog.table()->rowCount(), 0);
    EXPECT_FALSE(dialog.table()->item(0, 1)->flags() & Qt::ItemIsEditable);
    // setText from code works even on an item that the user cannot edit. The button has to stay
    // off all the same, so the protection does not rest on the item flag alone.
    dialog.table()->item(0, 1)->setText(QStringLiteral("changed"));
    EXPECT_FALSE(dialog.updateButton()->isEnabled());
}

// The demo session's analysed group saved and exported, each file read by the independent reader.
class ShellExports : public ShellTrees
{
protected:
    // The demo session is made once for the whole suite and only read by the tests, which write to
    // their own mFolder. gtest requires static functions here, hence the static members.
    static void SetUpTestSuite()
    {
        sFolder = new QTemporaryDir;
        QString error;
        sSession = new QString(runDemoSession(sFolder->path(), error));
        // An empty path marks a failed run. The reason is printed here, and the test itself fails
        // on its first assertion.
        if (sSession->isEmpty())
            std::fprintf(stderr, "demo session: %s\n", qPrintable(error));
    }
    static void TearDownTestSuite()
    {
        delete sSession;
        delete sFolder;
    }

    // Starts the reader once per file and returns one object per path, in the same order. Output
    // that is no JSON gives an empty object, whose "valid" reads as false, so a crashed reader
    // shows up as a failed check and not as a gap.
    QJsonArray read(const QStringList& paths)
    {
        QJsonArray all;
        for (const QString& path : paths)
        {
            QProcess python;
            python.start(QStringLiteral(ZARVO_PYTHON), {QStringLiteral(FCS_READER), path, QStringLiteral("--json")});
            EXPECT_TRUE(python.waitForFinished(30000));
            all.append(QJsonDocument::fromJson(python.readAllStandardOutput()).object());
        }
        return all;
    }

    // Pointers, so that the folder can be created and removed at set times by the suite functions
    // instead of during static initialisation and exit.
    static QTemporaryDir* sFolder;
    static QString* sSession;
};

QTemporaryDir* ShellExports::sFolder = nullptr;
QString* ShellExports::sSession = nullptr;

TEST_F(ShellExports, SaveAndExportsGiveFilesTheReaderOpens)
{
    ASSERT_FALSE(sSession->isEmpty());
    TSession* session = model()->openFcsFile(*sSession);
    ASSERT_NE(session, nullptr);
    auto* analysed = qobject_cast<TAnalysedGroup*>(model()->currentGroup());
    ASSERT_NE(analysed, nullptr);
    const int runs = int(session->runItems().size());
    ASSERT_GT(runs, 0);
    // The event counts come from the opened session and serve as the yardstick for each export
    // below.
    QList<int> totals;
    for (TRunItem* run : session->runItems())
        totals << run->eventCount();
    TAnalysedGroupTreeView* view = mManager->analysedGroupTreeView();
    model()->storeAnchorIndex(model()->indexForItem(analysed));

    // The middle three flags are passed straight to saveAnalysedGroup. The last two fields say
    // what the reader should find: in the FCS 2.0 export the spillover keyword carries the ZRV
    // prefix, in the two others it is the plain one.
    struct Case
    {
        const char* file;
        bool fcs3, onePerRun, own;
        const char* version;
        const char* spillover;
    } cases[] = {
        {"saved.fcs", true, false, false, "FCS3.0", "$SPILLOVER"},
        {"three.fcs", true, true, false, "FCS3.0", "$SPILLOVER"},
        {"two.fcs", false, true, true, "FCS2.0", "ZRV$SPILLOVER"},
    };
    for (const Case& c : cases)
    {
        const QString path = mFolder.filePath(QString::fromLatin1(c.file));
        answer(QDialog::Accepted, path);
        mDialogs->asked.clear();
        view->saveAnalysedGroup(c.fcs3, c.onePerRun, c.own);
        // Exactly one request, the file dialog. A second one would be an error message, and the
        // text of both is printed in that case.
        ASSERT_EQ(mDialogs->asked.size(), 1u) << c.file << ": " << asked().join('|').toStdString();
        QStringList files;
        if (c.onePerRun)
        {
            // One file per run means a folder named after the chosen file: "three.fcs" leads to
            // the folder "three" with as many files as there are runs. Otherwise the chosen path
            // is the one file, with the runs as data sets inside it.
            const QDir folder(mFolder.filePath(QFileInfo(path).completeBaseName()));
            for (const QString& name : folder.entryList({QStringLiteral("*.fcs")}, QDir::Files, QDir::Name))
                files << folder.filePath(name);
            EXPECT_EQ(files.size(), runs) << c.file;
        }
        else
            files << path;
        const QJsonArray results = read(files);
        QList<int> found;
        for (const QJsonValue& value : results)
        {
            const QJsonObject result = value.toObject();
            EXPECT_TRUE(result.value("valid").toBool()) << c.file;
            for (const QJsonValue& set : result.value("datasets").toArray())
            {
                const QJsonObject dataset = set.toObject();
                const QJsonObject keywords = dataset.value("keywords").toObject();
                found << dataset.value("tot").toInt();
                EXPECT_EQ(dataset.value("header").toObject().value("version").toString(),
                          QString::fromLatin1(c.version))
                    << c.file;
                EXPECT_TRUE(keywords.contains(QString::fromLatin1(c.spillover))) << c.file;
                EXPECT_TRUE(keywords.contains(QStringLiteral("ZRV$SUBREGIONLIST"))) << c.file;
            }
        }
        // Both lists are sorted, because files listed by name need not follow the order of the
        // runs. The comparison still notices a missing run, a doubled one or lost events.
        std::sort(found.begin(), found.end());
        QList<int> expected = totals;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.file;
    }
}
