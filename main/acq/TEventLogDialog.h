// The event log window: a heading, one row per log line, four boxes that filter the lines by entry type and
// an Export button. This generic form has no log to show; the acquisition program's dialog fills and
// exports the assay engine's log.
#pragma once

#include <QDialog>

class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;

class TEventLogDialog : public QDialog
{
    Q_OBJECT

public:
    // The entry types of the log, as bits of the type mask the engine's log query takes.
    enum EntryType
    {
        Action = 1,
        Status = 2,
        Warning = 4,
        Error = 8,
        AllTypes = 15,
    };

    // fillNow: the list is filled while the dialog is built.
    explicit TEventLogDialog(QWidget* parent = nullptr, bool fillNow = true);

    // Runs the generic dialog modally over the main window and deletes it when it closes: the base main
    // window's "Show EventLog" command.
    static int showEventLog(QWidget* mainWindow);

    int typeMask() const { return mTypeMask; }
    QListWidget* entryList() const { return mEntryList; }
    QButtonGroup* typeGroup() const { return mTypeGroup; }
    QPushButton* exportButton() const;
    // The rows as they stand, top to bottom.
    QStringList rows() const;

    // True when a log could be shown.
    virtual bool fillLog();

protected slots:
    void slotCheckBoxClicked(int nId);
    virtual void slotExportButtonClicked();

protected:
    QLabel* mTitleLabel = nullptr;
    QListWidget* mEntryList = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    QButtonGroup* mTypeGroup = nullptr;
    int mTypeMask = AllTypes;
};
