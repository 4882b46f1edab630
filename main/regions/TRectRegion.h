// The rectangle region: corners in a local frame anchored at the middle of its bottom edge, turned about it.
#pragma once

#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

// Holds the rectangle's shape as plain values, shared by the region and its sub-region. The
// default corners give a width of 0.125 - (-0.125) = 0.25 and a height of 0.5 - 0.0 = 0.5.
class TRectGeometry : public TRegionGeometry
{
public:
    // Replaces the base's default label offset of (0.3, 0.05).
    TRectGeometry()
        : TRegionGeometry(QPointF(0.2, 0.0))
    {
    }
    // Copies the label offset along with the corners; the caller owns the new object.
    TRegionGeometry* clone() const override { return new TRectGeometry(*this); }

    // The local y axis points up: topLeft.y is greater than bottomRight.y.
    QPointF topLeft {-0.125, 0.5};
    QPointF bottomRight {0.125, 0.0};
    double x0 = 0.0;
    double y0 = 0.0;
    double rotation = 0.0;
};

class TRectRegion : public TRegion
{
    Q_OBJECT

public:
    explicit TRectRegion(QObject* parent = nullptr);
    TRectRegion(const TRectRegion& source);

    TRegion* clone() const override;
    // Quadrant regions answer 3 here, so TRegionManager::findQuadRegion() passes a rectangle over.
    int regionKind() const override { return 2; }
    QString kindName() const override;
    QString typeName() const override;
    void updateMatrices() override;
    // Points into the region itself, so the pointer is good only while the region lives. The base
    // also writes the label offset through it when reading XML, which is allowed because mGeometry
    // is not const.
    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    TSubRegion* createSubRegion() const override;
    TAbstractRegionAdapter* createAdapter(TPlotBase* plot) override;
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

    const TRectGeometry& rect() const { return mGeometry; }
    void setTopLeft(const QPointF& point);
    void setBottomRight(const QPointF& point);
    void setCenter(const QPointF& point);
    void setRotation(double degrees);
    void setMinWidth(double width);
    void setMinHeight(double height);
    double minWidth() const { return mMinWidth; }
    double minHeight() const { return mMinHeight; }

private:
    double mMinWidth = 0.0244140625;
    double mMinHeight = 0.000244140625;
    TRectGeometry mGeometry;
};

class TRectSubRegion : public TSubRegion
{
public:
    explicit TRectSubRegion(const TRectRegion* region);

    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    void updateMatrices() override;
    bool prepare(const TEventListIterator& it) override;
    void markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const override;
    // The caller owns the copy, which has its own mGeometry and can be reshaped without touching
    // this one.
    TSubRegion* clone() const override { return new TRectSubRegion(*this); }
    void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement()) override;
    bool readXML(QDomDocument& document, QDomElement element) override;

    const TRectGeometry& rect() const { return mGeometry; }
    void setTopLeft(const QPointF& point);
    void setBottomRight(const QPointF& point);
    void setTopRight(const QPointF& point);
    void setBottomLeft(const QPointF& point);
    void setCenter(const QPointF& point);
    void setRotation(double degrees);
    void setWidth(double width);
    void setHeight(double height);
    void shift(const QPointF& d);
    // Comes out negative when the corners are swapped left to right; nothing is clamped here.
    double width() const { return mGeometry.bottomRight.x() - mGeometry.topLeft.x(); }
    double height() const { return mGeometry.topLeft.y() - mGeometry.bottomRight.y(); }
    QPointF topCentre() const;

private:
    static bool containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);
    // The cast is unchecked. It holds because the constructor takes a TRectRegion and no other
    // kind.
    const TRectRegion* master() const { return static_cast<const TRectRegion*>(mRegion); }

    TRectGeometry mGeometry;
};
