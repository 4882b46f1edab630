// The five-parameter window's adjust group as the operator sees it while adjusting, over the program's build
// on the detached instrument: five channels with the six compensation bars, and the three-channel instrument
// (type 1) with its two; "YLW - %RED" at 1.6 % and "RED - %YLW" at 20.0 %. And the instrument panel with the
// green and side-scatter voltages and the five baselines.
#include "TSolvanePlusCore.h"
#include "U5ParamSolvanePlus.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TScreenRegistry.h"
#include "vcl/TTrackBar.h"

#include <QGroupBox>

namespace
{
// A window of its own per screen: the tool deletes the group it renders.
TA5ParamSolvanePlus& Window(int type)
{
    static const bool ready = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        core.Resolve();
        core.Table().CreateQtApplication("ZarvoSolvanePlus_screens");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        return ResolveSolvanePlusCore();
    }();
    (void)ready;
    TVersionInfo info;
    info.FileDescription = QStringLiteral("Zarvo SolvanePlus");
    static TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
    auto* w = new TA5ParamSolvanePlus(common);
    int status = 0;
    if (SolvanePlusCore().CreateZarvo5ParamSolvanePlusAssayEngine)
        w->EngineHandle = SolvanePlusCore().CreateZarvo5ParamSolvanePlusAssayEngine(InstrumentDriver(), &status);
    if (w->EngineHandle)
        w->LastParameter = TZarvoCore::Instance().Table().ZarvoAssayEngine_GetNumParameters(w->EngineHandle) - 1;
    w->SetupChannels(type);
    w->Adjusting = true;
    w->AdjustModeChannels(true);
    w->CompTrack[0]->SetPosition(155);
    w->CompTrack[3]->SetPosition(2000);
    w->resize(1280, 800);
    w->GBAdjust->show();
    return *w;
}
} // namespace

static TScreenRegistry::Add adjustFive("ZarvoSolvanePlus", "adjust-group-5-channels",
                                       [] { return static_cast<QWidget*>(Window(4).GBAdjust); });
static TScreenRegistry::Add adjustThree("ZarvoSolvanePlus", "adjust-group-3-channels",
                                        [] { return static_cast<QWidget*>(Window(1).GBAdjust); });
static TScreenRegistry::Add instrumentPanel("ZarvoSolvanePlus", "instrument-panel", [] {
    TA5ParamSolvanePlus& w = Window(4);
    w.UpdateChannelBaseline();
    return w.GBDetection->parentWidget();
});
