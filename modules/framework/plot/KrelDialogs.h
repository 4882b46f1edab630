// What the plot editors share: their modal run through the dialog seam, the font dialog, the radio group and
// the checked reading of their number fields.
#pragma once

#include "vcl/TVclCanvas.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <optional>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Runs an editor modally. A handler of the seam answers with the place (from 1) of the button it clicks
// among buttons, which then does what that button does; while the editor stays open (Apply, a refused
// field) it is asked again. An unattended run takes defaultPlace. A user answers on the editor itself.
// Gives the editor's result (0 when an answer named no button).
int RunKrelEditor(QDialog& editor, const QList<QPushButton*>& buttons, int defaultPlace);

// The editors' OK and Cancel buttons ("OKBtn", "CancelBtn") in a row at the right; Cancel closes with 2.
QHBoxLayout* KrelOkCancel(QDialog& editor, QPushButton*& ok, QPushButton*& cancel);

// A message of an editor, through the seam.
void KrelEditorMessage(QWidget* parent, const QString& text);

// A whole number or a float of an editor's field; none, after a message naming the field, when the text
// is not one or lies outside [min, max].
std::optional<int> KrelIntegerField(QWidget* parent, const QLineEdit& field, const QString& name, int min, int max);
std::optional<long double> KrelFloatField(QWidget* parent, const QLineEdit& field, const QString& name);

// A sample label in a toolkit font, its colour included.
void KrelShowFont(QWidget* sample, const Vcl::TFont& font);

// The toolkit's font dialog: keeps its font between runs and asks through the seam (a handler may answer
// with a font description of QFont::toString, or set the dialog's font, and 1).
class TKrelFontDialog
{
public:
    Vcl::TFont Font;
    bool Execute(QWidget* parent);
};

// The toolkit's radio group: a titled box of exclusive choices with an item index (-1: none).
class TKrelRadioGroup : public QGroupBox
{
public:
    TKrelRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const { return mItems.value(index); }

private:
    QList<QRadioButton*> mItems;
};
