/*
 * Builds the widget for a picture item and keeps two copies of the picture in step: the image the
 * widget paints and the hexadecimal text in the item's property. Paste and drop both end in
 * setItemImage(), which writes the widget and the property together; applyItemProperties() goes
 * the other way and rebuilds the widget's image from the text. Selection decides whether the
 * widget takes drops and shows its context menu, edit mode whether it takes focus and has a white
 * background.
 */
#include "report/TWidgetCreatorImage.h"

#include "kit/TImageWidget.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace
{
const QString kImageKey = QStringLiteral("ImageData");
const QString kFitKey = QStringLiteral("ResizeToFit.bool");
const QString kAlignmentKey = QStringLiteral("FixedAspectRatioAlignment");
// The property holds a plain int; the two flags combine to 4 + 128 = 132.
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

TImageWidget* imageWidgetOf(TTemplateLayoutItem* item)
{
    return item ? qobject_cast<TImageWidget*>(item->widget()) : nullptr;
}
} // namespace

TWidgetCreatorImage::TWidgetCreatorImage(QWidget* owner, const QString& displayName)
    : TWidgetCreatorAbstract(owner, QStringLiteral("QImage"), displayName)
{
}

QWidget* TWidgetCreatorImage::createWidget(const TPropertyMap&)
{
    auto* widget = new TImageWidget(owner());
    widget->hide();
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAutoFillBackground(false);
    // The widget is the parent of both actions, and itemOfAction() depends on that to get from an
    // action to its item. addAction() is what puts them in the menu that setItemSelected()
    // switches on.
    auto* copy = new QAction(tr("Copy"), widget);
    connect(copy, &QAction::triggered, this, &TWidgetCreatorImage::slotCopy);
    auto* paste = new QAction(tr("Paste"), widget);
    connect(paste, &QAction::triggered, this, &TWidgetCreatorImage::slotPaste);
    widget->addAction(copy);
    widget->addAction(paste);
    return widget;
}

void TWidgetCreatorImage::registerItem(TTemplateLayoutItem* item)
{
    if (!item)
        return;
    TWidgetCreatorAbstract::registerItem(item);
    item->setBoolProperty(kFitKey, true);
    item->setIntProperty(kAlignmentKey, kCentred);
    applyItemProperties(item);
}

void TWidgetCreatorImage::destroyItem(TTemplateLayoutItem* item)
{
    // mSelectedItem is a raw pointer, so it is dropped before the item goes; otherwise slotPaste()
    // could fall back on a destroyed item.
    if (item == mSelectedItem)
        mSelectedItem = nullptr;
    TWidgetCreatorAbstract::destroyItem(item);
}

void TWidgetCreatorImage::setItemEditMode(TTemplateLayoutItem* item, bool on)
{
    TWidgetCreatorAbstract::setItemEditMode(item, on);
    TImageWidget* widget = imageWidgetOf(item);
    if (!widget)
        return;
    widget->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (!on)
        widget->clearFocus();
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), on ? QColor(Qt::white) : QColor(Qt::transparent));
    widget->setPalette(palette);
    widget->setAutoFillBackground(on);
}

void TWidgetCreatorImage::setItemSelected(TTemplateLayoutItem* item, bool selected)
{
    if (TImageWidget* widget = imageWidgetOf(item))
    {
        widget->setAcceptDrops(selected);
        widget->setContextMenuPolicy(selected ? Qt::ActionsContextMenu : Qt::NoContextMenu);
    }
    // If the selection moves from item A to B and B is reported first, the later deselection of A
    // must not clear B, hence the comparison.
    if (selected)
        mSelectedItem = item;
    else if (item == mSelectedItem)
        mSelectedItem = nullptr;
    TWidgetCreatorAbstract::setItemSelected(item, selected);
}

void TWidgetCreatorImage::setItemLocked(TTemplateLayoutItem*, bool) {}

void TWidgetCreatorImage::applyItemProperties(TTemplateLayoutItem* item)
{
    TImageWidget* widget = imageWidgetOf(item);
    if (!widget)
        return;
    widget->slotSetStretchingImage(item->boolProperty(kFitKey, true));
    widget->setImageAlignment(item->intProperty(kAlignmentKey, kCentred));
    // Empty text decodes to a null image, so a picture the widget still showed is replaced as
    // well.
    widget->slotSetImage(decodeImage(item->stringProperty(kImageKey)));
}

void TWidgetCreatorImage::printItem(QPainter* painter, TTemplateLayoutItem* item)
{
    TImageWidget* widget = imageWidgetOf(item);
    if (!painter || !widget || widget->image().isNull())
        return;
    painter->save();
    // Paints from the painter's current origin at the widget's size; positioning the painter is up
    // to the caller.
    widget->paintImage(painter, QRect(QPoint(0, 0), widget->size()));
    painter->restore();
}

void TWidgetCreatorImage::installItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::installItemEventFilters(item);
}

void TWidgetCreatorImage::removeItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::removeItemEventFilters(item);
}

void TWidgetCreatorImage::itemDragEnterEvent(TTemplateLayoutItem* item, QDragEnterEvent* event)
{
    itemDragMoveEvent(item, event);
}

void TWidgetCreatorImage::itemDragMoveEvent(TTemplateLayoutItem*, QDragMoveEvent* event)
{
    if (!event)
        return;
    const QMimeData* data = event->mimeData();
    // Only the kind of data is tested here; whether a URL leads to a loadable picture is found out
    // in itemDropEvent().
    if (data && (data->hasImage() || data->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TWidgetCreatorImage::itemDropEvent(TTemplateLayoutItem* item, QDropEvent* event)
{
    if (!event)
        return;
    const QMimeData* data = event->mimeData();
    QImage image;
    if (data && data->hasImage())
        image = qvariant_cast<QImage>(data->imageData());
    // URLs are tried only when no image came directly. A failed load leaves the image null and the
    // loop goes on, so dropping notes.txt and cells.png takes cells.png; the first file that loads
    // wins.
    if (image.isNull() && data && data->hasUrls())
        for (const QUrl& url : data->urls())
        {
            if (image.load(url.toLocalFile()))
                break;
        }
    // The picture dropped on goes into that item; a drop that brings no picture keeps the one it has.
    if (image.isNull() || !item)
    {
        event->ignore();
        return;
    }
    setItemImage(item, image);
    event->acceptProposedAction();
}

QStringList TWidgetCreatorImage::propertyNames(TTemplateLayoutItem* item)
{
    return TWidgetCreatorAbstract::propertyNames(item) << kImageKey;
}

void TWidgetCreatorImage::setItemImage(TTemplateLayoutItem* item, const QImage& image)
{
    if (!item)
        return;
    if (TImageWidget* widget = imageWidgetOf(item))
        widget->slotSetImage(image);
    if (image.isNull())
        item->removeProperty(kImageKey);
    else
        item->setStringProperty(kImageKey, encodeImage(image));
}

// PNG is lossless, and the text has two characters per byte: a 1000-byte PNG gives 2000
// characters. A null image writes nothing and gives an empty string, which decodeImage() turns
// back into a null image.
QString TWidgetCreatorImage::encodeImage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toHex());
}

QImage TWidgetCreatorImage::decodeImage(const QString& text)
{
    if (text.isEmpty())
        return QImage();
    return QImage::fromData(QByteArray::fromHex(text.toLatin1()));
}

// sender() is set only while a signal runs the slot, so a direct call to slotCopy() or slotPaste()
// gets null here.
TTemplateLayoutItem* TWidgetCreatorImage::itemOfAction() const
{
    auto* action = qobject_cast<QAction*>(sender());
    auto* widget = action ? qobject_cast<QWidget*>(action->parent()) : nullptr;
    return widget ? itemForWidget(widget) : nullptr;
}

void TWidgetCreatorImage::slotCopy()
{
    TImageWidget* widget = imageWidgetOf(itemOfAction());
    if (widget && !widget->image().isNull())
        QApplication::clipboard()->setImage(widget->image());
}

void TWidgetCreatorImage::slotPaste()
{
    // Called without a triggering action, the paste goes to the selected item; with none selected,
    // setItemImage() ignores the null target.
    TTemplateLayoutItem* target = itemOfAction();
    if (!target)
        target = mSelectedItem;
    // Nothing to paste leaves the picture as it is.
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        return;
    setItemImage(target, image);
}
