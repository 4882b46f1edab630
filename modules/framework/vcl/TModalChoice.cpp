#include "vcl/TModalChoice.h"

#include "kit/TDialogRunner.h"

#include <QDialog>
#include <QEvent>
#include <QPushButton>

namespace
{
// Tells whether the form itself was shown: then its result is a button's own; else the seam answered
// with a place in the list.
class ShowWatch : public QObject
{
public:
    bool Shown = false;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Shown = true;
        return QObject::eventFilter(object, event);
    }
};
} // namespace

void SetModalCaption(QPushButton* button, const QString& caption)
{
    QString shown = caption;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    button->setText(shown);
}

int AskModalChoice(QDialog& form, const QString& text, const QList<TModalButton>& buttons, int defaultPlace,
                   bool* failed)
{
    if (failed)
        *failed = false;
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = form.windowTitle();
    request.text = text;
    // A disabled button is listed where it stands but answers nothing.
    QList<const TModalButton*> listed;
    for (const TModalButton& button : buttons)
    {
        if (button.Button && button.Button->isHidden())
            continue;
        request.buttons.append(button.Caption);
        listed.append(&button);
    }
    request.defaultResult = defaultPlace > 0 ? defaultPlace : static_cast<int>(listed.size());
    ShowWatch watch;
    form.installEventFilter(&watch);
    int answer = 0;
    try
    {
        answer = TDialogRunner::ask(form, request);
    }
    catch (...)
    {
        answer = 0;
        if (failed)
            *failed = true;
    }
    form.removeEventFilter(&watch);
    if (watch.Shown)
        return answer;
    // The seam's answer is a click of that button: what the button does, it does now.
    const TModalButton* chosen = answer >= 1 && answer <= listed.size() ? listed[answer - 1] : nullptr;
    if (!chosen || (chosen->Button && !chosen->Button->isEnabled()))
    {
        form.setResult(0);
        return 0;
    }
    form.setResult(chosen->Result);
    if (chosen->Button)
        chosen->Button->click();
    return form.result();
}
