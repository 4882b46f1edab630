// "Customize zarvoSoft" with a user's favourites, and the access-rights editor editable and read-only.
#include "TScreenRegistry.h"

#include "CZarvoSetupDlg.h"
#include "LauncherResources.h"
#include "TAccessRightsDialog.h"
#include "kit/TAccessRights.h"

namespace
{
// The lists are assigned straight to the dialog's members; no settings or favourite files are
// prepared for them.
QWidget* setup()
{
    initLauncherResources();
    auto* dialog = new CZarvoSetupDlg;
    dialog->mFavorites = {"Daily QC", "Cell Viability", "Apoptosis Annexin V", "CD4 Count"};
    dialog->mLinks = {"https://valmorind.example/support"};
    dialog->ensurePolished();
    return dialog;
}

QWidget* rights(bool readOnly)
{
    auto* dialog = new TAccessRightsDialog;
    // Each role is passed as a fixed string and again as text translated in the dialog's own
    // context.
    dialog->setRoleText("Operator", TAccessRightsDialog::tr("Operator"));
    dialog->setRoleText("Supervisor", TAccessRightsDialog::tr("Supervisor"));
    for (const auto& text : accessRightTexts())
        dialog->setRightText(text.first, text.second);
    TAccessRights access;
    // The broad grant must come before the three exceptions, because setRights would otherwise
    // write true over them.
    access.setRights(TAccessRights::configurableKeys(), true);
    access.setRight("Disable_Acquisition_Settings_Override", 0, false);
    access.setRight("Disable_Acquisition_Settings_Override", 1, false);
    access.setRight("Disable_Overwrite_Files", 0, false);
    // Both pictures load identical rights, so they differ only by this flag.
    dialog->setReadOnly(readOnly);
    dialog->loadRights(access);
    return dialog;
}

TScreenRegistry::Add setupScreen("launcher", "setup", setup);
// The registered function takes no argument, so each lambda fixes the value of readOnly.
TScreenRegistry::Add rightsEditable("launcher", "access-rights-editable", [] { return rights(false); });
TScreenRegistry::Add rightsReadOnly("launcher", "access-rights-read-only", [] { return rights(true); });
} // namespace
