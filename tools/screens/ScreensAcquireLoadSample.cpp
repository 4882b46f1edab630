// The sequencer's question before a worklist step that needs the cleaning tubes loaded.
#include "TScreenRegistry.h"

#include "acq/TAcqManager.h"
#include "kit/TInputTextDialog.h"
#include "kit/TMessageBox.h"

namespace
{
// The box is built inside the lambda because this object is constructed during static
// initialization, when no QApplication exists yet and a widget cannot be created.
TScreenRegistry::Add addLoadSample("acquire", "load-sample-message",
                                   []
                                   {
                                       auto* box = new TInputTextDialog(nullptr);
                                       // The wording comes from the manager itself, so the picture
                                       // follows any change to it.
                                       TMessageBox::setUp(*box, TMessageBox::Kind::InformationWithCancel,
                                                          QStringLiteral("Quorla"),
                                                          TAcqManager::loadSampleMessage());
                                       // Sizes the box only once its text is set.
                                       box->adjustSize();
                                       return box;
                                   });
} // namespace
