/*
 * Shows the slots of one region manager as a table whose row number is the slot number. Rows and
 * columns are set up when Qt polishes the widget, and reset() then copies the regions' texts into
 * the cells. The manager is held through a guarded pointer and not owned; when it is destroyed,
 * the table blanks itself. Column widths feed the size hint, so a resized column also asks the
 * layout for new room.
 */
#include "plots/TRegionListWidget.h"

#include "kit/THeaderView.h"
#include "plots/TListNameCheck.h"
#include "plots/TRegionItemDelegate.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QEvent>
#include <QFontMetrics>

TRegionListWidget::TRegionListWidget(QWidget* parent)
    : QTableWidget(parent)
{
    // The delegate and both headers have this widget as parent and go with it.
    setItemDelegate(new TRegionItemDelegate(this));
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
    // Connected after setHorizontalHeader, because horizontalHeader() must already return the new
    // header here.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TRegionListWidget::columnResized);
}

void TRegionListWidget::setRegionManager(TRegionManager* manager)
{
    // Drops the former manager's connections, so that its later destruction cannot clear a table
    // that shows another one.
    if (mRegionManager)
        disconnect(mRegionManager, nullptr, this, nullptr);
    mRegionManager = manager;
    // A new manager does not fill the cells by itself; the texts change at the next reset() or
    // refill().
    if (manager)
        connect(manager, &QObject::destroyed, this, &TRegionListWidget::slotRegionManagerDestroyed);
    else
        reset();
}

void TRegionListWidget::slotRegionManagerDestroyed()
{
    // Qt clears a QPointer before it emits destroyed, so the disconnect is skipped and reset()
    // runs with no manager, which empties the texts.
    setRegionManager(nullptr);
}

bool TRegionListWidget::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        setUp();
    return QTableWidget::event(event);
}

void TRegionListWidget::setUp()
{
    TListNameCheck::setUpTable(this, TRegionManager::kSlotCount,
                               {tr(" Name "), tr(" Type "), tr(" X-Par "), tr(" Y-Par "), tr(" Color ")});
    resizeColumnsToContents();
    setMinimumSize(200, 200);
}

void TRegionListWidget::reset()
{
    for (int row = 0; row < rowCount(); ++row)
    {
        // An empty slot and a missing manager both give null, and the row's cells then get an
        // empty text.
        const TRegion* region = mRegionManager ? mRegionManager->regionAt(row) : nullptr;
        for (int column = 0; column < columnCount(); ++column)
        {
            QTableWidgetItem* cell = item(row, column);
            // Cells are created at first use and reused afterwards, so repeated resets allocate
            // nothing new.
            if (!cell)
            {
                cell = new QTableWidgetItem(QString());
                setItem(row, column, cell);
            }
            QString text;
            if (region)
            {
                switch (column)
                {
                case 0:
                    text = region->name();
                    break;
                case 1:
                    text = region->kindName();
                    break;
                case 2:
                    text = region->xParameter();
                    break;
                case 3:
                    text = region->yParameter();
                    break;
                // Column 4, the colour, has no text of its own.
                default:
                    break;
                }
            }
            cell->setText(text);
        }
    }
    QTableWidget::reset();
}

void TRegionListWidget::columnResized(int column, int oldWidth, int newWidth)
{
    QTableWidget::columnResized(column, oldWidth, newWidth);
    // The width is part of sizeHint(), so the layout has to ask for it again.
    updateGeometry();
}

QSize TRegionListWidget::sizeHint() const
{
    // Sized to show the whole table without scrolling. With three rows of 20 and a header hint of
    // 24 the height is 60 + 24 + 4 = 88; five columns of 40 beside a vertical header of 30 give 30
    // + 4 + 200 = 234.
    int height = 0;
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    height += horizontalHeader()->sizeHint().height() + 4;
    int width = verticalHeader()->sizeHint().width() + columnCount() - 1;
    for (int column = 0; column < columnCount(); ++column)
        width += columnWidth(column);
    return {width, height};
}

QSize TRegionListWidget::minimumSizeHint() const
{
    return minimumSize();
}
