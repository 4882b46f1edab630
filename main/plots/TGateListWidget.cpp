/*
 * Shows one gate per row with its name, definition, colour-gate box and colour. The cells are
 * copies: reset() fills them from the gates, and edits go back through the delegate or, for the
 * box, through slotCellClicked(). The first polish event sets up the titles and boxes before the
 * table is shown. The manager is not owned; when it is destroyed the table lets go of it and
 * empties its text.
 */
#include "plots/TGateListWidget.h"

#include "kit/TAccessRights.h"
#include "kit/THeaderView.h"
#include "plots/TGateItemDelegate.h"
#include "plots/TListNameCheck.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"

#include <QEvent>
#include <QFontMetrics>

TGateListWidget::TGateListWidget(QWidget* parent)
    : QTableWidget(parent)
{
    // The parent matters twice: the delegate finds the gate manager through it, and the view does
    // not take ownership of a delegate by itself.
    setItemDelegate(new TGateItemDelegate(this));
    QFont plain = font();
    plain.setBold(false);
    setFont(plain);
    QFont bold = plain;
    bold.setBold(true);
    auto* horizontal = new THeaderView(Qt::Horizontal, this);
    horizontal->setFont(bold);
    setHorizontalHeader(horizontal);
    auto* vertical = new THeaderView(Qt::Vertical, this);
    vertical->setFont(bold);
    setVerticalHeader(vertical);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // Connected only after the new header is in place; earlier, horizontalHeader() would still
    // return the one being replaced.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TGateListWidget::columnResized);
    connect(this, &QTableWidget::cellClicked, this, &TGateListWidget::slotCellClicked);
}

TGate* TGateListWidget::gateAt(int row) const
{
    if (!mGateManager || row < 0 || row >= TGateManager::kGateCount)
        return nullptr;
    return mGateManager->gate(row);
}

void TGateListWidget::setGateManager(TGateManager* manager)
{
    // Without this, the later destruction of a manager no longer shown would clear the present
    // one.
    if (mGateManager)
        disconnect(mGateManager, nullptr, this, nullptr);
    mGateManager = manager;
    // A new manager does not refill the cells here; the caller has to call reset(), as
    // TGateListDialog does. Null blanks them at once.
    if (manager)
        connect(manager, &QObject::destroyed, this, &TGateListWidget::slotGateManagerDestroyed);
    else
        reset();
}

bool TGateListWidget::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        setUp();
    return QTableWidget::event(event);
}

void TGateListWidget::setUp()
{
    TListNameCheck::setUpTable(this, TGateManager::kGateCount,
                               {tr(" Name "), tr(" Definition "), tr(" ColorGate "), tr(" Color ")});
    for (int row = 0; row < rowCount(); ++row)
    {
        QTableWidgetItem* box = item(row, 2);
        if (!box)
        {
            box = new QTableWidgetItem;
            setItem(row, 2, box);
        }
        box->setFlags(box->flags() | Qt::ItemIsUserCheckable);
        // Only the cell changes: cellClicked comes from the mouse, so no gate loses its flag
        // through this.
        box->setCheckState(Qt::Unchecked);
    }
    // The boxes show the gates' flags again after the set-up cleared them.
    reset();
    resizeColumnsToContents();
    setMinimumSize(200, 200);
}

void TGateListWidget::reset()
{
    for (int row = 0; row < rowCount(); ++row)
    {
        const TGate* gate = gateAt(row);
        for (int column = 0; column < columnCount(); ++column)
        {
            QTableWidgetItem* cell = item(row, column);
            if (!cell)
            {
                // The checkable flag alone shows no box. One appears once a check state has been
                // set, which happens in column 2 only.
                cell = new QTableWidgetItem(QString());
                cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
                setItem(row, column, cell);
            }
            if (!gate)
            {
                cell->setText(QString());
                continue;
            }
            switch (column)
            {
            case 0:
                cell->setText(gate->name());
                break;
            case 1:
                cell->setText(gate->definition());
                break;
            case 2:
                cell->setCheckState(gate->isColorGate() ? Qt::Checked : Qt::Unchecked);
                break;
            // The colour column carries no text; the delegate paints it straight from the gate.
            default:
                cell->setText(QString());
                break;
            }
        }
    }
    // The base class also closes open editors and drops the selection and the current cell, so a
    // row must be picked again before the next deletion.
    QTableWidget::reset();
}

void TGateListWidget::slotCellClicked(int row, int column)
{
    if (column != 2)
        return;
    // The delegate has already toggled the box when the click is reported, so its state is the
    // wanted one. A click beside the box leaves the state alone and writes the same value again.
    QTableWidgetItem* box = item(row, column);
    TGate* gate = gateAt(row);
    if (!box || !gate)
        return;
    // A user who may not change gates may not make one a colour gate either.
    if (TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Gate_Modification")))
    {
        box->setCheckState(gate->isColorGate() ? Qt::Checked : Qt::Unchecked);
        return;
    }
    gate->setColorGate(box->checkState() == Qt::Checked);
}

void TGateListWidget::slotGateManagerDestroyed()
{
    // QPointer has already become null when destroyed is emitted, so no call goes to the dying
    // manager; what remains is to blank the cells.
    setGateManager(nullptr);
}

void TGateListWidget::columnResized(int column, int oldWidth, int newWidth)
{
    QTableWidget::columnResized(column, oldWidth, newWidth);
    // The column widths are part of sizeHint(), so the layout has to ask for it again.
    updateGeometry();
}

// The size at which all rows and columns fit. Ten rows of 20 and a header of 24 give 200 + 24 + 4
// = 228 in height; five columns of 60 and a row header of 30 give 300 + 5 + 30 = 335 in width. The
// dialog's adjustSize() builds on this.
QSize TGateListWidget::sizeHint() const
{
    int height = 0;
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    height += horizontalHeader()->sizeHint().height() + 4;
    int width = 0;
    for (int column = 0; column < columnCount(); ++column)
        width += columnWidth(column);
    width += columnCount() + verticalHeader()->sizeHint().width();
    return {width, height};
}

QSize TGateListWidget::minimumSizeHint() const
{
    // Follows the explicit minimum, which setUp() sets to 200 by 200.
    return minimumSize();
}
