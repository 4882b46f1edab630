/*
 * Draws a frameless tool window from painter paths and does the dragging and closing that a window
 * frame would otherwise provide. resizeEvent builds the header, body and glyph shapes for the
 * current size; paintEvent draws them, and mousePressEvent tests the pointer against the header
 * path and close rectangle made there. The press leaves its verdict in three flags, which the move
 * and release handlers act on. Showing and hiding run through setVisible, which keeps the action's
 * text in step with the panel's real state.
 */
#include "kit/TFloatingPanel.h"

#include "kit/TScreenFitting.h"
#include "kit/TZarvoApplication.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>

namespace
{
// Sets the layout margin and the title's height only; resizeEvent writes its 20 and 20.5 out as
// numbers, so the two must be changed together.
constexpr int kHeaderHeight = 20;
// Pixels of the header that must stay on a screen while the panel is dragged.
constexpr int kHeaderMargin = 20;

} // namespace

TFloatingPanel::TFloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    mLayout = new QHBoxLayout(this);
    // The grip stays out of the layout; resizeEvent moves it into the bottom right corner.
    mSizeGrip = new QSizeGrip(this);
    mSizeGrip->setGeometry(400, 280, 12, 12);

    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window, QBrush(QColor(223, 223, 223, 223)));
    setPalette(palette);
    // Without this attribute the alpha of 223 set above would not let the desktop show through.
    setAttribute(Qt::WA_TranslucentBackground);

    // Under any other application class the cast gives null, and the panel then does not hide and
    // return with the program.
    if (auto* application = qobject_cast<TZarvoApplication*>(QCoreApplication::instance()))
        connect(application, &TZarvoApplication::signalActivationChanged, this,
                &TFloatingPanel::slotActivationChanged);
}

void TFloatingPanel::setControlsDisabled(bool) {}
void TFloatingPanel::slotReadUserSettings(QSettings&) {}
void TFloatingPanel::slotWriteUserSettings(QSettings&) {}
void TFloatingPanel::drawContents(QPainter*) {}

// Adds to the margins found, so each call counts: a top margin of 9 becomes 29, and a second call
// would make it 49.
void TFloatingPanel::addHeaderMargins()
{
    QMargins margins = mLayout->contentsMargins();
    margins.setTop(margins.top() + kHeaderHeight);
    margins.setBottom(margins.bottom() + 5);
    mLayout->setContentsMargins(margins);
}

QIcon TFloatingPanel::createIcon(const QString& text)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(palette().window().color());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::gray);
    // Relative radii are percentages of half the side: 25 percent of 16 gives corners of 4 pixels.
    painter.drawRoundedRect(QRectF(pixmap.rect()), 25, 25, Qt::RelativeSize);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(31);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

// Creates the action, so showHideAction() is null until this has run. The text is chosen from the
// present visibility, as the panel may already be shown.
void TFloatingPanel::initPanel(const QString& showText, const QString& hideText, const QString& iconText)
{
    mShowText = showText;
    mHideText = hideText;
    mShowHideAction = new QAction(this);
    mShowHideAction->setObjectName(QStringLiteral("toggleShowHideAction"));
    mShowHideAction->setIcon(createIcon(iconText));
    setActionText(isVisible() ? mHideText : mShowText);
    connect(mShowHideAction, &QAction::triggered, this, &TFloatingPanel::slotToggleShowHide);
}

void TFloatingPanel::setActionText(const QString& text)
{
    // setVisible and closeEvent may come here before initPanel has made the action.
    if (mShowHideAction == nullptr)
        return;
    mShowHideAction->setText(text);
    mShowHideAction->setToolTip(text);
}

void TFloatingPanel::setVisible(bool visible)
{
    const bool wasVisible = isVisible();
    QWidget::setVisible(visible);
    // Shown (or restored shown), a panel window lies whole on a screen, at the size its layout takes: one
    // restored beside the screen's edge would keep its last columns off it.
    if (visible && !wasVisible && isWindow())
        constrainToScreens(availableScreenGeometries(), primaryScreenIndex(), this);
    // Asks for the visibility again instead of trusting the argument: a child of a hidden parent
    // stays invisible after setVisible(true), and its action must go on offering to show it.
    if (isVisible() != wasVisible)
        setActionText(isVisible() ? mHideText : mShowText);
}

void TFloatingPanel::slotToggleShowHide()
{
    if (isVisible())
        hide();
    else
    {
        show();
        raise();
    }
}

// Qt hides the panel only after this handler returns, so isVisible() is still true here and the
// text is set outright.
void TFloatingPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit signalCloseEvent();
    setActionText(mShowText);
}

// Also switches the click area: with the glyph off, mousePressEvent treats that corner as header
// to drag by.
void TFloatingPanel::setCloseButtonVisible(bool visible)
{
    mCloseButtonVisible = visible;
    update();
}

void TFloatingPanel::setSizeGripVisible(bool visible)
{
    mSizeGripVisible = visible;
    mSizeGrip->setVisible(visible);
    update();
}

bool TFloatingPanel::event(QEvent* event)
{
    // Margins are added at polishing, not in the constructor, where the virtual call could not
    // reach a derived class's addHeaderMargins.
    if (event->type() == QEvent::Polish)
        addHeaderMargins();
    return QWidget::event(event);
}

void TFloatingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mSizeGrip->move(width() - mSizeGrip->width() - 1, height() - mSizeGrip->height() - 1);

    const QRectF r(rect());
    mHeaderPath = QPainterPath();
    mHeaderPath.moveTo(r.left(), r.top() + 20.5);
    // Negative sweeps run clockwise: from the left edge at 180 degrees up to the top, then from
    // the top down to the right edge, each corner with a radius of 10.
    mHeaderPath.arcTo(QRectF(r.topLeft(), QSizeF(20, 20)), 180, -90);
    mHeaderPath.arcTo(QRectF(QPointF(r.right() - 20, r.top()), QSizeF(20, 20)), 90, -90);
    mHeaderPath.lineTo(r.right(), r.top() + 20.5);
    mHeaderPath.closeSubpath();

    // At a width of 200 this is the square from x 180 to 200, larger than the circle drawn in it,
    // which spans 183 to 196.
    mCloseRect = QRectF(QPointF(r.right() - 20, r.top()), QSizeF(20, 20)).toRect();

    const QRectF glyph = QRectF(mCloseRect).adjusted(3, 4, -4, -3);
    mCloseGlyphPath = QPainterPath();
    // Moves to the circle's start first; arcTo alone would draw a line to it from the path's
    // origin.
    mCloseGlyphPath.arcMoveTo(glyph, 0);
    mCloseGlyphPath.arcTo(glyph, 0, 360);
    mCloseGlyphPath.moveTo(glyph.topLeft() + QPointF(4.5, 4.5));
    mCloseGlyphPath.lineTo(glyph.bottomRight() + QPointF(-4.5, -4.5));
    mCloseGlyphPath.moveTo(glyph.bottomLeft() + QPointF(4.5, -4.5));
    mCloseGlyphPath.lineTo(glyph.topRight() + QPointF(-4.5, 4.5));

    // Starts at the header's lower edge, so the two half-transparent fills meet without
    // overlapping.
    mBodyPath = QPainterPath();
    mBodyPath.moveTo(r.left(), r.top() + 20.5);
    mBodyPath.lineTo(r.right(), r.top() + 20.5);
    mBodyPath.lineTo(r.bottomRight());
    mBodyPath.lineTo(r.bottomLeft());
    mBodyPath.closeSubpath();
}

void TFloatingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the pen, brush and font a drawFrame override sets from reaching drawContents.
    painter.save();
    drawFrame(&painter);
    painter.restore();
    painter.setPen(Qt::darkGray);
    drawContents(&painter);
}

void TFloatingPanel::drawFrame(QPainter* painter)
{
    painter->setPen(Qt::darkGray);
    painter->setBrush(palette().window());
    painter->drawPath(mHeaderPath);
    painter->drawPath(mBodyPath);

    QRectF title = mHeaderPath.boundingRect();
    title.setBottom(title.top() + kHeaderHeight);
    painter->setPen(palette().windowText().color());
    painter->drawText(title, Qt::AlignCenter, windowTitle());

    if (mCloseButtonVisible)
    {
        QPen pen = painter->pen();
        pen.setColor(Qt::darkGray);
        pen.setWidth(2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(mCloseGlyphPath);
    }
}

void TFloatingPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
    {
        mPressed = true;
        // Closing takes precedence over dragging, since the close rectangle lies within the
        // header.
        mClosePressed = mCloseButtonVisible && mCloseRect.contains(point);
        mDragging = !mClosePressed && mHeaderPath.contains(QPointF(point));
    }
    else
        mPressed = mDragging = mClosePressed = false;

    if (!mPressed)
    {
        event->ignore();
        return;
    }
    raise();
    if (!mClosePressed && !mDragging)
    {
        // A press on the body belongs to the controls below.
        event->ignore();
        return;
    }
    // The grip point in panel coordinates: pressed at (50, 10), a pointer moved to (400, 260) on
    // the screen puts the panel's corner at (350, 250).
    if (mDragging)
        mDragOffset = point;
    event->accept();
}

void TFloatingPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!mPressed)
    {
        event->ignore();
        return;
    }
    if (mClosePressed)
    {
        event->accept();
        return;
    }
    if (!mDragging)
    {
        event->ignore();
        return;
    }
    const QPoint global = event->globalPosition().toPoint() - mDragOffset;
    QRect frame = geometry();
    // move() takes screen coordinates for a window but the parent's for a child.
    frame.moveTopLeft(isWindow() || parentWidget() == nullptr ? global : parentWidget()->mapFromGlobal(global));
    frame = keepHeaderOnScreen(availableScreenGeometries(), primaryScreenIndex(), frame, kHeaderMargin);
    move(frame.topLeft());
    event->accept();
}

void TFloatingPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mPressed)
        event->ignore();
    else if (mClosePressed)
    {
        // The press decided it: a release outside the glyph still closes.
        close();
        event->accept();
    }
    else if (mDragging)
        event->accept();
    else
        event->ignore();
    // Releasing any button ends the gesture.
    mPressed = mDragging = mClosePressed = false;
}

void TFloatingPanel::slotActivationChanged(bool activated)
{
    if (!activated)
    {
        // Must be noted before hide(), or every panel would count as hidden and none would return
        // on activation.
        mHiddenAtDeactivation = !isVisible();
        if (isVisible())
            hide();
    }
    else if (!isVisible() && !mHiddenAtDeactivation)
    {
        show();
        raise();
    }
}
