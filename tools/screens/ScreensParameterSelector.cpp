// The parameter selector over a run's parameters: one row per linear parameter with its logarithmic
// partner beside it, the parameter shown now in blue.
#include "TScreenRegistry.h"

#include "model/TRunItem.h"
#include "plots/TParameterSelector.h"

namespace
{
// Scatter and three fluorescences, each linear with a logarithmic partner, and the time.
class TSelectorScreenRun : public TRunItem
{
public:
    TSelectorScreenRun()
    {
        const std::pair<const char*, const char*> names[] = {
            {"FSC-HLin", "Forward"},  {"FSC-HLog", "Forward"},  {"SSC-HLin", "Side"},  {"SSC-HLog", "Side"},
            {"GRN-B-HLin", "Green"},  {"GRN-B-HLog", "Green"},  {"YEL-B-HLin", "Yellow"}, {"YEL-B-HLog", "Yellow"},
            {"RED-R-HLin", "Red"},    {"RED-R-HLog", "Red"},    {"Time", ""}};
        for (const auto& [name, shortName] : names)
        {
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.shortName = QString::fromLatin1(shortName);
            info.bytes = 4;
            info.bits = 32;
            info.range = 1024.0;
            const bool log = info.name.endsWith(QLatin1String("Log"));
            info.decades = log ? 4.0 : 0.0;
            info.sourceIndex = int16_t(log ? mParameters.size() - 1 : mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        mRawParameters = mParameters;
        mEventSize = int32_t(4 * mParameters.size());
    }
};

QWidget* makeSelector()
{
    const TSelectorScreenRun run;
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
