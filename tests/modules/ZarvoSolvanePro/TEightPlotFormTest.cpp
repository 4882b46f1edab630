// The eight-plot window over the program's build with single rows of the core seam replaced: drawing and
// refresh, the instrument settings and their refused values, compensation, the sample fields, the parameter
// table and the layout.
#include "TAEightPlotForm.h"
#include "device/ILoaderPanel.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "vcl/TTrackBar.h"

#include <QScrollArea>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QPushButton>
#include <QTimer>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the replaced engine and driver rows read and write. The rows capture nothing, so they reach
// their data through the one object of this type; a test sets it and reads back what the form
// sent.
struct Fake
{
    std::vector<std::vector<float>> values; // [event][parameter]
    std::vector<bool> gate0;
    int32_t events = 0;
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::string>> log;
    // Anything but 0 makes the replaced gain, voltage, channel and threshold setters refuse. The
    // setters do not store what they get: the held values below are what the getters report,
    // whatever was sent before.
    int32_t setterStatus = 0;
    int32_t heldGain = 30;
    int32_t pmts = 7; // the photomultipliers the instrument has
    int32_t heldVoltage = 400;
    int32_t heldChannel = 2;
    int32_t heldThreshold = 25;
    // Filled by the form's own writes. The key is row and column, and an element never written
    // reads as 0.
    std::map<std::pair<int, int>, float> matrix;
    float dilution = 1;
    float volume = 10;
    int32_t parameters = 4;
    QString longName = QStringLiteral("Parameter");
    // In the order of the engine's out parameters: shown, left, top, height, width. The height
    // stands before the width.
    std::array<int32_t, 5> stats{};
    int32_t plotType = 1;
    std::pair<int32_t, int32_t> dotParams{0, 1};
    int32_t histoParam = 0;
};
Fake fake;

// Built once and shared by all tests of the process, as is the Qt application made on the way. The
// table has to be resolved before its rows are called, and the driver must exist before the
// factory takes it. Without the factory the handle is 0, which SetUp() turns into a failure.
ZarvoHandle SharedEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    static ZarvoHandle engine = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication("test_eight_plot_form");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        int status = 0;
        return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
    }();
    return engine;
}

// The real form with a few calls noted down. Redrawing and storing the refresh rate go on to the
// base class, so a test sees both the call and its effect.
class TProbeForm : public TAEightPlotForm
{
public:
    void SetWide(bool wide) { mWideScreen = wide; }
    // Does not reach the base class. The answer 777 is easy to recognise when it appears in the
    // voltage box.
    long ResetPMTVoltage(int channel, bool high) override
    {
        fake.calls.push_back("ResetPMTVoltage " + std::to_string(channel) + " " + std::to_string(high));
        return 777;
    }
    void StoreRefreshRate(int index) override
    {
        fake.calls.push_back("StoreRefreshRate " + std::to_string(index));
        TAEightPlotForm::StoreRefreshRate(index);
    }
    void DrawEvents(int mode, int plot) override
    {
        // Noted before the drawing itself, so the list holds the plots in the order in which their
        // draws began.
        drawn.push_back(plot);
        TAEightPlotForm::DrawEvents(mode, plot);
    }
    std::vector<int> drawn;
};

struct EightPlotFormTest : ::testing::Test
{
    TZarvoCore::Functions saved;
    TEightPlot2011Rows saved2011;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TProbeForm> form;

    // The order counts. The engine comes first, since making it resolves the table; the table is
    // saved before any row is replaced; the form comes last, so that what its constructor asks for
    // is already answered by the replaced rows.
    void SetUp() override
    {
        const ZarvoHandle engine = SharedEngine();
        ASSERT_NE(engine, 0);
        saved = TZarvoCore::Instance().Table();
        ResolveEightPlot2011();
        saved2011 = EightPlot2011();
        // Clears what the test before left behind: events, recorded calls, log and refusals.
        fake = Fake();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // Any dialog is answered with 1, so no test waits for an operator.
        handler = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        auto& t = TZarvoCore::Instance().Table();
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return fake.events; };
        // Indexes without a check, so fake.events may not go beyond the number of events
        // MakeEvents() was given.
        t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t e, int32_t p) { return fake.values[size_t(e)][size_t(p)]; };
        t.Zarvo13_GetGateCondition = [](ZarvoHandle, int32_t e, int32_t) { return bool(fake.gate0[size_t(e)]); };
        TZarvoCore::BlocksThroughSingleRows(t);
        t.ZarvoAssayEngine_IsOverlayEnabled = [](ZarvoHandle, int32_t) { return false; };
        t.ZarvoAssayEngine_GetPlotType = [](ZarvoHandle, int32_t) { return fake.plotType; };
        t.ZarvoAssayEngine_GetDotplotParams = [](ZarvoHandle, int32_t, int32_t* x, int32_t* y) {
            *x = fake.dotParams.first;
            *y = fake.dotParams.second;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetHistoParam = [](ZarvoHandle, int32_t, int32_t* p) {
            *p = fake.histoParam;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetNumMarkersInPlot = [](ZarvoHandle, int32_t) { return int32_t(0); };
        t.ZarvoAssayEngine_GetMarkerName = [](ZarvoHandle, int32_t, int32_t, char*, int32_t) { return int32_t(6); };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text) {
            fake.log.emplace_back(type, text);
            return int32_t(0);
        };
        // The call is noted even when the channel does not exist. That lets a test prove that a
        // bar without a photomultiplier sent nothing, and not merely that its gain was refused.
        t.ZarvoRunDriver_SetPMGain = [](ZarvoHandle, int32_t c, int32_t g) {
            fake.calls.push_back("SetPMGain " + std::to_string(c) + " " + std::to_string(g));
            return c < fake.pmts ? fake.setterStatus : int32_t(1);
        };
        // For a channel the instrument lacks, the status is 1 and the out value stays as the
        // caller left it.
        t.ZarvoRunDriver_GetPMGain = [](ZarvoHandle, int32_t c, int32_t* g) {
            if (c >= fake.pmts)
                return int32_t(1);
            *g = fake.heldGain;
            return int32_t(0);
        };
        t.ZarvoRunDriverDriverTivan_SetPMHighVoltage = [](ZarvoHandle, int32_t c, int32_t v) {
            fake.calls.push_back("SetPMHighVoltage " + std::to_string(c) + " " + std::to_string(v));
            return fake.setterStatus;
        };
        t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t* v) {
            *v = fake.heldVoltage;
            return int32_t(0);
        };
        t.ZarvoRunDriverDriverTivan_SetPDGain = [](ZarvoHandle, int32_t d, int32_t g) {
            fake.calls.push_back("SetPDGain " + std::to_string(d) + " " + std::to_string(g));
            return fake.setterStatus;
        };
        t.ZarvoRunDriverDriverTivan_GetPDGain = [](ZarvoHandle, int32_t, int32_t* g) {
            *g = fake.heldGain;
            return int32_t(0);
        };
        t.ZarvoEventDetection_SetMasterChannel = [](ZarvoHandle, int32_t c) {
            fake.calls.push_back("SetMasterChannel " + std::to_string(c));
            return fake.setterStatus;
        };
        t.ZarvoAssayEngine_GetMasterChannel = [](ZarvoHandle) { return fake.heldChannel; };
        t.ZarvoEventDetection_SetMasterThreshold = [](ZarvoHandle, int16_t v) {
            fake.calls.push_back("SetMasterThreshold " + std::to_string(v));
            return fake.setterStatus;
        };
        t.ZarvoAssayEngine_GetMasterThreashold = [](ZarvoHandle) { return fake.heldThreshold; };
        t.ZarvoAssayEngine_SetColorCorrectionMatrixElement = [](ZarvoHandle, int32_t r, int32_t c, float v) {
            fake.matrix[{r, c}] = v;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetColorCorrectionMatrixElement = [](ZarvoHandle, int32_t r, int32_t c) {
            return fake.matrix.count({r, c}) ? fake.matrix[{r, c}] : 0.f;
        };
        t.ZarvoAssayEngine_SetDataModifiedFlag = [](ZarvoHandle, bool) { return int32_t(0); };
        t.ZarvoAssayEngine_GetDilutionFactor = [](ZarvoHandle) { return fake.dilution; };
        t.ZarvoAssayEngine_SetDilutionFactor = [](ZarvoHandle, float v) {
            fake.dilution = v;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetOriginalVolume = [](ZarvoHandle) { return fake.volume; };
        t.ZarvoAssayEngine_SetOriginalVolume = [](ZarvoHandle, float v) {
            fake.volume = v;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetNumParameters = [](ZarvoHandle) { return fake.parameters; };
        t.ZarvoAssayEngine_GetChannelForParam = [](ZarvoHandle, int32_t p, int32_t* c) {
            *c = p;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetStatSettings = [](ZarvoHandle, int32_t, int32_t* s, int32_t* l, int32_t* tp, int32_t* h,
                                                int32_t* w) {
            *s = fake.stats[0];
            *l = fake.stats[1];
            *tp = fake.stats[2];
            *h = fake.stats[3];
            *w = fake.stats[4];
            return int32_t(0);
        };
        // Parameter 2 gets the short name "P2-HLin" and the long name "Parameter (P2-HLin)".
        // qstrncpy cuts to the buffer's size and ends the text with a zero.
        EightPlot2011().GetParameterName = [](ZarvoHandle, int32_t p, char* longName, int32_t longSize, char* shortName,
                                              int32_t shortSize) {
            const QByteArray s = QStringLiteral("P%1-HLin").arg(p).toLatin1();
            const QByteArray l = (fake.longName + QStringLiteral(" (P%1-HLin)").arg(p)).toLatin1();
            qstrncpy(longName, l.constData(), size_t(longSize));
            qstrncpy(shortName, s.constData(), size_t(shortSize));
            return int32_t(0);
        };
        // Parameter 3 is the time parameter, which the axis title test relies on; the others are
        // plain.
        EightPlot2011().GetParamType = [](ZarvoHandle, int32_t p, int32_t* linear, int32_t* kind) {
            *linear = 1;
            *kind = p == 3 ? 1 : 0;
            return int32_t(0);
        };
        form = std::make_unique<TProbeForm>();
        form->EngineHandle = engine;
        // No messages run between the plots of a draw. Tests that need something to happen there
        // put in a function of their own.
        form->ProcessMessages = nullptr;
        form->LoadParameterInfo();
    }

    // The form goes first, while the replaced rows still stand, so that whatever its destructor
    // calls does not reach the real engine. After that both tables get their saved rows back for
    // the next test.
    void TearDown() override
    {
        form.reset();
        handler.reset();
        TZarvoCore::Instance().Table() = saved;
        EightPlot2011() = saved2011;
    }

    // n events of the given values per parameter, gate 0 passed by every even event.
    void MakeEvents(int n, const std::function<float(int e, int p)>& value)
    {
        // Makes the values but leaves fake.events alone. Each test raises that number itself,
        // which is how events seem to arrive during a run.
        fake.values.assign(size_t(n), std::vector<float>(size_t(fake.parameters)));
        fake.gate0.assign(size_t(n), false);
        for (int e = 0; e < n; ++e)
        {
            for (int p = 0; p < fake.parameters; ++p)
                fake.values[size_t(e)][size_t(p)] = value(e, p);
            fake.gate0[size_t(e)] = e % 2 == 0;
        }
    }

    // Compares the whole text, so name, channel and value must all match: "SetPMGain 2 48" does
    // not answer for "SetPMGain 2 4".
    bool Called(const std::string& call) const
    {
        return std::find(fake.calls.begin(), fake.calls.end(), call) != fake.calls.end();
    }
    // Entries of type 4 are the warnings the form logs when the instrument refuses a setting.
    bool Warned() const
    {
        return std::any_of(fake.log.begin(), fake.log.end(), [](const auto& e) { return e.first == 4; });
    }
};
} // namespace

// The ticks cover an empty one, one of a single event (150 to 151) and larger ones. Every second
// event passes, so point i must be event 2i with X = 20i. An event drawn twice or lost at the
// border of two ticks would shift all points after it.
TEST_F(EightPlotFormTest, GatedDotPlotDrawnOverTicksHoldsOnePointPerPassingEvent)
{
    MakeEvents(300, [](int e, int p) { return float(10 * e + p); });
    form->ShowAsDotPlot(1, false);
    TPlotStructure& plot = form->Plots[1];
    plot.GateIndex = 0;
    for (int n : {0, 70, 150, 151, 300})
    {
        fake.events = n;
        form->DrawEvents(0, 1);
    }
    const TDataXY& data = plot.Curve->Data();
    ASSERT_EQ(data.Count(), 150);
    for (int i = 0; i < data.Count(); ++i)
    {
        ASSERT_DOUBLE_EQ(double(data.GetX(i)), 10.0 * (2 * i)) << i;
        ASSERT_DOUBLE_EQ(double(data.GetY(i)), 10.0 * (2 * i) + 1) << i;
        ASSERT_EQ(data.GetTag(i), EightPlot::kPlainColour);
    }
    // Counts the events looked at, including the 150 the gate kept out. It is not the number of
    // points.
    EXPECT_EQ(data.AddedCount, 300);
}

// Where markers overlap an event takes the colour of the last that holds it; on a dot plot an event in its
// back gate (every even one here) takes the back gate's colour over the markers'.
TEST_F(EightPlotFormTest, AnEventInOverlappingMarkersTakesTheLastOnesColour)
{
    // Parameter 0 is 0..299: M1 holds 0..199 (red), M2 100..299 (blue), M3 none.
    MakeEvents(300, [](int e, int p) { return float(p == 0 ? e : 1); });
    auto& t = TZarvoCore::Instance().Table();
    // The name comes as "P1.M2", and cutting three characters leaves "M2". The answer is the
    // marker's colour, or the outside colour if the event is not in it; no event is in M3.
    t.ZarvoAssayEngine_EvaluateMarker = [](ZarvoHandle, int32_t, int32_t e, const char* name) {
        const float x = fake.values[size_t(e)][0];
        const std::string marker = std::string(name).substr(3);
        if (marker == "M1" && x < 200)
            return int32_t(Vcl::clRed);
        if (marker == "M2" && x >= 100)
            return int32_t(0xFF0000);
        return int32_t(EightPlot::kOutsideColour);
    };
    t.ZarvoAssayEngine_GetMarkerColor = [](ZarvoHandle, int32_t, const char*, int32_t* c) {
        *c = 0;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_GetHistogramMarkerPos = [](ZarvoHandle, int32_t, const char*, float* lo, float* hi) {
        *lo = *hi = 0;
        return int32_t(0);
    };
    // Events from 100 to 199 lie in both M1 and M2 and take M2's blue, since it comes later. M3
    // comes later still, but as it holds nothing it may not put the colour back.
    auto expected = [](int x) { return x >= 100 ? 0xFF0000 : int32_t(Vcl::clRed); };
    fake.events = 300;
    for (const bool histogram : {false, true})
    {
        const int n = histogram ? 2 : 1;
        if (histogram)
            form->ShowAsHistogram(n, false);
        else
            form->ShowAsDotPlot(n, false);
        TPlotStructure& plot = form->Plots[n];
        // The list has twenty slots and the first three are named. MarkerCount must agree with
        // them.
        plot.Markers.assign(20, QString());
        for (int k = 0; k < 3; ++k)
            plot.Markers[size_t(k)] = QStringLiteral("P%1.M%2").arg(n).arg(k + 1);
        plot.MarkerCount = 3;
        ASSERT_TRUE(plot.HasMarkers());
        if (!histogram)
        {
            // Gate 0 holds the even events, so of three points in different places 51 is red, 150
            // lime and 151 blue.
            plot.BackGateIndex = 0;
            plot.BackGateColor = Vcl::clLime;
        }
        form->DrawEvents(1, n);
        if (!histogram)
        {
            const TDataXY& data = plot.Curve->Data();
            ASSERT_EQ(data.Count(), 300);
            for (int i = 0; i < data.Count(); ++i)
            {
                const int x = int(data.GetX(i));
                ASSERT_EQ(data.GetTag(i), x % 2 ? expected(x) : int32_t(Vcl::clLime)) << i;
            }
            continue;
        }
        // A bin takes the colour of its last event.
        const double w = 10000.0 / 256;
        // A bin is 39.0625 wide. Bin 1 ends at 78.125 and its last event is 78, red; bin 2 ends at
        // 117.1875 with event 117, blue, although it also holds red ones. Bin 7 would reach 312,
        // so the last event there is held to 299.
        for (int j = 0; j * w < 300; ++j)
            EXPECT_EQ(plot.Bins[size_t(j)].Color, expected(std::min(299, int(std::ceil((j + 1) * w)) - 1))) << j;
    }
}

TEST_F(EightPlotFormTest, HistogramWhileAdjustingCountsOnlyTheLastRefreshWindow)
{
    // Steps of 37 spread the events over the bins. The highest value is 249 x 37 = 9213, so none
    // wraps round and none leaves the scale.
    MakeEvents(250, [](int e, int) { return float((e * 37) % 10000); });
    form->ShowAsHistogram(2, false);
    form->Adjusting = true;
    form->CBAcqMode->setCurrentIndex(1); // "100 events"
    form->OnCBRefreshRateChanged(false);
    EXPECT_EQ(form->RefreshEventCount, 100);
    // The last step brings 120 events, more than the window of 100. Events 130 to 149 must
    // therefore be passed over although they were never drawn.
    for (int n : {60, 130, 250})
    {
        fake.events = n;
        form->DrawEvents(0, 2);
    }
    std::array<int, 256> expected{};
    const double w = 10000.0 / 256;
    // Counted here independently of the form: the last hundred events, each in the bin of its
    // value divided by the bin width.
    for (int e = 150; e < 250; ++e)
        ++expected[size_t(std::trunc(fake.values[size_t(e)][0] / w))];
    const TPlotStructure& plot = form->Plots[2];
    int sum = 0;
    for (int j = 0; j < 256; ++j)
    {
        EXPECT_EQ(plot.Bins[size_t(j)].Count, expected[size_t(j)]) << "bin " << j;
        EXPECT_DOUBLE_EQ(double(plot.Curve->Data().GetY(j)), expected[size_t(j)]);
        sum += plot.Bins[size_t(j)].Count;
    }
    EXPECT_EQ(sum, 100);

    // The dot plots keep the last hundred points likewise.
    form->ShowAsDotPlot(1, false);
    // Called again because plot 1 has become a dot plot since, and this call is what gives a dot
    // plot its point limit.
    form->OnCBRefreshRateChanged(false);
    fake.events = 250;
    form->DrawEvents(0, 1);
    EXPECT_EQ(form->Plots[1].Curve->Data().Count(), 100);
    // The oldest point kept is event 150, the first of the last hundred.
    EXPECT_DOUBLE_EQ(double(form->Plots[1].Curve->Data().GetY(0)), fake.values[150][1]);
}

// Of each hundred events the first ten are drawn: 0 to 9, 100 to 109 and 200 to 209, which makes
// 30 points. The choice goes by the event's number and not by chance, so a redraw shows the same
// dots.
TEST_F(EightPlotFormTest, TenPercentDotsDrawEveryHundredthTen)
{
    MakeEvents(250, [](int e, int p) { return float(e + p); });
    form->ShowAsDotPlot(1, false);
    form->Plots[1].DotsPercent = 10;
    fake.events = 250;
    form->DrawEvents(1, 1);
    const TDataXY& data = form->Plots[1].Curve->Data();
    std::vector<int> drawn;
    for (int i = 0; i < data.Count(); ++i)
        drawn.push_back(int(data.GetX(i)));
    std::vector<int> expected;
    for (int e = 0; e < 250; ++e)
        if (e % 100 < 10)
            expected.push_back(e);
    EXPECT_EQ(drawn, expected);
    // An incremental draw during a run is not thinned.
    form->Plots[1].Curve->Data().Clear();
    // Mode 0 is the draw of a refresh tick. With the curve emptied it begins at event 0 again and
    // brings in all 250, whatever the percentage.
    form->DrawEvents(0, 1);
    EXPECT_EQ(form->Plots[1].Curve->Data().Count(), 250);
}

// With bins 39.0625 wide, 9999 falls into the last bin, 255, and 5000 exactly on the lower edge of
// 128, which belongs to that bin. The two values at and above full scale must not be pushed into
// the last bin.
TEST_F(EightPlotFormTest, FullScaleFallsOutsideTheHistogram)
{
    const float values[] = {0.f, 9999.f, 10000.f, 12000.f, 5000.f};
    MakeEvents(5, [&values](int e, int) { return values[e]; });
    form->ShowAsHistogram(2, false);
    fake.events = 5;
    form->DrawEvents(1, 2);
    const TPlotStructure& plot = form->Plots[2];
    EXPECT_EQ(plot.Bins[0].Count, 1);
    EXPECT_EQ(plot.Bins[255].Count, 1);
    EXPECT_EQ(plot.Bins[128].Count, 1);
    EXPECT_EQ(form->PlotEventCount(2), 3) << "10000 falls into bin 256, 12000 beyond: neither is counted";
}

// The box holds back a full draw too, not just the refresh. The events are not lost: the next draw
// with the box checked brings all 20.
TEST_F(EightPlotFormTest, NothingIsDrawnWithPlotUpdateOff)
{
    MakeEvents(20, [](int e, int) { return float(e); });
    form->ShowAsDotPlot(1, false);
    fake.events = 20;
    form->CbEnablePlotUpdate->setChecked(false);
    form->DrawEvents(1, 1);
    EXPECT_EQ(form->Plots[1].Curve->Data().Count(), 0);
    form->CbEnablePlotUpdate->setChecked(true);
    form->DrawEvents(1, 1);
    EXPECT_EQ(form->Plots[1].Curve->Data().Count(), 20);
}

TEST_F(EightPlotFormTest, PlotsSwitchedOffAreSkippedByRedrawAndRefresh)
{
    MakeEvents(10, [](int e, int) { return float(e); });
    fake.events = 10;
    form->Plots[3].Minimised = true;
    form->Plots[8].Minimised = true;
    form->drawn.clear();
    form->RedrawPlots(true);
    EXPECT_EQ(form->drawn, (std::vector<int>{1, 2, 4, 5, 6, 7}));
    form->drawn.clear();
    // Twelve ticks give eleven draws: five in the first round, one tick without a draw at its end,
    // and six in the second round.
    for (int tick = 0; tick < 12; ++tick)
        form->RefreshDuringRun();
    // One plot a tick; the tick that finds none after plot 7 draws nothing and starts again at plot 1.
    EXPECT_EQ(form->drawn, (std::vector<int>{2, 4, 5, 6, 7, 1, 2, 4, 5, 6, 7}));
    form->drawn.clear();
    // The mask names all eight plots with its low bits, and the two switched off are still left
    // out.
    form->RefreshPlotsByMask(0x00FF);
    EXPECT_EQ(form->drawn, (std::vector<int>{1, 2, 4, 5, 6, 7}));
}

// A sample loaded while messages run between the plots of a full draw (a list click of a script or the
// operator) is drawn in full before the redraw ends: the plots drawn before it keep none of what the load
// cleared, and the window reads as redrawing until then.
TEST_F(EightPlotFormTest, ASampleLoadedBetweenThePlotsOfARedrawIsDrawnInFullBeforeItEnds)
{
    MakeEvents(40, [](int e, int p) { return float(e + p); });
    fake.events = 40;
    form->ShowAsDotPlot(1, false);
    form->ShowAsHistogram(2, false);
    form->ShowAsDotPlot(3, false);
    // Leaves three plots to draw, which keeps the turns of the message function easy to follow.
    for (int n = 4; n <= EightPlot::kPlotCount; ++n)
        form->Plots[n].Minimised = true;
    int turns = 0;
    std::vector<bool> redrawing;
    // Called between the plots of a draw, and again by the redraw it starts itself. The turn
    // counter lets the load happen once; without it the function would call itself without end.
    form->ProcessMessages = [&] {
        redrawing.push_back(form->property("redrawing").toBool());
        if (++turns != 1)
            return;
        // After plot 1: the next sample is read and drawn, as loading a data set does.
        MakeEvents(70, [](int e, int p) { return float(2 * e + p); });
        fake.events = 70;
        // The load clears the plots before it asks for a redraw inside the one still running.
        // Without the clearing, points of the old sample would stay.
        form->ResetPlots();
        form->RedrawPlots(true);
    };
    form->RedrawPlots(true);
    // Plot 1 is the critical one, as it was already drawn with the 40 events of the old sample.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(form->PlotEventCount(n), 70) << n;
    EXPECT_DOUBLE_EQ(double(form->Plots[1].Curve->Data().GetX(69)), fake.values[69][0]);
    EXPECT_FALSE(form->property("redrawing").toBool());
    // No turn may have found the window idle, including those after the inner redraw was asked
    // for. Otherwise a caller waiting for the end would go on too early.
    EXPECT_EQ(std::count(redrawing.begin(), redrawing.end(), false), 0);
}

// Settings of a data set loaded while the settings of another are read are read again at the end: every
// plot takes the kind of the last data set.
TEST_F(EightPlotFormTest, SettingsLoadedBetweenThePlotsOfASettingsLoadAreReadAgain)
{
    auto& t = TZarvoCore::Instance().Table();
    // -1 means that the plot has no gate, and the empty back gate and zoom rows likewise keep the
    // settings plain, so that the plot's kind is the one thing that varies.
    t.ZarvoAssayEngine_GetPlotGateNumber = [](ZarvoHandle, int32_t) { return int32_t(-1); };
    t.ZarvoAssayEngine_GetPlotBackGate = [](ZarvoHandle, int32_t, char* buffer, int32_t) {
        buffer[0] = 0;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_GetZoomState = [](ZarvoHandle, int32_t) { return false; };
    form->SetWide(true);
    fake.plotType = 1;
    int turns = 0;
    // On the third turn the engine's answer changes and the settings are loaded again from within
    // the running load. Plots 1 and 2 have been read as dot plots by then, so finishing the first
    // load would leave a mixture.
    form->ProcessMessages = [&] {
        if (++turns != 3)
            return;
        // Before plot 3: another data set of histograms only.
        fake.plotType = 2;
        form->UpdateAnalysisControls();
    };
    form->UpdateAnalysisControls();
    // Covers all eight plots, which is why the wide screen is set above: a narrow one keeps plots
    // 4 and 8 off.
    for (int n = 1; n <= EightPlot::kPlotCount; ++n)
        EXPECT_TRUE(form->Plots[n].IsHistogram) << n;
    EXPECT_FALSE(form->property("redrawing").toBool());
}

// A sample that ends before a status tick sees its step end still shows all its events, whether the
// library's call-back or the tick tells the window.
TEST_F(EightPlotFormTest, TheEndOfASampleDrawsTheEventsTheRefreshHadNotDrawn)
{
    // With this status the protocol counts as ended. The tick looks at it only because its case
    // also sets a current protocol.
    TZarvoCore::Instance().Table().ZarvoProtocol_GetStatus = [](ZarvoHandle) { return int32_t(3); };
    // Two ways for the same event to become known. They must leave the window in the same state,
    // so one body checks both.
    const std::vector<std::pair<const char*, std::function<void(TProbeForm&)>>> ends{
        {"sampling complete", [](TProbeForm& f) { f.SamplingEnded(); }},
        {"status tick", [](TProbeForm& f) {
             f.CurrentProtocol = 1;
             f.UpdateProtocolStatus(&f);
         }}};
    for (const auto& [name, end] : ends)
    {
        MakeEvents(300, [](int e, int p) { return float(e + p); });
        form->ResetPlots();
        form->ShowAsDotPlot(1, false);
        form->ShowAsHistogram(2, false);
        form->ShowAsDotPlot(3, false);
        fake.events = 100;
        // One tick draws one plot, so at the end of the sample the three plots have fallen behind
        // by different amounts.
        form->RefreshDuringRun();
        fake.events = 300;
        // Started by hand, so that its being stopped by the end can be seen.
        form->RefreshTimer->start();
        end(*form);
        EXPECT_FALSE(form->RefreshTimer->isActive()) << name;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(form->PlotEventCount(n), 300) << name << ", plot " << n;
    }
}

// The area and width scale track bars show their value in both places, and reach the engine only while
// settings are adjusted.
TEST_F(EightPlotFormTest, AreaAndWidthScalesReachTheEngineOnlyWhileAdjusting)
{
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_SetAreaScale = [](ZarvoHandle, int32_t v) {
        fake.calls.push_back("SetAreaScale " + std::to_string(v));
        return int32_t(0);
    };
    t.ZarvoAssayEngine_SetWidthScale = [](ZarvoHandle, int32_t v) {
        fake.calls.push_back("SetWidthScale " + std::to_string(v));
        return int32_t(0);
    };
    struct Row
    {
        bool width;
        bool adjusting;
        int position;
        std::vector<std::string> calls;
    };
    // Each bar gets a new position in both of its rows (350 then 200, 650 then 1000), so its two
    // labels have to change each time, with and without a call to the engine.
    const Row rows[] = {{false, false, 350, {}},
                        {true, false, 650, {}},
                        {false, true, 200, {"SetAreaScale 200"}},
                        {true, true, 1000, {"SetWidthScale 1000"}}};
    for (const Row& row : rows)
    {
        fake.calls.clear();
        form->Adjusting = row.adjusting;
        (row.width ? form->WidthTrack : form->AreaTrack)->SetPosition(row.position);
        const QString text = QString::number(row.position);
        EXPECT_EQ((row.width ? form->LbWidth : form->LbArea)->text(), text) << row.position;
        EXPECT_EQ((row.width ? form->LbWidthScale : form->LbAreaScale)->text(), text) << row.position;
        EXPECT_EQ(fake.calls, row.calls) << row.position;
    }
}

// Choosing the area/width channel changes the engine's parameters: the plots that show an area or width
// parameter are set up again, and so are those whose parameter is gone (back to their saved ones); a
// refused channel changes nothing, and outside adjust mode the list does nothing.
TEST_F(EightPlotFormTest, AreaWidthChannelSetsUpThePlotsOfAreaAndWidthParameters)
{
    // Static, because the replaced rows capture nothing and could not reach ordinary locals. The
    // values outlive the test, so each row of the table sets them anew.
    static int32_t status = 0;
    static std::array<std::pair<int32_t, int32_t>, 8> dots{};
    static std::array<int32_t, 8> histos{};
    auto& t = TZarvoCore::Instance().Table();
    // Plays the engine's part: a chosen channel adds area and width to the four parameters, -1
    // takes them away, and a refusal leaves the number as it was.
    t.ZarvoAssayEngine_SetChannelForAreaWidthCalc = [](ZarvoHandle, int32_t channel) {
        fake.calls.push_back("SetChannelForAreaWidthCalc " + std::to_string(channel));
        if (status == 0)
            fake.parameters = channel < 0 ? 4 : 6;
        return status;
    };
    t.ZarvoAssayEngine_GetDotplotParams = [](ZarvoHandle, int32_t i, int32_t* x, int32_t* y) {
        *x = dots[size_t(i)].first;
        *y = dots[size_t(i)].second;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_SetDotplotParams = [](ZarvoHandle, int32_t i, int32_t x, int32_t y, uint16_t* mask) {
        fake.calls.push_back("SetDotplotParams " + std::to_string(i) + " " + std::to_string(x) + " " + std::to_string(y));
        *mask = 0;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_GetHistoParam = [](ZarvoHandle, int32_t i, int32_t* h) {
        *h = histos[size_t(i)];
        return int32_t(0);
    };
    t.ZarvoAssayEngine_SetHistoParam = [](ZarvoHandle, int32_t i, int32_t h, uint16_t* mask) {
        fake.calls.push_back("SetHistoParam " + std::to_string(i) + " " + std::to_string(h));
        *mask = 0;
        return int32_t(0);
    };
    // Parameters 4 and 5 are the area and the width while a channel is chosen.
    EightPlot2011().GetParamType = [](ZarvoHandle, int32_t p, int32_t* linear, int32_t* kind) {
        *linear = 1;
        *kind = p == 4 ? 2 : p == 5 ? 3 : 0;
        return int32_t(0);
    };
    // The engine gets the channel's place in the names and not the text, so "GRN" at place 2 must
    // arrive as 2.
    form->ChannelNames[2] = QStringLiteral("GRN");
    form->CbAreaWidthParam->addItem(QStringLiteral("GRN"));
    struct Row
    {
        const char* name;
        bool adjusting;
        int32_t status;
        int parametersBefore;
        QString item;
        std::vector<std::string> calls;
    };
    // The calls use the engine's plot index, one below the window's number. With "None",
    // parameters 4 and 5 are gone: plot 2 takes its saved X 0 and keeps Y 1, plot 3 takes its
    // saved Y 3, and the histogram in plot 4 its saved 2. The plots without area or width get no
    // call.
    const Row rows[] = {
        {"a channel chosen", true, 0, 4, QStringLiteral("GRN"),
         {"SetChannelForAreaWidthCalc 2", "SetDotplotParams 1 4 1", "SetDotplotParams 2 0 5", "SetHistoParam 3 4"}},
        {"none chosen", true, 0, 6, QStringLiteral("None"),
         {"SetChannelForAreaWidthCalc -1", "SetDotplotParams 1 0 1", "SetDotplotParams 2 0 3", "SetHistoParam 3 2"}},
        {"refused", true, 5, 4, QStringLiteral("GRN"), {"SetChannelForAreaWidthCalc 2"}},
        {"not adjusting", false, 0, 4, QStringLiteral("GRN"), {}},
    };
    for (const Row& row : rows)
    {
        status = row.status;
        fake.parameters = row.parametersBefore;
        // Brings the form's table to the number of parameters before the choice, so that row by
        // row the start does not depend on the row before.
        form->LoadParameterInfo();
        dots.fill({0, 1});
        histos.fill(0);
        dots[1] = {4, 1}; // plot 2: area on X
        dots[2] = {0, 5}; // plot 3: width on Y
        histos[3] = 4;    // plot 4: a histogram of the area
        for (int n = 1; n <= EightPlot::kPlotCount; ++n)
        {
            TPlotStructure& p = form->Plots[n];
            p.IsHistogram = n == 4;
            p.XParam = n == 4 ? histos[3] : dots[size_t(n - 1)].first;
            p.YParam = dots[size_t(n - 1)].second;
            // The saved parameters lie below 4, so they exist with and without an area/width
            // channel.
            p.SavedXParam = n == 4 ? 2 : 0;
            p.SavedYParam = 3;
        }
        form->Adjusting = row.adjusting;
        form->CbAreaWidthParam->setCurrentText(row.item);
        // Cleared after the list is set, since changing its text may itself reach the handler.
        // What is compared comes from the direct call below.
        fake.calls.clear();
        form->OnCBAreaWidthParameterChanged();
        EXPECT_EQ(fake.calls, row.calls) << row.name;
        const bool applied = row.adjusting && row.status == 0;
        // The form's table follows the engine when the choice was accepted, and stays untouched
        // when it was refused or no settings were being adjusted.
        EXPECT_EQ(int(form->ParamInfo.size()), applied ? fake.parameters : row.parametersBefore) << row.name;
        if (applied && row.item == QLatin1String("None"))
        {
            EXPECT_EQ(form->Plots[2].XParam, 0) << "the gone area parameter falls back to the saved one";
            EXPECT_EQ(form->Plots[3].YParam, 3);
            EXPECT_EQ(form->Plots[4].XParam, 2);
        }
        if (applied && row.item == QLatin1String("GRN")) {
            EXPECT_EQ(form->Plots[2].AxeX->Titre(), form->ParamInfo[4].LongName);
        }
    }
}

// "Copy Plot to Clipboard" puts the plot with its number and gate on the clipboard and leaves the panel
// showing its number.
TEST_F(EightPlotFormTest, CopiedPlotCarriesItsNumberAndGate)
{
    MakeEvents(20, [](int e, int p) { return float(100 * e + p); });
    fake.events = 20;
    form->ShowAsDotPlot(2, false);
    form->ShowGateLabel(2, QStringLiteral("Live cells"));
    form->DrawEvents(1, 2);
    // Emptied first, so that what is found afterwards was put there by the menu action.
    QGuiApplication::clipboard()->clear();
    form->OnPlotActionMenuClicked(2, 15, 0);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->formats().isEmpty());
    std::string formats;
    for (const QString& format : copied->formats())
        formats += format.toStdString() + " ";
    // An SVG is text, so the caption drawn into the picture can be looked for as it stands.
    const QByteArray svg = copied->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("Plot2:  Gated by: Live cells")) << formats;
    // The longer caption is for the copy alone. The panel has to get its plain number back.
    EXPECT_EQ(form->Plots[2].BasePlot->Caption(), QStringLiteral("2"));
}

// A histogram's count scale is its Y axis maximum, held to 10..10000; a marker's bar keeps its height
// relative to the scale.
TEST_F(EightPlotFormTest, CountScaleSetsTheHistogramsMaximumAndMarkerBarsFollow)
{
    form->ShowAsHistogram(2, false);
    TPlotStructure& p = form->Plots[2];
    // A bar of the test's own, hung into the plot's graph. The graph must be set first, since the
    // height follows that graph's axis.
    TKrelLineCursorEx bar;
    bar.SetGraph(p.Graph.get());
    bar.SetPosY(50);
    struct Row
    {
        int typed;
        int shown;
        double barHeight;
    };
    // The bar starts at half the scale and stays there: 400 gives 200 and 40 gives 20. For 20000
    // and 3 the limited scale counts, 10000 and 10, so the bar stands at 5000 and 5.
    const Row rows[] = {{100, 100, 50}, {400, 400, 200}, {40, 40, 20}, {20000, 10000, 5000}, {3, 10, 5}};
    for (const Row& row : rows)
    {
        p.CountScale->setValue(row.typed);
        EXPECT_EQ(p.CountScale->value(), row.shown) << row.typed;
        EXPECT_DOUBLE_EQ(double(p.AxeY->LinMax), row.shown) << row.typed;
        EXPECT_DOUBLE_EQ(double(bar.PosY()), row.barHeight) << row.typed;
    }
    // Takes the local bar out of the graph before it is destroyed, because the graph belongs to
    // the form and lives longer.
    bar.SetGraph(nullptr);
}

// Bar 3 drives channel 2, since the window counts from 1 and the driver from 0. The text fits 2 to
// the power of position / 16: 48 gives 8, 32 gives 4.
TEST_F(EightPlotFormTest, GainsGoToTheDriverAndARefusedGainShowsWhatTheInstrumentKept)
{
    form->PMTrack[3]->SetPosition(48);
    EXPECT_TRUE(Called("SetPMGain 2 48"));
    EXPECT_EQ(form->LbPMAd[3]->text(), QStringLiteral("x 8.0"));
    EXPECT_EQ(form->lbGainPM[3]->text(), QStringLiteral("x 8.0"));
    EXPECT_FALSE(Warned());

    // Now the driver refuses and reports 32. The bar must leave the wanted 80 and show 32, so that
    // the window never claims a gain the instrument does not have.
    fake.setterStatus = 3;
    fake.heldGain = 32;
    form->PMTrack[3]->SetPosition(80);
    EXPECT_EQ(form->PMTrack[3]->Position(), 32);
    EXPECT_EQ(form->LbPMAd[3]->text(), QStringLiteral("x 4.0"));
    EXPECT_TRUE(Warned());
}

// An instrument with fewer photomultipliers than the window's bars: the settings shown are what it has,
// and the bars it lacks send it nothing (before, each start logged "PM7 gain 0 was refused").
TEST_F(EightPlotFormTest, ThePhotomultipliersTheInstrumentLacksGetNoGain)
{
    // Channels 0 to 5 exist, so bar 6 is the last one that works and bar 7 has nothing behind it.
    fake.pmts = 6;
    fake.heldGain = 48;
    // Drops the calls made while the form was built, when the instrument still had seven.
    fake.calls.clear();
    form->LoadInstrumentSettings();
    EXPECT_TRUE(Called("SetPMGain 5 48"));
    EXPECT_FALSE(std::any_of(fake.calls.begin(), fake.calls.end(),
                             [](const std::string& c) { return c.rfind("SetPMGain 6 ", 0) == 0; }));
    EXPECT_FALSE(Warned());
    EXPECT_EQ(form->lbGainPM[6]->text(), QStringLiteral("x 8.0"));
}

// Pressed and released at the same place counts as a click and snaps to a mark; a release
// elsewhere is a drag and leaves the bar alone. The second number grows downwards while the gain
// falls: 20 snaps to 112, which is x 128, and 120 snaps to 0.
TEST_F(EightPlotFormTest, FineGainClickSnapsAndAppliesThePosition)
{
    form->OnGainTrackMouseDown(6, 20);
    form->OnGainTrackMouseUp(6, 20);
    EXPECT_EQ(form->FSCFineCtrlTrack->Position(), 112);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("x 128.0"));
    EXPECT_EQ(form->lbGainFSC->text(), QStringLiteral("x 128.0"));
    EXPECT_EQ(form->LPDGainText->text(), QStringLiteral("FSC Gain: x 128.0"));
    EXPECT_TRUE(Called("SetPDGain 0 112"));
    fake.calls.clear();
    form->OnGainTrackMouseDown(6, 120);
    form->OnGainTrackMouseUp(7, 120); // dragged: no snap
    EXPECT_EQ(form->FSCFineCtrlTrack->Position(), 112);
    form->OnGainTrackMouseDown(6, 120);
    form->OnGainTrackMouseUp(6, 120);
    EXPECT_EQ(form->FSCFineCtrlTrack->Position(), 0);
    EXPECT_TRUE(Called("SetPDGain 0 0"));
}

TEST_F(EightPlotFormTest, TypedVoltagesAreLimitedAndARefusedOneShowsTheInstrumentsValue)
{
    // Box 5 drives channel 4. 1500 is cut to 999 before it is sent, so both the driver and the
    // displays get 999.
    QSpinBox& pm5 = *form->spnPMTGain[5];
    pm5.setValue(1500);
    EXPECT_TRUE(Called("SetPMHighVoltage 4 999"));
    EXPECT_EQ(form->PMDisplay[5]->value(), 999);
    EXPECT_EQ(form->PMDisplay[7]->value(), 999) << "PM7 shows PM5's voltage";
    fake.calls.clear();
    // A number under 250 may be the beginning of a longer one, so it waits. On leaving, the
    // instrument's own value replaces it, here 400, since the replaced setter does not store the
    // 999 sent before.
    pm5.setValue(120);
    EXPECT_TRUE(fake.calls.empty()) << "below 250 nothing is applied while typing";
    form->OnPMTSpinExit(5);
    EXPECT_EQ(pm5.value(), 400) << "leaving shows the instrument's voltage again";
    fake.setterStatus = 1;
    fake.heldVoltage = 455;
    pm5.setValue(520);
    EXPECT_EQ(form->PMDisplay[5]->value(), 455);
    EXPECT_EQ(pm5.value(), 455);
    EXPECT_TRUE(Warned());
}

// The two boxes stand for one channel, so either has to move the other. The voltage that comes
// back from the reset, 777 here, goes into PM5's box even if PM7's box was clicked.
TEST_F(EightPlotFormTest, Pm7sCalibrationBoxSwitchesPm5sChannel)
{
    form->cbLowSensitivity[7]->click();
    EXPECT_TRUE(form->cbLowSensitivity[5]->isChecked());
    EXPECT_TRUE(Called("ResetPMTVoltage 4 1"));
    EXPECT_EQ(form->spnPMTGain[5]->value(), 777);
    EXPECT_EQ(form->LHPM[5]->text(), QStringLiteral("Yes"));
    EXPECT_EQ(form->LHPM[7]->text(), QStringLiteral("Yes"));
    form->cbLowSensitivity[5]->click();
    EXPECT_FALSE(form->cbLowSensitivity[7]->isChecked());
    EXPECT_EQ(form->LHPM[7]->text(), QStringLiteral("No"));
}

TEST_F(EightPlotFormTest, CompensationWithYellowChosenWritesTheGreenSlotsElement)
{
    form->ChannelCount = 8;
    form->SetupCompensationPanel();
    // Yellow is now the chosen colour. It cannot be compensated by itself, so its own slot 2 is
    // disabled and has the pair -1, -1, while the green slot 1 points to element 3, 5.
    form->CompensationGroup->button(1)->click();
    EXPECT_FALSE(form->CompTrackBar[2]->isEnabled());
    EXPECT_EQ(form->CompTrackBar[2]->Position(), 0);
    EXPECT_EQ(form->CompensationPairs[2], (std::array<int, 2>{-1, -1}));
    EXPECT_EQ(form->CompensationPairs[1], (std::array<int, 2>{3, 5}));
    form->CompTrackBar[1]->SetPosition(255);
    EXPECT_EQ(fake.matrix.count({3, 5}), 0u) << "outside adjusting the engine is not written";
    EXPECT_EQ(form->LbCompTrackVal[1]->text(), QStringLiteral("2.5"));
    form->Adjusting = true;
    // Moved away and back, because the bar already stands at 255 and setting the same position
    // again would be no change.
    form->CompTrackBar[1]->SetPosition(260);
    form->CompTrackBar[1]->SetPosition(255);
    // Position 255 is 2.55 per cent, cut to the tenth the label shows, 2.5. The engine holds it as
    // a negative fraction: -0.025.
    EXPECT_FLOAT_EQ((fake.matrix[{3, 5}]), -0.025f);
    // Shown back from the engine as a tenth of a per cent.
    fake.matrix[{5, 5}] = 0;
    fake.matrix[{4, 5}] = -0.123f;
    // The way back: -0.123 becomes 12.3 per cent and position 1230, in slot 3, whose pair with
    // yellow is 4, 5.
    form->ShowCompensationValues();
    EXPECT_EQ(form->CompTrackBar[3]->Position(), 1230);
    EXPECT_EQ(form->LbCompTrackVal[3]->text(), QStringLiteral("12.3"));
}

TEST_F(EightPlotFormTest, DilutionAndVolumeEditsOnLeaving)
{
    struct Row
    {
        const char* typed;
        const char* shown;
        float dilution;
    };
    // Limits are 0.01 and 100000, and an empty or negative entry ends at the lower one. Text that
    // is no number keeps the last good value, so "two" gives 3 because the row before set it; the
    // order of the rows matters.
    const Row rows[] = {{"", "0.01", 0.01f},        {".5", "0.5", 0.5f}, {"250000", "100000", 100000.f},
                        {"-5", "0.01", 0.01f},      {"3", "3", 3.f},     {"two", "3", 3.f}};
    for (const Row& r : rows)
    {
        form->EDilution->setText(QString::fromLatin1(r.typed));
        form->EDilutionChange();
        EXPECT_EQ(form->EDilution->text(), QString::fromLatin1(r.shown)) << r.typed;
        EXPECT_FLOAT_EQ(fake.dilution, r.dilution) << r.typed;
    }
    // The volume has a lower limit of its own, 0.1, and an empty field falls to it in the same
    // way.
    form->ETotalVolume->setText(QString());
    form->ETotalVolumeChange();
    EXPECT_EQ(form->ETotalVolume->text(), QStringLiteral("0.1"));
    EXPECT_FLOAT_EQ(fake.volume, 0.1f);
}

TEST_F(EightPlotFormTest, RefusedThresholdChannelAndValueKeepTheEnginesOwn)
{
    form->LoadChannelNames();
    // Set beforehand, because applying a channel also sends the threshold that stands in the box.
    form->LbMasterThVal->setValue(40);
    form->ApplyMasterChannel(1);
    EXPECT_TRUE(Called("SetMasterChannel 1"));
    EXPECT_EQ(form->MasterChannel, 1);
    EXPECT_TRUE(Called("SetMasterThreshold 40"));
    EXPECT_EQ(form->MasterThreshold, 40);
    // From here on the engine refuses. Channel 3 must not stick: the form takes over channel 2 and
    // threshold 25 as the engine reports them, in its fields and in the box.
    fake.setterStatus = 2;
    form->ApplyMasterChannel(3);
    EXPECT_EQ(form->MasterChannel, 2);
    EXPECT_EQ(form->LbMasterThVal->value(), 25);
    EXPECT_EQ(form->MasterThreshold, 25);
    EXPECT_TRUE(Warned());
}

TEST_F(EightPlotFormTest, ParameterNamesWithAmpersandsAndMoreThanTwentyParameters)
{
    fake.longName = QStringLiteral("CD4 & CD8");
    fake.parameters = 25;
    ASSERT_TRUE(form->LoadParameterInfo());
    ASSERT_EQ(form->ParamInfo.size(), 25u);
    EXPECT_EQ(form->LastParameterIndex, 24);
    // Loading the parameters does not fill the menu, so this call has to follow after each change
    // of the table.
    form->FillChannelMenu();
    int visible = 0;
    for (QAction* item : form->ChannelMenuItems)
        visible += item->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 25);
    // Qt takes a single & in a menu text as the mark of a shortcut key, so it is doubled there.
    // The display name keeps one & and loses the bracketed short name.
    EXPECT_EQ(form->ChannelMenuItems[0]->text(), QStringLiteral("CD4 && CD8 (P0-HLin)"));
    EXPECT_EQ(form->ChannelMenuItems[24]->data().toInt(), 24);
    EXPECT_EQ(form->DisplayName(0), QStringLiteral("CD4 & CD8"));
    // The menu reaches a parameter beyond the twentieth.
    form->ShowAsDotPlot(1, false);
    // The last argument chooses the axis, 1 for Y and 0 for X.
    form->SetPlotAxisParameter(1, 23, false, 1);
    EXPECT_EQ(form->Plots[1].YParam, 23);
    // A time parameter's title ends in " (sec.)".
    form->SetPlotAxisParameter(1, 3, false, 0);
    EXPECT_EQ(form->Plots[1].AxeX->Titre(), QStringLiteral("CD4 & CD8 (P3-HLin) (sec.)"));
    // A shorter table afterwards shrinks with the engine.
    fake.parameters = 4;
    form->LoadParameterInfo();
    form->FillChannelMenu();
    // Counts visible entries and not the list's length, since entries no longer needed may stay in
    // the list hidden.
    visible = 0;
    for (QAction* item : form->ChannelMenuItems)
        visible += item->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 4);
}

TEST_F(EightPlotFormTest, NarrowAndWideLayoutsAndZoom)
{
    // A panel 1272 wide is the base of the client widths below, which are what the left panel
    // leaves when shown and when hidden.
    form->PApplications->resize(1272, 700);
    struct Row
    {
        int clientWidth;
        bool wideScreen;
        int plot2Left, plotWidth, zoom3Left, zoomWidth;
    };
    // The four columns keep clear of the 20 pixels the sliding group shows at the window's right edge: in
    // these clients both layouts are narrowed to fit (1014 and 1198 pixels of room).
    const Row rows[] = {{1272 - 238, false, 254, 253, 254, 506},
                        {1272 - 54, false, 300, 299, 300, 598},
                        {1272 - 238, true, 254, 253, 507, 506},
                        {1272 - 54, true, 300, 299, 599, 598}};
    for (const Row& r : rows)
    {
        form->SetWide(r.wideScreen);
        form->SAAppClient->setGeometry(0, 0, r.clientWidth, 666);
        form->PAppClient->setGeometry(0, 0, r.clientWidth, 666);
        // The layout is called directly after both widgets have their new size, as the form is
        // never shown here.
        form->OnPAppClientResize();
        EXPECT_EQ(form->Plots[2].GroupBox->geometry(), QRect(r.plot2Left, 5, r.plotWidth, 290));
        EXPECT_EQ(form->Plots[6].GroupBox->geometry().top(), 295);
        // The last column at the first width starts at 3 x 253 + 1 = 760 and ends at 1012, within
        // the 1014 allowed.
        EXPECT_LE(form->Plots[8].GroupBox->geometry().right(), r.clientWidth - 20) << r.clientWidth;
        form->LayoutPlot(3);
        EXPECT_EQ(form->ZoomedPlot, 3);
        // A zoomed plot is two columns wide. Plot 3 opens from the second column on a narrow
        // screen and from its own third column on a wide one, which keeps it inside the window in
        // both.
        EXPECT_EQ(form->Plots[3].GroupBox->geometry(), QRect(r.zoom3Left, 10, r.zoomWidth, 575)) << r.clientWidth;
        form->RestorePlot(3);
        EXPECT_EQ(form->ZoomedPlot, 0);
        EXPECT_EQ(form->Plots[3].GroupBox->geometry().left(), 2 * r.plotWidth + 1);
    }
    // Hiding the left panel while plot 6 is zoomed zooms it again in the wide layout.
    form->SAAppClient->setGeometry(0, 0, 1272 - 238, 666);
    form->PAppClient->setGeometry(0, 0, 1272 - 238, 666);
    form->OnPAppClientResize();
    // Plot 6 stays zoomed through the resize and is not restored in between. Its new width is two
    // of the wider columns, 2 x 299 = 598.
    form->LayoutPlot(6);
    form->SAAppClient->setGeometry(0, 0, 1272 - 54, 666);
    form->PAppClient->setGeometry(0, 0, 1272 - 54, 666);
    form->OnPAppClientResize();
    EXPECT_EQ(form->Plots[6].GroupBox->geometry(), QRect(1, 10, 598, 575));
}

TEST_F(EightPlotFormTest, WhileTheLoaderFrameShowsItCoversNoPlot)
{
    ASSERT_NE(form->AutoLoader, nullptr);
    QWidget* frame = form->AutoLoader->PanelWidget();
    form->SetWide(true);
    form->PApplications->resize(1272, 700);
    form->SAAppClient->setGeometry(0, 0, 1272 - 250, 666);
    form->PAppClient->setGeometry(0, 0, 1272 - 250, 666);
    // Where the device form keeps it: the client's lower right corner, clear of the sliding group's button.
    frame->move(form->PAppClient->width() - frame->width() - 8 - 20, form->PAppClient->height() - frame->height() - 8);
    frame->show();
    form->OnPAppClientResize();
    // The form itself is not on the screen, so visibility is asked relative to the client. If the
    // frame did not count as shown, the checks below would prove nothing.
    ASSERT_TRUE(frame->isVisibleTo(form->PAppClient));
    int shown = 0;
    for (int n = 1; n <= 8; ++n)
        if (!form->Plots[n].GroupBox->isHidden())
        {
            ++shown;
            EXPECT_FALSE(form->Plots[n].GroupBox->geometry().intersects(frame->geometry())) << n;
        }
    // Guards against the easy way out: no plot may keep clear of the frame by being hidden.
    EXPECT_EQ(shown, 8);
    // Zoomed, a plot ends above the frame too.
    form->LayoutPlot(7);
    EXPECT_FALSE(form->Plots[7].GroupBox->geometry().intersects(frame->geometry()));
    form->RestorePlot(7);
    // Without the frame (analysis, Adjust Settings) the rows are the standard 290 pixels again.
    frame->hide();
    form->OnPAppClientResize();
    EXPECT_EQ(form->Plots[8].GroupBox->geometry().top(), 295);
    EXPECT_EQ(form->Plots[8].GroupBox->height(), 290);
}

TEST_F(EightPlotFormTest, RefreshRateSetsBuffersAndPointLimits)
{
    form->ShowAsDotPlot(1, false);
    form->ShowAsHistogram(2, false);
    // Entry 3 stands for 500 events, and passing true to the handler also stores the choice.
    form->CBAcqMode->setCurrentIndex(3);
    form->OnCBRefreshRateChanged(true);
    EXPECT_EQ(form->RefreshEventCount, 500);
    EXPECT_TRUE(Called("StoreRefreshRate 3"));
    EXPECT_EQ(form->Plots[1].DotBuffer->Capacity(), 500);
    EXPECT_EQ(form->Plots[1].Curve->MaxDatas, 500);
    EXPECT_EQ(form->Plots[2].Curve->MaxDatas, 0) << "a histogram keeps its 256 bins";
    // Entry 0 is the cumulative mode. A limit of 0 means none, so the curve keeps all points from
    // now on.
    form->CBAcqMode->setCurrentIndex(0);
    form->OnCBRefreshRateChanged(true);
    EXPECT_EQ(form->RefreshEventCount, 0);
    EXPECT_EQ(form->Plots[1].DotBuffer->Capacity(), 500) << "Cumulative sets no capacity";
    EXPECT_EQ(form->Plots[1].Curve->MaxDatas, 0);
}

TEST_F(EightPlotFormTest, ResultsBoxesTakeTheStoredHeightThenWidth)
{
    // Height and width of 0 mean that none were stored, and the box takes its standard 418 by 167
    // at the stored place.
    fake.stats = {1, 10, 20, 0, 0};
    form->ShowResultsBoxes(true);
    EXPECT_TRUE(form->Plots[1].StatsShown);
    EXPECT_EQ(form->Plots[1].ResultsBox->geometry(), QRect(10, 20, 418, 167));
    // 200 comes first and is the height, so the rectangle is 300 wide and 200 high. Swapped values
    // would show here.
    fake.stats = {1, 10, 20, 200, 300};
    form->ShowResultsBoxes(true);
    EXPECT_EQ(form->Plots[1].ResultsBox->geometry(), QRect(10, 20, 300, 200));
    fake.stats = {0, 10, 20, 200, 300};
    form->ShowResultsBoxes(true);
    EXPECT_FALSE(form->Plots[1].StatsShown);
}

TEST_F(EightPlotFormTest, LoadedSettingsDropAnUnknownCountGateAndKeepPlotsFourAndEightOffOnANarrowScreen)
{
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_GetGateCount = [](ZarvoHandle) { return int32_t(1); };
    t.ZarvoAssayEngine_GetGateNameAndDef = [](ZarvoHandle, int32_t, char* name, int32_t size, char* definition,
                                              int32_t) {
        qstrncpy(name, "Live cells", size_t(size));
        definition[0] = 0;
        return int32_t(0);
    };
    // Names a counting gate that is not in the gate list, where "Live cells" is the one entry. The
    // form has to drop the name and fall back to the first item of its list.
    t.ZarvoAssayEngine_GetCountingGateName = [](ZarvoHandle, char* buffer, int32_t size) {
        qstrncpy(buffer, "Removed", size_t(size));
        return int32_t(7);
    };
    // The engine counts plots from 0, so index 1 is the window's plot 2, and the zoom of index 2
    // below is plot 3.
    t.ZarvoAssayEngine_GetPlotGateNumber = [](ZarvoHandle, int32_t plot) { return plot == 1 ? int32_t(0) : int32_t(-1); };
    t.ZarvoAssayEngine_GetPlotBackGate = [](ZarvoHandle, int32_t, char* buffer, int32_t) {
        buffer[0] = 0;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_GetZoomState = [](ZarvoHandle, int32_t plot) { return plot == 2; };
    t.ZarvoAssayEngine_GetCapillaryRunSpeed = [](ZarvoHandle) { return int32_t(2); };
    // The engine asks for the results box of every plot. On the narrow screen plots 4 and 8 must
    // still show none, since the plots themselves are off.
    fake.stats = {1, 10, 20, 0, 0};
    form->SetWide(false);
    form->UpdateAnalysisControls();
    EXPECT_TRUE(form->CountGateName.isEmpty());
    EXPECT_EQ(form->CbCountGate->currentIndex(), 0);
    EXPECT_EQ(form->CbCountGate->itemText(1), QStringLiteral("Live cells"));
    for (int n : {4, 8})
    {
        EXPECT_TRUE(form->Plots[n].Minimised) << n;
        EXPECT_FALSE(form->Plots[n].StatsShown) << n;
        EXPECT_FALSE(form->Plots[n].ResultsBox->isVisibleTo(form.get())) << n;
    }
    EXPECT_TRUE(form->Plots[1].StatsShown);
    EXPECT_EQ(form->Plots[2].GateIndex, 0);
    EXPECT_EQ(form->Plots[2].GatedByLabel->toolTip(), QStringLiteral("Gated by: Live cells"));
    EXPECT_EQ(form->Plots[1].GatedByLabel->text(), QStringLiteral("Not Gated"));
    EXPECT_EQ(form->ZoomedPlot, 3);
    EXPECT_TRUE(form->FlowGroup->button(2)->isChecked()) << "speed 2 is Low";
    EXPECT_EQ(form->CBUpsamplingCutOff->currentIndex(), 3);
}

TEST_F(EightPlotFormTest, ToolButtonsFollowAccessModeAndRun)
{
    struct Row
    {
        int access;
        bool analysis, session, worklist, paused, adjusting, protocol, enabled;
    };
    // Access 1 is never enough. With access 2 an open session in analysis blocks the buttons, and
    // so does a running protocol, unless its worklist is paused or settings are being adjusted.
    const Row rows[] = {
        {1, false, false, false, false, false, false, false}, {2, false, false, false, false, false, false, true},
        {2, true, false, false, false, false, false, true},   {2, true, true, false, false, false, false, false},
        {2, false, false, true, false, false, true, false},   {2, false, false, true, true, false, true, true},
        {2, false, false, true, false, true, true, true},     {2, false, false, false, false, false, true, false},
        {2, false, false, false, false, true, true, true},
    };
    for (const Row& r : rows)
    {
        form->AccessLevel = r.access;
        form->AnalysisMode = r.analysis;
        form->SessionOpen = r.session;
        // Any number but 0 means that a worklist or protocol is under way; 31 and 32 have no
        // further meaning here.
        form->WorklistProtocol = r.worklist ? 31 : 0;
        form->WorklistPaused = r.paused;
        form->Adjusting = r.adjusting;
        form->CurrentProtocol = r.protocol ? 32 : 0;
        form->UpdateToolButtons();
        EXPECT_EQ(form->BtnTimeScale->isEnabled(), r.enabled) << &r - rows;
        EXPECT_EQ(form->BtnParamName->isEnabled(), r.enabled) << &r - rows;
    }
    // A worklist's pause and resume reach the buttons through the loader's state.
    form->AccessLevel = 2;
    form->AnalysisMode = form->Adjusting = false;
    form->WorklistProtocol = 31;
    form->CurrentProtocol = 32;
    // Goes through paused, resumed and paused again, so both changes are seen and the last one
    // cannot pass on a state left over from the start.
    for (bool resumed : {false, true, false})
    {
        form->PauseStateChanged(resumed);
        EXPECT_EQ(form->BtnTimeScale->isEnabled(), !resumed) << resumed;
    }
    // The made-up protocol numbers are taken back before TearDown() destroys the form.
    form->CurrentProtocol = 0;
    form->WorklistProtocol = 0;
}
