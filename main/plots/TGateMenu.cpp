/*
 * Each entry stores its gate's id as a 64-bit number in the action's data, and 0 stands for no
 * gate; fill writes it, and the two readers take it back from there.
 */
#include "plots/TGateMenu.h"

#include "regions/TGate.h"
#include "regions/TGateManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace
{
QAction* entry(QMenu* menu, const QString& text, quint64 id, bool checked)
{
    auto* action = new QAction(text, menu);
    action->setData(QVariant::fromValue<qulonglong>(id));
    action->setCheckable(true);
    action->setChecked(checked);
    menu->addAction(action);
    return action;
}
} // namespace

namespace TGateMenu
{
QAction* fill(QMenu* menu, const TGateManager* gates, const TGate* current)
{
    if (!menu || !gates)
        return nullptr;
    // Clearing deletes the actions the menu owns, so a pointer returned by an earlier fill must
    // not be used afterwards.
    menu->clear();
    QAction* ungated = entry(menu, QCoreApplication::translate("TGateManager", "<ungated>"), 0, !current);
    QAction* checked = current ? nullptr : ungated;
    for (int index = 0; index < gates->gateCount(); ++index)
    {
        const TGate* gate = gates->gate(index);
        // A gate without a name gets no entry; if it is the current one, nothing is checked and
        // the result stays null.
        if (!gate || gate->name().isEmpty())
            continue;
        QAction* action = entry(menu, gate->name(), gate->id(), gate == current);
        if (gate == current)
            checked = action;
    }
    return checked;
}

TGate* gateOf(const TGateManager* gates, const QAction* entry)
{
    return gates && entry ? gates->gateForId(entry->data().toULongLong()) : nullptr;
}

bool isUngated(const QAction* entry)
{
    return entry && entry->data().toULongLong() == 0;
}
} // namespace TGateMenu
