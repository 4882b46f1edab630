// The main window that the program opens: the analysis window plus the Acquire side, its mode tabs
// "Analyse" and "Acquire", the acquisition tool bar, the worklist editor, the rules for closing while the
// instrument works, the unplugged instrument, and the companion program's mode.
#pragma once

#include "shell/TMainWindowBase.h"

#include <QUuid>

class TTrovlaneDialog;

class TMainWindow : public TMainWindowBase
{
    Q_OBJECT

public:
    TMainWindow(bool acquisitionEnabled, QWidget* parent = nullptr, Qt::WindowFlags flags = {},
                const QStringList& arguments = QStringList());
    ~TMainWindow() override;

    // The instrument's device interface class.
    static QUuid instrumentInterfaceClass();
    TTrovlaneDialog* worklistEditor() const { return mWorklistEditor; }

signals:
    void signalSelectTab(int tabIdx);

public slots:
    void readSettingsFrom(QSettings* settings) override;
    void writeSettingsTo(QSettings* settings) override;
    void constrainWindowsToScreens(const QList<QRect>& screens, int primary) override;
    void on_actionShowEventLog_triggered() override;
    void slotAboutToShowFileMenu() override;
    virtual void slotShowTrovlaneEditor();
    virtual void slotSelectTab(int index);
    // A device of the interface class has gone: acquisition stops and the user is told, once per removal.
    void slotDeviceChanged(const QUuid& interfaceId, const QString& path, bool arrived);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpModeTabs();

    TTrovlaneDialog* mWorklistEditor = nullptr;
};
