// The tray message: a question about the tray with its picture, where the operator picks a well, a tube or
// a wash place, or just reads an instruction.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TAutoLoaderBase;

class TAAutoLoaderMsg : public QDialog
{
    Q_OBJECT
public:
    explicit TAAutoLoaderMsg(QWidget* parent = nullptr);

    // Each answers 1 for "&OK", 2 for "Cancel" and 0 when the form could not be shown. After a 1 or 2
    // row and column hold the frame's selection; after a 0 they are left as received (the wash place's
    // questions: row 0 with their place).
    int AskWell(const QString& message, int& row, int& column);
    int AskBackflushPlace(const QString& message, int& row, int& column);
    int AskQuickCleanPlace(const QString& message, int& row, int& column);
    int ShowTrayMessage(const QString& message);

    QLabel* Image1 = nullptr;
    QLabel* LMsg = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;
    TAutoLoaderBase* AutoLoaderBase = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The form sees the keys before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FormKeyDown(int key);
    void BtOKClick();
    void BtCancelClick();

private:
    void Prepare(const QString& message);
    int Ask(const QString& message);
    int AskPlace(const QString& message, int& row, int& column, int washPlace);
};
