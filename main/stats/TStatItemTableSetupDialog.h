// "Current Run Stats Setup": the current method's statistics template with the Show row and every column,
// where stats and expressions are added, deleted and reordered and the panel's columns chosen.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class TStatItemTablePanel;
class TStatItemTableView;

class TStatItemTableSetupDialog : public QDialog
{
    Q_OBJECT

public:
    TStatItemTableSetupDialog(QWidget* mainWindow, TStatItemTablePanel* panel);

    TStatItemTableView* view() const { return mView; }
    void refreshTemplate();

public slots:
    void slotAddNewStat();
    void slotAddNewExpression();
    void slotDeleteStat();

private:
    QLabel* mTitleLabel = nullptr;
    TStatItemTableView* mView = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    TStatItemTablePanel* mPanel = nullptr;
};
