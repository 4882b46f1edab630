/*
 * Shows a path on one line by painting the text itself instead of leaving it to QLabel. The size
 * hint lets a layout shrink the label, and painting then elides the text to the room left and
 * updates the tool tip to match.
 */
#include "kit/TPathLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

TPathLabel::TPathLabel(QWidget* parent) : QLabel(parent)
{
    // The geometry check takes an eliding widget's text as shown whole.
    setProperty("elides", true);
}

QSize TPathLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    // Caps only the width: at an average character width of 7 pixels, a long path asks for at most
    // 84.
    return {std::min(hint.width(), fontMetrics().averageCharWidth() * 12), hint.height()};
}

void TPathLabel::paintEvent(QPaintEvent*)
{
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    const QString tip = shown == text() ? QString() : text();
    // Set only on a difference, so that repeated paints do not send tool tip change events.
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}
