#include "kit/TToolPlatform.h"

#include <QCoreApplication>
#include <QTimer>

void chooseToolPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void waitForEvents(int ms)
{
    // The timer's own event ends the wait when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
