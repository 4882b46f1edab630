// The plate map of the analysis workspace: wells or tubes of the current group as heat markers, with
// keyboard moves, tooltips, pools, "Use as Max", new groups and the heat-map CSV export.
#pragma once

#include "kit/TAspectRatioMixIn.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

class QAction;
class QDrag;
class TGroupItem;
class TTableProxyDelegate;
class TTableProxyModel;

using TGroupItemList = QList<TGroupItem*>;

// The swap button in the header corner: only its picture.
class TCornerButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TCornerButton(QWidget* parent = nullptr);
    void setImage(const QImage* image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* mImage = nullptr;
};

class TTableProxyView : public QTableView, public TAspectRatioMixIn
{
    Q_OBJECT

public:
    explicit TTableProxyView(QWidget* parent = nullptr);
    ~TTableProxyView() override;

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    double aspectRatio(QSize frameSize) override;
    void setModel(QAbstractItemModel* model) override;

    virtual void setTableModel(QObject* model);
    virtual void fitCells();
    virtual void decorateDrag(QDrag* drag);
    // Writes the heat-map statistics; a failure is told and leaves an existing file as it was.
    virtual void writeHeatmapCsv(const QString& fileName);
    virtual QModelIndex nextCell(int row, int column, bool rowOnly) const;
    virtual QModelIndex previousCell(int row, int column, bool rowOnly) const;
    virtual QModelIndex cellBelow(int row, int column) const;
    virtual QModelIndex cellAbove(int row, int column) const;

    TTableProxyModel* tableModel() const { return mTableModel; }
    TTableProxyDelegate* proxyDelegate() const { return mDelegate; }
    // The drag miniature of the current selection.
    QImage dragImage() const;
    // The context menu for a press at a viewport position, built but not run.
    QMenu* buildContextMenu(const QPoint& position);
    // The tooltip text of a cell, empty for none.
    QString toolTipText(const QModelIndex& index, bool* show = nullptr) const;
    TGroupItemList selectedGroupItems() const;

signals:
    void signalAnchorIndexChanged(const QModelIndex& index);
    void signalExportListModeData(const TGroupItemList& items);

public slots:
    virtual void slotCurrentGroupItemChanged(TGroupItem* item);
    void copy();
    void exportCSV();
    void createGroup();
    void slotUseAsMax();
    void slotPoolSamples();
    void slotCancelPooling();
    void slotUpdateView();
    void slotExportListModeData();
    virtual void slotSwapWellTubeView(bool checked = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void slotGroupMayHaveChanged();
    void slotRecomputeGroup();

private:
    bool holdsItem(int row, int column) const;
    QModelIndex cellOfGroupItem(TGroupItem* item) const;
    void selectAlone(const QModelIndex& index);
    void refreshCurrentGroupItem();
    void recalcCurrentGroup();

    QPointer<TTableProxyModel> mTableModel;
    TTableProxyDelegate* mDelegate = nullptr;
    int mGoalColumn = 0;
    bool mShiftPressed = false;
    bool mControlPressed = false;
    bool mPressedOnSelected = false;
    bool mPressActive = false;
    bool mLeftPress = false;
    bool mRightPress = false;
    bool mRecomputePending = false;
    QPoint mPressPosition;
    QPersistentModelIndex mPressIndex;
    QAction* mCopyAction = nullptr;
    QAction* mExportCsvAction = nullptr;
    QAction* mCreateGroupAction = nullptr;
    QAction* mUseAsMaxAction = nullptr;
    QAction* mPoolAction = nullptr;
    QAction* mCancelPoolAction = nullptr;
    QAction* mExportListModeAction = nullptr;
    QAction* mSwapAction = nullptr;
    TCornerButton* mCornerButton = nullptr;
    QImage mWellIcon;
    QImage mTubeIcon;
};
