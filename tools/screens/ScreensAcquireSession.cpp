// The question an existing session file raises when the user may both append to it and overwrite it.
#include "TScreenRegistry.h"

#include "acq/TAcqManager.h"
#include "kit/TInputTextDialog.h"

namespace
{
TScreenRegistry::Add
    addExistingFile("acquire", "session-existing-file",
                    [] { return TAcqManager::newExistingFileBox(nullptr, QStringLiteral("Quorla")); });
} // namespace
