// The toolkit's two ways a program sets a control. The raising set changes the value as a user would and
// runs the control's handler as a user's change does, only when the value changes; the quiet set changes
// the value alone. Handlers listen to the user's signals: clicked for buttons and boxes, activated for
// combo boxes, textEdited for edits, valueChanged for spin boxes (a program's change of which raises too).
#pragma once

#include <QString>

class QAbstractButton;
class QAbstractSpinBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace Vcl
{
void SetChecked(QAbstractButton& button, bool checked);
void SetCheckedQuietly(QAbstractButton& button, bool checked);
void SetItemIndex(QComboBox& box, int index);
void SetItemIndexQuietly(QComboBox& box, int index);
void SetText(QLineEdit& edit, const QString& text);
void SetTextQuietly(QLineEdit& edit, const QString& text);
void SetValue(QSpinBox& box, int value);
void SetValueQuietly(QSpinBox& box, int value);
void SetValue(QDoubleSpinBox& box, double value);
void SetValueQuietly(QDoubleSpinBox& box, double value);
} // namespace Vcl
