/*
 * Column 0 reads the gate's name at each call, so a rename needs a repaint but no copying.
 */
#include "regions/TGateItem.h"

#include "regions/TGate.h"

TGateItem::TGateItem(QObject* parent)
    : TAnalysisItem(parent)
{
    setName(0, tr("???"));
}

QString TGateItem::name(int column) const
{
    if (column == 0 && mGate)
        return mGate->name();
    return TAnalysisItem::name(column);
}

void TGateItem::slotGateNameChanged()
{
    itemChanged();
}
