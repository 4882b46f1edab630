#include "kit/TZarvoApplication.h"

#include "kit/TDropStyle.h"
#include "kit/TTerminateSignal.h"
#include "platform/ZarvoSingleApplication.h"

#include <QEvent>
#include <QFont>
#include <QSocketNotifier>

TZarvoApplication::TZarvoApplication(const QString& id, int& argc, char** argv)
    : QApplication(argc, argv)
    , mSingleInstance(std::make_unique<CZarvoSingleApplication>(id))
{
    // Every widget of the program, windows and dialogs alike, draws in the program's own style.
    QApplication::setStyle(new TDropStyle);
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPointSize(8);
    QApplication::setFont(font);
}

TZarvoApplication::~TZarvoApplication() = default;

void TZarvoApplication::quitOnTerminate()
{
    std::unique_ptr<QSocketNotifier> notifier = TTerminateSignal::notifier(this);
    if (!notifier)
        return;
    QSocketNotifier* own = notifier.release();
    connect(own, &QSocketNotifier::activated, this, [own] {
        TTerminateSignal::drain();
        own->setEnabled(false);
        // exit, not quit: quit asks the windows to close, and a window that declines keeps the program.
        QApplication::exit(0);
    });
}

bool TZarvoApplication::event(QEvent* event)
{
    // Told before Qt handles it, so that floating panels hide before the application loses focus.
    if (event->type() == QEvent::ApplicationActivate)
        emit signalActivationChanged(true);
    else if (event->type() == QEvent::ApplicationDeactivate)
        emit signalActivationChanged(false);
    return QApplication::event(event);
}
