/*
 * Measures time from the GUI dispatcher's last awake signal, which restarts one shared timer.
 */
#include "kit/TEventLoopPass.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace
{
struct TPassClock
{
    // Turns null when the dispatcher is destroyed, so a successor is noticed and connected anew.
    QPointer<QAbstractEventDispatcher> dispatcher;
    QElapsedTimer started;
};

TPassClock& passClock()
{
    static TPassClock clock;
    return clock;
}
} // namespace

qint64 TEventLoopPass::elapsedMs()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Keeps the unlocked static clock to the GUI thread.
    if (!app || QThread::currentThread() != app->thread())
        return 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return 0;
    TPassClock& clock = passClock();
    if (clock.dispatcher != dispatcher)
    {
        // Watched from the first question on; the question itself is taken as a pass's start.
        clock.dispatcher = dispatcher;
        clock.started.start();
        // Direct, so the timer restarts before the pass's work runs: a slice asking 12 ms later
        // gets 12.
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher,
                         [] { passClock().started.start(); }, Qt::DirectConnection);
    }
    return clock.started.elapsed();
}
