// The share of dots a plot shows, 1 to 100 %.
#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

class TACustomDotsToDisplay : public QDialog
{
    Q_OBJECT
public:
    explicit TACustomDotsToDisplay(QWidget* mainForm = nullptr);

    // OK (1) or Cancel (2), through the dialog seam.
    int Execute(double percent);
    int GetDotsToDisplay() const;

    QSpinBox* editDTD = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override { done(2); }
};
