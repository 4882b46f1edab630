// Work on a plot, driven as a user drives it: polygons clicked onto the plot, regions named and placed,
// the region and stat-marker menus under the access rights, zoom and pan gestures, and corner labels.
#include "../model/AnalysedFixtures.h"
#include "../regions/PlotTestSupport.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TDialogRunner.h"
#include "kit/TFloatingPanel.h"
#include "kit/TInputTextDialog.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TDotPlotter.h"
#include "plots/TGateMenu.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotQuadLabelEditor.h"
#include "plots/TRectRegionAdapter.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TEllipticRegion.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/THistRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "regions/TSubRegionManager.h"
#include "stats/TNewExpressionDialog.h"
#include "stats/TNewStatDialog.h"
#include "stats/TStatTextEdit.h"
#include "support/TScopedUserRole.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace
{
// A run whose first parameter spans a chosen number of decades.
class TDecadeRun : public TTestRun
{
public:
    TDecadeRun() : TTestRun({"FSC-HLin", "SSC-HLin", "GRN-B-HLog", "Time"}) {}
    // Only the stored value changes, so an axis that was already set up keeps its old range until
    // it is reset. TZoomPlot therefore calls resetXAxis() after this. The index is not checked and
    // must be below the four parameters named in the constructor.
    void setDecades(int index, double decades) { mParameters[index].decades = decades; }
};

// The minimal report workspace: the plot's layout item holds the four "QuadLabel" properties and puts them
// on the plot, as the template workspace does.
class TLabelWorkspace : public TPlotLabelWorkspace
{
public:
    QWidget* workspaceWidget() override { return &widget; }
    // The plot itself holds nothing that is read here. Each label comes from a dynamic property of
    // `item`, and a property that was never set reads as an invalid QVariant, whose string is
    // empty. A fresh workspace therefore yields four empty labels.
    void plotCornerLabels(TPlotBase*, QString& upperLeft, QString& upperRight, QString& lowerLeft,
                          QString& lowerRight) override
    {
        upperLeft = item.property("QuadLabelUL").toString();
        upperRight = item.property("QuadLabelUR").toString();
        lowerLeft = item.property("QuadLabelLL").toString();
        lowerRight = item.property("QuadLabelLR").toString();
    }
    // All four labels are replaced in one call, so a caller who wants to keep a corner must pass
    // its present text again. The plot must not be null.
    void setPlotCornerLabels(TPlotBase* plot, const QString& upperLeft, const QString& upperRight,
                             const QString& lowerLeft, const QString& lowerRight) override
    {
        item.setProperty("QuadLabelUL", upperLeft);
        item.setProperty("QuadLabelUR", upperRight);
        item.setProperty("QuadLabelLL", lowerLeft);
        item.setProperty("QuadLabelLR", lowerRight);
        // The order of arguments changes here: this method takes upper left, upper right, lower
        // left, lower right, while the plot takes the lower pair first. With "a", "b", "c", "d"
        // the plot receives "c", "d", "a", "b".
        plot->setCornerLabels(lowerLeft, lowerRight, upperLeft, upperRight);
    }
    TStatItemModel* statItemModel() override { return nullptr; }
    // The order is upper left, upper right, lower left, lower right, and the expected lists in the
    // tests rely on it: index 0 is the upper left corner and index 3 the lower right.
    QStringList labels() const
    {
        return {item.property("QuadLabelUL").toString(), item.property("QuadLabelUR").toString(),
                item.property("QuadLabelLL").toString(), item.property("QuadLabelLR").toString()};
    }

    // The only store of the labels. The tests compare it with the plot's own labels to see that
    // both were set.
    QObject item;
    QWidget widget;
};

// A dot plotter in a report workspace when given one, for a user kept from the listed commands.
class TTestPlotter : public TDotPlotter
{
public:
    using TDotPlotter::TDotPlotter;
    // Null stands for a plot outside a report, where the corner labels cannot be set and their
    // menu entry is absent.
    TPlotLabelWorkspace* labelWorkspace() const override { return workspace; }
    bool isRestricted(const char* key) const override { return restrictedKeys.contains(QLatin1String(key)); }

    // Not owned. The test that sets it keeps the workspace as a local variable.
    TPlotLabelWorkspace* workspace = nullptr;
    // Read at each query, so a test can fill it after the plotter was made, provided it does so
    // before the menu concerned is popped up.
    QSet<QString> restrictedKeys;
};

// A separator becomes "|", so that one comparison of string lists checks the entries, their order
// and the grouping together.
QStringList textsOf(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Returns the first entry with exactly this text, or null when there is none. Tests that trigger
// the result at once rely on the entry being there.
QAction* actionOf(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
    {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A method with regions R1 and R2 and gate G1 over an analysed run, shown on a 300 x 300 plot of FSC-HLin
// against SSC-HLin (ranges 0 to 1024) by the test plotter. Dialogs are answered by `answer`; every request
// is recorded.
struct TInteraction
{
    TInteraction()
    {
        // The regions take slots 0 and 1 with their centres at x = 200 and x = 600. The first free
        // slot is then index 2, which is why later tests expect the suggested name "R3" and
        // freeIndex() == 2.
        for (int i = 0; i < 2; ++i)
        {
            auto* region = new TRectRegion;
            region->setName(QStringLiteral("R%1").arg(i + 1));
            region->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
            region->setXRange(0, 1024);
            region->setYRange(0, 1024);
            region->setCenter(QPointF(200.0 + 400 * i, 100));
            method.regionManager()->setRegion(region, i);
            method.regionListItem()->addRegion(region);
        }
        // The gate stands on the region in slot 0, which is R1. Its name counts as used when a new
        // region is named.
        gate = method.gateManager()->newGate(nullptr, method.regionManager()->regionAt(0),
                                             QStringLiteral("G1"));
        group.setAnalysisMethod(&method);
        // The value is e * 10 + p, so 3 and 1 give 31. No two values of the run are equal.
        run.fill(10, [](int e, int p) { return float(e * 10 + p); });
        item = group.addRun(&run);
        plotter = new TTestPlotter(&plot);
        plot.setPlotter(plotter, false);
        plot.setXParameter(QStringLiteral("FSC-HLin"));
        plot.setYParameter(QStringLiteral("SSC-HLin"));
        plot.slotSetBaseGroupItem(item);
        // Size, show and event processing come last, once the plot has its parameters and run. The
        // tests turn fractions of the plot area into pixels, and those pixels hold only when the
        // layout is final.
        resizePlot(plot, QSize(300, 300));
        plot.show();
        QCoreApplication::processEvents();
    }
    // This body runs while all members still exist. Afterwards they are destroyed in reverse order
    // of declaration: the dialog handler first, then the plot, the run, the group and the method.
    ~TInteraction() { group.setGroup(nullptr); }

    TRegionManager* regions() { return method.regionManager(); }
    TRegion* region(const QString& name) { return regions()->findRegion(name); }
    // A point of the plot area given in fractions of its width and height from its top left corner.
    QPoint at(double fx, double fy) const
    {
        // Heights count downwards, so at(0.2, 0.8) lies near the lower left corner. The result is
        // rounded to whole pixels; a test that needs the exact data position must map the returned
        // point back instead of using the fractions.
        const QRectF area = plot.plotRect();
        return QPointF(area.left() + fx * area.width(), area.top() + fy * area.height()).toPoint();
    }
    void click(QPoint point) { QTest::mouseClick(&plot, Qt::LeftButton, {}, point); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&plot, key, modifiers); }
    // The slot is found by its name at run time and must take one bool, as a slot connected to
    // QAction::triggered does. The result is not checked, so a misspelled name shows up only
    // through the expectations that follow.
    void invoke(const char* slot) { QMetaObject::invokeMethod(plotter, slot, Q_ARG(bool, false)); }
    // The menu is popped up before the lookup, so the entry is one of the menu as it stands now.
    // Null comes back when the menu has no such entry, and callers trigger the result without a
    // check.
    QAction* regionMenuEntry(const QString& text)
    {
        QMetaObject::invokeMethod(plotter, "popupNewRegionMenu");
        return actionOf(plotter->newRegionMenuOf(), text);
    }

    // Declared first, so the user role is in force before the method and the plot are built and
    // lasts until they are gone.
    TScopedUserRole role{2};
    TAnalysisMethod method;
    TAnalysedGroup group;
    TDecadeRun run;
    TAnalysedGroupItem* item = nullptr;
    TGate* gate = nullptr;
    // Declared after the method, group and run that it shows, and so destroyed before them.
    TPlotBase plot;
    TTestPlotter* plotter = nullptr;
    QList<TDialogRunner::Request> requests;
    // The default of 0 declines every dialog. A test may replace the function at any time, even
    // between two key presses, because the handler looks it up anew for each request.
    std::function<int(TDialogRunner::Request&)> answer = [](TDialogRunner::Request&) { return 0; };
    // The lambda holds `this`, so the fixture must stay where it was built and not be copied or
    // moved. Being the last member, the handler is also the first to go, while the members it uses
    // are still alive.
    TScopedDialogHandler handler{[this](TDialogRunner::Request& request)
                                 {
                                     // Recorded before `answer` runs, so the stored request shows
                                     // what the program offered and not what the test filled in.
                                     requests.append(request);
                                     return answer(request);
                                 }};
};

// Names every new region with the given name.
std::function<int(TDialogRunner::Request&)> nameWith(const QString& name)
{
    // The name is captured by value and may outlive the argument. Any dialog with another title is
    // declined with 0, so an unexpected question cannot pass as accepted; 1 accepts the name.
    return [name](TDialogRunner::Request& request)
    {
        if (request.title != QLatin1String("New Region Name"))
            return 0;
        request.answer = name;
        return 1;
    };
}

// The corners of a drawn polygon region, in widget pixels.
QPolygonF shownCorners(TPlotBase& plot, TPolyRegion* region)
{
    QPolygonF corners;
    // The corners are stored relative to the region's frame. The frame maps them to data values
    // and the plot's mapping takes those to pixels, so the result can be compared with the clicked
    // points.
    for (const QPointF& point : region->polygon())
        corners.append(plot.mapping().map(region->frames().frame.map(point)));
    return corners;
}
} // namespace

TEST(PlotInteraction, ClickOnTheFirstVertexClosesThePolygonIntoANamedRegion)
{
    TInteraction p;
    p.answer = nameWith(QStringLiteral("P1"));
    p.regionMenuEntry(QStringLiteral("New Polygonal Region"))->trigger();
    ASSERT_TRUE(p.plotter->isDrawingPolygon());
    EXPECT_EQ(p.plotter->plotCursorOf().shape(), Qt::CrossCursor);
    const QPoint a = p.at(0.2, 0.8), b = p.at(0.8, 0.8), c = p.at(0.5, 0.2);
    p.click(a);
    p.click(b);
    // One pixel off the first vertex counts as a click on it. With only two vertices the polygon
    // cannot close, and the click must not become a third vertex either, so the size stays at 2
    // and no name is asked.
    p.click(a + QPoint(1, 1));
    EXPECT_EQ(p.plotter->polygonPoints().size(), 2) << "after one other vertex the closing click is ignored";
    EXPECT_TRUE(p.requests.isEmpty());
    p.click(c);
    // With three vertices the same place now closes the polygon. The mouse is moved there first
    // because the nearness to the start is read before the click is made.
    QTest::mouseMove(&p.plot, a + QPoint(2, 1));
    EXPECT_TRUE(p.plotter->isNearPolygonStart());
    p.click(a + QPoint(2, 1));

    auto* region = qobject_cast<TPolyRegion*>(p.region(QStringLiteral("P1")));
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(p.plotter->isDrawingPolygon());
    EXPECT_EQ(p.plotter->plotCursorOf().shape(), Qt::ArrowCursor);
    // The closing click was 2 pixels right of and 1 below the first vertex, yet the corner must be
    // the first click itself. The tolerance of 1e-6 pixels would expose a shifted corner or a lost
    // fraction.
    const QPolygonF corners = shownCorners(p.plot, region);
    ASSERT_EQ(corners.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const QPointF clicked = QList<QPoint>{a, b, c}[i];
        EXPECT_NEAR(corners[i].x(), clicked.x(), 1e-6);
        EXPECT_NEAR(corners[i].y(), clicked.y(), 1e-6);
    }
    EXPECT_EQ(region->regionManager(), p.regions());
    // R1 and R2 from the fixture and the new polygon.
    EXPECT_EQ(p.method.regionListItem()->childCount(), 3);
    EXPECT_EQ(p.plotter->currentAdapterOf(), nullptr)
        << "the closing click's release ends the selection's press";
    // The region must have one editor on the plot; two would mean that it was added twice on the
    // way from drawing to region.
    EXPECT_EQ(adaptersOf(p.plot, region), 1);
}

TEST(PlotInteraction, ACrossingClickAddsNoVertexAndThe32ndCompletesThePolygon)
{
    TInteraction p;
    p.answer = nameWith(QStringLiteral("P1"));
    p.invoke("slotNewPolyRegion");
    p.click(p.at(0.2, 0.2));
    p.click(p.at(0.8, 0.2));
    p.click(p.at(0.2, 0.8));
    // The edge to this point runs along the bottom and crosses nothing. It is the edge back to the
    // start, from (0.8, 0.8) to (0.2, 0.2), that would cut the one from (0.8, 0.2) to (0.2, 0.8)
    // in the middle. The closing edge is thus part of the check.
    p.click(p.at(0.8, 0.8));
    EXPECT_EQ(p.plotter->polygonPoints().size(), 3) << "the edges would cross";
    // Three vertices take three presses: the count goes from 3 to 2, then to 1, and the last press
    // ends the drawing. Only then can the slot below start a fresh polygon.
    p.key(Qt::Key_Escape);
    p.key(Qt::Key_Escape);
    p.key(Qt::Key_Escape);
    ASSERT_FALSE(p.plotter->isDrawingPolygon());

    p.invoke("slotNewPolyRegion");
    // Points on a circle form a convex polygon, so no click is refused for crossing edges. The
    // last one lies about 0.078 of the area's height from the first, not on it, so it is the
    // number of vertices that completes the polygon.
    for (int i = 0; i < 32; ++i)
    {
        const double angle = 2 * M_PI * i / 32;
        p.click(p.at(0.5 + 0.4 * std::cos(angle), 0.5 + 0.4 * std::sin(angle)));
    }
    auto* region = qobject_cast<TPolyRegion*>(p.region(QStringLiteral("P1")));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->polygon().size(), 32);
    EXPECT_FALSE(p.plotter->isDrawingPolygon());
}

TEST(PlotInteraction, EscapeTakesVerticesBackAndReturnCompletesOnlyAPolygon)
{
    TInteraction p;
    p.answer = nameWith(QStringLiteral("P1"));
    p.invoke("slotNewPolyRegion");
    for (QPoint point : {p.at(0.2, 0.2), p.at(0.8, 0.2), p.at(0.5, 0.8)})
        p.click(point);
    p.key(Qt::Key_Escape);
    EXPECT_EQ(p.plotter->polygonPoints().size(), 2);
    p.key(Qt::Key_Escape);
    EXPECT_EQ(p.plotter->polygonPoints().size(), 1);
    EXPECT_TRUE(p.plotter->isDrawingPolygon());
    p.key(Qt::Key_Escape);
    EXPECT_FALSE(p.plotter->isDrawingPolygon());

    // After the escapes a new drawing starts without vertices. Return with two of them gives up
    // the drawing, unlike the declined name further down, which keeps it.
    p.invoke("slotNewPolyRegion");
    p.click(p.at(0.2, 0.2));
    p.click(p.at(0.8, 0.2));
    p.key(Qt::Key_Return);
    EXPECT_FALSE(p.plotter->isDrawingPolygon()) << "two vertices make no polygon";
    EXPECT_EQ(p.region(QStringLiteral("P1")), nullptr);

    // A cancelled name keeps the drawing; the next completion asks again.
    p.answer = [](TDialogRunner::Request&) { return 0; };
    p.invoke("slotNewPolyRegion");
    for (QPoint point : {p.at(0.2, 0.2), p.at(0.8, 0.2), p.at(0.5, 0.8)})
        p.click(point);
    p.key(Qt::Key_Enter);
    EXPECT_TRUE(p.plotter->isDrawingPolygon());
    // Only the answer changes; no point is clicked again. The region can be made here only if the
    // three vertices survived the declined name.
    p.answer = nameWith(QStringLiteral("P1"));
    p.key(Qt::Key_Return);
    EXPECT_NE(qobject_cast<TPolyRegion*>(p.region(QStringLiteral("P1"))), nullptr);
    EXPECT_FALSE(p.plotter->isDrawingPolygon());
}

TEST(PlotInteraction, TheNameFieldDropsSpacesAndParenthesesAsTheyAreTyped)
{
    TInteraction p;
    p.answer = [](TDialogRunner::Request& request)
    {
        auto* dialog = qobject_cast<TInputTextDialog*>(request.dialog);
        if (!dialog)
            return 0;
        dialog->lineEdit()->clear();
        // The text goes in key by key, since the test is about typed input. From "a (b)  c+d.e"
        // the three spaces and both parentheses are dropped, while the plus sign and the dot stay,
        // which leaves "abc+d.e".
        QTest::keyClicks(dialog->lineEdit(), QStringLiteral("a (b)  c+d.e"));
        request.answer = dialog->lineEdit()->text();
        return 1;
    };
    p.regionMenuEntry(QStringLiteral("New Elliptic Region"))->trigger();
    EXPECT_NE(p.region(QStringLiteral("abc+d.e")), nullptr);
}

TEST(PlotInteraction, TheDefaultNameIsTheFirstFreeSlotAndANameInUseIsAskedAgain)
{
    TInteraction p;
    // The first answer is the name of the fixture's gate, so it is refused although no region
    // bears it. The second is free and ends the questions.
    QStringList answers{QStringLiteral("G1"), QStringLiteral("R7")};
    QStringList offered;
    p.answer = [&](TDialogRunner::Request& request)
    {
        // The notice about the used name has another title and is only confirmed. It must not take
        // an entry from `answers`, or the second name question would find the list empty.
        if (request.title != QLatin1String("New Region Name"))
            return 1;
        offered << request.answer;
        request.answer = answers.takeFirst();
        return 1;
    };
    p.regionMenuEntry(QStringLiteral("New Rectangle Region"))->trigger();
    EXPECT_EQ(offered, (QStringList{"R3", "R3"}));
    // The three requests are the name question, the notice and the name question again. The second
    // question offers "R3" once more instead of the refused text.
    ASSERT_EQ(p.requests.size(), 3);
    EXPECT_EQ(p.requests[1].title, QStringLiteral("New Region"));
    EXPECT_EQ(p.requests[1].text,
              QStringLiteral("The name\n\nG1\n\n is already used by another region or gate.\n"
                             "Please choose a different name."));
    auto* rect = qobject_cast<TRectRegion*>(p.region(QStringLiteral("R7")));
    ASSERT_NE(rect, nullptr);
    // The slot follows from the first free index and not from the name, so R7 sits at index 2.
    EXPECT_EQ(p.regions()->regionAt(2), rect);
    EXPECT_EQ(rect->xParameter(), QStringLiteral("FSC-HLin"));
    EXPECT_EQ(rect->yParameter(), QStringLiteral("SSC-HLin"));
    EXPECT_DOUBLE_EQ(rect->xMax(), 1024.0) << "the range of the parameter";

    // R1, R2 and R7 hold slots 0 to 2, so filling the rest leaves no free slot. The regions need
    // no names, as a slot counts as taken once it holds a region.
    for (int slot = 3; slot < TRegionManager::kSlotCount; ++slot)
        p.regions()->setRegion(new TRectRegion, slot);
    p.requests.clear();
    p.regionMenuEntry(QStringLiteral("New Rectangle Region"))->trigger();
    ASSERT_EQ(p.requests.size(), 1) << "no name is asked";
    EXPECT_EQ(p.requests[0].text,
              QStringLiteral("No space is available on the region list -- please delete a region first."));
}

TEST(PlotInteraction, ANewRectangleAndItsRunsCopyKeepTheMinimumSizeInFractionsOfTheRanges)
{
    TInteraction p;
    p.answer = nameWith(QStringLiteral("R9"));
    p.regionMenuEntry(QStringLiteral("New Rectangle Region"))->trigger();
    auto* rect = qobject_cast<TRectRegion*>(p.region(QStringLiteral("R9")));
    ASSERT_NE(rect, nullptr);
    // The run has its own copy of each region. Both must be checked, because a minimum size
    // applied to only one of them would leave the two with different outlines.
    auto* copy = dynamic_cast<TRectSubRegion*>(p.item->subRegionManager()->findSubRegion(rect));
    ASSERT_NE(copy, nullptr);
    for (const TRectGeometry* g : {&rect->rect(), &copy->rect()})
    {
        // Half the X range wide, from the default right edge; the default height is above a quarter.
        EXPECT_DOUBLE_EQ(g->bottomRight.x() - g->topLeft.x(), 0.5);
        // Y grows upwards in region coordinates, so the top edge has the larger value and the
        // height is top minus bottom.
        EXPECT_DOUBLE_EQ(g->topLeft.y() - g->bottomRight.y(), 0.5);
    }
    EXPECT_EQ(copy->rect().topLeft, rect->rect().topLeft);
    EXPECT_EQ(copy->rect().bottomRight, rect->rect().bottomRight);
    // Its handles lie on the plot's scale, not thousands of plot widths away.
    auto* adapter = dynamic_cast<TRectRegionAdapter*>(p.plotter->currentAdapterOf());
    ASSERT_NE(adapter, nullptr);
    // The handles are pixel positions worked out from the plot's mapping, so the mapping is
    // brought up to date before they are read.
    adapter->updateMapping();
    // The widget's rectangle widened by its own size on each side: for a plot of 300 x 300, from
    // -300 to 600 both ways. The bound is wide on purpose, as it only has to catch handles placed
    // on a wrong scale.
    const QRectF near = QRectF(p.plot.rect()).adjusted(-p.plot.width(), -p.plot.height(), p.plot.width(), p.plot.height());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near.contains(adapter->handle(i))) << i << " " << adapter->handle(i).x() << "," << adapter->handle(i).y();
}

TEST(PlotInteraction, HistogramRegionsTakeLevelsAboveAndBelowTheMiddle)
{
    TInteraction p;
    QStringList names{"H1", "H2", "H3"};
    p.answer = [&](TDialogRunner::Request& request)
    {
        request.answer = names.takeFirst();
        return 1;
    };
    for (int i = 0; i < 3; ++i)
        p.invoke("slotNewHistRegion");
    // The expected edges are fractions of the span without the axis minimum added, which holds
    // because the axis starts at 0. With a span of 1024 they are 256 and 768.
    const double span = p.plot.xAxis().axisMax() - p.plot.xAxis().axisMin();
    const double levels[3] = {50, 57, 43};
    for (int i = 0; i < 3; ++i)
    {
        auto* region = qobject_cast<THistRegion*>(p.region(QStringLiteral("H%1").arg(i + 1)));
        ASSERT_NE(region, nullptr) << i;
        EXPECT_DOUBLE_EQ(region->height(), levels[i]);
        EXPECT_DOUBLE_EQ(region->left(), 0.25 * span);
        EXPECT_DOUBLE_EQ(region->right(), 0.75 * span);
        // A histogram region limits one parameter only. Its height is a drawing level on the plot,
        // so no second parameter may be stored.
        EXPECT_TRUE(region->yParameter().isEmpty());
    }
}

TEST(PlotInteraction, TheTiltedQuadrantMakesNothing)
{
    TInteraction p;
    p.answer = nameWith(QStringLiteral("T1"));
    p.invoke("slotNewTiltRegion");
    EXPECT_EQ(p.region(QStringLiteral("T1")), nullptr);
    // The fixture's two regions fill slots 0 and 1. If index 2 is still the first free one, no
    // region was made under any other name either.
    EXPECT_EQ(p.regions()->freeIndex(), 2);
}

TEST(PlotInteraction, MenusFollowTheAccessRights)
{
    struct Case
    {
        QStringList restricted;
        bool inReport;
        QStringList regionMenu;
        QStringList markerMenu;
    };
    const QStringList regionEntries{"New Elliptic Region", "New Rectangle Region", "New Octagonal Region",
                                    "New Polygonal Region"};
    const QStringList markers{"New Elliptic Stat Marker", "New Rectangle Stat Marker",
                              "New Octagonal Stat Marker", "New Polygonal Stat Marker",
                              "New Quad Stat Marker"};
    // The part of the marker menu after the creation entries. It lists the fixture's regions, and
    // the separator before them disappears together with them when stats may not be created.
    const QStringList perRegion{"|", "New Stat for R1", "New Stat for R2", "|", "Show Stat Setup"};
    // Each row denies at most one right. Without region creation the markers vanish too, since a
    // marker is a region with a stat. Without stat creation the markers and the entries for R1 and
    // R2 go, but the expression stat, which has a right of its own, stays.
    const Case cases[] = {
        {{}, false, regionEntries, markers + QStringList{"New Expression Stat"} + perRegion},
        {{},
         true,
         regionEntries,
         markers + QStringList{"New Expression Stat"} + perRegion + QStringList{"Edit Plot Corner Labels"}},
        {{"Disable_Region_Creation"}, false, {}, QStringList{"New Expression Stat"} + perRegion},
        {{"Disable_Stat_Creation"}, false, regionEntries, {"New Expression Stat", "|", "Show Stat Setup"}},
        {{"Disable_Expression_Creation"}, false, regionEntries, markers + perRegion},
        {{"Disable_Plot_Corner_Labels_Change"},
         true,
         regionEntries,
         markers + QStringList{"New Expression Stat"} + perRegion},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so no menu or right is carried over from the case before.
        TInteraction p;
        TLabelWorkspace workspace;
        p.plotter->workspace = c.inReport ? &workspace : nullptr;
        // Set before the menus are popped up, because their entries are chosen at that moment.
        p.plotter->restrictedKeys = QSet<QString>(c.restricted.begin(), c.restricted.end());
        QMetaObject::invokeMethod(p.plotter, "popupNewRegion");
        EXPECT_EQ(textsOf(p.plotter->newRegionMenuOf()), c.regionMenu)
            << c.restricted.join(',').toStdString();
        QMetaObject::invokeMethod(p.plotter, "popupStatMarker");
        EXPECT_EQ(textsOf(p.plotter->statMarkerMenuOf()), c.markerMenu)
            << c.restricted.join(',').toStdString();
        p.plotter->newRegionMenuOf()->hide();
        p.plotter->statMarkerMenuOf()->hide();
    }
}

TEST(PlotInteraction, TheQuadMarkerIsOfferedOnlyWhileThePlotHasNoQuadrant)
{
    TInteraction p;
    QMetaObject::invokeMethod(p.plotter, "popupStatMarker");
    EXPECT_TRUE(actionOf(p.plotter->statMarkerMenuOf(), "New Quad Stat Marker")->isEnabled());
    // The quadrant uses the same two parameters as the plot, which is what makes it the plot's
    // quadrant. It is placed in the manager directly, without the plotter's help, so the menu has
    // to find it there.
    auto* quad = new TQuadRegion;
    quad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
    p.regions()->setRegion(quad, 5);
    // The menu is popped up again because its entries get their state then.
    QMetaObject::invokeMethod(p.plotter, "popupStatMarker");
    EXPECT_FALSE(actionOf(p.plotter->statMarkerMenuOf(), "New Quad Stat Marker")->isEnabled());
    p.plotter->statMarkerMenuOf()->hide();
}

TEST(PlotInteraction, AStatEntryWhoseRegionWentAwayAsksNothing)
{
    TInteraction p;
    QStringList titles;
    p.answer = [&](TDialogRunner::Request& request)
    {
        titles << request.dialog->windowTitle();
        return 0;
    };
    QMetaObject::invokeMethod(p.plotter, "popupStatMarker");
    QAction* entry = actionOf(p.plotter->statMarkerMenuOf(), "New Stat for R2");
    ASSERT_NE(entry, nullptr);
    // The region goes while the menu still holds its entry, as when it is deleted elsewhere with
    // the menu open. The menu is not popped up again in between, so `entry` remains the old
    // action.
    p.regions()->removeRegion(1);
    entry->trigger();
    EXPECT_TRUE(titles.isEmpty());

    // The counter-check: without it, the empty list above could also mean that no entry ever opens
    // a dialog.
    actionOf(p.plotter->statMarkerMenuOf(), "New Stat for R1")->trigger();
    ASSERT_EQ(titles.size(), 1) << "a live region's entry asks";
    EXPECT_TRUE(titles[0].endsWith(QLatin1String("for Rectangle Marker"))) << titles[0].toStdString();
    p.plotter->statMarkerMenuOf()->hide();
}

TEST(PlotInteraction, AGateEntryIsLookedUpAmongTheLiveGates)
{
    TInteraction p;
    QMetaObject::invokeMethod(p.plotter, "popupPlotGate");
    QMenu* menu = p.plotter->plotGateMenuOf();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(textsOf(menu), (QStringList{"<ungated>", "G1"}));
    actionOf(menu, QStringLiteral("G1"))->trigger();
    EXPECT_EQ(p.plot.gate(), p.gate);

    // The action imitates an entry whose gate was deleted. Its data has the form of the real
    // entries, a gate id as qulonglong, but the id is 1000 above that of the only gate the fixture
    // made.
    QAction gone(QStringLiteral("G9"));
    gone.setData(QVariant::fromValue<qulonglong>(p.gate->id() + 1000));
    // The action is not in the menu and triggering it would not reach the menu's listeners, so the
    // menu's own signal is emitted for it.
    emit menu->triggered(&gone);
    EXPECT_EQ(p.plot.gate(), p.gate) << "an entry of a gate no longer there sets nothing";
    actionOf(menu, QStringLiteral("<ungated>"))->trigger();
    EXPECT_EQ(p.plot.gate(), nullptr);
    menu->hide();
}

// The menu holds "<ungated>" and the named gates, the current one checked; an entry names its gate by id,
// so an entry of a gate gone, or of another manager's gate, yields none.
TEST(GateMenu, EntriesNameLiveGatesOfTheirManager)
{
    TGateManager manager;
    TGateManager other;
    manager.gate(0)->setName(QStringLiteral("A"));
    manager.gate(3)->setName(QStringLiteral("B"));
    other.gate(0)->setName(QStringLiteral("C"));
    EXPECT_EQ(TGateMenu::fill(nullptr, &manager, nullptr), nullptr);
    QMenu menu;
    QAction* checked = TGateMenu::fill(&menu, &manager, manager.gate(3));
    EXPECT_EQ(textsOf(&menu), (QStringList{"<ungated>", "A", "B"}));
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text(), QStringLiteral("B"));
    for (QAction* entry : menu.actions())
    {
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_EQ(entry->isChecked(), entry == checked) << entry->text().toStdString();
    }
    EXPECT_EQ(TGateMenu::gateOf(&manager, checked), manager.gate(3));
    // gateOf() gives null both for "<ungated>" and for an entry whose gate is gone. isUngated()
    // tells them apart, so a caller can clear the gate in the first case and do nothing in the
    // second.
    EXPECT_TRUE(TGateMenu::isUngated(menu.actions()[0]));
    EXPECT_FALSE(TGateMenu::isUngated(checked));
    EXPECT_EQ(TGateMenu::gateOf(&manager, menu.actions()[0]), nullptr);

    QMenu others;
    TGateMenu::fill(&others, &other, nullptr);
    // Both managers named their gate in slot 0. An entry that kept the slot number would wrongly
    // find gate A here.
    EXPECT_EQ(TGateMenu::gateOf(&manager, others.actions()[1]), nullptr) << "another manager's gate";

    // The menu is filled a second time, so the entries of the first filling are not used from here
    // on and are read from menu.actions() again.
    QAction* ungated = TGateMenu::fill(&menu, &manager, nullptr);
    EXPECT_EQ(menu.actions().size(), 3) << "filled anew, not appended";
    EXPECT_EQ(ungated, menu.actions()[0]);
    EXPECT_TRUE(ungated->isChecked());
    EXPECT_EQ(TGateMenu::fill(&menu, &manager, manager.gate(7)), nullptr) << "an unnamed gate is not in the menu";

    // The call above returned null because gate 7 has no name, but it still filled the menu. Index
    // 2 is therefore B again, after "<ungated>" and A.
    QAction* entryOfB = menu.actions()[2];
    // The new gate takes the same slot but has its own id, so the old entry must not lead to it.
    manager.setGate(new TGate, 3);
    EXPECT_EQ(TGateMenu::gateOf(&manager, entryOfB), nullptr) << "the gate the entry named is gone";
    EXPECT_FALSE(TGateMenu::isUngated(entryOfB));
}

namespace
{
// The test plot's X axis made 0 to 5 decades; the Y axis stays 0 to 1024.
struct TZoomPlot : TInteraction
{
    TZoomPlot()
    {
        // The base constructor has already set up the plot with the run's former range. The axes
        // must be reset after the change, or the X axis would not show the 5 decades.
        run.setDecades(0, 5.0);
        plot.resetXAxis();
        plot.resetYAxis();
    }
    QPointF data(QPoint pixel) { return plot.inverseMapping().map(QPointF(pixel)); }
    // The result is rounded to a whole pixel, so data(pixel(point)) is only close to the point.
    // Tests with a tolerance of 1e-9 take their expected values from data() of the pixel actually
    // used.
    QPoint pixel(QPointF data) { return plot.mapping().map(data).toPoint(); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&plot, Qt::LeftButton, modifiers, from);
        // The move event is built by hand so that it can carry the held left button and the
        // modifiers. No button changes state during a move, hence NoButton as the cause and
        // LeftButton among those held. sendEvent() delivers it before the release follows.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), plot.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&plot, &move);
        QTest::mouseRelease(&plot, Qt::LeftButton, modifiers, to);
    }
};
} // namespace

TEST(PlotZoom, ABandZoomsTheSameWhicheverCornerItStartsFrom)
{
    const auto zoomed = [](bool fromLowerLeft)
    {
        TZoomPlot p;
        const QPoint lowerLeft = p.at(0.2, 0.9), upperRight = p.at(0.9, 0.1);
        // Mapped before the drag, because the zoom changes the mapping and the same pixels would
        // then stand for other values.
        const QPointF a = p.data(lowerLeft), b = p.data(upperRight);
        // The rectangle has the larger Y value as its top, the way worldRect() reports it, so its
        // height is negative. That is why the edges are compared one by one.
        const QRectF band(QPointF(a.x(), b.y()), QPointF(b.x(), a.y()));
        p.plotter->setZoomMode(true);
        p.drag(fromLowerLeft ? lowerLeft : upperRight, fromLowerLeft ? upperRight : lowerLeft);
        return std::pair{p.plot.worldRect(), band};
    };
    const auto [a, bandA] = zoomed(true);
    const auto [b, bandB] = zoomed(false);
    EXPECT_EQ(a, b);
    EXPECT_NEAR(a.left(), bandA.left(), 1e-9);
    EXPECT_NEAR(a.right(), bandA.right(), 1e-9);
    EXPECT_NEAR(a.top(), bandA.top(), 1e-9);
    EXPECT_NEAR(a.bottom(), bandA.bottom(), 1e-9);
}

TEST(PlotZoom, ANarrowBandOrAClickGrowsToTheSmallestZoomFromItsLowerLeftCorner)
{
    TZoomPlot p;
    EXPECT_DOUBLE_EQ(p.plotter->minZoomSizeOf().width(), 2.0) << "5 decades / 2.5";
    // The band is one decade wide and 800 high. Only the width is below its minimum of 2, so the X
    // range becomes about 1 to 3, while the height, above its minimum of 1024 / 2.5 = 409.6, is
    // kept.
    const QPoint from = p.pixel(QPointF(1.0, 100)), to = p.pixel(QPointF(2.0, 900));
    const QPointF lowerLeft = p.data(from), upperRight = p.data(to);
    p.plotter->setZoomMode(true);
    p.drag(from, to);
    EXPECT_NEAR(p.plot.worldRect().left(), lowerLeft.x(), 1e-9);
    EXPECT_NEAR(p.plot.worldRect().right(), lowerLeft.x() + 2.0, 1e-9) << "a decade wide band zooms to two";
    EXPECT_NEAR(p.plot.worldRect().bottom(), lowerLeft.y(), 1e-9);
    EXPECT_NEAR(p.plot.worldRect().top(), upperRight.y(), 1e-9);

    // A second plot, since the first is already zoomed and has left the zoom mode.
    TZoomPlot q;
    const QPoint clicked = q.at(0.3, 0.6);
    const QPointF corner = q.data(clicked);
    q.plotter->setZoomMode(true);
    // A click is a band of no size, so both sides grow from the clicked point. At about x = 1.5
    // and y = 410 the result reaches to about 3.5 and 819, which still lies inside the full
    // ranges.
    q.click(clicked);
    EXPECT_NEAR(q.plot.worldRect().left(), corner.x(), 1e-9);
    EXPECT_NEAR(q.plot.worldRect().right(), corner.x() + 2.0, 1e-9);
    EXPECT_NEAR(q.plot.worldRect().bottom(), corner.y(), 1e-9);
    EXPECT_NEAR(q.plot.worldRect().top(), corner.y() + 1024 / 2.5, 1e-9);
}

TEST(PlotZoom, ControlZoomsOutAndWinsOverShift)
{
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                       Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
    {
        TZoomPlot p;
        // Taken before the ranges are narrowed, as it is the state that zooming out has to
        // restore.
        const QRectF full = p.plot.worldRect();
        setRanges(p.plot, 1, 3, 100, 400);
        p.plotter->setZoomMode(true);
        QTest::keyPress(&p.plot, Qt::Key_Control, held);
        EXPECT_EQ(p.plotter->zoomToolOf(), 2);
        // The drag covers only part of the plot, yet the full ranges come back: when zooming out,
        // the size of the band does not matter.
        p.drag(p.at(0.3, 0.3), p.at(0.6, 0.6), held);
        EXPECT_EQ(p.plot.worldRect(), full);
        EXPECT_FALSE(p.plotter->isZoomMode());
    }
}

TEST(PlotZoom, ShiftPansSoThatTheDataFollowsTheMouse)
{
    TZoomPlot p;
    setRanges(p.plot, 1, 3, 100, 400);
    const QPoint from = p.at(0.5, 0.5);
    // The data value under the mouse at the press. After the move it must appear 10 pixels further
    // right, which proves the direction of the pan as well as its length.
    const QPointF grabbed = p.data(from);
    p.plotter->setZoomMode(true);
    QTest::keyPress(&p.plot, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(p.plotter->zoomToolOf(), 3);
    EXPECT_EQ(p.plotter->plotCursorOf().shape(), Qt::OpenHandCursor);
    QTest::mousePress(&p.plot, Qt::LeftButton, Qt::ShiftModifier, from);
    EXPECT_EQ(p.plotter->plotCursorOf().shape(), Qt::ClosedHandCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(10, 0)), p.plot.mapToGlobal(QPointF(from)),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // The button is never released here, so the checks below see the view while the pan is still
    // going on.
    QCoreApplication::sendEvent(&p.plot, &move);
    EXPECT_NEAR(p.plot.worldRect().width(), 2.0, 1e-9) << "panning keeps the zoom";
    const QPointF moved = p.plot.mapping().map(grabbed);
    EXPECT_NEAR(moved.x(), from.x() + 10, 1e-9);
    EXPECT_NEAR(moved.y(), from.y(), 1e-9);
}

TEST(PlotZoom, OneGestureEndsTheModeAndTheBandStopsAtThePlotAreaEdge)
{
    TZoomPlot p;
    QSignalSpy state(p.plotter, &TAbstractPlotter::signalZoomStateChanged);
    QMetaObject::invokeMethod(p.plotter, "slotZoom");
    EXPECT_TRUE(p.plotter->isZoomMode());
    EXPECT_EQ(p.plotter->zoomToolOf(), 1);
    const QPoint from = p.at(0.5, 0.5), lastInside = p.at(0.9, 0.1);
    QTest::mousePress(&p.plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&p.plot, lastInside);
    // The pointer leaves the plot area at the widget's upper right corner. The band keeps the last
    // point that was inside, and the release out here must not extend it.
    QTest::mouseMove(&p.plot, QPoint(p.plot.width() - 1, 0));
    // Read before the release, which zooms and so changes the mapping.
    const QPointF lowerLeft = p.data(from), upperRight = p.data(lastInside);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, {}, QPoint(p.plot.width() - 1, 0));
    EXPECT_NEAR(p.plot.worldRect().right(), upperRight.x(), 1e-9);
    EXPECT_NEAR(p.plot.worldRect().top(), upperRight.y(), 1e-9);
    EXPECT_NEAR(p.plot.worldRect().left(), lowerLeft.x(), 1e-9);
    EXPECT_FALSE(p.plotter->isZoomMode());
    // Starting and ending the mode each send the signal. The count is a lower bound, so repeated
    // signals are allowed as long as the last one says that the mode is off.
    ASSERT_GE(state.size(), 2);
    EXPECT_FALSE(state.last().at(0).toBool());

    const QRectF zoomed = p.plot.worldRect();
    p.drag(p.at(0.2, 0.8), p.at(0.4, 0.6));
    EXPECT_EQ(p.plot.worldRect(), zoomed) << "a second drag does not zoom";
}

TEST(PlotZoom, APlotShowingNothingStaysOutOfZoomMode)
{
    TPlotBase plot;
    QSignalSpy state(plot.plotter(), &TAbstractPlotter::signalZoomStateChanged);
    // The action is triggered as by a click on the button. The mode is refused, and the single
    // signal with false tells listeners so, which keeps their display in step with the plotter.
    plot.plotter()->toolButton(QStringLiteral("btnZoomIn"))->defaultAction()->trigger();
    EXPECT_FALSE(plot.plotter()->isZoomMode());
    ASSERT_EQ(state.size(), 1);
    EXPECT_FALSE(state[0].at(0).toBool());
}

TEST(PlotLabels, QuadrantStatFillsTheCheckedCornersAfterAskingToOverwrite)
{
    TInteraction p;
    TLabelWorkspace workspace;
    p.plotter->workspace = &workspace;
    TStatTemplate* stats = p.method.statTemplate();
    stats->addStat(QStringLiteral("CD4.UL"), nullptr, nullptr, QString(), TStatTemplate::kPercent, {}, false,
                   QString(), -1);
    stats->addStat(QStringLiteral("CD4.LR"), nullptr, nullptr, QString(), TStatTemplate::kPercent, {}, false,
                   QString(), -1);
    // The label is the stat's name in double brackets followed by the text of its units column, so
    // "CD4.UL" with "%" becomes "[[CD4.UL]]%".
    for (const char* name : {"CD4.UL", "CD4.LR"})
        stats->item(stats->findStat(QLatin1String(name)), TStatTemplate::kUnitsColumn)
            ->setText(QStringLiteral("%"));

    // The keys pick corners: 1 fills the upper left, 2 the upper right and 8 the lower right. The
    // flag says whether the corner is checked, so 2 stays empty although it is listed.
    p.plotter->setCornerLabelsFromQuadStat(QStringLiteral("CD4"), {{1, true}, {2, false}, {8, true}});
    EXPECT_TRUE(p.requests.isEmpty()) << "nothing to overwrite";
    EXPECT_EQ(workspace.labels(), (QStringList{"[[CD4.UL]]%", "", "", "[[CD4.LR]]%"}));
    EXPECT_EQ(p.plot.topLeftLabel(), QStringLiteral("[[CD4.UL]]%"));
    EXPECT_EQ(p.plot.bottomRightLabel(), QStringLiteral("[[CD4.LR]]%"));

    p.plotter->setCornerLabelsFromQuadStat(QStringLiteral("CD8"), {{2, true}});
    ASSERT_EQ(p.requests.size(), 1);
    EXPECT_EQ(p.requests[0].title, QStringLiteral("Set Plot Corner Labels"));
    EXPECT_EQ(workspace.labels(), (QStringList{"[[CD4.UL]]%", "", "", "[[CD4.LR]]%"})) << "No keeps them";
    p.answer = [](TDialogRunner::Request&) { return 1; };
    // Once confirmed, all four labels are replaced, so the two CD4 labels vanish although only the
    // upper right corner was given. No stat named "CD8.UR" exists, hence the label has no unit
    // after the brackets.
    p.plotter->setCornerLabelsFromQuadStat(QStringLiteral("CD8"), {{2, true}});
    EXPECT_EQ(workspace.labels(), (QStringList{"", "[[CD8.UR]]", "", ""}));
}

TEST(PlotLabels, TheEditorOffersTheStatsAfterDilutionAndVolumeAndSetsTheLabels)
{
    TInteraction p;
    TLabelWorkspace workspace;
    p.plotter->workspace = &workspace;
    workspace.setPlotCornerLabels(&p.plot, "a", "b", "c", "d");
    QStringList offered;
    p.answer = [&](TDialogRunner::Request& request)
    {
        auto* editor = qobject_cast<TPlotQuadLabelEditor*>(request.dialog);
        if (!editor)
            return 0;
        offered = editor->mQuadText_TL->statWords();
        // The editor must start with the labels in force. Changing just one field then shows that
        // the other three are written back as they were.
        EXPECT_EQ(editor->mQuadText_BR->toPlainText(), QStringLiteral("d"));
        editor->mQuadText_TR->setPlainText(QStringLiteral("[[CD4.UR]]"));
        return 1;
    };
    QMetaObject::invokeMethod(p.plotter, "slotEditPlotCornerLabels", Q_ARG(bool, false));
    EXPECT_EQ(workspace.labels(), (QStringList{"a", "[[CD4.UR]]", "c", "d"}));

    // Without a run there are no stats to offer, so a notice takes the editor's place. The answer
    // function finds no editor in that request and declines it.
    p.plot.slotSetBaseGroupItem(nullptr);
    p.requests.clear();
    QMetaObject::invokeMethod(p.plotter, "slotEditPlotCornerLabels", Q_ARG(bool, false));
    ASSERT_EQ(p.requests.size(), 1);
    EXPECT_EQ(p.requests[0].title, QStringLiteral("Edit Labels"));
    EXPECT_EQ(p.requests[0].text, QStringLiteral("No run is selected for the plot."));
}

TEST(PlotLabels, OutsideAReportWorkspaceTheLabelsAreEmptyAndStayUnset)
{
    TInteraction p;
    p.plotter->setCornerLabels("a", "b", "c", "d");
    // Filled beforehand, so the check fails if cornerLabels() leaves its arguments untouched
    // instead of emptying them.
    QString labels[4] = {"x", "x", "x", "x"};
    p.plotter->cornerLabels(labels[0], labels[1], labels[2], labels[3]);
    for (const QString& label : labels)
        EXPECT_TRUE(label.isEmpty());
    EXPECT_FALSE(p.plotter->hasCornerLabels());
    EXPECT_TRUE(p.plot.topLeftLabel().isEmpty());
    QMetaObject::invokeMethod(p.plotter, "slotEditPlotCornerLabels", Q_ARG(bool, false));
    EXPECT_TRUE(p.requests.isEmpty());
}

TEST(PlotCommands, PlotTypeMenuOfADetachedPlotHasNoSettingsEntry)
{
    TInteraction p;
    TFloatingPanel panel;
    auto* container = new TAspectRatioWidget;
    panel.panelLayout()->addWidget(container);
    p.plot.setDetachContainer(container);
    QMetaObject::invokeMethod(p.plotter, "popupPlotType");
    EXPECT_EQ(textsOf(p.plotter->plotTypeMenuOf()).last(), QStringLiteral("Plot Settings..."));
    p.plotter->plotTypeMenuOf()->hide();

    // The menu is hidden but keeps its entries, so the action can still be triggered.
    actionOf(p.plotter->plotTypeMenuOf(), QStringLiteral("Plot Settings..."))->trigger();
    ASSERT_TRUE(p.plot.isDetached()) << "plot settings detach the plot with its settings box";
    QMetaObject::invokeMethod(p.plotter, "popupPlotType");
    EXPECT_FALSE(textsOf(p.plotter->plotTypeMenuOf()).contains(QStringLiteral("Plot Settings...")));
    p.plotter->plotTypeMenuOf()->hide();
    // The panel and its container are locals declared after the fixture and are destroyed before
    // the plot. The plot is put back and forgets the container while both still exist.
    p.plot.setDetached(false, false);
    p.plot.setDetachContainer(nullptr);
}

TEST(PlotLabels, AQuadMarkerWithOneStatShownOnThePlotLabelsTheCheckedCorners)
{
    TInteraction p;
    TLabelWorkspace workspace;
    p.plotter->workspace = &workspace;
    QString statName;
    QString markerName;
    p.answer = [&](TDialogRunner::Request& request)
    {
        auto* dialog = qobject_cast<TNewStatDialog*>(request.dialog);
        if (!dialog)
            return 0;
        markerName = dialog->markerName();
        // With the upper right and lower left boxes cleared, only the upper left and lower right
        // corners may get a label.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        {
            const QString name = box->objectName();
            if (name == QLatin1String("mQuadRegionCB_UR") || name == QLatin1String("mQuadRegionCB_LL"))
                box->setChecked(false);
        }
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        {
            if (box->objectName().startsWith(QLatin1String("mStatName")))
            {
                box->setChecked(true);
                // Just one stat is checked, because a corner label has room for one stat and the
                // test expects the labels to be filled from it.
                break;
            }
        }
        statName = dialog->statName(0);
        EXPECT_TRUE(dialog->showOnPlot()) << "a plot without labels starts with the box checked";
        return 1;
    };
    p.invoke("slotNewQuadStatMarker");
    EXPECT_EQ(markerName, QStringLiteral("R3")) << "the suggested name";
    auto* quad = qobject_cast<TQuadRegion*>(p.region(QStringLiteral("R3")));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(p.regions()->regionAt(2), quad);
    ASSERT_FALSE(statName.isEmpty());
    const TStatTemplate* stats = p.method.statTemplate();
    // The marker makes one stat for each quadrant, named after the chosen stat with the corner as
    // suffix. It must belong to the new region, or the label would show numbers of something else.
    EXPECT_EQ(stats->regionAt(stats->findStat(statName + QStringLiteral(".UL"))), quad);
    const QStringList labels = workspace.labels();
    // Only the beginning is compared, since the stat's unit may follow the brackets.
    EXPECT_TRUE(labels[0].startsWith(QStringLiteral("[[%1.UL]]").arg(statName))) << labels[0].toStdString();
    EXPECT_TRUE(labels[1].isEmpty());
    EXPECT_TRUE(labels[2].isEmpty());
    EXPECT_TRUE(labels[3].startsWith(QStringLiteral("[[%1.LR]]").arg(statName))) << labels[3].toStdString();
    EXPECT_EQ(p.plotter->currentAdapterOf()->region(), quad) << "the new marker's editor is selected";
}

TEST(PlotInteraction, ACancelledMarkerQuestionMakesNoRegionAndKeepsThePolygonDrawn)
{
    TInteraction p;
    p.invoke("slotNewPolyStatMarker");
    for (QPoint point : {p.at(0.2, 0.2), p.at(0.8, 0.2), p.at(0.5, 0.8)})
        p.click(point);
    // The fixture's default answer declines the dialog. The region may therefore be made only
    // after the question is accepted, or slot 2 would already be taken.
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.requests.size(), 1);
    EXPECT_TRUE(p.plotter->isDrawingPolygon());
    EXPECT_EQ(p.regions()->freeIndex(), 2) << "no region was made";
    EXPECT_EQ(p.method.statTemplate()->statNames().size(), 0);
}

TEST(PlotZoom, ThePlotAreaShowsThePlotterCursorAndTheRestThePlotsOwn)
{
    TZoomPlot p;
    QCursor::setPos(p.plot.mapToGlobal(p.at(0.5, 0.5)));
    // Some platforms ignore setPos(). The test is then skipped, because the cursor depends on
    // where the pointer really is.
    if (!p.plot.rect().contains(p.plot.mapFromGlobal(QCursor::pos())))
        GTEST_SKIP() << "the platform does not move the pointer";
    p.plotter->setPlotCursor(QCursor(Qt::CrossCursor));
    EXPECT_TRUE(p.plot.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(p.plot.cursor().shape(), Qt::CrossCursor);
    QCursor::setPos(p.plot.mapToGlobal(QPoint(1, 1)));
    if (p.plot.plotRect().contains(p.plot.mapFromGlobal(QCursor::pos())))
        GTEST_SKIP() << "the platform does not move the pointer";
    // Called directly because the event loop does not run here, so no mouse event would bring the
    // change. The attribute checked above marks a cursor set on the widget itself; once it is
    // unset, the widget shows the default arrow.
    p.plotter->updatePlotCursor();
    EXPECT_EQ(p.plot.cursor().shape(), Qt::ArrowCursor) << "outside the plot area the cursor is unset";

    p.plotter->setZoomMode(true);
    EXPECT_EQ(p.plotter->zoomToolOf(), 1);
    QTest::keyPress(&p.plot, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(p.plotter->zoomToolOf(), 3);
    QTest::keyRelease(&p.plot, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(p.plotter->zoomToolOf(), 1) << "releasing the key takes the zoom-in tool again";
}

TEST(PlotInteraction, NewRegionsStartInTheMiddleOfThePlotsParameters)
{
    TInteraction p;
    QStringList names{"E1", "O1", "Q1"};
    // Each dialog takes the next name, so the order of the names must match the order in which the
    // three regions are made. One question more than expected would find the list empty.
    p.answer = [&](TDialogRunner::Request& request)
    {
        request.answer = names.takeFirst();
        return 1;
    };
    p.regionMenuEntry(QStringLiteral("New Elliptic Region"))->trigger();
    p.regionMenuEntry(QStringLiteral("New Octagonal Region"))->trigger();
    p.invoke("slotNewQuadRegion");

    auto* ellipse = qobject_cast<TEllipticRegion*>(p.region(QStringLiteral("E1")));
    ASSERT_NE(ellipse, nullptr);
    // The centre is kept in values of the parameters, 512 being half of 1024. The quadrant further
    // down keeps its centre as a fraction of the ranges, so the same middle reads 0.5 there.
    EXPECT_EQ(QPointF(ellipse->ellipse().x0, ellipse->ellipse().y0), QPointF(512, 512));
    EXPECT_DOUBLE_EQ(ellipse->ellipse().a, 0.25);
    EXPECT_DOUBLE_EQ(ellipse->ellipse().b, 0.125);
    EXPECT_DOUBLE_EQ(ellipse->ellipse().rotation, 45);
    auto* octagon = qobject_cast<TPolyRegion*>(p.region(QStringLiteral("O1")));
    ASSERT_NE(octagon, nullptr);
    EXPECT_EQ(octagon->polygon().size(), 8);
    EXPECT_EQ(QPointF(octagon->poly().x0, octagon->poly().y0), QPointF(512, 512));
    auto* quad = qobject_cast<TQuadRegion*>(p.region(QStringLiteral("Q1")));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->center(), QPointF(0.5, 0.5));
    EXPECT_EQ(p.plotter->currentAdapterOf()->region(), quad) << "the newest region's editor is selected";
    EXPECT_TRUE(p.plotter->currentAdapterOf()->isSelected());
}

TEST(PlotInteraction, AnExpressionStatIsAddedWithoutRegionOrGate)
{
    TInteraction p;
    p.answer = [](TDialogRunner::Request& request)
    {
        auto* dialog = qobject_cast<TNewExpressionDialog*>(request.dialog);
        if (!dialog)
            return 0;
        EXPECT_EQ(dialog->name(), QStringLiteral("Stat"));
        dialog->setName(QStringLiteral("Ratio"));
        dialog->setExpressionText(QStringLiteral("1 + 2"));
        return 1;
    };
    p.invoke("slotNewCustomStat");
    const TStatTemplate* stats = p.method.statTemplate();
    const int row = stats->findStat(QStringLiteral("Ratio"));
    // Neither row 0 nor a negative row passes, so a stat that was not added stops the test before
    // the row is used below.
    ASSERT_GT(row, 0);
    EXPECT_TRUE(stats->isExpressionRow(row));
    EXPECT_EQ(stats->regionAt(row), nullptr);
    EXPECT_EQ(stats->gateAt(row), nullptr);
}
