// The histogram region: the interval [left, right) of one parameter, with the height of its bar.
#pragma once

#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

// The ends can be stored in either order; the classes that use the geometry do the sorting.
class THistGeometry : public TRegionGeometry
{
public:
    THistGeometry()
        : TRegionGeometry(QPointF(0.1, 2.0))
    {
    }
    TRegionGeometry* clone() const override { return new THistGeometry(*this); }

    double left = 0.0;
    double right = 1.0;
};

class THistRegion : public TRegion
{
    Q_OBJECT

public:
    explicit THistRegion(QObject* parent = nullptr);
    THistRegion(const THistRegion& source);

    TRegion* clone() const override;
    int regionKind() const override { return 1; }
    QString kindName() const override;
    QString typeName() const override;
    void updateMatrices() override;
    // Points to the region's own member, so it is valid only while the region lives, and later
    // edits show through it.
    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    TSubRegion* createSubRegion() const override;
    TAbstractRegionAdapter* createAdapter(TPlotBase* plot) override;
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

    double left() const { return mGeometry.left; }
    double right() const { return mGeometry.right; }
    double height() const { return mHeight; }
    void setLeft(double x);
    void setRight(double x);
    // Both values as given, unordered: the plots rescale regions with it.
    void setLeftRight(double left, double right);
    // Limited to [5, 95] percent of the plot's Y range.
    void setHeight(double height);

private:
    // Swaps reversed ends. setGeometry and readXML call it; setLeft and setRight keep the order
    // themselves, and setLeftRight does without.
    void order();

    THistGeometry mGeometry;
    // Kept outside the geometry, so createSubRegion does not pass it on.
    double mHeight = 50.0;
};

// Holds its own copy of the ends, which createSubRegion fills from the region.
class THistSubRegion : public TSubRegion
{
public:
    explicit THistSubRegion(const THistRegion* region);

    const TRegionGeometry* geometry() const override { return &mGeometry; }
    void setGeometry(const TRegionGeometry& geometry) override;
    void updateMatrices() override;
    // Has to run before events are tested; returns the result of prepareTwoParameters.
    bool prepare(const TEventListIterator& it) override;
    void markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const override;
    TSubRegion* clone() const override { return new THistSubRegion(*this); }
    void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement()) override;
    bool readXML(QDomDocument& document, QDomElement element) override;

    double left() const { return mGeometry.left; }
    double right() const { return mGeometry.right; }
    void setLeftRight(double left, double right);

private:
    // Static, so that its address can be stored in mContains; the object to test arrives as
    // subRegion.
    static bool containsEvent(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);

    THistGeometry mGeometry;
    // Sorted copy of the ends, read by the event tests. Only prepare derives it, so an edit of
    // mGeometry does not reach the tests until the next prepare.
    double mLo = 0.0;
    double mHi = 1.0;
};
