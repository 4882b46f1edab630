// The polygon region: 3 to 32 corners in a local frame with a centre, a zoom and a rotation.
#pragma once

#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

#include <QPolygonF>

#include <algorithm>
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
    void markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const override;
    TSubRegion* clone() const override { return new TPolySubRegion(*this); }
    void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement()) override;
    bool readXML(QDomDocument& document, QDomElement element) override;

    const TPolyGeometry& poly() const { return mGeometry; }
    void setPoint(int i, const QPointF& point);
    void setCenter(const QPointF& point);
    void setZoom(double zoom);
    void setRotation(double degrees);

private:
    // The polygon in its local frame, by the crossing number of a ray towards larger u.
    struct TInside
    {
        TEventReader reader;
        double left, right, top, bottom, bandScale;
        int lastBand;
        const int* bandStart;
        const double* edges;

        // Never decreases with v, so an edge listed in the bands of its two ends is in the band of every
        // v between them. v is clamped to the box before the conversion, so that stays defined (a NaN
        // goes to the top) and the compiler keeps it free of branches.
        int band(double v) const
        {
            const double inside = std::min(bottom, std::max(top, v));
            return std::min(int((inside - top) * bandScale), lastBand);
        }
        bool inBox(double u, double v) const { return (u >= left) & (u <= right) & (v >= top) & (v <= bottom); }
        // An odd number of crossings in v's band: inside, for a point in the box.
        bool crossesOddly(double u, double v) const
        {
            const int k = band(v);
            bool in = false;
            for (const double *e = edges + bandStart[k], *end = edges + bandStart[k + 1]; e != end; e += 4)
                in ^= ((e[1] > v) != (e[2] > v)) & (u < e[3] * (v - e[1]) + e[0]);
            return in;
        }
        bool operator()(const char* record) const
        {
            double u, v;
            reader.localPoint(record, u, v);
            return inBox(u, v) && crossesOddly(u, v);
        }
    };
    TInside inside() const;
    int band(double v) const { return inside().band(v); }
    static bool containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);

    TPolyGeometry mGeometry;
    // The corners' bounding box and edges, resolved by prepare: most events miss the box. The box is cut
    // into bands across v, each listing the edges that reach into it (as x, y, other y, slope), so an event
    // tests a few edges instead of all.
    QRectF mBox;
    double mBandScale = 0.0;
    int mLastBand = 0;
    std::vector<int> mBandStart;
    std::vector<double> mBandEdges;
};
