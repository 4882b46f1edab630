// The protein-expression window as the operator sees it, over the program's build with a synthetic sample:
// the main window wide and narrow, plot 3 zoomed, both tabs of the adjust group, the channel and plot
// menus, and the first page of the report.
#include "TSallowmarStub.h"
#include "UFormSallowmarPrint.h"
#include "USallowmar.h"

#include "TAEightPlotForm.h"
#include "kit/TScreenRegistry.h"
#include "plot/KrelSysteme32.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>


#include <cmath>
#include <vector>

namespace
{
// The window over the stand-in's sample, as the screens picture it: laid out, not shown.
class TScreenWindow : public TSallowmarStubWindow
{
public:
    explicit TScreenWindow(int workWidth) : TSallowmarStubWindow({.workWidth = workWidth}) {}
};

QWidget* MainWindow(int width)
{
    return new TScreenWindow(width);
}

QWidget* Adjusting(int tab)
{
    auto* window = new TScreenWindow(1280);
    window->ChannelCount = 8;
    window->PMTrack[3]->SetPositionQuietly(48);
    window->LbPMAd[3]->setText(EightPlot::GainFactorText(48));
    window->FSCFineCtrlTrack->SetPositionQuietly(112);
    window->LbFSCGain->setText(EightPlot::GainFactorText(112));
    // The plot area's width as the window lays it out on a 1280-pixel screen.
    window->GBAdjust->move(1280 - 8 - 250 - window->GBAdjust->width() - 2, 305);
    window->GBAdjust->raise();
    window->GBAdjust->show();
    window->AdjustSettingsTabControl->setCurrentIndex(tab);
    if (tab == 1)
    {
        window->CompensationGroup->button(1)->setChecked(true);
        window->OnRGCompensationChannelChanged(1);
        window->CompTrackBar[1]->SetPosition(255);
    }
    return window;
}
} // namespace

static TScreenRegistry::Add mainWide("ZarvoSolvanePro", "main-wide", [] { return MainWindow(1280); });
static TScreenRegistry::Add mainNarrow("ZarvoSolvanePro", "main-narrow", [] { return MainWindow(1024); });
static TScreenRegistry::Add zoomed("ZarvoSolvanePro", "plot3-zoomed", [] {
    auto* window = new TScreenWindow(1280);
    window->LayoutPlot(3);
    return window;
});
static TScreenRegistry::Add adjustGains("ZarvoSolvanePro", "adjust-gains", [] { return Adjusting(0); });
static TScreenRegistry::Add adjustCompensation("ZarvoSolvanePro", "adjust-compensation", [] { return Adjusting(1); });
static TScreenRegistry::Add channelMenu("ZarvoSolvanePro", "channel-menu", [] {
    static TScreenWindow* window = new TScreenWindow(1280);
    window->FillChannelMenu();
    window->pmChannelSelector->adjustSize();
    return static_cast<QWidget*>(window->pmChannelSelector);
});
static TScreenRegistry::Add plotMenu("ZarvoSolvanePro", "plot-menu", [] {
    static TScreenWindow* window = new TScreenWindow(1280);
    window->OnPlotMenuPopup(2);
    window->pmPlotActionMenu->adjustSize();
    return static_cast<QWidget*>(window->pmPlotActionMenu);
});
static TScreenRegistry::Add reportPage("ZarvoSolvanePro", "report-page", [] {
    static TScreenWindow* window = new TScreenWindow(1280);
    window->FormSallowmarPrint->BuildReport();
    auto* label = new QLabel;
    const QImage page = window->FormSallowmarPrint->Report.RenderPage(1, 96);
    label->setPixmap(QPixmap::fromImage(page));
    label->setFixedSize(page.size());
    return static_cast<QWidget*>(label);
});
