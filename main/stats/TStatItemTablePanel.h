// The floating panel "Current Run Stats": the current run's values of its method's statistics template, in
// the columns and order chosen in the set-up dialog; prints and copies the table, and drags stats out.
#pragma once

#include "kit/TFloatingPanel.h"

#include <QPointer>

class QPrinter;
class QPushButton;
class TGroupItem;
class TStatItemTableSetupDialog;
class TStatItemTableView;

class TStatItemTablePanel : public TFloatingPanel
{
    Q_OBJECT

public:
    explicit TStatItemTablePanel(QWidget* mainWindow);
    ~TStatItemTablePanel() override;

    TStatItemTableView* view() const { return mView; }
    TGroupItem* currentGroupItem() const { return mCurrentGroupItem; }
    TStatItemTableSetupDialog* setupDialog() const;
    void setTableMode(int mode);
    void setControlsDisabled(bool disabled) override;
    QIcon createIcon(const QString& text) override;

public slots:
    void slotShowSetup();
    void slotCurrentGroupItemChanged(TGroupItem* item);
    virtual void slotCopy();
    void slotPrintStats();
    void slotPrintPreviewRequested(QPrinter* printer);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TStatItemTableView* mView = nullptr;
    QPointer<TGroupItem> mCurrentGroupItem;
    QPointer<QWidget> mMainWindow;
    QPointer<TStatItemTableSetupDialog> mSetupDialog;
    QPushButton* mSetupButton = nullptr;
    QPushButton* mPrintButton = nullptr;
};
