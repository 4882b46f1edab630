// The quantities (doses) of an analysed group's wells for its dose-response: typed, pasted or read from the
// sample IDs, stored on the runs on OK; a "VC" sample ID names the vehicle control, the 100 % reference.
#pragma once

#include <QDialog>
#include <QPointer>

class QContextMenuEvent;
class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class TAnalysedGroup;
class TGroupItem;

class TIC50SetupDialog : public QDialog
{
    Q_OBJECT

public:
    enum Column
    {
        kWellColumn = 0,
        kSampleIdColumn = 1,
        kQuantityColumn = 2
    };

    explicit TIC50SetupDialog(TAnalysedGroup* group, QWidget* parent = nullptr);

    QTableWidget* table() const { return mTableWidget; }
    // Six significant digits, then nothing past the fourth decimal (cut, not rounded).
    static QString quantityText(double quantity);
    // The row's number; 0 for a text that is none.
    double quantityAt(int row) const;

public slots:
    virtual void slotCopy();
    virtual void slotPaste();
    virtual void slotLoadValues();
    virtual void slotSaveValues();
    virtual void slotUseSampleIDClicked(bool checked);
    virtual void slotItemActivatedHandler(QTableWidgetItem* item);
    virtual void slotCellActivatedHandler(int row, int column);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setupForm();
    void setQuantityText(int row, const QString& text);

    TAnalysedGroup* mGroup = nullptr;
    QList<TGroupItem*> mItems;
    // The vehicle control named by the sample IDs; it becomes the reference only on OK.
    QPointer<TGroupItem> mPendingReference;
    QVBoxLayout* mVBoxLayout = nullptr;
    QHBoxLayout* mHBoxLayout = nullptr;
    QTableWidget* mTableWidget = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    QPushButton* mUseSampleIdButton = nullptr;
};
