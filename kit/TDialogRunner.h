// The one way the program runs a modal dialog: a test, or an unattended run, answers in place of a user.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemDelegate;
class QDialog;
class QWidget;

class TDialogRunner
{
public:
    enum class Kind
    {
        Message,  // a message box or question
        Dialog,   // any other modal dialog
        OpenFile, // a file to open
        SaveFile, // a file to save to
        Folder,   // a folder
    };

    // What is asked. A handler answers with the dialog's result (1 accepted, 0 rejected) and, for text
    // and file questions, the text in answer.
    struct Request
    {
        Kind kind = Kind::Dialog;
        QString title{};
        QString text{};
        QStringList buttons{}; // captions, in the order they stand
        int defaultResult = 1;
        QString answer{};    // the text of a text question; the file or folder chosen
        QString filter{};    // file dialogs
        QDialog* dialog = nullptr;
    };
    using Handler = std::function<int(Request&)>;

    // Installs the handler every later request goes to (none: the user answers); gives the one before.
    static Handler setHandler(Handler handler);

    // Runs the dialog modally, or hands the request to the handler, or (with ZARVO_DIALOG_LOG set) writes
    // it to that file and takes the default result.
    static int exec(QDialog& dialog, Request request);
    // The same, leaving the handler's text answer in request.answer (unchanged when a user answered).
    static int ask(QDialog& dialog, Request& request);
    // File and folder questions; an empty text when cancelled.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);
    // A dialog that is an item view's editor: it asks once the view has opened it (only the first time),
    // then the delegate commits its answer and closes it.
    static void askAsEditor(QAbstractItemDelegate* delegate, QDialog* dialog);
};

// Installs a handler for the lifetime of a test and puts the previous one back.
class TScopedDialogHandler
{
public:
    explicit TScopedDialogHandler(TDialogRunner::Handler handler);
    ~TScopedDialogHandler();
    TScopedDialogHandler(const TScopedDialogHandler&) = delete;
    TScopedDialogHandler& operator=(const TScopedDialogHandler&) = delete;

private:
    TDialogRunner::Handler mPrevious;
};
