/*
 * Paints the bar and its message itself, while the base class still holds the message and lays out
 * the permanent widgets. The constructor sets the palette and font that the painting later uses.
 */
#include "kit/TStatusBar.h"

#include "kit/TLogoPicture.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    QPalette palette = this->palette();
    // All three groups are set, so that the bar stays white when its window is inactive or
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* logo = new QLabel(this);
    const QPixmap picture = logoPicture();
    logo->setPixmap(picture);
    logo->setMinimumSize(picture.width(), picture.height() + 6);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Permanent widgets line up in the order added: the logo first, the spacer to its right.
    addPermanentWidget(logo);
    // Keeps the logo clear of the window's resize corner.
    auto* spacer = new QWidget(this);
    spacer->setFixedSize(100, 25);
    addPermanentWidget(spacer);

    QFont font = this->font();
    font.setFamily(QStringLiteral("Times New Roman"));
    font.setPointSize(18);
    font.setBold(false);
    setFont(font);
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().window());
    style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &option, &painter, this);
    const QString message = currentMessage();
    // Without a message only the background and frame are drawn.
    if (message.isEmpty())
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().windowText().color());
    // The text starts 6 pixels in and stops 12 short of the right edge: in a bar 800 wide it spans
    // 6 to 788.
    painter.drawText(QRect(6, 0, width() - 18, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     message);
}
