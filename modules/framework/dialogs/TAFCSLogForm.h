// The event-log viewer: the engine's log filtered by entry type, and its export to a text file.
#pragma once

#include "ZarvoCoreExports.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TAFCSLogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAFCSLogForm(QWidget* parent = nullptr);

    // Shows the engine's log modally (through the dialog seam).
    int ShowLog(ZarvoHandle engine);
    // The checked types' entries into the memo.
    void RefreshLog();
    void BtnCloseClick();
    // Asks for a file and exports the log to it; a failed export is told.
    void Button1Click();

    QPlainTextEdit* MemoEventLog = nullptr;
    QCheckBox* CBError = nullptr;
    QCheckBox* CBWarning = nullptr;
    QCheckBox* CBStatus = nullptr;
    QCheckBox* CBAction = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BtnClose = nullptr;

    // The history mode of a build that keeps a history of its runs: a grid of the history file's rows,
    // newest first, under a header row, exported as a copy of the file. The build gives the file and
    // the export.
    int ShowHistoryLog(ZarvoHandle engine);
    bool HistoryMode() const { return mHistoryMode; }
    void ShowLogList();
    // The rows of a history file's Latin-1 text, in file order: the header line (its upper case holds
    // "DATE, ") skipped while no row is kept, each line split at commas and each cell trimmed.
    static QList<QStringList> HistoryRows(const QByteArray& text);
    virtual QString HistoryFileName() const { return QString(); }
    // 0 when written.
    virtual int ExportHistory(const QString&) { return -1; }
    QTableWidget* LogList = nullptr;
    // The file name the event log's export proposes (none by default); with one, the export proposes it
    // in the samples folder and takes a relative answer there, as the history's export does.
    QString EventLogFileName;
    static QString InSamplesFolder(const QString& file);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // As the check boxes stand when the form is shown: Errors, Warnings, Status, Action.
    void FormShow();

    void SetHistoryMode(bool on);
    void ClearLogList();

    bool mHistoryMode = false;

protected:
    ZarvoHandle mEngine = 0;

private:
    bool mChoices[4] = {true, true, true, true};
};
