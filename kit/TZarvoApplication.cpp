#include "kit/TZarvoApplication.h"

#include "kit/TDropStyle.h"
#include "platform/ZarvoSingleApplication.h"

#include <QEvent>
#include <QFont>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The signal's end of the self-pipe: a handler may only write a byte; the event loop reads it.
int g_terminateWrite = -1;

void onTerminate(int)
{
    const char byte = 1;
    if (g_terminateWrite >= 0)
        [[maybe_unused]] const ssize_t written = ::write(g_terminateWrite, &byte, 1);
}
} // namespace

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
    int ends[2];
    if (g_terminateWrite >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_terminateWrite = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [notifier, read = ends[0]] {
        char bytes[16];
        while (::read(read, bytes, sizeof bytes) > 0)
        {
        }
        notifier->setEnabled(false);
        // exit, not quit: quit asks the windows to close, and a window that declines keeps the program.
        QApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = &onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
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
