// Region editors over generated events: each kind, the rectangle global (red) and local (black), selected or not,
// the acquisition threshold line, and the picture that follows a dragged region.
#include "TScreenRegistry.h"

#include "acq/TAcqManager.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TPlotBase.h"
#include "plots/TAbstractRegionAdapter.h"
#include "acq/TAcqThresholdRegion.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TEllipticRegion.h"
#include "regions/THistRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "plots/TRectRegionAdapter.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegionManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

#include <random>
#include <vector>

namespace
{
// FSC and GRN-B, linear, two clouds of events.
class TScreenRun : public TRunItem
{
public:
    // Fills the run as one block of floats, FSC then GRN-B for each event, and describes that
    // layout in the parameters. dots() reads the same layout back, so a parameter added here also
    // changes the stride there.
    TScreenRun()
    {
        for (const char* name : {"FSC-HLin", "GRN-B-HLin"})
        {
            TParamInfo info;
            info.name = QString::fromLatin1(name);
            info.bytes = 4;
            info.bits = 32;
            info.range = 1024.0;
            // The size is read before the append, so it is the index of the parameter being built:
            // FSC-HLin gets index 0 and byte offset 0, GRN-B-HLin index 1 and offset 4.
            info.sourceIndex = int16_t(mParameters.size());
            info.byteOffset = int16_t(4 * mParameters.size());
            mParameters.append(info);
        }
        mEventSize = 8;
        // The fixed seed gives the same events on each run with a given standard library, so
        // pictures of these screens can be compared.
        std::mt19937 random(3);
        std::normal_distribution<float> low(300.0f, 60.0f), high(650.0f, 50.0f), y1(60.0f, 15.0f), y2(130.0f, 20.0f);
        std::vector<float> data;
        for (int e = 0; e < 3000; ++e)
        {
            // One event in three goes to the second cloud: 1000 events around (650, 130) and 2000
            // around (300, 60).
            const bool second = e % 3 == 0;
            data.push_back(second ? high(random) : low(random));
            data.push_back(second ? y2(random) : y1(random));
        }
        // This QByteArray constructor copies the 24000 bytes (3000 events of two 4-byte floats),
        // so the local vector may go out of scope.
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mEventCount = 3000;
        mThresholdParameterName = QStringLiteral("FSC");
        mThresholdParameterIndex = 0;
    }
    QVector<QPointF> dots() const
    {
        QVector<QPointF> points;
        const float* v = reinterpret_cast<const float*>(mEvents.constData());
        for (int e = 0; e < mEventCount; ++e)
            points.append(QPointF(v[2 * e], v[2 * e + 1]));
        return points;
    }
};

// Draws given points in place of a run's events, so that a histogram's bars can stand under its intervals.
class TPointsPlotter : public TAbstractPlotter
{
public:
    explicit TPointsPlotter(QObject* parent)
        : TAbstractPlotter(parent)
    {
    }
    QString plotTypeName() const override { return QStringLiteral("dotPlot"); }
    void install(TPlotBase* plotWidget) override
    {
        plot = plotWidget;
        plot->setAspectRatio(0.0);
    }
    void drawData(QPainter* painter, void*) override
    {
        // The points are in axis units and the plot's mapping turns them into painter positions.
        // With a partly transparent pen, overlapping points look denser.
        const QTransform& map = plot->mapping();
        painter->setPen(QColor(30, 90, 200, 140));
        for (const QPointF& dot : std::as_const(dots))
            painter->drawPoint(map.map(dot));
    }

    QVector<QPointF> dots;
};

// A plot that owns the run, the method and the analysed group it shows.
class TRegionsScreen : public QWidget
{
public:
    TRegionsScreen()
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        plot = new TPlotBase(this);
        plot->setPlotName(QStringLiteral("1"));
        layout->addWidget(plot);
        points = new TPointsPlotter(plot);
        plot->setPlotter(points, false);
        points->dots = run.dots();
        plot->setXParameter(QStringLiteral("FSC-HLin"));
        plot->setYParameter(QStringLiteral("GRN-B-HLin"));
        resize(420, 320);
        plot->resize(420, 320);
        // Qt holds back the resize event of a widget that is not yet shown. Sending it here lets
        // the plot take up its size before regions and pictures are made on it.
        QResizeEvent event(QSize(420, 320), QSize());
        QCoreApplication::sendEvent(plot, &event);
        setRanges(200);
        group.setAnalysisMethod(&method);
    }
    // The plot goes first, while the run, method and group it shows still exist; left to the
    // QWidget destructor it would go after these members.
    ~TRegionsScreen() override
    {
        delete plot;
        group.setGroup(nullptr);
    }

    // The top-left corner has the larger y, so values grow upwards: yMax = 200 gives a top of 200,
    // a bottom of 0 and a height of -200.
    void setRanges(double yMax) { plot->setWorldRect(QRectF(QPointF(0, yMax), QPointF(1000, 0))); }

    // The plot shows the analysed run from its first region on; the editors are this screen's own.
    void showItem()
    {
        if (plot->baseGroupItem() == item)
            return;
        // The ranges are saved and put back around the change of item, so that the new item cannot
        // alter them.
        const QRectF world = plot->worldRect();
        plot->slotSetBaseGroupItem(item);
        plot->setWorldRect(world);
        // The adapters the plot holds after the switch are copied out, taken off its list and then
        // deleted, in that order, so the list never holds deleted ones. addRect and place append
        // their own instead.
        const QList<TAbstractRegionAdapter*> made = plot->regionAdapters();
        plot->regionAdapters().clear();
        qDeleteAll(made);
    }

    TAbstractRegionAdapter* adapterFor(const TRegion* region) const
    {
        for (TAbstractRegionAdapter* adapter : plot->regionAdapters())
            if (adapter->region() == region)
                return adapter;
        return nullptr;
    }

    TRectRegion* addRect(const QString& name, const QPointF& origin, bool selected, bool local)
    {
        auto* rect = new TRectRegion;
        rect->setName(name);
        rect->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
        rect->setXRange(0, 1000);
        rect->setYRange(0, 200);
        rect->setCenter(origin);
        // The region goes into the method first. For the first region the run then joins a group
        // whose method already has it; later ones need appendFor, because the run is in the group
        // by then.
        method.regionManager()->setRegion(rect, method.regionManager()->freeIndex());
        if (!item)
            item = group.addRun(&run);
        else
            item->subRegionManager()->appendFor(rect);
        showItem();
        if (local)
        {
            // The sub-region moves and the region stays: for an origin of (650, 80) the sub-region
            // is centred on (690, 90) and turned by 15. This comes before the adapter is created.
            // The cast relies on a TRectRegion having a TRectSubRegion.
            auto* sub = static_cast<TRectSubRegion*>(item->subRegionManager()->findSubRegion(rect));
            sub->setGlobal(false);
            sub->setCenter(origin + QPointF(40, 10));
            sub->setRotation(15);
        }
        auto* adapter = rect->createAdapter(plot);
        plot->regionAdapters().append(adapter);
        adapter->setSelected(selected);
        return rect;
    }

    // A region added after the run joined the group gets its sub-region here.
    void place(TRegion* region, bool selected)
    {
        method.regionManager()->setRegion(region, method.regionManager()->freeIndex());
        if (!item)
            item = group.addRun(&run);
        else
            item->subRegionManager()->appendFor(region);
        showItem();
        auto* adapter = region->createAdapter(plot);
        plot->regionAdapters().append(adapter);
        adapter->setSelected(selected);
    }

    // Members are destroyed in reverse order, so the group goes before the method and the run it
    // refers to.
    TScreenRun run;
    TAnalysisMethod method;
    TAnalysedGroup group;
    // Null until the run joins the group; addRect and place test it to tell the first region from
    // later ones.
    TAnalysedGroupItem* item = nullptr;
    TAcqManager manager;
    TPlotBase* plot = nullptr;
    TPointsPlotter* points = nullptr;
};

class TThresholdScreenManager : public TAcqManager
{
public:
    // Lies between the two clouds, which centre on 300 and 650 along FSC.
    int threshold() const override { return 450; }
};

QWidget* makeRectangles()
{
    auto* screen = new TRegionsScreen;
    screen->addRect(QStringLiteral("R1 global"), QPointF(300, 20), true, false);
    screen->addRect(QStringLiteral("R2 local"), QPointF(650, 80), false, true);
    return screen;
}

QWidget* makeRectanglesUnselected()
{
    auto* screen = new TRegionsScreen;
    screen->addRect(QStringLiteral("R1"), QPointF(300, 20), false, false);
    screen->addRect(QStringLiteral("R2"), QPointF(650, 80), true, true);
    return screen;
}

QWidget* makeThreshold()
{
    auto* screen = new TRegionsScreen;
    auto* manager = new TThresholdScreenManager;
    manager->setParent(screen);
    // No region is added to the method here, so the run has to join the group and be shown by hand
    // before the threshold region gets its adapter.
    screen->item = screen->group.addRun(&screen->run);
    screen->showItem();
    auto* region = new TAcqThresholdRegion(&screen->run, manager);
    screen->plot->regionAdapters().append(region->createAdapter(screen->plot));
    return screen;
}

QWidget* makeDragPicture()
{
    auto* screen = new TRegionsScreen;
    TRectRegion* rect = screen->addRect(QStringLiteral("R1"), QPointF(300, 20), true, false);
    QPixmap picture;
    // The picture comes from a real adapter, so a whole screen is built for it and deleted before
    // returning; the pixmap is a value and outlives it.
    screen->adapterFor(rect)->dragPixmap(picture);
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    auto* label = new QLabel;
    // scaled() ignores the aspect ratio by default, so the result is exactly 90 by 120, which is
    // three times a picture of 30 by 40.
    label->setPixmap(picture.scaled(90, 120));
    layout->addWidget(new QLabel(QStringLiteral("Dragged rectangle (3x):")));
    layout->addWidget(label);
    box->resize(260, 150);
    delete screen;
    return box;
}

QWidget* makePolygons()
{
    auto* screen = new TRegionsScreen;
    auto* octagon = new TPolyRegion;
    octagon->setName(QStringLiteral("P1 selected"));
    octagon->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    octagon->setXRange(0, 1000);
    octagon->setYRange(0, 200);
    octagon->setCenter(QPointF(300, 60));
    screen->place(octagon, true);
    auto* bowTie = new TPolyRegion;
    bowTie->setName(QStringLiteral("P2"));
    bowTie->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    bowTie->setXRange(0, 1000);
    bowTie->setYRange(0, 200);
    TPolyGeometry geometry = bowTie->poly();
    // The order of the corners makes the bow tie: the first and third edges are the diagonals and
    // cross at (0, 0). x0 and y0 match the middle of the second cloud.
    geometry.points = QPolygonF({{-0.15, -0.2}, {0.15, 0.2}, {0.15, -0.2}, {-0.15, 0.2}});
    geometry.x0 = 650;
    geometry.y0 = 130;
    bowTie->setGeometry(geometry);
    screen->place(bowTie, false);
    return screen;
}

QWidget* makeHistograms()
{
    auto* screen = new TRegionsScreen;
    screen->plot->setYParameter(QString());
    screen->plot->setYAxisLabel(QStringLiteral("Count"));
    TPlotAxis countAxis = screen->plot->yAxis();
    countAxis.setMode(TPlotAxis::LinearMode);
    screen->plot->setYAxis(countAxis);
    screen->setRanges(400);
    QVector<QPointF> bars;
    const QVector<QPointF> dots = screen->run.dots();
    std::vector<int> counts(100, 0);
    // Bins are 10 wide, so 304.7 counts in bin 30. Events outside 0 to 1000 are skipped, as they
    // could index outside the 100 bins.
    for (const QPointF& dot : dots)
        if (dot.x() >= 0 && dot.x() < 1000)
            ++counts[size_t(dot.x() / 10)];
    // Each bar is a column of points two units apart, three units high per event: a count of 10
    // gives 15 points from 0 to 28. The tallest bin holds about 133 events, so it reaches about
    // 400, the range set above.
    for (int b = 0; b < 100; ++b)
        for (int c = 0; c < counts[size_t(b)] * 3; c += 2)
            bars.append(QPointF(b * 10 + 5, c));
    screen->points->dots = bars;
    auto* low = new THistRegion;
    low->setName(QStringLiteral("H1 selected"));
    low->setParameters(QStringLiteral("FSC-HLin"), QString());
    low->setLeftRight(150, 450);
    low->setHeight(screen->method.regionManager()->nextHistogramLabelHeight());
    screen->place(low, true);
    auto* high = new THistRegion;
    high->setName(QStringLiteral("H2"));
    high->setParameters(QStringLiteral("FSC-HLin"), QString());
    high->setLeftRight(520, 800);
    high->setHeight(screen->method.regionManager()->nextHistogramLabelHeight());
    screen->place(high, false);
    return screen;
}

QWidget* makeEllipses()
{
    auto* screen = new TRegionsScreen;
    auto* placed = new TEllipticRegion;
    placed->setName(QStringLiteral("E1 selected"));
    placed->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    placed->setXRange(0, 1000);
    placed->setYRange(0, 200);
    placed->setA(0.12);
    placed->setB(0.2);
    placed->setCenter(QPointF(300, 60));
    placed->setRotation(10);
    screen->place(placed, true);
    auto* fresh = new TEllipticRegion;
    fresh->setName(QStringLiteral("E2 local"));
    fresh->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    fresh->setXRange(0, 1000);
    fresh->setYRange(0, 200);
    fresh->placeNew();
    screen->place(fresh, false);
    // The sub-region is looked up after place(), which has made it by then. Its own centre and A
    // are set once it is no longer global.
    auto* sub = static_cast<TEllipticSubRegion*>(screen->item->subRegionManager()->findSubRegion(fresh));
    sub->setGlobal(false);
    sub->setCenter(QPointF(650, 130));
    sub->setA(0.15);
    return screen;
}

QWidget* makeQuadrants()
{
    auto* screen = new TRegionsScreen;
    auto* quad = new TQuadRegion;
    quad->setName(QStringLiteral("Q1 selected"));
    quad->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    quad->setXRange(0, 1000);
    quad->setYRange(0, 200);
    // placeNew comes before the centre and angles, so that it cannot overwrite them. The centre
    // here takes small numbers, unlike the axis values given to the rectangles and ellipses. The
    // two angles are 85 apart, not 90.
    quad->placeNew();
    quad->setCenter(QPointF(0.48, 0.45));
    quad->setXAngle(15);
    quad->setYAngle(100);
    screen->place(quad, true);
    return screen;
}

TScreenRegistry::Add ellipses("regions", "ellipses-selected-global-local", makeEllipses);
TScreenRegistry::Add quadrants("regions", "quadrant-selected-turned", makeQuadrants);
TScreenRegistry::Add polygons("regions", "polygons-octagon-selected-bow-tie", makePolygons);
TScreenRegistry::Add histograms("regions", "histogram-intervals", makeHistograms);
TScreenRegistry::Add rectangles("regions", "rectangles-global-selected-local", makeRectangles);
TScreenRegistry::Add rectanglesOther("regions", "rectangles-global-local-selected", makeRectanglesUnselected);
TScreenRegistry::Add threshold("regions", "acquisition-threshold-line", makeThreshold);
TScreenRegistry::Add drag("regions", "rectangle-drag-picture", makeDragPicture);
} // namespace
