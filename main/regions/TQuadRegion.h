// A quadrant region: two axes through a centre split a two-parameter plot into four quadrants; its
// selector (the region's flags) names the quadrants that count as inside: 1 UL, 2 UR, 4 LL, 8 LR.
#pragma once

#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

class TQuadRegion : public TRegion
{
    Q_OBJECT

public:
    enum Quadrant : quint32 { kUpperLeft = 1, kUpperRight = 2, kLowerLeft = 4, kLowerRight = 8 };

    explicit TQuadRegion(QObject* parent = nullptr);
    TQuadRegion(const TQuadRegion& source);

    TRegion* clone() const override;
    int regionKind() const override;
    QString kindName() const override;
    QString typeName() const override;
    void setFlags(quint32 flags) override;
    TSubRegion* createSubRegion() const override;

    // The centre in the region's local frame, where 0 to 1 spans each parameter's range.
    double centreX() const { return mCentreX; }
    double centreY() const { return mCentreY; }
    void setCentre(double x, double y);

    // The quadrant bit of a point in data units.
    static quint32 quadrantOf(double x, double y, double centreX, double centreY);

private:
    double mCentreX = 0.5;
    double mCentreY = 0.5;
};

class TQuadSubRegion : public TSubRegion
{
public:
    explicit TQuadSubRegion(const TQuadRegion* region);

    bool prepare(const TEventListIterator& it) override;
    TSubRegion* clone() const override;
    void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement()) override;
    bool readXML(QDomDocument& document, QDomElement element) override;

    double centreX = 0.5;
    double centreY = 0.5;

private:
    static bool containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);
    // The centre in data units, resolved by prepare.
    double mDataX = 0.0;
    double mDataY = 0.0;
};
