// A form of several buttons, each closing it with its own modal result, asked through the dialog seam: the
// seam lists the buttons' captions as they are written ("Adjust\r\nSettings" too) and its answer (the
// button's place, from 1) is a click of that button, whose result it gives.
#pragma once

#include <QList>
#include <QString>

class QDialog;
class QPushButton;

struct TModalButton
{
    QPushButton* Button = nullptr;
    QString Caption;
    int Result = 0;
};

// Gives each button its caption (a "\r" or "\r\n" breaks the line on screen) and shows it.
void SetModalCaption(QPushButton* button, const QString& caption);

// Runs form modally through the seam with the shown, listed buttons; the button's result, or 0 when the
// answer names none. defaultPlace is what an unattended run takes (0: the last
// button). With failed, it tells whether the form could not run (an exception; the result is then 0).
int AskModalChoice(QDialog& form, const QString& text, const QList<TModalButton>& buttons, int defaultPlace = 1,
                   bool* failed = nullptr);
