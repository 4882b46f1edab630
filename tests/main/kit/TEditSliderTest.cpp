// The edit slider keeps its edit box and slider in step and tells only what the user set.
#include "kit/TEditSlider.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
// Sends the key straight to the edit box, so neither focus nor a visible window is needed.
// QLineEdit reports Return only if its validator accepts the text, which the test of the edit box
// builds on.
void pressReturn(QLineEdit* edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
}

// The user drags the handle to position.
void drag(QSlider* slider, int position)
{
    // The handle must be down first: QSlider emits sliderMoved only for a position set while it is
    // held, and that is what sets a drag apart from a move by program.
    slider->setSliderDown(true);
    slider->setSliderPosition(position);
    slider->setSliderDown(false);
}
} // namespace

// The slider counts in whole steps, so decimals become a power of ten: one decimal turns 0 to 5
// into 0 to 50. It starts at half the span, cut to a whole number and not below the minimum: (20 -
// 5) / 2 gives 7, while (14 - 10) / 2 gives 2 and is raised to 10.
TEST(EditSlider, RangesAndStartingPositions)
{
    QWidget parent;
    const struct
    {
        const char* name;
        TEditSlider* slider;
        // A scale of 0 marks the constructor for whole numbers. The decimal one with no decimals
        // has 1, so the two stay distinct although both move in whole steps.
        int scale, minimum, maximum, start;
    } cases[] = {
        {"whole 5..20", new TEditSlider("Levels", 5, 20, &parent), 0, 5, 20, 7},
        {"whole 10..14 (half the span, raised to the minimum)", new TEditSlider("n", 10, 14, &parent), 0, 10, 14, 10},
        {"0..5 one decimal", new TEditSlider("sigma", 0.0, 5.0, 1, &parent), 10, 0, 50, 25},
        {"0..1 three decimals", new TEditSlider("f", 0.0, 1.0, 3, &parent), 1000, 0, 1000, 500},
        {"0..5 no decimals", new TEditSlider("g", 0.0, 5.0, 0, &parent), 1, 0, 5, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slider->scale, c.scale);
        EXPECT_EQ(c.slider->slider->minimum(), c.minimum);
        EXPECT_EQ(c.slider->slider->maximum(), c.maximum);
        EXPECT_EQ(c.slider->slider->value(), c.start);
        EXPECT_TRUE(c.slider->lineEdit->text().isEmpty());
        // The controls belong to the parent, top to bottom caption, edit box, slider.
        EXPECT_EQ(c.slider->label->parentWidget(), &parent);
        EXPECT_EQ(c.slider->lineEdit->parentWidget(), &parent);
        EXPECT_EQ(c.slider->slider->parentWidget(), &parent);
        EXPECT_EQ(c.slider->slider->orientation(), Qt::Vertical);
        // Has to hold before itemAt(1) is used, which returns null for a position that does not
        // exist.
        ASSERT_EQ(c.slider->sliderLayout()->count(), 3);
        EXPECT_EQ(c.slider->sliderLayout()->itemAt(1)->widget(), c.slider->lineEdit);
    }
    // Shown, the parent shows the controls, never the empty frame over its corner.
    parent.show();
    for (const auto& c : cases)
    {
        EXPECT_FALSE(c.slider->isVisible()) << c.name;
        EXPECT_TRUE(c.slider->label->isVisible()) << c.name;
    }
}

// The text keeps the value as given while the slider takes the nearest position below: 2.25 shows
// "2.25" but stands at 22, from 22.5 cut. Text and slider may therefore differ, and a value
// outside the range is still shown in full.
TEST(EditSlider, SetValueShowsSixDigitsMovesTheSliderAndNeverEmits)
{
    QWidget parent;
    TEditSlider decimal("sigma", 0.0, 5.0, 1, &parent);
    TEditSlider whole("Levels", 5, 20, &parent);
    // Both spies live through all the cases, so a single emission by any setValue() call would
    // show in the counts at the end.
    QSignalSpy decimalSpy(&decimal, &TEditSlider::signalValueChanged);
    QSignalSpy wholeSpy(&whole, &TEditSlider::signalValueChanged);
    const struct
    {
        TEditSlider* slider;
        double value;
        const char* text;
        int position;
    } cases[] = {
        {&decimal, 2.25, "2.25", 22},
        {&decimal, 1.25, "1.25", 12},
        {&decimal, 1.0 / 3, "0.333333", 3},
        {&decimal, 7.5, "7.5", 50},  // outside the range: the slider stops at its end
        {&decimal, -1.0, "-1", 0},
        {&whole, 12, "12", 12},
        {&whole, 12.7, "12.7", 12},  // whole positions cut, never round
        {&whole, 30, "30", 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        c.slider->setValue(c.value);
        EXPECT_EQ(c.slider->lineEdit->text(), QLatin1String(c.text));
        EXPECT_EQ(c.slider->slider->value(), c.position);
    }
    EXPECT_EQ(decimalSpy.count(), 0);
    EXPECT_EQ(wholeSpy.count(), 0);
}

TEST(EditSlider, DraggingTheHandleShowsAndEmitsTheValue)
{
    QWidget parent;
    TEditSlider decimal("sigma", 0.0, 5.0, 1, &parent);
    TEditSlider whole("Levels", 5, 20, &parent);
    const struct
    {
        TEditSlider* slider;
        int position;
        const char* text;
        double emitted;
    } cases[] = {{&decimal, 37, "3.7", 3.7}, {&decimal, 13, "1.3", 1.3}, {&whole, 15, "15", 15.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new spy for each case, so the count covers one drag: the move emits once and letting
        // go of the handle adds nothing. The value is the position divided by the scale, 37 / 10 =
        // 3.7.
        QSignalSpy spy(c.slider, &TEditSlider::signalValueChanged);
        drag(c.slider->slider, c.position);
        EXPECT_EQ(c.slider->lineEdit->text(), QLatin1String(c.text));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), c.emitted);
    }
}

// Neither call holds the handle down, so neither counts as a drag. The text stays "2" although the
// slider has gone to 40 and beyond.
TEST(EditSlider, MovingTheSliderByProgramOrKeyboardNeitherWritesNorEmits)
{
    QWidget parent;
    TEditSlider slider("sigma", 0.0, 5.0, 1, &parent);
    slider.setValue(2.0);
    QSignalSpy spy(&slider, &TEditSlider::signalValueChanged);
    slider.slider->setValue(40);
    slider.slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(slider.lineEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(spy.count(), 0);
}

TEST(EditSlider, ReturnInTheEditBoxSetsAndEmitsOnceOnlyForAcceptableInput)
{
    QWidget parent;
    TEditSlider whole("Levels", 5, 20, &parent);
    TEditSlider decimal("sigma", 0.0, 5.0, 1, &parent);
    const struct
    {
        TEditSlider* slider;
        const char* typed;
        int emits;
        int position;
        const char* shown;
    } cases[] = {
        {&whole, "12", 1, 12, "12"},
        {&whole, "", 0, 7, ""},   // intermediate: nothing moves, nothing is sent
        {&whole, "3", 0, 7, "3"}, // below the range: not acceptable yet
        {&decimal, "4.5", 1, 45, "4.5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The widgets are shared by the rows, so a refused input is compared with the position
        // just before it. For the second and third rows that is 12, left there by the first.
        const int before = c.slider->slider->value();
        QSignalSpy spy(c.slider, &TEditSlider::signalValueChanged);
        // setText() bypasses the validator, so text that is incomplete or out of range can be put
        // in; the check comes with Return.
        c.slider->lineEdit->setText(QLatin1String(c.typed));
        pressReturn(c.slider->lineEdit);
        ASSERT_EQ(spy.count(), c.emits);
        EXPECT_EQ(c.slider->lineEdit->text(), QLatin1String(c.shown));
        EXPECT_EQ(c.slider->slider->value(), c.emits ? c.position : before);
        // Without an emission the spy is empty, and reading its first entry would fail.
        if (c.emits)
        {
            EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), QString::fromLatin1(c.typed).toDouble());
        }
    }
}
