// One plate picture of a heat map: an analysed group's responses, or one column of its statistics table.
#pragma once

#include "model/TGroup.h"

#include <QPointer>
#include <QString>

class TAnalysedGroup;
class THeatMapGroupList;

class THeatMapGroup : public TGroup
{
    Q_OBJECT

public:
    explicit THeatMapGroup(THeatMapGroupList* list = nullptr);

    // With a statistics column: the column's largest value and this group's range; else the analysed
    // group's; 0 and no effect without an analysed group.
    double referenceValue() const override;
    double rangeTop() const override;
    double rangeBottom() const override;
    void setReferenceValue(double value) override;
    void setRangeTop(double value) override;
    void setRangeBottom(double value) override;

    TAnalysedGroup* analysedGroup() const { return mAnalysedGroup; }
    TAnalysisMethod* method() const;
    TGroup* sourceGroup() const;
    QObject* plotter() const { return mPlotter; }
    QObject* viewer() const { return mViewer; }
    QString statName() const { return mStatName; }
    double maximum() const { return mMaximum; }
    // The well's response, or its value in the statistics column; 0 for an empty well.
    double valueAt(int row, int column) const;
    QString title() const;
    void setAnalysedGroup(TAnalysedGroup* group, const QString& statName = QString());
    void setAnalysisMethod(TAnalysisMethod* method);
    void setGroup(TGroup* group);
    // The plotter is bound with its setHeatMapGroup(THeatMapGroup*); the viewer follows the analysed group
    // through its slotAnalysedGroupChanged().
    void setPlotter(QObject* plotter);
    void setViewer(QObject* viewer);
    void setList(THeatMapGroupList* list);
    bool displayFlag() const { return mDisplayFlag; }
    void setDisplayFlag(bool flag) { mDisplayFlag = flag; }

public slots:
    void slotAnalysisGroupChanged();

private:
    void bindPlotter();
    void recomputeMaximum();

    QPointer<THeatMapGroupList> mList;
    QPointer<TAnalysedGroup> mAnalysedGroup;
    QPointer<QObject> mPlotter;
    QPointer<QObject> mViewer;
    QString mStatName;
    double mMaximum = 0.0;
    double mRangeBottom = 0.0;
    double mRangeTop = 100.0;
    bool mDisplayFlag = false;
};
