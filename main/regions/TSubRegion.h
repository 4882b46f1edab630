// The placement of one region for one analysed run: global (following its region) or local to the run.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QPointF>
#include <QtGlobal>

#include "model/TEventListIterator.h"
#include "regions/TRegion.h"

#include <cstring>


class TSubRegion
{
public:
    // The kind's membership test of the iterator's current event; the selector picks the parts of a region
    // that has parts (quadrants) and is passed per call, so statistics never change the region's own.
    using ContainsFunction = bool (*)(const TEventListIterator& it, const TSubRegion& subRegion, quint32 selector);

    explicit TSubRegion(const TRegion* region);
    TSubRegion(const TSubRegion& source) = default;
    virtual ~TSubRegion();

    virtual void setGlobal(bool global);
    virtual const TRegionGeometry* geometry() const;
    // Copies the values of another geometry of the same kind.
    virtual void setGeometry(const TRegionGeometry& geometry);
    virtual void updateMatrices();
    // Finds the region's parameters in the iterator's run; false when the sub-region cannot test its events.
    virtual bool prepare(const TEventListIterator& it);
    virtual TSubRegion* clone() const;
    // Appends the common attributes to target, or to a new "subregion" element under parent.
    virtual void writeXML(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement());
    // True when the element holds a local placement that the kind reads next.
    virtual bool readXML(QDomDocument& document, QDomElement element);

    const TRegion* region() const { return mRegion; }
    bool isGlobal() const { return mGlobal; }
    bool isDirty() const { return mDirty; }
    void setDirty() { mDirty = true; }
    bool contains(const TEventListIterator& it, quint32 selector) const { return mContains(it, *this, selector); }
    // Where the region's name label sits, in the region's local frame.
    QPointF labelOffset() const
    {
        const TRegionGeometry* own = geometry();
        return own ? own->labelOffset : mLabelOffset;
    }
    void setLabelOffset(const QPointF& offset)
    {
        mLabelOffset = offset;
        if (const TRegionGeometry* own = geometry())
            const_cast<TRegionGeometry*>(own)->labelOffset = offset;
    }
    // The matrices, rebuilt first when dirty.
    const TRegionFrames& frames()
    {
        if (mDirty)
            updateMatrices();
        return mFrames;
    }

    int xIndex = -1;
    int yIndex = -1;
    // Byte offsets of the two parameters in the event record, found with the indices.
    int xOffset = 0;
    int yOffset = 0;

protected:
    // The values an event gives the shape tests: its X and Y values, "Time" scaled by the run's time step
    // and lowered to the range's maximum (when clamp), the others as stored.
    float eventX(const TEventListIterator& it, bool clamp) const
    {
        float x = readValue(it, xOffset);
        if (mXIsTime)
        {
            x = x * mTimeScale;
            if (clamp && x > mXLimit)
                x = mXLimit;
        }
        return x;
    }
    float eventY(const TEventListIterator& it) const
    {
        float y = readValue(it, yOffset);
        if (mYIsTime)
        {
            y = y * mTimeScale;
            if (y > mYLimit)
                y = mYLimit;
        }
        return y;
    }
    static float readValue(const TEventListIterator& it, int offset) { return it.value(offset); }
    // The event's point in the local frame, by the inverse frame resolved in prepare.
    void localPoint(const TEventListIterator& it, double& u, double& v) const
    {
        const double x = double(eventX(it, true)) - mInverse[4];
        const double y = double(eventY(it)) - mInverse[5];
        u = mInverse[0] * x + mInverse[2] * y;
        v = mInverse[1] * x + mInverse[3] * y;
    }
    // The parameters, the time rule and the inverse frame, once per pass; false when a parameter is missing.
    bool prepareTwoParameters(const TEventListIterator& it);
    // A global sub-region follows its region's geometry.
    void followRegion();
    // The frame's origin and the inverse of its linear part: points are moved to the origin first, so
    // points on a boundary stay on it.
    void keepInverse(const TRegionFrames& frames);

    TRegionFrames mFrames;
    // The region's generation whose geometry a global sub-region last took; 0 to take it again.
    quint64 mFollowed = 0;
    bool mXIsTime = false;
    bool mYIsTime = false;
    float mTimeScale = 1.0f;
    float mXLimit = 0.0f;
    float mYLimit = 0.0f;
    double mInverse[6] = {1, 0, 0, 1, 0, 0};

    // Looks up the region's X and (when it has one) Y parameter; the two-parameter kinds prepare with it.
    bool findParameters(const TEventListIterator& it);
    static bool containsNothing(const TEventListIterator&, const TSubRegion&, quint32);

    ContainsFunction mContains = &containsNothing;
    const TRegion* mRegion;
    bool mDirty = true;
    bool mGlobal = true;
    QPointF mLabelOffset {0.3, 0.05};
};
