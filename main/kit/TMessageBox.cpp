/*
 * Shows modal messages and a one-line text prompt, each on a TInputTextDialog that lives only for
 * the call. The message calls share a helper that hides the line edit, picks the buttons and
 * describes the dialog in a request; the text prompt prepares its own dialog and request. Both
 * paths end in TDialogRunner::ask, and only QDialog::Accepted counts as consent.
 */
#include "kit/TMessageBox.h"

#include "kit/TDialogRunner.h"
#include "kit/TInputTextDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
enum class Buttons
{
    Ok,
    OkCancel,
    YesNo,
};

// Sets up the dialog for one message without a line edit and runs it; the dialog's result.
int runMessage(QWidget* parent, const QString& title, const QString& text, const QPixmap& icon, Buttons buttons)
{
    TInputTextDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.message()->setText(text);
    dialog.setIcon(icon);
    dialog.lineEdit()->hide();
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = text;
    switch (buttons)
    {
    case Buttons::Ok:
        dialog.cancelButton()->hide();
        // The request lists only what the user could press, so the hidden cancel button is left
        // out.
        request.buttons = {dialog.okButton()->text()};
        break;
    case Buttons::OkCancel:
        request.buttons = {dialog.okButton()->text(), dialog.cancelButton()->text()};
        break;
    case Buttons::YesNo:
        // The captions change before the request copies them; otherwise it would list the dialog's
        // former labels instead of Yes and No.
        dialog.okButton()->setText(TMessageBox::tr("Yes"));
        dialog.cancelButton()->setText(TMessageBox::tr("No"));
        request.buttons = {dialog.okButton()->text(), dialog.cancelButton()->text()};
        break;
    }
    return TDialogRunner::ask(dialog, request);
}
} // namespace

bool TMessageBox::information(QWidget* parent, const QString& title, const QString& text, bool showCancel)
{
    return runMessage(parent, title, text, TInputTextDialog::informationIcon(),
                      showCancel ? Buttons::OkCancel : Buttons::Ok) == QDialog::Accepted;
}

void TMessageBox::warning(QWidget* parent, const QString& title, const QString& text)
{
    // With a single button there is no choice to report, so the result is dropped.
    runMessage(parent, title, text, TInputTextDialog::warningIcon(), Buttons::Ok);
}

void TMessageBox::critical(QWidget* parent, const QString& title, const QString& text)
{
    runMessage(parent, title, text, TInputTextDialog::criticalIcon(), Buttons::Ok);
}

bool TMessageBox::question(QWidget* parent, const QString& title, const QString& text)
{
    return runMessage(parent, title, text, TInputTextDialog::questionIcon(), Buttons::YesNo) == QDialog::Accepted;
}

QString TMessageBox::getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                             QValidator* validator, bool* ok)
{
    TInputTextDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.message()->setText(label);
    dialog.lineEdit()->setText(text);
    // Cleared before the dialog runs, so that the early return on a refusal leaves it false.
    if (ok != nullptr)
        *ok = false;
    // The line edit does not take ownership: the caller's validator must outlive this call.
    if (validator != nullptr)
        dialog.lineEdit()->setValidator(validator);

    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = label;
    request.buttons = {dialog.okButton()->text(), dialog.cancelButton()->text()};
    // Starts equal to the initial text, so a difference after the run marks a supplied answer:
    // with "A" here, "B" afterwards is returned in place of the line edit's text.
    request.answer = text;
    if (TDialogRunner::ask(dialog, request) != QDialog::Accepted)
        return QString();
    if (ok != nullptr)
        *ok = true;
    // An answer given in place of the user replaces the text; a user's answer is in the line edit.
    const QString result = request.answer != text ? request.answer : dialog.lineEdit()->text();
    // Accepting an empty field answers an empty, not a null, string.
    return result.isNull() ? QString(QLatin1String("")) : result;
}
