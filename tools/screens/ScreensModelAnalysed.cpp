// The tree of analysed groups under their own header: two groups with their sample group, method and runs.
#include "TScreenRegistry.h"

#include "kit/TObjectTreeView.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "shell/TAnalysedGroupListHeader.h"

namespace
{
QWidget* makeAnalysedTree()
{
    auto* view = new TObjectTreeView;
    // The model is a child of the view and is deleted with it, so the caller has only the view to
    // manage.
    auto* model = new TGroupModel(view);
    model->setHeaderLabels({QStringLiteral("Data")});
    view->setHeader(new TAnalysedGroupListHeader(view));

    // The plate, its runs and the method live as long as the view.
    auto* plate = new TGroup;
    plate->setName(0, QStringLiteral("Plate 1 - Dose series"));
    auto* method = new TAnalysisMethod(view);
    method->setName(0, QStringLiteral("Viability %"));
    // The plate is given no parent and is not appended to the model, so this connection is what
    // deletes it.
    QObject::connect(view, &QObject::destroyed, [plate] { delete plate; });
    const char* wells[] = {"A01", "A02", "A03", "A04"};
    for (int i = 0; i < 4; ++i)
    {
        auto* run = new TRunItem;
        // The dose grows fourfold from well to well: the shift gives 1, 4, 16 and 64, so the names
        // read 0.5, 2, 8 and 32 uM.
        run->setSampleId(QStringLiteral("Compound X %1 uM").arg(0.5 * (1 << (2 * i))));
        run->setWellId(QLatin1String(wells[i]));
        run->parseWellPosition();
        plate->appendChild(run);
    }

    auto* list = new TAnalysedGroupList;
    list->setName(0, QStringLiteral("Analysed Groups"));
    model->appendTopLevelItem(list);
    TAnalysedGroup* dose = list->newAnalysedGroup();
    dose->setAnalysisMethod(method);
    dose->setGroup(plate);
    // The second group receives neither method nor plate, so the tree also shows a group that has
    // not been filled.
    TAnalysedGroup* empty = list->newAnalysedGroup();
    Q_UNUSED(empty);

    view->setModel(model);
    // Expanding works on the items of the model in place, so it has to follow setModel.
    view->expandAll();
    view->resize(300, 260);
    return view;
}

TScreenRegistry::Add analysedTree("model", "analysed-group-tree", makeAnalysedTree);
} // namespace
