// The question for a new gate's name, over the active window: asked again, after saying so, while a gate or
// a region bears the name. The gating model takes the answer (TGateManager::newGate's askName).
#pragma once

#include <QString>

class TGateManager;

namespace TGateNameQuestion
{
// The name typed, cleaned as the gate-name validator cleans it; empty when cancelled or left empty.
QString ask(const TGateManager& manager, const QString& proposed);
} // namespace TGateNameQuestion
