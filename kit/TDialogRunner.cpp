/*
 * Puts modal questions to a user, or answers them without one. Dialogs pass through ask() and file
 * questions through fileQuestion(); both fill a request and hand it to answered(), which tries the
 * installed handler, then the unattended log, and otherwise returns false so that the real dialog
 * opens. The handler is shared by the whole process, and TScopedDialogHandler swaps it in and out.
 * askAsEditor() puts off the same path until an item view has opened its editor.
 */
#include "kit/TDialogRunner.h"

#include <QAbstractItemDelegate>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QFile>
#include <QFileDialog>
#include <QTextStream>

namespace
{
// Built on first use, so a handler can be installed even while other statics are still being set
// up.
TDialogRunner::Handler& currentHandler()
{
    static TDialogRunner::Handler handler;
    return handler;
}

const char* kindName(TDialogRunner::Kind kind)
{
    switch (kind)
    {
    case TDialogRunner::Kind::Message:
        return "message";
    case TDialogRunner::Kind::Dialog:
        return "dialog";
    case TDialogRunner::Kind::OpenFile:
        return "open-file";
    case TDialogRunner::Kind::SaveFile:
        return "save-file";
    case TDialogRunner::Kind::Folder:
        return "folder";
    }
    return "dialog";
}

// An unattended run never waits for a user: each request is written down and its default taken.
bool logUnattended(TDialogRunner::Request& request, int& result)
{
    const QString path = qEnvironmentVariable("ZARVO_DIALOG_LOG");
    if (path.isEmpty())
        return false;
    QFile file(path);
    // A log that cannot be opened loses the entry, but the default is still taken, so the run does
    // not block.
    if (file.open(QIODevice::Append | QIODevice::Text))
    {
        QTextStream out(&file);
        out << kindName(request.kind) << '\t' << request.title << '\t'
            << QString(request.text).replace(QLatin1Char('\n'), QLatin1String("\\n")) << '\t'
            << request.buttons.join(QLatin1Char('|')) << '\t' << request.defaultResult << '\n';
    }
    // A text question keeps the text it offered, as its OK button would.
    result = request.defaultResult;
    return true;
}

// The handler or the unattended log, when there is one; false leaves the question to the user.
bool answered(TDialogRunner::Request& request, int& result)
{
    if (const TDialogRunner::Handler& handler = currentHandler())
    {
        result = handler(request);
        return true;
    }
    return logUnattended(request, result);
}

QString fileQuestion(TDialogRunner::Kind kind, const QString& caption, const QString& folder,
                     const QString& filter, const std::function<QString()>& ask)
{
    TDialogRunner::Request request;
    request.kind = kind;
    request.title = caption;
    request.text = folder;
    request.filter = filter;
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    // Zero is a rejection: an unattended run cancels file questions, and the caller gets an empty
    // text.
    request.defaultResult = 0;
    int result = 0;
    if (answered(request, result))
        return result == QDialog::Accepted ? request.answer : QString();
    return ask();
}
} // namespace

TDialogRunner::Handler TDialogRunner::setHandler(Handler handler)
{
    // A moved-from std::function has an unspecified content, so the new handler is assigned
    // straight after the move.
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

// The request is a copy, so a handler's text answer is lost here; callers who need it use ask().
int TDialogRunner::exec(QDialog& dialog, Request request)
{
    return ask(dialog, request);
}

int TDialogRunner::ask(QDialog& dialog, Request& request)
{
    request.dialog = &dialog;
    if (request.title.isEmpty())
        request.title = dialog.windowTitle();
    int result = 0;
    if (answered(request, result))
    {
        // The dialog was not shown, yet code that reads dialog.result() afterwards finds the same
        // value as the caller.
        dialog.setResult(result);
        return result;
    }
    return dialog.exec();
}

QString TDialogRunner::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                       const QString& filter)
{
    return fileQuestion(Kind::OpenFile, caption, folder, filter,
                        [&] { return QFileDialog::getOpenFileName(parent, caption, folder, filter); });
}

QString TDialogRunner::getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                       const QString& filter)
{
    return fileQuestion(Kind::SaveFile, caption, folder, filter,
                        [&] { return QFileDialog::getSaveFileName(parent, caption, folder, filter); });
}

QString TDialogRunner::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    return fileQuestion(Kind::Folder, caption, folder, QString(),
                        [&] { return QFileDialog::getExistingDirectory(parent, caption, folder); });
}

TScopedDialogHandler::TScopedDialogHandler(TDialogRunner::Handler handler)
    : mPrevious(TDialogRunner::setHandler(std::move(handler)))
{
}

// Nested instances must end in reverse order, or an older handler is put back over a newer one.
TScopedDialogHandler::~TScopedDialogHandler()
{
    TDialogRunner::setHandler(std::move(mPrevious));
}

void TDialogRunner::askAsEditor(QAbstractItemDelegate* delegate, QDialog* dialog)
{
    if (!delegate || !dialog || dialog->property("asked").toBool())
        return;
    dialog->setProperty("asked", true);
    QPointer<QAbstractItemDelegate> owner(delegate);
    QPointer<QDialog> guard(dialog);
    // The zero timer fires once control is back in the event loop; with the dialog as its context
    // it is dropped if the dialog dies first.
    QTimer::singleShot(0, dialog,
                       [owner, guard]
                       {
                           exec(*guard, Request());
                           // The modal loop may have deleted the dialog or the delegate, hence the
                           // guarded pointers.
                           if (!guard || !owner)
                               return;
                           // Committing comes before closing, because closing lets the view delete
                           // the editor.
                           emit owner->commitData(guard);
                           emit owner->closeEditor(guard);
                       });
}
