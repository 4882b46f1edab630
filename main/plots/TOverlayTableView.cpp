/*
 * Shows a TOverlayModel as a table and turns clicks, line style choices and dragged row headers
 * into changes of the row's head. The delegate draws the style and colour cells from the head's
 * settings and edits the line style with a combo box. Row order lives in the model: a header drag
 * is stored there by slotRowMoved, and followVisualOrder puts the headers back into the stored
 * order. View and delegate each hold a model pointer, and setModel and slotModelDestroyed change
 * both together.
 */
#include "plots/TOverlayTableView.h"

#include "kit/TColorDialog.h"
#include "kit/TUtility.h"
#include "plots/TOverlayModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

namespace
{
// Matches the styles 0 to 4 that TOverlayItemHead::setLineStyle accepts; the number of a style is
// also its index among the icons and in the combo box.
constexpr int kLineStyles = 5;

QColor highlightColour()
{
    return QColor::fromHsv(220, 64, 255, 255);
}

int lineStyleColumn()
{
    // 1004 - 1001 = 3, as kinds run in column order.
    return TOverlayItem::kLineStyle - TOverlayItem::kFirstKind;
}
} // namespace

TOverlayDelegate::TOverlayDelegate(TOverlayTableView* view) : QItemDelegate(view), mView(view) {}

TOverlayItem* TOverlayDelegate::overlayItem(const QModelIndex& index) const
{
    // An index of another model must not be looked up here. Callers take null as "not an overlay
    // cell".
    if (!mModel || index.model() != mModel)
        return nullptr;
    return dynamic_cast<TOverlayItem*>(mModel->itemFromIndex(index));
}

QWidget* TOverlayDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    TOverlayItem* item = overlayItem(index);
    if (!item || item->type() != TOverlayItem::kLineStyle)
        return QItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QPalette palette = combo->palette();
    palette.setColor(QPalette::Highlight, highlightColour());
    combo->setPalette(palette);
    combo->setIconSize(QSize(80, 22));
    // activated comes from a choice by the user, not from setCurrentIndex, so filling the combo
    // box in setEditorData does not change the row's style.
    connect(combo, &QComboBox::activated, this, &TOverlayDelegate::slotLineStyleActivated);
    return combo;
}

// The editor opens on the solid line whatever the row has: the choice takes effect when activated.
void TOverlayDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    TOverlayItem* item = overlayItem(index);
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (item && combo && item->type() == TOverlayItem::kLineStyle)
    {
        // The editor may be filled more than once while it is open, so old entries go first.
        combo->clear();
        // Each entry carries the item, because the slot is given just the chosen index and has to
        // find the row from it.
        const QVariant data = QVariant::fromValue(item);
        const QVector<QIcon>& icons = mView->lineStyleIcons();
        for (int style = 0; style < icons.size(); ++style)
        {
            // A line without a style would be an empty icon, so this entry gets text instead.
            if (style == 0)
                combo->addItem(tr("<none>"), data);
            else
                combo->addItem(icons[style], QString(), data);
        }
        combo->setCurrentIndex(1);
    }
    QItemDelegate::setEditorData(editor, index);
}

void TOverlayDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    TOverlayItem* item = overlayItem(index);
    // The style is set in slotLineStyleActivated; the default would write the combo box's text
    // into the cell.
    if (item && item->type() == TOverlayItem::kLineStyle)
        return;
    QItemDelegate::setModelData(editor, model, index);
}

void TOverlayDelegate::slotLineStyleActivated(int index)
{
    // One slot serves the combo boxes of all rows, so the sender tells which one was used.
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (!combo || !mModel)
        return;
    auto* item = combo->itemData(index).value<TOverlayItem*>();
    // The row may have gone while the editor was open: only an item still in the model is followed.
    bool live = false;
    // Compares addresses without following the pointer, which is what makes the test usable for an
    // item that has been deleted.
    for (int row = 0; row < mModel->rowCount() && !live; ++row)
        live = mModel->item(row, lineStyleColumn()) == item;
    TOverlayItemHead* head = live ? item->head() : nullptr;
    if (!head)
        return;
    // The index is the style itself, as the entries were added in style order. setLineStyle is
    // silent, so announceDataChanged has to follow for the table and the plot to redraw.
    head->setLineStyle(index);
    head->announceDataChanged();
    // Closes the editor without a commit, since the value is already stored.
    emit closeEditor(combo);
}

void TOverlayDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    TOverlayItem* item = overlayItem(index);
    TOverlayItemHead* head = item ? item->head() : nullptr;
    if (!head)
        return;
    const QRect cell = option.rect;
    const int middle = cell.center().y();
    painter->save();
    switch (item->type())
    {
    case TOverlayItem::kLineStyle:
        // Drawn in black whatever the row's colour, so that the style stays readable; the cast
        // relies on the 0 to 4 range kept by setLineStyle.
        painter->setPen(QPen(Qt::black, 1, Qt::PenStyle(head->lineStyle())));
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(cell.left() + 10, middle, cell.right() - 10, middle);
        break;
    case TOverlayItem::kLineColor:
        painter->setPen(QPen(head->lineColor(), 3, Qt::SolidLine));
        painter->drawLine(cell.left() + 10, middle, cell.right() - 10, middle);
        break;
    case TOverlayItem::kFillColor:
        painter->setPen(Qt::black);
        painter->setBrush(head->fillColor());
        // A box 10 pixels high, centred: in a cell 30 high it starts 10 below the top.
        painter->drawRect(cell.left() + 10, cell.top() + (cell.height() - 10) / 2, cell.width() - 20, 10);
        break;
    default:
    {
        // The selected state is removed from a copy of the option, so the default drawing leaves
        // out its highlight while option.state can still be tested for the frame below.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QItemDelegate::paint(painter, plain, index);
        break;
    }
    }
    painter->restore();

    // One frame around the whole selected row instead of each cell's highlight.
    if (!option.state.testFlag(QStyle::State_Selected))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromHsv(200, 229, 255, 255), 2));
    // Half a pixel inwards keeps the frame's lines off the very edge of the cell.
    const QRectF frame = QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->drawLine(frame.topLeft(), frame.topRight());
    painter->drawLine(frame.bottomLeft(), frame.bottomRight());
    const QHeaderView* header = mView->horizontalHeader();
    // Top and bottom lines are drawn in each cell, but the sides just in the first and last
    // visible position, so the pieces join into one frame.
    const int visual = header->visualIndex(index.column());
    if (visual == 0)
        painter->drawLine(frame.topLeft(), frame.bottomLeft());
    if (visual == header->count() - 1)
        painter->drawLine(frame.topRight(), frame.bottomRight());
    painter->restore();
}

TOverlayTableView::TOverlayTableView(QWidget* parent) : QTableView(parent)
{
    for (int style = 0; style < kLineStyles; ++style)
    {
        QPixmap pixmap(80, 20);
        // A new pixmap has undefined content, so it is made transparent before drawing.
        pixmap.fill(QColor(0, 0, 0, 0));
        QPainter painter(&pixmap);
        painter.setPen(QPen(Qt::black, 1, Qt::PenStyle(style)));
        painter.drawLine(2, 10, 78, 10);
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        mLineStyleIcons.append(QIcon(pixmap));
    }
    QAbstractItemDelegate* old = itemDelegate();
    mDelegate = new TOverlayDelegate(this);
    setItemDelegate(mDelegate);
    // setItemDelegate does not delete the delegate it replaces, so this is done here, after the
    // new one is in place.
    delete old;

    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMinimumHeight(200);

    for (QHeaderView* header : {horizontalHeader(), verticalHeader()})
    {
        QFont font = header->font();
        font.setBold(true);
        header->setFont(font);
    }
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    // Dragging a row header is how the user changes the order; the columns stay fixed.
    verticalHeader()->setSectionsMovable(true);
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, &TOverlayTableView::slotRowMoved);

    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, highlightColour());
    setPalette(colours);
    connect(this, &QAbstractItemView::clicked, this, &TOverlayTableView::slotItemClicked);
}

TOverlayModel* TOverlayTableView::overlayModel() const
{
    return mModel;
}

void TOverlayTableView::setOverlayModel(TOverlayModel* model)
{
    setModel(model);
}

TOverlayItemHead* TOverlayTableView::currentHead() const
{
    // The guard belongs to the head and is deleted with it, so the head pointer counts just as
    // long as the guard is set.
    return mCurrentHeadGuard ? mCurrentHead : nullptr;
}

void TOverlayTableView::forgetCurrentHead()
{
    mCurrentHead = nullptr;
    mCurrentHeadGuard = nullptr;
}

void TOverlayTableView::rememberCurrentHead(TOverlayItemHead* head)
{
    mCurrentHead = head;
    mCurrentHeadGuard = head ? head->guard() : nullptr;
}

void TOverlayTableView::setModel(QAbstractItemModel* model)
{
    // Both pointers have to agree, as the base class may hold a model that mModel does not.
    if (model == mModel && model == QTableView::model())
        return;
    // Forgotten before the selection is cleared: currentChanged then finds no head before and
    // after, and sends no signalHeadItemChanged.
    forgetCurrentHead();
    if (selectionModel())
        selectionModel()->clear();
    if (mModel)
    {
        // Cuts both directions, so that signals of the old model no longer reach this view.
        disconnect(mModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mModel, nullptr);
    }
    // View and delegate have no model while the base class switches, so currentChanged and
    // overlayItem return early instead of mixing items of two models.
    mDelegate->setOverlayModel(nullptr);
    mModel = nullptr;
    if (!model)
    {
        QTableView::setModel(nullptr);
        return;
    }
    auto* overlays = qobject_cast<TOverlayModel*>(model);
    // Another kind of model is a programming error and ends the program; null was dealt with
    // above.
    if (!overlays)
        qFatal("TOverlayTableView::setModel - illegal model");
    QTableView::setModel(overlays);
    mModel = overlays;
    connect(overlays, &QObject::destroyed, this, &TOverlayTableView::slotModelDestroyed);
    connect(overlays, &QAbstractItemModel::dataChanged, this, &TOverlayTableView::slotDataChangedHandler);
    mDelegate->setOverlayModel(overlays);
    forgetCurrentHead();
    if (selectionModel())
        selectionModel()->clear();
    followVisualOrder();
}

// The row headers stand in the model's order; moving them here is not a user's move.
void TOverlayTableView::followVisualOrder()
{
    if (!mModel)
        return;
    QHeaderView* header = verticalHeader();
    const QVector<int> order = mModel->visualOrder();
    // The counts can differ while rows are being added or removed. Moving sections then would use
    // numbers the header does not have.
    if (order.size() != header->count())
        return;
    {
        // Without the blocker each moveSection would reach slotRowMoved, which would store a
        // half-finished order and report it as the user's change.
        const QSignalBlocker blocker(header);
        header->reset();
        // Starts from plain row order and fills positions from the top, leaving those already
        // placed alone. For {2, 0, 1} the first step moves row 2 from position 2 to 0, and the
        // other two already fit.
        for (int i = 0; i < order.size(); ++i)
        {
            const int from = header->visualIndex(order[i]);
            if (from >= 0 && from != i)
                header->moveSection(from, i);
        }
    }
    viewport()->update();
    emit mModel->signalOverlaysChanged();
}

void TOverlayTableView::slotDataChangedHandler(const QModelIndex& /*topLeft*/,
                                               const QModelIndex& /*bottomRight*/)
{
    followVisualOrder();
    // New text, such as a sample ID, may need more room.
    resizeColumnsToContents();
    resizeRowsToContents();
}

void TOverlayTableView::slotModelDestroyed(QObject* object)
{
    // destroyed arrives when the object is no longer a complete TOverlayModel, so it is compared
    // and disconnected here but none of the model's own methods is called.
    if (object != mModel)
        return;
    forgetCurrentHead();
    mDelegate->setOverlayModel(nullptr);
    disconnect(mModel, nullptr, this, nullptr);
    disconnect(this, nullptr, mModel, nullptr);
    // Reset before the base class drops the model, so that currentChanged returns early if that
    // triggers it.
    mModel = nullptr;
    QTableView::setModel(nullptr);
}

void TOverlayTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!mModel)
        return;
    auto* item = dynamic_cast<TOverlayItem*>(mModel->itemFromIndex(current));
    TOverlayItemHead* head = item ? item->head() : nullptr;
    // Moving between cells of one row keeps the head and sends no signal. The head is null when no
    // cell is current.
    if (head != currentHead())
    {
        rememberCurrentHead(head);
        emit signalHeadItemChanged(head);
    }
    // Asks for a redraw on every change of the current cell, even within a row.
    emit mModel->signalOverlaysChanged();
}

void TOverlayTableView::slotItemClicked(const QModelIndex& index)
{
    if (!mModel)
        return;
    auto* item = dynamic_cast<TOverlayItem*>(mModel->itemFromIndex(index));
    TOverlayItemHead* head = item ? item->head() : nullptr;
    if (!head)
        return;
    switch (item->type())
    {
    case TOverlayItem::kShow:
        // Changes the head's flag, which is silent; the signals after the switch ask for the
        // redraw.
        head->setShow(!head->show());
        break;
    case TOverlayItem::kLineStyle:
        // The cell is made current before its editor opens, so one click is enough to reach the
        // style list.
        setCurrentIndex(index);
        edit(index);
        break;
    case TOverlayItem::kLineColor:
        head->setLineColor(TColorDialog::getColor(head->lineColor(), this, tr("Select Line Color"),
                                                  QColorDialog::ShowAlphaChannel));
        break;
    case TOverlayItem::kFill:
        head->setFill(!head->fill());
        break;
    case TOverlayItem::kFillColor:
        head->setFillColor(TColorDialog::getColor(head->fillColor(), this, tr("Select Fill Color"),
                                                  QColorDialog::ShowAlphaChannel));
        break;
    default:
        break;
    }
    // Sent for a click on any cell that has a head, including Well and Sample ID, where no setting
    // changes.
    emit mModel->signalOverlaysUpdatedByUser();
    emit mModel->signalOverlaysChanged();
}

// Every row keeps its place, also one hidden or not shown at the moment: it is drawn again where it stood
// once it is shown, and the table goes on following the stored order.
void TOverlayTableView::slotRowMoved()
{
    if (!mModel)
        return;
    const QHeaderView* header = verticalHeader();
    QVector<int> order;
    order.reserve(header->count());
    // Reads the rows from top to bottom: with row 2 dragged above rows 0 and 1 the result is {2,
    // 0, 1}.
    for (int visual = 0; visual < header->count(); ++visual)
    {
        const int row = header->logicalIndex(visual);
        if (row >= 0)
            order.append(row);
    }
    mModel->setVisualOrder(order);
    emit mModel->signalOverlaysUpdatedByUser();
    emit mModel->signalOverlaysChanged();
}

QSize TOverlayTableView::sizeHint() const
{
    return tableContentsSize(this);
}

void TOverlayTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Setting a model or adding a row does not fit the sizes, so this is done on showing.
    resizeColumnsToContents();
    resizeRowsToContents();
}
