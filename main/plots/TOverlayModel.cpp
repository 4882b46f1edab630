/*
 * Keeps the overlay rows as standard items: column 0 of a row carries the well and the drawing
 * settings, and the other cells point to it as their head. Rows come from a drop, from XML or from
 * another model, and enter through appendOverlayRow. The model's own row signals keep mVisualOrder
 * in step with the rows, so they have to be connected before the first row is added. A change to
 * an item that has a head becomes signalOverlaysChanged, while signalOverlaysUpdatedByUser marks
 * drops and removals. mBaseHead points into the base row and is cleared just before that row goes.
 */
#include "plots/TOverlayModel.h"

#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TRunItem.h"

#include <QApplication>
#include <QSet>

#include <algorithm>

namespace
{
const QString kBaseText = QStringLiteral("<current>");
const QString kNoSampleId = QStringLiteral("N/A");
const QString kOverlayItemBase = QStringLiteral("overlayItemBase");
const QString kOverlayItem = QStringLiteral("overlayItem");
const QString kVisualItem = QStringLiteral("visualItem");
// Serves as both the name and the value of the attribute that marks the base element.
const QString kBaseItem = QStringLiteral("baseItem");

const int kRegistered = qRegisterMetaType<TOverlayItem*>("TOverlayItem *");

QStringList headerLabels()
{
    return {QStringLiteral(" Well "),       QStringLiteral(" Sample ID "),  QStringLiteral(" Show "),
            QStringLiteral(" Line Style "), QStringLiteral(" Line Color "), QStringLiteral(" Fill "),
            QStringLiteral(" Fill Color ")};
}

QVector<QColor> defaultPalette()
{
    // Six full hues at about half opacity (alpha 128 of 255), so that overlapping fills still show
    // through each other.
    QVector<QColor> colours;
    for (int hue : {0, 40, 120, 180, 240, 300})
        colours.append(QColor::fromHsv(hue, 255, 255, 128));
    return colours;
}

QString colourText(const QColor& colour)
{
    // Hex of 0xAARRGGBB without padding: opaque black gives "ff000000", and an alpha below 16
    // gives fewer than eight digits. colourFrom reads the text as a number, so the missing zeros
    // do no harm.
    return QString::number(colour.rgba(), 16);
}

QColor colourFrom(const QString& text)
{
    // Text that is not plain hex, such as a name or "#ff0000", gives 0, which is fully transparent
    // black. fromRgba is needed to keep the alpha byte.
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return QColor::fromRgba(ok ? value : 0u);
}

bool flagFrom(const QString& text)
{
    // A prefix test without regard to case: "TRUE" and "true1" count as set, while "1" or "yes" do
    // not.
    return text.startsWith(QLatin1String("true"), Qt::CaseInsensitive);
}

// Each number once, only rows that exist, then the rows it missed in row order.
QVector<int> completeOrder(const QVector<int>& order, int rows)
{
    // With 4 rows, the order {2, 2, 5, 0} drops the second 2 and the 5, then gains the missing 1
    // and 3: {2, 0, 1, 3}.
    QVector<int> result;
    QVector<bool> seen(rows, false);
    for (int row : order)
    {
        // The range tests come first because seen[row] may only be read for a row that exists.
        if (row < 0 || row >= rows || seen[row])
            continue;
        seen[row] = true;
        result.append(row);
    }
    for (int row = 0; row < rows; ++row)
        if (!seen[row])
            result.append(row);
    return result;
}

// The attributes of a head element, each as it comes; the well location was applied before.
void applyHeadAttributes(TOverlayItemHead* head, const QDomElement& element)
{
    // Walks the attributes present, so a setting the element does not name keeps the value the
    // head already has. A line style that is no number reads as 0, and setLineStyle turns one
    // outside its range into 0 too.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const QString name = attribute.name();
        const QString value = attribute.value();
        if (name == QLatin1String("show"))
            head->setShow(flagFrom(value));
        else if (name == QLatin1String("lineStyle"))
            head->setLineStyle(value.toInt());
        else if (name == QLatin1String("lineColor"))
            head->setLineColor(colourFrom(value));
        else if (name == QLatin1String("fill"))
            head->setFill(flagFrom(value));
        else if (name == QLatin1String("fillColor"))
            head->setFillColor(colourFrom(value));
    }
}
} // namespace

TOverlayGuardObject::TOverlayGuardObject(TOverlayItem* item) : mItem(item) {}

TOverlayGuardObject::~TOverlayGuardObject()
{
    // Covers a guard deleted before its item: the item must not keep a pointer that it would
    // delete again in its own destructor.
    if (mItem)
        mItem->mGuard = nullptr;
}

// The flags set here replace the defaults of QStandardItem. Well and Sample ID cells are centred
// and read-only; the Show and Fill cells can also be checked by the user.
TOverlayItem::TOverlayItem(int kind) : mKind(kind), mGuard(new TOverlayGuardObject(this))
{
    QFont font = QApplication::font();
    font.setBold(false);
    setFont(font);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (kind != kWell && kind != kSampleId)
        flags |= Qt::ItemIsEditable;
    if (kind == kShow || kind == kFill)
        flags |= Qt::ItemIsUserCheckable;
    setFlags(flags);
    if (kind == kWell || kind == kSampleId)
        setTextAlignment(Qt::AlignCenter);
}

TOverlayItem::~TOverlayItem()
{
    mHead = nullptr;
    if (mGuard)
    {
        // Cut the link back first, otherwise the guard's destructor would write into the item that
        // is being destroyed.
        mGuard->mItem = nullptr;
        delete mGuard;
    }
}

// Copies what the cell shows, not its head: a head pointer taken over from the source would tie
// the copy to a row of another model.
void TOverlayItem::copyItemPartTo(TOverlayItem& other) const
{
    other.setFont(font());
    other.setFlags(flags());
    other.setText(text());
    other.setCheckable(isCheckable());
    other.setCheckState(checkState());
    other.setEnabled(isEnabled());
    other.setTextAlignment(textAlignment());
}

QStandardItem* TOverlayItem::clone() const
{
    auto* copy = new TOverlayItem(mKind);
    copyItemPartTo(*copy);
    return copy;
}

TOverlayItemHead::TOverlayItemHead() : TOverlayItem(kWell)
{
    // Being its own head lets code go from whichever cell of the row was hit to the settings
    // without treating column 0 as a special case.
    setHead(this);
    setText(mWellLocation.name());
}

QStandardItem* TOverlayItemHead::clone() const
{
    // The settings are assigned directly to the members; the well's name needs no setText here
    // because copyItemPartTo has already copied the text.
    auto* copy = new TOverlayItemHead;
    copyItemPartTo(*copy);
    copy->mWellLocation = mWellLocation;
    copy->mShow = mShow;
    copy->mLineStyle = mLineStyle;
    copy->mLineColor = mLineColor;
    copy->mFill = mFill;
    copy->mFillColor = mFillColor;
    return copy;
}

void TOverlayItemHead::setWellLocation(const TWellLocation& location)
{
    // The location is stored before the text, since setText can make the model emit itemChanged
    // and a listener should then find the new well.
    mWellLocation = location;
    setText(location.name());
}

// A style the pen does not know reads as none.
void TOverlayItemHead::setLineStyle(int style)
{
    // Accepts 0 to 4, so 5 or -1 becomes 0. Like setShow and setFill this tells nobody; a caller
    // that wants a redraw follows it with announceDataChanged.
    mLineStyle = style >= 0 && style <= 4 ? style : 0;
}

void TOverlayItemHead::setLineColor(const QColor& color)
{
    mLineColor = color;
    // Reaches slotItemChanged through the model's itemChanged signal. While the head is not yet in
    // a model this has no effect, so a row can be prepared quietly.
    emitDataChanged();
}

void TOverlayItemHead::setFillColor(const QColor& color)
{
    mFillColor = color;
    emitDataChanged();
}

TOverlayModel::TOverlayModel(QObject* parent) : QStandardItemModel(parent)
{
    // setUp has to come first: its rowsInserted connection is what enters the base row into
    // mVisualOrder.
    setUp();
    resetOverlays();
}

// Gets its own connections from setUp and clones of the other's items, so the two models share no
// item and can change independently.
TOverlayModel::TOverlayModel(const TOverlayModel& other) : QStandardItemModel(nullptr), TXML()
{
    setUp();
    copyOverlaysFrom(&other);
}

TOverlayModel::~TOverlayModel() = default;

// The visual order follows every insertion and removal of rows, whoever makes it, so that it always holds
// each row once.
void TOverlayModel::setUp()
{
    (void)kRegistered;
    setColumnCount(TOverlayItem::kColumnCount);
    setHorizontalHeaderLabels(headerLabels());
    mPalette = defaultPalette();
    connect(this, &QStandardItemModel::itemChanged, this, &TOverlayModel::slotItemChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &TOverlayModel::slotRowsInserted);
    // Needs the "about to" signal because the base check asks the head for its row, and by the
    // time rowsRemoved comes the head is gone.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TOverlayModel::slotRowsAboutToBeRemoved);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TOverlayModel::slotRowsRemoved);
}

void TOverlayModel::resetOverlays()
{
    // Clearing comes before createOverlayRow, which picks the fill colour by the row count: at 0
    // rows the base row gets the first palette colour.
    removeRows(0, rowCount());
    mVisualOrder.clear();
    const QList<QStandardItem*> row = createOverlayRow(nullptr);
    appendOverlayRow(row);
    mBaseHead = static_cast<TOverlayItemHead*>(row.at(0));
    // The base row starts with a solid line, where createOverlayRow gives an added row none.
    mBaseHead->setLineStyle(1);
    mBaseHead->setShow(true);
    mBaseHead->setFill(true);
    row.at(1)->setText(kBaseText);
    row.at(2)->setCheckState(Qt::Checked);
    // The base row's Show cell is checked and then disabled.
    row.at(2)->setEnabled(false);
    row.at(5)->setCheckState(Qt::Checked);
    markBaseRow();
}

void TOverlayModel::markBaseRow()
{
    // setVerticalHeaderItem would add a row if the model had none, hence the test. The label goes
    // away with its row, so it is set again after each rebuild.
    if (rowCount() > 0)
        setVerticalHeaderItem(0, new QStandardItem(QStringLiteral("base")));
}

QList<QStandardItem*> TOverlayModel::createOverlayRow(TGroupItem* item)
{
    auto* head = new TOverlayItemHead;
    head->setWellLocation(item ? item->wellLocation() : TWellLocation());
    head->setShow(true);
    head->setLineStyle(0);
    head->setLineColor(Qt::black);
    head->setFill(true);
    // The colour depends on the rows already present, so append one row before creating the next,
    // or both get the same colour. With six colours, the row created at a count of 7 gets index 1.
    if (!mPalette.isEmpty())
        head->setFillColor(mPalette.at(rowCount() % mPalette.size()));

    QList<QStandardItem*> row{head};
    // Kinds 1002 to 1007 fill columns 1 to 6, which keeps a cell's column equal to its kind minus
    // kFirstKind.
    for (int kind = TOverlayItem::kSampleId; kind < TOverlayItem::kFirstKind + TOverlayItem::kColumnCount;
         ++kind)
    {
        auto* cell = new TOverlayItem(kind);
        cell->setHead(head);
        row.append(cell);
    }
    TRunItem* run = item ? item->runItem() : nullptr;
    // An item without a run shows the placeholder until updateSampleIds finds a run for its well.
    row.at(1)->setText(run ? run->sampleId() : kNoSampleId);
    // The check boxes have to agree with the show and fill flags set on the head above.
    row.at(2)->setCheckState(Qt::Checked);
    row.at(5)->setCheckState(Qt::Checked);
    return row;
}

void TOverlayModel::appendOverlayRow(const QList<QStandardItem*>& items)
{
    // The model takes ownership of the items, and slotRowsInserted puts the row at the end of the
    // visual order.
    appendRow(items);
}

void TOverlayModel::removeOverlay(QStandardItem* item)
{
    auto* overlay = dynamic_cast<TOverlayItem*>(item);
    // A null item fails the cast and stops here before item->model() is called. The test on the
    // model matters because row() would otherwise be a row number of some other model. Comparing
    // the head as well protects each cell of the base row.
    if (!overlay || item->model() != this || overlay == mBaseHead || overlay->head() == mBaseHead)
        return;
    removeRow(item->row());
    emit signalOverlaysChanged();
    emit signalOverlaysUpdatedByUser();
}

int TOverlayModel::findOverlayRow(const TWellLocation& location) const
{
    for (int row = rowCount() - 1; row >= 0; --row)
    {
        // The base row takes part in the search, as the last one looked at.
        const TOverlayItemHead* head = headAt(row);
        if (head && head->wellLocation() == location)
            return row;
    }
    return -1;
}

TOverlayItemHead* TOverlayModel::headAt(int row) const
{
    // Gives null for a row outside the table as well as for an item that is no head.
    return dynamic_cast<TOverlayItemHead*>(item(row, 0));
}

void TOverlayModel::updateSampleIds(TGroup* group)
{
    if (!group)
        return;
    for (int row = 0; row < rowCount(); ++row)
    {
        const TOverlayItemHead* head = headAt(row);
        // The base row keeps its own text instead of a sample ID.
        if (!head || head == mBaseHead)
            continue;
        const TWellLocation location = head->wellLocation();
        TGroupItem* member = group->itemAt(location.row(), location.column());
        TRunItem* run = member ? member->runItem() : nullptr;
        // A well without a run keeps the text it had.
        if (!run)
            continue;
        if (QStandardItem* cell = item(row, 1))
            cell->setText(run->sampleId());
    }
}

void TOverlayModel::copyOverlaysFrom(const TOverlayModel* other)
{
    if (other == this)
        return;
    // Runs before the null test, so that no source leaves the base row alone.
    resetOverlays();
    if (!other)
        return;
    // The fresh base row is dropped again, as the source's row 0 is copied in its place.
    mBaseHead = nullptr;
    removeRows(0, rowCount());
    mVisualOrder.clear();
    mPalette = other->mPalette;
    for (int row = 0; row < other->rowCount() && row < kMaxRows; ++row)
    {
        const TOverlayItemHead* source = other->headAt(row);
        if (!source)
            continue;
        auto* head = static_cast<TOverlayItemHead*>(source->clone());
        QList<QStandardItem*> items{head};
        for (int column = 1; column < TOverlayItem::kColumnCount; ++column)
        {
            const QStandardItem* cell = other->item(row, column);
            QStandardItem* clone = cell ? cell->clone() : nullptr;
            auto* copy = dynamic_cast<TOverlayItem*>(clone);
            if (!copy)
            {
                // A missing cell or one of a foreign class is replaced by an empty cell of the
                // kind that belongs in the column, so a copied row has all seven.
                delete clone;
                copy = new TOverlayItem(TOverlayItem::kFirstKind + column);
            }
            copy->setHead(head);
            // The check boxes are taken from the head's flags, which count for drawing, rather
            // than from the cloned cell.
            if (copy->type() == TOverlayItem::kShow)
                copy->setCheckState(head->show() ? Qt::Checked : Qt::Unchecked);
            else if (copy->type() == TOverlayItem::kFill)
                copy->setCheckState(head->fill() ? Qt::Checked : Qt::Unchecked);
            items.append(copy);
        }
        appendOverlayRow(items);
    }
    // A source without usable rows must not leave the model without a base row.
    if (rowCount() == 0)
    {
        resetOverlays();
        return;
    }
    mBaseHead = headAt(0);
    // Has to follow the appends, during which slotRowsInserted built a plain row order that is now
    // replaced.
    mVisualOrder = completeOrder(other->mVisualOrder, rowCount());
    markBaseRow();
}

void TOverlayModel::setVisualOrder(const QVector<int>& order)
{
    mVisualOrder = completeOrder(order, rowCount());
    emit signalOverlaysChanged();
}

QList<TOverlayItemHead*> TOverlayModel::headsInVisualOrder() const
{
    QList<TOverlayItemHead*> heads;
    for (int row : mVisualOrder)
        if (TOverlayItemHead* head = headAt(row))
            heads.append(head);
    return heads;
}

void TOverlayModel::slotItemChanged(QStandardItem* item)
{
    const auto* overlay = dynamic_cast<const TOverlayItem*>(item);
    // Plain items and cells without a head are ignored, as they belong to no overlay row.
    if (overlay && overlay->head())
        emit signalOverlaysChanged();
}

void TOverlayModel::slotRowsInserted(const QModelIndex& parent, int first, int last)
{
    // A valid parent means children below an item, which are not overlay rows.
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // Existing numbers shift before the new ones are appended. Inserting one row at 1 turns {2, 0,
    // 1} into {3, 0, 2} and then {3, 0, 2, 1}.
    for (int& row : mVisualOrder)
        if (row >= first)
            row += count;
    for (int row = first; row <= last; ++row)
        mVisualOrder.append(row);
}

void TOverlayModel::slotRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || !mBaseHead)
        return;
    const int baseRow = mBaseHead->row();
    // Clears the pointer while the head still exists, so that mBaseHead does not outlive it.
    if (baseRow >= first && baseRow <= last)
        mBaseHead = nullptr;
}

void TOverlayModel::slotRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    QVector<int> order;
    // Removing row 1 from {3, 0, 2, 1} drops the 1 and lowers the larger numbers, which gives {2,
    // 0, 1}.
    for (int row : std::as_const(mVisualOrder))
    {
        if (row >= first && row <= last)
            continue;
        order.append(row > last ? row - count : row);
    }
    mVisualOrder = order;
}

QStringList TOverlayModel::mimeTypes() const
{
    return {TGroupItemListMimeData::kFormat};
}

Qt::DropActions TOverlayModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// New rows always go to the end, one per well. The plot redraws with them at once.
bool TOverlayModel::dropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&)
{
    // The cast needs the program's own mime object; other data is refused even if it names the
    // same format.
    const auto* wells = qobject_cast<const TGroupItemListMimeData*>(data);
    if (!wells)
        return false;
    bool added = false;
    for (TGroupItem* item : wells->items())
    {
        // Each row is appended before the next item is tested, so a well that occurs twice in one
        // drop is caught as well.
        if (!item || rowCount() >= kMaxRows || findOverlayRow(item->wellLocation()) != -1)
            continue;
        appendOverlayRow(createOverlayRow(item));
        added = true;
    }
    if (added)
        emit signalOverlaysChanged();
    // Also emitted when no row was added; the drop still counts as handled.
    emit signalOverlaysUpdatedByUser();
    return true;
}

void TOverlayModel::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = document.createElement(QStringLiteral("overlayModel"));
    element.setAttribute(QStringLiteral("class"), QStringLiteral("TOverlayModel"));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    for (int row = 0; row < rowCount(); ++row)
    {
        const TOverlayItemHead* head = headAt(row);
        if (!head)
            continue;
        // Rows are written in row order and the visual order separately, as a list of row numbers
        // such as "2,0,1". Sample IDs are not written.
        const bool base = head == mBaseHead;
        QDomElement child = document.createElement(base ? kOverlayItemBase : kOverlayItem);
        if (base)
            child.setAttribute(kBaseItem, kBaseItem);
        child.setAttribute(QStringLiteral("wellLocation"), head->wellLocation().toString());
        child.setAttribute(QStringLiteral("show"),
                           head->show() ? QStringLiteral("true") : QStringLiteral("false"));
        child.setAttribute(QStringLiteral("lineStyle"), QString::number(head->lineStyle()));
        child.setAttribute(QStringLiteral("lineColor"), colourText(head->lineColor()));
        child.setAttribute(QStringLiteral("fill"),
                           head->fill() ? QStringLiteral("true") : QStringLiteral("false"));
        child.setAttribute(QStringLiteral("fillColor"), colourText(head->fillColor()));
        element.appendChild(child);
    }
    QStringList numbers;
    for (int row : std::as_const(mVisualOrder))
        numbers.append(QString::number(row));
    QDomElement visual = document.createElement(kVisualItem);
    visual.setAttribute(QStringLiteral("visualOrder"), numbers.join(QLatin1Char(',')));
    element.appendChild(visual);
    parent.appendChild(element);
}

// A document is outside input. The base element and an item marked as the base both set the base row, which
// stands for the plot's own item whatever well they name; every other well gets one row at most, and the rows
// stop at kMaxRows. The visual order numbers the rows as a reader that kept every element would: the base row
// 0, each "overlayItem" the next; it is translated to the rows kept and completed.
void TOverlayModel::readXML(QDomDocument&, QDomElement element, QVariant)
{
    if (element.isNull())
        return;
    // Index 0 stands for the base row. With wells A, A, B read into a fresh model the table
    // becomes {0, 1, -1, 2}, so the order "3,1,0,2" translates to {2, 1, 0, -1} and is completed
    // to {2, 1, 0}.
    QVector<int> rowOfNumber{0};
    QString orderText;
    bool orderRead = false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
    {
        const QDomElement child = node.toElement();
        if (child.isNull())
            continue;
        const QString tag = child.tagName();
        if (tag == kVisualItem)
        {
            orderText = child.attribute(QStringLiteral("visualOrder"));
            orderRead = true;
            continue;
        }
        const bool baseElement = tag == kOverlayItemBase;
        if (!baseElement && tag != kOverlayItem)
            continue;
        const TWellLocation location(child.attribute(QStringLiteral("wellLocation")));
        TOverlayItemHead* head = nullptr;
        // Rows are added to those already present; nothing is reset here.
        if (baseElement || child.hasAttribute(kBaseItem))
        {
            head = mBaseHead;
        }
        else if (findOverlayRow(location) == -1 && rowCount() < kMaxRows)
        {
            appendOverlayRow(createOverlayRow(nullptr));
            head = headAt(rowCount() - 1);
            head->setWellLocation(location);
        }
        if (head)
            applyHeadAttributes(head, child);
        // A skipped element still takes a number, as -1, or the numbers after it would point to
        // the wrong rows.
        if (!baseElement)
            rowOfNumber.append(head ? head->row() : -1);
    }
    // Without a stored order the one built by slotRowsInserted stands.
    if (!orderRead)
        return;
    QVector<int> order;
    for (const QString& part : orderText.split(QLatin1Char(',')))
    {
        // A part that is no number reads as 0 and so names the base row; completeOrder drops it if
        // that row came earlier.
        const int index = part.toInt();
        order.append(index >= 0 && index < rowOfNumber.size() ? rowOfNumber.at(index) : -1);
    }
    // Assigned directly, without the redraw signal that setVisualOrder sends.
    mVisualOrder = completeOrder(order, rowCount());
}
