#include "model/TGroup.h"

#include "model/TRunItem.h"

namespace
{
const Qt::ItemFlags kGroupFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                                  Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

TGroup::TGroup()
{
    setFlags(kGroupFlags);
}

TGroup::TGroup(const TGroup& source)
    : TObjectItem(source)
    , TWellItem()
{
    setFlags(kGroupFlags);
    setPixmap(0, QPixmap());
    mFlag = source.mFlag;
    if (const TGroupItem* current = source.mCurrentItem)
        mCurrentItem = itemAt(current->row(), current->column());
}

TGroup::~TGroup() = default;

TObjectItem* TGroup::clone() const
{
    return new TGroup(*this);
}

TGroupItem* TGroup::itemAt(int row, int column) const
{
    for (int i = 0; i < childCount(); ++i)
    {
        auto* item = qobject_cast<TGroupItem*>(child(i));
        if (item && item->row() == row && item->column() == column)
            return item;
    }
    return nullptr;
}

bool TGroup::isContainer() const
{
    return false;
}

TAnalysedGroupList* TGroup::asAnalysedGroupList()
{
    return nullptr;
}

THeatMapGroupList* TGroup::asHeatMapGroupList()
{
    return nullptr;
}

double TGroup::referenceValue() const
{
    return 0.0;
}

double TGroup::rangeTop() const
{
    return 0.0;
}

double TGroup::rangeBottom() const
{
    return 0.0;
}

void TGroup::setReferenceValue(double)
{
}

void TGroup::setRangeBottom(double)
{
}

void TGroup::setRangeTop(double)
{
}

bool TGroup::flag() const
{
    return mFlag;
}

void TGroup::setFlag(bool flag)
{
    mFlag = flag;
}

TRegionManager* TGroup::regionManager() const
{
    return nullptr;
}

TGateManager* TGroup::gateManager() const
{
    return nullptr;
}

TAnalysisMethod* TGroup::analysisMethod() const
{
    return nullptr;
}

void TGroup::recompute()
{
}

void TGroup::recomputeIfChanged()
{
}

QList<TGroupItem*> TGroup::groupItems() const
{
    QList<TGroupItem*> items;
    for (int i = 0; i < childCount(); ++i)
    {
        if (auto* item = qobject_cast<TGroupItem*>(child(i)))
            items.append(item);
    }
    return items;
}

QList<TRunItem*> TGroup::runItems() const
{
    QList<TRunItem*> runs;
    for (TGroupItem* item : groupItems())
    {
        TRunItem* run = item->runItem();
        if (run && !runs.contains(run))
            runs.append(run);
    }
    return runs;
}

void TGroup::setSelectedObject(QObject* object)
{
    mSelectedObject = object;
}
