// The object tree view with a small three-level tree: a session's plate, its groups and their wells.
#include "TScreenRegistry.h"

#include "kit/TObjectItem.h"
#include "kit/TObjectTreeModel.h"
#include "kit/TObjectTreeView.h"

namespace
{
// Builds two small trees of items, puts them into a model and shows them fully expanded with one
// well current. Items are linked to their parents as they are made, and a finished top-level item
// is then handed to the model. The view gets the model before anything is expanded or selected,
// since both act on the model it has at that moment.
TObjectItem* makeItem(const QString& name, TObjectItem* parent = nullptr)
{
    auto* item = new TObjectItem;
    item->setName(0, name);
    // Without a parent the item belongs to no tree yet, and the caller has to append it to the
    // model.
    if (parent)
        parent->appendChild(item);
    return item;
}

QWidget* makeTreeView()
{
    auto* view = new TObjectTreeView;
    auto* model = new TObjectTreeModel(view); // the view owns no model; the screen's model goes with it
    model->setHeaderLabels({QStringLiteral("Data")});

    TObjectItem* plate = makeItem(QStringLiteral("Plate 1 - 2026-12-18"));
    TObjectItem* controls = makeItem(QStringLiteral("Controls"), plate);
    makeItem(QStringLiteral("A01 Unstained"), controls);
    makeItem(QStringLiteral("A02 FL1 single stain"), controls);
    makeItem(QStringLiteral("A03 FL2 single stain"), controls);
    TObjectItem* samples = makeItem(QStringLiteral("Samples"), plate);
    makeItem(QStringLiteral("B01 Donor 1"), samples);
    makeItem(QStringLiteral("B02 Donor 2"), samples);
    makeItem(QStringLiteral("B03 Donor 3"), samples);
    model->appendTopLevelItem(plate);

    TObjectItem* rack = makeItem(QStringLiteral("Tube rack"));
    TObjectItem* beads = makeItem(QStringLiteral("Beads"), rack);
    makeItem(QStringLiteral("Tube01 Calibration beads"), beads);
    model->appendTopLevelItem(rack);

    view->setModel(model);
    view->expandAll();
    // Children count from zero, so child 1 is "B02 Donor 2".
    view->setCurrentIndex(model->indexForItem(samples->child(1), 0));
    // The anchor is read back from the view, so it and the current index name the same item.
    model->setAnchorIndex(view->currentIndex());
    view->resize(280, 240);
    return view;
}

TScreenRegistry::Add treeView("kit", "tree-view", makeTreeView);
} // namespace
