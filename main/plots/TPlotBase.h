// The core of every plot: its area, axis ranges and parameter names, the data-to-pixel mapping, the run
// shown, and the region editors that draw over it and take its mouse presses.
#pragma once

#include "model/TGroupItem.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QTransform>
#include <QWidget>

class QMenu;
class TAbstractRegionAdapter;
class TRegion;


class TPlotBase : public QWidget
{
    Q_OBJECT

public:
    explicit TPlotBase(QWidget* parent = nullptr);
    ~TPlotBase() override;

    // The area inside the axes, in widget pixels.
    QRect plotRect() const;
    QFont axisLabelFont() const { return mAxisLabelFont; }
    void setAxisLabelFont(const QFont& font) { mAxisLabelFont = font; }

    // Axis ranges in axis units (decades for a logarithmic parameter).
    double xMin() const { return mXMin; }
    double xMax() const { return mXMax; }
    double yMin() const { return mYMin; }
    double yMax() const { return mYMax; }
    void setXRange(double min, double max);
    void setYRange(double min, double max);
    // The parameters' names; "Count" on the Y axis of a histogram.
    QString xAxisLabel() const { return mXLabel; }
    QString yAxisLabel() const { return mYLabel; }
    void setAxisLabels(const QString& x, const QString& y);

    QTransform dataToPixel() const;
    QTransform pixelToData() const;

    // The analysed run shown: its run item and its sub-regions.
    TGroupItem* currentRun() const { return mRun; }
    void setCurrentRun(TGroupItem* run);

    // The runs shown together (the wells selected on the plate), the current one among them.
    QList<TGroupItem*> shownRuns() const;
    void setShownRuns(const QList<TGroupItem*>& runs);

    // The editors, painted in order; a press goes to the last one hit.
    QList<TAbstractRegionAdapter*> adapters() const { return mAdapters; }
    void addAdapter(TAbstractRegionAdapter* adapter);
    void removeAdapter(TAbstractRegionAdapter* adapter);
    // The entries of the editor under the position; true when that editor ran a menu of its own.
    bool fillContextMenu(QMenu* menu, QContextMenuEvent* event);
    // The adapter of a region, if the plot shows it.
    TAbstractRegionAdapter* adapterFor(const TRegion* region) const;
    QList<TRegion*> selection() const;
    void redraw() { update(); }

    // The events drawn under the regions (data units); only the picture uses them.
    void setDots(const QVector<QPointF>& dots) { mDots = dots; }

signals:
    void signalMappingUpdated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont mAxisLabelFont;
    double mXMin = 0.0;
    double mXMax = 1.0;
    double mYMin = 0.0;
    double mYMax = 1.0;
    QString mXLabel;
    QString mYLabel;
    QPointer<TGroupItem> mRun;
    QList<QPointer<TGroupItem>> mShownRuns;
    QList<TAbstractRegionAdapter*> mAdapters;
    QPointer<TAbstractRegionAdapter> mActive;
    QVector<QPointF> mDots;
};
