// The questions of the data files as New Data Set and Save Settings ask them: an existing data file under
// each permission, and an existing settings file.
#include "dialogs/TASessionMsg.h"
#include "kit/TScreenRegistry.h"

#include <QLabel>
#include <QPushButton>

namespace
{
const QString kExists = QStringLiteral("This  filename already exists as an FCS or a CSV file\r\ndo you want to:");

TASessionMsg* Question(const QString& text, bool append, bool overwrite, bool saveAs)
{
    auto* form = new TASessionMsg;
    form->BtAppend->setVisible(append);
    form->BtOverwrite->setVisible(overwrite);
    form->LMsg->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    form->BtCancel->setText(saveAs ? QStringLiteral("Save As") : QStringLiteral("&Cancel"));
    return form;
}

const TScreenRegistry::Add overwriteDenied("framework", "data-set-exists-overwrite-denied",
                                           [] { return Question(kExists, true, false, false); });
const TScreenRegistry::Add appendDenied("framework", "data-set-exists-append-denied",
                                        [] { return Question(kExists, false, true, false); });
const TScreenRegistry::Add settingsExists(
    "framework", "settings-file-exists",
    [] { return Question(QStringLiteral("This  filename already exists\r\ndo you want to:"), false, true, true); });
} // namespace
