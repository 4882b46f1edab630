// The statistics table of an analysed group: one row per analysed item, its sample name and named statistics.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

class TAnalysedGroup;
class TGroupItem;

class TStatItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TStatItemModel(TAnalysedGroup* group, QObject* parent = nullptr);

    // Rows again from the group's analysed items; values of items still present are kept.
    void refresh();
    // The statistic columns after the sample-name column.
    void setStatColumns(const QStringList& names);
    QStringList statColumns() const { return mColumns; }
    // The model column of a statistic, or -1.
    int findStatColumn(const QString& name) const;
    QString columnText(int column) const;
    // 0 for an item without a row or a column that is not a statistic.
    double value(const TGroupItem* item, int column) const;
    void setValue(const TGroupItem* item, int column, double value);
    int rowOf(const TGroupItem* item) const;
    int recalculations() const { return mRecalculations; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void signalExpressionsRecalculated();

public slots:
    // Asks for one recalculation; requests made before it is served share it.
    void slotRecalcExpressions();
    void slotUpdateSampleName(TGroupItem* item);

private:
    void recalcExpressions();
    static QString sampleNameOf(const TGroupItem* item);

    QPointer<TAnalysedGroup> mGroup;
    QList<QPointer<TGroupItem>> mItems;
    QStringList mSampleNames;
    QStringList mColumns;
    QHash<const TGroupItem*, QVector<double>> mValues;
    bool mRecalcPending = false;
    int mRecalculations = 0;
};
