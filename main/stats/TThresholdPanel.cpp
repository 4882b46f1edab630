/*
 * Links two sliders and their number labels to the thresholds of one group, in both directions. A
 * slider movement goes through slotMaxThresholdChanged or slotMinThresholdChanged, which write the
 * label and pass the percentage to the group. A change signalled by the group goes through
 * slotGroupDisplayChanged to updateValues, which sets the sliders and so runs the same two slots
 * again. The circle ends because QSlider emits valueChanged just when its value differs.
 */
#include "stats/TThresholdPanel.h"

#include "kit/TDropStyle.h"
#include "model/TGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// One style for the sliders of every panel, kept for the program's life.
QStyle* sharedSliderStyle()
{
    // QWidget::setStyle does not take ownership, so the style must outlive each slider that uses
    // it.
    static QStyle* style = new TDropStyle;
    return style;
}

QString number(double value, int decimals)
{
    return QStringLiteral("%1").arg(value, 0, 'f', decimals, QLatin1Char(' '));
}

QLabel* numberLabel(const QString& text, QWidget* parent, bool framed)
{
    auto* label = new QLabel(text, parent);
    label->setMinimumWidth(45);
    label->setMargin(0);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (framed)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

// The range 0 to 1000 stands for 0.0 to 100.0 percent. The start value is set before the
// constructor connects the slider, so it is not reported as a change.
QSlider* thresholdSlider(int start, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setRange(0, 1000);
    slider->setMinimumSize(30, 0);
    slider->setTracking(true);
    slider->setStyle(sharedSliderStyle());
    slider->setValue(start);
    return slider;
}
} // namespace

TThresholdPanel::TThresholdPanel(QWidget* parent)
    : QGroupBox(parent)
{
    sharedSliderStyle();
    const QString blank = QStringLiteral("   ");
    mTitleLabel = new QLabel(tr("Sector"), this);
    mTitleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mValueLabel = numberLabel(blank, this, false);
    mUpperLabel = numberLabel(blank, this, true);
    mLowerLabel = numberLabel(blank, this, true);
    mUpperSlider = thresholdSlider(1000, this);
    mLowerSlider = thresholdSlider(0, this);
    mTitleLabel->setObjectName(QStringLiteral("mTitleLabel"));
    mValueLabel->setObjectName(QStringLiteral("mValueLabel"));
    mUpperLabel->setObjectName(QStringLiteral("mUpperLabel"));
    mLowerLabel->setObjectName(QStringLiteral("mLowerLabel"));
    mUpperSlider->setObjectName(QStringLiteral("mUpperSlider"));
    mLowerSlider->setObjectName(QStringLiteral("mLowerSlider"));

    mLayout = new QVBoxLayout(this);
    mLayout->setSpacing(4);
    for (QLabel* label : {mTitleLabel, mValueLabel, mUpperLabel, mLowerLabel})
        mLayout->addWidget(label, 0, Qt::AlignHCenter);
    auto* sliders = new QHBoxLayout;
    sliders->addWidget(mLowerSlider);
    sliders->addWidget(mUpperSlider);
    mLayout->addLayout(sliders);
    mLayout->setAlignment(sliders, Qt::AlignHCenter);

    connect(mUpperSlider, &QSlider::valueChanged, this, &TThresholdPanel::slotMaxThresholdChanged);
    connect(mLowerSlider, &QSlider::valueChanged, this, &TThresholdPanel::slotMinThresholdChanged);
    connect(mUpperSlider, &QSlider::sliderReleased, this, &TThresholdPanel::slotSliderReleased);
    connect(mLowerSlider, &QSlider::sliderReleased, this, &TThresholdPanel::slotSliderReleased);

    setGeometry(0, 0, 150, 100);
    setMinimumWidth(80);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setEnabled(false);
}

void TThresholdPanel::setTitle(const QString& text)
{
    mTitleLabel->setText(text);
}

void TThresholdPanel::setGroup(TGroup* group)
{
    if (group == mGroup)
        return;
    // Both directions are cut before the pointer changes; otherwise the old group would go on
    // updating a panel that shows another one.
    if (mGroup)
    {
        disconnect(mGroup, nullptr, this, nullptr);
        disconnect(this, nullptr, mGroup, nullptr);
    }
    mGroup = group;
    if (mGroup)
        connect(mGroup, &TGroup::signalGroupChanged, this, &TThresholdPanel::slotGroupDisplayChanged);
}

// Below 100 with one decimal; 100 and above, and a value that is no number, without.
void TThresholdPanel::showMaximum()
{
    const double maximum = mGroup ? mGroup->referenceValue() : 0.0;
    // A value of 99.5 reads "99.5" and 250.4 reads "250".
    mValueLabel->setText(number(maximum, maximum < 100.0 ? 1 : 0));
}

// An analysed group answers each threshold set from a slider by asking for this again, so the sliders settle
// on whole percents within the slider's own report.
void TThresholdPanel::updateValues()
{
    if (!mGroup)
        return;
    showMaximum();
    // The cast drops the fraction: a threshold of 45.7 puts the slider at 450, and if that moves
    // it, slotMaxThresholdChanged sets the group to 45.0.
    mUpperSlider->setValue(10 * int(mGroup->rangeTop()));
    // Setting the slider may have called into the group and its listeners, so the guarded pointer
    // is tested again before its next use.
    if (!mGroup)
        return;
    mLowerSlider->setValue(10 * int(mGroup->rangeBottom()));
}

void TThresholdPanel::slotGroupDisplayChanged()
{
    showMaximum();
    updateValues();
}

void TThresholdPanel::slotSliderReleased()
{
    emit signalSliderReleased();
}

void TThresholdPanel::slotMaxThresholdChanged(int newValue)
{
    if (!mGroup)
        return;
    // Slider position 455 is 45.5 percent.
    const double threshold = newValue / 10.0;
    mUpperLabel->setText(number(threshold, 1));
    mGroup->setRangeTop(threshold);
}

void TThresholdPanel::slotMinThresholdChanged(int newValue)
{
    if (!mGroup)
        return;
    const double threshold = newValue / 10.0;
    mLowerLabel->setText(number(threshold, 1));
    mGroup->setRangeBottom(threshold);
}

// The arguments are not used: without a group the panel is disabled, and with one its state is
// left to the owner.
void TThresholdPanel::slotSectorChanged(int, int)
{
    if (!mGroup)
        setEnabled(false);
}

void TThresholdPanel::slotThresholdsChanged(int)
{
}

void TThresholdPanel::showEvent(QShowEvent* event)
{
    // The title keeps its own font; the three number labels are set to normal weight at each
    // showing, whatever they took from the panel's font.
    for (QLabel* label : {mValueLabel, mUpperLabel, mLowerLabel})
    {
        QFont font = label->font();
        font.setBold(false);
        label->setFont(font);
    }
    QGroupBox::showEvent(event);
}
