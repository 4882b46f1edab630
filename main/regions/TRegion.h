// A named shape on a one- or two-parameter plot; each event of an analysed run lies inside it or not, and
// that answer is the region's bit in the event's region word. The shape itself belongs to each kind.
#pragma once

#include "kit/TXML.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <vector>

class TAbstractRegionAdapter;
class TAnalysisMethod;
class TPlotBase;
class TGroupItem;
class TRegionManager;
class TSubRegion;

// The shape values of a kind; the base holds only where the name label sits, in the local frame.
class TRegionGeometry
{
public:
    TRegionGeometry() = default;
    explicit TRegionGeometry(const QPointF& labelOffset)
        : labelOffset(labelOffset)
    {
    }
    virtual ~TRegionGeometry();
    virtual TRegionGeometry* clone() const { return new TRegionGeometry(*this); }

    QPointF labelOffset {0.3, 0.05};
};

// The four matrices of a local frame: local to data, its inverse, its scale part and that inverse.
struct TRegionFrames
{
    QTransform frame;
    QTransform inverseFrame;
    QTransform scaleFrame;
    QTransform inverseScaleFrame;

    // Turned by the angle, then scaled, then moved to the origin.
    void build(double x0, double y0, double xScale, double yScale, double degrees);
};

// The dirty flag of a region; every time it is raised the region's geometry generation grows, so that
// global sub-regions know when to take the region's geometry again.
// Generations are numbers no region had before, so that one names a single state of a single region: a
// copy, or a region made where a deleted one was, never passes for it.
struct TRegionDirtyFlag
{
    bool value = true;
    quint64 generation = next();

    TRegionDirtyFlag() = default;
    TRegionDirtyFlag(const TRegionDirtyFlag& other) : value(other.value) {}
    TRegionDirtyFlag& operator=(const TRegionDirtyFlag& other)
    {
        value = other.value;
        generation = next();
        return *this;
    }
    TRegionDirtyFlag& operator=(bool dirty)
    {
        if (dirty)
            generation = next();
        value = dirty;
        return *this;
    }
    operator bool() const { return value; }
    static quint64 next();
};

class TRegion : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TRegion(QObject* parent = nullptr);
    // Name, colour, parameters and ranges; no index, bit or selector.
    TRegion(const TRegion& source);
    ~TRegion() override;

    virtual TRegion* clone() const;
    // 1 histogram, 2 two-dimensional, 3 quadrant, 5 threshold; 0 for the base.
    virtual int regionKind() const;
    virtual QString kindName() const;
    virtual QString typeName() const;
    virtual void setParameters(const QString& xParameter, const QString& yParameter);
    virtual void setXRange(double min, double max);
    virtual void setYRange(double min, double max);
    virtual void setEditable(bool editable);
    virtual void updateMatrices();
    virtual const TRegionGeometry* geometry() const;
    virtual void setGeometry(const TRegionGeometry& geometry);
    virtual QColor color() const;
    virtual QString name() const;
    virtual int index() const;
    virtual void setName(const QString& name);
    virtual void setColor(const QColor& color);
    // The sub-part selector; only quadrant regions keep one.
    virtual quint32 flags() const;
    virtual void setFlags(quint32 flags);
    // Sets or clears the region's bit in every covered event word of the item.
    virtual void updateEventBits(TGroupItem* item);
    // The same for a part of the covered events: from the first of them on, at most events. The part that
    // ends them tells an analysed item its bits follow the region when the region's generation is still
    // since, the one its first part was marked at. The covered events in all.
    int updateEventBitsPart(TGroupItem* item, int first, int events, quint64 since);
    // updateEventBits of each of the regions, in one pass over the covered events: a block of events is
    // marked for every region while it is in the cache, so the records are read from memory once.
    static void updateEventBitsTogether(TGroupItem* item, const std::vector<TRegion*>& regions);
    virtual TSubRegion* createSubRegion() const;
    // The kind's editor on a plot; none for kinds without one.
    virtual TAbstractRegionAdapter* createAdapter(TPlotBase* plot);

    // A "region" element of type "unknown" with the common attributes.
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    // The common attributes; the kinds read their own after them.
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    // False when the element held values beyond the reader's bounds; the manager then skips it.
    bool readAccepted() const { return mReadAccepted; }

    QString xParameter() const { return mXParameter; }
    QString yParameter() const { return mYParameter; }
    quint32 bit() const { return mBit; }
    double xMin() const { return mXMin; }
    double xMax() const { return mXMax; }
    double yMin() const { return mYMin; }
    double yMax() const { return mYMax; }
    bool isDirty() const { return mDirty; }
    // Grows with every change of the region; a global sub-region follows the region when it differs.
    quint64 generation() const { return mDirty.generation; }
    void setDirty() { mDirty = true; }
    TRegionManager* regionManager() const;
    TAnalysisMethod* analysisMethod() const;
    bool isEditable() const;
    // The matrices, rebuilt first when dirty.
    const TRegionFrames& frames();

    // Decimal text that reads back to the same double.
    static QString number(double value);
    // The attribute as a double (0 for text that is no number), or the current value when it is missing.
    static double numberAttribute(const QDomElement& element, const QString& name, double current);
    static QString colorText(const QColor& color);
    static QColor colorFromText(const QString& text);

signals:
    void signalRegionChanged();
    void signalRegionChanging();
    void signalNameChanged();
    void signalColorChanged();
    void signalParametersChanged();

public slots:
    void emitSignalRegionChanged();
    void emitSignalRegionChanging();

protected:
    friend class TRegionManager;
    void setSlot(int index);
    // Appends "region" under parent when no target is given; writes the common attributes into it.
    QDomElement writeCommon(QDomDocument& document, QDomNode parent, QDomElement target = QDomElement());
    void readCommon(const QDomElement& element);
    // The geometry the kind reports, for the label offset of the common attributes.
    TRegionGeometry* mutableGeometry() { return const_cast<TRegionGeometry*>(geometry()); }

    bool mEditable = true;
    int mIndex = -1;
    quint32 mBit = 0;
    quint32 mFlags = 0;
    TRegionDirtyFlag mDirty;
    bool mReadAccepted = true;
    TRegionFrames mFrames;
    QString mName;
    QColor mColor = Qt::black;
    QString mXParameter;
    QString mYParameter;
    double mXMin = 0.0;
    double mXMax = 1.0;
    double mYMin = 0.0;
    double mYMax = 1.0;
};
