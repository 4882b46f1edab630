/*
 * Runs plot editors as modal questions and turns what their fields and font dialogs hold into
 * checked values. RunKrelEditor asks through TDialogRunner, translates the answer into a click on
 * one of the editor's own buttons and repeats until the editor finishes or no usable button was
 * named. The field readers give either a value or an empty optional after a message, so a caller
 * can keep its editor open on a refused entry. The font dialog and the radio group carry their
 * state between calls in Font and in the buttons themselves.
 */
#include "plot/KrelDialogs.h"

#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "vcl/TVclFormat.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// Takes the mnemonic marks out of a button's text, so that "&Apply" is offered as "Apply".
QString Caption(const QPushButton* button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return text;
}
} // namespace

int RunKrelEditor(QDialog& editor, const QList<QPushButton*>& buttons, int defaultPlace)
{
    // A user (or a handler that clicks itself) closes the editor; a handler's answer alone does not.
    bool closed = false;
    // The lambda holds a reference to the local flag, which is why the connection is cut before
    // returning: an editor that finishes later would otherwise write to a dead variable.
    const QMetaObject::Connection finished =
        QObject::connect(&editor, &QDialog::finished, &editor, [&closed](int) { closed = true; });
    while (!closed)
    {
        TDialogRunner::Request request;
        request.kind = TDialogRunner::Kind::Dialog;
        request.title = editor.windowTitle();
        for (const QPushButton* button : buttons)
            request.buttons.append(Caption(button));
        request.defaultResult = defaultPlace;
        const int answer = TDialogRunner::ask(editor, request);
        if (closed)
            break;
        // Answers count from 1: with three buttons, 1 to 3 choose one, while 0 or 4 choose none
        // and end the loop with result 0.
        QPushButton* chosen = answer >= 1 && answer <= buttons.size() ? buttons[answer - 1] : nullptr;
        // Cleared before the click, so a non-zero result at the end comes from what the chosen
        // button did.
        editor.setResult(0);
        if (!chosen || !chosen->isEnabled())
            break;
        // A button that leaves the editor open (Apply, a refused field) gives the next question.
        chosen->click();
    }
    QObject::disconnect(finished);
    return editor.result();
}

QHBoxLayout* KrelOkCancel(QDialog& editor, QPushButton*& ok, QPushButton*& cancel)
{
    // OK gets no click handler here, unlike Cancel; the caller connects its own checks and closes
    // the editor.
    ok = new QPushButton(QStringLiteral("OK"), &editor);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), &editor);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Without this Cancel would become the default button whenever it has the focus, and Enter
    // would then cancel.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &editor, [&editor] { editor.done(2); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void KrelEditorMessage(QWidget* parent, const QString& text)
{
    const QString title = parent ? parent->window()->windowTitle() : QString();
    TMessageBox::warning(parent, title, text);
}

std::optional<int> KrelIntegerField(QWidget* parent, const QLineEdit& field, const QString& name, int min, int max)
{
    bool ok = false;
    const QString text = field.text().trimmed();
    const int value = text.toInt(&ok);
    // Both limits are allowed values. With 1 to 10, "12" parses and gets the range message, while
    // "1x" or a number too big for an int gets the other one.
    if (ok && value >= min && value <= max)
        return value;
    KrelEditorMessage(parent, ok ? QStringLiteral("%1: %2 is not between %3 and %4").arg(name, text).arg(min).arg(max)
                                 : QStringLiteral("%1: '%2' is not a valid integer value").arg(name, field.text()));
    return std::nullopt;
}

std::optional<long double> KrelFloatField(QWidget* parent, const QLineEdit& field, const QString& name)
{
    bool ok = false;
    const double value = field.text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    KrelEditorMessage(parent, QStringLiteral("%1: '%2' is not a valid floating point value").arg(name, field.text()));
    return std::nullopt;
}

void KrelShowFont(QWidget* sample, const Vcl::TFont& font)
{
    sample->setFont(font.ToQFont());
    QPalette palette = sample->palette();
    // Labels paint their text in the WindowText role; the palette is a copy and has to be set
    // back.
    palette.setColor(QPalette::WindowText, Vcl::ToQColor(font.Color));
    sample->setPalette(palette);
}

bool TKrelFontDialog::Execute(QWidget* parent)
{
    QFont current(Font.Name, Font.Size);
    current.setBold(Font.Bold);
    current.setItalic(Font.Italic);
    QFontDialog dialog(current, parent);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = QStringLiteral("Font");
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.defaultResult = 0;
    if (TDialogRunner::ask(dialog, request) != QDialog::Accepted)
        return false;
    // A font description in the request's answer takes precedence over the dialog's current font;
    // one that cannot be parsed is ignored.
    QFont chosen = dialog.currentFont();
    QFont described;
    if (!request.answer.isEmpty() && described.fromString(request.answer))
        chosen = described;
    Font.Name = chosen.family();
    // A font sized in pixels reports -1 points, so its pixels are converted at 96 per inch: 16
    // pixels give 12 points.
    Font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : int(std::lround(chosen.pixelSize() * 72.0 / 96.0));
    Font.Bold = chosen.bold();
    Font.Italic = chosen.italic();
    return true;
}

TKrelRadioGroup::TKrelRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    for (const QString& item : items)
    {
        auto* button = new QRadioButton(item, this);
        layout->addWidget(button);
        mItems.append(button);
    }
}

int TKrelRadioGroup::ItemIndex() const
{
    for (int i = 0; i < mItems.size(); ++i)
        if (mItems[i]->isChecked())
            return i;
    return -1;
}

// Item gives null for an index outside the list, so -1 and one past the end both clear the choice.
void TKrelRadioGroup::SetItemIndex(int index)
{
    if (QRadioButton* item = Item(index))
    {
        item->setChecked(true);
        return;
    }
    // No choice: a checked radio button lets go only while not exclusive.
    for (QRadioButton* button : mItems)
    {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}
