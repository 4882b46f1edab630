// The progress form of batch jobs: the caller's step runs once per event-loop turn under it, and Cancel
// closes it at the next turn.
#pragma once

#include "app/TIdleForm.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TAProgress : public TIdleForm<QDialog>
{
    Q_OBJECT
public:
    explicit TAProgress(QWidget* mainForm = nullptr);

    // OK (1) once the step calls Finish, Cancel (2) after the operator's Cancel, 0 when the form failed.
    int Run(const QString& caption, int maximum, Step step);
    // One turn of the idle handler; nothing unless the form is active.
    void IdleStep();
    // The step line shows text and the bar moves on by one.
    void Advance(const QString& text);
    void Finish();
    void BtnCanelClicked();

    QLabel* lbProcessHeading = nullptr;
    QLabel* lbStepDetail = nullptr;
    QProgressBar* ctrlProgressBar = nullptr;
    QPushButton* BtCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape is the Cancel button's.
    void reject() override;
};
