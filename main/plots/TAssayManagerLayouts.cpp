// The workspace's plot layouts: the built-in workspace layouts, the layout menu and the grid of plots.
#include "plots/TAssayManager.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TMainWindowServices.h"
#include "model/TGroup.h"
#include "model/TGroupModel.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotSetupV1.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TPlotSetup.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QMenu>
#include <QWidget>

namespace
{
const QString kBasicLayoutFolder = QStringLiteral(":/BasicLayouts/BasicLayouts");
// loadBasicLayouts cuts the suffix off by this count, so a file 2x3.WLXML is stored under the key
// 2x3.
constexpr int kExtensionLength = 6; // ".WLXML"
} // namespace

void TAssayManager::loadBasicLayouts()
{
    mBasicLayouts.clear();
    const QDir folder(kBasicLayoutFolder);
    for (const QString& name : folder.entryList())
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        mBasicLayouts.insert(name.left(name.size() - kExtensionLength), QString::fromUtf8(file.readAll()));
    }
}

// Fills the menu in one of two ways, which slotLayoutPlots tells apart by the action's text: a
// built-in layout's text is a key of mBasicLayouts, while a grid's is not and its data holds the
// layout type.
void TAssayManager::fillLayoutMenu(QMenu* menu, bool withBasicLayouts)
{
    if (!menu)
        return;
    menu->clear();
    // The actions are the workspace's: a second filling must not leave the first set behind.
    for (QAction* action : mLayoutActions)
        delete action;
    mLayoutActions.clear();
    // The null entry at index 0 makes index and type agree for the grids: the action at index 1
    // has type 1.
    mLayoutActions.push_back(nullptr);
    auto addAction = [this, menu](const QString& text, int type)
    {
        auto* action = new QAction(text, this);
        action->setData(type);
        connect(action, &QAction::triggered, this, &TAssayManager::slotLayoutPlots);
        menu->addAction(action);
        mLayoutActions.push_back(action);
    };
    if (withBasicLayouts)
    {
        for (auto it = mBasicLayouts.cbegin(); it != mBasicLayouts.cend(); ++it)
            addAction(it.key(), 0);
        return;
    }
    const QStringList gridNames = {tr("Layout 2x2"), tr("Layout 2x3"), tr("Layout 2x4"),
                                   tr("Layout 3x2"), tr("Layout 3x3"), tr("Layout 3x4")};
    for (int i = 0; i < gridNames.size(); ++i)
        addAction(gridNames.at(i), i + 1);
    // Filling the grid menu also arranges the plots at once: two rows by two columns with the
    // plate view in row 1, column 0, which leaves three cells for plots.
    layoutPlotsInGrid(2, 2, 1, 0);
}

void TAssayManager::slotLayoutPlots()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    TAnalysisMethod* method = currentMethod();
    if (!mBasicLayouts.contains(action->text()))
    {
        const int type = action->data().toInt();
        const TLayoutGrid grid = layoutGridForType(type);
        layoutPlotsInGrid(grid.rows, grid.columns, grid.plateRow, grid.plateColumn);
        TPlotSetup* setup = method ? method->plotSetup() : nullptr;
        if (TPlotSetupV1* setupV1 = setup ? setup->toV1() : nullptr)
            setupV1->setLayoutType(type);
        return;
    }
    QString xmlData = mBasicLayouts.value(action->text());
    if (method)
    {
        // A built-in layout without text falls back to the method's own settings; one with text
        // replaces them.
        if (xmlData.isEmpty())
            xmlData = method->layoutSettings();
        else
            method->setLayoutSettings(xmlData);
    }
    if (!xmlData.isNull())
        emit layoutChanged(xmlData);
}

void TAssayManager::layoutPlotsInGrid(int rows, int columns, int plateRow, int plateColumn)
{
    TMainWindowServices* services = TMainWindowServices::instance();
    QWidget* area = services ? services->plotArea() : nullptr;
    if (!area)
        return;
    // A widget takes no second layout, so the old one goes first; deleting it leaves the widgets
    // it arranged alive.
    delete area->layout();
    auto* grid = new QGridLayout;

    // The aspect-ratio containers are hidden before placing starts, so those that find no cell
    // stay hidden: five plots for three free cells leave two out.
    for (const QPointer<TPlotBase>& plot : std::as_const(mPlots))
    {
        if (!plot || !qobject_cast<TAspectRatioWidget*>(plot->parentWidget()))
            continue;
        if (plot->isDetached())
            plot->setDetached(false, false);
        plot->parentWidget()->hide();
    }

    // Plots are counted apart from cells: the plate view's cell uses up no plot, and a plot
    // already deleted uses up no cell, so the rest close up without gaps.
    qsizetype next = 0;
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            if (row == plateRow && column == plateColumn)
                continue;
            while (next < mPlots.size() && !mPlots.at(next))
                ++next;
            if (next >= mPlots.size())
                break;
            TPlotBase* plot = mPlots.at(next++);
            QWidget* container = plot->parentWidget() ? plot->parentWidget() : plot;
            grid->addWidget(container, row, column);
            container->show();
        }
    }

    if (QWidget* cell = services->plateViewCell())
    {
        grid->addWidget(cell, plateRow, plateColumn);
        cell->show();
    }
    // The grid has no parent until now; the area takes ownership of it and becomes the parent of
    // the widgets in it.
    area->setLayout(grid);
}

// Two rows and three columns look up the key 2x3; a setup that is null or not V1, or a size
// without a built-in layout, gets the default.
QString TAssayManager::layoutXmlForSetup(TPlotSetup* setup) const
{
    if (TPlotSetupV1* setupV1 = setup ? setup->toV1() : nullptr)
    {
        const QString key = QStringLiteral("%1x%2").arg(setupV1->rows()).arg(setupV1->columns());
        const auto found = mBasicLayouts.constFind(key);
        if (found != mBasicLayouts.cend())
            return found.value();
    }
    return defaultLayoutXml();
}

// The first layout in key order, or a null string while none is loaded.
QString TAssayManager::defaultLayoutXml() const
{
    return mBasicLayouts.isEmpty() ? QString() : mBasicLayouts.first();
}
