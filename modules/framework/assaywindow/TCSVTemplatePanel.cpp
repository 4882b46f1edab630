/*
 * Lets the user pick which statistics go into the results CSV file, one plot at a time, and holds
 * the file to its column limit. BuildCSVColumnTree reads the engine's saved flags into mModel,
 * mGrid holds the cells of the plot on show, and the table, tree and count are drawn from these
 * two. A toggle changes mGrid, is stored into mModel and then redraws both views. Nothing goes
 * back to the engine before Commit. mGrid belongs to mPlot, so it has to be stored before mPlot
 * changes, or its cells would land on the wrong plot.
 */
#include "TCSVTemplatePanel.h"
#include "TAEightPlotFormShared.h"

#include "TAEightPlotForm.h"
#include "TEightPlotMarkers.h"

#include "app/TZarvoCore.h"
#include "plot/KrelCursors32.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace EightPlot;
using EightPlotForm::Core;

namespace
{
// "Y", "N" and "M" cells as a check box (ticked, empty, third state), "-" cells silver.
class TCheckCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Sorts cells by position first and by text second: row 0 and column 0 are headings and go to
    // the base class in bold green. The other cells do not reach the base class, so they show no
    // selection or focus marking.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        if (index.row() == 0 || index.column() == 0)
        {
            QStyleOptionViewItem o(option);
            o.font.setBold(true);
            o.palette.setColor(QPalette::Text, QColor(0, 128, 0));
            o.displayAlignment = index.row() == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
            QStyledItemDelegate::paint(painter, o, index);
            return;
        }
        if (text == QLatin1String("-"))
        {
            painter->fillRect(option.rect, QColor(192, 192, 192));
            return;
        }
        if (text != QLatin1String("Y") && text != QLatin1String("N") && text != QLatin1String("M"))
            return;
        QStyleOptionButton box;
        const int size = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
        box.state = QStyle::State_Enabled | (text == QLatin1String("Y")   ? QStyle::State_On
                                             : text == QLatin1String("M") ? QStyle::State_NoChange
                                                                          : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
    }
};
} // namespace

// Builds the controls at fixed pixel positions; they take the panel as parent, so Qt deletes them
// with it. No template is loaded here: the model stays at its defaults until ShowCSVTemplate.
TCSVTemplatePanel::TCSVTemplatePanel(TAEightPlotForm& form) : TToolPanel(form, QStringLiteral("PCSVTemplate"), QSize(640, 380))
{
    Header->setText(QStringLiteral("CSV Stats Template"));
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int p = 1; p <= kPlotCount; ++p)
    {
        auto* b = new QPushButton(QStringLiteral("Plot %1").arg(p), this);
        b->setObjectName(QStringLiteral("BtnPlot%1CSVStats").arg(p));
        b->setCheckable(true);
        b->setGeometry(8 + (p - 1) * 44, 26, 42, 22);
        group->addButton(b, p);
        connect(b, &QPushButton::clicked, this, [this, p] { OnBtnPlotCSVStatsClicked(p); });
        // Indexed by plot number; element 0 stays null and must not be used.
        BtnPlotCSVStats[size_t(p)] = b;
    }
    gridCSVStatsTemplate = new QTableWidget(11, 2, this);
    gridCSVStatsTemplate->setObjectName(QStringLiteral("gridCSVStatsTemplate"));
    // Eleven rows of 18 pixels plus 10 give a height of 208, so the grid ends at 54 + 208 = 262,
    // where the note and the warning start.
    gridCSVStatsTemplate->setGeometry(8, 54, 356, 11 * 18 + 10);
    gridCSVStatsTemplate->horizontalHeader()->hide();
    gridCSVStatsTemplate->verticalHeader()->hide();
    gridCSVStatsTemplate->verticalHeader()->setDefaultSectionSize(18);
    gridCSVStatsTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridCSVStatsTemplate->setItemDelegate(new TCheckCellDelegate(gridCSVStatsTemplate));
    // Key presses reach the table itself but mouse presses reach its viewport, so eventFilter has
    // to watch both.
    gridCSVStatsTemplate->installEventFilter(this);
    gridCSVStatsTemplate->viewport()->installEventFilter(this);
    csvTreeView = new QTreeWidget(this);
    csvTreeView->setObjectName(QStringLiteral("csvTreeView"));
    csvTreeView->setGeometry(372, 54, 260, 270);
    csvTreeView->setHeaderHidden(true);
    csvTreeView->setRootIsDecorated(false);
    csvTreeView->setItemsExpandable(false);
    csvTreeView->setExpandsOnDoubleClick(false);
    // The tree is always expanded: a collapse is refused.
    connect(csvTreeView, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setExpanded(true); });
    auto* caption = new QLabel(QStringLiteral("Column Count:"), this);
    caption->setGeometry(372, 330, 90, 18);
    lnCSVColumnCount = new QLabel(this);
    lnCSVColumnCount->setObjectName(QStringLiteral("lnCSVColumnCount"));
    lnCSVColumnCount->setGeometry(462, 330, 60, 18);
    lbNote = new QLabel(QStringLiteral("Note: CSV files can have maximum 256 columns."), this);
    lbNote->setGeometry(8, 262, 356, 18);
    lbCSVTemplateWarning = new QLabel(
        QStringLiteral("Attention: CSV files can have maximum 256 columns. \r\n               Please review and adjust the template."),
        this);
    lbCSVTemplateWarning->setObjectName(QStringLiteral("lbCSVTemplateWarning"));
    lbCSVTemplateWarning->setGeometry(8, 262, 356, 36);
    lbCSVTemplateWarning->hide();
    mBlink = new QTimer(this);
    mBlink->setInterval(500);
    connect(mBlink, &QTimer::timeout, this, [this] {
        static bool red = false;
        red = !red;
        lbCSVTemplateWarning->setStyleSheet(red ? QStringLiteral("color: red; font-weight: bold;")
                                                : QStringLiteral("color: maroon; font-weight: bold;"));
    });
    auto button = [this](const QString& text, const QString& hint, int x) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(hint);
        b->setGeometry(x, 350, 70, 24);
        return b;
    };
    BtnReset = button(QStringLiteral("Reset"), QStringLiteral("Reset all the changes and load the last saved template again"), 8);
    BtnOK = button(QStringLiteral("OK"), QStringLiteral("Commit all the changes"), 210);
    BtnCancel = button(QStringLiteral("Cancel"), QStringLiteral("Close"), 290);
    BtnOK->setObjectName(QStringLiteral("BtnCSVTemplateOK"));
    BtnCancel->setObjectName(QStringLiteral("BtnCSVTemplateCancel"));
    BtnReset->setObjectName(QStringLiteral("BtnResetCSVTemplate"));
    connect(BtnReset, &QPushButton::clicked, this, [this] { BuildCSVColumnTree(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { Commit(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

// Offers the plots the loaded terms cover, picks the one to show and loads everything afresh from
// the engine before the panel opens, so toggles left from an earlier cancelled session are gone.
void TCSVTemplatePanel::ShowCSVTemplate(int plot)
{
    const int plots = std::min(kPlotCount, mForm.CSVTerms.PlotCount);
    for (int p = 1; p <= kPlotCount; ++p)
    {
        // Plots without entries in this program's file have no button.
        BtnPlotCSVStats[size_t(p)]->setEnabled(p <= plots && !mForm.Plots[p].Minimised);
        BtnPlotCSVStats[size_t(p)]->setVisible(p <= plots);
    }
    // A plot number outside 1 to plots falls back to 1; with 6 plots, 7 opens plot 1. It is set
    // before BuildCSVColumnTree, which loads the grid of mPlot.
    mPlot = plot >= 1 && plot <= plots ? plot : 1;
    // setChecked does not emit clicked, so OnBtnPlotCSVStatsClicked does not run and cannot store
    // the old grid into the model.
    BtnPlotCSVStats[size_t(mPlot)]->setChecked(true);
    BuildCSVColumnTree();
    OpenCentred(88);
}

// Rebuilds mModel from nothing: terms from the form, then the flags of each plot in use and of its
// markers. Without an engine the raw flags are taken as 0. The form's own CSVFlags are set to the
// values read on the way.
void TCSVTemplatePanel::BuildCSVColumnTree()
{
    const ZarvoHandle engine = mForm.EngineHandle;
    ZarvoCoreTable::Functions& core = Core();
    mModel = TCSVTemplate{};
    mModel.Terms = mForm.CSVTerms;
    mModel.InstrumentType = engine ? core.ZarvoAssayEngine_GetInstrumentType(engine) : 7;
    for (int p = 1; p <= std::min(kPlotCount, mModel.Terms.PlotCount); ++p)
    {
        TPlotStructure& plot = mForm.Plots[p];
        TCSVPlot& entry = mModel.Plots[size_t(p)];
        entry.inUse = !plot.Minimised;
        entry.histogram = plot.IsHistogram;
        if (!entry.inUse)
            continue;
        uint16_t flags = 0;
        // The form counts plots from 1 and the engine from 0, hence p - 1; markers count from 0 on
        // both sides.
        if (engine)
            core.ZarvoAssayEngine_GetCSVSettingsForPlot(engine, p - 1, &flags);
        entry.flags = ReadPlotCSVFlags(flags);
        plot.CSVFlags = int16_t(entry.flags);
        for (int m = 0; m < plot.MarkerCount && m < int(plot.Markers.size()); ++m)
        {
            TCSVMarker marker;
            marker.exists = !plot.Markers[size_t(m)].isEmpty();
            // Unless the terms keep entries for hidden markers, a marker whose cursor is hidden
            // counts as absent. One without a cursor still counts as present.
            if (marker.exists && !mModel.Terms.HiddenMarkerEntries && m < int(plot.MarkerSlots.size()) &&
                plot.MarkerSlots[size_t(m)].Cursor && !plot.MarkerSlots[size_t(m)].Cursor->Visible())
                marker.exists = false;
            if (marker.exists)
            {
                marker.name = plot.Markers[size_t(m)];
                marker.kind = plot.IsHistogram ? mkHistogram
                                               : (engine ? core.ZarvoAssayEngine_GetDotplotMarkerType(engine, p - 1, m) : 1);
                uint16_t stored = 0;
                if (engine)
                    core.ZarvoAssayEngine_GetCSVSettingsForMarker(engine, p - 1, m, &stored);
                marker.flags = ReadMarkerCSVFlags(stored);
            }
            if (m < int(plot.MarkerSlots.size()))
                plot.MarkerSlots[size_t(m)].CSVFlags = int16_t(marker.flags);
            // Absent markers are pushed as well, so a marker's position in the vector stays its
            // index in the engine; Commit relies on this when it writes the flags back.
            entry.markers.push_back(marker);
        }
    }
    LoadCSVTemplateGrid(mPlot);
    // Emptying the tree makes ShowTree treat it as new and select the first node instead of the
    // last change.
    csvTreeView->clear();
    ShowTree();
}

namespace
{
QTreeWidgetItem* NewItem(const TCSVNode& node)
{
    auto* item = new QTreeWidgetItem(QStringList{node.text});
    for (const TCSVNode& child : node.children)
        item->addChild(NewItem(child));
    return item;
}

// An item's expanded state is kept by its tree, so this has an effect only once the item has been
// inserted.
void ExpandAll(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandAll(item->child(i));
}

// The items under a parent (the tree's top level when it is null) brought in line with the nodes: items
// kept where their text stands in order, the others taken out or put in. A toggle touches a few entries of
// a tree of hundreds, so rebuilding it all would cost more than the toggle is given. The last item put in
// or the place of the last one taken out is given back.
QTreeWidgetItem* Align(QTreeWidget* tree, QTreeWidgetItem* parent, const std::vector<TCSVNode>& nodes)
{
    // These three hide the difference between the tree's top level and a parent's children. take
    // also deletes, since a taken item belongs to the caller.
    const auto count = [&] { return parent ? parent->childCount() : tree->topLevelItemCount(); };
    const auto at = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    const auto take = [&](int i) { delete (parent ? parent->takeChild(i) : tree->takeTopLevelItem(i)); };
    QTreeWidgetItem* changed = nullptr;
    int i = 0;
    for (const TCSVNode& node : nodes)
    {
        // Looks for the node's text from place i on; what lies before i is already in line. With
        // items A, B, C and nodes A, C, the search for C starts at 1 and stops at 2, so B is taken
        // out.
        int j = i;
        while (j < count() && at(j)->text(0) != node.text)
            ++j;
        if (j < count())
        {
            for (int k = i; k < j; ++k)
                take(i);
            if (j > i)
                changed = at(i);
            if (QTreeWidgetItem* inner = Align(tree, at(i), node.children))
                changed = inner;
        }
        else
        {
            QTreeWidgetItem* item = NewItem(node);
            if (parent)
                parent->insertChild(i, item);
            else
                tree->insertTopLevelItem(i, item);
            ExpandAll(item);
            changed = item;
        }
        ++i;
    }
    // Items are left over past the last node. The place to show is picked before they are deleted:
    // the parent, or at the top level the item before them, so the pointer given back is to an
    // item that stays.
    if (i < count())
        changed = parent ? parent : (i > 0 ? at(i - 1) : nullptr);
    while (i < count())
        take(i);
    return changed;
}
} // namespace

void TCSVTemplatePanel::ShowTree()
{
    csvTreeView->setUpdatesEnabled(false);
    const bool fresh = csvTreeView->topLevelItemCount() == 0;
    QTreeWidgetItem* changed = Align(csvTreeView, nullptr, mModel.BuildTree());
    // A new tree shows its first node; a changed one the node of the last change.
    if (fresh && csvTreeView->topLevelItemCount() > 0)
        csvTreeView->setCurrentItem(csvTreeView->topLevelItem(0));
    else if (changed)
        csvTreeView->setCurrentItem(changed);
    csvTreeView->setUpdatesEnabled(true);
    SetCSVColumnCount(mModel.ColumnCount());
}

void TCSVTemplatePanel::LoadCSVTemplateGrid(int plot)
{
    mGrid = mModel.LoadGrid(plot);
    ShowGrid();
}

void TCSVTemplatePanel::ShowGrid()
{
    QTableWidget* g = gridCSVStatsTemplate;
    g->setUpdatesEnabled(false);
    g->clear();
    g->setRowCount(11);
    // Column 0 holds the row names, so mGrid's column c is shown in table column c + 1.
    g->setColumnCount(int(mGrid.size()) + 1);
    g->setColumnWidth(0, 125);
    auto set = [g](int r, int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        g->setItem(r, c, item);
    };
    for (int r = 1; r <= 10; ++r)
        set(r, 0, CSVGridRowName(r, mModel.Terms));
    for (int c = 0; c < int(mGrid.size()); ++c)
    {
        set(0, c + 1, mGrid[size_t(c)].header);
        g->setColumnWidth(c + 1, 80);
        for (int r = 1; r <= 10; ++r)
            set(r, c + 1, mGrid[size_t(c)].cells[size_t(r)]);
    }
    g->setUpdatesEnabled(true);
}

void TCSVTemplatePanel::StoreCSVTemplateGrid(int plot) { mModel.StoreGrid(plot, mGrid); }

// Shows the count and applies the limit: a count equal to kCSVColumnLimit still passes, one more
// swaps the note for the blinking warning and disables OK.
void TCSVTemplatePanel::SetCSVColumnCount(int count)
{
    lnCSVColumnCount->setText(QString::number(count));
    const bool over = count > kCSVColumnLimit;
    lnCSVColumnCount->setStyleSheet(over ? QStringLiteral("color: red; font-weight: bold;")
                                         : QStringLiteral("color: green; font-weight: bold;"));
    lbNote->setVisible(!over);
    lbCSVTemplateWarning->setVisible(over);
    if (over)
        mBlink->start();
    else
        mBlink->stop();
    BtnOK->setEnabled(!over);
}

// Takes table coordinates, so column - 1 gives mGrid's column. When Toggle reports no change,
// nothing is redrawn; otherwise the order matters, because ShowTree builds from mModel and needs
// the grid stored first.
void TCSVTemplatePanel::ToggleCSVTemplateCell(int column, int row)
{
    if (!TCSVTemplate::Toggle(mGrid, column - 1, row))
        return;
    StoreCSVTemplateGrid(mPlot);
    ShowGrid();
    ShowTree();
}

void TCSVTemplatePanel::OnBtnPlotCSVStatsClicked(int plot)
{
    if (plot < 1 || plot > std::min(kPlotCount, mModel.Terms.PlotCount) || mForm.Plots[plot].Minimised)
        return;
    // The grid still holds the old plot's cells and must go to the model under the old mPlot.
    StoreCSVTemplateGrid(mPlot);
    mPlot = plot;
    BtnPlotCSVStats[size_t(plot)]->setChecked(true);
    LoadCSVTemplateGrid(plot);
}

void TCSVTemplatePanel::Commit()
{
    // The OK button is disabled over the limit, but Commit is public and virtual and can be
    // reached another way, so it checks for itself and leaves the panel open.
    if (!mModel.WithinLimit())
        return;
    StoreCSVTemplateGrid(mPlot);
    const ZarvoHandle engine = mForm.EngineHandle;
    for (int p = 1; p <= kPlotCount; ++p)
    {
        const TCSVPlot& entry = mModel.Plots[size_t(p)];
        if (!entry.inUse)
            continue;
        TPlotStructure& plot = mForm.Plots[p];
        plot.CSVFlags = int16_t(entry.flags);
        if (engine)
            Core().ZarvoAssayEngine_SetCSVSettingsForPlot(engine, p - 1, entry.flags);
        for (int m = 0; m < int(entry.markers.size()); ++m)
        {
            // Absent markers keep whatever flags the engine has stored for them.
            if (!entry.markers[size_t(m)].exists)
                continue;
            if (m < int(plot.MarkerSlots.size()))
                plot.MarkerSlots[size_t(m)].CSVFlags = int16_t(entry.markers[size_t(m)].flags);
            if (engine)
                Core().ZarvoAssayEngine_SetCSVSettingsForMarker(engine, p - 1, m, entry.markers[size_t(m)].flags);
        }
    }
    mBlink->stop();
    ClosePanel();
}

// Nothing has to be undone: toggles live in mModel and mGrid, and the next ShowCSVTemplate
// replaces both.
void TCSVTemplatePanel::Cancel()
{
    mBlink->stop();
    ClosePanel();
}

bool TCSVTemplatePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridCSVStatsTemplate && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
    {
        ToggleCSVTemplateCell(gridCSVStatsTemplate->currentColumn(), gridCSVStatsTemplate->currentRow());
        return true;
    }
    if (watched == gridCSVStatsTemplate->viewport() && event->type() == QEvent::MouseButtonPress)
    {
        const QModelIndex index = gridCSVStatsTemplate->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid())
        {
            // Returning true keeps the press from the table, which then does not move its current
            // cell, so this is done by hand; the space key works on that current cell.
            gridCSVStatsTemplate->setCurrentCell(index.row(), index.column());
            ToggleCSVTemplateCell(index.column(), index.row());
            return true;
        }
    }
    return TToolPanel::eventFilter(watched, event);
}
