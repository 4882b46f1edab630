// Dragging the acquisition threshold line: values from the pointer, the pace of the commands, and when
// the collected events are dropped.
#include "../model/AnalysedFixtures.h"

#include "acq/TAcqManager.h"
#include "platform/ZarvoClock.h"
#include "PlotTestSupport.h"
#include "support/TScopedUserRole.h"
#include "acq/TAcqThresholdRegion.h"

#include <QTest>

#include <gtest/gtest.h>

namespace
{
// The instrument's side: the limited threshold, every command and every clear.
class TRecordingAcqManager : public TAcqManager
{
public:
    int threshold() const override { return value; }
    void setThreshold(int wanted) override
    {
        value = limitThreshold(wanted);
        sent.append(value);
    }
    void clearEvents() override { ++clears; }

    int value = 100;
    QList<int> sent;
    int clears = 0;
};

class TThresholdRun : public TTestRun
{
public:
    int thresholdParameterIndex() const override { return 1; }
    QString thresholdParameterName() const override { return QStringLiteral("GRN-B"); }
};

class ThresholdDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZarvoClock::SetSource(&clock);
        layOutPlotArea(plot); // 500 pixels wide: 100 per decade, 50 per pixel on the linear axis
        region = new TAcqThresholdRegion(&run, &manager);
    }
    void TearDown() override { ZarvoClock::SetSource(nullptr); }

    // A plot of the channel's logarithmic parameter over 0 to 5 decades, or its linear one over 0 to 25000.
    void axis(bool logarithmic)
    {
        plot.setXParameter(logarithmic ? "GRN-B-HLog" : "GRN-B-HLin");
        plot.setYParameter("FSC-HLin");
        setRanges(plot, 0, logarithmic ? 5 : 25000, 0, 1000);
        showLine();
    }
    // A change of parameter rebuilds the plot's editors, and a plot without run has none: the line's
    // editor comes after the parameters. The first click on a line only selects it, so it starts selected.
    void showLine()
    {
        TAbstractRegionAdapter* adapter = region->createAdapter(&plot);
        plot.regionAdapters().append(adapter);
        adapter->setSelected(true);
    }
    QPoint at(double x) const { return plot.mapping().map(QPointF(x, 500)).toPoint(); }
    QPoint lineAt(int threshold, bool logarithmic) const
    {
        return at(logarithmic ? std::log10(double(threshold)) : double(threshold));
    }

    CZarvoManualClock clock;
    TRecordingAcqManager manager;
    TThresholdRun run;
    // Editing on a plot is a right that operators may lack.
    TScopedUserRole role {2};
    TPlotBase plot;
    TAcqThresholdRegion* region = nullptr;
};
} // namespace

TEST_F(ThresholdDrag, LogarithmicAxisDragsToDecades)
{
    struct Case
    {
        double to;
        int expected;
    };
    for (const Case& c : {Case {3.5, 3162}, Case {-0.5, 0}})
    {
        manager.value = 100;
        manager.sent.clear();
        manager.clears = 0;
        axis(true);
        const QPoint start = lineAt(100, true);
        QTest::mousePress(&plot, Qt::LeftButton, {}, start);
        QTest::mouseMove(&plot, at(c.to));
        QTest::mouseRelease(&plot, Qt::LeftButton, {}, at(c.to));
        EXPECT_EQ(manager.sent, QList<int> {c.expected}) << c.to;
        EXPECT_EQ(manager.clears, 1);
    }
}

TEST_F(ThresholdDrag, NormalModeLimitsTheValue)
{
    axis(false);
    QTest::mousePress(&plot, Qt::LeftButton, {}, lineAt(100, false));
    QTest::mouseMove(&plot, at(20000));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, at(20000));
    EXPECT_EQ(manager.sent, QList<int> {10000});
}

TEST_F(ThresholdDrag, AClickChangesNothingAndClearsNothing)
{
    axis(true);
    const QPoint start = lineAt(100, true);
    QTest::mousePress(&plot, Qt::LeftButton, {}, start);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, start);
    EXPECT_TRUE(manager.sent.isEmpty());
    EXPECT_EQ(manager.clears, 0);
    EXPECT_EQ(manager.value, 100);
}

TEST_F(ThresholdDrag, CommandsAtMostEveryHundredMillisecondsAndTheFinalAtRelease)
{
    axis(false);
    QTest::mousePress(&plot, Qt::LeftButton, {}, lineAt(100, false));
    QTest::mouseMove(&plot, at(2000));
    clock.Advance(150);
    QTest::mouseMove(&plot, at(4000));
    clock.Advance(10);
    QTest::mouseMove(&plot, at(6000));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, at(6000));
    ASSERT_EQ(manager.sent.size(), 2);
    EXPECT_NEAR(manager.sent[0], 4000, 60);
    EXPECT_NEAR(manager.sent[1], 6000, 60);
    EXPECT_EQ(manager.clears, 1);
}

TEST_F(ThresholdDrag, DraggingBackToTheStartKeepsTheEvents)
{
    axis(false);
    manager.value = 1000;
    const QPoint start = lineAt(1000, false);
    QTest::mousePress(&plot, Qt::LeftButton, {}, start);
    clock.Advance(150);
    QTest::mouseMove(&plot, at(5000));
    clock.Advance(150);
    QTest::mouseMove(&plot, start);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, start);
    EXPECT_EQ(manager.sent, (QList<int> {5000, 1000}));
    EXPECT_EQ(manager.clears, 0);
}

TEST_F(ThresholdDrag, NoLineOnOtherParameters)
{
    plot.setXParameter("FSC-HLin");
    plot.setYParameter("Time");
    setRanges(plot, 0, 1000, plot.yAxis().axisMin(), plot.yAxis().axisMax());
    showLine();
    QTest::mousePress(&plot, Qt::LeftButton, {}, at(500));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, at(500));
    EXPECT_TRUE(manager.sent.isEmpty());
}
