// The position dialog as the fluidics commands and adjust settings ask with it: nothing chosen yet, the
// proposed cleaning tube, a clicked well, and the loading instructions beside a disabled tray.
#include "TScreenRegistry.h"

#include "acq/TPlateDialog.h"
#include "acq/TTrayView.h"

#include <functional>

namespace
{
// Runs choose after the title, message and exclusions are set, so a preselection meets a dialog
// that already knows its excluded tubes, and before the final sizing. It is called
// unconditionally, and an empty std::function would throw, so every caller passes one.
TPlateDialog* makeDialog(const QString& title, const QString& message, const QList<int>& excluded,
                         const std::function<void(TPlateDialog&)>& choose)
{
    auto* dialog = new TPlateDialog(nullptr);
    dialog->setWindowTitle(title);
    dialog->setTitle(title);
    dialog->setMessage(message);
    dialog->setExcludedTubes(excluded);
    choose(*dialog);
    dialog->adjustSize();
    return dialog;
}

const TScreenRegistry::Add kAdjust("acquire", "plate-dialog-adjust",
                                   []
                                   {
                                       // All seven tube numbers from 10 to 16 are excluded, and OK
                                       // is disabled to show the state before any choice.
                                       return makeDialog(
                                           QStringLiteral("Adjust Settings"),
                                           QStringLiteral("Select a tube or well for Adjust Settings."),
                                           {10, 11, 14, 12, 13, 15, 16},
                                           [](TPlateDialog& d) { d.setOkEnabled(false); });
                                   });

const TScreenRegistry::Add kQuickClean(
    "acquire", "plate-dialog-quick-clean",
    []
    {
        // Tube 14 is the one the message calls w4. It is missing from the excluded list because it
        // is preselected here.
        return makeDialog(
            QStringLiteral("Quick Clean"),
            QStringLiteral("The default Quick Clean location is tube w4.\nClick a different location if "
                           "desired."),
            {10, 11, 12, 13, 15, 16}, [](TPlateDialog& d) { d.preselectTube(14); });
    });

const TScreenRegistry::Add
    kWell("acquire", "plate-dialog-well-chosen",
          []
          {
              // Here 11, the message's w1, is left out of the excluded list, while 14 is now in
              // it.
              return makeDialog(
                  QStringLiteral("Backflush"),
                  QStringLiteral("The default Backflush location is tube w1.\nClick a different location if "
                                 "desired."),
                  {10, 14, 12, 13, 15, 16},
                  [](TPlateDialog& d)
                  {
                      d.preselectTube(11);
                      // Follows the preselection, as a technician's click would: the proposed tube
                      // comes first, then the well. It goes straight to the tray widget, since the
                      // choice is made there.
                      d.mTrayWidget->selectWell(2, 4);
                  });
          });

const TScreenRegistry::Add kCleanAndRinse(
    "acquire", "plate-dialog-clean-and-rinse",
    []
    {
        // fromUtf8 is needed for the micro sign, which takes two bytes in UTF-8; fromLatin1 would
        // show them as two characters. Nothing is excluded, as the whole tray is disabled and the
        // dialog only gives instructions.
        return makeDialog(
            QStringLiteral("Clean and Rinse"),
            QString::fromUtf8("Load 1.5 mL tubes as follows:\nFill w4 with DI water, w1 with 100 \u00b5L "
                              "bleach, and tube 10 with VXL."),
            {}, [](TPlateDialog& d) { d.setTrayDisabled(true); });
    });
} // namespace
