#include "acq/TEventLogHost.h"

#include "acq/TEventLogger.h"
#include "kit/TGeometrySettingsPersisterList.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPoint>
#include <QSize>

TEventLogHost::TEventLogHost(TGeometrySettingsPersisterList& persisters)
{
    // The hidden owner keeps the "Event Log" window, a window of its own, out of the main window's children.
    auto* hidden = new QWidget(nullptr);
    hidden->setAttribute(Qt::WA_DeleteOnClose);
    mHidden = hidden;

    auto* window = new QMainWindow(hidden);
    window->setWindowTitle(QCoreApplication::translate("TMainWindowBase", "Event Log"));
    mWindow = window;

    mLog = std::make_unique<TEventLog>();
    mLogger = new TEventLogger(window, mLog.get());
    window->setCentralWidget(mLogger);

    persisters.add(window, QString::fromLatin1(kSettingsName), QPoint(100, 75), QSize(400, 600));
}

TEventLogHost::~TEventLogHost()
{
    shutdown();
    // The deletion that closing posted may never run once the event loop has ended.
    delete mHidden.data();
}

TEventLogger* TEventLogHost::logger() const
{
    return mLogger.data();
}

void TEventLogHost::shutdown()
{
    if (mShutDown)
        return;
    mShutDown = true;
    mLog->setLogger(nullptr);
    if (QWidget* hidden = mHidden.data())
        hidden->close();
}
