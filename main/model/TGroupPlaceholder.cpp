/*
 * Keeps the two rows under an analysed group in step with the sample group and the method they
 * point to. Each placeholder takes its name from its target, listens for the target's name change
 * and then reports itself changed through itemChanged. A renamed group also marks the parent
 * analysed group changed and signals it, while a renamed method refreshes just its own row.
 */
#include "model/TGroupPlaceholder.h"

#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "regions/TAnalysisMethod.h"

namespace
{
void useNormalFont(TObjectItem* item)
{
    QFont font = item->itemFont(0);
    font.setBold(false);
    item->setItemFont(0, font);
}
} // namespace

TGroupPlaceholder::TGroupPlaceholder(TGroup* group)
{
    useNormalFont(this);
    setGroup(group);
}

TGroupPlaceholder::TGroupPlaceholder(const TGroupPlaceholder& source)
    : TObjectItem(source)
{
    useNormalFont(this);
    // Signal connections are not copied with an object, so the copy subscribes for itself through
    // setGroup.
    setGroup(source.mGroup);
}

TObjectItem* TGroupPlaceholder::clone() const
{
    return new TGroupPlaceholder(*this);
}

QString TGroupPlaceholder::name(int column) const
{
    return mGroup ? mGroup->name(column) : tr("<no Group>");
}

void TGroupPlaceholder::setGroup(TGroup* group)
{
    // Cuts the old group's connections to this row, so its later renames no longer arrive here;
    // setting the same group again leaves one connection, not two.
    if (mGroup)
        disconnect(mGroup, nullptr, this, nullptr);
    mGroup = group;
    if (group)
        connect(group, &TObjectItem::signalNameChanged, this, &TGroupPlaceholder::slotGroupNameChanged);
    itemChanged();
}

// The analysed group's values are labelled with the group's name.
void TGroupPlaceholder::slotGroupNameChanged()
{
    itemChanged();
    // Under any other parent, or none, the row just refreshes itself.
    if (auto* analysed = qobject_cast<TAnalysedGroup*>(parent()))
    {
        analysed->setChanged(true);
        emit analysed->signalGroupChanged();
    }
}

TMethodPlaceholder::TMethodPlaceholder(TAnalysisMethod* method)
{
    useNormalFont(this);
    setMethod(method);
}

TMethodPlaceholder::TMethodPlaceholder(const TMethodPlaceholder& source)
    : TObjectItem(source)
{
    useNormalFont(this);
    setMethod(source.mMethod);
}

TObjectItem* TMethodPlaceholder::clone() const
{
    return new TMethodPlaceholder(*this);
}

QString TMethodPlaceholder::name(int column) const
{
    return mMethod ? mMethod->name(column) : tr("<no Method>");
}

void TMethodPlaceholder::setMethod(TAnalysisMethod* method)
{
    if (mMethod)
        disconnect(mMethod, nullptr, this, nullptr);
    mMethod = method;
    if (method)
    {
        connect(method, &TObjectItem::signalNameChanged, this, &TMethodPlaceholder::slotMethodNameChanged);
        // A destroyed method leaves no dangling name behind.
        connect(method, &QObject::destroyed, this, [this] { mMethod = nullptr; itemChanged(); });
    }
    itemChanged();
}

void TMethodPlaceholder::slotMethodNameChanged()
{
    itemChanged();
}
