/*
 * Puts a made-up sample behind the real engine by replacing rows of the core function table with
 * small functions that read the variables kept here. Engine makes the engine once per process and
 * then swaps the rows, so creation itself still runs on the real ones. The window's constructor
 * makes the default sample if there is none, takes that engine and carries out the set-up by hand,
 * because its FormShow does nothing. A caller who wants another sample must therefore make it
 * before the window.
 */
#include "TSallowmarStub.h"

#include "TSallowmarCore.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclFormat.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLayout>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <random>

namespace SallowmarStub
{
int32_t Shown = 0;
// Indexed directly by the engine's plot number, which must lie between 0 and 7; the replaced rows
// do not check it.
int32_t Kinds[8] = {}, XParams[8] = {}, YParams[8] = {}, HistoParams[8] = {};

// All seventeen values of one event lie together: parameter 3 of event 2 is at 2 * 17 + 3 = 37.
std::vector<float> Values;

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

namespace
{
// These two sit outside Engine because the replacement rows are plain function pointers, and a
// lambda that becomes one cannot capture anything.
bool passKinds = false;
decltype(ZarvoCoreTable::Functions::ZarvoAssayEngine_SetPlotType) engineSetPlotType = nullptr;
} // namespace

ZarvoHandle Engine(const char* application, bool engineKeepsPlotKinds)
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    // This runs on every call, outside the one-time set-up below. A later call can switch the
    // passing on, but none can switch it off again.
    passKinds = passKinds || engineKeepsPlotKinds;
    // The set-up runs on the first call only: a different application name given later has no
    // effect, and the same handle comes back.
    static ZarvoHandle engine = [application] {
        // This program's own settings, not a control page another program shares.
        if (!qEnvironmentVariableIsSet("ZARVO_IPC_NAMESPACE"))
            qputenv("ZARVO_IPC_NAMESPACE", QByteArray(application) + "_" + QByteArray::number(qint64(getpid())) + "_");
        TZarvoCore& core = TZarvoCore::Instance();
        core.Resolve();
        ResolveSallowmarCore();
        core.Table().CreateQtApplication(application);
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        // The factory is looked up by name among the libraries already loaded. If it is not found
        // the handle is 0, yet the rows below are still replaced.
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        int status = 0;
        const ZarvoHandle made = factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
        auto& t = core.Table();
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return Shown; };
        t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t e, int32_t p) { return Value(e, p); };
        TZarvoCore::BlocksThroughSingleRows(t);
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t, const char*) { return int32_t(0); };
        // The plots kept here: an engine without a sample refuses parameters.
        engineSetPlotType = t.ZarvoAssayEngine_SetPlotType;
        t.ZarvoAssayEngine_SetPlotType = [](ZarvoHandle e, int32_t plot, int32_t type, uint16_t* mask) {
            // The kind is kept here even when it is also passed on, because GetPlotType answers
            // from this array.
            Kinds[plot] = type;
            return passKinds && engineSetPlotType ? engineSetPlotType(e, plot, type, mask) : int32_t(0);
        };
        t.ZarvoAssayEngine_GetPlotType = [](ZarvoHandle, int32_t plot) { return Kinds[plot]; };
        t.ZarvoAssayEngine_SetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t x, int32_t y, uint16_t*) {
            XParams[plot] = x;
            YParams[plot] = y;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetDotplotParams = [](ZarvoHandle, int32_t plot, int32_t* x, int32_t* y) {
            *x = XParams[plot];
            *y = YParams[plot];
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetHistoParam = [](ZarvoHandle, int32_t plot, int32_t p, uint16_t*) {
            HistoParams[plot] = p;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetHistoParam = [](ZarvoHandle, int32_t plot, int32_t* p) {
            *p = HistoParams[plot];
            return int32_t(0);
        };
        // The build's parameters as an acquired data set has them.
        t.ZarvoAssayEngine_GetNumParameters = [](ZarvoHandle) { return int32_t(kParameters); };
        t.ZarvoAssayEngine_GetChannelForParam = [](ZarvoHandle, int32_t p, int32_t* c) {
            // Parameters p and p + 8 share a channel, one linear and the other logarithmic: 0 and
            // 8 both give channel 7. Parameter 16, the time, has no channel and gives -1.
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
            // Parameter 2, for example, becomes "Green Fluorescence (GRN-HLog)". The copies below
            // cut a name to the caller's buffer and still end it with a null.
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
} // namespace SallowmarStub

namespace
{
void MakeScreenSample()
{
    // The fixed seed gives the same sample on every run, so screens can be compared. The draws are
    // taken in event and parameter order, and changing that order changes the values.
    std::mt19937 random(76);
    std::normal_distribution<float> unit(0, 1);
    SallowmarStub::MakeSample(8000, [&](int e, int p) {
        const bool bright = e % 3 == 0;
        // Bright events centre on 6200 for parameter 0 and 4800 for parameter 1, the others on
        // 3800 and 2400.
        const float centre = p < 2 ? (bright ? 6200.f : 3800.f) - 1400.f * p : 0;
        // Parameters 10 to 15 centre on 3400 up to 4900 for both populations. Noise that would go
        // below zero is cut to 0.
        if (p < 2 || (p >= 10 && p < 16))
            return std::max(0.f, (p < 2 ? centre : 400.f + 300.f * p) + 600.f * unit(random));
        // Values are in decades and stay just under 4. For parameter 2 the bright events centre on
        // 2.86 and the others on 1.76.
        if (p < 10)
            return std::clamp((bright ? 2.7f : 1.6f) + 0.08f * p + 0.22f * unit(random), 0.f, 3.99f);
        // Time grows by one for every 200 events, so 8000 events run from 0 to just under 40.
        return float(e) / 200.f;
    });
}
} // namespace

TSallowmarStubWindow::TSallowmarStubWindow(const TStubWindowSetup& setup) : TASallowmar(SallowmarStub::Common())
{
    if (SallowmarStub::Values.empty())
        MakeScreenSample();
    const int width = setup.workWidth;
    if (width > 0)
    {
        Vcl::SetWorkArea(QRect(0, 0, width, 800));
        // A work width of exactly 1200 counts as narrow. With 0 neither the work area nor this
        // flag is touched, though the window is still made 1280 wide.
        mWideScreen = width > 1200;
    }
    resize(width == 0 || width > 1200 ? 1280 : 1024, 770);
    ProcessMessages = nullptr;
    // From here on the steps replace what showing the window would otherwise do. The engine handle
    // and type come first, since the set-up calls work on them.
    EngineHandle = SallowmarStub::Engine(setup.application, setup.engineKeepsPlotKinds);
    InstrumentType = 7;
    SetupChannels(7);
    SetupCompensationPanel();
    ApplyPlotParams();
    if (width > 0 && !mWideScreen)
        for (int n : {4, 8})
        {
            Plots[n].Minimised = true;
            Plots[n].GroupBox->hide();
        }
    if (setup.shown)
    {
        // The attribute must be set before show, or the window would appear on the desktop.
        // Handling the pending events then lets the layout settle.
        setAttribute(Qt::WA_DontShowOnScreen);
        show();
        QCoreApplication::processEvents();
    }
    else
        layout()->activate();
    // Comes after the layout has run in both branches, so that the plots are sized and drawn from
    // final positions.
    OnPAppClientResize();
    RedrawPlots(true);
}
