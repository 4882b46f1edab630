/*
 * Paints the lamps and lays out the captioned lamp, the page box and the panel bar; the child
 * widgets belong to their Qt parents. A lamp's setters store the state and ask for a repaint, and
 * the drawing itself waits for paintEvent. The page box finds its pages by object name and keeps
 * no list of its own. The status bar keeps the wanted widths apart from the shown ones, which
 * FitPanels works out anew after a resize or a width change.
 */
#include "vcl/TVclControls.h"

#include <QHBoxLayout>
#include <QPainter>

TLED::TLED(QWidget* parent, const QColor& colour) : QWidget(parent), mColour(colour)
{
    setFixedSize(14, 14);
}

void TLED::SetLit(bool lit)
{
    // Setting the same state again costs no repaint.
    if (mLit == lit)
        return;
    mLit = lit;
    update();
}

void TLED::SetColour(const QColor& colour)
{
    mColour = colour;
    update();
}

void TLED::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor face = mLit ? mColour : mColour.darker(350);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    // The highlight sits up and left of the middle: 4.9 pixels in, with a radius of 9.8, on a lamp
    // 14 wide.
    QRadialGradient gradient(QPointF(width() * 0.35, height() * 0.35), width() * 0.7);
    gradient.setColorAt(0, mLit ? face.lighter(170) : face.lighter(130));
    gradient.setColorAt(1, face);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(1, 1, width() - 2, height() - 2));
}

TLEDLabel::TLEDLabel(const QString& caption, QWidget* parent, const QColor& colour) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    LED = new TLED(this, colour);
    Caption = new QLabel(caption, this);
    layout->addWidget(LED);
    layout->addWidget(Caption, 1);
}

void TLEDLabel::SetHint(const QString& hint)
{
    // The lamp gets the hint too, so LED->Hint() answers the same as the label's own Hint().
    setToolTip(hint);
    LED->SetHint(hint);
}

TVSOutlookBar::TVSOutlookBar(QWidget* parent) : QToolBox(parent) {}

QWidget* TVSOutlookBar::AddGroup(const QString& name, const QString& caption)
{
    auto* page = new QWidget(this);
    page->setObjectName(name);
    addItem(page, caption);
    return page;
}

QWidget* TVSOutlookBar::Group(const QString& name) const
{
    // The first page of that name wins, so names have to be unique; AddGroup does not check.
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == name)
            return widget(i);
    return nullptr;
}

void TVSOutlookBar::SetGroupCaption(const QString& name, const QString& caption)
{
    if (QWidget* page = Group(name))
        setItemText(indexOf(page), caption);
}

QString TVSOutlookBar::GroupCaption(const QString& name) const
{
    QWidget* page = Group(name);
    return page ? itemText(indexOf(page)) : QString();
}

TVclStatusBar::TVclStatusBar(int panels, int panelWidth, QWidget* parent)
    : QWidget(parent), mPanelWidth(panelWidth)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < panels; ++i)
    {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(panelWidth);
        panel->setContentsMargins(3, 0, 3, 0);
        // mPanels and mWidths grow together: FitPanels takes index i as the same panel in both.
        mPanels.push_back(panel);
        mWidths.push_back(panelWidth);
        layout->addWidget(panel);
    }
    // The panels are named after the bar ("StatusBarPanel3"), so that a script can read one.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        for (size_t i = 0; i < mPanels.size(); ++i)
            mPanels[i]->setObjectName(name + QStringLiteral("Panel") + QString::number(i));
    });
    layout->addStretch(1);
    setFixedHeight(20);
}

QRect TVclStatusBar::PanelRect(int index) const
{
    return mPanels.at(size_t(index))->geometry();
}

void TVclStatusBar::SetPanelWidth(int index, int width)
{
    mWidths.at(size_t(index)) = width;
    FitPanels();
}

void TVclStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPanels();
}

void TVclStatusBar::FitPanels()
{
    // Multiplying before dividing keeps the proportions in whole numbers: 100, 100 and 200 in a
    // bar of 300 become 75, 75 and 150. Rounding goes down, so the sum stays within the bar.
    int wanted = 0;
    for (const int w : mWidths)
        wanted += w;
    const int room = width();
    for (size_t i = 0; i < mPanels.size(); ++i)
        mPanels[i]->setFixedWidth(wanted > room && wanted > 0 ? mWidths[i] * room / wanted : mWidths[i]);
}

TBoundedEdit::TBoundedEdit(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent)
{
    // The range comes first: a new spin box stops at 99 and would cut a larger start value.
    setRange(minimum, maximum);
    setValue(value);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // valueChanged waits until the entry is finished, so typing 250 does not report 2 and 25 on
    // the way.
    setKeyboardTracking(false);
}
