#include "model/TGroupItem.h"

#include "model/TGroup.h"
#include "model/TRunItem.h"

namespace
{
const Qt::ItemFlags kGroupItemFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                                      Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

TGroupItem::TGroupItem(TRunItem* run)
{
    setFlags(kGroupItemFlags);
    setRunItem(run);
    QFont font = itemFont(0);
    font.setBold(false);
    setItemFont(0, font);
}

TGroupItem::TGroupItem(const TGroupItem& source)
    : TObjectItem(source)
{
    setFlags(kGroupItemFlags);
    setRunItem(source.runItem());
    mRow = source.mRow;
    mColumn = source.mColumn;
    mFlag = source.mFlag;
}

TGroupItem::~TGroupItem() = default;

TObjectItem* TGroupItem::clone() const
{
    return new TGroupItem(*this);
}

bool TGroupItem::isRunItem() const
{
    return false;
}

bool TGroupItem::flag() const
{
    return mFlag;
}

// A changed item makes its group changed too.
void TGroupItem::setFlag(bool flag)
{
    mFlag = flag;
    if (flag)
    {
        if (TGroup* group = parentGroup())
            group->setFlag(true);
    }
}

TAnalysedGroup* TGroupItem::analysedGroup() const
{
    return nullptr;
}

TAnalysedGroupItem* TGroupItem::asAnalysedGroupItem()
{
    return nullptr;
}

TAnalysisMethod* TGroupItem::analysisMethod() const
{
    return nullptr;
}

TRegionManager* TGroupItem::regionManager() const
{
    return nullptr;
}

TSubRegionManager* TGroupItem::subRegionManager() const
{
    return nullptr;
}

TGateManager* TGroupItem::gateManager() const
{
    return nullptr;
}

quint32* TGroupItem::eventWords() const
{
    return nullptr;
}

TThresholdRegion* TGroupItem::thresholdRegion() const
{
    return nullptr;
}

void TGroupItem::compute()
{
}

void TGroupItem::computeIfDirty()
{
}

TGroup* TGroupItem::parentGroup() const
{
    return qobject_cast<TGroup*>(parent());
}

// The sample values below belong to the run; an item without one has none.
double TGroupItem::acquiredVolume() const
{
    return mRunItem ? mRunItem->acquiredVolume() : 0.0;
}

double TGroupItem::quantity() const
{
    return mRunItem ? mRunItem->quantity() : 0.0;
}

QString TGroupItem::runText() const
{
    return mRunItem ? mRunItem->runText() : QString();
}

TWellLocation TGroupItem::wellLocation() const
{
    return TWellLocation(row(), column());
}

// The group item takes the run's position and follows its name and its end.
void TGroupItem::setRunItem(TRunItem* run)
{
    if (mRunItem)
    {
        disconnect(mRunItem, nullptr, this, nullptr);
        disconnect(this, nullptr, mRunItem, nullptr);
    }
    mRunItem = run;
    if (!run)
        return;
    setRow(run->row());
    setColumn(run->column());
    connect(run, &QObject::destroyed, this, &TGroupItem::slotRunItemDeleted);
    connect(run, &TRunItem::signalCompensationChanged, this, &TGroupItem::slotCompensationChanged);
    connect(run, &TObjectItem::signalNameChanged, this, &TGroupItem::slotRunItemNameChanged);
    // Once only, however often the item is bound again.
    connect(this, &TObjectItem::signalNameChanged, this, &TGroupItem::slotNameChanged, Qt::UniqueConnection);
}

TRunItem* TGroupItem::runItem() const
{
    return mRunItem;
}

int TGroupItem::row() const
{
    return mRow;
}

int TGroupItem::column() const
{
    return mColumn;
}

void TGroupItem::setRow(int row)
{
    mRow = row;
}

void TGroupItem::setColumn(int column)
{
    mColumn = column;
}

// Both directions compare before they assign, so that the two never call each other again.
void TGroupItem::slotNameChanged()
{
    if (mRunItem && mRunItem->sampleId() != name(0))
        mRunItem->setSampleId(name(0));
}

void TGroupItem::slotRunItemNameChanged()
{
    if (mRunItem && mRunItem->sampleId() != name(0))
        setName(0, mRunItem->sampleId());
}

// A group item does not outlive its run; deferred, because the run may be going in the middle of a tree
// operation.
void TGroupItem::slotRunItemDeleted()
{
    setRunItem(nullptr);
    deleteLater();
}

void TGroupItem::slotCompensationChanged()
{
}
