// The question a worklist start asks when the editor holds a worklist already: open another one, run the
// loaded one, or cancel.
#include "TScreenRegistry.h"

#include "acq/TAcqManager.h"

#include <QMessageBox>

namespace
{
TScreenRegistry::Add addChoice("acquire", "worklist-choice", [] { return TAcqManager::newWorklistChoiceBox(); });
} // namespace
