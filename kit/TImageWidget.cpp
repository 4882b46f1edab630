/*
 * Records the image as drawing commands in a QPicture the size of the label and hands that to
 * QLabel to show. A change of image, stretching, alignment or widget size records it anew; the
 * setters skip this when the value is unchanged.
 */
#include "kit/TImageWidget.h"

#include <QPainter>
#include <QPicture>

TImageWidget::TImageWidget(QWidget* parent)
    : QLabel(parent)
{
}

void TImageWidget::slotSetImage(QImage image)
{
    if (image == mImage)
        return;
    mImage = image;
    render();
}

void TImageWidget::slotSetStretchingImage(bool doStretch)
{
    if (doStretch == mStretching)
        return;
    mStretching = doStretch;
    render();
}

void TImageWidget::setImageAlignment(int alignment)
{
    if (alignment == mImageAlignment)
        return;
    mImageAlignment = alignment;
    render();
}

void TImageWidget::resizeEvent(QResizeEvent*)
{
    render();
}

void TImageWidget::render()
{
    const QRect rect(QPoint(0, 0), size());
    QPicture picture;
    {
        // The block ends the painter, which completes the recording before the picture is used.
        QPainter painter(&picture);
        paintImage(&painter, rect);
    }
    // QLabel places a picture by its bounding rectangle; with the image's own bounds it would
    // apply the label's alignment on top of the offsets computed in paintImage.
    picture.setBoundingRect(rect);
    setPicture(picture);
}

void TImageWidget::paintImage(QPainter* painter, const QRect& rect)
{
    if (painter == nullptr || mImage.isNull())
        return;
    QSize size = mImage.size();
    if (mStretching)
    {
        // The smaller ratio fits both sides: a 400x200 image in a 200x200 widget gets s = 0.5, is
        // drawn 200x100 and, when centred, starts at y = 50.
        const double s = std::min(static_cast<double>(rect.width()) / mImage.width(),
                                  static_cast<double>(rect.height()) / mImage.height());
        size = QSize(static_cast<int>(mImage.width() * s), static_cast<int>(mImage.height() * s));
    }
    int x = 0;
    if (mImageAlignment & Qt::AlignHCenter)
        x = (rect.width() - size.width()) / 2;
    else if (mImageAlignment & Qt::AlignRight)
        x = rect.width() - size.width();
    int y = 0;
    if (mImageAlignment & Qt::AlignVCenter)
        y = (rect.height() - size.height()) / 2;
    else if (mImageAlignment & Qt::AlignBottom)
        y = rect.height() - size.height();
    painter->drawImage(QRect(QPoint(x, y), size), mImage);
}
