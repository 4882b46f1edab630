// The apoptosis-enzyme window's own groups as the operator sees them: the reagent choice, the first plot's
// Y-axis choice, the second plot's quadrant statistics and the results, in a window of the standard size
// without an instrument.
#include "UDrevane.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TScreenRegistry.h"

#include <QGroupBox>

namespace
{
// One window per screen: the tool deletes the group it renders.
TADrevane& Window()
{
    TZarvoCore::Instance().Resolve();
    TVersionInfo info;
    info.FileDescription = QStringLiteral("Zarvo Drevane");
    static TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
    auto* w = new TADrevane(common);
    w->resize(1272, 770);
    return *w;
}
} // namespace

static TScreenRegistry::Add reagents("ZarvoDrevane", "reagent-choice",
                                     [] { return static_cast<QWidget*>(Window().GBDrevaneOptions); });
static TScreenRegistry::Add yAxis("ZarvoDrevane", "plot1-y-axis",
                                  [] { return static_cast<QWidget*>(Window().GBPlot1YAxis); });
