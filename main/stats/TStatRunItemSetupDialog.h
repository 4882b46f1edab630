// "Group Stats Setup": the runs of the current analysed group with the Show row and the Well, Sample ID
// and Date columns, where the runs are reordered and the Date column switched off.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class TStatRunItemPanel;
class TStatRunItemTableView;

class TStatRunItemSetupDialog : public QDialog
{
    Q_OBJECT

public:
    TStatRunItemSetupDialog(QWidget* mainWindow, TStatRunItemPanel* panel);

    TStatRunItemTableView* view() const { return mView; }

private:
    QLabel* mTitleLabel = nullptr;
    TStatRunItemTableView* mView = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    TStatRunItemPanel* mPanel = nullptr;
};
