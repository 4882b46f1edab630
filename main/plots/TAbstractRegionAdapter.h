// The editor of one region on one plot: it shows and edits the region's sub-region in the plot's run.
#pragma once

#include "regions/TRegionManager.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTransform>

#include <functional>

class QAction;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QPixmap;
class TPlotBase;
class TRegion;
class TSubRegion;

class TAbstractRegionAdapter : public QObject
{
    Q_OBJECT

public:
    TAbstractRegionAdapter(TRegion* region, TPlotBase* plot);
    ~TAbstractRegionAdapter() override;

    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual bool isSelected() const { return mSelected; }
    virtual void setSelected(bool selected);
    // 0 not hit, 1 inside the shape, 2 on a handle, the outline or the label.
    virtual int hitTest(QMouseEvent* event);
    virtual void dragPixmap(QPixmap& pixmap);
    virtual void paint(QPainter& painter);
    virtual void updateMapping();
    // The cached screen geometry is recomputed from the plot's mapping at its next use.
    void invalidateGeometry() { mMappingStale = true; }
    // The code of the last hit test; 1 (inside) drags the region out of the plot instead of editing it.
    int hitState() const { return mHitState; }
    virtual void saveGeometry();
    virtual void restoreGeometry();
    // Adds the editor's entries to the plot's context menu; false: the menu is the plot's to run.
    virtual bool contextMenuEvent(QMenu* menu, QContextMenuEvent* event);

    // Every sub-region of the region in every run analysed with its method.
    TSubRegionList allSubRegions(const TRegion* region) const;
    // The region's sub-regions in the other runs shown with the plot's run.
    TSubRegionList otherSubRegions(const TSubRegion* current) const;
    // Whether an edit without Ctrl goes on, and whether it overwrites every run's own placement.
    bool chooseEditScope(const TRegion* region, bool& forceGlobal);
    // Carries a finished drag out, local (Ctrl) or for the region; false when nothing was applied.
    bool applyEdit();

    TRegion* region() const { return mRegion; }
    TPlotBase* plot() const { return mPlot; }
    TSubRegion* subRegion() const { return mSubRegion; }
    QAction* deleteAction() const { return mDeleteAction; }

public slots:
    void slotSetUpdateMapping();
    void slotRegionChanged();
    void slotDeleteSelectedRegion(bool checked = false);
    void slotRegionWasDestroyed(QObject* region);

protected:
    QPoint clampToDragLimit(const QPoint& point) const;
    // After an edit: the mapping, the current run's bits of the region and the picture, anew.
    void changed();
    // The region's name centred in its label rectangle, in the plot's axis font, not bold.
    void drawName(QPainter& painter, const QRectF& labelRect) const;
    // The picture that follows a dragged region: the shape drawn by draw into 30 x 40 pixels, half transparent.
    static void halfTransparentPicture(QPixmap& pixmap, const std::function<void(QPainter&)>& draw);
    // A handle's square of the given side around its centre.
    static QRectF squareAt(const QPointF& centre, double side);
    static double distance(const QPointF& a, const QPointF& b);
    // The rectangle moved back inside the area, each side that sticks out.
    static QRectF movedInside(QRectF rect, const QRectF& area);

    QPointer<TRegion> mRegion;
    int mHitState = 0;
    TPlotBase* mPlot;
    bool mSelected = false;
    QAction* mDeleteAction;
    bool mMappingStale = true;
    bool mPressed = false;
    bool mControlHeld = false;
    bool mShiftHeld = false;
    QPoint mPressPos;
    QPointF mPressPosF;
    QRect mDragLimit;
    TSubRegion* mSubRegion = nullptr;
    QTransform mLocalToPixel;
    QTransform mPixelToLocal;
    QTransform mScaleToPixel;
    QTransform mPixelToScale;
};
