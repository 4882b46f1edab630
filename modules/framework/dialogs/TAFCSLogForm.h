// The event-log viewer: the engine's log filtered by entry type, and its export to a text file.
#pragma once

#include "ZarvoCoreExports.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // As the check boxes stand when the form is shown: Errors, Warnings, Status, Action.
    void FormShow();

    ZarvoHandle mEngine = 0;
    bool mChoices[4] = {true, true, true, true};
};
