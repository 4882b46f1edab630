// The colour picker and its dialog: every control shows the colour, a change anywhere reaches the others
// once, the fields' validators, and the dialog through the program's dialog seam.
#include "kit/QtColorTriangle.h"
#include "kit/TColorDialog.h"
#include "kit/TColorPicker.h"
#include "kit/TColorPickerDialog.h"
#include "kit/TDialogRunner.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

namespace
{
struct Shown
{
    int red, green, blue, hue, saturation, value;
};

Shown sliders(const TColorPicker& p)
{
    return {p.mRedSlider->value(), p.mGreenSlider->value(),      p.mBlueSlider->value(),
            p.mHueSlider->value(), p.mSaturationSlider->value(), p.mValueSlider->value()};
}

QStringList fields(const TColorPicker& p)
{
    return {p.mRedEdit->text(), p.mGreenEdit->text(),      p.mBlueEdit->text(),
            p.mHueEdit->text(), p.mSaturationEdit->text(), p.mValueEdit->text()};
}

QColor swatch(const QFrame* frame)
{
    return frame->palette().color(QPalette::Window);
}

void expectShows(const TColorPicker& p, const QColor& c)
{
    const Shown s = sliders(p);
    EXPECT_EQ(s.red, c.red());
    EXPECT_EQ(s.green, c.green());
    EXPECT_EQ(s.blue, c.blue());
    EXPECT_EQ(s.hue, std::max(c.hsvHue(), 0));
    EXPECT_EQ(s.saturation, c.hsvSaturation());
    EXPECT_EQ(s.value, c.value());
    const QStringList expected = {QString::number(c.red()),    QString::number(c.green()),
                                  QString::number(c.blue()),   QString::number(c.hsvHue()),
                                  QString::number(c.hsvSaturation()), QString::number(c.value())};
    EXPECT_EQ(fields(p), expected);
    EXPECT_EQ(swatch(p.mNewColor), c);
}

void finishEditing(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}
} // namespace

TEST(ColorPicker, FormOfThePicker)
{
    TColorPicker picker;
    EXPECT_EQ(picker.mColorTriangle->size(), QSize(150, 150));
    EXPECT_EQ(picker.mOldColor->size(), QSize(150, 40));
    EXPECT_EQ(picker.mOldColorLabel->text(), "Current Color:");
    EXPECT_EQ(picker.mNewColorLabel->text(), "New Color:");
    EXPECT_EQ(picker.mTabWidget->tabText(0), "RGB");
    EXPECT_EQ(picker.mTabWidget->tabText(1), "HSB");
    EXPECT_EQ(picker.mTabWidget->currentWidget(), picker.mHSVWidget);
    const struct
    {
        QLabel* label;
        const char* text;
        const char* tip;
        QLineEdit* edit;
        const char* editTip;
        QSlider* slider;
        int maximum;
    } columns[] = {
        {picker.mRedLabel, "Red", "Red", picker.mRedEdit, "Red (0-255)", picker.mRedSlider, 255},
        {picker.mGreenLabel, "Green", "Green", picker.mGreenEdit, "Green (0-255)", picker.mGreenSlider, 255},
        {picker.mBlueLabel, "Blue", "Blue", picker.mBlueEdit, "Blue (0-255)", picker.mBlueSlider, 255},
        {picker.mHueLabel, "Hue", "Hue", picker.mHueEdit, "Hue (0-359)", picker.mHueSlider, 359},
        {picker.mSaturationLabel, "Sat", "Saturation", picker.mSaturationEdit, "Saturation (0-255)",
         picker.mSaturationSlider, 255},
        {picker.mValueLabel, "Bright", "Brightness", picker.mValueEdit, "Brightness", picker.mValueSlider, 255},
    };
    for (const auto& c : columns)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.label->text(), c.text);
        EXPECT_EQ(c.label->toolTip(), c.tip);
        EXPECT_EQ(c.edit->toolTip(), c.editTip);
        EXPECT_EQ(c.edit->maxLength(), 3);
        EXPECT_EQ(c.slider->orientation(), Qt::Vertical);
        EXPECT_EQ(c.slider->minimum(), 0);
        EXPECT_EQ(c.slider->maximum(), c.maximum);
        EXPECT_GE(c.slider->minimumWidth(), 31);
        int at = 0;
        QString top = QString::number(c.maximum);
        EXPECT_EQ(c.edit->validator()->validate(top, at), QValidator::Acceptable);
        QString over = QString::number(c.maximum + 1);
        EXPECT_NE(c.edit->validator()->validate(over, at), QValidator::Acceptable);
    }
    EXPECT_EQ(picker.mValueEdit->statusTip(), "Brightness (0-255)");

    picker.ensurePolished();
    const int width = picker.mRedLabel->minimumWidth();
    EXPECT_GE(width, 30);
    for (QLabel* l : {picker.mGreenLabel, picker.mBlueLabel, picker.mHueLabel, picker.mSaturationLabel,
                      picker.mValueLabel})
        EXPECT_EQ(l->minimumWidth(), width);
}

TEST(ColorPicker, DialogShowsTheColourEverywhereWithTheCursorInHue)
{
    const QColor colour(128, 10, 20);
    TColorPickerDialog dialog;
    dialog.setColor(colour);
    int asked = 0;
    TScopedDialogHandler handler(
        [&](TDialogRunner::Request& request)
        {
            ++asked;
            auto* shown = static_cast<TColorPickerDialog*>(request.dialog);
            EXPECT_EQ(shown->windowTitle(), "Color Picker Dialog");
            TColorPicker& p = *shown->mColorPicker;
            EXPECT_EQ(swatch(p.mOldColor), colour);
            EXPECT_EQ(p.mColorTriangle->color(), colour);
            expectShows(p, colour);
            EXPECT_EQ(p.mTabWidget->currentWidget(), p.mHSVWidget);
            shown->show();
            EXPECT_EQ(p.focusProxy(), p.mHueEdit);
            shown->activateWindow();
            if (QTest::qWaitForWindowActive(shown, 200)) {
                EXPECT_EQ(QApplication::focusWidget(), p.mHueEdit);
            }
            shown->hide();
            return 0;
        });
    TDialogRunner::Request request;
    EXPECT_EQ(TDialogRunner::exec(dialog, request), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialog.mBtnOK->text(), "OK");
    EXPECT_TRUE(dialog.mBtnOK->isDefault());
    EXPECT_FALSE(dialog.mBtnOK->autoDefault());
    EXPECT_FALSE(dialog.mBtnCancel->autoDefault());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST(ColorPicker, RedSliderMovesTheTriangleAndTheHsbControls)
{
    TColorPicker picker;
    picker.setOldColor(QColor(50, 10, 20));
    QSignalSpy spy(picker.mColorTriangle, &QtColorTriangle::colorChanged);
    picker.mRedSlider->setValue(128);
    EXPECT_EQ(picker.color(), QColor(128, 10, 20));
    EXPECT_EQ(spy.count(), 1);
    expectShows(picker, QColor(128, 10, 20));
    EXPECT_EQ(picker.mHueSlider->value(), QColor(128, 10, 20).hsvHue());
    EXPECT_EQ(picker.mHueEdit->text(), QString::number(QColor(128, 10, 20).hsvHue()));
    // The old swatch keeps the colour the picker was opened with.
    EXPECT_EQ(swatch(picker.mOldColor), QColor(50, 10, 20));
}

TEST(ColorPicker, EachUserChangeIsReportedOnce)
{
    TColorPicker picker;
    picker.setOldColor(QColor(40, 80, 120));
    QSignalSpy spy(picker.mColorTriangle, &QtColorTriangle::colorChanged);

    picker.mHueSlider->setValue(300);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(picker.color().hsvHue(), 300);
    EXPECT_EQ(picker.mRedSlider->value(), picker.color().red());

    picker.mSaturationSlider->setValue(30);
    EXPECT_EQ(spy.count(), 2);
    finishEditing(picker.mGreenEdit, QStringLiteral("77"));
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(picker.color().green(), 77);
    EXPECT_EQ(picker.mGreenSlider->value(), 77);
    finishEditing(picker.mValueEdit, QStringLiteral("200"));
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(picker.color().value(), 200);

    // The colour the triangle already holds, in its own model, is no change.
    picker.mGreenSlider->setValue(picker.mGreenSlider->value());
    finishEditing(picker.mValueEdit, QStringLiteral("200"));
    EXPECT_EQ(spy.count(), 4);
}

TEST(ColorPicker, FieldsLeftUnchangedKeepAColourThatHsbWouldRound)
{
    const QColor colour(30, 144, 255);
    ASSERT_NE(QColor::fromHsv(colour.hsvHue(), colour.hsvSaturation(), colour.value()), colour);
    for (const bool typed : {false, true})
    {
        SCOPED_TRACE(typed ? "typed in RGB" : "opened with it");
        TColorPickerDialog dialog;
        dialog.setColor(typed ? QColor(Qt::black) : colour);
        TColorPicker& p = *dialog.mColorPicker;
        if (typed)
        {
            finishEditing(p.mRedEdit, QStringLiteral("30"));
            finishEditing(p.mGreenEdit, QStringLiteral("144"));
            finishEditing(p.mBlueEdit, QStringLiteral("255"));
        }
        ASSERT_EQ(dialog.color(), colour);
        // Focus leaving a field ends its editing as Return does: the cursor starts in the hue field and
        // leaves it for OK.
        QSignalSpy spy(p.mColorTriangle, &QtColorTriangle::colorChanged);
        for (QLineEdit* edit : {p.mHueEdit, p.mSaturationEdit, p.mValueEdit, p.mRedEdit, p.mGreenEdit, p.mBlueEdit})
            emit edit->editingFinished();
        EXPECT_EQ(dialog.color(), colour);
        EXPECT_EQ(spy.count(), 0);
        // A field changed still composes through its model.
        finishEditing(p.mHueEdit, QString::number(colour.hsvHue() + 1));
        EXPECT_EQ(dialog.color().hsvHue(), colour.hsvHue() + 1);
    }
}

TEST(ColorPicker, OutOfRangeFieldChangesNothing)
{
    TColorPicker picker;
    picker.setOldColor(QColor(128, 10, 20));
    QSignalSpy spy(picker.mColorTriangle, &QtColorTriangle::colorChanged);
    finishEditing(picker.mRedEdit, QStringLiteral("300"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(picker.color(), QColor(128, 10, 20));
    EXPECT_EQ(picker.mRedSlider->value(), 128);
    finishEditing(picker.mRedEdit, QStringLiteral("255"));
    EXPECT_EQ(picker.color(), QColor(255, 10, 20));
}

TEST(ColorPicker, GreyShowsNoHue)
{
    TColorPicker picker;
    picker.setOldColor(QColor(90, 90, 90));
    EXPECT_EQ(picker.mHueEdit->text(), "-1");
    EXPECT_EQ(picker.mHueSlider->value(), 0);
    EXPECT_EQ(picker.mValueEdit->text(), "90");
}

TEST(ColorPicker, SameColourLeavesTheControlsAsTheyWere)
{
    TColorPicker picker;
    const QColor held = picker.color();
    picker.setOldColor(QColor(1, 2, 3));
    const QStringList before = fields(picker);
    picker.mRedEdit->setText(QStringLiteral("9"));
    picker.setOldColor(QColor(1, 2, 3));
    EXPECT_EQ(picker.mRedEdit->text(), "9");
    EXPECT_NE(picker.color(), held);
    EXPECT_EQ(fields(picker).mid(1), before.mid(1));
}

TEST(ColorPicker, CancelKeepsTheCallersColourAndOkTakesThePick)
{
    const QColor start(0, 0, 255, 128);
    for (const bool ok : {false, true})
    {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        int result = -1;
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                auto* dialog = static_cast<TColorPickerDialog*>(request.dialog);
                dialog->mColorPicker->mRedSlider->setValue(200);
                (ok ? dialog->mBtnOK : dialog->mBtnCancel)->click();
                result = dialog->result();
                return result;
            });
        const QColor chosen = TColorDialog::getColor(start, nullptr, QStringLiteral("Select Region Color"));
        EXPECT_EQ(result, ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(chosen, ok ? QColor(200, 0, 255, 128) : start);
    }
}
