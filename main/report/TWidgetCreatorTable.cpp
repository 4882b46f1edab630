/*
 * Builds the table from what an item stores: readLines gathers the chosen lines, and either
 * fillTableWidget or fillTextTable turns them into cells, as the creator's mode decides. Computed
 * cells come from the statistics template on every fill, while hand-filled cells are read from the
 * item under keys made of line names, not positions. Line order is stored apart as one list for
 * statistics and one for properties, and column widths as percentages of the viewport. The
 * constructor ties the creator's change signals to slotReloadTable and its palette's signals to
 * the editing slots, so choices travel both ways between the two. The mReloading flag marks the
 * stretch in which the creator itself announces a choice.
 */
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTableKeys.h"

#include "kit/TFloatingPanel.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupItem.h"
#include "model/TStatItemModel.h"
#include "regions/TStatTemplate.h"
#include "report/TRTFPalette.h"
#include "report/TSimpleTextEdit.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "stats/THeaderEditor.h"
#include "stats/TTablePalette.h"
#include "stats/TTableWidgetWithEditableHeaders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QHeaderView>
#include <QPainter>
#include <QTextDocument>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace TableKeys;

namespace
{
// The "Value" column's position among the template's properties.
constexpr int kValueProperty = 1;
// Computed values are padded so that their decimal point stands at this index.
constexpr int kDecimalPointAt = 8;

// A table that was resized while hidden lays out its viewport only when shown; pages are printed hidden.
int viewportWidth(QTableWidget* table)
{
    if (table->testAttribute(Qt::WA_PendingResizeEvent))
    {
        QResizeEvent resize(table->size(), QSize());
        QCoreApplication::sendEvent(table, &resize);
        // Clearing the attribute marks the event as delivered; Qt would otherwise send it again
        // when the table is shown.
        table->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    return table->viewport()->width();
}

// The order in which each line keeps its own place: identity(3) gives 0, 1, 2. fillTextTable falls
// back on it when a stored order does not fit.
QList<int> identity(int count)
{
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order << i;
    return order;
}
} // namespace

// What one fill needs to know about the table, read once from the item. Line numbers run over the
// chosen names first and the extra lines after them: with 3 chosen statistics and 2 extra ones, 0
// to 2 are computed and 3 to 4 are filled by hand.
struct TWidgetCreatorTable::Lines
{
    QStringList stats;
    QStringList properties;
    // These two hold the stored labels of the extra lines, which may be empty. The identity used
    // in cell keys comes from statAt and propertyAt instead, so changing a label does not lose the
    // line's cells.
    QStringList extraStats;
    QStringList extraProperties;
    bool statsAsRows = true;
    TStatTemplate* statTemplate = nullptr;
    // The workspace's bound sample, whose own values the "Value" column shows.
    TTemplateWorkspaceForAnalyzedGroup* host = nullptr;
    // Passed to the host when asking for the bound sample's value; while it is empty,
    // computedValue uses the template alone.
    QString well;
    QStringList availableStats;
    QStringList availableProperties;

    int statCount() const { return int(stats.size() + extraStats.size()); }
    int propertyCount() const { return int(properties.size() + extraProperties.size()); }
    QString statAt(int i) const { return nameAt(stats, i, kExtraStatName); }
    QString propertyAt(int i) const { return nameAt(properties, i, kExtraPropertyName); }
    // One extra side is enough: the template has no value for an extra property even where the
    // statistic is a chosen one.
    bool isExtra(int stat, int property) const { return stat >= stats.size() || property >= properties.size(); }
    // (statistic, property) of a widget cell.
    std::pair<int, int> lineOf(int row, int column) const
    {
        // With statistics as columns, the cell at row 2, column 0 is statistic 0, property 2.
        // Swapping the pair is its own inverse, so the same rule would turn a line pair back into
        // a cell.
        return statsAsRows ? std::make_pair(row, column) : std::make_pair(column, row);
    }
};

// Sets up both palettes in hidden panels and wires them to the creator. The widgets for single
// items are made later by createWidget, so one pair of palettes serves all items of this creator.
TWidgetCreatorTable::TWidgetCreatorTable(QWidget* owner, const QString& displayName, bool textMode)
    : TWidgetCreatorAbstract(owner, QStringLiteral("QTable"), displayName), mTextMode(textMode)
{
    mTablePalette = new TTablePalette(nullptr);
    mFontPalette = new TRTFPalette(nullptr);
    mFontPalette->slotSetTableButtonVisible(false);
    mTablePalettePanel = new TFloatingPanel(owner);
    mTablePalettePanel->setWindowTitle(tr("Table Palette"));
    mTablePalettePanel->panelLayout()->addWidget(mTablePalette);
    mTablePalettePanel->hide();
    mTablePalettePanel->resize(400, 400);
    mFontPalettePanel = new TFloatingPanel(owner);
    mFontPalettePanel->setWindowTitle(tr("Table Font"));
    mFontPalettePanel->panelLayout()->addWidget(mFontPalette);
    mFontPalettePanel->hide();
    mFontPalettePanel->resize(500, 120);

    // slotReloadTable takes no arguments, so it can follow signals of differing signatures; Qt
    // drops the surplus arguments.
    connect(this, &TWidgetCreatorTable::signalLayoutChanged, this, &TWidgetCreatorTable::slotReloadTable);
    connect(this, &TWidgetCreatorTable::signalShowRowHeaderChanged, this, &TWidgetCreatorTable::slotReloadTable);
    connect(this, &TWidgetCreatorTable::signalShowColumnHeaderChanged, this, &TWidgetCreatorTable::slotReloadTable);
    // signalLockChanged is overloaded, so each connection must pick its form: the one naming an
    // item reloads the table, the plain bool one below goes to the palette.
    connect(this, qOverload<TTemplateLayoutItem*, bool>(&TWidgetCreatorTable::signalLockChanged), this,
            &TWidgetCreatorTable::slotReloadTable);
    connect(this, &TWidgetCreatorTable::signalSelectedStatsChanged, this, &TWidgetCreatorTable::slotReloadTable);
    connect(this, &TWidgetCreatorTable::signalSelectedPropertiesChanged, this,
            &TWidgetCreatorTable::slotReloadTable);
    connect(this, &TWidgetCreatorTable::signalExtraStatCountChanged, this, &TWidgetCreatorTable::slotReloadTable);
    connect(this, &TWidgetCreatorTable::signalExtraPropertyCountChanged, this,
            &TWidgetCreatorTable::slotReloadTable);
    connect(this, qOverload<bool>(&TWidgetCreatorTable::signalLockChanged), mTablePalette,
            &TTablePalette::slotSetLocked);
    // The palette is told of a choice here and reports its own through the selection signals
    // below. The two directions form a loop, which is why readLines raises mReloading while it
    // announces a choice.
    connect(this, &TWidgetCreatorTable::signalSelectedStatsChanged, mTablePalette,
            &TTablePalette::slotSetSelectedStatNames);
    connect(this, &TWidgetCreatorTable::signalSelectedPropertiesChanged, mTablePalette,
            &TTablePalette::slotSetSelectedPropertyNames);
    connect(mTablePalette, &TTablePalette::signalLayoutToggled, this, &TWidgetCreatorTable::slotSetStatsAsRows);
    connect(mTablePalette, &TTablePalette::signalShowRowHeader, this, &TWidgetCreatorTable::slotShowRowHeader);
    connect(mTablePalette, &TTablePalette::signalShowColumnHeader, this, &TWidgetCreatorTable::slotShowColumnHeader);
    connect(mTablePalette, &TTablePalette::signalStatSelectionChanged, this, &TWidgetCreatorTable::slotSetStats);
    connect(mTablePalette, &TTablePalette::signalPropertySelectionChanged, this,
            &TWidgetCreatorTable::slotSetProperties);
    connect(mTablePalette, &TTablePalette::signalAddRow, this, &TWidgetCreatorTable::slotAddRowToSelectedTable);
    connect(mTablePalette, &TTablePalette::signalAddColumn, this,
            &TWidgetCreatorTable::slotAddColumnToSelectedTable);
    connect(mTablePalette, &TTablePalette::signalDeleteRow, this,
            &TWidgetCreatorTable::slotRemoveRowFromSelectedTable);
    connect(mTablePalette, &TTablePalette::signalDeleteColumn, this,
            &TWidgetCreatorTable::slotRemoveColumnFromSelectedTable);

    // The actions run the same slots as the palette's add and delete signals, so both routes
    // change the table in the same way.
    const std::pair<QString, void (TWidgetCreatorTable::*)()> commands[] = {
        {tr("Add New Row"), &TWidgetCreatorTable::slotAddRowToSelectedTable},
        {tr("Add New Column"), &TWidgetCreatorTable::slotAddColumnToSelectedTable},
        {tr("Delete Row"), &TWidgetCreatorTable::slotRemoveRowFromSelectedTable},
        {tr("Delete Column"), &TWidgetCreatorTable::slotRemoveColumnFromSelectedTable}};
    for (const auto& [text, slot] : commands)
    {
        // Parented to the creator, which therefore deletes the actions; mTableActions only lists
        // them.
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        mTableActions << action;
    }
}

TWidgetCreatorTable::~TWidgetCreatorTable()
{
    // A panel that has a parent is left for that parent to delete. The members are QPointers, so
    // one that the owner has already destroyed reads as null here and is not deleted twice.
    for (TFloatingPanel* panel : {mTablePalettePanel.data(), mFontPalettePanel.data()})
        if (panel && !panel->parent())
            delete panel;
}

// ---- names, keys and stored cells

QString TWidgetCreatorTable::nameAt(const QStringList& names, int index, const QString& extraFormat)
{
    // The identity of line number index, which must not be negative. Past the chosen names the
    // number restarts at 1: with 3 names, index 4 puts 4 - 3 + 1 = 2 into the format, the same
    // numbering extraNames uses.
    if (index < names.size())
        return names.at(index);
    return extraFormat.arg(index - names.size() + 1);
}

// Builds the property name under which one hand-filled cell is stored. Neither row nor column
// enters it, so reordering the lines or swapping rows and columns leaves the stored text
// reachable. Changing this format would cut existing items off from their cells.
QString TWidgetCreatorTable::cellKey(const QString& statIdentity, const QString& propertyIdentity)
{
    // One substitution: a name holding "%2" must stay as it is.
    return QStringLiteral("Value-Stat_%1\nProp_%2").arg(statIdentity, propertyIdentity);
}

// A cell that was never stored reads as empty text; hasCellValue tells it from one stored as
// empty.
QString TWidgetCreatorTable::cellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property)
{
    return item->stringProperty(cellKey(stat, property), QString());
}

void TWidgetCreatorTable::setCellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property,
                                       const QString& value)
{
    item->setStringProperty(cellKey(stat, property), value);
}

void TWidgetCreatorTable::removeCellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property)
{
    item->removeProperty(cellKey(stat, property));
}

bool TWidgetCreatorTable::hasCellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property)
{
    return item->hasProperty(cellKey(stat, property));
}

QStringList TWidgetCreatorTable::extraNames(TTemplateLayoutItem* item, const QString& countKey,
                                            const QString& nameFormat)
{
    QStringList names;
    item->intProperty(countKey, 0);
    const int count = extraCount(item, countKey);
    // Names are numbered from 1. A missing one is added as an empty string, so the list's size
    // equals the count and can stand for it in Lines.
    for (int n = 1; n <= count; ++n)
        names << item->stringProperty(nameFormat.arg(n), QString());
    return names;
}

int TWidgetCreatorTable::extraCount(TTemplateLayoutItem* item, const QString& countKey)
{
    // A stored -5 counts as 0 and a stored 5000 as 1000, so loops and table sizes built on the
    // result stay bounded.
    return std::clamp(item->intProperty(countKey), 0, kMaxExtraLines);
}

// Length, range and no repeats together prove that every place is taken once. For a count of 3,
// {2, 0, 1} passes, while {0, 0, 1} and {0, 1, 3} fail; an empty list passes only for a count of
// 0.
bool TWidgetCreatorTable::isPermutation(const QList<int>& order, int count)
{
    if (order.size() != count)
        return false;
    QList<bool> seen(count, false);
    for (int place : order)
    {
        if (place < 0 || place >= count || seen[place])
            return false;
        seen[place] = true;
    }
    return true;
}

void TWidgetCreatorTable::saveHeaderOrder(TTemplateLayoutItem* item, QHeaderView* header, const QString& key)
{
    // Entry i is the place at which logical line i is shown, not the line shown at place i. With
    // lines A, B, C and C dragged to the front, the list is {1, 2, 0}. fillTextTable reads the
    // lists in the same sense.
    QList<int> order;
    for (int i = 0; i < header->count(); ++i)
        order << header->visualIndex(i);
    item->setIntListProperty(key, order);
}

void TWidgetCreatorTable::restoreHeaderOrder(TTemplateLayoutItem* item, QHeaderView* header, const QString& key)
{
    const QList<int> order = item->intListProperty(key, QList<int>());
    // An order that is absent, or was saved for another number of lines, is ignored and the header
    // stays as it is.
    if (!isPermutation(order, header->count()))
        return;
    for (int i = 0; i < order.size(); ++i)
        header->moveSection(header->visualIndex(i), order.at(i));
}

// ---- fonts and the template

QString TWidgetCreatorTable::defaultFontFamily() const
{
    const QString arial = QStringLiteral("Arial");
    const QStringList& fonts = mAcceptableFonts;
    // Arial is kept when no list was given or when the list holds it in exactly this spelling;
    // otherwise the first acceptable family stands in, so the default is one the list offers.
    if (!fonts.isEmpty() && !fonts.contains(arial, Qt::CaseSensitive))
        return fonts.first();
    return arial;
}

QString TWidgetCreatorTable::fontFamily(TTemplateLayoutItem* item) const
{
    // This and the other font readers accept a null item and then give the defaults.
    return item ? item->stringProperty(kFontName, defaultFontFamily()) : defaultFontFamily();
}

QColor TWidgetCreatorTable::textColor(TTemplateLayoutItem* item) const
{
    return item ? item->colorProperty(kFontColor, Qt::black) : QColor(Qt::black);
}

void TWidgetCreatorTable::setAcceptableFontList(const QStringList& fonts)
{
    mAcceptableFonts = fonts;
    // The list goes to the palette for choosing and stays here for defaultFontFamily, so both work
    // from the same families.
    mFontPalette->slotSetAcceptableFontList(fonts);
}

QFont TWidgetCreatorTable::tableFont(TTemplateLayoutItem* item) const
{
    QFont font(fontFamily(item));
    font.setPointSize(item ? item->intProperty(kFontSize, 10) : 10);
    font.setWeight(item && item->boolProperty(kFontBold, false) ? QFont::Bold : QFont::Normal);
    font.setItalic(item && item->boolProperty(kFontItalic, false));
    return font;
}

TStatTemplate* TWidgetCreatorTable::statTemplate(TTemplateLayoutItem* item) const
{
    // Each link from item to template may be absent, and a null at one step carries through to the
    // end. With a null result, readLines leaves the available names empty and computedValue gives
    // no values.
    auto* host = item ? qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(item->workspace()) : nullptr;
    TGroupItem* group = host ? host->baseGroupItem() : nullptr;
    TAnalysedGroup* analysed = group ? group->analysedGroup() : nullptr;
    TStatItemModel* stats = analysed ? analysed->statModel() : nullptr;
    return stats ? stats->statTemplate() : nullptr;
}

// Reads the item, which must not be null, into one Lines. With fillEmpty set it may also write to
// the item and emit selection signals: the widget fill asks for that, the text fill does not.
TWidgetCreatorTable::Lines TWidgetCreatorTable::readLines(TTemplateLayoutItem* item, bool fillEmpty)
{
    Lines lines;
    lines.stats = item->stringListProperty(kStatList);
    lines.properties = item->stringListProperty(kPropertyList);
    lines.extraStats = extraNames(item, kExtraStatCount, kExtraStatName);
    lines.extraProperties = extraNames(item, kExtraPropertyCount, kExtraPropertyName);
    lines.statTemplate = statTemplate(item);
    lines.host = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(item->workspace());
    if (lines.host)
        lines.well = lines.host->baseWell();
    if (lines.statTemplate)
    {
        lines.availableStats = lines.statTemplate->statNames();
        lines.availableProperties = TStatTemplate::columnKeys();
    }
    if (fillEmpty)
    {
        // This fill shows the new choice; the palette's echo of it is not a choice of its own.
        const bool reloading = std::exchange(mReloading, true);
        // Extra lines count as content: a table holding only hand-filled statistics keeps them
        // alone and is not given the full list. Without a template there are no available names,
        // so no default is stored.
        if (lines.stats.isEmpty() && lines.extraStats.isEmpty() && !lines.availableStats.isEmpty())
        {
            lines.stats = lines.availableStats;
            item->setStringListProperty(kStatList, lines.stats);
            emit signalSelectedStatsChanged(lines.stats);
        }
        if (lines.properties.isEmpty() && lines.extraProperties.isEmpty() && !lines.availableProperties.isEmpty())
        {
            lines.properties = lines.availableProperties;
            item->setStringListProperty(kPropertyList, lines.properties);
            emit signalSelectedPropertiesChanged(lines.properties);
        }
        // Puts back the former value instead of false, so a fill running inside a reload does not
        // end that reload's mark early.
        mReloading = reloading;
    }
    lines.statsAsRows = item->boolProperty(kStatsAsRows, true);
    return lines;
}

// The value of one chosen line pair, or an invalid QVariant when there is no template or it does
// not know a name. Both fills turn that into an empty cell.
QVariant TWidgetCreatorTable::computedValue(const Lines& lines, const QString& stat, const QString& property) const
{
    if (!lines.statTemplate)
        return QVariant();
    // Looked up by name on each call, because an item keeps names and its line numbers need not
    // match the template's rows.
    const int row = lines.statTemplate->findStat(stat);
    const int column = int(lines.availableProperties.indexOf(property));
    if (row < 0 || column < 0)
        return QVariant();
    // The template's value column follows the analysis side's current sample; a page bound to another
    // sample shows that sample's value.
    if (column == kValueProperty && lines.host && !lines.well.isEmpty())
    {
        // A value from the bound sample wins; if the host has none for this statistic, the
        // template's own cell is used after all.
        const QVariant bound = lines.host->statValue(lines.well, stat);
        if (bound.isValid())
            return bound;
    }
    return lines.statTemplate->index(row, column).data(Qt::DisplayRole);
}

// ---- the creator interface

QWidget* TWidgetCreatorTable::createWidget(const TPropertyMap&)
{
    // The mode fixes the widget's type, and later methods tell the two apart by casting: a text
    // edit fails the QTableWidget cast and so skips the table-only steps.
    if (mTextMode)
    {
        auto* edit = new TSimpleTextEdit(owner());
        edit->hide();
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return edit;
    }
    auto* table = new TTableWidgetWithEditableHeaders(owner());
    table->hide();
    table->setDragEnabled(false);
    // A scroll bar would take room from the viewport, whose full width the column shares are
    // measured against.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Headers start read-only; fillTableWidget opens the one that carries the properties while the
    // item is selected.
    table->slotSetHorizontalHeaderEditable(false);
    table->slotSetVerticalHeaderEditable(false);
    table->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->setFocusPolicy(Qt::NoFocus);
    // The table must be the action's parent: slotCopyTable finds the table to copy through it.
    auto* copy = new QAction(tr("Copy"), table);
    connect(copy, &QAction::triggered, this, &TWidgetCreatorTable::slotCopyTable);
    table->addAction(copy);
    return table;
}

void TWidgetCreatorTable::applyItemProperties(TTemplateLayoutItem* item)
{
    if (!item)
        return;
    if (mTextMode)
    {
        fillTextTable(item);
        return;
    }
    // This method runs again on every refresh, and without the unique flag each run would add
    // another call of the slot per geometry change.
    connect(item, &TTemplateLayoutItem::signalGeometryChanged, this, &TWidgetCreatorTable::slotItemGeometryChanged,
            Qt::UniqueConnection);
    fillTableWidget(item);
}

void TWidgetCreatorTable::printItem(QPainter* painter, TTemplateLayoutItem* item)
{
    // The rich-text table is drawn as a document: a hidden edit renders blank.
    auto* edit = item ? qobject_cast<TSimpleTextEdit*>(item->widget()) : nullptr;
    // Items with a table widget, or with no widget at all, are left to the base class.
    if (!edit)
    {
        TWidgetCreatorAbstract::printItem(painter, item);
        return;
    }
    if (!painter)
        return;
    QTextDocument document;
    // Saved and restored so that whatever printing does to the painter's state does not reach the
    // items drawn after this one.
    painter->save();
    edit->printContents(painter, document);
    painter->restore();
}

void TWidgetCreatorTable::refreshItem(TTemplateLayoutItem* item)
{
    applyItemProperties(item);
}

void TWidgetCreatorTable::destroyItem(TTemplateLayoutItem* item)
{
    // Must come before the base class destroys the item: mCurrentItem is a plain pointer and would
    // not become null by itself.
    if (item && item == mCurrentItem)
        setItemActive(item, false);
    TWidgetCreatorAbstract::destroyItem(item);
}

void TWidgetCreatorTable::setItemEditMode(TTemplateLayoutItem* item, bool on)
{
    TWidgetCreatorAbstract::setItemEditMode(item, on);
    auto* table = item ? qobject_cast<QTableWidget*>(item->widget()) : nullptr;
    if (!table)
        return;
    // In edit mode the table paints its background; otherwise what lies behind it shows through.
    // The headers get the same effect from their palette, white or transparent, since their
    // viewports do not fill themselves.
    table->viewport()->setAutoFillBackground(on);
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()})
    {
        header->viewport()->setAutoFillBackground(false);
        QPalette palette = table->palette();
        palette.setColor(table->backgroundRole(), on ? QColor(Qt::white) : QColor(Qt::transparent));
        header->setPalette(palette);
    }
}

void TWidgetCreatorTable::installItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::installItemEventFilters(item);
    if (auto* table = item ? qobject_cast<QTableWidget*>(item->widget()) : nullptr)
    {
        // Mouse events of a scroll area arrive at its viewport, so a filter on the table alone
        // would miss them. Tracking makes moves arrive while no button is held as well.
        table->viewport()->installEventFilter(item);
        table->viewport()->setMouseTracking(true);
    }
}

void TWidgetCreatorTable::removeItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::removeItemEventFilters(item);
    if (auto* table = item ? qobject_cast<QTableWidget*>(item->widget()) : nullptr)
        table->viewport()->removeEventFilter(item);
}

QStringList TWidgetCreatorTable::propertyNames(TTemplateLayoutItem* item)
{
    return item ? item->properties().keys() : QStringList();
}

QTableWidget* TWidgetCreatorTable::currentTableWidget() const
{
    // Null without a current item and also in text mode, where the widget is no QTableWidget;
    // callers must check.
    return mCurrentItem ? qobject_cast<QTableWidget*>(mCurrentItem->widget()) : nullptr;
}

// ---- copy and column widths

void TWidgetCreatorTable::slotCopyTable()
{
    // The slot serves the copy actions of all tables, so the sender tells which one was meant.
    // Called directly, it has no sender and does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    auto* table = action ? qobject_cast<TTableWidgetWithEditableHeaders*>(action->parent()) : nullptr;
    if (table)
        QApplication::clipboard()->setText(table->tableText());
}

void TWidgetCreatorTable::slotItemGeometryChanged(TTemplateLayoutItem* item, QRect)
{
    // For an active item the widths as they now stand are stored first and become the shares
    // applied below. An inactive item is refitted to the shares it already has.
    if (item && item->isActive())
        slotReadColumnWidths(item);
    slotApplyColumnWidths(item);
}

void TWidgetCreatorTable::slotReadColumnWidths(TTemplateLayoutItem* item)
{
    TTableWidgetWithEditableHeaders* table = tableOf(item);
    if (!table)
        return;
    // A hidden or collapsed table has no width to take shares of.
    const int width = viewportWidth(table);
    if (width <= 0)
        return;
    // Stored as percentages so that the proportions survive a change of size: a 50 pixel column in
    // a 200 pixel viewport is kept as 25.
    QList<float> percent;
    for (int c = 0; c < table->columnCount(); ++c)
        percent << float(table->columnWidth(c)) * 100.0f / float(width);
    item->setFloatListProperty(kColumnWidths, percent);
}

void TWidgetCreatorTable::slotApplyColumnWidths(TTemplateLayoutItem* item)
{
    TTableWidgetWithEditableHeaders* table = tableOf(item);
    if (!table)
        return;
    const QList<float> percent = item->floatListProperty(kColumnWidths);
    const int columns = table->columnCount();
    const int width = viewportWidth(table);
    // Shares saved for another number of columns are not used. The empty check also covers a table
    // without columns, for which the last-column step below would address column -1.
    if (percent.isEmpty() || percent.size() != columns || width <= 0)
        return;
    // Shares from a file: each must be a share of the width.
    for (float share : percent)
        if (!std::isfinite(share) || share < 0.0f || share > 100.0f)
            return;
    // Widths are cut down to whole pixels and the last column takes what is left, so the columns
    // fill the viewport exactly. At width 100 with three shares of 33.3, the first two get 33 and
    // the last gets 34; its own share is not read.
    int used = 0;
    for (int c = 0; c + 1 < columns; ++c)
    {
        const int w = int(float(width) * percent.at(c) / 100.0f);
        table->setColumnWidth(c, w);
        used += w;
    }
    table->setColumnWidth(columns - 1, width - used);
}

// ---- filling

void TWidgetCreatorTable::fillTableWidget(TTemplateLayoutItem* item)
{
    TTableWidgetWithEditableHeaders* table = tableOf(item);
    if (!table)
        return;
    const QFont font = tableFont(item);
    const QBrush brush(textColor(item), Qt::SolidPattern);
    // May store default choices in the item, so it has to run before the labels and sizes are
    // worked out.
    const Lines lines = readLines(item, true);
    const int statLines = lines.statCount();
    const int propertyLines = lines.propertyCount();

    // A chosen property shows its custom label if one is stored, else its own name. Cells are
    // still looked up by the name, so relabelling a header does not affect them.
    QStringList propertyLabels;
    for (const QString& property : lines.properties)
        propertyLabels << item->stringProperty(kCustomPropertyName + property, property);
    for (int n = 1; n <= lines.extraProperties.size(); ++n)
        propertyLabels << item->stringProperty(kExtraPropertyName.arg(n), QString());
    // Blank labels are set on purpose: a QTableWidget header without an item shows the section's
    // number.
    const QStringList statLabels(statLines, QString());

    // The fill is not an edit: no cell or header change may reach the editing slots.
    const QSignalBlocker blocker(table);
    table->clear();
    table->setRowCount(lines.statsAsRows ? statLines : propertyLines);
    table->setColumnCount(lines.statsAsRows ? propertyLines : statLines);
    table->setHorizontalHeaderLabels(lines.statsAsRows ? propertyLabels : statLabels);
    table->setVerticalHeaderLabels(lines.statsAsRows ? statLabels : propertyLabels);
    // Only the header that carries the properties can be edited, and only on a selected item.
    // Which header that is depends on the layout.
    table->slotSetHorizontalHeaderEditable(item->isSelected() && lines.statsAsRows);
    table->slotSetVerticalHeaderEditable(item->isSelected() && !lines.statsAsRows);

    const Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Starts after the chosen properties, so only the extra ones get the font, colour and
    // lock-dependent editing flag on their headers.
    for (int p = int(lines.properties.size()); p < propertyLines; ++p)
    {
        QTableWidgetItem* header = lines.statsAsRows ? table->horizontalHeaderItem(p) : table->verticalHeaderItem(p);
        if (!header)
            continue;
        header->setFont(font);
        header->setForeground(brush);
        header->setFlags(mLocked ? shown : shown | Qt::ItemIsEditable);
    }
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
        {
            // r and c are logical positions. Moved header sections change only what is seen, so
            // the cells are filled without regard to the stored order.
            const auto [s, p] = lines.lineOf(r, c);
            const bool extra = lines.isExtra(s, p);
            const QString stat = lines.statAt(s);
            const QString property = lines.propertyAt(p);
            auto* cell = new QTableWidgetItem(extra ? cellValue(item, stat, property)
                                                    : variantToText(computedValue(lines, stat, property)));
            cell->setBackground(QBrush(Qt::white, Qt::SolidPattern));
            cell->setFont(font);
            cell->setForeground(brush);
            // Computed cells are never editable, since the next fill would replace what was typed;
            // hand-filled ones are editable until the creator is locked.
            cell->setFlags(extra && !mLocked ? shown | Qt::ItemIsEditable : shown);
            // The table takes ownership of the cell; clear() deletes it at the next fill.
            table->setItem(r, c, cell);
        }
    // The orders belong to statistics and properties, not to rows and columns, so the layout
    // decides which header gets which list.
    restoreHeaderOrder(item, table->verticalHeader(), lines.statsAsRows ? kStatOrder : kPropertyOrder);
    restoreHeaderOrder(item, table->horizontalHeader(), lines.statsAsRows ? kPropertyOrder : kStatOrder);
    table->verticalHeader()->setVisible(item->boolProperty(kShowRowHeader, true));
    table->horizontalHeader()->setVisible(item->boolProperty(kShowColumnHeader, true));
    // The blocker silences the table's signals, not the creator's, so this one still goes out.
    emit signalPropertiesChanged(item);
}

// Writes the same lines into a rich-text table. There are no header sections to move here, so the
// stored order is applied by computing the place each line is written to.
void TWidgetCreatorTable::fillTextTable(TTemplateLayoutItem* item)
{
    auto* edit = item ? qobject_cast<TSimpleTextEdit*>(item->widget()) : nullptr;
    if (!edit)
        return;
    const QBrush brush(textColor(item), Qt::SolidPattern);
    QTextCharFormat tableFormat;
    tableFormat.setFont(tableFont(item));
    tableFormat.setForeground(brush);
    // The values are aligned with leading spaces, which works only if all characters are equally
    // wide. The style hint asks for a typewriter font where no family of this name exists.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    fixed.setPointSize(tableFont(item).pointSize());
    fixed.setFixedPitch(true);
    QTextCharFormat valueFormat;
    valueFormat.setFont(fixed);
    valueFormat.setFontFixedPitch(true);
    valueFormat.setForeground(brush);

    const bool rowHeader = item->boolProperty(kShowRowHeader, true);
    const bool columnHeader = item->boolProperty(kShowColumnHeader, true);
    Lines lines = readLines(item, false);
    // Only for this rendering: the printed table never stores a choice.
    if (lines.stats.isEmpty())
        lines.stats = lines.availableStats;
    if (lines.properties.isEmpty())
        lines.properties = lines.availableProperties;
    const int statLines = lines.statCount();
    const int propertyLines = lines.propertyCount();
    const QStringList propertyLabels = lines.properties + lines.extraProperties;

    // Only properties have labels to print, so at most one of these two is true: the header runs
    // along the top with statistics as rows and down the left side otherwise.
    const bool headerRow = lines.statsAsRows && columnHeader;
    const bool headerColumn = !lines.statsAsRows && rowHeader;
    // Four statistics as rows, three properties and a header row give a table of 5 rows and 3
    // columns.
    const int rows = (lines.statsAsRows ? statLines : propertyLines) + (headerRow ? 1 : 0);
    const int columns = (lines.statsAsRows ? propertyLines : statLines) + (headerColumn ? 1 : 0);

    edit->clear();
    QTextCursor cursor = edit->textCursor();
    cursor.setBlockCharFormat(tableFormat);
    cursor.setCharFormat(tableFormat);
    cursor.insertBlock();
    cursor.setBlockCharFormat(tableFormat);
    cursor.setCharFormat(tableFormat);
    // With no lines on one side insertTable yields no table, and the writes below need one.
    if (rows <= 0 || columns <= 0)
        return;
    QTextTableFormat format;
    format.setAlignment(Qt::Alignment(item->intProperty(QStringLiteral("FixedAspectRatioAlignment"))));
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(1);
    QTextTable* table = cursor.insertTable(rows, columns, format);

    const int rowLines = lines.statsAsRows ? statLines : propertyLines;
    const int columnLines = lines.statsAsRows ? propertyLines : statLines;
    QList<int> rowOrder = item->intListProperty(lines.statsAsRows ? kStatOrder : kPropertyOrder);
    QList<int> columnOrder = item->intListProperty(lines.statsAsRows ? kPropertyOrder : kStatOrder);
    // Every place must lie inside the table and be used once, or two lines would land in the same
    // cell; an unfit order is replaced by the natural one.
    if (!isPermutation(rowOrder, rowLines))
        rowOrder = identity(rowLines);
    if (!isPermutation(columnOrder, columnLines))
        columnOrder = identity(columnLines);

    // Takes final table coordinates, so callers add the shift for a header row or column
    // themselves.
    auto write = [table](int row, int column, const QString& text, const QTextCharFormat& charFormat)
    {
        QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
        cell.insertText(text, charFormat);
    };
    if (headerRow)
        for (int i = 0; i < propertyLabels.size(); ++i)
            write(0, columnOrder.at(i), propertyLabels.at(i), tableFormat);
    // No shift for the rows is needed here, because a header column and a header row never occur
    // together.
    if (headerColumn)
        for (int i = 0; i < propertyLabels.size(); ++i)
            write(rowOrder.at(i), 0, propertyLabels.at(i), tableFormat);
    // i and j count logical lines; their places in the table follow from the two orders.
    for (int i = 0; i < rowLines; ++i)
        for (int j = 0; j < columnLines; ++j)
        {
            const auto [s, p] = lines.lineOf(i, j);
            const QString stat = lines.statAt(s);
            const QString property = lines.propertyAt(p);
            const int row = rowOrder.at(i) + (headerRow ? 1 : 0);
            const int column = columnOrder.at(j) + (headerColumn ? 1 : 0);
            if (lines.isExtra(s, p))
            {
                write(row, column, cellValue(item, stat, property), tableFormat);
                continue;
            }
            const QVariant value = computedValue(lines, stat, property);
            // A value the template cannot give leaves its cell empty.
            if (!value.isValid())
                continue;
            if (lines.availableProperties.indexOf(property) == kValueProperty)
            {
                // Pads the text on the left: "12.5" has its point at index 2 and gets 6 spaces,
                // which moves it to 8. A number without a point is treated as if one followed its
                // last digit, so "100" gets 5. With 8 or more characters before the point nothing
                // is added, and longer numbers run past the common position.
                QString text = variantToText(value);
                qsizetype point = text.indexOf(QLatin1Char('.'));
                if (point < 0)
                    point = text.size();
                if (point < kDecimalPointAt)
                    text.prepend(QString(kDecimalPointAt - point, QLatin1Char(' ')));
                write(row, column, text, valueFormat);
            }
            else
                write(row, column, value.toString(), tableFormat);
        }
}
