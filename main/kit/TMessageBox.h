// The program's only way to tell or ask the user: every call runs one modal TInputTextDialog.
#pragma once

#include <QObject>
#include <QString>

class QValidator;
class QWidget;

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
    // The text when accepted (ok set true); a null string when not (ok left false).
    static QString getText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                           QValidator* validator = nullptr, bool* ok = nullptr);

private:
    TMessageBox() = delete;
};
