// The acquisition program's event log window: the log of the acquisition manager's assay engine, that of
// the session being acquired or, with none open, the one stored in the file of the run selected in the
// workspace; exported whole to a ".log" text file.
#pragma once

#include "acq/TEventLogDialog.h"

#include <QPointer>

class CZarvoAssayEngine;
class TAcqManager;

class TAcqEventLogDialog : public TEventLogDialog
{
    Q_OBJECT

public:
    // The manager may be null: the list then stays empty and Export is disabled.
    TAcqEventLogDialog(QWidget* mainWindow, TAcqManager* acqManager);

    // Runs the dialog modally over the main window and deletes it when it closes: the acquisition main
    // window's "Show EventLog" command.
    static int showEventLog(QWidget* mainWindow, TAcqManager* acqManager);

    bool fillLog() override;

protected slots:
    void slotExportButtonClicked() override;

private:
    // The manager's engine, null without manager or engine.
    CZarvoAssayEngine* logEngine() const;
    // Without an acquisition session the engine takes the log stored in the selected run's file.
    void selectLog(CZarvoAssayEngine* engine) const;

    QPointer<TAcqManager> mAcqManager;
};
