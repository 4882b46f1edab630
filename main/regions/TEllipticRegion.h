// The ellipse region: half-axes a and b along the local axes of a frame centred on the ellipse.
#pragma once

#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

class TEllipticGeometry : public TRegionGeometry
{
public:
    TEllipticGeometry()
        : TRegionGeometry(QPointF(0.3, 0.0))
    {
    }
    TRegionGeometry* clone() const override { return new TEllipticGeometry(*this); }

    double a = 1.5;
    double b = 0.5;
    double x0 = 0.0;
    double y0 = 0.0;
    double rotation = 0.0;
};

class TEllipticRegion : public TRegion
{
    Q_OBJECT

public:
    explicit TEllipticRegion(QObject* parent = nullptr);
    TEllipticRegion(const TEllipticRegion& source);

    TRegion* clone() const override;
    int regionKind() const override { return 2; }
    QString kindName() const override;
    // "ellipse" in sub-region elements; region elements carry "elliptic", the word the manager knows.
    QString typeName() const override;
    void updateMatrices() override;
    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    TAbstractRegionAdapter* createAdapter(TPlotBase* plot) override;
    TSubRegion* createSubRegion() const override;
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

    const TEllipticGeometry& ellipse() const { return mGeometry; }
    void setA(double a);
    void setB(double b);
    void setCenter(const QPointF& point);
    void setRotation(double degrees);
    // The shape a new ellipse on a plot starts with, once its ranges are set: in the middle of both
    // ranges, half-axes 0.25 and 0.125, turned 45 degrees.
    void placeNew();

private:
    TEllipticGeometry mGeometry;
    double mASquared = 2.25;
    double mBSquared = 0.25;
};

class TEllipticSubRegion : public TSubRegion
{
public:
    explicit TEllipticSubRegion(const TEllipticRegion* region);

    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    void updateMatrices() override;
    bool prepare(const TEventListIterator& it) override;
    void markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const override;
    TSubRegion* clone() const override { return new TEllipticSubRegion(*this); }
    void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement()) override;
    bool readXML(QDomDocument& document, QDomElement element) override;

    const TEllipticGeometry& ellipse() const { return mGeometry; }
    void setA(double a);
    void setB(double b);
    void setCenter(const QPointF& point);
    void setRotation(double degrees);

private:
    static bool containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);

    TEllipticGeometry mGeometry;
    double mASquared = 2.25;
    double mBSquared = 0.25;
};
