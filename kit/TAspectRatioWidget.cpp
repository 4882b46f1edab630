#include "kit/TAspectRatioWidget.h"

#include "kit/TAspectRatioMixIn.h"

#include <cmath>

TAspectRatioWidget::TAspectRatioWidget(QWidget* parent)
    : QFrame(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(false);
    setSizePolicy(policy);
}

void TAspectRatioWidget::setWidget(QWidget* child)
{
    mChild = child;
    if (child == nullptr)
        return;
    child->setParent(this);
    child->move(0, 0);
    resizeEvent(nullptr);
}

void TAspectRatioWidget::updateLayout()
{
    resizeEvent(nullptr);
}

void TAspectRatioWidget::setAlignment(int alignment)
{
    if (alignment == mAlignment)
        return;
    mAlignment = alignment;
    updateLayout();
}

QSize TAspectRatioWidget::minimumSizeHint() const
{
    return mChild ? mChild->minimumSizeHint() : QSize();
}

void TAspectRatioWidget::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
}

void TAspectRatioWidget::resizeEvent(QResizeEvent* event)
{
    if (event != nullptr)
        QFrame::resizeEvent(event);
    auto* mixIn = dynamic_cast<TAspectRatioMixIn*>(mChild.data());
    if (mixIn == nullptr)
        return;
    const double ratio = mixIn->aspectRatio(size());
    if (!(ratio > 0.0))
    {
        mChild->resize(size());
        return;
    }
    const int frameWidth = width();
    const int frameHeight = height();
    int w = frameWidth;
    int h = static_cast<int>(frameWidth / ratio);
    // Too tall for the frame: fit the height and narrow the child instead.
    if (frameHeight > 0 && h > frameHeight)
    {
        const double s = static_cast<double>(h) / frameHeight;
        h = static_cast<int>(h / s);
        w = static_cast<int>(frameWidth / s);
    }
    mChild->resize(w, h);

    int x = 0;
    if (mAlignment & Qt::AlignHCenter)
        x = (frameWidth - w) / 2;
    else if (mAlignment & Qt::AlignRight)
        x = frameWidth - w;
    int y = 0;
    if (mAlignment & Qt::AlignVCenter)
        y = (frameHeight - h) / 2;
    else if (mAlignment & Qt::AlignBottom)
        y = frameHeight - h;
    mChild->move(x, y);
}
