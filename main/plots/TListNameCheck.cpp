/*
 * Decides which name a list cell may store and gives both lists their common table form. A typed
 * name is first compared with the old one, then looked for among all gates and regions, and a
 * clash is reported to the user before the old name is handed back. Nothing is stored here: the
 * caller writes whatever name it gets.
 */
#include "plots/TListNameCheck.h"

#include "kit/TMessageBox.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

bool TListNameCheck::isTaken(const QString& name, const TGateManager* gates, const TRegionManager* regions,
                             const QObject* self)
{
    // An empty name never counts as taken; accepted() turns it away on its own.
    if (name.isEmpty())
        return false;
    if (gates)
    {
        for (int i = 0; i < TGateManager::kGateCount; ++i)
        {
            const TGate* gate = gates->gate(i);
            // The comparison is exact and case-sensitive: P1 and p1 are two names. Empty gate
            // slots are skipped, and so is self, which would otherwise clash with its own name.
            if (gate && gate != self && gate->name() == name)
                return true;
        }
    }
    if (regions)
    {
        for (int i = 0; i < regions->count(); ++i)
        {
            const TRegion* region = regions->regionAt(i);
            if (region && region != self && region->name() == name)
                return true;
        }
    }
    return false;
}

// Definitions and stats find gates and regions by name: an empty or shared name would make them resolve
// to nothing or to the wrong object.
QString TListNameCheck::accepted(const QString& typed, const QString& old, const TGateManager* gates,
                                 const TRegionManager* regions, const QObject* self, QWidget* parent,
                                 const QString& title)
{
    // An unchanged name returns before the search, so leaving a cell without an edit never raises
    // the box.
    if (typed.isEmpty() || typed == old)
        return old;
    if (isTaken(typed, gates, regions, self))
    {
        TMessageBox::critical(parent, title,
                              QCoreApplication::translate("TGateManager",
                                                          "The name\n\n%1\n\n is already used by another gate or "
                                                          "region.\nPlease choose a different name.")
                                  .arg(typed));
        return old;
    }
    return typed;
}

void TListNameCheck::setUpTable(QTableWidget* table, int rows, const QStringList& labels)
{
    // Rows and columns must exist before their sections are sized and given a resize mode below.
    table->setRowCount(rows);
    table->setColumnCount(int(labels.size()));
    QHeaderView* vertical = table->verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(18);
    // A digit 9 pixels high gives rows of 13. The default of 18 set above is left for rows added
    // later.
    const int height = QFontMetrics(vertical->font()).boundingRect(QStringLiteral("0")).height() + 4;
    for (int row = 0; row < rows; ++row)
        vertical->resizeSection(row, height);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setHorizontalHeaderLabels(labels);
    // Addresses the last column by its index, so labels must hold at least one entry.
    table->horizontalHeader()->setSectionResizeMode(int(labels.size()) - 1, QHeaderView::Fixed);
}
