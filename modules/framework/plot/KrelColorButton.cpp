/*
 * Paints a bevelled swatch button and lets the user replace its colour through a dialog. A release
 * inside the widget runs Click, which seeds the dialog with the stored colour, hands it to
 * TDialogRunner and passes an accepted choice to SetFrontColor. The setters and focus events only
 * store state and call update(), so the drawing is left to paintEvent.
 */
#include "plot/KrelColorButton.h"

#include "kit/TDialogRunner.h"
#include "vcl/TVclFormat.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

using namespace Vcl;

TKrelColorButton::TKrelColorButton(QWidget* parent)
    : QWidget(parent)
{
    // Takes focus by Tab and by click; a plain QWidget takes neither, and the dotted focus frame
    // would then not appear for keyboard or mouse users.
    setFocusPolicy(Qt::StrongFocus);
    resize(49, 25);
}

void TKrelColorButton::SetFrontColor(TColor colour)
{
    if (colour == mFrontColor)
        return;
    mFrontColor = colour;
    update();
}

void TKrelColorButton::SetCtl3D(bool value)
{
    if (value == mCtl3D)
        return;
    mCtl3D = value;
    update();
}

void TKrelColorButton::Click()
{
    QColorDialog dialog(this);
    dialog.setCurrentColor(ToQColor(mFrontColor));
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = QStringLiteral("Color");
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.defaultResult = 0;
    // The dialog lives on the stack, so this pointer is valid only until Click returns.
    request.dialog = &dialog;
    const int result = TDialogRunner::ask(dialog, request);
    if (result == QDialog::Accepted)
    {
        // A handler's answer is the colour; a user's is the dialog's.
        const QColor chosen = QColor::isValidColorName(request.answer) ? QColor(request.answer) : dialog.currentColor();
        if (chosen.isValid())
            SetFrontColor(FromQColor(chosen));
    }
    if (OnChange)
        OnChange(nullptr);
}

void TKrelColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the button and released outside does nothing.
    if (rect().contains(event->position().toPoint()))
        Click();
}

void TKrelColorButton::focusInEvent(QFocusEvent*)
{
    mFocused = true;
    update();
}

void TKrelColorButton::focusOutEvent(QFocusEvent*)
{
    mFocused = false;
    update();
}

void TKrelColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    QRect r = rect().adjusted(3, 3, -3, -3);
    const QPalette& pal = palette();
    // At the constructor's 49 by 25 the inset leaves 43 by 19; the 3D frame takes three more
    // pixels per side, leaving a swatch of 37 by 13.
    if (mCtl3D)
    {
        painter.setPen(pal.color(QPalette::Button));
        // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and
        // height, hence the -1.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        r = r.adjusted(1, 1, -1, -1);
        // A sunken frame of two pixels: shadow top and left, highlight bottom and right.
        for (int i = 0; i < 2; ++i)
        {
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawLine(r.left(), r.top(), r.right(), r.top());
            painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
            painter.setPen(pal.color(QPalette::Light));
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
            r = r.adjusted(1, 1, -1, -1);
        }
    }
    const QColor swatch = ToQColor(mFrontColor);
    painter.fillRect(r, swatch);
    painter.setPen(mCtl3D ? swatch : QColor(Qt::black));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (mFocused)
    {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(r.adjusted(1, 1, -2, -2));
    }
}
