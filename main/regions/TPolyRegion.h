// The polygon region: 3 to 32 corners in a local frame with a centre, a zoom and a rotation.
#pragma once

#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

#include <QPolygonF>

#include <vector>

class TPolyGeometry : public TRegionGeometry
{
public:
    TPolyGeometry()
        : TRegionGeometry(QPointF(0.2, 0.0))
    {
    }
    TRegionGeometry* clone() const override { return new TPolyGeometry(*this); }
    // The centre of the corners' bounding rectangle.
    virtual QPointF center() const { return points.boundingRect().center(); }

    QPolygonF points;
    // The corners in data units as an editor last showed them; not stored.
    QPolygonF dataPoints;
    double x0 = 0.0;
    double y0 = 0.0;
    double zoom = 1.0;
    double rotation = 0.0;
};

class TPolyRegion : public TRegion
{
    Q_OBJECT

public:
    static constexpr int kMaxCorners = 32;

    explicit TPolyRegion(QObject* parent = nullptr);
    TPolyRegion(const TPolyRegion& source);

    TRegion* clone() const override;
    int regionKind() const override { return 2; }
    QString kindName() const override;
    QString typeName() const override;
    // The region's own frame leaves the zoom out; the sub-regions' include it.
    void updateMatrices() override;
    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    TSubRegion* createSubRegion() const override;
    TAbstractRegionAdapter* createAdapter(TPlotBase* plot) override;
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

    void setCenter(const QPointF& point);
    QPolygonF polygon() const { return mGeometry.points; }
    void setPoint(int i, const QPointF& point);
    const TPolyGeometry& poly() const { return mGeometry; }

    // "polyPoints": x and y of each corner, 10 significant digits, separated by ",".
    static QString pointsText(const QPolygonF& points);
    // False (points unchanged) for text beyond kMaxCorners corners or of unreasonable length.
    static bool readPoints(const QString& text, QPolygonF& points);
    // Even-odd rule, as QPolygonF::containsPoint with Qt::OddEvenFill; fewer than 3 corners hold nothing.
    static bool containsPoint(const QPolygonF& points, double u, double v);

private:
    TPolyGeometry mGeometry;
};

class TPolySubRegion : public TSubRegion
{
public:
    explicit TPolySubRegion(const TPolyRegion* region);

    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    void updateMatrices() override;
    bool prepare(const TEventListIterator& it) override;
    TSubRegion* clone() const override { return new TPolySubRegion(*this); }
    void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement()) override;
    bool readXML(QDomDocument& document, QDomElement element) override;

    const TPolyGeometry& poly() const { return mGeometry; }
    void setPoint(int i, const QPointF& point);
    void setCenter(const QPointF& point);
    void setZoom(double zoom);
    void setRotation(double degrees);

private:
    static bool containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);

    TPolyGeometry mGeometry;
    // The corners' bounding box and edges, resolved by prepare: most events miss the box.
    QRectF mBox;
    std::vector<double> mEdges;
};
