// The floating panel "Group Stats": the statistics table of the current analysed group, one row per run;
// prints it, copies it and exports it as a CSV file with a short header block.
#pragma once

#include "kit/TFloatingPanel.h"

#include <QPointer>

class QPrinter;
class QPushButton;
class TAnalysedGroup;
class TGroup;
class TStatRunItemTableView;

class TStatRunItemPanel : public TFloatingPanel
{
    Q_OBJECT

public:
    explicit TStatRunItemPanel(QWidget* mainWindow);

    TStatRunItemTableView* view() const { return mView; }
    TAnalysedGroup* currentGroup() const { return mCurrentGroup; }
    void setControlsDisabled(bool disabled) override;
    QIcon createIcon(const QString& text) override;
    // The CSV file's bytes as the export writes them: Latin-1, every line ending CR LF.
    QByteArray csvBytes() const;

public slots:
    virtual void slotShowSetup();
    virtual void slotCurrentGroupChanged(TGroup* group);
    virtual void slotCopy();
    void slotExportCSV();
    void slotPrintStats();
    void slotPrintPreviewRequested(QPrinter* printer);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TStatRunItemTableView* mView = nullptr;
    QPointer<TAnalysedGroup> mCurrentGroup;
    QPointer<QWidget> mMainWindow;
    QPushButton* mSetupButton = nullptr;
    QPushButton* mExportButton = nullptr;
    QPushButton* mPrintButton = nullptr;
};
