/*
 * Keeps one of four radio buttons selected and reports clicks on them through OnChange. ItemIndex
 * and SetItemIndex count the buttons from 0, while Button and SetButtonColor count from 1.
 * SetCount and SetMultiple both set the buttons' visibility, so the later change decides what
 * shows.
 */
#include "USelectMarker.h"

#include "vcl/TVclSets.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace
{
constexpr int kTop = 5;
constexpr int kButtonHeight = 20;
} // namespace

TSelectMarker::TSelectMarker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SelectMarker"));
    // The widget is still hidden here, so Qt holds the resize event back until it is shown;
    // FormResize therefore does not run while mButtons is still null.
    resize(100, 30);
    mGroup = new QButtonGroup(this);
    mGroup->setExclusive(true);
    for (int i = 0; i < kButtons; ++i)
    {
        auto* button = new QRadioButton(this);
        button->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        button->setGeometry(30 * i, kTop, 25, kButtonHeight);
        mGroup->addButton(button, i);
        // The user's click only: a program's selection goes through SetItemIndex.
        connect(button, &QRadioButton::clicked, this, [this, button] { ButtonClick(button); });
        mButtons[size_t(i)] = button;
    }
    mButtons[0]->setChecked(true);
}

int TSelectMarker::ItemIndex() const
{
    for (int i = 0; i < kButtons; ++i)
        if (mButtons[size_t(i)]->isChecked())
            return i;
    return 0;
}

void TSelectMarker::SetItemIndex(int index)
{
    if (index < 0 || index >= kButtons)
        return;
    Vcl::SetChecked(*mButtons[size_t(index)], true);
}

void TSelectMarker::SetShowCaption(bool show)
{
    if (show == mShowCaption)
        return;
    mShowCaption = show;
    for (int i = 0; i < kButtons; ++i)
        mButtons[size_t(i)]->setText(show ? QString::number(i + 1) : QString());
    update();
}

void TSelectMarker::SetMultiple(bool multiple)
{
    if (multiple == mMultiple)
        return;
    mMultiple = multiple;
    for (int i = 1; i < kButtons; ++i)
        mButtons[size_t(i)]->setVisible(multiple);
    update();
}

// Hiding a button does not move the selection: with the fourth selected, SetCount(3) leaves
// ItemIndex at 3.
void TSelectMarker::SetCount(int count)
{
    if (count == mCount)
        return;
    mCount = count;
    for (int i = 0; i < kButtons; ++i)
        mButtons[size_t(i)]->setVisible(i < count);
}

void TSelectMarker::SetButtonColor(int button, const QColor& colour)
{
    QRadioButton* target = Button(button);
    if (!target)
        return;
    QPalette palette = target->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    target->setPalette(palette);
    // A child widget shows its parent's background unless it fills its own, so the palette colour
    // needs this.
    target->setAutoFillBackground(true);
}

QRadioButton* TSelectMarker::Button(int button) const
{
    if (button < 1 || button > kButtons)
        return nullptr;
    return mButtons[size_t(button - 1)];
}

void TSelectMarker::FormResize()
{
    // Integer division: a width of 102 gives 25 each and leaves 2 pixels at the right. Hidden
    // buttons keep their quarter.
    const int quarter = width() / kButtons;
    for (int i = 0; i < kButtons; ++i)
        mButtons[size_t(i)]->setGeometry(quarter * i, kTop, quarter, kButtonHeight);
}

void TSelectMarker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// Qt emits clicked for the button already selected too, so OnChange can run with ItemIndex
// unchanged.
void TSelectMarker::ButtonClick(QRadioButton* button)
{
    if (OnChange)
        OnChange(button);
}
