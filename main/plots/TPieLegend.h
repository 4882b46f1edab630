// The heat-map sectors as a ring around a hub: each sector names its analysed group, sample group, method and
// statistic, takes drops that set it up, and is selected by a click (the hub selects all).
#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QPointF>
#include <QPointer>

#include <vector>

class QAction;
class QMenu;
class QMimeData;
class QPainterPath;
class QRadialGradient;
class TAnalysedGroup;
class TAnalysedGroupList;
class TGroupModel;
class THeatMapGroup;
class THeatMapGroupList;

// The outline and label centre of one drawn sector; the legend owns the outline.
class TPieSectorInfo
{
public:
    TPieSectorInfo() = default;
    TPieSectorInfo(QPainterPath* outline, QPointF labelPosition)
        : outline(outline), labelPosition(labelPosition)
    {
    }
    virtual ~TPieSectorInfo() = default;

    QPainterPath* outline = nullptr;
    QPointF labelPosition;
};

class TPieLegend : public QFrame
{
    Q_OBJECT

public:
    // Hit-test results besides a sector index.
    static constexpr int kHub = -1;
    static constexpr int kNowhere = -2;

    explicit TPieLegend(QWidget* parent = nullptr);
    ~TPieLegend() override;

    void setHeatMapGroupList(THeatMapGroupList* list);
    THeatMapGroupList* heatMapGroupList() const;
    void setAnalysedGroupList(TAnalysedGroupList* list);
    TAnalysedGroupList* analysedGroupList() const;
    TGroupModel* groupModel() const;

    int hitTest(const QPointF& point) const;
    // The sector's outline, the hub's for -1, else null.
    const QPainterPath* sectorPath(int index) const;
    int sectorCount() const { return int(mSectors.size()); }
    QPointF labelPosition(int index) const;
    int diameter() const { return mDiameter; }
    bool isHighlightOn() const { return mHighlightOn; }
    int highlightedSector() const { return mHighlightedSector; }
    // The text drawn in the sector.
    QString sectorLabel(int index) const;

    // A drop at the position, dragged from the source (null: not from this program's widgets); true when it
    // set a sector up.
    bool dropData(const QMimeData* data, const QPointF& position, const QObject* source);

    // The context menu for a point; the caller owns it.
    QMenu* buildContextMenu(const QPoint& position);
    QAction* copyAction() const { return mCopyAction; }
    QAction* clearAction() const { return mClearAction; }
    QAction* logAction() const { return mLogAction; }

signals:
    void signalSingleSectorClicked(int sectorNumber, bool enable, bool singleSector);
    void signalAllSectorsClicked();

public slots:
    void slotModelReset();
    void slotNumSectorsChanged();
    void slotSectorChanged(int newSector, int oldSector);
    virtual void slotCopy(bool checked);
    virtual void slotClearSector(bool checked);
    virtual void slotToggleLogDisplay(bool checked);

protected slots:
    void slotDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildGeometry();
    void clearSectors();
    void setHighlight(bool on, int sector);
    THeatMapGroup* heatMapGroupAt(int sector) const;
    TAnalysedGroup* analysedGroupAt(int sector) const;
    // The sector a drop sets up: the place itself, or for the hub a new last sector while fewer than six
    // show, else the first free one; -2 when none is free.
    template <typename Free> int sectorForDrop(int place, Free isFree);
    // The sector's analysed group, made and given to the heat-map group first when it has none.
    TAnalysedGroup* analysedGroupForSetUp(int sector);
    bool regionDropAcceptable(const QMimeData* data, int sector) const;
    bool dropAnalysedGroup(const QMimeData* data, int& sector);
    bool dropGroup(const QMimeData* data, int& sector);
    bool dropGroupItems(const QMimeData* data, const QObject* source, int sector);
    bool dropAnalysisMethod(const QMimeData* data, int& sector);
    bool dropRegion(const QMimeData* data, int sector);
    bool dropStatistic(const QMimeData* data, int& sector);

    QPointer<THeatMapGroupList> mList;
    QPointer<TAnalysedGroupList> mAnalysedGroupList;
    QPointer<TGroupModel> mGroupModel;
    QAction* mCopyAction = nullptr;
    QAction* mClearAction = nullptr;
    QAction* mLogAction = nullptr;
    QPainterPath* mHubPath = nullptr;
    std::vector<TPieSectorInfo> mSectors;
    QRadialGradient* mSectorGradient = nullptr;
    QRadialGradient* mHubGradient = nullptr;
    bool mPressedWithControl = false;
    int mPressedSector = kNowhere;
    bool mHighlightOn = false;
    int mHighlightedSector = kNowhere;
    int mMenuSector = kNowhere;
    int mDiameter = 0;
};
