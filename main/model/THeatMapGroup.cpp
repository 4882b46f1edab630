/*
 * Presents an analysed group as a plate of values in one of two modes. With mStatName empty,
 * responses, reference value and range come straight from the analysed group; with a name, values
 * come from that statistics column, and the maximum and range are kept here. setAnalysedGroup
 * selects source and mode, binds the plotter and makes the connections, so a viewer has to be set
 * before it to be connected. Later changes of the analysed group recompute the maximum and go out
 * as signalGroupChanged, which the list relays.
 */
#include "model/THeatMapGroup.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/THeatMapGroupList.h"
#include "model/TStatItemModel.h"

THeatMapGroup::THeatMapGroup(THeatMapGroupList* list)
{
    setList(list);
}

void THeatMapGroup::setList(THeatMapGroupList* list)
{
    // Leaves the old list first, so that changes are relayed by the current list alone.
    if (mList)
        disconnect(this, &TGroup::signalGroupChanged, mList, &TGroup::signalGroupChanged);
    mList = list;
    if (list)
        connect(this, &TGroup::signalGroupChanged, list, &TGroup::signalGroupChanged);
}

double THeatMapGroup::referenceValue() const
{
    if (!mAnalysedGroup)
        return 0.0;
    return mStatName.isEmpty() ? mAnalysedGroup->referenceValue() : mMaximum;
}

double THeatMapGroup::rangeTop() const
{
    if (!mAnalysedGroup)
        return 0.0;
    return mStatName.isEmpty() ? mAnalysedGroup->rangeTop() : mRangeTop;
}

double THeatMapGroup::rangeBottom() const
{
    if (!mAnalysedGroup)
        return 0.0;
    return mStatName.isEmpty() ? mAnalysedGroup->rangeBottom() : mRangeBottom;
}

// The column's maximum is computed, never set.
void THeatMapGroup::setReferenceValue(double value)
{
    if (mAnalysedGroup && mStatName.isEmpty())
        mAnalysedGroup->setReferenceValue(value);
}

void THeatMapGroup::setRangeTop(double value)
{
    if (!mAnalysedGroup)
        return;
    if (mStatName.isEmpty())
    {
        mAnalysedGroup->setRangeTop(value);
        return;
    }
    // The range of a statistics column stays in this object and the analysed group's own range is
    // untouched, so the analysed group has to be told of the display change explicitly.
    mRangeTop = value;
    mAnalysedGroup->slotDisplayChanged();
}

void THeatMapGroup::setRangeBottom(double value)
{
    if (!mAnalysedGroup)
        return;
    if (mStatName.isEmpty())
    {
        mAnalysedGroup->setRangeBottom(value);
        return;
    }
    mRangeBottom = value;
    mAnalysedGroup->slotDisplayChanged();
}

TAnalysisMethod* THeatMapGroup::method() const
{
    return mAnalysedGroup ? mAnalysedGroup->analysisMethod() : nullptr;
}

TGroup* THeatMapGroup::sourceGroup() const
{
    return mAnalysedGroup ? mAnalysedGroup->sourceGroup() : nullptr;
}

double THeatMapGroup::valueAt(int row, int column) const
{
    if (!mAnalysedGroup)
        return 0.0;
    TGroupItem* item = mAnalysedGroup->itemAt(row, column);
    if (!item)
        return 0.0;
    if (mStatName.isEmpty())
    {
        TAnalysedGroupItem* analysed = item->asAnalysedGroupItem();
        return analysed ? analysed->response() : 0.0;
    }
    const TStatItemModel* stats = mAnalysedGroup->statModel();
    TAnalysedGroupItem* analysed = item->asAnalysedGroupItem();
    // "---" and missing cells read as 0.
    return stats && analysed ? stats->valueAt(analysed, mStatName).toDouble() : 0.0;
}

QString THeatMapGroup::title() const
{
    if (!mAnalysedGroup)
        return QString();
    if (mStatName.isEmpty())
        return mAnalysedGroup->methodName();
    const TStatItemModel* stats = mAnalysedGroup->statModel();
    const int column = stats ? stats->findStatColumn(mStatName) : -1;
    // An unknown column gives -1 and so an empty title.
    return column >= 0 ? stats->headerData(column, Qt::Horizontal).toString() : QString();
}

void THeatMapGroup::bindPlotter()
{
    // The plotter is held as a plain QObject, so its method is looked up by name at run time and
    // must be invokable with exactly this signature. The direct call finishes before bindPlotter
    // returns.
    if (mPlotter)
        QMetaObject::invokeMethod(mPlotter, "setHeatMapGroup", Qt::DirectConnection, Q_ARG(THeatMapGroup*, this));
}

void THeatMapGroup::setAnalysedGroup(TAnalysedGroup* group, const QString& statName)
{
    mStatName = statName;
    if (mAnalysedGroup)
    {
        if (mViewer)
            disconnect(mAnalysedGroup, SIGNAL(signalGroupChanged()), mViewer, SLOT(slotAnalysedGroupChanged()));
        disconnect(mAnalysedGroup, &TGroup::signalGroupChanged, this, &THeatMapGroup::slotAnalysisGroupChanged);
    }
    mAnalysedGroup = group;
    // Bound after the name and the group are stored, so a plotter that asks for title() or
    // valueAt() during the call reads the new source.
    bindPlotter();
    if (group)
    {
        if (mViewer)
            connect(group, SIGNAL(signalGroupChanged()), mViewer, SLOT(slotAnalysedGroupChanged()));
        connect(group, &TGroup::signalGroupChanged, this, &THeatMapGroup::slotAnalysisGroupChanged);
    }
    recomputeMaximum();
}

void THeatMapGroup::setAnalysisMethod(TAnalysisMethod* method)
{
    if (mAnalysedGroup)
        mAnalysedGroup->setAnalysisMethod(method);
}

void THeatMapGroup::setGroup(TGroup* group)
{
    if (mAnalysedGroup)
        mAnalysedGroup->setGroup(group);
}

void THeatMapGroup::setPlotter(QObject* plotter)
{
    mPlotter = plotter;
    // Without an analysed group the plotter is just stored; setAnalysedGroup binds it later.
    if (mAnalysedGroup)
        bindPlotter();
}

void THeatMapGroup::setViewer(QObject* viewer)
{
    mViewer = viewer;
}

void THeatMapGroup::slotAnalysisGroupChanged()
{
    // Recomputed before the signal goes out, so listeners reading referenceValue() get the new
    // maximum.
    recomputeMaximum();
    emit signalGroupChanged();
}

// Row 0 of the column is not looked at; values at or below 0 leave the maximum at 0.
void THeatMapGroup::recomputeMaximum()
{
    // Reset first, so a missing group, table or column leaves 0 rather than the previous source's
    // maximum.
    mMaximum = 0.0;
    if (!mAnalysedGroup || mStatName.isEmpty())
        return;
    const TStatItemModel* stats = mAnalysedGroup->statModel();
    const int column = stats ? stats->findStatColumn(mStatName) : -1;
    if (column < 0)
        return;
    // With 500, 12, 40 and -3 in rows 0 to 3, the loop reads -3, 40 and 12 and the maximum becomes
    // 40.
    for (int row = stats->rowCount() - 1; row >= 1; --row)
    {
        const double value = stats->data(stats->index(row, column)).toDouble();
        if (value > mMaximum)
            mMaximum = value;
    }
}
