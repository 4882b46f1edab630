// Asks what an edit that makes a region global does to the runs with their own placements.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class QTextEdit;

class TLocalGlobalRegionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TLocalGlobalRegionDialog(QWidget* parent = nullptr);

    // 0 Cancel, 1 Keep Local, 2 Force Global.
    static int askKeepLocalOrForceGlobal(QWidget* parent);
    // 1 OK, 0 Cancel.
    static int confirmMakeGlobal(QWidget* parent);

    // The dialog as each question shows it.
    void setUpKeepLocalOrForceGlobal();
    void setUpConfirmMakeGlobal();

    bool isForceGlobal() const { return mForceGlobal; }
    QPushButton* firstButton() const { return mFirstButton; }
    QPushButton* secondButton() const { return mSecondButton; }

public slots:
    void forceGlobalClicked();

private:
    bool mForceGlobal = false;
    QTextEdit* mTextEdit = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    QPushButton* mFirstButton = nullptr;
    QPushButton* mSecondButton = nullptr;
};
