// The placement of one region for one analysed run: global (following its region) or local to the run.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QPointF>
#include <QtGlobal>

class TEventListIterator;
class TRegion;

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
    QPointF labelOffset() const { return mLabelOffset; }
    void setLabelOffset(const QPointF& offset) { mLabelOffset = offset; }

    int xIndex = -1;
    int yIndex = -1;
    // Byte offsets of the two parameters in the event record, found with the indices.
    int xOffset = 0;
    int yOffset = 0;

protected:
    // Looks up the region's X and (when it has one) Y parameter; the two-parameter kinds prepare with it.
    bool findParameters(const TEventListIterator& it);
    static bool containsNothing(const TEventListIterator&, const TSubRegion&, quint32);

    ContainsFunction mContains = &containsNothing;
    const TRegion* mRegion;
    bool mDirty = true;
    bool mGlobal = true;
    QPointF mLabelOffset {0.3, 0.05};
};
