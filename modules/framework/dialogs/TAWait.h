// The please-wait form the start-up shows while the program initialises.
#pragma once

#include <QDialog>

class QLabel;

class TAWait : public QDialog
{
    Q_OBJECT
public:
    explicit TAWait(QWidget* mainForm = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* LbText = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
