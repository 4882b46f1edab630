// The one overlay dialog of the program: the overlay rows of the histogram plot last given, edited in place
// so the plot redraws while the dialog stays open. Closes itself when the current well leaves the plot's
// analysed group.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TGroupItem;
class TOverlayItemHead;
class TOverlayTableView;
class TPlotBase;

class TOverlayDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TOverlayDialog(QWidget* parent = nullptr);

    // The plot's overlay rows; none empties the dialog.
    void setPlot(TPlotBase* plot);

    TOverlayTableView* tableView() const { return mTableView; }
    QLabel* plotNameLabel() const { return mPlotNameLabel; }
    QPushButton* deleteButton() const { return mDeleteButton; }
    QPushButton* closeButton() const { return mCloseButton; }
    QPushButton* helpButton() const { return mHelpButton; }

public slots:
    void slotCurrentGroupItemChanged(TGroupItem* newItem, TGroupItem* oldItem);
    void slotHeadItemChanged(TOverlayItemHead* head);
    void slotDeleteItem();
    void slotHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TOverlayTableView* mTableView = nullptr;
    QLabel* mPlotNameLabel = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    QPushButton* mCloseButton = nullptr;
    QPushButton* mDeleteButton = nullptr;
    QPushButton* mHelpButton = nullptr;
    QLabel* mHelpText1 = nullptr;
    QLabel* mHelpText2 = nullptr;
    QLabel* mHelpText3 = nullptr;
    QHBoxLayout* mOuterLayout = nullptr;
    QVBoxLayout* mInnerLayout = nullptr;
};
