// The menu of a gate manager's gates, for a plot's gate and the run's count gate: "<ungated>", then every
// named gate. An entry carries its gate's id, not the gate: a choice is looked up among the gates that still
// live, so an entry that outlived its gate yields none.
#pragma once

class QAction;
class QMenu;
class TGate;
class TGateManager;

namespace TGateMenu
{
// Fills the menu anew (its old entries go) with checkable entries, the current gate's checked; the checked
// entry, null when the current gate is not in the menu.
QAction* fill(QMenu* menu, const TGateManager* gates, const TGate* current);
// The live gate of the manager that an entry names; null for "<ungated>" and for a gate gone.
TGate* gateOf(const TGateManager* gates, const QAction* entry);
// True for the "<ungated>" entry.
bool isUngated(const QAction* entry);
} // namespace TGateMenu
