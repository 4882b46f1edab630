// The main window's diagnostic trace: the "Event Log" window, the trace that writes into it, and its shutdown.
#pragma once

#include "model/TEventLog.h"

#include <QPointer>

#include <memory>

class QMainWindow;
class QWidget;
class TEventLogger;
class TGeometrySettingsPersisterList;

class TEventLogHost
{
public:
    static constexpr const char* kSettingsName = "EventLog";

    // Makes the hidden top-level window (deleted when closed), the "Event Log" window inside it and the trace
    // whose logger is that window's central widget; the trace becomes the one gEventLog reaches. The window's
    // position, size and visibility are registered with persisters under "EventLog".
    explicit TEventLogHost(TGeometrySettingsPersisterList& persisters);
    // Shuts down when that has not been done yet.
    ~TEventLogHost();
    TEventLogHost(const TEventLogHost&) = delete;
    TEventLogHost& operator=(const TEventLogHost&) = delete;

    // Clears the trace's logger first, so that lines written while the program closes go nowhere, then closes
    // the hidden window, which deletes it with the "Event Log" window. The owner saves its settings before.
    void shutdown();

    TEventLog* eventLog() const { return mLog.get(); }
    // Null once the hidden window is gone (closing posts its deletion).
    QWidget* hiddenWindow() const { return mHidden.data(); }
    QMainWindow* eventLogWindow() const { return mWindow.data(); }
    TEventLogger* logger() const;

private:
    QPointer<QWidget> mHidden;
    QPointer<QMainWindow> mWindow;
    QPointer<TEventLogger> mLogger;
    std::unique_ptr<TEventLog> mLog;
    bool mShutDown = false;
};
