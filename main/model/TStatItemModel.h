// The statistics table of an analysed group: one row per run after the Show row, four fixed columns and one
// column per stat of the method's statistics template; recomputed once per burst of requests. A request
// is served a few cells per event-loop turn, so that a million events per run never hold the window up.
#pragma once

#include <QHash>
#include <QtGlobal>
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
    // A recalculation is being served in slices: some cells are older than others.
    bool isRecalculatingInSlices() const { return mSlicing; }
    // Lets the event loop serve such a recalculation to its end, the user's input held back meanwhile, so
    // that what is written or printed next is of one calculation and the window is not frozen.
    void waitForSlices();
    // What a slice may take, in milliseconds; 0 serves one cell per turn.
    void setSliceMs(qint64 ms) { mSliceMs = ms; }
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
    void slotRecalcStatsInSlices();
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
    void recalcCell(int row, int column, TAnalysedGroupItem* analysed, bool member);
    void updateStatHeaders();
    int slicedCellCount() const;
    // The well and stat names, then the news that the stats are recalculated.
    void finishStatsRecalc();

    QPointer<TAnalysedGroup> mAnalysedGroup;
    QPointer<TGroup> mGroup;
    QPointer<TStatTemplate> mTemplate;
    QPointer<TAnalysisMethod> mTemplateMethod;
    bool mStatsRecalcPending = false;
    bool mExpressionsRecalcPending = false;
    // The recalculation in slices: the next cell, and a token that a synchronous one moves on.
    bool mSlicing = false;
    int mSlicedRow = 0;
    int mSlicedColumn = 0;
    int mSlicedCellsLeft = 0;
    qint64 mSliceMs = 15; // as TAnalysedGroup::kSliceMs
    quint64 mSliceToken = 0;
    QHash<QString, int> mWellRows;
    QStringList mWellNames;
    QStringList mStatNames;
    QHash<QPair<const void*, QString>, KeptValue> mKeptValues;
};
