// The statistics table of an analysed group: one row per run after the Show row, four fixed columns and one
// column per stat of the method's statistics template; recomputed once per burst of requests.
#pragma once

#include <QHash>
#include <QPair>
#include <QMetaObject>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>
#include <QVariant>

#include <deque>

class TAnalysedGroup;
class TAnalysedGroupItem;
class TAnalysisMethod;
class TExpressionVariable;
class TGroup;
class TGroupItem;
class TStatTemplate;

class TStatItemModel : public QStandardItemModel
{
    Q_OBJECT

public:
    // The analysed group is also the parent; without one the model stays empty.
    explicit TStatItemModel(TAnalysedGroup* analysedGroup = nullptr);

    TAnalysedGroup* analysedGroup() const;
    TGroup* group() const;
    TStatTemplate* statTemplate() const;
    void setGroup(TGroup* group);
    void setTemplate(TStatTemplate* statTemplate);

    TAnalysedGroupItem* rowItem(int row) const;
    int rowOf(const TAnalysedGroupItem* item) const;
    int rowOfWell(const QString& well) const;
    int findStatColumn(const QString& name) const;
    QVariant valueAt(const TAnalysedGroupItem* item, const QString& statName) const;
    QVariant valueAt(const QString& well, const QString& statName) const;
    QStringList statList() const { return mStatNames; }
    QStringList wellNames() const { return mWellNames; }
    // The header text of template row r: name, metric, region, gate and units, one per line.
    QString statHeaderText(int templateRow) const;

    void recalcStats(TAnalysedGroupItem* item, bool quiet);
    // The cells that show "---" because a run lacks what their stat needs, one line each: well, stat name
    // and what is missing ("parameter NAME", "region NAME", "statistic NAME").
    QStringList missingInputs() const;
    // Held by such a cell: what is missing.
    static constexpr int kMissingInputRole = Qt::UserRole + 60;

signals:
    void signalStatRecalcRequest();
    void signalExpressionsRecalcRequest();
    void signalStatsRecalculated();
    void statsUpdated();

public slots:
    void slotRecalcStats();
    void slotRecalcExpressions();
    void slotRecalcStatsSynchronously();
    void slotUpdateSampleName(const TGroupItem* item);
    void slotGroupChanged();
    void slotTemplateDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void slotUpdateTemplateValues();
    void slotUpdateTemplateStat(const TGroupItem* item, const QString& statName);

protected slots:
    void slotRecalcExpressionsHandler();
    void slotRecalcStatsHandler();
    void slotUpdateTemplate();
    void slotUpdateGroup();
    void templateDestroyed();
    void analysedGroupItemDestroyed(QObject* object);

private:
    using Variables = std::deque<TExpressionVariable>;
    struct KeptValue
    {
        QVariant value;
        QVariant format;
    };

    void resetFixedColumns();
    void setRowItem(int row, TAnalysedGroupItem* item);
    // Rebuilds the stat columns inside a reset already begun.
    void buildStatColumns();
    // The values of the stat cells by run and stat name, so that a rebuild shows them until the next
    // calculation (and keeps them while nothing is calculated).
    void keepValues();
    void requestStats();
    void requestExpressions();
    QStringList referencedFields() const;
    // The fields of that kind it found no value for are returned.
    QStringList addRowVariables(QStringList fields, int row, bool crossWell, Variables& variables) const;
    static bool isPooledMember(const TAnalysedGroupItem* item);
    QVariant computeValue(TAnalysedGroupItem* item, int templateRow, int& metric, QString& missing) const;
    void setMissingInput(QStandardItem* cell, const QString& missing) const;

    QPointer<TAnalysedGroup> mAnalysedGroup;
    QPointer<TGroup> mGroup;
    QPointer<TStatTemplate> mTemplate;
    QPointer<TAnalysisMethod> mTemplateMethod;
    bool mStatsRecalcPending = false;
    bool mExpressionsRecalcPending = false;
    QHash<QString, int> mWellRows;
    QStringList mWellNames;
    QStringList mStatNames;
    QHash<QPair<const void*, QString>, KeptValue> mKeptValues;
};
