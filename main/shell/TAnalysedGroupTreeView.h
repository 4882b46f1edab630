// The analysed group list: each analysed group shows its data group and method rows; the five commands, the
// FCS save and exports of a group's runs, the list-mode CSV export, and which drags may land on a group.
#pragma once

#include "kit/TObjectTreeView.h"

#include <QList>
#include <QPointer>

class QAction;
class QFrame;
class QMimeData;
class QProgressDialog;
class QSettings;
class TAnalysedGroup;
class TAnalysedGroupList;
class TAnalysisMethod;
class TGroup;
class TGroupItem;
class TGroupItemListMimeData;
class TGroupMimeData;
class TGroupModel;
class TRegion;

class TAnalysedGroupTreeView : public TObjectTreeView
{
    Q_OBJECT

public:
    explicit TAnalysedGroupTreeView(QWidget* parent = nullptr);

    virtual TGroupModel* groupModel() const;
    virtual void setGroupModel(TGroupModel* model);
    virtual QList<TAnalysedGroup*> selectedAnalysedGroups() const;
    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(const QModelIndex& index) override;
    QFrame* createToolPanel(QWidget* content, QWidget* parent);
    // The save button (fcs3, one file), "Export FCS 3.0" (fcs3, one per run) and "Export FCS 2.0" (one per
    // run, the spill-over under the program's own keyword).
    void saveAnalysedGroup(bool fcs3, bool onePerRun, bool ownSpilloverKeyword);
    TAnalysedGroupList* analysedGroupList() const { return mAnalysedGroupList; }
    QString lastAnalysedGroupDir() const { return mLastAnalysedGroupDir; }
    void setLastAnalysedGroupDir(const QString& folder) { mLastAnalysedGroupDir = folder; }
    // The drop position of the point over the item's rectangle, in QAbstractItemView's indicator codes.
    int dropPositionFor(const QPoint& point, const QRect& rect, const QModelIndex& index) const;

    QAction* newAction() const { return mNewAction; }
    QAction* openAction() const { return mOpenAction; }
    QAction* saveAction() const { return mSaveAction; }
    QAction* duplicateAction() const { return mDuplicateAction; }
    QAction* deleteAction() const { return mDeleteAction; }

signals:
    void signalPreparingToSave();
    void signalDeletedAnalyzedGroupUsing(TGroup* dataGroup);
    void signalDeletedAnalyzedGroupUsing(TAnalysisMethod* analysisMethod);

public slots:
    void slotNewAnalysedGroup(bool checked = false);
    void slotOpenAnalysedGroup(bool checked = false);
    void slotSaveAnalysedGroup(bool checked = false);
    void slotDuplicateAnalysedGroup(bool checked = false);
    void slotDeleteAnalysedGroup(bool checked = false);
    void slotCurrentGroupChanged(TGroup* newGroup);
    virtual void slotReadUserSettings(QSettings* settings);
    virtual void slotWriteUserSettings(QSettings* settings);
    void slotExportListModeData(const QList<TGroupItem*>& groupItemList);

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void clearDragState();
    void hideRunRows(TAnalysedGroup* group);
    QProgressDialog* newProgressDialog(int maximum);

    TGroupModel* mGroupModel = nullptr;
    QPointer<TAnalysedGroupList> mAnalysedGroupList;
    QString mLastAnalysedGroupDir;
    QAction* mNewAction = nullptr;
    QAction* mOpenAction = nullptr;
    QAction* mSaveAction = nullptr;
    QAction* mDuplicateAction = nullptr;
    QAction* mDeleteAction = nullptr;
    const TGroupMimeData* mDraggedGroups = nullptr;
    const QMimeData* mDraggedAnalysis = nullptr;
    const QMimeData* mDraggedRegionData = nullptr;
    TRegion* mDraggedRegion = nullptr;
    const TGroupItemListMimeData* mDraggedGroupItems = nullptr;
};
