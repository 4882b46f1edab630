// Work on a dot plot of two generated clouds: the zoom band being dragged, a polygon being clicked onto the
// plot with the pointer over its first vertex, and the new-region and stat-marker menus beside the plot.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TDotPlotter.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionListItem.h"
#include "regions/TRegionManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

#include <random>
#include <vector>

namespace
{
// FSC and SSC, linear: a large dim cloud and a smaller one up and to the right.
class TInteractionRun : public TScreenRun
{
public:
    // Every third event belongs to the second cloud, giving 1334 of 4000 events there and 2666 in
    // the first. Each event is stored as an FSC and SSC pair, matching the parameter list.
    TInteractionRun() : TScreenRun({{"FSC-HLin", ""}, {"SSC-HLin", ""}})
    {
        std::mt19937 random(5);
        std::normal_distribution<float> x1(320.0f, 60.0f), y1(280.0f, 55.0f), x2(680.0f, 50.0f),
            y2(640.0f, 60.0f);
        std::vector<float> data;
        for (int e = 0; e < 4000; ++e)
        {
            const bool second = e % 3 == 0;
            data.push_back(second ? x2(random) : x1(random));
            data.push_back(second ? y2(random) : y1(random));
        }
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = 4000;
        mThresholdParameterName = QStringLiteral("FSC");
        mThresholdParameterIndex = 0;
    }
};

// The dot plotter as a user holding every right has it.
class TUnrestrictedPlotter : public TDotPlotter
{
public:
    using TDotPlotter::TDotPlotter;
    bool isRestricted(const char*) const override { return false; }
};

// A dot plot of the analysed run, with the regions R1 and R2 around the two clouds, and room on its right
// for a menu.
class TInteractionScreen : public QWidget
{
public:
    // Leaves a plot that is already laid out, though still hidden, so that the functions below can
    // send it mouse input at once.
    TInteractionScreen()
    {
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        const QPointF centres[2] = {{320, 160}, {680, 500}};
        for (int i = 0; i < 2; ++i)
        {
            auto* rect = new TRectRegion;
            rect->setName(QStringLiteral("R%1").arg(i + 1));
            rect->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
            rect->setXRange(0, 1024);
            rect->setYRange(0, 1024);
            rect->setCenter(centres[i]);
            // Each region is entered twice, in the manager under its index and in the list item. A
            // region added here needs both steps.
            method.regionManager()->setRegion(rect, i);
            method.regionListItem()->addRegion(rect);
        }
        // The method already holds its regions when the group receives it, and the run comes last.
        // The plot then shows the item that addRun returns, not the run itself.
        group.setAnalysisMethod(&method);
        item = group.addRun(&run);
        plot = new TPlotBase(this, nullptr, true);
        plot->setPlotName(QStringLiteral("1"));
        plot->setPlotter(new TUnrestrictedPlotter(plot), false);
        layout->addWidget(plot);
        plot->setXParameter(QStringLiteral("FSC-HLin"));
        plot->setYParameter(QStringLiteral("SSC-HLin"));
        plot->slotSetBaseGroupItem(item);
        const QSize size(380, 380);
        // The fixed size keeps the layout from stretching the plot when showMenu widens the
        // screen.
        plot->setFixedSize(size);
        QResizeEvent event(size, QSize());
        // A hidden widget gets no resize event until it is shown, and at() reads the plot
        // rectangle before that.
        QCoreApplication::sendEvent(plot, &event);
        resize(size);
    }
    ~TInteractionScreen() override
    {
        // The plot and the group let go of the run and the method before these members are
        // destroyed.
        delete plot;
        group.setGroup(nullptr);
    }

    TAbstractPlotter* plotter() const { return plot->plotter(); }
    // Turns fractions of the plot area into widget pixels, with fy counted from the top down. For
    // an area at 50, 30 of 300 by 300 pixels, at(0.45, 0.7) gives 185, 240. Using fractions keeps
    // the gestures in place if the axis margins change.
    QPoint at(double fx, double fy) const
    {
        const QRectF area = plot->plotRect();
        return QPointF(area.left() + fx * area.width(), area.top() + fy * area.height()).toPoint();
    }
    void mouse(QEvent::Type type, QPoint point, Qt::MouseButtons held)
    {
        // Follows Qt's rules for mouse events: a move names no button of its own, and held gives
        // the buttons down after the event. A release of the left button therefore passes NoButton
        // as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(point), plot->mapToGlobal(QPointF(point)), button, held,
                          Qt::NoModifier);
        // sendEvent delivers synchronously, so the plot has handled the event when this returns
        // and the next step can build on it.
        QCoreApplication::sendEvent(plot, &event);
    }
    void click(QPoint point)
    {
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, point, Qt::NoButton);
    }

    // The menu's entries as the plotter filled them, in a menu standing beside the plot.
    void showMenu(QMenu* filled)
    {
        auto* menu = new QMenu(this);
        // A QMenu is a popup window by default. The Widget flag makes it an ordinary child that
        // the layout can place. Changing the flags hides a widget, so show() has to come
        // afterwards.
        menu->setWindowFlags(Qt::Widget);
        // This shares the QAction objects and does not take ownership, so they must outlive this
        // menu. Entries added to the source menu later do not appear here.
        menu->addActions(filled->actions());
        layout->addWidget(menu, 0, Qt::AlignTop);
        menu->show();
        // The 8 repeats the layout spacing set in the constructor: a menu 150 wide makes the
        // screen 380 + 8 + 150 = 538 wide.
        resize(plot->width() + 8 + menu->sizeHint().width(), plot->height());
    }

    TInteractionRun run;
    TAnalysisMethod method;
    TAnalysedGroup group;
    TAnalysedGroupItem* item = nullptr;
    TPlotBase* plot = nullptr;
    QHBoxLayout* layout = nullptr;
};

// The drag runs from lower left to upper right and sends no release, which would end it before the
// picture is taken.
QWidget* makeRubberBand()
{
    auto* screen = new TInteractionScreen;
    screen->plotter()->setZoomMode(true);
    screen->mouse(QEvent::MouseButtonPress, screen->at(0.45, 0.7), Qt::LeftButton);
    screen->mouse(QEvent::MouseMove, screen->at(0.85, 0.15), Qt::LeftButton);
    return screen;
}

QWidget* makePolygonBeingDrawn()
{
    auto* screen = new TInteractionScreen;
    // The slot is called by name, so renaming it or changing its argument fails only at run time.
    // On the same thread the call is direct, and drawing mode is requested before the first click.
    QMetaObject::invokeMethod(screen->plotter(), "slotNewPolyRegion", Q_ARG(bool, false));
    const QPoint first = screen->at(0.15, 0.8);
    for (QPoint corner : {first, screen->at(0.55, 0.85), screen->at(0.6, 0.5), screen->at(0.3, 0.4)})
        screen->click(corner);
    // Moves to 2 pixels right of and 1 below the first vertex with no button held. No click
    // follows, so the polygon is left unfinished.
    screen->mouse(QEvent::MouseMove, first + QPoint(2, 1), Qt::NoButton);
    return screen;
}

QWidget* makeNewRegionMenu()
{
    auto* screen = new TInteractionScreen;
    // Called directly on this thread, so the menu has been filled before its entries are taken
    // over below.
    QMetaObject::invokeMethod(screen->plotter(), "popupNewRegionMenu");
    screen->showMenu(screen->plotter()->newRegionMenuOf());
    return screen;
}

QWidget* makeStatMarkerMenu()
{
    auto* screen = new TInteractionScreen;
    QMetaObject::invokeMethod(screen->plotter(), "popupStatMarkerMenu");
    // The region entries have to be added before showMenu, which takes the list of actions as it
    // stands at that moment.
    screen->plotter()->addRegionStatActions(screen->plotter()->statMarkerMenuOf());
    screen->showMenu(screen->plotter()->statMarkerMenuOf());
    return screen;
}

TScreenRegistry::Add band("plots", "plot-zoom-rubber-band", makeRubberBand);
TScreenRegistry::Add polygon("plots", "plot-polygon-being-drawn", makePolygonBeingDrawn);
TScreenRegistry::Add regionMenu("plots", "plot-new-region-menu", makeNewRegionMenu);
TScreenRegistry::Add markerMenu("plots", "plot-stat-marker-menu", makeStatMarkerMenu);
} // namespace
