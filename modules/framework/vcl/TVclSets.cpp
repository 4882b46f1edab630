/*
 * Sets controls from code, loudly or quietly. For buttons, combo boxes and edits the loud form
 * emits the user's signal by hand once the new value is in place, so a handler reads the new
 * state. The quiet form blocks the control's signals until it returns.
 */
#include "vcl/TVclSets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace Vcl
{
void SetChecked(QAbstractButton& button, bool checked)
{
    if (button.isChecked() == checked)
        return;
    button.setChecked(checked);
    // A radio button of an exclusive group is not unchecked by a set: the group keeps one.
    if (button.isChecked() == checked)
        emit button.clicked(checked);
}

void SetCheckedQuietly(QAbstractButton& button, bool checked)
{
    // This holds back toggled as well as clicked, so nothing connected to the button hears of the
    // change.
    const QSignalBlocker blocker(&button);
    button.setChecked(checked);
}

void SetItemIndex(QComboBox& box, int index)
{
    if (box.currentIndex() == index)
        return;
    box.setCurrentIndex(index);
    // An index the box does not hold is not taken, and then no activated follows.
    if (box.currentIndex() == index)
        emit box.activated(index);
}

void SetItemIndexQuietly(QComboBox& box, int index)
{
    const QSignalBlocker blocker(&box);
    box.setCurrentIndex(index);
}

void SetText(QLineEdit& edit, const QString& text)
{
    if (edit.text() == text)
        return;
    edit.setText(text);
    // The text is read back because the edit's maximum length may have shortened it.
    emit edit.textEdited(edit.text());
}

void SetTextQuietly(QLineEdit& edit, const QString& text)
{
    const QSignalBlocker blocker(&edit);
    edit.setText(text);
}

void SetValue(QSpinBox& box, int value)
{
    // The box limits the value to its range and raises valueChanged only on a change, so no test
    // is needed.
    box.setValue(value);
}

void SetValueQuietly(QSpinBox& box, int value)
{
    const QSignalBlocker blocker(&box);
    box.setValue(value);
}

void SetValue(QDoubleSpinBox& box, double value)
{
    box.setValue(value);
}

void SetValueQuietly(QDoubleSpinBox& box, double value)
{
    const QSignalBlocker blocker(&box);
    box.setValue(value);
}
} // namespace Vcl
