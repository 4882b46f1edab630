// The New Data Set question about a file that exists: Overwrite (Yes 6), Append (No 7) or Cancel (2).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TASessionMsg : public QDialog
{
    Q_OBJECT
public:
    explicit TASessionMsg(QWidget* parent = nullptr);

    // The third button reads "Save As" when cancelAsSaveAs; it answers Cancel either way, as Escape does.
    int Ask(bool showAppend, bool showOverwrite, const QString& message, bool cancelAsSaveAs);

    QLabel* LMsg = nullptr;
    QPushButton* BtAppend = nullptr;
    QPushButton* BtOverwrite = nullptr;
    QPushButton* BtCancel = nullptr;

protected:
    void reject() override { done(2); }
    void showEvent(QShowEvent* event) override;
};
