// What every kind of plot shares: the small tool bar with its menus, the paint pipeline over the plot
// widget's backing image, the layout of the plot's rectangles, the binding of the axes to the parameters of
// the run shown, the region editors on the plot and the routing of mouse presses by plot part.
#pragma once

#include "plots/TPlotAxis.h"
#include "plots/TPlotLabelWorkspace.h"

#include <QCursor>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

class QAction;
class QContextMenuEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;

class QGroupBox;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TAbstractRegionAdapter;
class TAnalysisMethod;
class TEditSlider;
class TGroupItem;
class TPlotBase;
class TRegion;
class TRegionManager;
class TStatItemModel;
class TStatItemTablePanel;
class TStatTemplate;
class TTemplateWorkspaceForAnalyzedGroup;

// What the stat-marker question exchanges with its callers.
struct TNewStatsRequest
{
    QString markerName;
    QString statName;
    QString kindLabel;
    bool quadrant = false;
    QList<int> metricCodes;
    QStringList statNames;
    QStringList parameterNames;
    QList<int> quadrantFlags;
    bool showOnPlot = false;
    bool createMarker = true;
};

class TAbstractPlotter : public QObject
{
    Q_OBJECT

public:
    explicit TAbstractPlotter(QObject* parent);
    ~TAbstractPlotter() override;

    TPlotBase* plotWidget() const { return plot; }
    // The tool bar in the plot's top right corner; null before setUpInterface.
    QFrame* toolWidget() const { return toolBar; }
    QToolButton* toolButton(const QString& name) const;
    QMenu* plotTypeMenuOf() const { return plotTypeMenu; }
    QMenu* plotGateMenuOf() const { return plotGateMenu; }
    QMenu* newRegionMenuOf() const { return newRegionMenu; }
    QMenu* statMarkerMenuOf() const { return statMarkerMenu; }
    QAction* copyPlotActionOf() const { return copyPlotAction; }
    TAbstractRegionAdapter* currentAdapterOf() const;
    bool isDragArmed() const { return dragArmed; }
    QRectF fullRangeOf() const { return fullRange; }
    QSizeF minZoomSizeOf() const { return minZoomSize; }
    int zoomToolOf() const { return zoomTool; }
    bool isZoomDragging() const { return zoomDragging; }
    QCursor plotCursorOf() const { return plotCursor; }
    bool isDrawingPolygon() const { return freehandActive; }
    bool isNearPolygonStart() const { return freehandNearStart; }
    QPolygonF polygonPoints() const { return freehandPoints; }
    // What a drag of the current editor's region carries: the region, this plot, its gate and the group
    // shown, behind this process's token; null without such an editor.
    QMimeData* regionDragData() const;
    // The entries the plot's context menu gets for this event; contextMenuEvent runs them.
    void fillContextMenu(QMenu* menu, QContextMenuEvent* event);

    void setZoomMode(bool on);
    bool isZoomMode() const { return zoomMode; }
    void drawFreehandPolygon(QPainter* painter);
    void drawZoomRubberBand(QPainter* painter);

    virtual QString plotTypeName() const;
    virtual void setToolButtonVisible(const QString& name, bool visible);
    virtual bool isToolButtonVisible(const QString& name) const;
    virtual QGroupBox* createSettingsPanel(QWidget* parent);
    virtual TRegion* createEllipticRegion(const QString& name);
    virtual void install(TPlotBase* plotWidget) = 0;
    virtual void detach();
    virtual QToolButton* addToolButton(const QString& name, const QString& toolTip, const QIcon& icon);
    virtual QToolButton* addToolButton(const QString& name, const QString& toolTip, const QString& icon32,
                                       const QString& icon24, const QString& icon16);
    virtual void setUpInterface();
    virtual void applyPalette();
    virtual bool paint(QPaintEvent* event);
    // The plot's whole picture made into its backing image now, as its paint would.
    void makePicture();
    virtual bool mousePressEvent(QMouseEvent* event);
    virtual bool mouseMoveEvent(QMouseEvent* event);
    virtual bool mouseReleaseEvent(QMouseEvent* event);
    virtual bool keyPressEvent(QKeyEvent* event);
    virtual bool keyReleaseEvent(QKeyEvent* event);
    virtual bool reservedHookA(QEvent* event);
    virtual bool contextMenuEvent(QContextMenuEvent* event);
    virtual bool reservedHookB(QEvent* event);
    virtual bool dropEvent(QDropEvent* event);
    virtual void focusInEvent(QFocusEvent* event);
    virtual void focusOutEvent(QFocusEvent* event);
    virtual void selectAdapter(TAbstractRegionAdapter* adapter);
    virtual void deselectAllAdapters();
    virtual void zoomToRubberBand();
    virtual void zoomToFullRange();
    virtual void pan();
    virtual void plotAreaPressEvent(QMouseEvent* event);
    virtual void startRegionDrag();
    virtual bool acceptsRegion(TRegion* region);
    virtual void setXAxisLabel(const QString& text);
    virtual void setXAxis(const TPlotAxis& axis);
    virtual void setXParameter(const QString& name);
    virtual void updateXAxisFromParameter();
    virtual void popupXParameterSelector(QMouseEvent* event);
    virtual void xAxisPressEvent(QMouseEvent* event);
    virtual void xLabelPressEvent(QMouseEvent* event);
    virtual void setYAxisLabel(const QString& text);
    virtual void setYAxis(const TPlotAxis& axis);
    virtual void setYParameter(const QString& name);
    virtual void updateYAxisFromParameter();
    virtual void popupYParameterSelector(QMouseEvent* event);
    virtual void yAxisPressEvent(QMouseEvent* event);
    virtual void yLabelPressEvent(QMouseEvent* event);
    virtual void rebuildRegionAdapters();
    virtual void setGroupItem(TGroupItem* item);
    virtual void paintPlot(QPainter* painter, QPaintEvent* event, void* aux);
    virtual void layoutPlotAreas();
    virtual void drawData(QPainter* painter, void* aux);
    virtual void drawRegionsAndCornerLabels(QPainter* painter);
    virtual void addRegionStatActions(QMenu* menu);
    virtual void newStatsForRegion(TRegion* region);
    virtual bool askStatMarker(QString& markerName, QString& statName);
    virtual bool askNewStats(TNewStatsRequest& request);
    virtual void setCornerLabels(const QString& upperLeft, const QString& upperRight,
                                 const QString& lowerLeft, const QString& lowerRight);
    virtual void cornerLabels(QString& upperLeft, QString& upperRight, QString& lowerLeft,
                              QString& lowerRight) const;
    virtual bool hasCornerLabels() const;
    virtual TStatTemplate* statTemplate() const;
    virtual TTemplateWorkspaceForAnalyzedGroup* reportWorkspace() const;
    virtual void setCornerLabelsFromQuadStat(const QString& statName, const QMap<int, bool>& quadrants);
    virtual QString statFieldText(const QString& statName, int quadrantFlag) const;
    virtual TRegion* createRectRegion(const QString& name);
    virtual TRegion* createHistRegion(const QString& name);
    virtual TRegion* createPolyRegion(const QString& name, const QPolygonF& points);
    virtual TRegion* createQuadRegion(const QString& name);
    virtual TRegion* createTiltRegion(const QString& name);
    // True after telling the user why no region can be made.
    virtual bool refuseRegionCreation(const QString& title);
    virtual void setPlotCursor(const QCursor& cursor);
    virtual void updatePlotCursor();
    // The report workspace's side of the corner labels; null outside a report workspace.
    virtual TPlotLabelWorkspace* labelWorkspace() const;
    // Whether an access right keeps the current user from this command.
    virtual bool isRestricted(const char* key) const;

signals:
    void signalFreehandPolyComplete();
    void signalZoomStateChanged(bool zoomed);
    void signalIsAcqManagerBusy(bool& isBusy);

protected slots:
    virtual void slotPlotSettings(bool checked);
    virtual void slotSelectXPar(QString par);
    virtual void slotSelectYPar(QString par);
    virtual void popupPlotType();
    virtual void popupPlotGate();
    virtual void popupNewRegion();
    virtual void popupNewRegionMenu();
    virtual void popupStatMarker();
    virtual void popupStatMarkerMenu();
    virtual void slotShowOverlayDialog();
    virtual void slotZoom();
    virtual void slotNewEllipticRegion(bool checked);
    virtual void slotNewRectRegion(bool checked);
    virtual void slotNewHistRegion(bool checked);
    virtual void slotNewOctagonalRegion(bool checked);
    virtual void slotNewPolyRegion(bool checked);
    virtual void slotNewQuadRegion(bool checked);
    virtual void slotNewTiltRegion(bool checked);
    virtual bool getNewRegionName(QString xPar, QString yPar, QString& regionName, int& regionIndex);
    virtual void slotNewEllipticStatMarker(bool checked);
    virtual void slotNewRectStatMarker(bool checked);
    virtual void slotNewOctagonalStatMarker(bool checked);
    virtual void slotNewPolyStatMarker(bool checked);
    virtual void slotNewQuadStatMarker(bool checked);
    virtual void slotNewHistStatMarker(bool checked);
    virtual void slotNewCustomStat(bool checked);
    virtual void slotShowStatSetup(bool checked);
    virtual void slotEditPlotCornerLabels(bool checked);
    virtual void slotParameterChanged(int paramIdx);
    virtual void slotParameterShortNameChanged(int paramIdx);
    void slotZoomStateChangeHandler(bool flag);
    void slotCreateNewFreehandPolyRegion();
    void slotCreateNewFreehandPolyStatMarker();
    void slotDetachStateChanged(bool zoomed);

protected:
    // Pops the menu up under the button of that name.
    void popupMenuAtButton(QMenu* menu, QToolButton* button);
    void connectRunItem(TGroupItem* item);
    // The start of installing a plotter of a parameter pair: keeps the plot, makes it square, lays it out
    // and builds the common tool bar; false without a plot.
    bool installSquare(TPlotBase* plotWidget);
    // True for a region of 2 or 3 parameters on the plot's X and Y parameters.
    bool isRegionOfThePair(const TRegion* region) const;
    // The paint of a plot without backing image: the whole picture straight onto the widget.
    void paintWithoutImage(QPainter* painter, QPaintEvent* event);
    // What goes over the plot's picture: regions, corner labels, the polygon being drawn, the zoom band.
    void drawOverPicture(QPainter* painter);
    // Which image's data a picture was made in: another (a new size) holds none yet.
    static qint64 pictureSerial(const QImage& image);
    // The zoom tool button of the plots that zoom, with its tool tip and the switch of its icon.
    void addZoomButton();
    // The plot's settings box: an empty row of sliders named "plotSettings", kept as settingsPanel; null
    // without a parent.
    QGroupBox* newSettingsPanel(QWidget* parent);
    // Puts the slider into the box's row showing value; returns it for the connection of its changes.
    TEditSlider* addSettingsSlider(QGroupBox* box, TEditSlider* slider, double value);

    // Polygon drawing and zoom parts of the event handlers; true when they took the event.
    bool freehandMousePress(QMouseEvent* event);
    bool freehandMouseMove(QMouseEvent* event);
    bool freehandKeyPress(QKeyEvent* event);
    bool zoomMousePress(QMouseEvent* event);
    bool zoomMouseMove(QMouseEvent* event);
    void zoomMouseRelease(QMouseEvent* event);
    bool zoomKeyPress(QKeyEvent* event);
    bool zoomKeyRelease(QKeyEvent* event);
    void beginFreehandPolygon();
    void endFreehandPolygon();

    // The region manager, gate manager and method of the shown item, each null when missing.
    TRegionManager* shownRegionManager() const;
    TAnalysisMethod* shownMethod() const;
    // A region of the kind, named and given the plot's parameters and ranges; null without run or method.
    TRegion* prepareNewRegion(TRegion* region, const QString& name, bool histogram);
    // Files the prepared region in the manager and the method's region list and selects its editor.
    TRegion* registerNewRegion(TRegion* region);
    void selectRegionAdapterOf(TRegion* region);
    // The marker question, the region made by create, its stats and the corner labels.
    void runMarkerSequence(const QString& kindLabel, bool quadrant, bool polygon,
                           TRegion* (TAbstractPlotter::*create)(const QString&));
    void addMarkerStats(const TNewStatsRequest& request, TRegion* region);
    // The region of a "New Stat for" entry while it is still one of the method's regions.
    TRegion* liveRegion(const QVariant& data) const;
    void plotGateChosen(QAction* action);
    void statMarkerChosen(QAction* action);
    TStatItemTablePanel* statsPanel() const;
    void showStatsPanel();

    TPlotBase* plot = nullptr;
    QPointer<QFrame> toolBar;
    QVBoxLayout* toolBarLayout = nullptr;
    QPointer<QGroupBox> settingsPanel;
    QToolButton* undockButton = nullptr;
    QToolButton* zoomButton = nullptr;
    QToolButton* plotTypeButton = nullptr;
    QToolButton* plotGateButton = nullptr;
    QToolButton* newRegionButton = nullptr;
    QToolButton* newStatButton = nullptr;
    QToolButton* overlayButton = nullptr;
    QMenu* plotTypeMenu = nullptr;
    QMenu* newRegionMenu = nullptr;
    QMenu* plotGateMenu = nullptr;
    QMenu* statMarkerMenu = nullptr;
    QAction* copyPlotAction = nullptr;
    QAction* plotSettingsAction = nullptr;
    QAction* newEllipticRegionAction = nullptr;
    QAction* newRectRegionAction = nullptr;
    QAction* newHistRegionAction = nullptr;
    QAction* newOctagonalRegionAction = nullptr;
    QAction* newPolyRegionAction = nullptr;
    QAction* newQuadRegionAction = nullptr;
    QAction* newTiltRegionAction = nullptr;
    QAction* newEllipticMarkerAction = nullptr;
    QAction* newRectMarkerAction = nullptr;
    QAction* newQuadMarkerAction = nullptr;
    QAction* newOctagonalMarkerAction = nullptr;
    QAction* newPolyMarkerAction = nullptr;
    QAction* newHistMarkerAction = nullptr;
    QAction* newCustomStatAction = nullptr;
    QAction* showStatSetupAction = nullptr;
    QAction* editCornerLabelsAction = nullptr;
    QPoint pressPos;
    QPointer<TAbstractRegionAdapter> currentAdapter;
    bool dragArmed = false;
    QMap<QString, QWidget*> toolButtons;
    QRectF fullRange;
    QSizeF minZoomSize;
    QCursor plotCursor;
    QPointF freehandMouse;
    QPolygonF freehandPoints;
    bool freehandActive = false;
    bool freehandNearStart = false;
    int zoomTool = 0;
    bool zoomMode = false;
    bool zoomDragging = false;
    QPointF zoomStart;
    QPointF zoomCurrent;

    // The run item whose parameter signals this plotter follows.
    QPointer<QObject> followedRun;
    QPointer<QObject> followedGroup;

    // Made by the first plotter; kept until the program ends.
    static QCursor* sZoomInCursor;
    static QCursor* sZoomOutCursor;
    static QIcon* sZoomUncheckedIcon;
    static QIcon* sZoomCheckedIcon;

private:
    // The X-axis (true) or Y-axis form of updateXAxisFromParameter and popupXParameterSelector.
    void updateAxisFromParameter(bool xAxis);
    void popupParameterSelector(QMouseEvent* event, bool xAxis);
    // The X and Y setters of the plot's axes, label and parameter: the same steps on the axis's own members.
    void setAxisLabel(QString TPlotBase::*label, QRectF (TPlotBase::*labelRect)() const, const QString& text);
    void setAxis(TPlotAxis TPlotBase::*member, const TPlotAxis& axis);
    void setParameter(QString TPlotBase::*member, void (TPlotBase::*resetAxis)(), const QString& name);
    // The image data the last picture was made in.
    qint64 mShownSerial = -1;
};
