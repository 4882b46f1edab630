#include "plots/TGateNameQuestion.h"

#include "kit/TMessageBox.h"
#include "regions/TGateManager.h"
#include "regions/TGateNameValidator.h"

#include <QCoreApplication>

namespace TGateNameQuestion
{
// A typed answer passes the gate-name validator in the line edit; an answer given in place of the user is
// cleaned the same way.
QString ask(const TGateManager& manager, const QString& proposed)
{
    QWidget* window = TMessageBox::activeWindow();
    TGateNameValidator validator;
    const QString title = QCoreApplication::translate("TGateManager", "New Gate Name");
    const QString label = QCoreApplication::translate("TGateManager", "Enter the new gate name:");
    for (;;)
    {
        bool ok = false;
        const QString answer =
            TGateNameValidator::cleaned(TMessageBox::getText(window, title, label, proposed, &validator, &ok));
        if (!ok || answer.isEmpty())
            return {};
        if (!manager.nameTaken(answer))
            return answer;
        TMessageBox::critical(window, title,
                              QCoreApplication::translate("TGateManager",
                                                          "The name\n\n%1\n\n is already used by another gate or "
                                                          "region.\nPlease choose a different name.")
                                  .arg(answer));
    }
}
} // namespace TGateNameQuestion
