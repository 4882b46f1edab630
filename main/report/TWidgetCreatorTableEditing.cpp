// Editing a table item in place: activation and lock, the palettes' commands, typed cells and header
// labels, adding and removing lines, and what deactivation saves.
#include "report/TWidgetCreatorTable.h"
#include "report/TWidgetCreatorTableKeys.h"

#include "kit/TFloatingPanel.h"
#include "regions/TStatTemplate.h"
#include "report/TRTFPalette.h"
#include "report/TTemplateWorkspace.h"
#include "stats/THeaderEditor.h"
#include "stats/TTablePalette.h"
#include "stats/TTableWidgetWithEditableHeaders.h"

#include <QAction>
#include <QHeaderView>

using namespace TableKeys;

// One flag serves the whole creator, whichever item is passed, so a call that repeats the current
// state emits neither signal.
void TWidgetCreatorTable::setItemLocked(TTemplateLayoutItem* item, bool locked)
{
    if (locked == mLocked)
        return;
    mLocked = locked;
    emit signalLockChanged(item, locked);
    emit signalLockChanged(locked);
}

// Switches editing for the typed cells, which lie on an extra stat or extra property line. With 2
// stats as rows and 3 properties, cells (2, 0) and (0, 3) are switched, while (1, 2) is computed
// and keeps its flags.
void TWidgetCreatorTable::setExtraCellsEditable(TTemplateLayoutItem* item, bool editable)
{
    QTableWidget* table = tableOf(item);
    if (!table)
        return;
    const bool statsAsRows = item->boolProperty(kStatsAsRows, true);
    const auto stats = item->stringListProperty(kStatList).size();
    const auto properties = item->stringListProperty(kPropertyList).size();
    // setFlags makes the table emit itemChanged. On activation that signal already leads to
    // slotTableCellEditingStopped, which would store each switched cell as if the user had typed
    // it.
    const QSignalBlocker blocker(table);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
        {
            QTableWidgetItem* cell = table->item(r, c);
            const int s = statsAsRows ? r : c;
            const int p = statsAsRows ? c : r;
            if (!cell || (s < stats && p < properties))
                continue;
            cell->setFlags(editable ? cell->flags() | Qt::ItemIsEditable : cell->flags() & ~Qt::ItemIsEditable);
        }
}

// These connections are not unique, so a call with true needs one with false before the next true;
// otherwise each slot would run twice for one change.
void TWidgetCreatorTable::connectFontPalette(bool on)
{
    if (!on)
    {
        disconnect(mFontPalette, nullptr, this, nullptr);
        return;
    }
    connect(mFontPalette, &TRTFPalette::signalFontFamilyChanged, this, &TWidgetCreatorTable::slotFontFamilyChanged);
    connect(mFontPalette, &TRTFPalette::signalFontSizeChanged, this, &TWidgetCreatorTable::slotFontSizeChanged);
    connect(mFontPalette, &TRTFPalette::signalBoldChanged, this, &TWidgetCreatorTable::slotBoldChanged);
    connect(mFontPalette, &TRTFPalette::signalItalicChanged, this, &TWidgetCreatorTable::slotItalicChanged);
    connect(mFontPalette, &TRTFPalette::signalTextColorChanged, this, &TWidgetCreatorTable::slotTextColorChanged);
}

// Activation fills the palettes and the table from the item and then connects their signals.
// Deactivation reads back what the user changed in the widget itself, such as widths and line
// order, and then disconnects. An item whose widget is not such a table gets just the panels and
// the base class handling.
void TWidgetCreatorTable::setItemActive(TTemplateLayoutItem* item, bool active)
{
    if (!item)
        return;
    if (mTablePalettePanel)
        mTablePalettePanel->setVisible(active);
    if (mFontPalettePanel)
        mFontPalettePanel->setVisible(active);
    TTableWidgetWithEditableHeaders* table = tableOf(item);
    if (!table)
    {
        TWidgetCreatorAbstract::setItemActive(item, active);
        return;
    }
    table->horizontalHeader()->setSectionsMovable(active);
    table->verticalHeader()->setSectionsMovable(active);
    const bool statsAsRows = item->boolProperty(kStatsAsRows, true);
    for (QAction* action : std::as_const(mTableActions))
        table->removeAction(action);

    if (active)
    {
        mCurrentItem = item;
        table->addActions(mTableActions);
        {
            TStatTemplate* stats = statTemplate(item);
            // While the palette is being filled it may report selections of its own. The flag
            // makes slotSetStats and slotSetProperties ignore them, so that a half-filled list
            // does not replace the one stored in the item.
            mReloading = true;
            mTablePalette->slotSetStatsUsedForRows(statsAsRows);
            mTablePalette->slotSetShowRowHeader(item->boolProperty(kShowRowHeader, true));
            mTablePalette->slotSetShowColumnHeader(item->boolProperty(kShowColumnHeader, true));
            mTablePalette->slotSetStatNames(stats ? stats->statNames() : QStringList());
            mTablePalette->slotSetSelectedStatNames(item->stringListProperty(kStatList));
            mTablePalette->slotSetPropertyNames(stats ? TStatTemplate::columnKeys() : QStringList());
            mTablePalette->slotSetSelectedPropertyNames(item->stringListProperty(kPropertyList));
            mReloading = false;
        }
        // The flag must be cleared by now, because slotReloadTable returns at once while it is
        // set. The refill also comes before itemChanged is connected below, so on a first
        // activation the cells it writes are not taken for typed text.
        slotReloadTable();
        connect(table, &QTableWidget::itemChanged, this, &TWidgetCreatorTable::slotTableCellEditingStopped,
                Qt::UniqueConnection);
        connect(table, &TTableWidgetWithEditableHeaders::signalHeaderValueChanged, this,
                &TWidgetCreatorTable::slotHeaderValueChanged, Qt::UniqueConnection);
        if (TTemplateWorkspace* host = item->workspace())
            connect(this, &TWidgetCreatorTable::signalPropertiesChanged, host,
                    &TTemplateWorkspace::itemPropertiesChanged, Qt::UniqueConnection);
        // The palette takes over the item's font before connectFontPalette(true), so these calls
        // do not come back as changes made by the user.
        const QString family = item->stringProperty(kFontName, defaultFontFamily());
        if (!family.isEmpty())
            mFontPalette->slotSetFontFamily(family);
        mFontPalette->slotSetFontSize(item->intProperty(kFontSize, 10));
        mFontPalette->slotSetTextColor(item->colorProperty(kFontColor, Qt::black));
        mFontPalette->slotSetBold(item->boolProperty(kFontBold, false));
        mFontPalette->slotSetItalic(item->boolProperty(kFontItalic, false));
        connectFontPalette(true);
    }
    else
    {
        table->slotSetHorizontalHeaderEditable(false);
        table->slotSetVerticalHeaderEditable(false);
        slotReadColumnWidths(item);
        if (QTableWidgetItem* current = table->currentItem())
            table->closePersistentEditor(current);
        // The vertical header carries the stats when they are rows and the properties otherwise,
        // so the key of each saved order depends on the layout and not on the header.
        saveHeaderOrder(item, table->verticalHeader(), statsAsRows ? kStatOrder : kPropertyOrder);
        saveHeaderOrder(item, table->horizontalHeader(), statsAsRows ? kPropertyOrder : kStatOrder);
        dropStaleCells(item);
        // Disconnected after the editors are closed, so a cell change raised while they close can
        // still be stored. The slot also needs mCurrentItem, which is therefore reset later still.
        disconnect(table, &QTableWidget::itemChanged, this, &TWidgetCreatorTable::slotTableCellEditingStopped);
        disconnect(table, &TTableWidgetWithEditableHeaders::signalHeaderValueChanged, this,
                   &TWidgetCreatorTable::slotHeaderValueChanged);
        if (TTemplateWorkspace* host = item->workspace())
            disconnect(this, &TWidgetCreatorTable::signalPropertiesChanged, host,
                       &TTemplateWorkspace::itemPropertiesChanged);
        connectFontPalette(false);
        // Another item may have become current before this one is deactivated, and it must stay
        // current.
        if (mCurrentItem == item)
            mCurrentItem = nullptr;
    }
    // Read after the refill: lines chosen by the refill itself are computed and stay read-only.
    setExtraCellsEditable(item, active);
    TWidgetCreatorAbstract::setItemActive(item, active);
}

// Removes typed values left behind on extra lines beyond the present counts. Lowering a count does
// not erase them, and a line added later under the same number would find the old text.
void TWidgetCreatorTable::dropStaleCells(TTemplateLayoutItem* item)
{
    const QStringList stats = item->stringListProperty(kStatList);
    const QStringList properties = item->stringListProperty(kPropertyList);
    const int s = int(stats.size());
    const int p = int(properties.size());
    const int es = extraCount(item, kExtraStatCount);
    const int ep = extraCount(item, kExtraPropertyCount);
    // k grows from the present count for as long as the next extra stat has a value under the
    // first property, and m does the same for extra properties under the first stat. With es = 1
    // and values stored for extra stats 2 and 3, k ends at 3. An empty list gives nothing to probe
    // with, so that count stays as it is.
    int k = es;
    if (!properties.isEmpty())
        while (hasCellValue(item, kExtraStatName.arg(k + 1), properties.first()))
            ++k;
    int m = ep;
    if (!stats.isEmpty())
        while (hasCellValue(item, stats.first(), kExtraPropertyName.arg(m + 1)))
            ++m;
    for (int i = s + es; i < s + k; ++i)
        for (int j = 0; j < p + m; ++j)
            removeCellValue(item, nameAt(stats, i, kExtraStatName), nameAt(properties, j, kExtraPropertyName));
    // The stat lines that remain lose just their surplus property cells; the corner where both are
    // surplus was cleared by the loops above.
    for (int i = 0; i < s + es; ++i)
        for (int j = p + ep; j < p + m; ++j)
            removeCellValue(item, nameAt(stats, i, kExtraStatName), nameAt(properties, j, kExtraPropertyName));
}

// ---- palette commands

void TWidgetCreatorTable::boolSetting(const QString& key, bool value,
                                      void (TWidgetCreatorTable::*changed)(TTemplateLayoutItem*, bool))
{
    // A value equal to the stored one ends here, so a palette that merely repeats the state causes
    // no signal.
    if (!mCurrentItem || mCurrentItem->boolProperty(key) == value)
        return;
    mCurrentItem->setBoolProperty(key, value);
    // The signal arrives as a pointer to member and is called through it; emit itself expands to
    // nothing. The property is already stored, so receivers read the new value from the item.
    emit(this->*changed)(mCurrentItem, value);
}

void TWidgetCreatorTable::slotSetStatsAsRows(bool rows)
{
    boolSetting(kStatsAsRows, rows, &TWidgetCreatorTable::signalLayoutChanged);
}

void TWidgetCreatorTable::slotShowRowHeader(bool show)
{
    boolSetting(kShowRowHeader, show, &TWidgetCreatorTable::signalShowRowHeaderChanged);
}

void TWidgetCreatorTable::slotShowColumnHeader(bool show)
{
    boolSetting(kShowColumnHeader, show, &TWidgetCreatorTable::signalShowColumnHeaderChanged);
}

void TWidgetCreatorTable::slotSetStats(QStringList names)
{
    // With the flag set, the call is an echo of a list that this class is just handing to the
    // palette, and storing it would overwrite the full list with a part.
    if (!mCurrentItem || mReloading)
        return;
    mCurrentItem->setStringListProperty(kStatList, names);
    mReloading = true;
    // The palette's own checks follow; what it echoes meanwhile is this list in part.
    mTablePalette->slotSetSelectedStatNames(names);
    mReloading = false;
    // Emitted once the flag is cleared, since a receiver that asks for slotReloadTable would
    // otherwise be ignored.
    emit signalSelectedStatsChanged(names);
}

void TWidgetCreatorTable::slotSetProperties(QStringList names)
{
    if (!mCurrentItem || mReloading)
        return;
    mCurrentItem->setStringListProperty(kPropertyList, names);
    mReloading = true;
    mTablePalette->slotSetSelectedPropertyNames(names);
    mReloading = false;
    emit signalSelectedPropertiesChanged(names);
}

// A lower count leaves the cell values of the dropped lines in the item until dropStaleCells runs
// on deactivation. If the count is raised again before that, they are still stored.
void TWidgetCreatorTable::slotSetExtraStatCount(int count)
{
    if (!mCurrentItem)
        return;
    mCurrentItem->setIntProperty(kExtraStatCount, count);
    emit signalExtraStatCountChanged(mCurrentItem, count);
}

void TWidgetCreatorTable::slotSetExtraPropertyCount(int count)
{
    if (!mCurrentItem)
        return;
    mCurrentItem->setIntProperty(kExtraPropertyCount, count);
    emit signalExtraPropertyCountChanged(mCurrentItem, count);
}

void TWidgetCreatorTable::slotFontFamilyChanged(QString family)
{
    const QString old = fontFamily(mCurrentItem);
    if (!mCurrentItem)
        return;
    // Stored before the reload, because applyItemProperties is handed nothing but the item.
    mCurrentItem->setStringProperty(kFontName, family);
    if (family != old)
        slotReloadTable();
}

void TWidgetCreatorTable::slotFontSizeChanged(int size)
{
    if (!mCurrentItem)
        return;
    // A missing size counts as 10, the same default that setItemActive gives the palette. Choosing
    // 10 for such an item stores the property but causes no refill.
    const int old = mCurrentItem->intProperty(kFontSize, 10);
    mCurrentItem->setIntProperty(kFontSize, size);
    if (size != old)
        slotReloadTable();
}

void TWidgetCreatorTable::fontFlagChanged(const QString& key, bool on)
{
    if (!mCurrentItem)
        return;
    // Shared by bold and italic. A missing flag counts as false, so switching it off for the first
    // time stores false without a refill.
    const bool old = mCurrentItem->boolProperty(key, false);
    mCurrentItem->setBoolProperty(key, on);
    if (on != old)
        slotReloadTable();
}

void TWidgetCreatorTable::slotBoldChanged(bool bold)
{
    fontFlagChanged(kFontBold, bold);
}

void TWidgetCreatorTable::slotItalicChanged(bool italic)
{
    fontFlagChanged(kFontItalic, italic);
}

void TWidgetCreatorTable::slotTextColorChanged(QColor color)
{
    if (!mCurrentItem)
        return;
    const QColor old = textColor(mCurrentItem);
    mCurrentItem->setColorProperty(kFontColor, color);
    if (color != old)
        slotReloadTable();
}

// The flag also prevents re-entry: a reload requested during the refill is dropped, not queued,
// and lists echoed by the palette meanwhile are ignored.
void TWidgetCreatorTable::slotReloadTable()
{
    if (mReloading)
        return;
    mReloading = true;
    applyItemProperties(mCurrentItem);
    mReloading = false;
}

// ---- typed cells and header labels

void TWidgetCreatorTable::slotTableCellEditingStopped(QTableWidgetItem* cell)
{
    // A change in a table other than the current item's must be ignored, because its row and
    // column would be looked up in the wrong item's lists.
    if (!mCurrentItem || !cell || cell->tableWidget() != mCurrentItem->widget())
        return;
    const bool statsAsRows = mCurrentItem->boolProperty(kStatsAsRows, true);
    const QStringList stats = mCurrentItem->stringListProperty(kStatList);
    const QStringList properties = mCurrentItem->stringListProperty(kPropertyList);
    const int s = statsAsRows ? cell->row() : cell->column();
    const int p = statsAsRows ? cell->column() : cell->row();
    // A cell is typed text as soon as one of its two lines is an extra one. With two stats as
    // rows, row 2 is stored even under a chosen property, while row 1 under that property is
    // computed and is not.
    if (s >= stats.size() || p >= properties.size())
        setCellValue(mCurrentItem, nameAt(stats, s, kExtraStatName), nameAt(properties, p, kExtraPropertyName),
                     cell->text());
}

void TWidgetCreatorTable::slotHeaderValueChanged(Qt::Orientation orientation, int index, QString text)
{
    // sender() is null when the slot is called directly, so labels are accepted just through a
    // signal of the current item's own widget.
    if (!mCurrentItem || sender() != mCurrentItem->widget())
        return;
    const bool statsAsRows = mCurrentItem->boolProperty(kStatsAsRows, true);
    // With stats as rows the properties label the columns, so the horizontal header is the one
    // whose labels are taken.
    const Qt::Orientation propertyHeader = statsAsRows ? Qt::Horizontal : Qt::Vertical;
    if (orientation != propertyHeader || index < 0)
        return;
    const QStringList properties = mCurrentItem->stringListProperty(kPropertyList);
    // A chosen property keeps its name as identity and gets the label under a key of its own,
    // while an extra one is known by its number, counted from 1. With three chosen properties,
    // index 1 is the second chosen one and index 4 is written to ExtraPropertyName_2.
    if (index < properties.size())
        mCurrentItem->setStringProperty(kCustomPropertyName + properties.at(index), text);
    else
        mCurrentItem->setStringProperty(kExtraPropertyName.arg(index - properties.size() + 1), text);
}

// ---- adding and removing lines

void TWidgetCreatorTable::addExtraStat()
{
    if (!mCurrentItem)
        return;
    // At the limit nothing is stored and no signal is sent. Below it, filling the new line is left
    // to the receivers of the signal.
    const int count = extraCount(mCurrentItem, kExtraStatCount) + 1;
    if (count > kMaxExtraLines)
        return;
    mCurrentItem->setIntProperty(kExtraStatCount, count);
    emit signalExtraStatCountChanged(mCurrentItem, count);
}

void TWidgetCreatorTable::addExtraProperty()
{
    if (!mCurrentItem)
        return;
    const int count = extraCount(mCurrentItem, kExtraPropertyCount) + 1;
    if (count > kMaxExtraLines)
        return;
    mCurrentItem->setIntProperty(kExtraPropertyCount, count);
    emit signalExtraPropertyCountChanged(mCurrentItem, count);
}

// moveSection takes visual positions for both arguments, so the section shown last moves to the
// given place. A table without a current cell reports -1, and the order then stays as it is.
void TWidgetCreatorTable::moveLastSection(QHeaderView* header, int visual)
{
    if (visual < 0 || header->count() == 0)
        return;
    header->moveSection(header->count() - 1, visual);
}

void TWidgetCreatorTable::slotAddRowToSelectedTable()
{
    QTableWidget* table = currentTableWidget();
    if (!table)
        return;
    // Read before the line is added, since a refill set off by the signal can change the current
    // cell.
    const int row = table->currentRow();
    if (mCurrentItem->boolProperty(kStatsAsRows, true))
        addExtraStat();
    else
        addExtraProperty();
    // The table is asked for again because receivers of the signal run within the call above and
    // may have changed what is current.
    if (QTableWidget* refilled = currentTableWidget())
        moveLastSection(refilled->verticalHeader(), row);
}

void TWidgetCreatorTable::slotAddColumnToSelectedTable()
{
    QTableWidget* table = currentTableWidget();
    if (!table)
        return;
    const int column = table->currentColumn();
    if (mCurrentItem->boolProperty(kStatsAsRows, true))
        addExtraProperty();
    else
        addExtraStat();
    if (QTableWidget* refilled = currentTableWidget())
        moveLastSection(refilled->horizontalHeader(), column);
}

void TWidgetCreatorTable::slotRemoveRowFromSelectedTable()
{
    QTableWidget* table = currentTableWidget();
    if (!table || table->currentRow() < 0)
        return;
    if (mCurrentItem->boolProperty(kStatsAsRows, true))
        removeStatAt(table->currentRow());
    else
        removePropertyAt(table->currentRow());
}

void TWidgetCreatorTable::slotRemoveColumnFromSelectedTable()
{
    QTableWidget* table = currentTableWidget();
    if (!table || table->currentColumn() < 0)
        return;
    if (mCurrentItem->boolProperty(kStatsAsRows, true))
        removePropertyAt(table->currentColumn());
    else
        removeStatAt(table->currentColumn());
}

// index is a logical line, which does not change when header sections are moved: the chosen stats
// come first, then the extra ones. A chosen stat leaves the list, while removing an extra one
// moves the later ones down so that their numbers stay without gaps.
void TWidgetCreatorTable::removeStatAt(int index)
{
    TTemplateLayoutItem* item = mCurrentItem;
    if (!item || index < 0)
        return;
    QStringList stats = item->stringListProperty(kStatList);
    const QStringList properties = item->stringListProperty(kPropertyList);
    const int es = extraCount(item, kExtraStatCount);
    const int ep = extraCount(item, kExtraPropertyCount);
    if (index < stats.size())
    {
        const QString name = stats.takeAt(index);
        item->setStringListProperty(kStatList, stats);
        // Where the stat meets a chosen property the cell is computed, so only its cells on extra
        // property lines hold typed values to remove.
        for (int n = 1; n <= ep; ++n)
            removeCellValue(item, name, kExtraPropertyName.arg(n));
        emit signalSelectedStatsChanged(stats);
        return;
    }
    const int first = index - int(stats.size()) + 1;
    if (first > es)
        return;
    const int propertyLines = int(properties.size()) + ep;
    // Must run upwards, since each line is overwritten by the next one before that one is itself
    // replaced.
    for (int n = first; n < es; ++n)
    {
        item->setStringProperty(kExtraStatName.arg(n), item->stringProperty(kExtraStatName.arg(n + 1), QString()));
        for (int j = 0; j < propertyLines; ++j)
        {
            const QString property = nameAt(properties, j, kExtraPropertyName);
            setCellValue(item, kExtraStatName.arg(n), property, cellValue(item, kExtraStatName.arg(n + 1), property));
        }
    }
    // After the shift the last line is a duplicate of the one before it. If the last line is the
    // one being removed, the loop above did not run and this erases it directly.
    for (int j = 0; j < propertyLines; ++j)
        removeCellValue(item, kExtraStatName.arg(es), nameAt(properties, j, kExtraPropertyName));
    item->removeProperty(kExtraStatName.arg(es));
    item->setIntProperty(kExtraStatCount, es - 1);
    emit signalExtraStatCountChanged(item, es - 1);
}

// Mirrors removeStatAt with the two kinds of line exchanged.
void TWidgetCreatorTable::removePropertyAt(int index)
{
    TTemplateLayoutItem* item = mCurrentItem;
    if (!item || index < 0)
        return;
    const QStringList stats = item->stringListProperty(kStatList);
    QStringList properties = item->stringListProperty(kPropertyList);
    const int es = extraCount(item, kExtraStatCount);
    const int ep = extraCount(item, kExtraPropertyCount);
    if (index < properties.size())
    {
        const QString name = properties.takeAt(index);
        item->setStringListProperty(kPropertyList, properties);
        // Without this the user's label would return if the same property were chosen again.
        item->removeProperty(kCustomPropertyName + name);
        for (int n = 1; n <= es; ++n)
            removeCellValue(item, kExtraStatName.arg(n), name);
        emit signalSelectedPropertiesChanged(properties);
        return;
    }
    const int first = index - int(properties.size()) + 1;
    if (first > ep)
        return;
    const int statLines = int(stats.size()) + es;
    for (int n = first; n < ep; ++n)
    {
        item->setStringProperty(kExtraPropertyName.arg(n),
                                item->stringProperty(kExtraPropertyName.arg(n + 1), QString()));
        // Cells on an extra property line are typed for chosen and extra stats alike, so the shift
        // covers both.
        for (int i = 0; i < statLines; ++i)
        {
            const QString stat = nameAt(stats, i, kExtraStatName);
            setCellValue(item, stat, kExtraPropertyName.arg(n), cellValue(item, stat, kExtraPropertyName.arg(n + 1)));
        }
    }
    for (int i = 0; i < statLines; ++i)
        removeCellValue(item, nameAt(stats, i, kExtraStatName), kExtraPropertyName.arg(ep));
    // The label goes with the cells; otherwise the next line added under this number would inherit
    // it.
    item->removeProperty(kExtraPropertyName.arg(ep));
    item->setIntProperty(kExtraPropertyCount, ep - 1);
    emit signalExtraPropertyCountChanged(item, ep - 1);
}
