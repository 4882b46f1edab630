// The five-parameter window over the program's build: the marker components sent to the engine's named
// regions (decades on logarithmic axes, the whole plot for "None", the quadrant lines' intercepts), the
// stored regions read back into the components, an axis whose parameter does not resolve, the gating
// choices a plot without a region refuses, the results of a gate the engine does not know, and the plots
// on the older build of the plot package.
#include "TSolvanePlusCore.h"
#include "U5ParamSolvanePlus.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelLineCursor.h"
#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTemporaryDir>

#include "EngineSampleFile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace SolvanePlus;

namespace
{
ZarvoHandle NewEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    static const bool ready = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication("test_solvaneplus_window");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        return true;
    }();
    (void)ready;
    auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvo5ParamSolvanePlusAssayEngine"));
    int status = 0;
    return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
}

struct SolvanePlusWindow : ::testing::Test
{
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TA5ParamSolvanePlus> form;
    ZarvoHandle engine = 0;
    QStringList messages;

    void SetUp() override
    {
        engine = NewEngine();
        ASSERT_NE(engine, 0);
        ASSERT_TRUE(ResolveSolvanePlusCore());
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePlus");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        handler = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& r) {
            messages << r.text;
            return 1;
        });
        form = std::make_unique<TA5ParamSolvanePlus>(*common);
        form->EngineHandle = engine;
        form->LastParameter = Core().ZarvoAssayEngine_GetNumParameters(engine) - 1;
        form->SetupChannels(Core().ZarvoAssayEngine_GetInstrumentType(engine));
    }
    void TearDown() override
    {
        form.reset();
        Core().ShutdownZarvoAssayEngine(engine);
    }
    static ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }
    void Choose(int plot, TRegionOption option)
    {
        form->Plot(plot).RegionOption->setCurrentIndex(RegionOptionItem(plot, option));
        form->OnRegionOptionChanged(plot);
    }
    std::array<float, 4> Rect(int plot)
    {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        EXPECT_EQ(Core().ZarvoRegion_GetRect(engine, PlotNames(plot).Rectangle.toLatin1().constData(), &x1, &x2, &y1, &y2), 0);
        return {x1, x2, y1, y2};
    }
    std::pair<float, float> Line(const QString& name)
    {
        float intercept = 0, angle = 0;
        Core().ZarvoRegion_GetDotPlotParam(engine, name.toLatin1().constData(), &intercept, &angle);
        return {intercept, angle};
    }
};
} // namespace

TEST_F(SolvanePlusWindow, RectangleGoesToTheEngineInDecadesAndNoneSendsTheWholePlot)
{
    TA5ParamSolvanePlus::TPlot& p = form->Plot(3);
    ASSERT_TRUE(p.Dot.AxeX->Logarithmic());
    ASSERT_TRUE(p.Dot.AxeY->Logarithmic());
    Choose(3, TRegionOption::Rectangle);
    ASSERT_TRUE(form->SetMarkerGeometry(3, QStringLiteral("rectangle"), {10, 10, 1000, 1000}));
    const auto r = Rect(3);
    EXPECT_NEAR(r[0], 1.0, 1e-5);
    EXPECT_NEAR(r[1], 3.0, 1e-5);
    EXPECT_NEAR(r[2], 1.0, 1e-5);
    EXPECT_NEAR(r[3], 3.0, 1e-5);
    EXPECT_TRUE(Core().ZarvoAssayEngine_GetRegionState(engine, PlotNames(3).Rectangle.toLatin1().constData()));

    Choose(3, TRegionOption::None);
    const auto whole = Rect(3);
    EXPECT_NEAR(whole[0], SafeLog10(double(p.Dot.AxeX->LinMin)), 1e-5);
    EXPECT_NEAR(whole[1], std::log10(4095.0), 1e-4);
    EXPECT_NEAR(whole[3], std::log10(4095.0), 1e-4);
    EXPECT_FALSE(Core().ZarvoAssayEngine_GetRegionState(engine, PlotNames(3).Rectangle.toLatin1().constData()));
}

TEST_F(SolvanePlusWindow, QuadrantLinesOnLogAxesCrossAtTheCentreInDecadesAndReadBack)
{
    Choose(2, TRegionOption::Quadrant);
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("quadrant"), {100, 100, 0, 0}));
    // The marker stands on a pixel: the engine gets the decade of the centre it shows, within a pixel
    // (under 0.015 decade on this panel) of log10(100).
    TKrelObliqueCrossCursor& marker = *form->Plot(2).Quadrant;
    const double shownX = marker.Posx(), shownY = marker.Posy();
    EXPECT_NEAR(Line(PlotNames(2).QuadrantX).first, std::log10(shownX), 1e-5);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantY).first, std::log10(shownY), 1e-5);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantX).first, 2.0, 0.015);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantY).first, 2.0, 0.015);
    for (const QString& q : PlotNames(2).Quadrants)
        EXPECT_TRUE(Core().Zarvo13_GetGateState(engine, q.toLatin1().constData())) << q.toStdString();

    // Read back from the engine: the marker crosses where the lines do.
    form->Plot(2).Quadrant->SetPosx(1000);
    form->Plot(2).Quadrant->SetPosy(1000);
    form->ReadPlotSettings(2, false);
    EXPECT_EQ(form->Plot(2).Option(), TRegionOption::Quadrant);
    EXPECT_NEAR(std::log10(marker.Posx()), std::log10(shownX), 0.015);
    EXPECT_NEAR(std::log10(marker.Posy()), std::log10(shownY), 0.015);
    EXPECT_GT(std::abs(marker.Posx() - 1000), 500);
}

TEST_F(SolvanePlusWindow, AnAxisWhoseParameterDoesNotResolveKeepsItsParameter)
{
    TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
    const int x = p.XParam;
    const QString title = p.Dot.XLabel->text();
    for (int bad : {-1, form->LastParameter + 1, 1000})
    {
        form->SetAxisParameter(2, 0, bad);
        EXPECT_EQ(p.XParam, x) << bad;
        EXPECT_EQ(p.Dot.XLabel->text(), title) << bad;
    }
}

TEST_F(SolvanePlusWindow, GatingOnAPlotWithoutARegionIsRefused)
{
    Choose(1, TRegionOption::None);
    form->RadGrp2->button(1)->setChecked(true);
    form->OnGatedOnChanged(2, 1);
    EXPECT_EQ(form->Gating.Plot2, 0);
    EXPECT_TRUE(form->RadGrp2->button(0)->isChecked());

    Choose(1, TRegionOption::Rectangle);
    form->OnGatedOnChanged(2, 1);
    EXPECT_EQ(form->Gating.Plot2, 1);
    // Plot 1's region removed: plot 2 falls back to all events.
    Choose(1, TRegionOption::None);
    EXPECT_EQ(form->Gating.Plot2, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(SolvanePlusWindow, ResultsOfAnEmptyRepositoryAreZeroGuarded)
{
    Choose(2, TRegionOption::Quadrant);
    form->UpdateDisplays();
    const QStringList lines = form->ResultsText(2).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    for (int k = 1; k <= 4; ++k)
    {
        const QStringList cells = lines[k].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 6) << lines[k].toStdString();
        EXPECT_EQ(cells[1].trimmed(), QStringLiteral("0"));
        EXPECT_EQ(cells[4], QStringLiteral("0.00e00")) << lines[k].toStdString();
        EXPECT_EQ(cells[5].trimmed(), QStringLiteral("0.00%"));
    }
}

namespace
{
int gFcsResult = 0, gCsvResult = 0;
std::vector<std::string> gCalls;
} // namespace

TEST_F(SolvanePlusWindow, ASampleGoesToTheDataFileFirstAndAFailedAppendSaysWhereItIs)
{
    struct Case
    {
        int fcs, csv;
        std::vector<std::string> calls;
        bool saved;
        const char* says;
    };
    const Case cases[] = {
        {0, 0, {"fcs", "csv"}, true, nullptr},
        {5, 0, {"fcs"}, false, "could not be written to the data file"},
        {0, 5, {"fcs", "csv"}, false, "is saved in the data file"},
    };
    const ZarvoCoreTable::Functions saved = Core();
    for (const Case& c : cases)
    {
        gFcsResult = c.fcs;
        gCsvResult = c.csv;
        gCalls.clear();
        messages.clear();
        Core().ZarvoAssayEngine_AppendFCSDataset = [](ZarvoHandle, ZarvoHandle) {
            gCalls.push_back("fcs");
            return int32_t(gFcsResult);
        };
        Core().ZarvoAssayEngine_AppendCSVDataset = [](ZarvoHandle, ZarvoHandle) {
            gCalls.push_back("csv");
            return int32_t(gCsvResult);
        };
        Core().ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle, ZarvoHandle, const char*) { return int32_t(0); };
        Core().ZarvoAssayEngine_CloseCSVFile = [](ZarvoHandle, ZarvoHandle) { return int32_t(0); };
        form->SessionHandle = 7;
        form->CSVHandle = 8;
        form->SamplePending = true;
        form->Aborted = false;
        form->DataFileName = QStringLiteral("/data/run1");
        EXPECT_EQ(form->SaveCurrentSample(), c.saved) << c.fcs << " " << c.csv;
        EXPECT_EQ(gCalls, c.calls) << c.fcs << " " << c.csv;
        EXPECT_FALSE(form->SamplePending);
        if (c.says)
        {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.says))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QLatin1String("/data/run1.FCS"))) << messages[0].toStdString();
            // The files are closed: nothing more goes to them.
            EXPECT_EQ(form->SessionHandle, 0);
            EXPECT_EQ(form->CSVHandle, 0);
        }
        else
            EXPECT_TRUE(messages.isEmpty());
        Core() = saved;
    }
    form->SessionHandle = form->CSVHandle = 0;
}

TEST_F(SolvanePlusWindow, AnExaminedSampleThatCannotBeStoredKeepsAnalysisMode)
{
    const ZarvoCoreTable::Functions saved = Core();
    Core().ZarvoAssayEngine_IsDataModified = [](ZarvoHandle, ZarvoHandle) { return true; };
    Core().ZarvoAssayEngine_UpdateFCSDataset = [](ZarvoHandle, ZarvoHandle) { return int32_t(4); };
    form->InstrumentAvailable = true;
    form->SetAnalysisMode(true);
    form->SessionOpen = true;
    form->SessionHandle = 7;
    form->AnalysisFileOpen = true;
    form->CurrentDataset = 0;
    messages.clear();
    form->BtnAcqAnalysisClick();
    EXPECT_TRUE(form->AnalysisMode);
    EXPECT_TRUE(form->AnalysisFileOpen);
    EXPECT_EQ(form->SessionHandle, 7); // the acquisition file is not closed
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error occurred while trying to update dataset no. 1. The window stays "
                                                   "in analysis mode so that the changes are not lost.")});
    Core() = saved;
    form->SessionOpen = form->AnalysisFileOpen = false;
    form->SessionHandle = 0;
}

TEST_F(SolvanePlusWindow, HistogramBarsAreDrawnInTheirBinsColours)
{
    form->ShowClick(1);
    TA5ParamSolvanePlus::TPlot& p = form->Plot(1);
    ASSERT_TRUE(p.HistogramShown());
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    TDataXY& data = p.Histo.Curve->Data();
    ASSERT_EQ(data.Count(), kBins);
    for (int i = 120; i < 140; ++i)
    {
        data.SetY(i, 20);
        data.SetTag(i, int32_t(Colours::Blue));
    }
    p.Histo.Panel->RedrawAll();
    const QImage image = p.Histo.Panel->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_GT(blue, 20 * 20);
}


TEST_F(SolvanePlusWindow, RegionGatesNameTheirPlotsRegionsThroughTheInterface)
{
    // The library's gate functions count regions from 1: each plot's region gate reads as its region's number
    // in the engine plus one, for the rectangle and for the ellipse.
    for (TRegionOption option : {TRegionOption::Rectangle, TRegionOption::Ellipse})
        for (int plot = 1; plot <= 3; ++plot)
        {
            Choose(plot, option);
            const TPlotNames& names = PlotNames(plot);
            const QString region = option == TRegionOption::Rectangle ? names.Rectangle : names.Ellipse;
            char text[256] = {};
            Core().ZarvoAssayEngine_GetGateDefinition(engine, names.Rectangle.toLatin1().constData(), text, 255);
            const int number = Core().ZarvoAssayEngine_FindRegionNumber(engine, region.toLatin1().constData());
            EXPECT_EQ(QString::fromLatin1(text), QStringLiteral("R%1").arg(number + 1)) << region.toStdString();
        }
}

TEST_F(SolvanePlusWindow, PlotsAreOfTheOlderBuildAndTheirMarkersStandInThePlotAndCaptionTheirBounds)
{
    struct Case
    {
        int plot;
        std::size_t marker;
        const char* id; // empty: the older build's own marker, without a label
        const char* caption;
        double height; // on the count scale of 40 the window starts with
    };
    const Case cases[] = {
        {1, 0, "", "Min=10.00, Max=4096.00", 20},
        {2, 0, "M1", "Min=2.00, Max=100.00", 15},
        {2, 1, "M2", "Min=25.00, Max=1000.00", 23},
        {3, 2, "M3", "Min=300.00, Max=4096.00", 30},
    };
    for (const Case& c : cases)
    {
        TA5ParamSolvanePlus::TPlot& p = form->Plot(c.plot);
        EXPECT_TRUE(p.Dot.Graph->Older());
        EXPECT_TRUE(p.Histo.Graph->Older());
        form->ReadPlotSettings(c.plot, true);
        TKrelLineCursorEx& marker = *p.Markers.at(c.marker);
        const bool own = dynamic_cast<TKrelLineCursor*>(&marker) != nullptr;
        EXPECT_EQ(own, !*c.id) << c.caption;
        EXPECT_EQ(marker.Id, QString::fromLatin1(c.id));
        EXPECT_EQ(marker.ShowId, !own);
        EXPECT_EQ(marker.CaptionText(), QString::fromLatin1(c.caption));
        EXPECT_EQ(double(marker.PosY()), c.height) << c.caption;
    }
}

TEST_F(SolvanePlusWindow, DotPlotPointsGoInAsDecadesAndShowTheirLinearValuesOnALinearAxis)
{
    // Five events: yellow 100 to 500, every other value 50 (decades on the logarithmic parameters).
    QTemporaryDir folder;
    std::string error;
    const ZarvoHandle session = ReadEngineSample(
        Core(), engine, folder, QStringLiteral("SP5.FCS"), 5,
        [](int e, const std::vector<QByteArray>& names, float* row) {
            for (std::size_t k = 0; k < names.size(); ++k)
            {
                const float v = names[k].startsWith("YLW") ? 100.0f * float(e + 1) : 50.0f;
                row[k] = names[k].endsWith("Log") ? std::log10(v) : v;
            }
        },
        error);
    ASSERT_NE(session, 0) << error;
    // Yellow's two parameters: the first linear, the second logarithmic.
    int parameters[2] = {-1, -1};
    for (std::size_t k = 0; k < form->ChannelTable.size(); ++k)
        if (form->ChannelTable[k].ShortName.startsWith(QStringLiteral("YLW")))
            parameters[form->ChannelTable[k].IsLog] = int(k);
    ASSERT_GE(parameters[0], 0);
    ASSERT_GE(parameters[1], 0);
    for (const bool log : {false, true})
    {
        form->SetAxisParameter(1, 0, parameters[log]);
        TA5ParamSolvanePlus::TPlot& p = form->Plot(1);
        ASSERT_EQ(p.Dot.AxeX->Logarithmic(), log);
        const TDataXY& data = p.Dot.Curve->Data();
        ASSERT_EQ(data.Count(), 5);
        for (int e = 0; e < 5; ++e)
        {
            EXPECT_NEAR(double(data.GetRawX(e)), std::log10(100.0 * (e + 1)), 1e-5) << e << " " << log;
            EXPECT_NEAR(double(data.GetX(e)), 100.0 * (e + 1), 0.01) << e << " " << log;
            EXPECT_NEAR(double(data.GetY(e)), 50.0, 0.01) << e << " " << log;
        }
    }
    Core().ZarvoAssayEngine_CloseFCSSession(engine, session, nullptr);
}

TEST_F(SolvanePlusWindow, HistogramMarkerDraggedOntoItsOtherEndStaysTenPixelsWideInTheEngineToo)
{
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    // Shown without an instrument the window starts no engine of its own: it goes on with the test's.
    form->EngineHandle = engine;
    form->ShowClick(1);
    TA5ParamSolvanePlus::TPlot& p = form->Plot(1);
    ASSERT_TRUE(p.HistogramShown());
    TKrelLineCursorEx& marker = *p.Markers.at(0);
    TKrelSystemeAxe32& panel = *p.Histo.Panel;
    for (const bool leftEnd : {true, false})
    {
        ASSERT_TRUE(form->SetMarkerGeometry(1, QStringLiteral("histogram"), {1, 500, 2000}));
        panel.grab();
        const Vcl::TRect area = p.Histo.Graph->Area();
        auto pixel = [&](long double v) { return p.Histo.AxeX->ValueToPixel(area, v); };
        const int row = p.Histo.AxeY->ValueToPixel(area, marker.PosY());
        const int a = pixel(marker.PosMin()), b = pixel(marker.PosMax());
        const QPoint from(leftEnd ? a : b, row), to(leftEnd ? b : a, row);
        QTest::mouseMove(&panel, from);
        QTest::mousePress(&panel, Qt::LeftButton, {}, from);
        QTest::mouseEvent(QTest::MouseMove, &panel, Qt::NoButton, {}, to);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
        EXPECT_EQ(pixel(marker.PosMax()) - pixel(marker.PosMin()), 10) << leftEnd;
        EXPECT_EQ(leftEnd ? pixel(marker.PosMax()) : pixel(marker.PosMin()), leftEnd ? b : a) << leftEnd;
        // The release sent the marker: the region holds its bounds in decades.
        float upper = 0, lower = 0;
        ASSERT_EQ(Core().ZarvoRegion_GetUpperLowerBound(
                      engine, PlotNames(1).HistogramMarkers.first().toLatin1().constData(), &upper, &lower),
                  0);
        EXPECT_NEAR(upper, std::log10(double(marker.PosMax())), 1e-4) << leftEnd;
        EXPECT_NEAR(lower, std::log10(double(marker.PosMin())), 1e-4) << leftEnd;
    }
}
