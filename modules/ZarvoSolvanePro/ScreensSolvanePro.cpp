// The protein-expression window as the operator sees it, over the program's build with a synthetic sample:
// the main window wide and narrow, plot 3 zoomed, both tabs of the adjust group, the channel and plot
// menus, and the first page of the report.
#include "TSallowmarCore.h"
#include "UFormSallowmarPrint.h"
#include "USallowmar.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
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

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Two populations of 8000 events over the build's seventeen parameters: heights linear 0..10000, logarithmic
// parameters in decades.
std::vector<std::vector<float>>& Events()
{
    static std::vector<std::vector<float>> events = [] {
        std::mt19937 random(76);
        std::normal_distribution<float> unit(0, 1);
        std::vector<std::vector<float>> rows(8000, std::vector<float>(17));
        for (size_t e = 0; e < rows.size(); ++e)
        {
            const bool bright = e % 3 == 0;
            for (int p = 0; p < 17; ++p)
            {
                const float centre = p < 2 ? (bright ? 6200.f : 3800.f) - 1400.f * p : 0;
                if (p < 2 || (p >= 10 && p < 16))
                    rows[e][size_t(p)] = std::max(0.f, (p < 2 ? centre : 400.f + 300.f * p) + 600.f * unit(random));
                else if (p < 10)
                    rows[e][size_t(p)] = std::clamp((bright ? 2.7f : 1.6f) + 0.08f * p + 0.22f * unit(random), 0.f, 3.99f);
                else
                    rows[e][size_t(p)] = float(e) / 200.f;
            }
        }
        return rows;
    }();
    return events;
}

TACommonZarvo& Common()
{
    static TACommonZarvo common = [] {
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        info.FileVersion = QStringLiteral("2.2.1.4");
        return TACommonZarvo(info, TUserName(QStringLiteral("bench\\technician")));
    }();
    return common;
}

ZarvoHandle Engine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    static ZarvoHandle engine = [] {
        // The pictures show this program's own settings, not a control page another program shares.
        if (!qEnvironmentVariableIsSet("ZARVO_IPC_NAMESPACE"))
            qputenv("ZARVO_IPC_NAMESPACE", "ZarvoSolvanePro_screens_" + QByteArray::number(qint64(getpid())) + "_");
        TZarvoCore& core = TZarvoCore::Instance();
        core.Resolve();
        ResolveSallowmarCore();
        core.Table().CreateQtApplication("ZarvoSolvanePro_screens");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        int status = 0;
        const ZarvoHandle made = factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
        auto& t = core.Table();
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(Events().size()); };
        t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t e, int32_t p) { return Events()[size_t(e)][size_t(p)]; };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t, const char*) { return int32_t(0); };
        // The plots' kinds and parameters kept here: an engine without a sample refuses parameters.
        static int32_t kinds[8] = {}, xs[8] = {}, ys[8] = {}, histos[8] = {};
        t.ZarvoAssayEngine_SetPlotType = [](ZarvoHandle, int32_t plot, int32_t type, uint16_t*) {
            kinds[plot] = type;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetPlotType = [](ZarvoHandle, int32_t plot) { return kinds[plot]; };
        t.ZarvoAssayEngine_SetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t x, int32_t y, uint16_t*) {
            xs[plot] = x;
            ys[plot] = y;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t* x, int32_t* y) {
            *x = xs[plot];
            *y = ys[plot];
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetHistoParam = [](ZarvoHandle, int32_t plot, int32_t p, uint16_t*) {
            histos[plot] = p;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetHistoParam = [](ZarvoHandle, int32_t plot, int32_t* p) {
            *p = histos[plot];
            return int32_t(0);
        };
        // The build's parameters as an acquired data set has them.
        t.ZarvoAssayEngine_GetNumParameters = [](ZarvoHandle) { return int32_t(17); };
        t.ZarvoAssayEngine_GetChannelForParam = [](ZarvoHandle, int32_t p, int32_t* c) {
            static const int channels[] = {7, 3, 2, 0, 1, 4, 5, 6, 7, 3, 2, 0, 1, 4, 5, 6, -1};
            *c = channels[p];
            return int32_t(0);
        };
        EightPlot2011().GetParameterName = [](ZarvoHandle, int32_t p, char* longName, int32_t longSize, char* shortName,
                                              int32_t shortSize) {
            static const char* const shorts[] = {"FSC-HLin", "SSC-HLin", "GRN-HLog", "YEL-HLog", "RED-HLog", "NIR-HLog",
                                                 "RED2-HLog", "NIR2-HLog", "FSC-HLog", "SSC-HLog", "GRN-HLin",
                                                 "YEL-HLin", "RED-HLin", "NIR-HLin", "RED2-HLin", "NIR2-HLin", "TIME"};
            static const char* const longs[] = {"Forward Scatter", "Side Scatter", "Green Fluorescence",
                                                "Yellow Fluorescence", "Red Fluorescence", "Near IR",
                                                "Red2 Fluorescence", "Near IR2", "Forward Scatter", "Side Scatter",
                                                "Green Fluorescence", "Yellow Fluorescence", "Red Fluorescence",
                                                "Near IR", "Red2 Fluorescence", "Near IR2", "Time"};
            const QByteArray l = QStringLiteral("%1 (%2)").arg(QLatin1String(longs[p]), QLatin1String(shorts[p])).toLatin1();
            qstrncpy(longName, l.constData(), size_t(longSize));
            qstrncpy(shortName, shorts[p], size_t(shortSize));
            return int32_t(0);
        };
        EightPlot2011().GetParamType = [](ZarvoHandle, int32_t p, int32_t* linear, int32_t* kind) {
            *linear = (p >= 2 && p < 10) ? 0 : 1;
            *kind = p == 16 ? 1 : 0;
            return int32_t(0);
        };
        return made;
    }();
    return engine;
}

class TScreenWindow : public TASallowmar
{
public:
    explicit TScreenWindow(int workWidth) : TASallowmar(Common())
    {
        Vcl::SetWorkArea(QRect(0, 0, workWidth, 800));
        mWideScreen = workWidth > 1200;
        resize(workWidth > 1200 ? 1280 : 1024, 770);
        ProcessMessages = nullptr;
        EngineHandle = Engine();
        InstrumentType = 7;
        SetupChannels(7);
        SetupCompensationPanel();
        ApplyPlotParams();
        if (!mWideScreen)
            for (int n : {4, 8})
            {
                Plots[n].Minimised = true;
                Plots[n].GroupBox->hide();
            }
        layout()->activate();
        OnPAppClientResize();
        RedrawPlots(true);
    }

protected:
    // Pictured as set up here: no engine start, no instrument.
    void FormShow() override {}
    void FormHide() override {}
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
