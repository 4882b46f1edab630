/*
 * Draws a plot and handles its mouse, keys, menus and tool bar for a TPlotBase, whose members it
 * writes directly. A paint renews the backing picture when that is pending and lays regions,
 * labels and zoom band over it. A press in the plot area picks the region adapter that later moves
 * and the release go to. A new item or parameter resets the axes, rebuilds the adapters and asks
 * for a redraw. The plot must be set before setUpInterface, and the tool bar must exist before
 * buttons are added. Here drawData draws nothing and acceptsRegion refuses every region.
 */
#include "plots/TAbstractPlotter.h"

#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TEditSlider.h"
#include "kit/TFloatingPanel.h"
#include "kit/TMainWindowServices.h"
#include "kit/TToolButton.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "regions/TRegionMimeType.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"
#include "stats/TParameterSelector.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotPictures.h"
#include "plots/TAbstractRegionAdapter.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TRegion.h"
#include "regions/TRegionItem.h"
#include "regions/TRegionListItem.h"
#include "regions/TThresholdRegion.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

// Shared by all plotters and made by the first one constructed under a QApplication; the
// destructor leaves them alone, since other plotters may still use them.
QCursor* TAbstractPlotter::sZoomInCursor = nullptr;
QCursor* TAbstractPlotter::sZoomOutCursor = nullptr;
QIcon* TAbstractPlotter::sZoomUncheckedIcon = nullptr;
QIcon* TAbstractPlotter::sZoomCheckedIcon = nullptr;

namespace
{
// A cursor from a pixmap masked by itself; a missing picture gives the arrow.
QCursor* maskedCursor(const QString& path)
{
    // Gives a new cursor in each case, so the result is not null and the constructor can use
    // sZoomInCursor as the sign that all four pictures were loaded.
    const QPixmap pixmap(path);
    if (pixmap.isNull())
        return new QCursor(Qt::ArrowCursor);
    // createHeuristicMask derives the mask from the picture's background, starting at its corners.
    // The hot spot is the pixel (6, 6).
    return new QCursor(QBitmap::fromPixmap(pixmap), pixmap.createHeuristicMask(), 6, 6);
}

// Menus take the look of the main window's menu bar; without a main window the given palette
// stays.
QPalette menuPalette(const QPalette& fallback)
{
    if (TMainWindowServices* window = TMainWindowServices::instance())
        return window->menuBarPalette();
    return fallback;
}

// True means that the named "Disable_" right applies and the action is to be withheld, so callers
// test for its absence before they act.
bool restricted(const char* key)
{
    return TAccessRights::appliesToCurrentUser(QLatin1String(key));
}
} // namespace

// A parent that is no TPlotBase, or no parent, leaves plot null until an install call sets it.
// That is why the methods below test plot before they use it.
TAbstractPlotter::TAbstractPlotter(QObject* parent) : QObject(parent), plot(qobject_cast<TPlotBase*>(parent))
{
    // Cursors and pixmaps need a GUI application. Under a plain QCoreApplication the pointers stay
    // null, which addZoomButton allows for.
    if (!sZoomInCursor && qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        sZoomInCursor = maskedCursor(QStringLiteral(":/Cursors/ZoomIn.png"));
        sZoomOutCursor = maskedCursor(QStringLiteral(":/Cursors/ZoomOut.png"));
        sZoomUncheckedIcon = new QIcon(QStringLiteral(":/Auvelle/ZoomUnchecked.png"));
        sZoomCheckedIcon = new QIcon(QStringLiteral(":/Auvelle/ZoomChecked.png"));
    }
}

// The settings panel sits inside the floating panel and the tool bar is a child of the plot, so
// neither would go with this object by itself. The panel is found by the object name that
// newSettingsPanel gives it; change the two together. Deleting the tool bar also deletes its
// buttons, their actions and the plot type menu.
TAbstractPlotter::~TAbstractPlotter()
{
    if (plot && plot->detachContainer())
    {
        if (auto* panel = qobject_cast<TFloatingPanel*>(plot->detachContainer()->parentWidget()))
            delete panel->findChild<QWidget*>(QStringLiteral("plotSettings"));
    }
    delete toolBar;
    toolBar = nullptr;
}

// Null for a name that was not added, or for an entry that is no QToolButton.
QToolButton* TAbstractPlotter::toolButton(const QString& name) const
{
    return qobject_cast<QToolButton*>(toolButtons.value(name, nullptr));
}

TAbstractRegionAdapter* TAbstractPlotter::currentAdapterOf() const
{
    return currentAdapter;
}

bool TAbstractPlotter::isRestricted(const char* key) const
{
    return restricted(key);
}

QString TAbstractPlotter::plotTypeName() const
{
    return QStringLiteral("unknown");
}

// The button follows its action's visibility.
void TAbstractPlotter::setToolButtonVisible(const QString& name, bool visible)
{
    QWidget* button = toolButtons.value(name, nullptr);
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // plot is not on screen yet, and the comparison would then go wrong.
    if (!button || !button->isHidden() == visible)
        return;
    auto* tool = qobject_cast<QToolButton*>(button);
    // The action is changed along with the button so that the two agree; a button without an
    // action is covered by the direct call below.
    if (tool && tool->defaultAction())
        tool->defaultAction()->setVisible(visible);
    button->setVisible(visible);
}

// An unknown name counts as not visible. As in setToolButtonVisible, the answer does not depend on
// whether the plot is shown.
bool TAbstractPlotter::isToolButtonVisible(const QString& name) const
{
    QWidget* button = toolButtons.value(name, nullptr);
    return button ? !button->isHidden() : false;
}

QGroupBox* TAbstractPlotter::createSettingsPanel(QWidget*)
{
    return nullptr;
}

void TAbstractPlotter::detach() {}

// Returns null while there is no tool bar. The action belongs to the tool bar and goes with it,
// and callers connect to it through defaultAction(). The button is kept by name for the lookups
// above; adding a name twice makes the lookup find the newer button while the older one stays in
// the layout.
QToolButton* TAbstractPlotter::addToolButton(const QString& name, const QString& toolTip, const QIcon& icon)
{
    if (!toolBar)
        return nullptr;
    auto* button = new TToolButton(toolBar);
    auto* action = new QAction(icon, toolTip, toolBar);
    button->setFixedSize(16, 16);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAction(action);
    button->setToolTip(toolTip);
    toolButtons.insert(name, button);
    toolBarLayout->addWidget(button);
    return button;
}

QToolButton* TAbstractPlotter::addToolButton(const QString& name, const QString& toolTip,
                                             const QString& icon32, const QString& icon24,
                                             const QString& icon16)
{
    // The three files go into one icon, from which Qt picks the size that suits the button and the
    // screen. The empty QSize lets each file speak for its own size.
    QIcon icon(icon32);
    icon.addFile(icon24, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(icon16, QSize(), QIcon::Normal, QIcon::Off);
    return addToolButton(name, toolTip, icon);
}

// Builds actions, tool bar, menus and buttons, in this order because menus and buttons use the
// tool bar as parent. It is meant to run once for a plotter: a second call would make a second set
// and overwrite the pointers to the first.
void TAbstractPlotter::setUpInterface()
{
    if (!plot)
        return;
    copyPlotAction = new QAction(tr("Copy Plot to Clipboard"), this);
    connect(copyPlotAction, &QAction::triggered, plot, &TPlotBase::copyPlot);

    toolBar = new QFrame(plot);
    toolBar->setGeometry(0, 0, 20, 110);
    toolBar->setMinimumSize(20, 0);
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    toolBar->setFrameShape(QFrame::NoFrame);
    toolBarLayout = new QVBoxLayout(toolBar);
    toolBarLayout->setSpacing(3);
    toolBarLayout->setContentsMargins(1, 3, 1, 3);
    toolBarLayout->setAlignment(Qt::AlignTop);
    toolBar->show();

    auto makeMenu = [this](const QString& title, QWidget* parent)
    {
        // Before the plot is polished the menus keep their own palette; applyPalette can set it on
        // all four afterwards.
        auto* menu = new QMenu(title, parent);
        if (plot->isPolished())
            menu->setPalette(menuPalette(menu->palette()));
        return menu;
    };
    plotTypeMenu = makeMenu(tr("Plot type"), toolBar);
    plotSettingsAction = new QAction(tr("Plot Settings..."), this);
    connect(plotSettingsAction, &QAction::triggered, this, &TAbstractPlotter::slotPlotSettings);
    // With the restriction the plot type menu stays empty, the settings entry included. A plot
    // that is already detached gets the types but not the settings entry. Types for which the plot
    // has no action are left out.
    if (!isRestricted("Disable_Plot_Type_Change"))
    {
        for (const QString& key : TPlotBase::plotTypeList())
            if (QAction* action = plot->plotTypeAction(key))
                plotTypeMenu->addAction(action);
        if (!plot->isDetached())
        {
            plotTypeMenu->addSeparator();
            plotTypeMenu->addAction(plotSettingsAction);
        }
    }
    plotGateMenu = makeMenu(tr("Set Plot Gate"), plot);
    newRegionMenu = makeMenu(tr("New Region"), plot);
    statMarkerMenu = makeMenu(tr("New Stat Marker"), plot);
    // These two menus report the chosen entry through the menu itself, so entries filled in later
    // need no connection of their own.
    connect(plotGateMenu, &QMenu::triggered, this, &TAbstractPlotter::plotGateChosen);
    connect(statMarkerMenu, &QMenu::triggered, this, &TAbstractPlotter::statMarkerChosen);

    auto makeAction = [this](const QString& text, void (TAbstractPlotter::*slot)(bool))
    {
        // The actions belong to the plotter, not to a menu, so clearing a menu does not delete
        // them. Here they are only made and connected; none is put into a menu yet.
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    newEllipticRegionAction = makeAction(tr("New Elliptic Region"), &TAbstractPlotter::slotNewEllipticRegion);
    newRectRegionAction = makeAction(tr("New Rectangle Region"), &TAbstractPlotter::slotNewRectRegion);
    newHistRegionAction = makeAction(tr("New Histogram Region"), &TAbstractPlotter::slotNewHistRegion);
    newOctagonalRegionAction =
        makeAction(tr("New Octagonal Region"), &TAbstractPlotter::slotNewOctagonalRegion);
    newPolyRegionAction = makeAction(tr("New Polygonal Region"), &TAbstractPlotter::slotNewPolyRegion);
    newQuadRegionAction = makeAction(tr("New Quad Region"), &TAbstractPlotter::slotNewQuadRegion);
    newTiltRegionAction = makeAction(tr("New Tilt Region"), &TAbstractPlotter::slotNewTiltRegion);
    newEllipticMarkerAction =
        makeAction(tr("New Elliptic Stat Marker"), &TAbstractPlotter::slotNewEllipticStatMarker);
    newRectMarkerAction =
        makeAction(tr("New Rectangle Stat Marker"), &TAbstractPlotter::slotNewRectStatMarker);
    newOctagonalMarkerAction =
        makeAction(tr("New Octagonal Stat Marker"), &TAbstractPlotter::slotNewOctagonalStatMarker);
    newPolyMarkerAction =
        makeAction(tr("New Polygonal Stat Marker"), &TAbstractPlotter::slotNewPolyStatMarker);
    newQuadMarkerAction = makeAction(tr("New Quad Stat Marker"), &TAbstractPlotter::slotNewQuadStatMarker);
    newHistMarkerAction =
        makeAction(tr("New Histogram Stat Marker"), &TAbstractPlotter::slotNewHistStatMarker);
    newCustomStatAction = makeAction(tr("New Expression Stat"), &TAbstractPlotter::slotNewCustomStat);
    showStatSetupAction = makeAction(tr("Show Stat Setup"), &TAbstractPlotter::slotShowStatSetup);
    editCornerLabelsAction =
        makeAction(tr("Edit Plot Corner Labels"), &TAbstractPlotter::slotEditPlotCornerLabels);

    // The order of these calls is the order of the buttons from top to bottom. The results are
    // used without a null test, which holds because the tool bar was made above.
    undockButton = addToolButton(
        QStringLiteral("btnUndock"), tr("Undock"), QStringLiteral(":/Auvelle/zoomi_32x32.png"),
        QStringLiteral(":/Auvelle/zoomi_24x24.png"), QStringLiteral(":/Auvelle/zoomi_16x16.png"));
    connect(undockButton->defaultAction(), &QAction::triggered, plot, &TPlotBase::slotToggleDetachState);
    plotTypeButton = addToolButton(
        QStringLiteral("btnPlotType"), tr("Plot Type"), QStringLiteral(":/Auvelle/forms_32x32.png"),
        QStringLiteral(":/Auvelle/forms_24x24.png"), QStringLiteral(":/Auvelle/forms_16x16.png"));
    connect(plotTypeButton->defaultAction(), &QAction::triggered, this, &TAbstractPlotter::popupPlotType);
    newRegionButton = addToolButton(
        QStringLiteral("btnNewRegion"), tr("New region"), QStringLiteral(":/IconShock/colors_32.png"),
        QStringLiteral(":/IconShock/colors_24.png"), QStringLiteral(":/IconShock/colors_16.png"));
    connect(newRegionButton->defaultAction(), &QAction::triggered, this, &TAbstractPlotter::popupNewRegion);
    plotGateButton = addToolButton(
        QStringLiteral("btnPlotGate"), tr("Plot gate"), QStringLiteral(":/Auvelle/mixing_32x32.png"),
        QStringLiteral(":/Auvelle/mixing_24x24.png"), QStringLiteral(":/Auvelle/mixing_16x16.png"));
    connect(plotGateButton->defaultAction(), &QAction::triggered, this, &TAbstractPlotter::popupPlotGate);
    newStatButton = addToolButton(
        QStringLiteral("btnNewStat"), tr("New Stat Marker"), QStringLiteral(":/Auvelle/table_32x32.png"),
        QStringLiteral(":/Auvelle/table_24x24.png"), QStringLiteral(":/Auvelle/table_16x16.png"));
    connect(newStatButton->defaultAction(), &QAction::triggered, this, &TAbstractPlotter::popupStatMarker);
    // Keeps the undock button in step with the plot's detach state, whichever way that changes.
    connect(plot, &TPlotBase::signalDetachStateChanged, this, &TAbstractPlotter::slotDetachStateChanged);
}

// The menus are null for a plotter that did not run setUpInterface, such as T3DPlotter, so each is
// tested.
void TAbstractPlotter::applyPalette()
{
    if (!TMainWindowServices::instance())
        return;
    const QPalette palette = TMainWindowServices::instance()->menuBarPalette();
    for (QMenu* menu : {plotTypeMenu, newRegionMenu, plotGateMenu, statMarkerMenu})
        if (menu)
            menu->setPalette(palette);
}

// Returns false only without a plot. With a backing image the costly drawing happens only when a
// repaint is pending; otherwise the stored picture is copied to the widget.
bool TAbstractPlotter::paint(QPaintEvent* event)
{
    if (!plot)
        return false;
    QPainter painter(plot);
    if (QImage* image = plot->backingImage())
    {
        // A printer's or a recorder's paint takes the picture as it is meant to be, never the one before.
        const bool onScreen = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
        // On screen the work may be put off, and the picture drawn below is then the earlier one.
        // The serial comparison tells TPlotPictures whether the image is still the one makePicture
        // last filled; a new image, for instance after a change of size, has no earlier picture to
        // show.
        if (plot->repaintPending())
        {
            if (onScreen && TPlotPictures::defers(plot, pictureSerial(*image) == mShownSerial))
                TPlotPictures::request(plot);
            else
                makePicture();
        }
        painter.drawImage(QPointF(0, 0), *image);
    }
    else
        paintWithoutImage(&painter, event);
    // Regions, labels, polygon and zoom band are drawn at each paint and not stored in the image,
    // so moving them does not require drawing the data again.
    drawOverPicture(&painter);
    return true;
}

void TAbstractPlotter::makePicture()
{
    QImage* image = plot ? plot->backingImage() : nullptr;
    if (!image)
        return;
    // Cleared before the painting, so a repaint asked for while paintPlot runs is not lost.
    plot->setRepaintPending(false);
    // The image still holds the previous picture, and paintPlot does not clear the background
    // itself.
    image->fill(Qt::white);
    QPainter imagePainter(image);
    paintPlot(&imagePainter, nullptr, nullptr);
    imagePainter.end();
    // Read after painting, because a QImage that shares its data takes a copy, and with it a new
    // serial, when it is painted on.
    mShownSerial = pictureSerial(*image);
}

// The upper half of QImage's cache key identifies the image data, while the lower half changes
// with each modification. Dropping the lower half lets the value survive painting on the same
// image but not its replacement.
qint64 TAbstractPlotter::pictureSerial(const QImage& image)
{
    return image.cacheKey() >> 32;
}

// Without a backing image each paint draws everything straight onto the widget, so the pending
// flag has nothing left to wait for.
void TAbstractPlotter::paintWithoutImage(QPainter* painter, QPaintEvent* event)
{
    plot->setRepaintPending(false);
    painter->fillRect(plot->rect(), Qt::white);
    paintPlot(painter, event, nullptr);
}

// What is drawn later lies on top, so the zoom band covers the polygon, and both cover the
// regions.
void TAbstractPlotter::drawOverPicture(QPainter* painter)
{
    drawRegionsAndCornerLabels(painter);
    drawFreehandPolygon(painter);
    drawZoomRubberBand(painter);
}

// A freehand polygon or a zoom in progress takes the press first and keeps it from the regions. A
// button other than the left one is ignored so that Qt can pass it on.
bool TAbstractPlotter::mousePressEvent(QMouseEvent* event)
{
    if (!plot)
        return false;
    if (freehandMousePress(event) || zoomMousePress(event))
        return true;
    currentAdapter = nullptr;
    // Noted for the left button's drag test in mouseMoveEvent, which measures the distance from
    // here.
    pressPos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return false;
    }
    // A press on a part without a case, such as the title, does nothing but still counts as
    // handled.
    switch (plot->graphPartAt(event->position()))
    {
    case TPlotBase::inPlotArea:
        plotAreaPressEvent(event);
        break;
    case TPlotBase::inXAxis:
        xAxisPressEvent(event);
        break;
    case TPlotBase::inYAxis:
        yAxisPressEvent(event);
        break;
    case TPlotBase::inXLabel:
        xLabelPressEvent(event);
        break;
    case TPlotBase::inYLabel:
        yLabelPressEvent(event);
        break;
    default:
        break;
    }
    return true;
}

bool TAbstractPlotter::mouseMoveEvent(QMouseEvent* event)
{
    if (!plot)
        return false;
    if (!freehandMouseMove(event))
        zoomMouseMove(event);
    if (currentAdapter)
    {
        // An armed press waits until the pointer has moved far enough, so a plain click with a
        // shaky hand does not start a drag. With a distance of 10, a move from (100, 100) to (106,
        // 105) has length 11 and starts it. While armed, the moves do not reach the adapter; when
        // gate creation is restricted, no drag starts.
        if (dragArmed)
        {
            if (!isRestricted("Disable_Gate_Creation") &&
                (event->position().toPoint() - pressPos).manhattanLength() >
                    QApplication::startDragDistance())
                startRegionDrag();
        }
        else if (!isRestricted("Disable_Region_Modification"))
        {
            // A press that was not armed edits the region, and each move goes to the adapter that
            // took the press.
            currentAdapter->mouseMoveEvent(event);
        }
    }
    updatePlotCursor();
    event->accept();
    return true;
}

// The adapter is told before it is forgotten. After this, moves without a pressed button find no
// adapter and change no region.
bool TAbstractPlotter::mouseReleaseEvent(QMouseEvent* event)
{
    zoomMouseRelease(event);
    if (currentAdapter)
        currentAdapter->mouseReleaseEvent(event);
    currentAdapter = nullptr;
    dragArmed = false;
    event->accept();
    return true;
}

// The zoom sees a key only when the freehand polygon did not use it. The result is true either
// way.
bool TAbstractPlotter::keyPressEvent(QKeyEvent* event)
{
    if (!plot)
        return false;
    if (!freehandKeyPress(event))
        zoomKeyPress(event);
    return true;
}

bool TAbstractPlotter::keyReleaseEvent(QKeyEvent* event)
{
    if (!plot)
        return false;
    zoomKeyRelease(event);
    return true;
}

bool TAbstractPlotter::reservedHookA(QEvent*)
{
    return false;
}

// Without a selected region the menu holds only the copy command.
static bool fillMenu(TPlotBase* plot, QAction* copyPlotAction, QMenu* menu, QContextMenuEvent* event)
{
    // Only the first selected adapter is asked. Its result tells contextMenuEvent whether it has
    // already run a menu of its own.
    for (TAbstractRegionAdapter* adapter : std::as_const(plot->regionAdapters()))
        if (adapter->isSelected())
            return adapter->contextMenuEvent(menu, event);
    if (copyPlotAction)
        menu->addAction(copyPlotAction);
    return false;
}

// Fills a menu for a caller that shows it itself; nothing is run here.
void TAbstractPlotter::fillContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    if (plot && menu)
        fillMenu(plot, copyPlotAction, menu, event);
}

bool TAbstractPlotter::contextMenuEvent(QContextMenuEvent* event)
{
    // Only a menu asked for with the mouse is handled, as the event's position is used to place
    // it.
    if (!plot || event->reason() != QContextMenuEvent::Mouse)
        return false;
    QMenu menu(plot);
    menu.setPalette(menuPalette(menu.palette()));
    const bool ranOwnMenu = fillMenu(plot, copyPlotAction, &menu, event);
    // A menu that the adapter has already run must not open again, and an empty one is not shown.
    // exec returns only when the menu is closed, so the local menu lives long enough.
    if (!ranOwnMenu && !menu.isEmpty())
        menu.exec(event->globalPos());
    event->accept();
    return false;
}

bool TAbstractPlotter::reservedHookB(QEvent*)
{
    return false;
}

bool TAbstractPlotter::dropEvent(QDropEvent*)
{
    return false;
}

void TAbstractPlotter::focusInEvent(QFocusEvent*) {}

// Losing the focus ends what was under way, so no region stays selected and no half-drawn polygon
// waits for clicks in a plot the user has left.
void TAbstractPlotter::focusOutEvent(QFocusEvent*)
{
    deselectAllAdapters();
    endFreehandPolygon();
}

// Does not deselect the others; a caller that wants a single selection calls deselectAllAdapters
// first. Null only clears the current adapter and leaves the selection as it is.
void TAbstractPlotter::selectAdapter(TAbstractRegionAdapter* adapter)
{
    currentAdapter = adapter;
    if (adapter)
        adapter->setSelected(true);
}

void TAbstractPlotter::deselectAllAdapters()
{
    if (!plot)
        return;
    for (TAbstractRegionAdapter* adapter : std::as_const(plot->regionAdapters()))
        adapter->setSelected(false);
}

// The first click on a region selects it; only a press on a selected region edits it.
void TAbstractPlotter::plotAreaPressEvent(QMouseEvent* event)
{
    currentAdapter = nullptr;
    dragArmed = false;
    if (!plot)
        return;
    // The copy keeps this loop valid even if the plot's own list changes while adapters are
    // called.
    const QList<TAbstractRegionAdapter*> adapters = plot->regionAdapters();
    TAbstractRegionAdapter* candidate = nullptr;
    for (TAbstractRegionAdapter* adapter : adapters)
    {
        // The selected region is asked before the others, so it keeps the press even where another
        // one earlier in the list overlaps it. If the press misses it, the selection is dropped
        // and the search starts over.
        if (!adapter->isSelected())
            continue;
        if (adapter->hitTest(event) > 0)
            candidate = adapter;
        else
            deselectAllAdapters();
        break;
    }
    if (!candidate)
    {
        // The first hit in list order wins. rebuildRegionAdapters puts the threshold first, so it
        // goes before the regions.
        for (TAbstractRegionAdapter* adapter : adapters)
        {
            if (adapter->hitTest(event) > 0)
            {
                candidate = adapter;
                break;
            }
        }
    }
    if (!candidate)
        return;
    if (!candidate->isSelected())
    {
        deselectAllAdapters();
        candidate->setSelected(true);
        return;
    }
    TRegion* region = candidate->region();
    // A region that is not editable can be selected, but no current adapter is set, so later moves
    // leave it alone.
    if (!region || !region->isEditable())
        return;
    candidate->hitTest(event);
    candidate->mousePressEvent(event);
    currentAdapter = candidate;
    // Hit state 1 arms a drag of the region to another place; with other states the moves edit the
    // region. See mouseMoveEvent.
    dragArmed = candidate->hitState() == 1;
}

// The payload carries addresses as numbers, so it has meaning only within this process and only
// while these objects exist. The slots are region, plot, gate and group, 0 to 3; a receiver must
// use the same numbers, and a null gate or group arrives as 0. The caller owns the result.
QMimeData* TAbstractPlotter::regionDragData() const
{
    TAbstractRegionAdapter* adapter = currentAdapter;
    if (!plot || !adapter || !adapter->region())
        return nullptr;
    TRegionMimeType payload;
    payload.setValue(0, quint64(quintptr(adapter->region())));
    payload.setValue(1, quint64(quintptr(plot)));
    payload.setValue(2, quint64(quintptr(plot->gate())));
    TGroupItem* item = plot->baseGroupItem();
    payload.setValue(3, quint64(quintptr(item ? item->parentGroup() : nullptr)));
    auto* data = new QMimeData;
    payload.toMimeData(data);
    return data;
}

void TAbstractPlotter::startRegionDrag()
{
    TAbstractRegionAdapter* adapter = currentAdapter;
    QMimeData* data = regionDragData();
    // Disarmed before the drag runs, since exec has its own event loop and a move arriving there
    // must not start a second drag.
    dragArmed = false;
    if (!data)
        return;
    QPixmap pixmap;
    adapter->dragPixmap(pixmap);
    auto* drag = new QDrag(plot);
    if (!pixmap.isNull())
    {
        drag->setPixmap(pixmap);
        // The hot spot is centred one pixel below the picture, so the picture floats above the
        // pointer: for 40 by 20 pixels it is (20, 21).
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() + 1));
    }
    // The drag takes ownership of the data, and Qt deletes the drag object itself once it is over.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

// The answer used by rebuildRegionAdapters. With false, a plot shows the threshold but no region
// of the analysis method.
bool TAbstractPlotter::acceptsRegion(TRegion*)
{
    return false;
}

// One routine serves both axes through pointers to members. update() only schedules a paint of the
// label's rectangle, so the pending flag set after it is in time; without the flag that paint
// would copy the old picture with the old label.
void TAbstractPlotter::setAxisLabel(QString TPlotBase::*label, QRectF (TPlotBase::*labelRect)() const,
                                    const QString& text)
{
    if (!plot)
        return;
    plot->*label = text;
    plot->update((plot->*labelRect)().toAlignedRect());
    plot->setRepaintPending(true);
}

void TAbstractPlotter::setAxis(TPlotAxis TPlotBase::*member, const TPlotAxis& axis)
{
    if (!plot)
        return;
    plot->*member = axis;
    plot->updateLayout();
}

// The name is stored before the axis is reset, so the reset sees the new parameter. The adapters
// are rebuilt after that, so they are mapped to the new axis. An unchanged name does nothing and
// costs no redraw. No signal is sent from here; the slots that react to the user or the run do
// that.
void TAbstractPlotter::setParameter(QString TPlotBase::*member, void (TPlotBase::*resetAxis)(), const QString& name)
{
    if (!plot || name == plot->*member)
        return;
    plot->*member = name;
    (plot->*resetAxis)();
    rebuildRegionAdapters();
    plot->redraw();
}

void TAbstractPlotter::setXAxisLabel(const QString& text)
{
    setAxisLabel(&TPlotBase::mXAxisLabelText, &TPlotBase::xLabelRect, text);
}

void TAbstractPlotter::setXAxis(const TPlotAxis& axis)
{
    setAxis(&TPlotBase::mXAxis, axis);
}

void TAbstractPlotter::setXParameter(const QString& name)
{
    setParameter(&TPlotBase::mXParameter, &TPlotBase::resetXAxis, name);
}

namespace
{
// The -HL/-AL partner of a parameter missing from the run, or the name itself.
QString substitutedName(const TRunItem* run, const QString& name)
{
    // In area mode "-HL" becomes "-AL", so "YEL-HLog" gives "YEL-ALog"; the threshold parameter is
    // exempt. Otherwise the exchange goes the other way, without an exemption. The match must lie
    // after the first character, so a name that begins with the mark stays. Whether the run has
    // the result is not checked here.
    const bool areaMode = run->isAreaModeEnabled();
    const QString threshold = run->thresholdParameterName();
    if (areaMode)
    {
        const int at = name.indexOf(QLatin1String("-HL"));
        if (at > 0 && name != threshold)
            return QString(name).replace(at, 3, QLatin1String("-AL"));
        return name;
    }
    const int at = name.indexOf(QLatin1String("-AL"));
    if (at > 0)
        return QString(name).replace(at, 3, QLatin1String("-HL"));
    return name;
}

// When found is false, label and axis are empty defaults and must not be applied to the plot.
struct AxisFromParameter
{
    bool found = false;
    int index = -1;
    QString label;
    TPlotAxis axis;
};

// The axis, label and index a parameter gives; smallLinearStep is the step of short linear ranges.
AxisFromParameter axisFromParameter(const TRunItem* run, const QString& name, const TPlotAxis& current,
                                    double smallLinearStep)
{
    AxisFromParameter result;
    result.index = run->parameterIndex(name);
    if (result.index < 0)
        return result;
    result.found = true;
    const TParamInfo info = run->parameterByName(name);
    // The short name is preferred as the label, and the full name stands in when there is none.
    result.label = info.shortName.isEmpty() ? info.name : info.shortName;
    if (info.name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0 ||
        info.shortName.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        result.label += QLatin1String(" (sec.)");
    // Starting from the current axis keeps the properties that are not set below.
    result.axis = current;
    // A parameter with decades gets a logarithmic axis whose ends are counted in decades: four
    // decades run from 0 to 4.
    if (info.decades > 0.0)
    {
        result.axis.setMode(TPlotAxis::Log10Mode);
        result.axis.setAxisMin(0.0);
        result.axis.setAxisMax(info.decades);
    }
    else
    {
        result.axis.setMode(TPlotAxis::LinearMode);
        result.axis.setAxisMin(0.0);
        result.axis.setAxisMax(info.range);
        result.axis.setAnchorPoint(0.0);
        result.axis.setNumMinorTicks(5.0);
        // The step keeps the number of major ticks small: a range of 10000 is divided by 2500 and
        // one of 4096 by 1024, four intervals each. Shorter ranges use the step given by the
        // caller.
        result.axis.setMajorTickInterval(info.range >= 9999.0   ? 2500.0
                                         : info.range >= 4095.0 ? 1024.0
                                                                : smallLinearStep);
    }
    return result;
}
// An axis whose parameter the run lacks says which one, so the user sees why the plot is empty.
QString missingParameterLabel(const QString& name)
{
    // A free function has no tr(), so the context is named explicitly to find the class's
    // translations.
    return QCoreApplication::translate("TAbstractPlotter", "%1 (not in this run)").arg(name);
}

// The parameter a plot takes instead of one its run lacks ("-HL" for "-AL" and back), or empty: none while
// acquiring, and none for the threshold channel's height parameter in area mode.
QString replacementParameter(TPlotBase* plot, TRunItem* run, const QString& name)
{
    if (run->parameterIndex(name) >= 0)
        return QString();
    // The same detector by another generation's name ("YEL-HLin" for "YEL-B-HLin"): the same data, so also
    // while acquiring.
    const QString sameDetector = run->sameDetectorParameter(name);
    if (!sameDetector.isEmpty())
        return sameDetector;
    // Stays false without an assay manager; otherwise the manager writes its answer into it.
    bool busy = false;
    if (plot->assayManager())
        plot->assayManager()->slotIsAcqManagerBusy(busy);
    const bool thresholdKept = run->isAreaModeEnabled() && name == run->thresholdParameterName() &&
                               name.contains(QLatin1String("-HL"));
    if (busy || thresholdKept)
        return QString();
    const QString other = substitutedName(run, name);
    // An empty result means that the plot should keep its parameter, even though the run lacks it.
    return other != name ? other : QString();
}
} // namespace

// One axis from its parameter (the X axis, or the Y axis); the two differ only in which of the plot's
// members they read and write and in the axis's default headroom.
void TAbstractPlotter::updateAxisFromParameter(bool xAxis)
{
    if (!plot || !plot->baseGroupItem() || !plot->baseGroupItem()->runItem())
        return;
    const QString parameter = xAxis ? plot->xParameter() : plot->yParameter();
    if (parameter.isEmpty())
        return;
    TRunItem* run = plot->baseGroupItem()->runItem();
    const QString other = replacementParameter(plot, run, parameter);
    if (!other.isEmpty())
    {
        // The change of parameter takes over from here, so the old name must not be used further
        // down.
        xAxis ? plot->setXParameter(other) : plot->setYParameter(other);
        return;
    }
    const AxisFromParameter found =
        axisFromParameter(run, parameter, xAxis ? plot->xAxis() : plot->yAxis(), xAxis ? 20.0 : 200.0);
    // Only the label changes; the axis, its index and the zoom limits stay as they were.
    if (!found.found)
    {
        xAxis ? plot->setXAxisLabel(missingParameterLabel(parameter))
              : plot->setYAxisLabel(missingParameterLabel(parameter));
        return;
    }
    const double span = found.axis.axisMax() - found.axis.axisMin();
    if (xAxis)
    {
        // The index is what slotParameterShortNameChanged later uses to recognise the parameter
        // after a rename.
        plot->mXParameterIndex = found.index;
        plot->setXAxisLabel(found.label);
        plot->setXAxis(found.axis);
        fullRange.setLeft(found.axis.axisMin());
        fullRange.setRight(found.axis.axisMax());
        // The smallest zoom is two fifths of the full axis: four decades give 1.6.
        minZoomSize.setWidth(span / 2.5);
    }
    else
    {
        plot->mYParameterIndex = found.index;
        plot->setYAxisLabel(found.label);
        plot->setYAxis(found.axis);
        // Bottom holds the smallest value and top the largest, as they stand on the plot and not
        // as in widget coordinates, where y grows downwards.
        fullRange.setBottom(found.axis.axisMin());
        fullRange.setTop(found.axis.axisMax());
        minZoomSize.setHeight(span / 2.5);
    }
}

void TAbstractPlotter::updateXAxisFromParameter()
{
    updateAxisFromParameter(true);
}

// The plot may give no selector, and then nothing is connected. Otherwise the choice arrives later
// in the slot for the axis that was asked for.
void TAbstractPlotter::popupParameterSelector(QMouseEvent* event, bool xAxis)
{
    if (!plot)
        return;
    const QString parameter = xAxis ? plot->xParameter() : plot->yParameter();
    if (TParameterSelector* selector = plot->openParameterSelector(event, parameter))
        connect(selector, &TParameterSelector::signalParameterSelected, this,
                xAxis ? &TAbstractPlotter::slotSelectXPar : &TAbstractPlotter::slotSelectYPar);
}

void TAbstractPlotter::popupXParameterSelector(QMouseEvent* event)
{
    popupParameterSelector(event, true);
}

// The axis does nothing with a press, but accepting it keeps the event from travelling on to the
// parent widget.
void TAbstractPlotter::xAxisPressEvent(QMouseEvent* event)
{
    event->accept();
}

void TAbstractPlotter::xLabelPressEvent(QMouseEvent* event)
{
    popupXParameterSelector(event);
}

void TAbstractPlotter::setYAxisLabel(const QString& text)
{
    setAxisLabel(&TPlotBase::mYAxisLabelText, &TPlotBase::yLabelRect, text);
}

void TAbstractPlotter::setYAxis(const TPlotAxis& axis)
{
    setAxis(&TPlotBase::mYAxis, axis);
}

void TAbstractPlotter::setYParameter(const QString& name)
{
    setParameter(&TPlotBase::mYParameter, &TPlotBase::resetYAxis, name);
}

void TAbstractPlotter::updateYAxisFromParameter()
{
    updateAxisFromParameter(false);
}

void TAbstractPlotter::popupYParameterSelector(QMouseEvent* event)
{
    popupParameterSelector(event, false);
}

void TAbstractPlotter::yAxisPressEvent(QMouseEvent* event)
{
    event->accept();
}

void TAbstractPlotter::yLabelPressEvent(QMouseEvent* event)
{
    popupYParameterSelector(event);
}

void TAbstractPlotter::rebuildRegionAdapters()
{
    if (!plot)
        return;
    QList<TAbstractRegionAdapter*>& adapters = plot->regionAdapters();
    // The plot's list is emptied before the adapters are deleted, so nothing that looks at the
    // plot meanwhile finds a deleted one.
    const QList<TAbstractRegionAdapter*> old = adapters;
    adapters.clear();
    qDeleteAll(old);
    TGroupItem* item = plot->baseGroupItem();
    TRunItem* run = item ? item->runItem() : nullptr;
    if (!run)
        return;
    // The threshold comes first in the list, which makes it the first to be painted and the first
    // to be hit. Without a run or a threshold adapter the list stays empty, and no region is added
    // either.
    TThresholdRegion* threshold = run->thresholdRegion();
    TAbstractRegionAdapter* thresholdAdapter = threshold ? threshold->createAdapter(plot) : nullptr;
    if (!thresholdAdapter)
        return;
    adapters.append(thresholdAdapter);
    thresholdAdapter->updateMapping();
    TAnalysisMethod* method = item->analysisMethod();
    TRegionListItem* list = method ? method->regionListItem() : nullptr;
    if (!list)
        return;
    for (int i = 0; i < list->childCount(); ++i)
    {
        // Children of the list that are no region items, or that hold no region, are passed over.
        auto* regionItem = qobject_cast<TRegionItem*>(list->child(i));
        TRegion* region = regionItem ? regionItem->region() : nullptr;
        if (!region || !acceptsRegion(region))
            continue;
        TAbstractRegionAdapter* adapter = region->createAdapter(plot);
        if (!adapter)
            break;
        adapters.append(adapter);
        adapter->updateMapping();
    }
}

// Moves the plot to another item. Connections are changed only where group or run differ, but the
// axes, adapters and picture are renewed in each case, even for the same item.
void TAbstractPlotter::setGroupItem(TGroupItem* item)
{
    if (!plot)
        return;
    TGroupItem* current = plot->baseGroupItem();
    TGroup* oldGroup = qobject_cast<TGroup*>(followedGroup.data());
    TGroup* newGroup = item ? item->parentGroup() : nullptr;
    if (oldGroup != newGroup)
    {
        // The group's signals go to the plot, not to this object, so the plot is named as the
        // receiver here as well. Without this, the plot would go on reacting to a group it no
        // longer shows.
        if (oldGroup)
            disconnect(oldGroup, nullptr, plot, nullptr);
        if (newGroup)
        {
            connect(newGroup, &TGroup::signalGroupChanged, plot, &TPlotBase::regionChanged);
            connect(newGroup, &TGroup::signalGroupChanging, plot, &TPlotBase::regionChanged);
        }
        followedGroup = newGroup;
    }
    // The same item is connected again when no run is followed, for instance because the run came
    // later or was replaced after being deleted.
    if (item != current || !followedRun)
        connectRunItem(item);
    // Stored before the next steps, because rebuildRegionAdapters and the axis updates read the
    // item from the plot.
    plot->mBaseGroupItem = item;
    plot->resetXAxis();
    plot->resetYAxis();
    rebuildRegionAdapters();
    plot->redraw();
}

// The shared part of an install for plots of equal width and height. False means there was no plot
// and no interface was built, so the caller must not add buttons.
bool TAbstractPlotter::installSquare(TPlotBase* plotWidget)
{
    plot = plotWidget;
    if (!plot)
        return false;
    plot->setAspectRatio(1.0);
    plot->updateLayout();
    plot->redraw();
    setUpInterface();
    return true;
}

bool TAbstractPlotter::isRegionOfThePair(const TRegion* region) const
{
    if (!plot || !region)
        return false;
    const int kind = region->regionKind();
    // Both parameters must match on their own axis; a region drawn with X and Y exchanged does not
    // belong to this plot.
    return (kind == 2 || kind == 3) && region->xParameter() == plot->xParameter() &&
           region->yParameter() == plot->yParameter();
}

// Call it after setUpInterface, since without a tool bar there is no button. The handler for zoom
// changes is connected in either case, and each call connects it once more.
void TAbstractPlotter::addZoomButton()
{
    zoomButton = addToolButton(QString::fromLatin1(TConstants::kBtnZoomIn),
                               tr("Zoom In\nHold Control key to zoom out\nHold Shift key to pan"),
                               sZoomUncheckedIcon ? *sZoomUncheckedIcon : QIcon());
    if (zoomButton)
        connect(zoomButton->defaultAction(), &QAction::triggered, this, &TAbstractPlotter::slotZoom);
    connect(this, &TAbstractPlotter::signalZoomStateChanged, this,
            &TAbstractPlotter::slotZoomStateChangeHandler);
}

QGroupBox* TAbstractPlotter::newSettingsPanel(QWidget* parent)
{
    if (!parent)
        return nullptr;
    auto* box = new QGroupBox(parent);
    // The destructor looks for this name inside the floating panel.
    box->setObjectName(QStringLiteral("plotSettings"));
    auto* layout = new QHBoxLayout(box);
    layout->setSpacing(10);
    settingsPanel = box;
    return box;
}

// The box must come from newSettingsPanel: the cast relies on its horizontal layout and is not
// checked.
TEditSlider* TAbstractPlotter::addSettingsSlider(QGroupBox* box, TEditSlider* slider, double value)
{
    slider->setValue(value);
    static_cast<QHBoxLayout*>(box->layout())->addLayout(slider->sliderLayout());
    return slider;
}

void TAbstractPlotter::connectRunItem(TGroupItem* item)
{
    // Drops all connections from the old run to this plotter, so a run that is no longer shown
    // cannot change the axes. followedRun is then set even when it is null, which setGroupItem
    // takes as a sign to connect again.
    if (followedRun)
        disconnect(followedRun.data(), nullptr, this, nullptr);
    TRunItem* run = item ? item->runItem() : nullptr;
    followedRun = run;
    if (!run)
        return;
    connect(run, &TRunItem::signalParameterChanged, this, &TAbstractPlotter::slotParameterChanged);
    connect(run, &TRunItem::signalParameterShortNameChanged, this,
            &TAbstractPlotter::slotParameterShortNameChanged);
}

// Paints from the back to the front: frame, labels and title, plot area frame, axes, data. Each
// save has its restore, so fonts and clipping of one step do not reach the next, and the painter
// comes back as it was given.
void TAbstractPlotter::paintPlot(QPainter* painter, QPaintEvent*, void* aux)
{
    if (!plot || !painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setBrush(Qt::NoBrush);
    QPen pen = painter->pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setWidthF(plot->graphFrameWidth());
    painter->setPen(pen);
    plot->drawGraphFrame(painter);

    painter->save();
    painter->setFont(plot->axisLabelFont());
    plot->drawXLabel(painter);
    plot->drawTitle(painter);
    plot->drawYLabel(painter);
    painter->restore();

    // The painter holds a copy of the pen, so the new width counts only after the pen is set
    // again.
    pen.setWidthF(plot->plotAreaFrameWidth());
    painter->setPen(pen);
    plot->drawPlotAreaFrame(painter);

    painter->save();
    painter->setFont(plot->axisScaleFont());
    plot->drawXAxis(painter);
    plot->drawYAxis(painter);
    painter->restore();

    painter->save();
    // The clip keeps data outside the axis range from being drawn over scales and labels.
    painter->setClipRect(plot->plotRect().toAlignedRect());
    drawData(painter, aux);
    painter->restore();
    painter->restore();
}

// Divides the widget among tool bar, labels, scales and plot area. Take 300 by 300 without a tool
// bar, both frames 1, label height 15, scale 18 and insets 4. Left is then 1 + 19 + 18 + 1 = 39,
// right 300 - 1 - 1 - 15 = 283, top 17 and bottom 261, so the area is 244 by 244.
void TAbstractPlotter::layoutPlotAreas()
{
    if (!plot)
        return;
    QRectF r(plot->rect());
    const double gf = plot->graphFrameWidth();
    const double pf = plot->plotAreaFrameWidth();
    const double L = QFontMetricsF(plot->axisLabelFont()).height();
    const double B = QFontMetricsF(plot->axisScaleFont()).height() + plot->majorTickLength();
    const double ix = plot->axisLabelInsets().x();
    const double iy = plot->axisLabelInsets().y();
    if (toolBar && !toolBar->isHidden())
    {
        // The tool bar sits in the upper right corner, and its width is taken off the rectangle
        // before the areas are computed, so the plot does not run beneath it. It is placed first,
        // while the right edge is still the widget's.
        const int w = toolBar->width();
        toolBar->move(int(r.right() - w - gf), int(r.top() + gf));
        r.setRight(r.right() - w);
    }
    QRectF area;
    area.setLeft(r.left() + gf + (iy + L) + B + pf);
    area.setRight(r.right() - gf - pf - L);
    area.setTop(r.top() + gf + L + pf);
    area.setBottom(r.bottom() - gf - (ix + L) - B - pf);
    plot->mPlotRect = area;
    // The label strips share the plot area's edges, so a centred label is centred on the axis and
    // not on the widget.
    plot->mXLabelRect = QRectF(area.left(), r.bottom() - gf - (ix + L), area.width(), ix + L);
    plot->mYLabelRect = QRectF(r.left() + gf, area.top(), iy + L, area.height());
    plot->redraw();
}

void TAbstractPlotter::drawData(QPainter*, void*) {}

void TAbstractPlotter::drawRegionsAndCornerLabels(QPainter* painter)
{
    if (!plot || !painter || !plot->regionsVisible())
        return;
    // Without a run there is nothing the regions or labels could refer to.
    TGroupItem* item = plot->baseGroupItem();
    if (!item || !item->runItem())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setBrush(Qt::NoBrush);
    QPen pen = painter->pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setWidthF(plot->graphFrameWidth());
    painter->setPen(pen);
    const QRect area = plot->plotRect().toAlignedRect();
    painter->setClipRect(area);
    // List order is paint order, so the threshold lies beneath the regions that follow it.
    for (TAbstractRegionAdapter* adapter : std::as_const(plot->regionAdapters()))
        adapter->paint(*painter);

    const QString topLeft = plot->topLeftLabel();
    const QString topRight = plot->topRightLabel();
    const QString bottomLeft = plot->bottomLeftLabel();
    const QString bottomRight = plot->bottomRightLabel();
    if (!topLeft.isEmpty() || !topRight.isEmpty() || !bottomLeft.isEmpty() || !bottomRight.isEmpty())
    {
        painter->save();
        // Set afresh, so the labels do not depend on what the adapters did with the same painter.
        painter->setClipRect(area);
        // The font size follows the width of the plot, and the side margin follows the font: 5
        // pixels at 11 points, otherwise 3.
        const int points = TPlotBase::cornerLabelPointSize(plot->plotRect().width());
        const double dx = points == 11 ? 5.0 : 3.0;
        const QRectF text = plot->plotRect().adjusted(dx, 2.0, -dx, -2.0);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(points);
        painter->setFont(font);
        painter->setPen(Qt::black);
        if (!bottomLeft.isEmpty())
            painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, bottomLeft);
        if (!bottomRight.isEmpty())
            painter->drawText(text, Qt::AlignRight | Qt::AlignBottom, bottomRight);
        if (!topLeft.isEmpty())
            painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, topLeft);
        if (!topRight.isEmpty())
            painter->drawText(text, Qt::AlignRight | Qt::AlignTop, topRight);
        painter->restore();
    }
    painter->restore();
}

// Opens directly below the button. popup returns at once, so the menu must outlive this call.
void TAbstractPlotter::popupMenuAtButton(QMenu* menu, QToolButton* button)
{
    if (!menu || !button)
        return;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TAbstractPlotter::slotSelectXPar(QString par)
{
    if (!plot || par.isEmpty())
        return;
    plot->setXParameter(par);
    // The choice came from the user, so others are told about it; setParameter itself stays
    // silent.
    plot->emitParameterChanged();
}

void TAbstractPlotter::slotSelectYPar(QString par)
{
    if (!plot || par.isEmpty())
        return;
    plot->setYParameter(par);
    plot->emitParameterChanged();
}

void TAbstractPlotter::slotParameterChanged(int paramIdx)
{
    // sender() is null when the slot is called directly, and the run of the plot's own item is
    // used then.
    auto* run = qobject_cast<TRunItem*>(sender());
    if (!run && plot && plot->baseGroupItem())
        run = plot->baseGroupItem()->runItem();
    if (!plot || !run)
        return;
    const QString name = run->parameterName(paramIdx);
    bool matched = false;
    // An empty name is excluded, as it would match an axis that has no parameter. Both axes may
    // show the same parameter, so both are tested, and a single signal covers the two.
    if (!name.isEmpty() && name == plot->xParameter())
    {
        updateXAxisFromParameter();
        matched = true;
    }
    if (!name.isEmpty() && name == plot->yParameter())
    {
        updateYAxisFromParameter();
        matched = true;
    }
    if (matched)
        plot->emitParameterChanged();
}

// The plot follows its parameter by index when the run renames it.
void TAbstractPlotter::slotParameterShortNameChanged(int paramIdx)
{
    auto* run = qobject_cast<TRunItem*>(sender());
    if (!run && plot && plot->baseGroupItem())
        run = plot->baseGroupItem()->runItem();
    if (!plot || !run || paramIdx < 0)
        return;
    const QString name = run->parameterName(paramIdx);
    bool changed = false;
    // The new name is written straight into the plot instead of through setXParameter, so that
    // adapters and picture are renewed once at the end for both axes. For example, an axis at
    // index 4 that shows "YEL-HLin" takes over "YEL-B-HLin" when the run renames that parameter.
    if (paramIdx == plot->xParameterIndex() && !name.isEmpty() && name != plot->xParameter())
    {
        plot->mXParameter = name;
        updateXAxisFromParameter();
        changed = true;
    }
    else if (paramIdx == plot->xParameterIndex())
    {
        // The name is the same, so only the label or range can differ. Refreshing the axis is
        // enough, and no change is reported.
        updateXAxisFromParameter();
    }
    if (paramIdx == plot->yParameterIndex() && !name.isEmpty() && name != plot->yParameter())
    {
        plot->mYParameter = name;
        updateYAxisFromParameter();
        changed = true;
    }
    else if (paramIdx == plot->yParameterIndex())
    {
        updateYAxisFromParameter();
    }
    if (!changed)
        return;
    // The adapters were made for the old names, so they are built again before the redraw and
    // before others are told.
    rebuildRegionAdapters();
    plot->redraw();
    plot->emitParameterChanged();
}

void TAbstractPlotter::slotDetachStateChanged(bool zoomed)
{
    // A detached plot does not offer to be undocked again. A plotter without a tool bar has no
    // such button.
    if (undockButton)
        setToolButtonVisible(QStringLiteral("btnUndock"), !zoomed);
}
