// The dose-response tab: what it paints of the current analysed group, that painting only reads, that a
// change of the group is served by one recomputation, the level field's fix-up, the IC/EC switch and the
// set-up button.
#include "../model/AnalysedFixtures.h"

#include "kit/TDialogRunner.h"
#include "model/FitIC50Curve.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "plots/TIC50Frame.h"
#include "plots/TIC50Plotter.h"
#include "stats/TIC50SetupDialog.h"
#include "stats/TIC50Validator.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Counts the recomputations that reach the group.
class TCountingGroup : public TAnalysedGroup
{
public:
    // Counts first and then forwards, so the group behaves as the real one while the tests see how
    // often work was done.
    void recompute() override
    {
        ++recomputes;
        TAnalysedGroup::recompute();
    }
    int recomputes = 0;
};

// A falling dose-response over the given concentrations with 3 % noise (noise-free data may end with zero
// residuals, which the fit reports as a failure); each well's response is its runs' mean.
struct DoseScene
{
    TAnalysisMethod method;
    TGroupModel model;
    std::vector<std::unique_ptr<TTestRun>> runs;
    TCountingGroup* group = new TCountingGroup;

    // The fixed default seed repeats the same noise in each run of the tests, which keeps the
    // pixel and fit checks steady. The group is handed to the model, so the scene does not delete
    // it.
    explicit DoseScene(const std::vector<double>& doses, unsigned seed = 7)
    {
        method.setMetric(TAnalysisMethod::kArithmeticMean);
        method.setMeanParamString(QStringLiteral("GRN-B-HLin"));
        model.appendTopLevelItem(group);
        group->setAnalysisMethod(&method);
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, 3.0);
        int column = 0;
        for (double dose : doses)
        {
            // The response is drawn once per dose, outside the fill below, so all three events of
            // a run are equal and their arithmetic mean is this very value. The noise therefore
            // lies between wells, not within them.
            const float response = float(ic50CurveValue(dose, 100.0, 5.0, 3e-7) + noise(random) + 10.0);
            runs.push_back(std::make_unique<TTestRun>());
            runs.back()->fill(3, [&](int, int) { return response; });
            runs.back()->setQuantity(dose);
            runs.back()->setRow(0);
            runs.back()->setColumn(column++);
            group->addRun(runs.back().get());
        }
        // Adding a run makes it the reference, so the last dose would stay the reference without
        // this. It comes before the counter is cleared, so that whatever the set-up causes is not
        // counted by the tests.
        group->setCurrentItem(nullptr);
        group->recomputes = 0;
    }
    // Members are destroyed in reverse order, so the runs go before the model that holds the
    // group. The group is detached here, while the runs still exist.
    ~DoseScene() { group->setGroup(nullptr); }
};

std::vector<double> eightDoses()
{
    return {1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 1e-5, 3e-5};
}

// A shown tab bound to the scene's model with the scene's group current, settled.
struct ShownFrame
{
    TIC50Frame frame;
    // The scene must outlive the frame, which keeps working on its model; the tests therefore
    // declare the scene first. The final settle serves the requests queued by binding and showing,
    // so a test starts from an up-to-date tab.
    explicit ShownFrame(DoseScene& scene)
    {
        frame.resize(520, 400);
        frame.setGroupModel(&scene.model);
        scene.model.setCurrentGroup(scene.group);
        frame.show();
        settle();
    }
    // Work handled in one pass may post more for the next, so a single processEvents call might
    // stop half way.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // repaint() paints at once instead of queueing, so the image returned shows the present state
    // of the plot.
    QImage picture()
    {
        frame.plot()->repaint();
        return *frame.plot()->backingImage();
    }
    // The X axis is mapped in decades, so the concentration goes in as its logarithm: 1e-7 is
    // looked up at -7. The response is used as it is.
    QPointF at(double concentration, double response) const
    {
        return frame.plot()->mapping().map(QPointF(std::log10(concentration), response));
    }
};

// Accepts strong red only: (255, 0, 0) counts, while a pale mix such as (255, 100, 100) does not.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Counts in a square of 2 * radius + 1 pixels a side, so radius 1 looks at 9 pixels and radius 3
// at 49. Pixels outside the image are skipped, which lets a centre lie near the edge.
int redAround(const QImage& image, QPointF centre, int radius)
{
    int count = 0;
    const QPoint c = centre.toPoint();
    for (int y = c.y() - radius; y <= c.y() + radius; ++y)
        for (int x = c.x() - radius; x <= c.x() + radius; ++x)
            if (image.rect().contains(x, y) && isRed(image.pixel(x, y)))
                ++count;
    return count;
}

TEST(IC50FrameTest, PaintsPointsCurveAndTheInterpolatedPointInICAndECMode)
{
    DoseScene scene(eightDoses());
    ShownFrame shown(scene);
    TAnalysedGroup* group = scene.group;
    ASSERT_TRUE(group->isFitted());
    group->setResponseLevel(30.0);
    // The new level reaches the field and the interpolated point only with the queued
    // recomputation, so it has to run before anything is read.
    ShownFrame::settle();
    EXPECT_EQ(shown.frame.levelEdit()->text(), QStringLiteral("30"));

    // The points' decades give the X axis.
    EXPECT_EQ(shown.frame.plot()->xAxis().axisMin(), -8.0);
    // The largest dose is 3e-5, whose logarithm is about -4.52; the axis goes on to the next whole
    // decade, -4.
    EXPECT_EQ(shown.frame.plot()->xAxis().axisMax(), -4.0);

    QImage image = shown.picture();
    for (const QPointF& point : group->curvePoints())
    {
        const QPointF centre = shown.at(point.x(), point.y());
        // Unsmoothed lines at fractional positions land on either neighbour.
        EXPECT_GE(redAround(image, centre, 1), 4) << point.x();
        EXPECT_GE(redAround(image, centre, 3), 11) << point.x();
    }
    // None of these positions is a dose, so red found there comes from the curve and not from the
    // centre of a point's marker.
    for (double s : {-7.7, -6.2, -4.6})
    {
        const double dose = std::pow(10.0, s);
        EXPECT_GE(redAround(image, shown.at(dose, group->curveValue(dose)), 1), 1) << s;
    }

    const double ic = group->icValue();
    EXPECT_DOUBLE_EQ(ic, group->doseForInhibition(30.0));
    EXPECT_EQ(shown.frame.concentrationEdit()->text(), QString::number(ic, 'g', 2));
    const QPointF icPoint = shown.at(ic, group->curveValue(ic));
    // The interpolated point is a thicker plus than the data points: at least 25 of the 49 pixels
    // must be red, where 11 are enough for a data point.
    EXPECT_GE(redAround(image, icPoint, 3), 25);

    // Checking the button is enough to switch the group; the level stays 30, but it is now read as
    // activation and so gives another dose.
    shown.frame.ecRadio()->setChecked(true);
    ShownFrame::settle();
    EXPECT_EQ(shown.frame.levelLabel()->text(), QStringLiteral("EC-"));
    EXPECT_FALSE(group->inhibition());
    const double ec = group->icValue();
    EXPECT_DOUBLE_EQ(ec, group->doseForActivation(30.0));
    EXPECT_NE(ec, ic);
    EXPECT_EQ(shown.frame.concentrationEdit()->text(), QString::number(ec, 'g', 2));
    image = shown.picture();
    EXPECT_GE(redAround(image, shown.at(ec, group->curveValue(ec)), 3), 25);
    // The curve still runs through the old point, so some red remains there. Fewer than 20 pixels
    // shows that the thick plus has moved away.
    EXPECT_LT(redAround(image, icPoint, 3), 20);
}

// Three points give no fit: concentration 0, the points, a line on the 0 % level, no thick plus.
TEST(IC50FrameTest, AGroupWithoutAFitShowsItsPointsAndAFlatLine)
{
    DoseScene scene({1e-8, 1e-7, 1e-6});
    ShownFrame shown(scene);
    ASSERT_FALSE(scene.group->isFitted());
    EXPECT_EQ(shown.frame.concentrationEdit()->text(), QStringLiteral("0"));
    const QImage image = shown.picture();
    for (const QPointF& point : scene.group->curvePoints())
        EXPECT_GE(redAround(image, shown.at(point.x(), point.y()), 1), 4);
    const QRectF area = shown.frame.plot()->plotRect();
    // -7.5 lies midway between the doses 1e-8 and 1e-7, so only the flat line can be red here.
    const QPointF zero = shown.frame.plot()->mapping().map(QPointF(-7.5, 0.0));
    EXPECT_GE(redAround(image, zero, 1), 1);
    // Nothing red off the points and the line, here half way up.
    EXPECT_EQ(redAround(image, QPointF(area.center().x() + 7, area.top() + 10), 4), 0);
}

TEST(IC50FrameTest, PaintingOnlyReadsAndAChangeRecomputesOnce)
{
    DoseScene scene(eightDoses());
    ShownFrame shown(scene);
    // The scene cleared the counter at its end, so this one recomputation is all that binding,
    // choosing the group and showing the tab cost together.
    EXPECT_EQ(scene.group->recomputes, 1);
    EXPECT_FALSE(shown.frame.isStale());

    scene.group->recomputes = 0;
    // Two changes are made before the event loop runs again; they must be served together by one
    // recomputation.
    scene.group->setResponseLevel(40.0);
    scene.group->setInhibition(false);
    EXPECT_TRUE(shown.frame.isStale());
    // repaint() paints directly without serving the queued request, so the group is painted while
    // it is changed. A paint that recomputed would raise the counter here.
    shown.frame.repaint();
    shown.frame.plot()->repaint();
    EXPECT_EQ(scene.group->recomputes, 0);
    EXPECT_TRUE(scene.group->isChanged());

    ShownFrame::settle();
    EXPECT_EQ(scene.group->recomputes, 1);
    EXPECT_FALSE(shown.frame.isStale());
    EXPECT_EQ(shown.frame.levelEdit()->text(), QStringLiteral("40"));
    // The group's own announcement of that recomputation asks for nothing more.
    ShownFrame::settle();
    EXPECT_EQ(scene.group->recomputes, 1);
}

// Hidden, the tab asks for nothing and the group fits no curve; shown again it catches up once.
TEST(IC50FrameTest, AHiddenTabStaysStaleAndFitsNothing)
{
    DoseScene scene(eightDoses());
    ShownFrame shown(scene);
    ASSERT_TRUE(scene.group->isFitted());
    shown.frame.hide();
    // Hiding the tab turns curve fitting off in the model, which is why a later recomputation of
    // the group gives no fit.
    EXPECT_FALSE(scene.model.isCurveFitting());
    scene.group->recomputes = 0;
    scene.group->setResponseLevel(60.0);
    ShownFrame::settle();
    EXPECT_TRUE(shown.frame.isStale());
    EXPECT_EQ(scene.group->recomputes, 0);
    // Read without the tab (the plate does), the group fits nothing.
    scene.group->recomputeIfChanged();
    EXPECT_FALSE(scene.group->isFitted());

    // Cleared again because the direct call above may have counted; only the catching up after
    // show() is of interest.
    scene.group->recomputes = 0;
    shown.frame.show();
    ShownFrame::settle();
    EXPECT_FALSE(shown.frame.isStale());
    EXPECT_EQ(scene.group->recomputes, 1);
    EXPECT_TRUE(scene.group->isFitted());
    EXPECT_EQ(shown.frame.levelEdit()->text(), QStringLiteral("60"));
}

TEST(IC50FrameTest, TheXAxisFollowsWholeDecadesOfThePoints)
{
    {
        // The smallest dose 2e-8 is at about -7.70 and goes down to -8; the largest, 5e-6, is at
        // about -5.30 and goes up to -5.
        DoseScene scene({2e-8, 1e-7, 4e-7, 1e-6, 5e-6});
        ShownFrame shown(scene);
        EXPECT_EQ(shown.frame.plot()->xAxis().axisMin(), -8.0);
        EXPECT_EQ(shown.frame.plot()->xAxis().axisMax(), -5.0);
        EXPECT_EQ(shown.frame.plot()->xAxis().anchorPoint(), -8.0);
        EXPECT_EQ(shown.frame.plot()->xAxis().mode(), TPlotAxis::Log10Mode);
    }
    {
        // Equal doses span no range of their own. Around 1e-6, at -6, the axis then reaches three
        // decades down and one up, and the anchor lies at -12 instead of at the axis minimum.
        DoseScene scene({1e-6, 1e-6, 1e-6, 1e-6});
        ShownFrame shown(scene);
        EXPECT_EQ(shown.frame.plot()->xAxis().axisMin(), -9.0);
        EXPECT_EQ(shown.frame.plot()->xAxis().axisMax(), -5.0);
        EXPECT_EQ(shown.frame.plot()->xAxis().anchorPoint(), -12.0);
    }
}

TEST(IC50FrameTest, ValidatorPullsTheLevelIntoTwentyToEighty)
{
    TIC50Validator validator;
    // Values below 20 go to 20.0 and values above 80 to 80.0, always written with one decimal.
    // Text that is no number, even an empty one, ends at the lower limit.
    const struct
    {
        const char* typed;
        const char* fixed;
    } cases[] = {{"10", "20.0"}, {"95", "80.0"}, {"abc", "20.0"}, {"", "20.0"}, {"-5", "20.0"}, {"80.04", "80.0"}};
    for (const auto& c : cases)
    {
        QString text = QString::fromLatin1(c.typed);
        validator.fixup(text);
        EXPECT_EQ(text, QString::fromLatin1(c.fixed)) << c.typed;
    }
    int pos = 0;
    QString fifty = QStringLiteral("50.5");
    EXPECT_EQ(validator.validate(fifty, pos), QValidator::Acceptable);
    QString twoDecimals = QStringLiteral("50.25");
    // Two decimals may count as invalid or as unfinished input; the test only asks that they are
    // not accepted.
    EXPECT_NE(validator.validate(twoDecimals, pos), QValidator::Acceptable);

    DoseScene scene(eightDoses());
    ShownFrame shown(scene);
    QLineEdit* edit = shown.frame.levelEdit();
    edit->setFocus();
    edit->selectAll();
    // The selected old text is replaced by the typing. 10 is outside the range, so Return makes
    // the line edit call fixup, and the corrected 20.0 is what reaches the group.
    QTest::keyClicks(edit, QStringLiteral("10"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(scene.group->responseLevel(), 20.0);
    EXPECT_EQ(edit->text(), QStringLiteral("20.0"));
}

// The mode buttons and label keep the tab's last choice when another group becomes current.
TEST(IC50FrameTest, ModeSwitchGoesToTheCurrentGroupOnly)
{
    DoseScene scene(eightDoses());
    ShownFrame shown(scene);
    EXPECT_TRUE(shown.frame.modeBox()->isEnabled());
    EXPECT_EQ(shown.frame.levelLabel()->text(), QStringLiteral("IC-"));
    shown.frame.ecRadio()->setChecked(true);
    EXPECT_FALSE(scene.group->inhibition());
    EXPECT_EQ(shown.frame.levelLabel()->text(), QStringLiteral("EC-"));

    auto* other = new TAnalysedGroup;
    scene.model.appendTopLevelItem(other);
    scene.model.setCurrentGroup(other);
    ShownFrame::settle();
    // Making a group current does not push the tab's mode into it: the new group keeps its own
    // inhibition although the buttons still say EC.
    EXPECT_TRUE(other->inhibition());
    EXPECT_EQ(shown.frame.levelLabel()->text(), QStringLiteral("EC-"));
    EXPECT_TRUE(shown.frame.ecRadio()->isChecked());
    // The switch writes to the current group alone, so the first group keeps the EC mode it was
    // given before.
    shown.frame.icRadio()->setChecked(true);
    EXPECT_TRUE(other->inhibition());
    EXPECT_FALSE(scene.group->inhibition());
}

TEST(IC50FrameTest, SetupRunsTheDialogForTheCurrentGroupThroughTheRunner)
{
    DoseScene scene(eightDoses());
    ShownFrame shown(scene);
    scene.group->recomputes = 0;
    int asked = 0;
    // The handler takes the place of the dialog's modal run, so the click below returns only after
    // the edit and the accept are done.
    TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
        ++asked;
        auto* dialog = qobject_cast<TIC50SetupDialog*>(request.dialog);
        EXPECT_NE(dialog, nullptr);
        // An ASSERT cannot be used in a lambda that returns a value, so a wrong dialog leaves here
        // before it is dereferenced.
        if (!dialog)
            return 0;
        EXPECT_EQ(dialog->parentWidget(), &shown.frame);
        EXPECT_EQ(dialog->table()->rowCount(), 8);
        dialog->table()->item(0, TIC50SetupDialog::kQuantityColumn)->setText(QStringLiteral("2e-8"));
        dialog->accept();
        return 1;
    });
    shown.frame.setupButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(scene.runs[0]->quantity(), 2e-8);
    ShownFrame::settle();
    EXPECT_EQ(scene.group->recomputes, 1);
    // 2e-8 is still below the second dose, 3e-8, so the edited well remains the first point.
    EXPECT_DOUBLE_EQ(scene.group->curvePoints().first().x(), 2e-8);

    // Without an analysed group nothing is asked.
    scene.model.setCurrentGroup(nullptr);
    shown.frame.setupButton()->click();
    EXPECT_EQ(asked, 1);
}

TEST(IC50FrameTest, TheTabIsBuiltAsItsPlotKind)
{
    // No model is bound here, so these are the values the tab has from its construction, before
    // any group is seen.
    TIC50Frame frame;
    EXPECT_EQ(frame.objectName(), QStringLiteral("TIC50FrameClass"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("TIC50Frame"));
    TIC50Plotter* plotter = frame.plotter();
    EXPECT_EQ(plotter->plotTypeName(), QStringLiteral("IC50Plot"));
    EXPECT_EQ(frame.plot()->plotter(), plotter);
    EXPECT_EQ(plotter->toolWidget(), nullptr);
    ASSERT_NE(plotter->copyPlotActionOf(), nullptr);
    EXPECT_EQ(plotter->copyPlotActionOf()->text(), QStringLiteral("Copy Plot to Clipboard"));
    EXPECT_EQ(frame.plot()->plotTitle(), QString());
    EXPECT_EQ(frame.plot()->xAxisLabel(), QStringLiteral("Concentration"));
    EXPECT_EQ(frame.plot()->yAxisLabel(), QStringLiteral("Response Level, %"));
    EXPECT_EQ(frame.plot()->yAxis().axisMax(), 120.0);
    EXPECT_EQ(frame.plot()->yAxis().mode(), TPlotAxis::LinearMode);
    EXPECT_EQ(frame.plot()->aspectRatio(), 1.0);
    EXPECT_TRUE(frame.icRadio()->isChecked());
    EXPECT_TRUE(frame.concentrationEdit()->isReadOnly());
    EXPECT_EQ(frame.concentrationEdit()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(frame.isStale());
}
} // namespace
