// A quadrant region: two axis lines through a centre split a two-parameter plot into four quadrants; its
// selector (the region's flags, "quadSelector") names the quadrants that count as inside for its bits:
// 1 UL, 2 UR, 4 LL, 8 LR. Statistics pass their own quadrant bits per test and leave the selector alone.
#pragma once

#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

class TQuadGeometry : public TRegionGeometry
{
public:
    TQuadGeometry()
        : TRegionGeometry(QPointF(0.05, 0.05))
    {
    }
    TRegionGeometry* clone() const override { return new TQuadGeometry(*this); }

    // In the normalised frame: 0 to 1 along each parameter's range.
    QPointF center {0.0, 0.0};
    double xAngle = 0.0;
    double yAngle = 90.0;
};

// The two axis frames of a quadrant: the centre in data units, turned by each axis's angle.
struct TQuadFrames
{
    TRegionFrames xAxis;
    TRegionFrames yAxis;
    // The crossing in data units, xMin and yMin included.
    QPointF dataCenter;
    void build(const TQuadGeometry& geometry, const TRegion& region);
};

class TQuadRegion : public TRegion
{
    Q_OBJECT

public:
    enum Quadrant : quint32 { kUpperLeft = 1, kUpperRight = 2, kLowerLeft = 4, kLowerRight = 8 };

    explicit TQuadRegion(QObject* parent = nullptr);
    TQuadRegion(const TQuadRegion& source);

    TRegion* clone() const override;
    int regionKind() const override { return 3; }
    QString kindName() const override;
    QString typeName() const override;
    void updateMatrices() override;
    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    void setFlags(quint32 flags) override;
    TAbstractRegionAdapter* createAdapter(TPlotBase* plot) override;
    TSubRegion* createSubRegion() const override;
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

    QPointF center() const { return mGeometry.center; }
    double xAngle() const { return mGeometry.xAngle; }
    double yAngle() const { return mGeometry.yAngle; }
    double centreX() const { return mGeometry.center.x(); }
    double centreY() const { return mGeometry.center.y(); }
    void setCenter(const QPointF& center, bool silent = false);
    void setCentre(double x, double y) { setCenter(QPointF(x, y)); }
    void setXAngle(double degrees, bool silent = false);
    void setYAngle(double degrees, bool silent = false);
    // The placement a new quadrant on a plot starts with: crossing in the middle, lines level and upright.
    void placeNew();
    const TQuadFrames& axisFrames();

    // The limits every placement keeps: the X line within 42 degrees of horizontal, the Y line of vertical.
    static QPointF limitCenter(const QPointF& center);
    static double limitXAngle(double degrees);
    static double limitYAngle(double degrees);
    // The quadrant of a point given by its signed distances across the X and Y axis lines.
    static quint32 quadrantOf(double acrossX, double acrossY)
    {
        const quint32 a = acrossX >= 0.0 ? (kUpperLeft | kUpperRight) : (kLowerLeft | kLowerRight);
        const quint32 b = acrossY <= 0.0 ? (kUpperRight | kLowerRight) : (kUpperLeft | kLowerLeft);
        return a & b;
    }
    static QString selectorText(quint32 selector);
    static quint32 selectorFromText(const QString& text);

private:
    TQuadGeometry mGeometry;
    TQuadFrames mAxisFrames;
};

class TQuadSubRegion : public TSubRegion
{
public:
    explicit TQuadSubRegion(const TQuadRegion* region);

    const TRegionGeometry* geometry() const override;
    void setGeometry(const TRegionGeometry& geometry) override;
    void updateMatrices() override;
    bool prepare(const TEventListIterator& it) override;
    TSubRegion* clone() const override;
    void markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const override;
    void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement()) override;
    bool readXML(QDomDocument& document, QDomElement element) override;

    QPointF center() const { return QPointF(centreX, centreY); }
    void setCenter(const QPointF& center);
    void setXAngle(double degrees);
    void setYAngle(double degrees);
    // The quadrant bit of the iterator's event, after prepare.
    quint32 quadrantOfEvent(const TEventListIterator& it) const;

    // The crossing in the normalised frame and the two angles.
    double centreX = 0.5;
    double centreY = 0.5;
    double xAngle = 0.0;
    double yAngle = 90.0;

private:
    static bool containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);

    mutable TQuadGeometry mGeometry;
    TQuadFrames mAxisFrames;
    // Inverse linear parts of both axis frames: rows giving the distance across each line.
    double mAcrossX[2] = {0, 1};
    double mAcrossY[2] = {0, 1};
    double mCenterX = 0.0;
    double mCenterY = 0.0;
};
