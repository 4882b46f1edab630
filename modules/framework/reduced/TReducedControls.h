// The controls the reduced programs' windows build alike: named edits and buttons, radio groups, the cell
// count group and the gain choices beyond the form's six.
#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ReducedControls
{
// An edit of that object name, 76 to 90 pixels wide.
QLineEdit* Edit(QWidget* parent, const QString& name, const QString& text = QString());
QPushButton* Button(QWidget* parent, const QString& name, const QString& text, const QString& hint = QString());
// A titled group of radio buttons named name + index, in buttons with their index as id; chosen checked.
QGroupBox* RadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                      QButtonGroup*& buttons, int chosen);
// " Cell Count ": "Forward Scatter " with the total count ("- Total Count", LTFSC) and the cells per µL
// ("- Cells/µL", LFSC).
QGroupBox* CellCountGroup(QWidget* parent, QLabel*& total, QLabel*& perMicrolitre);
// The gain group's choices after its first six (all: every choice in order); once only.
void ExtendGainChoices(QGroupBox& group, QButtonGroup& buttons, const QStringList& all);
} // namespace ReducedControls
