// The instrument settings table of an analysed group: one row per run of its bound group with the
// conditions the run was recorded under (counts, volumes, gains, high calibration, compensation, threshold,
// flow rate, operator). Row 0 holds the Show check boxes of the first 58 columns.
#pragma once

#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>

class CZarvoEventTransform2;
class QAbstractItemModel;
class TAnalysedGroup;
class TGroup;
class TRunItem;

class TInstrumentSettingsModel : public QStandardItemModel
{
    Q_OBJECT

public:
    // Fixed numbers: the acquisition manager reads the compensation roles of the last row.
    static constexpr int GroupItemIndexRole = 33;
    static constexpr int CompensationColumnRole = 34;
    static constexpr int CompensationRowRole = 35;

    static constexpr int kColumnCount = 133;
    static constexpr int kShowColumnCount = 58;
    static constexpr int kFirstGainColumn = 12;
    static constexpr int kFirstHighCalibrationColumn = 24;
    static constexpr int kFirstCompensationColumn = 35;
    static constexpr int kLastCompensationColumn = 124;
    static constexpr int kCompensationChannelCount = 10;

    explicit TInstrumentSettingsModel(TAnalysedGroup* analysedGroup);

    // Rebuilds the header, the Show row and one row per run of the group; an acquisition session is left
    // alone, the table keeping what it shows.
    void fillRows(TGroup* group);
    void buildHeader();
    void buildShowRow();
    // The cells that change after a fill: sample ID, dilution factor, original volume and compensation.
    void refreshValues();

    static QStringList headerLabels();

    TAnalysedGroup* analysedGroup() const;
    TGroup* group() const;
    bool isFilling() const { return mIsFilling; }
    bool isRefreshNeeded() const { return mRefreshNeeded; }
    bool isGroupChangePending() const { return mGroupChangePending; }
    CZarvoEventTransform2* eventTransform() const;

signals:
    void signalGroupChanged();

public slots:
    // Coalesces change notifications into one queued refresh.
    void slotGroupChanged();
    void slotUpdateGroup();

protected slots:
    void slotGroupChangedHandler();

private:
    void fillRow(int groupItemIndex, const TRunItem& run);
    void disconnectSources();

    QPointer<TAnalysedGroup> mAnalysedGroup;
    QPointer<TGroup> mGroup;
    bool mGroupChangePending = false;
    bool mRefreshNeeded = true;
    bool mIsFilling = false;
    QPointer<CZarvoEventTransform2> mEventTransform;
    // The tree model holding the group, whose item changes refresh the values.
    QPointer<QAbstractItemModel> mTreeModel;
};
