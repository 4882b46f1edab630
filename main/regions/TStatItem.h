// The cell of the statistics template and of the statistics tables: a standard item whose fixed type says
// what the cell holds, and the data roles both models use.
#pragma once

#include <QMetaType>
#include <QPointer>
#include <QStandardItem>
#include <QString>

class TGate;
class TRegion;

// A region or gate held by a cell: the guard reads null once the object is gone, the address still tells
// which object it was while its destruction is announced.
struct TStatObjectRef
{
    QPointer<QObject> object;
    const void* address = nullptr;
    bool operator==(const TStatObjectRef& other) const { return address == other.address; }
};
Q_DECLARE_METATYPE(TStatObjectRef)

class TStatItem : public QStandardItem
{
public:
    enum ItemType
    {
        WellItem = 1001,
        SampleIdItem = 1002,
        DateItem = 1003,
        RunStatsItem = 1004,
        StatNameItem = 2001,
        ValueItem = 2002,
        UnitsItem = 2003,
        MarkerItem = 2004,
        QuadItem = 2005,
        ParameterItem = 2006,
        GateItem = 2007,
        MetricItem = 2008,
        ShowFlagItem = 2009,
        ExpressionItem = 2010
    };

    // Template row of a value cell, metric code, region, gate, quadrant bits, parameter or expression text,
    // run index, or a column header's stat name.
    static constexpr int kDataRole = Qt::UserRole + 1;
    // A row header's analysed item; the X parameter of a stat's region.
    static constexpr int kItemRole = Qt::UserRole + 2;
    static constexpr int kYParameterRole = Qt::UserRole + 3;
    // 3 marks a concentration, always shown in scientific notation.
    static constexpr int kNumberFormatRole = Qt::UserRole + 100;
    static constexpr int kConcentrationFormat = 3;

    explicit TStatItem(int itemType);
    TStatItem(int itemType, const QString& text);

    QStandardItem* clone() const override;
    int type() const override;

    // True when the item is a stat item of that type.
    static bool isOfType(const QStandardItem* item, int itemType);
    static bool isStatItem(const QStandardItem* item);

    // Regions and gates are held guarded: a deleted one reads as none.
    static QVariant objectValue(QObject* object);
    static TRegion* regionOf(const QStandardItem* item);
    static TGate* gateOf(const QStandardItem* item);
    // True when the item was given that object, whether or not it still lives.
    static bool refersTo(const QStandardItem* item, const QObject* object);

private:
    qint32 mType;
};
