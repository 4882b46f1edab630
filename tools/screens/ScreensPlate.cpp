// The plate map: a 96-well plate of heat circles with a selection, the framed well and a pool; the tube
// rack; three-sector pies; the drag miniature; and the report's table palette.
#include "ScreensPlate.h"
#include "TScreenRegistry.h"

#include "kit/TWellLocation.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "stats/TTablePalette.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// An analysed group of a plate whose wells hold the given positions, each with a response from the
// function; the runs, the plate and the method live as long as the view.
TAnalysedGroup* addPlate(TTableProxyView* view, TGroupModel* model, const QString& name, const QStringList& wells,
                         const std::function<double(int)>& response)
{
    auto* plate = new TGroup;
    // The method is a child of the view, while the plate has no parent and is deleted by the
    // connection at the end.
    auto* method = new TAnalysisMethod(view);
    method->setMeanParamString(QStringLiteral("GRN-B-HLin"));
    for (const QString& well : wells)
    {
        auto* run = new TRunItem;
        run->setSampleId(QStringLiteral("Sample ") + well);
        run->setWellId(well);
        const TWellLocation location(well);
        run->setRow(location.row());
        run->setColumn(location.column());
        plate->appendChild(run);
    }
    auto* group = new TAnalysedGroup;
    group->setName(0, name);
    model->appendTopLevelItem(group);
    group->setAnalysisMethod(method);
    group->setGroup(plate);
    // The order matters: method and plate are both in place before recompute, and the loop below
    // then fills in the responses of the group's items.
    group->recompute();
    int i = 0;
    double largest = 0;
    // The response functions treat i as a position in the wells list, so they rely on
    // analysedItems keeping that order.
    for (TAnalysedGroupItem* item : group->analysedItems())
    {
        const double value = response(i++);
        item->setResponse(value);
        largest = std::max(largest, value);
    }
    // The reference is the group's own maximum: the tube rack's responses run from 10 to 100 and
    // give 100. As the search starts at 0, an empty group gets 0.
    group->setReferenceValue(largest);
    // QObject emits destroyed before it deletes its children, so the model and this group still
    // exist here. The group lets go of the plate and the method first; then the plate is deleted,
    // and the method follows as a child of the view.
    QObject::connect(view, &QObject::destroyed, [group, plate] {
        group->setGroup(nullptr);
        group->setAnalysisMethod(nullptr);
        delete plate;
    });
    return group;
}

QStringList allWells()
{
    // Names run row by row with two-digit columns: A01 is at 0, A12 at 11, B01 at 12 and H12 at
    // 95. The response functions divide by 12 on the strength of this order.
    QStringList wells;
    for (int r = 0; r < 8; ++r)
        for (int c = 1; c <= 12; ++c)
            wells.append(QStringLiteral("%1%2").arg(QChar('A' + r)).arg(c, 2, 10, QChar('0')));
    return wells;
}

// Hands back both models through the pointers. They are children of the view, so deleting the view
// frees them too.
TTableProxyView* makeView(TGroupModel** model, TTableProxyModel** table)
{
    auto* view = new TTableProxyView;
    *model = new TGroupModel(view);
    *table = new TTableProxyModel(view);
    (*table)->setGroupModel(*model);
    // The table already has its group model when the view receives it.
    view->setTableModel(*table);
    view->resize(520, 390);
    return view;
}

// A dose series across the plate: columns fall from full to nothing, rows shift a little.
double doseResponse(int i)
{
    const int row = i / 12, column = i % 12;
    // The middle of the curve lies between columns 5 and 6. In the first row the values fall from
    // about 79 to about 6; the row factor climbs from 0.85 to 0.99, which lifts the last row's
    // first well to about 92.
    return 100.0 / (1.0 + std::pow(1.6, column - 5.5)) * (0.85 + 0.02 * row);
}

} // namespace

// Kept outside the anonymous namespace because the header offers it to other source files.
TTableProxyView* makePlateMap()
{
    TGroupModel* model;
    TTableProxyModel* table;
    TTableProxyView* view = makeView(&model, &table);
    TAnalysedGroup* group = addPlate(view, model, QStringLiteral("Plate 1 - Dose series"), allWells(), doseResponse);
    table->slotSetRootGroup(group);
    // An item's index is row * 12 + column, both from zero: H10 is 7 * 12 + 9 = 93, and C04 is 2 *
    // 12 + 3 = 27.
    const QList<TAnalysedGroupItem*> items = group->analysedItems();
    // H10-H12 pooled into H10; the framed well is C04; a selection of three wells on row E.
    items[93]->setPoolMembers({items[94], items[95]});
    model->setCurrentGroupItem(items[27]);
    // Nothing here connects the model's current item to the view, so the view's slot is called
    // directly with the same item.
    view->slotCurrentGroupItemChanged(items[27]);
    // The Select flag adds to the selection; a flag that clears first would leave only the last of
    // the three wells.
    for (int c = 5; c <= 7; ++c)
        view->selectionModel()->select(table->index(4, c), QItemSelectionModel::Select);
    return view;
}

namespace
{
TTableProxyView* makeTubeRack()
{
    TGroupModel* model;
    TTableProxyModel* table;
    TTableProxyView* view = makeView(&model, &table);
    // Replaces the height of 390 set by makeView with a lower one for a single set of ten tubes.
    view->resize(520, 240);
    QStringList tubes;
    for (int t = 1; t <= 10; ++t)
        tubes.append(QStringLiteral("Tube%1").arg(t, 2, 10, QChar('0')));
    TAnalysedGroup* group = addPlate(view, model, QStringLiteral("Tubes"), tubes, [](int i) { return 10.0 * (i + 1); });
    table->slotSetRootGroup(group);
    // Unlike the index operator, value(0) yields a null pointer when the list is empty.
    model->setCurrentGroupItem(group->analysedItems().value(0));
    view->slotCurrentGroupItemChanged(group->analysedItems().value(0));
    return view;
}

TTableProxyView* makeSectorPies()
{
    TGroupModel* model;
    TTableProxyModel* table;
    TTableProxyView* view = makeView(&model, &table);
    auto* list = new THeatMapGroupList;
    list->setName(0, QStringLiteral("Heat Map"));
    model->appendTopLevelItem(list);
    // The number is set before the loop, which asks the list for heat map groups 0 to 2.
    list->setNumDisplayedGroups(3);
    const QStringList wells = allWells();
    for (int s = 0; s < 3; ++s)
    {
        // Each sector has its own pattern: rising by column to 99, rising by row to 98, and
        // diagonal steps of 25 up to 100. addPlate takes each maximum as that sector's reference.
        TAnalysedGroup* group = addPlate(view, model, QStringLiteral("Sector %1").arg(s + 1), wells, [s](int i) {
            const int row = i / 12, column = i % 12;
            return s == 0 ? column * 9.0 : s == 1 ? row * 14.0 : (row + column) % 5 * 25.0;
        });
        list->heatMapGroupAt(s)->setAnalysedGroup(group);
        list->heatMapGroupAt(s)->setDisplayFlag(true);
    }
    // The root is the whole list here, not a single analysed group as in the other plate pictures.
    table->slotSetRootGroup(list);
    return view;
}

QWidget* makeDragMiniature()
{
    TTableProxyView* plate = makePlateMap();
    auto* frame = new QWidget;
    // Without this flag the frame would not paint the window colour set in its palette.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    frame->setPalette(palette);
    auto* layout = new QHBoxLayout(frame);
    auto* label = new QLabel(frame);
    const QImage image = plate->dragImage();
    // Both sides are tripled, so the proportions hold: 40 by 30 would become 120 by 90. The
    // default fast scaling does not smooth, which keeps the miniature's pixels visible as blocks.
    label->setPixmap(QPixmap::fromImage(image.scaled(image.size() * 3)));
    layout->addWidget(label);
    // The plate was needed only for its drag image. As a child of the frame it is deleted with it,
    // along with its data, and the explicit hide keeps it out of sight when the frame is shown.
    plate->setParent(frame);
    plate->hide();
    frame->resize(220, 160);
    return frame;
}

// The makers return the view's own type, so the casts give each lambda a QWidget pointer;
// makeDragMiniature already returns one and is passed directly.
TScreenRegistry::Add plateMap("plate", "plate-map", [] { return static_cast<QWidget*>(makePlateMap()); });
TScreenRegistry::Add tubeRack("plate", "tube-rack", [] { return static_cast<QWidget*>(makeTubeRack()); });
TScreenRegistry::Add sectorPies("plate", "sector-pies", [] { return static_cast<QWidget*>(makeSectorPies()); });
TScreenRegistry::Add dragMiniature("plate", "plate-drag-miniature", makeDragMiniature);
TScreenRegistry::Add tablePalette("plate", "table-palette", [] { return static_cast<QWidget*>(new TTablePalette); });
} // namespace
