// The pictures of plots over many events, made after the paint that asked for them: until then the plot
// shows its picture before, and the picture made is the one its own paint makes, byte for byte, from what
// the plot shows when it is made.
#include "../model/AnalysedFixtures.h"

#include "kit/TConstants.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TAbstractPlotter.h"
#include "plots/THistPlotter.h"
#include "plots/TPlotAxis.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotPictures.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"

#include <QApplication>
#include <QImage>
#include <QPicture>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
TPlotAxis linearAxis(double min, double max)
{
    TPlotAxis axis(TPlotAxis::LinearMode);
    axis.setAxisMin(min);
    axis.setAxisMax(max);
    return axis;
}

// Every plot's picture is left to a later step while the test runs, made in the paint again after it.
struct TDeferredPictures
{
    explicit TDeferredPictures(qint64 events) { TPlotPictures::setLargeEvents(events); }
    ~TDeferredPictures() { TPlotPictures::setLargeEvents(TPlotPictures::kDefaultLargeEvents); }
};

// A 300 x 300 plot with backing image of a run of "X", "Y", "Time" spread over 0 .. 1000, the region "RA"
// over its left half and the colouring gate "GA" of it.
struct TPictureFixture
{
    explicit TPictureFixture(bool histogram) : plot(nullptr, nullptr, true)
    {
        group.setAnalysisMethod(&method);
        if (histogram)
            plot.setPlotter(new THistPlotter(&plot), false);
        plot.resize(300, 300);
        plot.show();
        QApplication::sendPostedEvents();
        run.fill(5000, [](int e, int p) {
            return p == 2 ? float(e) : float((e * (p == 0 ? 7919 : 104729)) % (p == 0 ? 9973 : 9967)) / 10.0f;
        });
        item = group.addRun(&run);
        plot.slotSetBaseGroupItem(item);
        plot.setXParameter(QStringLiteral("X"));
        if (!histogram)
            plot.setYParameter(QStringLiteral("Y"));
        plot.setXAxis(linearAxis(0, 1000));
        if (!histogram)
            plot.setYAxis(linearAxis(0, 1000));
        region = new TTestRectRegion(QStringLiteral("X"), QStringLiteral("Y"), 0, 500, 0, 1000);
        method.regionManager()->setRegion(region, 0);
        region->setName(QStringLiteral("RA"));
        gate = method.gateManager()->gate(0);
        gate->setDefinition(QStringLiteral("RA"));
        gate->setName(QStringLiteral("GA"));
        gate->setColor(QColor(200, 0, 0));
        gate->setColorGate(true);
    }
    ~TPictureFixture() { group.setGroup(nullptr); }

    // The widget as the screen shows it now.
    QImage shown() { return plot.grab().toImage(); }
    QImage picture() const { return *plot.backingImage(); }
    // The picture the plot's own paint makes of what it shows now.
    QImage direct()
    {
        TDeferredPictures inPaint(std::numeric_limits<qint64>::max());
        plot.redraw();
        shown();
        return picture();
    }
    static void makeAsked()
    {
        while (TPlotPictures::pending())
            QCoreApplication::processEvents();
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    TPlotBase plot;
    TTestRun run{QStringList{"X", "Y", "Time"}};
    TAnalysedGroupItem* item = nullptr;
    TRegion* region = nullptr;
    TGate* gate = nullptr;
};

struct TPictureCase
{
    const char* name;
    bool histogram;
    std::function<void(TPictureFixture&)> change;
};

class PlotPicturesTest : public ::testing::TestWithParam<TPictureCase>
{
};

INSTANTIATE_TEST_SUITE_P(
    Plots, PlotPicturesTest,
    ::testing::Values(
        TPictureCase{"DotsOfThePlotsGate", false, [](TPictureFixture& f) { f.plot.setGate(f.gate); }},
        TPictureCase{"DotsOnAnotherParameter", false,
                     [](TPictureFixture& f) { f.plot.setXParameter(QStringLiteral("Time")); }},
        TPictureCase{"DotsZoomedIn", false, [](TPictureFixture& f) { f.plot.setXAxis(linearAxis(0, 400)); }},
        TPictureCase{"TheNewestHalfOfTheDots", false,
                     [](TPictureFixture& f) { f.plot.setPlotProperty(QString::fromLatin1(TConstants::kDotPlotDotPercent), 50.0); }},
        TPictureCase{"HistogramOfThePlotsGate", true, [](TPictureFixture& f) { f.plot.setGate(f.gate); }},
        TPictureCase{"HistogramOfAnotherParameter", true,
                     [](TPictureFixture& f) { f.plot.setXParameter(QStringLiteral("Y")); }}),
    [](const ::testing::TestParamInfo<TPictureCase>& info) { return info.param.name; });

// The screen keeps the picture before until the new one is made in a later pass; then the plot holds the
// picture its paint would have made.
TEST_P(PlotPicturesTest, TheLaterPictureIsTheOneThePaintMakes)
{
    TPictureFixture f(GetParam().histogram);
    const QImage before = f.direct();
    QImage made;
    {
        TDeferredPictures later(1);
        GetParam().change(f);
        f.shown();
        EXPECT_TRUE(TPlotPictures::pending());
        EXPECT_EQ(f.picture(), before);
        f.makeAsked();
        made = f.picture();
    }
    EXPECT_NE(made, before) << "the change shows";
    EXPECT_EQ(made, f.direct());
}

// A change after the picture was asked for and before it is made is in the picture made.
TEST(PlotPicturesChangeTest, AChangeMeanwhileIsInThePictureMade)
{
    TPictureFixture f(false);
    f.direct();
    QImage made;
    {
        TDeferredPictures later(1);
        f.plot.setGate(f.gate);
        f.shown();
        f.plot.setXAxis(linearAxis(0, 400));
        f.makeAsked();
        made = f.picture();
    }
    f.plot.setGate(nullptr);
    const QImage ungated = f.direct();
    f.plot.setGate(f.gate);
    EXPECT_NE(made, ungated);
    EXPECT_EQ(made, f.direct());
}

// A copy or a screenshot of a window first makes the pictures asked for, at once.
TEST(PlotPicturesChangeTest, FinishingMakesThePicturesAskedForAtOnce)
{
    TPictureFixture f(true);
    const QImage before = f.direct();
    QImage made;
    {
        TDeferredPictures later(1);
        f.plot.setGate(f.gate);
        f.shown();
        ASSERT_TRUE(TPlotPictures::pending());
        TPlotPictures::finish();
        EXPECT_FALSE(TPlotPictures::pending());
        made = f.picture();
    }
    EXPECT_NE(made, before);
    EXPECT_EQ(made, f.direct());
}

// A plot painted for a printer, a recorder or another device than the screen makes its picture then, the
// backing image never showing the one before.
TEST(PlotPicturesChangeTest, APaintOffTheScreenMakesThePictureAtOnce)
{
    TPictureFixture f(false);
    const QImage before = f.direct();
    QImage made;
    {
        TDeferredPictures later(1);
        f.plot.setGate(f.gate);
        QPicture recorded;
        f.plot.render(&recorded);
        EXPECT_FALSE(TPlotPictures::pending());
        made = f.picture();
    }
    EXPECT_NE(made, before);
    EXPECT_EQ(made, f.direct());
}
} // namespace
