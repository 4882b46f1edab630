// The parameter selector over a run's parameters: one row per linear parameter with its logarithmic
// partner beside it, the parameter shown now in blue.
#include "TScreenRun.h"
#include "TScreenRegistry.h"

#include "model/TRunItem.h"
#include "stats/TParameterSelector.h"

namespace
{

QWidget* makeSelector()
{
    // Scatter and three fluorescences, each linear with a logarithmic partner, and the time.
    const TScreenRun run({{"FSC-HLin", "Forward"}, {"FSC-HLog", "Forward"}, {"SSC-HLin", "Side"}, {"SSC-HLog", "Side"},
                          {"GRN-B-HLin", "Green"}, {"GRN-B-HLog", "Green"}, {"YEL-B-HLin", "Yellow"},
                          {"YEL-B-HLog", "Yellow"}, {"RED-R-HLin", "Red"}, {"RED-R-HLog", "Red"}, {"Time", ""}});
    auto* selector = new TParameterSelector;
    for (const QString& name : run.rawParameterNames(false))
    {
        const QString shortName = run.shortNameOf(name);
        const QString label =
            shortName.isEmpty() || shortName == name ? name : QStringLiteral("%1 (%2)").arg(shortName, name);
        selector->addRow(label, name, run.logPartnerName(name), QStringLiteral("GRN-B-HLog"));
    }
    return selector;
}

TScreenRegistry::Add selector("plots", "parameter-selector-green-log-current", makeSelector);
} // namespace
