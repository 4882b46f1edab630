/*
 * Builds a TInputTextDialog on the stack for each message, describes the same message in a
 * TDialogRunner::Request and passes both to TDialogRunner::ask. setUp fits the dialog to a kind
 * and gives back the visible captions for the request. The fixed kinds run through runMessage,
 * while choose and getText fill their own request because they replace the captions or carry an
 * answer. Where an answer is returned, a result other than QDialog::Accepted counts as a refusal.
 */
#include "kit/TMessageBox.h"

#include "kit/TDialogRunner.h"
#include "kit/TInputTextDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QWidget* TMessageBox::activeWindow()
{
    // Null when none of the program's windows is active.
    return QApplication::activeWindow();
}

QStringList TMessageBox::setUp(TInputTextDialog& dialog, Kind kind, const QString& title, const QString& text)
{
    dialog.setWindowTitle(title);
    dialog.message()->setText(text);
    switch (kind)
    {
    case Kind::Information:
    case Kind::InformationWithCancel:
        dialog.setIcon(TInputTextDialog::informationIcon());
        break;
    case Kind::Warning:
        dialog.setIcon(TInputTextDialog::warningIcon());
        break;
    case Kind::Critical:
        dialog.setIcon(TInputTextDialog::criticalIcon());
        break;
    // No icon is set here; the captions change, and must do so before they are read back for the
    // returned list.
    case Kind::Question:
        dialog.okButton()->setText(tr("Yes"));
        dialog.cancelButton()->setText(tr("No"));
        break;
    case Kind::Text:
        break;
    }
    if (kind != Kind::Text)
        dialog.lineEdit()->hide();
    // These kinds offer no choice, so the second button goes and one caption is returned: Warning
    // gives the OK caption alone, Question gives the translated Yes and No.
    if (kind == Kind::Information || kind == Kind::Warning || kind == Kind::Critical)
    {
        dialog.cancelButton()->hide();
        return {dialog.okButton()->text()};
    }
    return {dialog.okButton()->text(), dialog.cancelButton()->text()};
}

namespace
{
int runMessage(QWidget* parent, const QString& title, const QString& text, TMessageBox::Kind kind)
{
    TInputTextDialog dialog(parent);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = text;
    // Has to come before ask, as it both prepares the dialog and yields the request's captions.
    request.buttons = TMessageBox::setUp(dialog, kind, title, text);
    return TDialogRunner::ask(dialog, request);
}
} // namespace

bool TMessageBox::information(QWidget* parent, const QString& title, const QString& text, bool showCancel)
{
    return runMessage(parent, title, text, showCancel ? Kind::InformationWithCancel : Kind::Information) ==
           QDialog::Accepted;
}

void TMessageBox::warning(QWidget* parent, const QString& title, const QString& text)
{
    runMessage(parent, title, text, Kind::Warning);
}

void TMessageBox::critical(QWidget* parent, const QString& title, const QString& text)
{
    runMessage(parent, title, text, Kind::Critical);
}

bool TMessageBox::question(QWidget* parent, const QString& title, const QString& text)
{
    return runMessage(parent, title, text, Kind::Question) == QDialog::Accepted;
}

bool TMessageBox::choose(QWidget* parent, const QString& title, const QString& text, const QString& first,
                         const QString& second)
{
    TInputTextDialog dialog(parent);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = text;
    // setUp writes Yes and No, so the caller's captions must follow it; the list it returns would
    // hold the replaced ones and is ignored.
    setUp(dialog, Kind::Question, title, text);
    dialog.okButton()->setText(first);
    dialog.cancelButton()->setText(second);
    request.buttons = {first, second};
    return TDialogRunner::ask(dialog, request) == QDialog::Accepted;
}

QString TMessageBox::getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                             QValidator* validator, bool* ok)
{
    TInputTextDialog dialog(parent);
    const QStringList buttons = setUp(dialog, Kind::Text, title, label);
    dialog.lineEdit()->setText(text);
    // Cleared before the dialog runs, so the refusal path can return without touching ok again.
    if (ok != nullptr)
        *ok = false;
    if (validator != nullptr)
        dialog.lineEdit()->setValidator(validator);

    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = label;
    request.buttons = buttons;
    // Starts equal to the text so that a difference after ask marks a given answer: with text A
    // and answer B the result is B, with answer still A the line edit is read.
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
