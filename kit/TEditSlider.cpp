/*
 * Builds the three controls, gives the edit box and the slider the same limits, and then carries
 * each change from one to the other. The slider counts in whole steps, so a decimal value is
 * multiplied by scale on its way to the slider and divided by it on the way back. A finished edit
 * goes through setValue, which moves the slider, while a drag rewrites only the text; both then
 * emit signalValueChanged.
 */
#include "kit/TEditSlider.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

TEditSlider::TEditSlider(const QString& title, int minimum, int maximum, QWidget* parent)
    : QFrame(parent)
{
    // Comes first, since the validator and the range need the controls to exist.
    createControls(title, parent);
    lineEdit->setValidator(new QIntValidator(minimum, maximum, lineEdit));
    slider->setRange(minimum, maximum);
    startSlider();
}

TEditSlider::TEditSlider(const QString& title, double minimum, double maximum, int decimals, QWidget* parent)
    : QFrame(parent)
{
    createControls(title, parent);
    lineEdit->setValidator(new QDoubleValidator(minimum, maximum, decimals, lineEdit));
    // Exact by repeated squaring up to nine decimals, which is all an int can hold.
    double power = 1.0;
    double base = 10.0;
    // Five decimals, binary 101: power becomes 10, base grows to 100 and then 10000, and the last
    // round makes power 100000.
    for (int d = decimals; d > 0; d >>= 1)
    {
        if (d & 1)
            power *= base;
        base *= base;
    }
    scale = decimals < 1 ? 1 : static_cast<int>(power);
    // The scaled limits must fit an int: 0.5 to 2.5 with two decimals gives 50 to 250, but nine
    // decimals leave room only for limits within about 2.147 either side of zero.
    slider->setRange(static_cast<int>(minimum * scale), static_cast<int>(maximum * scale));
    startSlider();
}

// The parent must not be null, as its font is read below. The layout is created without a parent
// and belongs to nobody until the owner adds it to its own.
void TEditSlider::createControls(const QString& title, QWidget* parent)
{
    vbox = new QVBoxLayout();
    vbox->setObjectName(QStringLiteral("vbox"));
    vbox->setSpacing(10);

    label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("label"));
    vbox->addWidget(label);
    vbox->setAlignment(label, Qt::AlignHCenter);

    lineEdit = new QLineEdit(parent);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setFixedWidth(50);
    lineEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = parent->font();
    font.setBold(false);
    lineEdit->setFont(font);
    connect(lineEdit, &QLineEdit::editingFinished, this, &TEditSlider::slotEditFinished);
    vbox->addWidget(lineEdit);
    vbox->setAlignment(lineEdit, Qt::AlignHCenter);

    slider = new QSlider(parent);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setMinimumWidth(30);
    slider->setFocusPolicy(Qt::ClickFocus);
    // sliderMoved comes while the handle is held, not valueChanged, so setValue can place an idle
    // slider without setting off slotSliderMoved.
    connect(slider, &QSlider::sliderMoved, this, &TEditSlider::slotSliderMoved);
    vbox->addWidget(slider);
    vbox->setAlignment(slider, Qt::AlignHCenter);
    // The frame itself shows nothing and is laid out nowhere: shown, it would lie over the parent's top
    // corner (the caption) and take its clicks.
    hide();
}

void TEditSlider::startSlider()
{
    // Half the span, not the midpoint; the slider clamps it into its range.
    slider->setValue((slider->maximum() - slider->minimum()) / 2);
}

void TEditSlider::setValue(double value)
{
    lineEdit->setText(QString::number(value, 'g', 6));
    // The slider follows the six significant digits shown, not the argument: 2.3456789 appears as
    // 2.34568, and the slider is set from that.
    const double shown = lineEdit->text().toDouble();
    slider->setValue(scale < 1 ? static_cast<int>(shown) : static_cast<int>(shown * scale));
}

void TEditSlider::slotEditFinished()
{
    // Read before setValue rewrites the text, so the signal carries the number as typed. Text that
    // is no number counts as 0.
    const double value = lineEdit->text().toDouble();
    setValue(value);
    emit signalValueChanged(value);
}

void TEditSlider::slotSliderMoved(int value)
{
    // A scale of 0 or 1 means the step is the value, which also avoids dividing by zero. The cast
    // prevents integer division: 250 at scale 100 gives 2.5.
    const double shown = scale > 1 ? static_cast<double>(value) / scale : value;
    lineEdit->setText(QString::number(shown, 'g', 6));
    emit signalValueChanged(shown);
}
