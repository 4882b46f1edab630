// The non-modal "Region List" window: the regions of the current analysis method in a table.
#pragma once

#include <QDialog>

class QPushButton;
class TRegionListWidget;
class TRegionManager;

class TRegionListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TRegionListDialog(QWidget* parent = nullptr);

    virtual void toggleVisible();
    void setRegionManager(TRegionManager* manager);
    TRegionListWidget* listWidget() const { return mListWidget; }

public slots:
    void regionManagerChanged();

private slots:
    void newRegion(bool checked);
    void deleteRegion(bool checked);
    void helpDialog(bool checked);
    void closeDialog(bool checked);
    void resizeDialog(bool checked);

protected:
    virtual void polished() {}
    bool event(QEvent* event) override;

private:
    TRegionListWidget* mListWidget = nullptr;
    QPushButton* mBtnNew = nullptr;
    QPushButton* mBtnDelete = nullptr;
    QPushButton* mBtnHelp = nullptr;
    QPushButton* mBtnClose = nullptr;
    QPushButton* mBtnResize = nullptr;
};
