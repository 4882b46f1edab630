// The worklist editor's window as the operator sees it.
#include "TWorkListEditorForm.h"

#include "kit/TScreenRegistry.h"

namespace
{
const TScreenRegistry::Add window("Trovlane", "editor-window",
                                  [] { return new TWorkListEditorForm(QStringLiteral("3.0")); });
}
