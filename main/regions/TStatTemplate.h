// The statistics template of an analysis method: the stats and expressions computed for every run, one per
// row after the Show row, in nine columns; saved as the "statTemplate" element of the method.
#pragma once

#include "kit/TXML.h"

#include <QList>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>

class TAnalysisMethod;
class TGate;
class TGroupItem;
class TRegion;

class TStatTemplate : public QStandardItemModel, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    enum Column
    {
        kStatNameColumn,
        kValueColumn,
        kMetricColumn,
        kUnitsColumn,
        kMarkerColumn,
        kQuadColumn,
        kParameterColumn,
        kGateColumn,
        kExpressionColumn,
        kColumnCount
    };
    // Stat metric codes: indexes into statMetricNames. Not the method's metric codes.
    enum StatMetric
    {
        kPercent,
        kCount,
        kMean,
        kMedian,
        kConcentration,
        kPercentCV,
        kCustomExpression,
        kStatMetricCount
    };

    explicit TStatTemplate(QObject* parent = nullptr);

    TAnalysisMethod* method() const;
    static QStringList statMetricNames();
    static QString unitsOf(int metric);
    static QStringList headerLabels();
    static QStringList columnKeys();

    void resetLayout();
    bool isColumnShown(int column) const;
    QList<int> visualOrder() const { return mVisualOrder; }
    int visualIndexOf(int column) const;
    void setVisualOrder(const QList<int>& order);
    TGroupItem* groupItem() const;
    void setGroupItem(TGroupItem* item);
    bool inBatchUpdate() const { return mInBatchUpdate; }
    int liveMode() const { return mLiveMode; }
    void setLiveMode(int mode);

    // A new stat's name is made distinct (CD4 beside CD45 becomes CD41); a stored one is kept as stored.
    void insertStatRow(const QString& name, TRegion* region, TGate* gate, const QString& parameter,
                       int metric, int quadrants, bool batch, const QString& expression, int row,
                       bool storedName = false);
    void addStat(const QString& name, TRegion* region, TGate* gate, const QString& parameter, int metric,
                 const QList<int>& quadrants, bool batch, const QString& expression, int row);
    void addStats(const QStringList& names, const QList<int>& metrics, const QStringList& parameters,
                  TRegion* region, TGate* gate, const QList<int>& quadrants, int row);
    void addCompensationStats(const QStringList& names);
    void deleteStat(const QString& name);
    int findStat(const QString& name) const;
    bool hasStat(const QString& name) const;
    QString statText(const QString& name) const;
    int statMetric(const QString& name) const;
    bool isExpressionRow(int row) const;
    QStringList expressions() const;
    QStringList statNames() const;
    int regionKindAt(int row) const;
    static QString quadrantSuffixed(const QString& name, int bits);
    static QString quadrantText(int bits);

    // The cells of one stat row as the statistics tables compute with them; a deleted region or gate is none.
    int metricAt(int row) const;
    TRegion* regionAt(int row) const;
    TGate* gateAt(int row) const;
    int quadrantsAt(int row) const;
    QString parameterAt(int row) const;
    QString expressionAt(int row) const;

    // A copy for another method; no parent means this template's method.
    TStatTemplate* cloneFor(QObject* parent = nullptr) const;
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;

    // The name, or the name numbered so that no stat has it (the name a new stat gets).
    QString distinctName(const QString& name) const;

signals:
    void signalValuesNeedRefreshing();

public slots:
    void slotGroupChanged();
    void slotRegionBeingDeleted(QObject* region);

private:
    void createShowRow();
    void notifyAll();
    TRegion* findRegion(const QString& name) const;
    TGate* findGate(const QString& name) const;

    QPointer<TAnalysisMethod> mMethod;
    QPointer<TGroupItem> mGroupItem;
    QList<int> mVisualOrder;
    bool mInBatchUpdate = false;
    int mLiveMode = 0;
};
