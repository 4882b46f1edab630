#include "regions/TGateListItem.h"

#include "regions/TGate.h"
#include "regions/TGateItem.h"

TGateListItem::TGateListItem(QObject* parent)
    : TAnalysisItem(parent)
{
    setName(0, tr("Gate List"));
}

// The item repaints through the model on a rename, not only announces it.
void TGateListItem::addGate(TGate* gate)
{
    if (!gate)
        return;
    auto* item = new TGateItem;
    item->setMethod(method());
    item->setGate(gate);
    connect(gate, &TGate::signalNameChanged, item, &TGateItem::slotGateNameChanged);
    appendChild(item);
}
