// The plate model's layout, tube rack, cell items and change announcements, and the cell painter's
// opacity rule, pies, pooled text and frame, checked on rendered pixels.
#include "PlateFixture.h"

#include "model/TAnalysedGroupList.h"
#include "model/TGroupItemListMimeData.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"

#include <QSignalSpy>

#include <cmath>

TEST(PlateModel, FreshModelIsAnEmptyLabelledPlate)
{
    TTableProxyModel model;
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.columnCount(), 12);
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "A");
    EXPECT_EQ(model.headerData(7, Qt::Vertical).toString(), "H");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "1");
    EXPECT_EQ(model.headerData(11, Qt::Horizontal).toString(), "12");
    // Without a root group the plate has its size and labels, but no cell has a valid index.
    EXPECT_FALSE(model.index(0, 0).isValid());
    // Both refusals matter: the first has the wrong role, the second a section one past the last
    // row, H. The label read afterwards is still "A".
    EXPECT_FALSE(model.setHeaderData(0, Qt::Vertical, "X", Qt::EditRole));
    EXPECT_FALSE(model.setHeaderData(8, Qt::Vertical, "X", Qt::DisplayRole));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "A");
    EXPECT_FALSE(model.dropMimeData(nullptr, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(model.mimeTypes(), QStringList({"text/uri-list", "x-zarvo-GroupItemListMimeType",
                                              "x-zarvo-AnalysisMimeType"}));
    // A size with no rows is refused as a whole, so the column count stays 12 and does not become
    // 5.
    model.setDimensions(0, 5);
    EXPECT_EQ(model.columnCount(), 12);
}

TEST_F(Plate, CellsCarryTheGroupItemsAndDragThem)
{
    TAnalysedGroupItem* b3 = addWell("B03", 10);
    show();
    EXPECT_EQ(tableModel.itemAt(cell("B03")), b3);
    EXPECT_EQ(tableModel.data(cell("B03")).toString(), "B03");
    // An empty well differs from a cell outside the plate: its index is valid, but it has no item
    // and no flags, so it can be neither selected nor dragged.
    EXPECT_EQ(tableModel.itemAt(cell("A01")), nullptr);
    EXPECT_TRUE(cell("A01").isValid());
    EXPECT_EQ(tableModel.flags(cell("A01")), Qt::NoItemFlags);
    EXPECT_FALSE(tableModel.flags(cell("B03")) & Qt::ItemIsEditable);
    // The caller owns the mime data. The empty A01 is passed along with B03 to check that cells
    // without an item are left out of the list.
    std::unique_ptr<QMimeData> data(tableModel.mimeData({cell("A01"), cell("B03")}));
    auto* items = qobject_cast<TGroupItemListMimeData*>(data.get());
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->items(), QList<TGroupItem*>({b3}));
}

// The tube rack: tube t at row 1 - t % 2, column 6 - t / 2; rows and columns outside hold nothing.
TEST_F(Plate, TubesSwitchToTheRackAndWellsSwitchBack)
{
    // The number is padded to two digits, so the names run from Tube01 to Tube10, with responses 0
    // to 9.
    for (int t = 0; t < 10; ++t)
        addWell(QStringLiteral("Tube%1").arg(t + 1, 2, 10, QChar('0')), t);
    // The spy has to exist before show(), since the switch to the rack is signalled while the root
    // group is being set.
    QSignalSpy update(&tableModel, &TTableProxyModel::signalUpdateView);
    show();
    ASSERT_TRUE(tableModel.isTubeMode());
    EXPECT_EQ(update.count(), 1);
    EXPECT_EQ(tableModel.rowCount(), 3);
    EXPECT_EQ(tableModel.columnCount(), 7);
    EXPECT_FALSE(tableModel.headerData(0, Qt::Vertical).isValid());
    for (int t = 0; t < 10; ++t)
    {
        // Tube 0 sits at row 1, column 6, tube 1 above it at row 0, column 6, and tube 9 at row 0,
        // column 2. The ten tubes thus fill columns 6 down to 2 of the upper two rows.
        TGroupItem* item = tableModel.itemAt(1 - t % 2, 6 - t / 2);
        ASSERT_NE(item, nullptr) << t;
        EXPECT_EQ(item->column(), t);
        EXPECT_EQ(tableModel.wellLocation(1 - t % 2, 6 - t / 2), TWellLocation(-1, t));
        // The way back from the group model has to reach the same cell, or changes of a tube would
        // be announced in the wrong place.
        const QModelIndex mapped = tableModel.mapFromSource(groupModel.indexForItem(item));
        EXPECT_EQ(mapped.row(), 1 - t % 2);
        EXPECT_EQ(mapped.column(), 6 - t / 2);
    }
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(tableModel.itemAt(2, c), nullptr);
    EXPECT_EQ(tableModel.itemAt(0, 1), nullptr);
    // A rack cell that holds no tube reports -1 for both row and column, whereas a tube has -1 for
    // the row only.
    EXPECT_EQ(tableModel.wellLocation(2, 3), TWellLocation(-1, -1));

    // A plate well of a tube group has no cell on the rack; the group keeps the rack.
    TAnalysedGroupItem* well = addWell("A01", 1);
    EXPECT_FALSE(tableModel.mapFromSource(groupModel.indexForItem(well)).isValid());
    // Setting the same root again must not flip the layout, although the group now holds a plate
    // well as well as tubes.
    tableModel.slotSetRootGroup(group);
    EXPECT_TRUE(tableModel.isTubeMode());

    auto* wells = new TAnalysedGroup;
    groupModel.appendTopLevelItem(wells);
    tableModel.slotSetRootGroup(wells);
    EXPECT_TRUE(tableModel.isTubeMode()) << "a group of neither keeps the layout";
    TPlateRun run;
    run.setRow(0);
    run.setColumn(0);
    wells->addRun(&run);
    tableModel.slotSetRootGroup(wells);
    EXPECT_FALSE(tableModel.isTubeMode());
    // One signal came from the switch to the rack in show() and one from the switch back. The
    // calls that kept the layout added none.
    EXPECT_EQ(update.count(), 2);
    // The group is taken out of the model and deleted here, while the run on the stack that it
    // refers to still exists.
    wells->setGroup(nullptr);
    delete wells;
}

// A group model change names its own rows; the plate announces the item's cell instead.
TEST_F(Plate, GroupModelChangesAreAnnouncedAtTheItemsCells)
{
    addWell("A01", 1);
    // C05 is the second item of its group but belongs at row 2, column 4, so a source row passed
    // on unchanged would show up as a wrong cell.
    TAnalysedGroupItem* c5 = addWell("C05", 2);
    show();
    QSignalSpy changed(&tableModel, &QAbstractItemModel::dataChanged);
    c5->setName(0, QStringLiteral("renamed"));
    ASSERT_FALSE(changed.isEmpty());
    // Renaming may announce more than one change, but each has to start and end at the one cell of
    // C05, with indexes of the plate model and not of the group model.
    for (const QList<QVariant>& change : changed)
    {
        const QModelIndex from = change.at(0).value<QModelIndex>();
        EXPECT_EQ(from.model(), &tableModel);
        EXPECT_EQ(from, cell("C05"));
        EXPECT_EQ(change.at(1).value<QModelIndex>(), cell("C05"));
    }

    changed.clear();
    // A change of the whole group cannot be pinned to a well, so a single announcement spans the
    // plate from A01 to H12.
    emit group->signalGroupChanged();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), tableModel.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), tableModel.index(7, 11));
}

TEST(PlateModel, AnalysedGroupListCellsCarryNoItem)
{
    TGroupModel groupModel;
    auto* list = new TAnalysedGroupList;
    groupModel.appendTopLevelItem(list);
    TTableProxyModel model;
    model.setGroupModel(&groupModel);
    model.slotSetRootGroup(list);
    // With a root set the cells are valid, unlike in a fresh model, but a cell of a list of groups
    // stands for no single item, so its pointer is null. Code that casts the pointer has to allow
    // for that.
    ASSERT_TRUE(model.index(0, 0).isValid());
    EXPECT_EQ(model.index(0, 0).internalPointer(), nullptr);
}

// The value and maximum are responses, low and high are the displayed band in percent of the
// maximum, and alpha is the expected opacity from 0 to 255.
struct AlphaCase
{
    double value, maximum, low, high;
    int alpha;
};

TEST(PlateDelegate, OpacityRule)
{
    // The percentage scales 255 and the fraction is dropped: 40 of 80 is 50 %, 127.5, so 127. Both
    // band limits are inclusive: 72 of 80 is exactly 90 % and gives 229, while 76 of 80 is 95 %
    // and gives 0. With a maximum of 0.1 or less the value itself is the fraction, so 0.5 gives
    // 127; with 0.2 it would be 250 % and is capped at 255.
    const AlphaCase cases[] = {
        {40, 80, 0, 100, 127},   // half the maximum
        {80, 80, 0, 100, 255},   {100, 80, 0, 100, 255}, // capped at 100 %
        {0.5, 0, 0, 100, 127},   {0.5, 0.1, 0, 100, 127}, // no normalisation at or below 0.1
        {0.5, 0.2, 0, 100, 255}, {-3, 80, 0, 100, 0},
        {12, 80, 20, 90, 0},     {16, 80, 20, 90, 51}, // 20 % is inside
        {72, 80, 20, 90, 229},   {76, 80, 20, 90, 0},
    };
    for (const AlphaCase& c : cases)
        EXPECT_EQ(TTableProxyDelegate::markerAlpha(c.value, c.maximum, c.low, c.high), c.alpha)
            << c.value << " of " << c.maximum << " in " << c.low << "-" << c.high;
}

namespace
{
// White under the marker blue at an alpha.
QColor blended(int alpha)
{
    const QColor blue = QColor::fromHsv(220, 255, 255);
    auto mix = [alpha](int c) { return (c * alpha + 255 * (255 - alpha)) / 255; };
    return QColor(mix(blue.red()), mix(blue.green()), mix(blue.blue()));
}

// The tolerance is inclusive and applies to each channel on its own, which absorbs rounding
// differences between the painter and blended().
bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString text(QColor c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}
}

TEST_F(Plate, MarkersShowTheValueAgainstTheMaximum)
{
    addWell("A01", 40);
    addWell("A02", 80);
    // The largest response, 80, becomes the 100 % level, so A01 is at 50 % and the negative A03 is
    // fully transparent.
    addWell("A03", -5);
    show();
    const QImage image = render();
    struct
    {
        const char* well;
        int alpha;
    } expected[] = {{"A01", 127}, {"A02", 255}, {"A03", 0}};
    for (const auto& e : expected)
    {
        const QPoint centre = view.visualRect(cell(e.well)).center();
        EXPECT_TRUE(near(image.pixelColor(centre), blended(e.alpha)))
            << e.well << " " << text(image.pixelColor(centre)).toStdString();
    }
    // An empty well stays blank.
    EXPECT_EQ(image.pixelColor(view.visualRect(cell("B01")).center()), QColor(Qt::white));

    // Raising the lower limit to 60 % drops A01 at 50 %, while A02 at 100 % keeps its full marker.
    // The responses themselves are untouched.
    group->setRangeBottom(60);
    view.viewport()->repaint();
    const QImage banded = render();
    EXPECT_TRUE(near(banded.pixelColor(view.visualRect(cell("A01")).center()), blended(0)));
    EXPECT_TRUE(near(banded.pixelColor(view.visualRect(cell("A02")).center()), blended(255)));
}

TEST_F(Plate, PooledWellShowsItsHeadsWellIdAndNoMarker)
{
    TAnalysedGroupItem* head = addWell("A01", 80);
    // The member has the full response on purpose: if its marker were painted at all, it would be
    // in the strongest blue at the centre.
    TAnalysedGroupItem* member = addWell("A02", 80);
    head->setPoolMembers({member});
    show();
    const QImage image = render();
    const QRect r = view.visualRect(cell("A02"));
    EXPECT_EQ(image.pixelColor(r.center()), QColor(Qt::white)) << "no marker";
    const QColor outline = QColor::fromHsv(220, 0, 178);
    int textPixels = 0;
    int upperPixels = 0;
    // The scan stays two pixels inside the cell, so its borders do not count. Pixels below the
    // centre line count as text; the centre line itself belongs to the upper half, where a single
    // coloured pixel fails the test.
    for (int y = r.top() + 2; y < r.bottom() - 2; ++y)
    {
        for (int x = r.left() + 2; x < r.right() - 2; ++x)
        {
            if (image.pixelColor(x, y) == QColor(Qt::white))
                continue;
            (y > r.center().y() ? textPixels : upperPixels)++;
        }
    }
    // The number of text pixels depends on the font, so only a lower bound is checked.
    EXPECT_GT(textPixels, 10) << "the head's well ID, bottom right";
    EXPECT_EQ(upperPixels, 0) << "no outline";
    EXPECT_TRUE(near(image.pixelColor(view.visualRect(cell("A01")).center()), blended(255)));
    (void)outline;
}

TEST_F(Plate, CurrentWellIsFramedStrongBlueWithFocusAndGreyWithout)
{
    addWell("A01", 40);
    TAnalysedGroupItem* b2 = addWell("B02", 40);
    show();
    // The qualified call sets the group's current well. TAnalysedGroup has a current item of its
    // own, the reference for the 100 % level, and the unqualified name would address that one.
    group->TGroup::setCurrentItem(b2);
    view.clearFocus();
    QApplication::processEvents();
    const QRect r = view.visualRect(cell("B02"));
    // The middle of the left edge lies on the frame and away from the text and the marker.
    const QPoint edge(r.left(), r.center().y());
    EXPECT_TRUE(near(render().pixelColor(edge), QColor::fromHsv(200, 0, 127), 8))
        << text(render().pixelColor(edge)).toStdString();

    view.show();
    view.activateWindow();
    view.setFocus();
    QApplication::processEvents();
    // The checks below, the delegate's row and column included, run only where the window can
    // really take the focus.
    if (!view.hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    EXPECT_TRUE(near(render().pixelColor(edge), QColor::fromHsv(200, 255, 255), 8))
        << text(render().pixelColor(edge)).toStdString();
    EXPECT_EQ(view.proxyDelegate()->currentRow(), 1);
    EXPECT_EQ(view.proxyDelegate()->currentColumn(), 1);
}

// Three sectors: the first from 12 to 4 o'clock, the second at the bottom, the third on the left.
TEST_F(Plate, SectorPiesRunClockwiseFromTheTop)
{
    TAnalysisMethod methods[3];
    std::vector<std::unique_ptr<TPlateRun>> sectorRuns;
    auto* list = new THeatMapGroupList;
    groupModel.appendTopLevelItem(list);
    // Three displayed groups divide the circle into sectors of 120 degrees each.
    list->setNumDisplayedGroups(3);
    const double values[] = {100, 0, 50};
    QList<TAnalysedGroup*> groups;
    for (int i = 0; i < 3; ++i)
    {
        auto* g = new TAnalysedGroup;
        groupModel.appendTopLevelItem(g);
        g->setAnalysisMethod(&methods[i]);
        sectorRuns.push_back(std::make_unique<TPlateRun>());
        // All three runs sit at A01, so the three groups meet in one cell, one sector for each.
        sectorRuns.back()->setRow(0);
        sectorRuns.back()->setColumn(0);
        TAnalysedGroupItem* item = g->addRun(sectorRuns.back().get());
        // As in show(), the response is set after recomputing.
        g->recompute();
        item->setResponse(values[i]);
        g->setReferenceValue(100);
        list->heatMapGroupAt(i)->setAnalysedGroup(g);
        list->heatMapGroupAt(i)->setDisplayFlag(true);
        groups.append(g);
    }
    tableModel.slotSetRootGroup(list);
    view.show();
    QApplication::processEvents();
    const QRect r = view.visualRect(tableModel.index(0, 0));
    const QPointF c = QRectF(r).center();
    const double radius = std::min(r.width(), r.height()) / 2.0 - 2;
    // Turns a clock angle, 0 at the top and clockwise, into a mathematical one; y is subtracted
    // because it grows downwards on screen. 60 becomes 30 degrees, right and slightly up. The
    // sample lies at 55 % of the radius, well inside the sector, and each call renders afresh.
    auto at = [&](double clockDegrees) {
        const double a = (90.0 - clockDegrees) * M_PI / 180.0;
        return render().pixelColor(QPointF(c.x() + 0.55 * radius * std::cos(a), c.y() - 0.55 * radius * std::sin(a)).toPoint());
    };
    // The angles 60, 180 and 300 are the middles of the sectors, so small shifts of the borders do
    // not matter.
    EXPECT_TRUE(near(at(60), blended(255))) << text(at(60)).toStdString();
    EXPECT_TRUE(near(at(180), blended(0))) << text(at(180)).toStdString();
    EXPECT_TRUE(near(at(300), blended(127))) << text(at(300)).toStdString();

    list->heatMapGroupAt(0)->setDisplayFlag(false);
    view.viewport()->repaint();
    // The remaining sectors keep their places and do not spread into the gap.
    EXPECT_EQ(at(60), QColor(Qt::white)) << "a hidden sector leaves its third empty";
    // The methods are locals and end with this function, while the groups stay in the fixture's
    // model, so the pointers are cleared first.
    for (TAnalysedGroup* g : groups)
        g->setAnalysisMethod(nullptr);
}

// The group model's current group follows its current item; a new group holds copies of chosen items.
TEST_F(Plate, GroupModelKeepsTheCurrentGroupAndItem)
{
    TAnalysedGroupItem* a1 = addWell("A01", 1);
    TAnalysedGroupItem* a2 = addWell("A02", 2);
    QSignalSpy groups(&groupModel, &TGroupModel::currentGroupChanged);
    QSignalSpy items(&groupModel, &TGroupModel::currentGroupItemChanged);
    groupModel.setCurrentGroupItem(a2);
    EXPECT_EQ(groupModel.currentGroup(), group);
    EXPECT_EQ(groups.count(), 1);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.at(0).at(0).value<TGroupItem*>(), a2);
    EXPECT_EQ(group->TGroup::currentItem(), a2);
    // Setting the same item again is silent. This also stops the loop between view and group model
    // from signalling endlessly.
    groupModel.setCurrentGroupItem(a2);
    EXPECT_EQ(items.count(), 1);

    QSignalSpy changed(group, &TGroup::signalGroupChanged);
    groupModel.setGroupFlagAndNotify(false);
    EXPECT_FALSE(groupModel.isCurveFitting());
    EXPECT_EQ(changed.count(), 1);

    // The new group holds copies, so names and wells are compared instead of pointers. The order
    // given is kept and the first copy becomes current.
    TGroup* made = groupModel.createGroupFromItems({a1, a2});
    ASSERT_EQ(made->groupItems().size(), 2);
    EXPECT_EQ(made->groupItems().at(1)->name(0), a2->name(0));
    EXPECT_EQ(made->groupItems().at(1)->wellLocation().name(), "A02");
    EXPECT_EQ(made->currentItem(), made->groupItems().at(0));
    EXPECT_FALSE(made->name(0).isEmpty());
    // The test disposes of the created group itself.
    delete made;
    groupModel.setCurrentGroupItem(nullptr);
    EXPECT_EQ(groupModel.currentGroupItem(), nullptr);
}

TEST_F(Plate, SectorTooltipListsEverySector)
{
    TAnalysisMethod methods[2];
    std::vector<std::unique_ptr<TPlateRun>> sectorRuns;
    auto* list = new THeatMapGroupList;
    groupModel.appendTopLevelItem(list);
    // Two sectors are displayed but only the first gets a group, so the second has to be listed
    // with dashes and not skipped.
    list->setNumDisplayedGroups(2);
    auto* g = new TAnalysedGroup;
    g->setName(0, QStringLiteral("Viability"));
    groupModel.appendTopLevelItem(g);
    g->setAnalysisMethod(&methods[0]);
    sectorRuns.push_back(std::make_unique<TPlateRun>());
    sectorRuns.back()->setRow(0);
    sectorRuns.back()->setColumn(0);
    g->addRun(sectorRuns.back().get())->setResponse(42.5);
    list->heatMapGroupAt(0)->setAnalysedGroup(g);
    tableModel.slotSetRootGroup(list);
    // The text is compared exactly, including the space before "Stat". The tooltip is asked for
    // directly, so the view need not be shown.
    EXPECT_EQ(view.toolTipText(tableModel.index(0, 0)),
              "A01 - Clockwise from top:\nGroup: Viability\nPercent: 42.5 %\nGroup: ---\n Stat: ---");
    g->setAnalysisMethod(nullptr);
}
