/*
 * Renders the widget with its children; a null widget leaves the clipboard untouched.
 */
#include "kit/TWidgetPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QWidget>

void copyWidgetPictureToClipboard(QWidget* widget)
{
    if (!widget)
        return;
    QApplication::clipboard()->setImage(widget->grab().toImage());
}
