// The placement of one region for one analysed run: global (following its region) or local to the run.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QPointF>
#include <QtGlobal>

#include "kit/TParallelSlices.h"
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
    // Sets the bit in the region words of the iterator's remaining events inside, clears it in the others;
    // after prepare. The kinds override it with one loop each, free of a call per event.
    virtual void markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const;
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

public:
    // The per-pass values that turn an event record into its point, copied out so a bulk loop keeps them
    // in registers.
    struct TEventReader
    {
        int xOffset;
        int yOffset;
        bool xIsTime;
        bool yIsTime;
        float timeScale;
        float xLimit;
        float yLimit;
        double inverse[6];

        static float value(const char* record, int offset)
        {
            float v;
            std::memcpy(&v, record + offset, sizeof v);
            return v;
        }
        // The values an event gives the shape tests: its X and Y values, "Time" scaled by the run's time
        // step and lowered to the range's maximum (when clamp), the others as stored.
        float x(const char* record, bool clamp) const
        {
            float v = value(record, xOffset);
            if (xIsTime)
            {
                v = v * timeScale;
                if (clamp && v > xLimit)
                    v = xLimit;
            }
            return v;
        }
        float y(const char* record) const
        {
            float v = value(record, yOffset);
            if (yIsTime)
            {
                v = v * timeScale;
                if (v > yLimit)
                    v = yLimit;
            }
            return v;
        }
        // The event's point in the local frame, by the inverse frame resolved in prepare.
        void localPoint(const char* record, double& u, double& v) const
        {
            const double dx = double(x(record, true)) - inverse[4];
            const double dy = double(y(record)) - inverse[5];
            u = inverse[0] * dx + inverse[2] * dy;
            v = inverse[1] * dx + inverse[3] * dy;
        }
    };

protected:
    TEventReader reader() const
    {
        return {xOffset, yOffset, mXIsTime, mYIsTime, mTimeScale, mXLimit, mYLimit,
                {mInverse[0], mInverse[1], mInverse[2], mInverse[3], mInverse[4], mInverse[5]}};
    }
    float eventX(const TEventListIterator& it, bool clamp) const { return reader().x(it.data, clamp); }
    float eventY(const TEventListIterator& it) const { return reader().y(it.data); }
    void localPoint(const TEventListIterator& it, double& u, double& v) const { reader().localPoint(it.data, u, v); }
    // The bulk loop of a kind: inside(record) decides each remaining event of the iterator, and the bit is
    // set or cleared without a branch, since membership is about as random as the events. A drag marks
    // every event at each step: a large run is shared by a few threads, each writing its own events' words.
    template <typename Inside>
    static void markEach(const TEventListIterator& it, quint32 bit, Inside inside)
    {
        const char* const records = it.data;
        const qsizetype stride = it.stride;
        quint32* const words = it.bits;
        const quint32 keep = ~bit;
        TParallelSlices::run(0, it.count, TParallelSlices::count(it.count, kSharedMarkEvents),
                             [&](int, long long first, long long end) {
                                 const char* record = records + first * stride;
                                 for (long long i = first; i < end; ++i, record += stride)
                                     words[i] = (words[i] & keep) | (bit & (0u - quint32(inside(record))));
                             });
    }
    // Runs of at least this many events are marked by a few threads.
    static constexpr long long kSharedMarkEvents = 100000;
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
