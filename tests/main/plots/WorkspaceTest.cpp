// The analysis workspace: its trees, the plot list and the redraw pass, the method's plot set-up, the
// heat-map sectors, deleting what is no longer used, and the plot layouts.
#include "kit/TAspectRatioWidget.h"
#include "kit/TFloatingPanel.h"
#include "kit/TPlainMainWindow.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "model/TStatItemModel.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotSettings2.h"
#include "plots/TPlotSetupV1.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDomDocument>
#include <QGridLayout>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace beside QString and not in the unnamed one below. With it a failed comparison shows the
// text in quotes, which also makes an empty string visible.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
// The main window as the workspace sees it: a plot area and the plate view's cell.

// Opens the protected slots the main window, plots and pie legend reach through connections.
class TTestWorkspace : public TAssayManager
{
public:
    using TAssayManager::TAssayManager;
    using TAssayManager::slotAllSectorsClicked;
    using TAssayManager::slotPlateAnchorIndexChanged;
    using TAssayManager::slotPlotSettingsChanged;
    using TAssayManager::slotSectorClicked;
};

// Each test gets a fresh main window with a plot area and a workspace whose plate view sits in the
// window's cell. Plots and groups are made by the helpers below. The analysis methods belong to
// the fixture while the groups using them sit in the workspace's list, so the two must be parted
// before the members are destroyed.
class Workspace : public ::testing::Test
{
protected:
    Workspace()
    {
        mMain.addPlotArea(QSize(900, 700));
        mWorkspace = new TTestWorkspace(mMain.window());
        mMain.plateCell()->setWidget(mWorkspace->plateView());
    }
    ~Workspace() override
    {
        // A destructor body runs before the members are destroyed, so here the methods, the sample
        // groups and the window all still exist. Dropping both bindings now means that no group
        // refers to a method once mMethods has freed it. A test that deletes a group made by
        // analysedGroup would leave a dangling pointer in mBound.
        for (TAnalysedGroup* group : mBound)
        {
            group->setAnalysisMethod(nullptr);
            group->setGroup(nullptr);
        }
    }

    // A plot in its aspect-ratio container on the plot area, added to the workspace.
    TPlotBase* addPlot(const QString& name)
    {
        // The container becomes the plot's parent widget, which is why the tests hide, show or
        // delete a plot through plot->parentWidget(). Name and both parameters are set before the
        // workspace learns of the plot. The 200 by 200 size matches the image that showAndPaint
        // renders into.
        auto* container = new TAspectRatioWidget(mMain.plotArea());
        auto* plot = new TPlotBase(nullptr, mWorkspace, true);
        plot->setPlotName(name);
        plot->setXParameter(QStringLiteral("FSC-HLin"));
        plot->setYParameter(QStringLiteral("SSC-HLin"));
        container->setWidget(plot);
        container->resize(200, 200);
        mWorkspace->addPlot(plot);
        return plot;
    }

    // Shows the window and paints every plot, hidden ones too, so that none waits for a repaint.
    void showAndPaint()
    {
        // The ASSERT macros return from the function they stand in, so this helper must be void,
        // and a failure here ends the helper but not the calling test.
        mMain.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mMain.window()));
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        // Call this while each plot in the list is alive: the loop uses the entries without a null
        // check, and a plot deleted without removal leaves a null entry.
        for (TPlotBase* plot : mWorkspace->plotList())
        {
            // render() paints straight into the image whether or not the widget is visible, so a
            // plot in a hidden container also loses its pending repaint. From then on a name in
            // pendingPlots() can only come from a later redraw request.
            plot->render(&image);
            ASSERT_FALSE(plot->repaintPending()) << plot->plotName().toStdString();
        }
    }

    // Gives the names in the order of the plot list, so tests can compare exact lists. Entries of
    // dead plots are null and are left out. The flags add up over several ticks as long as no
    // paint comes in between.
    QStringList pendingPlots() const
    {
        QStringList names;
        for (TPlotBase* plot : mWorkspace->plotList())
        {
            if (plot && plot->repaintPending())
                names.append(plot->plotName());
        }
        return names;
    }

    // An analysed group in the workspace's list, bound to a method made now (with a set-up of the
    // plots present) and to a sample group.
    TAnalysedGroup* analysedGroup(const QString& name, TGroup* source = nullptr)
    {
        auto* group = new TAnalysedGroup;
        group->setName(0, name);
        mWorkspace->analysedGroupList()->appendChild(group);
        // The method takes its plot records at this moment, so the order of calls matters: with
        // addPlot("P1"), analysedGroup(...), addPlot("P2") the set-up holds one record, for P1,
        // and P2 has none. Several tests rely on that to get a plot beyond the records.
        mMethods.push_back(std::make_unique<TAnalysisMethod>());
        group->setAnalysisMethod(mMethods.back().get());
        if (source)
            group->setGroup(source);
        // Remembered for the destructor, which unbinds the group. A group that a test makes by
        // hand is not in this list, and such a test must release its method itself.
        mBound.push_back(group);
        return group;
    }

    // Row 0 of the group model is taken by the hidden item tree, so the first group made here
    // lands in row 1, the next in row 2, and so on.
    TGroup* topLevelGroup(const QString& name)
    {
        auto* group = new TGroup;
        group->setName(0, name);
        mWorkspace->groupModel()->appendTopLevelItem(group);
        return group;
    }

    // Declared first and therefore destroyed last: members go in reverse order, so the methods are
    // freed while the window and what hangs on it still exist.
    TPlainMainWindow mMain;
    // A plain pointer that the fixture never deletes; the workspace is made with the main window
    // as its parent.
    TTestWorkspace* mWorkspace = nullptr;
    // Owns the methods made by analysedGroup. The unique_ptr elements may move when the vector
    // grows, but the methods stay at their addresses, so the pointers given to the groups remain
    // valid.
    std::vector<std::unique_ptr<TAnalysisMethod>> mMethods;
    std::vector<TAnalysedGroup*> mBound;
};

// plotSetup() gives the base type, while records, rows and layout type are read from the V1 type,
// so the tests go through this conversion. A method without a set-up gives null.
TPlotSetupV1* setupOf(TAnalysisMethod* method)
{
    return method->plotSetup() ? method->plotSetup()->toV1() : nullptr;
}
} // namespace

TEST_F(Workspace, MakesItsTreesWithTheHiddenItemsInTheFirstRow)
{
    EXPECT_EQ(TAssayManager::instance(), mWorkspace);
    TGroupModel* model = mWorkspace->groupModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Data");
    // An ASSERT, because the lines after it read the children of this very item. The tree holding
    // the hidden items must be row 0, and the groups a user sees follow it.
    ASSERT_EQ(model->topLevelItem(0), mWorkspace->hiddenItemTree());
    TGroup* hidden = mWorkspace->hiddenItemTree();
    EXPECT_EQ(hidden->name(0), "Hidden Item Tree");
    ASSERT_EQ(hidden->childCount(), 3);
    EXPECT_EQ(hidden->child(0), mWorkspace->analysedGroupList());
    EXPECT_EQ(hidden->child(0)->name(0), "Group Collections");
    EXPECT_EQ(hidden->child(1), mWorkspace->heatMapGroupList());
    EXPECT_EQ(hidden->child(1)->name(0), "HeatMap Group List");
    EXPECT_EQ(hidden->child(2), mWorkspace->autoCompGroup());
    EXPECT_EQ(hidden->child(2)->name(0), "Auto Comp Group");
    EXPECT_EQ(mWorkspace->analysisTreeModel()->headerData(0, Qt::Horizontal).toString(), "Analysis Methods");
    EXPECT_EQ(mWorkspace->tableProxyModel()->groupModel(), model);
    EXPECT_EQ(mWorkspace->plateView()->parent(), mMain.plateCell()) << "the window's cell took the plate view";

    auto* late = new TGroup;
    // A further hidden group is appended behind the three built-in ones, so it becomes child 3.
    // Adding null must be harmless and must not use up a position.
    mWorkspace->addHiddenGroup(late);
    mWorkspace->addHiddenGroup(nullptr);
    EXPECT_EQ(hidden->child(3), late);
}

TEST_F(Workspace, TheRedrawPassRepaintsOneVisiblePlotPerTickAndSkipsHiddenOnes)
{
    addPlot("P1");
    TPlotBase* hidden = addPlot("P2");
    addPlot("P3");
    addPlot("P4");
    // Hiding the container is enough to hide the plot in it, and the pass must judge visibility
    // that way. P2 stands between two visible plots, so skipping it shows in the order.
    hidden->parentWidget()->hide();
    showAndPaint();

    mWorkspace->startPlotRefresh();
    EXPECT_TRUE(mWorkspace->isRedrawPassRunning());
    EXPECT_TRUE(pendingPlots().isEmpty()) << "starting draws nothing";
    // No events are processed between the ticks, so nothing is painted and each list holds the
    // plots of the earlier ticks plus the new one: P1, then P1 and P3, then P1, P3 and P4.
    mWorkspace->redrawTick();
    EXPECT_EQ(pendingPlots(), QStringList({"P1"}));
    mWorkspace->redrawTick();
    EXPECT_EQ(pendingPlots(), QStringList({"P1", "P3"}));
    EXPECT_TRUE(mWorkspace->isRedrawPassRunning());
    // The tick that reaches P4 also ends the pass, since it looks for the next visible plot right
    // after redrawing. Three visible plots take exactly three ticks, not four.
    mWorkspace->redrawTick();
    EXPECT_EQ(pendingPlots(), QStringList({"P1", "P3", "P4"}));
    EXPECT_FALSE(mWorkspace->isRedrawPassRunning()) << "no visible plot follows the last";
    // A tick after the end must change nothing; otherwise a late timer event could redraw a plot
    // again.
    mWorkspace->redrawTick();
    EXPECT_EQ(pendingPlots(), QStringList({"P1", "P3", "P4"}));
}

TEST_F(Workspace, ASecondStartWhileThePassRunsNeitherRestartsNorRecalculatesAgain)
{
    TAnalysedGroup* group = analysedGroup("Analysed");
    // The recalculation request goes to the statistics model of the current group, so the group
    // has to be current before the pass starts.
    mWorkspace->groupModel()->setCurrentGroup(group);
    addPlot("P1");
    addPlot("P2");
    showAndPaint();
    QSignalSpy recalc(group->statModel(), &TStatItemModel::signalStatRecalcRequest);

    mWorkspace->startPlotRefresh();
    EXPECT_EQ(recalc.count(), 1);
    QCoreApplication::sendPostedEvents(); // the statistics model recalculates, so a new request would show
    mWorkspace->redrawTick();
    // This start comes with P1 done and P2 still due. A restart would put P1 next again, so the
    // following tick would neither reach P2 nor end the pass, and a second request would raise the
    // count to 2.
    mWorkspace->startPlotRefresh();
    EXPECT_EQ(recalc.count(), 1);
    mWorkspace->redrawTick();
    EXPECT_EQ(pendingPlots(), QStringList({"P1", "P2"})) << "the pass went on from where it was";
    EXPECT_FALSE(mWorkspace->isRedrawPassRunning());

    mWorkspace->startPlotRefresh();
    EXPECT_EQ(recalc.count(), 2) << "a new pass after the last one ended";
}

TEST_F(Workspace, WithoutAVisiblePlotTheFirstTickEndsThePass)
{
    TPlotBase* plot = addPlot("P1");
    plot->parentWidget()->hide();
    showAndPaint();
    mWorkspace->startPlotRefresh();
    // Starting does not look for a visible plot, so the pass counts as running even though there
    // is nothing to draw. Code that waits for the end of a pass needs at least one tick here as
    // well.
    EXPECT_TRUE(mWorkspace->isRedrawPassRunning());
    mWorkspace->redrawTick();
    EXPECT_FALSE(mWorkspace->isRedrawPassRunning());
    EXPECT_TRUE(pendingPlots().isEmpty());
}

// A plot may die without being removed: the pass must not reach it afterwards.
TEST_F(Workspace, APlotDeletedWithoutRemovalIsSkippedByThePass)
{
    TPlotBase* first = addPlot("P1");
    TPlotBase* second = addPlot("P2");
    addPlot("P3");
    showAndPaint();
    // After this start and one tick P1 is redrawn and P2, at index 1, is next. The two deletions
    // then take away both the plot already done and the one the pass is about to visit.
    mWorkspace->startPlotRefresh();
    mWorkspace->redrawTick();
    // Deleting a container deletes the plot inside it as its child, without a call to removePlot.
    // The list keeps its three entries, and the dead ones read as null, so the positions of later
    // plots do not shift.
    delete second->parentWidget();
    delete first->parentWidget();
    EXPECT_EQ(mWorkspace->plotList().size(), 3);
    EXPECT_EQ(mWorkspace->plotList().at(1), nullptr);
    EXPECT_EQ(mWorkspace->findPlot("P2"), nullptr);
    // This tick finds a null entry at index 1, redraws nothing and moves on to index 2. The tick
    // after it redraws P3 and ends the pass.
    mWorkspace->redrawTick();
    EXPECT_TRUE(pendingPlots().isEmpty()) << "the tick meant for the dead plot passes";
    mWorkspace->redrawTick();
    EXPECT_EQ(pendingPlots(), QStringList({"P3"}));
    EXPECT_FALSE(mWorkspace->isRedrawPassRunning());

    // In a new pass P3 is the one live plot left, at index 2 behind two null entries. A single
    // tick is enough to finish, so dead entries at the front cost no ticks of their own.
    mWorkspace->startPlotRefresh();
    mWorkspace->redrawTick();
    EXPECT_FALSE(mWorkspace->isRedrawPassRunning());
}

TEST_F(Workspace, APassEndsWhenTheListShrankBelowItsNextPlot)
{
    addPlot("P1");
    addPlot("P2");
    TPlotBase* last = addPlot("P3");
    showAndPaint();
    // Two ticks handle P1 and P2 and leave index 2 as the next. Removing P3 and then P2 shrinks
    // the list to one entry, so the third tick must check the index against the current size
    // before it reads the list.
    mWorkspace->startPlotRefresh();
    mWorkspace->redrawTick();
    mWorkspace->redrawTick();
    mWorkspace->removePlot(last);
    mWorkspace->removePlot(mWorkspace->plotList().at(1));
    mWorkspace->redrawTick();
    EXPECT_FALSE(mWorkspace->isRedrawPassRunning());
    // removePlot takes the plot out of the list without deleting it, so the pointer can still be
    // read here. The pass ended without asking the removed plot for a repaint.
    EXPECT_FALSE(last->repaintPending());
}

TEST_F(Workspace, UpdatingRedrawsTheVisiblePlotsAndAChangingGroupEveryPlot)
{
    addPlot("P1");
    TPlotBase* hidden = addPlot("P2");
    hidden->parentWidget()->hide();
    showAndPaint();
    // An update asks the visible plots alone, so P2 in its hidden container stays out of the list.
    mWorkspace->slotUpdatePlots(true);
    EXPECT_EQ(pendingPlots(), QStringList({"P1"}));

    TAnalysedGroup* group = analysedGroup("Analysed");
    mWorkspace->setStage(1);
    // A group that is about to change invalidates hidden plots too, since they would otherwise
    // show old data when they appear again. P1 is still pending from the update above, so P2 is
    // the entry that proves the difference.
    emit group->signalGroupChanging();
    EXPECT_EQ(pendingPlots(), QStringList({"P1", "P2"}));
}

TEST_F(Workspace, AddingAPlotFollowsTheCurrentGroupItemAndRemovingItStops)
{
    TGroup* group = topLevelGroup("Group");
    auto* first = new TGroupItem;
    auto* second = new TGroupItem;
    group->appendChild(first);
    group->appendChild(second);
    // Made current before the plot exists, so the check after addPlot shows that adding hands over
    // the present item and does not wait for the next change.
    mWorkspace->groupModel()->setCurrentGroupItem(first);
    TPlotBase* plot = addPlot("P1");
    EXPECT_EQ(plot->baseGroupItem(), first) << "the current item at once";
    mWorkspace->groupModel()->setCurrentGroupItem(second);
    EXPECT_EQ(plot->baseGroupItem(), second);

    // The second removal of the same plot and the removal of null must both do nothing. The plot
    // itself lives on in its container, so its item can be read afterwards to show that it no
    // longer follows the model.
    mWorkspace->removePlot(plot);
    mWorkspace->removePlot(plot);
    mWorkspace->removePlot(nullptr);
    mWorkspace->groupModel()->setCurrentGroupItem(first);
    EXPECT_EQ(plot->baseGroupItem(), second);
    EXPECT_TRUE(mWorkspace->plotList().isEmpty());
}

TEST_F(Workspace, StageOneGivenTwiceWiresOnce)
{
    TGroup* group = topLevelGroup("Group");
    QSignalSpy cells(mWorkspace->tableProxyModel(), &QAbstractItemModel::dataChanged);
    mWorkspace->groupModel()->setCurrentGroup(group);
    EXPECT_EQ(cells.count(), 0) << "nothing is wired before stage 1";
    // Back to no group, so that choosing the same group again further down is a real change and
    // can raise a signal.
    mWorkspace->groupModel()->setCurrentGroup(nullptr);

    mWorkspace->setStage(1);
    mWorkspace->setStage(1);
    EXPECT_EQ(mWorkspace->stage(), 1);
    // Drops whatever the stage change itself signalled, so the count below belongs to the change
    // of group alone.
    cells.clear();
    mWorkspace->groupModel()->setCurrentGroup(group);
    // If the second call of setStage(1) had connected the slots again, one change of group would
    // be handled twice and the count would be 2.
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(mWorkspace->tableProxyModel()->rootGroup(), group);
}

TEST_F(Workspace, TheMethodsPlotSetUpHoldsARecordPerPlotWithoutGates)
{
    addPlot("P1");
    TPlotBase* second = addPlot("P2");
    // Changed after the plot was added but before the method is made: the record must hold the
    // value the plot has when the set-up is built, not the one it had when it was added.
    second->setXParameter(QStringLiteral("GRN-B-HLog"));
    EXPECT_EQ(mWorkspace->createPlotSetup(nullptr), nullptr);

    // Constructing a method is enough to give it a set-up with a record for each of the two plots
    // present, in list order. The set-up is a child of the method and goes with it.
    TAnalysisMethod method;
    TPlotSetupV1* setup = setupOf(&method);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->parent(), &method);
    EXPECT_EQ(setup->layoutType(), TPlotSetupV1::k2x2);
    ASSERT_EQ(setup->records().size(), 2);
    EXPECT_EQ(setup->records().at(0)->name(), "P1");
    EXPECT_EQ(setup->records().at(1)->xsPar(), "GRN-B-HLog");
    EXPECT_EQ(setup->records().at(1)->gate(), nullptr);
}

TEST_F(Workspace, APlotsChangeIsKeptInItsRecordOnlyWhenThereIsOne)
{
    TPlotBase* first = addPlot("P1");
    TAnalysedGroup* group = analysedGroup("Analysed"); // its method holds one record
    TPlotBase* second = addPlot("P2");
    // Never passed to addPlot, so it has no place in the plot list and no record can belong to it.
    TPlotBase outsider(nullptr, mWorkspace, false);
    mWorkspace->groupModel()->setCurrentGroup(group);
    TPlotSetupV1* setup = setupOf(group->analysisMethod());
    ASSERT_EQ(setup->records().size(), 1);

    struct Case
    {
        TPlotBase* plot;
        const char* keptXParameter;
    };
    // Both plots get X parameters that differ from the recorded FSC-HLin. If a change were written
    // to the wrong record, the text would show it.
    outsider.setXParameter(QStringLiteral("RED-B-HLin"));
    second->setXParameter(QStringLiteral("YEL-B-HLin"));
    // Three plots without a record: one outside the list, one at index 1 where the set-up holds
    // just index 0, and null. None of them may change the record of P1 or make the set-up grow.
    for (const Case& c : {Case{&outsider, "FSC-HLin"}, Case{second, "FSC-HLin"}, Case{nullptr, "FSC-HLin"}})
    {
        mWorkspace->slotPlotSettingsChanged(c.plot);
        EXPECT_EQ(setup->records().at(0)->xsPar(), c.keptXParameter);
        EXPECT_EQ(setup->records().size(), 1);
    }
    // P1 is at index 0 and record 0 exists, so this change is kept. Plots and records are matched
    // by their position in the list.
    first->setXParameter(QStringLiteral("NIR-B-HLog"));
    mWorkspace->slotPlotSettingsChanged(first);
    EXPECT_EQ(setup->records().at(0)->xsPar(), "NIR-B-HLog");

    // Without a current group there is no method to write to. The plot's new SSC-HLin must not
    // reach the method that was current a moment ago.
    mWorkspace->groupModel()->setCurrentGroup(nullptr);
    first->setXParameter(QStringLiteral("SSC-HLin"));
    mWorkspace->slotPlotSettingsChanged(first);
    EXPECT_EQ(setup->records().at(0)->xsPar(), "NIR-B-HLog") << "no current method";
}

TEST_F(Workspace, APlotTakesTheSettingsItsRecordNamesAnXParameterFor)
{
    TPlotBase* first = addPlot("P1");
    TPlotBase* second = addPlot("P2");
    first->setXParameter(QStringLiteral("GRN-B-HLog"));
    second->setXParameter(QString());
    // The method made here records GRN-B-HLog for P1 and an empty X parameter for P2. P3 is added
    // afterwards and so has index 2 with two records present.
    TAnalysedGroup* group = analysedGroup("Analysed");
    TPlotBase* third = addPlot("P3");
    // Moves P1 away from its record, so the GRN-B-HLog read back further down can only have come
    // from applying the record.
    first->setXParameter(QStringLiteral("FSC-HLin"));

    EXPECT_FALSE(mWorkspace->applyMethodPlotSettings(first)) << "no current method";
    mWorkspace->groupModel()->setCurrentGroup(group);
    EXPECT_TRUE(mWorkspace->applyMethodPlotSettings(first));
    EXPECT_EQ(first->xParameter(), "GRN-B-HLog");
    // A record with an empty X parameter counts as not filled in, and false tells the caller that
    // the plot has received no settings from it.
    EXPECT_FALSE(mWorkspace->applyMethodPlotSettings(second)) << "the record names no X parameter";
    EXPECT_FALSE(mWorkspace->applyMethodPlotSettings(third)) << "beyond the records";
    EXPECT_FALSE(mWorkspace->applyMethodPlotSettings(nullptr));
}

TEST_F(Workspace, SectorClicksFlagHeatMapGroupsAndChooseTheCurrentGroup)
{
    THeatMapGroupList* list = mWorkspace->heatMapGroupList();
    std::vector<TAnalysedGroup*> groups;
    for (int i = 0; i < 6; ++i)
    {
        // Gives heat-map groups 0 to 5 an analysed group each. The list already holds these
        // places; the test fills them and does not add any.
        groups.push_back(analysedGroup(QStringLiteral("Analysed %1").arg(i)));
        list->heatMapGroupAt(i)->setAnalysedGroup(groups.back());
    }
    // Writes the display flags as one digit per sector from index 0 on, so "001000" means that
    // sector 2 alone is shown. The length also checks the number of sectors, which is six.
    auto flags = [list]
    {
        QString text;
        for (int i = 0; i < list->childCount(); ++i)
            text += list->heatMapGroupAt(i)->displayFlag() ? '1' : '0';
        return text;
    };
    // A flag on another sector and the flag of the whole list are set first, so that the single
    // click has something to clear in both places.
    list->heatMapGroupAt(4)->setDisplayFlag(true);
    list->setDisplayFlag(true);

    mWorkspace->slotSectorClicked(2);
    EXPECT_EQ(flags(), "001000");
    EXPECT_FALSE(list->displayFlag());
    EXPECT_EQ(mWorkspace->groupModel()->currentGroup(), groups[2]);

    // With sector 2 still on, the flags are now 001010. The click without singleSector turns
    // sector 2 off and leaves 4 alone, giving 000010; the next one turns 2 on again although
    // enable is false, giving 001010.
    list->heatMapGroupAt(4)->setDisplayFlag(true);
    mWorkspace->slotSectorClicked(2, true, false);
    EXPECT_EQ(flags(), "000010") << "without singleSector only the clicked sector toggles";
    // When sectors are toggled one by one there may be several on display, so the current group is
    // the heat-map list itself and not one analysed group.
    EXPECT_EQ(mWorkspace->groupModel()->currentGroup(), list);
    mWorkspace->slotSectorClicked(2, false, false);
    EXPECT_EQ(flags(), "001010") << "enable is not consulted";

    // With three displayed groups, choosing all sets the flags of sectors 0 to 2 and clears the
    // rest, so the flag left on sector 4 has to go as well.
    list->setNumDisplayedGroups(3);
    mWorkspace->slotAllSectorsClicked();
    EXPECT_EQ(flags(), "111000");
    EXPECT_TRUE(list->displayFlag());
    EXPECT_EQ(mWorkspace->groupModel()->currentGroup(), list);
}

TEST_F(Workspace, AGroupIsDeletedOnlyWhenNothingUsesItAndItIsNotAHiddenItem)
{
    TGroupModel* model = mWorkspace->groupModel();
    TGroup* used = topLevelGroup("Used");
    // This analysed group takes "Used" as its sample group, which is the use that must protect it
    // from deletion.
    analysedGroup("Analysed", used);
    auto* session = new TSession;
    model->appendTopLevelItem(session);
    TGroup* unused = topLevelGroup("Unused");
    // Hidden tree 0, Used 1, session 2, Unused 3. The row is checked now because the end of the
    // test expects the following group to move up into it.
    ASSERT_EQ(model->indexForItem(unused).row(), 3);
    auto* hiddenChild = new TGroup;
    mWorkspace->addHiddenGroup(hiddenChild);

    // A session whose run another group holds stays too.
    auto run = std::make_unique<TRunItem>();
    // The session's item and the item in "Sharing" refer to the same run. That shared run is the
    // sole link between the two groups, so it must be found by comparing runs, not items.
    auto* sessionItem = new TGroupItem(run.get());
    session->appendChild(sessionItem);
    TGroup* sharing = topLevelGroup("Sharing");
    sharing->appendChild(new TGroupItem(run.get()));

    // A QPointer turns null when its object is deleted, so the test can ask whether a group
    // survived without touching freed memory.
    QPointer<TGroup> guardUsed(used), guardSession(session), guardHidden(hiddenChild), guardUnused(unused);
    QPointer<TGroup> guardAutoComp(mWorkspace->autoCompGroup());
    // Four groups with different reasons to stay: one is a sample group, one shares a run, one was
    // added as a hidden group and one is a built-in hidden item. The casts give the braced list a
    // single element type.
    for (TGroup* group : {used, static_cast<TGroup*>(session), hiddenChild,
                          static_cast<TGroup*>(mWorkspace->autoCompGroup())})
        mWorkspace->slotDeleteGroupIfNoLongerInUse(group);
    mWorkspace->slotDeleteGroupIfNoLongerInUse(nullptr);
    EXPECT_TRUE(guardUsed && guardSession && guardHidden && guardAutoComp);

    // Made current before the connection below, so the handler sees the clearing and not this
    // choice.
    model->setCurrentGroup(unused);
    bool aliveWhenCleared = false;
    // Notes whether the group still existed when the model announced the change to no group.
    // Handlers receive the old group as a pointer and may use it, so clearing must come before the
    // deletion.
    QObject::connect(model, &TGroupModel::currentGroupChanged, model,
                     [&](TGroup* newGroup, TGroup* oldGroup)
                     {
                         if (!newGroup && oldGroup == unused)
                             aliveWhenCleared = bool(guardUnused);
                     });
    mWorkspace->slotDeleteGroupIfNoLongerInUse(unused);
    EXPECT_TRUE(guardUnused.isNull());
    EXPECT_TRUE(aliveWhenCleared) << "the current group is cleared before the group goes";
    EXPECT_EQ(model->currentGroup(), nullptr);
    EXPECT_FALSE(model->anchorIndex().isValid());
    // "Sharing" was in row 4 and has moved up to row 3, so the row of the deleted group is really
    // gone from the model.
    EXPECT_EQ(model->topLevelItem(3), sharing);
}

TEST_F(Workspace, AMethodIsDeletedWhenNoAnalysedGroupUsesIt)
{
    TAnalysisTreeModel* tree = mWorkspace->analysisTreeModel();
    TAnalysisMethod* used = tree->newMethod();
    // The method made last becomes the current one, so deleting it also tests that the tree gives
    // up its current method and its anchor.
    TAnalysisMethod* unused = tree->newMethod();
    auto* group = new TAnalysedGroup;
    mWorkspace->analysedGroupList()->appendChild(group);
    group->setAnalysisMethod(used);
    ASSERT_EQ(tree->currentMethod(), unused);

    QPointer<TAnalysisMethod> guardUsed(used), guardUnused(unused);
    mWorkspace->slotDeleteAnalysisMethodIfNoLongerInUse(used);
    mWorkspace->slotDeleteAnalysisMethodIfNoLongerInUse(nullptr);
    EXPECT_FALSE(guardUsed.isNull());
    mWorkspace->slotDeleteAnalysisMethodIfNoLongerInUse(unused);
    EXPECT_TRUE(guardUnused.isNull());
    EXPECT_EQ(tree->currentMethod(), nullptr);
    EXPECT_FALSE(tree->anchorIndex().isValid());
    // This group was made by hand and the fixture does not unbind it, so it lets go of the tree's
    // method here.
    group->setAnalysisMethod(nullptr);
}

TEST_F(Workspace, AWidgetBorrowsThePlateViewCellAndGivesItBack)
{
    // A widget counts as visible only when its ancestors are shown too, so the window must be up
    // before visibility is checked.
    mMain.window()->show();
    QWidget tray;
    mWorkspace->showInPlateViewCell(&tray, true);
    EXPECT_EQ(mMain.plateCell()->widget(), &tray);
    EXPECT_TRUE(tray.isVisible());
    EXPECT_FALSE(mWorkspace->plateView()->isVisible());
    mWorkspace->showInPlateViewCell(&tray, false);
    EXPECT_EQ(mMain.plateCell()->widget(), mWorkspace->plateView());
    EXPECT_TRUE(mWorkspace->plateView()->isVisible());
    EXPECT_FALSE(tray.isVisible());
    // The tray stands on the stack, while Qt deletes child widgets together with their parent.
    // Taking it out of any parent leaves its lifetime to this function.
    tray.setParent(nullptr);
}

// The cells of a 2 x 3 grid with the plate view in the bottom-left cell.
TEST_F(Workspace, TheGridFillsItsCellsRowByRowAroundThePlateViewAndHidesTheRest)
{
    struct Case
    {
        int plots;
        QStringList cells; // (0,0) (0,1) (0,2) (1,0) (1,1) (1,2); "plate" for the plate cell, "" when empty
    };
    // A 2 x 3 grid has six cells and the plate takes one, so five plots fit. With seven plots P6
    // and P7 find no cell and must be hidden; with two, three cells stay empty.
    const Case cases[] = {
        {7, {"P1", "P2", "P3", "plate", "P4", "P5"}},
        {2, {"P1", "P2", "", "plate", "", ""}},
    };
    for (const Case& c : cases)
    {
        // The previous round deleted its plots without removing them, which leaves null entries in
        // the list. Clearing it makes each round start from no plots.
        mWorkspace->clearPlots();
        std::vector<TPlotBase*> plots;
        for (int i = 0; i < c.plots; ++i)
            plots.push_back(addPlot(QStringLiteral("P%1").arg(i + 1)));
        mMain.window()->show();
        // Two rows, three columns, and the plate view at row 1, column 0. Filling goes along row 0
        // first and steps over the plate, so P4 lands at row 1, column 1.
        mWorkspace->layoutPlotsInGrid(2, 3, 1, 0);
        auto* grid = qobject_cast<QGridLayout*>(mMain.plotArea()->layout());
        ASSERT_NE(grid, nullptr);
        QStringList cells;
        for (int row = 0; row < 2; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // itemAtPosition gives null for a cell without an item, which is recorded as an
                // empty string. A widget other than the plate cell is taken to be a plot's
                // container, and the name is read from the plot inside.
                QLayoutItem* item = grid->itemAtPosition(row, column);
                QWidget* widget = item ? item->widget() : nullptr;
                if (!widget)
                    cells.append(QString());
                else if (widget == mMain.plateCell())
                    cells.append(QStringLiteral("plate"));
                else
                    cells.append(static_cast<TAspectRatioWidget*>(widget)->widget()->property("plotName").toString());
            }
        }
        EXPECT_EQ(cells, c.cells) << c.plots << " plots";
        for (int i = 0; i < c.plots; ++i)
            EXPECT_EQ(plots[i]->parentWidget()->isVisible(), i < 5) << "plot " << i + 1;
        EXPECT_TRUE(mMain.plateCell()->isVisible());
        // Frees the containers, so the next round's grid meets just the plots of that round in the
        // plot area.
        for (TPlotBase* plot : plots)
            delete plot->parentWidget();
    }
}

TEST_F(Workspace, ADetachedPlotIsDockedBackBeforeTheGridIsMade)
{
    TPlotBase* plot = addPlot("P1");
    QWidget* container = plot->parentWidget();
    // Made after the plot area, so that it outlives the plots when the window goes.
    auto* panel = new TFloatingPanel(mMain.window());
    auto* floating = new TAspectRatioWidget(panel);
    // The plot needs its floating container before it is detached, since that is where it moves.
    // The ASSERT makes sure the test really starts from a detached plot.
    plot->setDetachContainer(floating);
    plot->setDetached(true, false);
    ASSERT_TRUE(plot->isDetached());
    mMain.window()->show();

    mWorkspace->layoutPlotsInGrid(2, 2, 1, 0);
    EXPECT_FALSE(plot->isDetached());
    // The plot must return to the very container it came from and not to a new one, because that
    // is the widget the grid places.
    EXPECT_EQ(plot->parentWidget(), container);
    auto* grid = qobject_cast<QGridLayout*>(mMain.plotArea()->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), container);
    EXPECT_TRUE(container->isVisible());
}

TEST_F(Workspace, TheGridMenuOffersSixGridsAndStoresTheChoiceInTheMethod)
{
    addPlot("P1");
    TAnalysedGroup* group = analysedGroup("Analysed");
    mWorkspace->groupModel()->setCurrentGroup(group);
    QMenu menu;
    // An entry left from an earlier filling; it must be gone afterwards, so the menu can be filled
    // repeatedly without growing.
    menu.addAction(QStringLiteral("stale"));
    mWorkspace->fillLayoutMenu(&menu, false);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->text());
    EXPECT_EQ(texts, QStringList({"Layout 2x2", "Layout 2x3", "Layout 2x4", "Layout 3x2", "Layout 3x3",
                                  "Layout 3x4"}));
    // The actions are indexed by layout number starting at 1, so entry 0 is null and six grids
    // make seven entries. Code that walks this list has to skip the null.
    const auto& actions = mWorkspace->layoutActions();
    ASSERT_EQ(actions.size(), 7u);
    EXPECT_EQ(actions[0], nullptr);
    EXPECT_EQ(actions[6]->data().toInt(), 6);
    // Filling the menu for the grids also lays the plots out as 2 x 2, with the plate in the
    // bottom-left cell at row 1, column 0.
    ASSERT_NE(qobject_cast<QGridLayout*>(mMain.plotArea()->layout()), nullptr) << "2 x 2 at once";
    EXPECT_EQ(qobject_cast<QGridLayout*>(mMain.plotArea()->layout())->itemAtPosition(1, 0)->widget(),
              mMain.plateCell());

    actions[6]->trigger();
    // The layout is fetched anew after a choice, so the checks do not rest on a pointer taken
    // before it. With three rows the bottom-left cell is at row 2.
    auto* grid = qobject_cast<QGridLayout*>(mMain.plotArea()->layout());
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), mMain.plateCell());
    EXPECT_EQ(setupOf(group->analysisMethod())->layoutType(), TPlotSetupV1::k3x4);
    EXPECT_EQ(setupOf(group->analysisMethod())->rows(), 3);

    // Without a current group the choice still changes the grid on screen, but there is no method
    // to store it in, so the group's method keeps 3 x 4.
    mWorkspace->groupModel()->setCurrentGroup(nullptr);
    actions[4]->trigger();
    grid = qobject_cast<QGridLayout*>(mMain.plotArea()->layout());
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), mMain.plateCell()) << "3 x 2 without a method";
    EXPECT_EQ(setupOf(group->analysisMethod())->layoutType(), TPlotSetupV1::k3x4);
}

TEST_F(Workspace, TheWorkspaceMenuListsTheBuiltInLayoutsAndHandsTheChosenOneOn)
{
    // The keys come in ascending text order and the menu follows them, so position 5 is "3x4", the
    // entry triggered below. A new layout that sorts earlier would shift that position.
    const QStringList names = {"2x2", "2x3", "2x4", "3x2", "3x3", "3x4", "4x2", "4x3", "4x4", "4x5", "5x4", "5x5"};
    EXPECT_EQ(mWorkspace->basicLayouts().keys(), names);
    QMenu menu;
    mWorkspace->fillLayoutMenu(&menu, true);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->text());
    EXPECT_EQ(texts, names);
    EXPECT_EQ(mMain.plotArea()->layout(), nullptr) << "the template workspace lays the plots out";

    TAnalysedGroup* group = analysedGroup("Analysed");
    mWorkspace->groupModel()->setCurrentGroup(group);
    // Connected after the menu is filled, so the single signal counted belongs to the chosen
    // action. Its first argument carries the layout as XML text, and the same text is stored in
    // the current method.
    QSignalSpy changed(mWorkspace, &TAssayManager::layoutChanged);
    menu.actions().at(5)->trigger();
    ASSERT_EQ(changed.count(), 1);
    const QString xml = changed.at(0).at(0).toString();
    EXPECT_EQ(xml, mWorkspace->basicLayouts().value("3x4"));
    EXPECT_EQ(group->analysisMethod()->layoutSettings(), xml);
    QDomDocument document;
    // The cast makes the check work whether setContent returns a plain bool or a result object
    // that converts to one explicitly.
    EXPECT_TRUE(bool(document.setContent(xml)));
    EXPECT_EQ(document.documentElement().tagName(), "Root");
}

TEST_F(Workspace, TheLayoutOfAMethodFollowsItsGrid)
{
    const QString first = mWorkspace->basicLayouts().value("2x2");
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(mWorkspace->defaultLayoutXml(), first);
    TPlotSetupV1 grid;
    grid.setLayoutType(TPlotSetupV1::k3x4);
    EXPECT_EQ(mWorkspace->layoutXmlForSetup(&grid), mWorkspace->basicLayouts().value("3x4"));
    grid.setLayoutType(TPlotSetupV1::k2x3);
    EXPECT_EQ(mWorkspace->layoutXmlForSetup(&grid), mWorkspace->basicLayouts().value("2x3"));
    // The base type is not a V1 set-up and so names no grid. It and a null set-up both fall back
    // on the first layout, so callers get usable XML in either case.
    TPlotSetup plain;
    EXPECT_EQ(mWorkspace->layoutXmlForSetup(&plain), first);
    EXPECT_EQ(mWorkspace->layoutXmlForSetup(nullptr), first);

    // Made through the tree, which is the way that gives a method its starting layout text.
    TAnalysisMethod* method = mWorkspace->analysisTreeModel()->newMethod();
    EXPECT_EQ(method->layoutSettings(), first) << "a new method starts with the first layout";
}

TEST_F(Workspace, AClickOnAPlateWellMakesItsItemCurrent)
{
    TGroup* group = topLevelGroup("Plate");
    std::vector<std::unique_ptr<TRunItem>> runs;
    QList<TGroupItem*> items;
    for (int well = 0; well < 2; ++well)
    {
        runs.push_back(std::make_unique<TRunItem>());
        auto* item = new TGroupItem(runs.back().get());
        // Row and column place an item in the plate table: the two items stand for wells (0,0) and
        // (0,1), and a click is resolved through that position.
        item->setRow(0);
        item->setColumn(well);
        group->appendChild(item);
        items.append(item);
    }
    mWorkspace->setStage(1);
    TTableProxyModel* table = mWorkspace->tableProxyModel();
    mWorkspace->slotPlateAnchorIndexChanged(table->index(0, 1));
    EXPECT_EQ(mWorkspace->groupModel()->currentGroupItem(), nullptr) << "no current group yet";
    // Making an item current also brings in the group it belongs to, which is why the same click
    // on (0,1) now finds the second item without a separate choice of group.
    mWorkspace->groupModel()->setCurrentGroupItem(items[0]);
    mWorkspace->slotPlateAnchorIndexChanged(table->index(0, 1));
    EXPECT_EQ(mWorkspace->groupModel()->currentGroupItem(), items[1]);
    // Position (5,5) holds no item and the default index is invalid. Both must leave the current
    // item alone and not reset it to null.
    mWorkspace->slotPlateAnchorIndexChanged(table->index(5, 5));
    mWorkspace->slotPlateAnchorIndexChanged(QModelIndex());
    EXPECT_EQ(mWorkspace->groupModel()->currentGroupItem(), items[1]) << "an empty well changes nothing";
}

TEST_F(Workspace, AMissingDataFileOpensNothing)
{
    const int rows = mWorkspace->groupModel()->rowCount();
    EXPECT_EQ(mWorkspace->openDataFile(QStringLiteral("/nonexistent/run.fcs")), nullptr);
    // Opening must fail before anything is added to the tree, so no empty session is left behind
    // for a file that could not be read.
    EXPECT_EQ(mWorkspace->groupModel()->rowCount(), rows);
}
