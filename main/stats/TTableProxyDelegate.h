// Paints a plate cell as a blue marker whose opacity follows the well's value against the group's 100 %
// level, or as a pie of the displayed heat-map sectors; pooled wells show their head's well ID and the
// framed well its frame. Painting only reads: the view has the group recomputed before it repaints.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QItemDelegate>
#include <QList>
#include <QPointer>

class TAnalysedGroup;
class TGroup;
class THeatMapGroup;
class THeatMapGroupList;
class TTableProxyModel;

class TTableProxyDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TTableProxyDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    virtual void setTableModel(TTableProxyModel* model);
    virtual void beginPaint(TGroup* group);
    virtual void endPaint();
    virtual void paintSectors(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int currentRow() const { return mCurrentRow; }
    int currentColumn() const { return mCurrentColumn; }

    // The marker's alpha for a value against the maximum, 0 outside the thresholds (percent).
    static int markerAlpha(double value, double maximum, double lowerThreshold, double upperThreshold);
    // The circle inside a cell: 2 pixels in, square, centred.
    static QRectF markerRect(const QRect& cell);

private:
    // The filled and outlined marker (slices 0: the whole circle) in a cell of the size, drawn once per
    // alpha: antialiased fills are slow, copies are not.
    const QImage& markerSprite(QSize cell, int alpha, int slices, int slice) const;

    mutable QHash<quint64, QImage> mSprites;
    QPointer<TTableProxyModel> mTableModel;
    QList<QPointer<THeatMapGroup>> mSectors;
    QPointer<TAnalysedGroup> mAnalysedGroup;
    QPointer<THeatMapGroupList> mSectorList;
    mutable int mCurrentRow = -1;
    mutable int mCurrentColumn = -1;
    bool mViewHasFocus = false;
    QColor mSelectionColor;
    QColor mFrameColor;
    double mUpperThreshold = 100.0;
    double mLowerThreshold = 0.0;
    double mMaximum = 0.0;
};
