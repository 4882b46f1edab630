/*
 * Draws only the default action's icon and follows that action's visibility through its changed
 * signal. Painting takes the icon's size and place from the button's height alone.
 */
#include "kit/TToolButton.h"

#include <QAction>
#include <QPainter>

TToolButton::TToolButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(false);
}

void TToolButton::setAction(QAction* action)
{
    setDefaultAction(action);
    if (action == nullptr)
        return;
    // Unique, so setting the same action again does not connect it twice.
    connect(action, &QAction::changed, this, &TToolButton::actionChanged, Qt::UniqueConnection);
    setVisible(action->isVisible());
}

void TToolButton::actionChanged()
{
    // Reads the current default action, not the sender, so a signal from an earlier action cannot
    // impose its visibility.
    if (QAction* action = defaultAction())
        setVisible(action->isVisible());
}

int TToolButton::iconSizeForHeight(int height)
{
    if (height < 24)
        return 16;
    if (height < 32)
        return 24;
    if (height < 48)
        return 32;
    if (height < 64)
        return 48;
    if (height < 256)
        return 128;
    if (height < 512)
        return 256;
    return 32;
}

QRect TToolButton::iconRect(int height)
{
    const int size = iconSizeForHeight(height);
    QRect rect(0, 0, size, size);
    // Centres the icon by height and uses the same inset from the left: height 40 gives size 32
    // and offset 4.
    const int offset = (height - size) / 2;
    if (offset > 0)
        rect.moveTo(offset, offset);
    return rect;
}

void TToolButton::paintEvent(QPaintEvent*)
{
    QAction* action = defaultAction();
    if (action == nullptr || action->icon().isNull())
        return;
    // Disabled wins over pressed.
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : isDown() ? QIcon::Selected : QIcon::Normal;
    const QRect rect = iconRect(height());
    QPainter painter(this);
    painter.drawPixmap(rect.topLeft(), action->icon().pixmap(rect.size(), mode, QIcon::Off));
}
