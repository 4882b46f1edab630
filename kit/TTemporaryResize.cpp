/*
 * Records the old size before resizing; the widget must outlive restore(), and a null one is
 * ignored.
 */
#include "kit/TTemporaryResize.h"

#include <QWidget>

TTemporaryResize::TTemporaryResize(QWidget* widget, const QSize& size)
    : mWidget(widget), mOldSize(widget ? widget->size() : QSize())
{
    if (mWidget)
        mWidget->resize(size);
}

void TTemporaryResize::restore()
{
    if (mWidget)
        mWidget->resize(mOldSize);
}
