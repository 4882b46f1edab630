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

int AskModalChoice(QDialog& form, const QString& text, const QList<TModalButton>& buttons, int defaultPlace)
{
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = form.windowTitle();
    request.text = text;
    // A disabled button is listed where it stands but answers nothing.
    QList<int> results;
    for (const TModalButton& button : buttons)
    {
        if (button.Button && button.Button->isHidden())
            continue;
        request.buttons.append(button.Caption);
        results.append(button.Button && !button.Button->isEnabled() ? 0 : button.Result);
    }
    request.defaultResult = defaultPlace;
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
    }
    form.removeEventFilter(&watch);
    if (watch.Shown)
        return answer;
    const int result = answer >= 1 && answer <= results.size() ? results[answer - 1] : 0;
    form.setResult(result);
    return result;
}
