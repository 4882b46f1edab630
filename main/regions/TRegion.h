// A named shape on a one- or two-parameter plot; each event of an analysed run lies inside it or not, and
// that answer is the region's bit in the event's region word. The shape itself belongs to each kind.
#pragma once

#include "kit/TXML.h"

#include <QColor>
#include <QObject>
#include <QString>

class TAnalysisMethod;
class TGroupItem;
class TRegionManager;
class TSubRegion;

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
    virtual TSubRegion* createSubRegion() const;

    QString xParameter() const { return mXParameter; }
    QString yParameter() const { return mYParameter; }
    quint32 bit() const { return mBit; }
    double xMin() const { return mXMin; }
    double xMax() const { return mXMax; }
    double yMin() const { return mYMin; }
    double yMax() const { return mYMax; }
    bool isDirty() const { return mDirty; }
    TRegionManager* regionManager() const;
    TAnalysisMethod* analysisMethod() const;
    bool isEditable() const;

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

    bool mEditable = true;
    int mIndex = -1;
    quint32 mBit = 0;
    quint32 mFlags = 0;
    bool mDirty = true;
    QString mName;
    QColor mColor = Qt::black;
    QString mXParameter;
    QString mYParameter;
    double mXMin = 0.0;
    double mXMax = 1.0;
    double mYMin = 0.0;
    double mYMax = 1.0;
};
