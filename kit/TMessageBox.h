// The program's only way to tell or ask the user: every call runs one modal TInputTextDialog.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QValidator;
class QWidget;
class TInputTextDialog;

class TMessageBox : public QObject
{
    Q_OBJECT
public:
    // True when accepted with OK.
    static bool information(QWidget* parent, const QString& title, const QString& text, bool showCancel = false);
    static void warning(QWidget* parent, const QString& title, const QString& text);
    static void critical(QWidget* parent, const QString& title, const QString& text);
    // True on "Yes".
    static bool question(QWidget* parent, const QString& title, const QString& text);
    // A question with buttons of the caller's captions; true on the first.
    static bool choose(QWidget* parent, const QString& title, const QString& text, const QString& first,
                       const QString& second);
    // The text when accepted (ok set true); a null string when not (ok left false).
    static QString getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                           QValidator* validator = nullptr, bool* ok = nullptr);
    // The window a question of code without a window of its own (the gating model's) is asked over.
    static QWidget* activeWindow();

    enum class Kind
    {
        Information,
        InformationWithCancel,
        Warning,
        Critical,
        Question,
        Text,
    };
    // Makes the dialog look as the kind shows it; the button captions, in the order they stand.
    static QStringList setUp(TInputTextDialog& dialog, Kind kind, const QString& title, const QString& text);

private:
    TMessageBox() = delete;
};
