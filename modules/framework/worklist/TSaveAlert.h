// The question whether a changed worklist is to be saved: Yes 6, No 7, Cancel 2.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TSaveAlert : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveAlert(QWidget* owner = nullptr);

    // Shown centred on its owner, through the dialog seam.
    int Execute();

    QLabel* LbText = nullptr;
    QPushButton* BtnYes = nullptr;
    QPushButton* BtnNo = nullptr;
    QPushButton* BtnCancel = nullptr;

    void BtnYesClick() { done(6); }
    void BtnNoClick() { done(7); }
    void BtnCancelClick() { done(2); }

protected:
    // Escape answers as Cancel.
    void reject() override { BtnCancelClick(); }
    void showEvent(QShowEvent* event) override;
};
