/*
 * Shows a floating panel over the main window and keeps the user in it until it is closed.
 * OpenCentred and OpenBesidePlot only work out a place and hand it to OpenAt, which shows the
 * panel and turns off the areas around it; ClosePanel turns them on again. A derived panel
 * supplies Commit, which Enter calls.
 */
#include "TToolPanel.h"

#include "TAEightPlotForm.h"

#include "vcl/TBodyDrag.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

TToolPanel::TToolPanel(TAEightPlotForm& form, const QString& name, QSize size)
    : QFrame(form.PApplications ? form.PApplications : static_cast<QWidget*>(&form)), mForm(form)
{
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TToolPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f2f7fc, "
                                 "stop:1 #c9d9ea); border: 2px outset #7f9db9; }"));
    setAttribute(Qt::WA_StyledBackground, true);
    resize(size);
    Header = new QLabel(this);
    Header->setGeometry(8, 4, size.width() - 16, 18);
    QFont bold = Header->font();
    bold.setBold(true);
    Header->setFont(bold);
    // Mouse presses on the header pass through to the panel, so a drag can begin on the title as
    // well.
    Header->setAttribute(Qt::WA_TransparentForMouseEvents);
    Vcl::DragByBody(this);
    hide();
}

void TToolPanel::SetWindowEnabled(bool enabled)
{
    if (mForm.PAppClient)
        mForm.PAppClient->setEnabled(enabled);
    if (mForm.PAppLeftPanel)
        mForm.PAppLeftPanel->setEnabled(enabled);
    if (mForm.GBButtonGroup)
        mForm.GBButtonGroup->setEnabled(enabled);
}

void TToolPanel::OpenAt(QPoint place)
{
    move(place);
    raise();
    setEnabled(true);
    show();
    SetWindowEnabled(false);
    setFocus();
}

void TToolPanel::OpenCentred(int top)
{
    const int width = parentWidget() ? parentWidget()->width() : this->width();
    OpenAt(QPoint(int(std::lround((width - this->width()) / 2.0)), top));
}

void TToolPanel::OpenBesidePlot(int n)
{
    // The plot's group box stands in the plot area, the panel on another parent: both through the screen.
    const QWidget* box = mForm.Plots[n].GroupBox;
    const QWidget* parent = parentWidget();
    const QRect plot(parent->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->size());
    // QRect::right() is the last pixel inside: a plot at x 100, 300 wide, gives 399 and a left of
    // 404. In a parent 600 wide, a 250 wide panel would stick out there, so it goes to 345.
    int left = (n == 1 || n == 2 || n == 5 || n == 6) ? plot.right() + 5 : plot.left() - width() - 5;
    if (parent->width() - width() < left)
        left = parent->width() - width() - 5;
    OpenAt(QPoint(std::max(0, left), plot.top()));
}

void TToolPanel::ClosePanel()
{
    lower();
    hide();
    SetWindowEnabled(true);
    if (mForm.PAppClient)
        mForm.PAppClient->setFocus();
}

void TToolPanel::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isHidden())
    {
        Commit();
        return;
    }
    QFrame::keyPressEvent(event);
}
