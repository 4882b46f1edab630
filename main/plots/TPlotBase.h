// The widget of one plot: the plot area with its axes, label bands and title, the data-to-screen mapping,
// the display properties, the gate, the corner labels and the region editors. What the plot shows and how
// the user works with it is the business of its exchangeable plotter.
#pragma once

#include "kit/TAspectRatioMixIn.h"
#include "kit/TXML.h"
#include "model/TGroupItem.h"
#include "plots/TPlotAxis.h"

#include <QFont>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QVariantMap>

// Forward declarations are enough here because this header uses these types only through pointers.
// Accessors that unwrap a QPointer to such a type, like gate() or plotter(), have to be defined
// where the full class is known, since QPointer casts from QObject*. baseGroupItem() can be inline
// only because TGroupItem.h is included above.
class QAction;
class QImage;
class QMouseEvent;
class QPainter;
class TAbstractPlotter;
class TAbstractRegionAdapter;
class TAssayManager;
class TGate;
class TOverlayModel;
class TParameterSelector;
class TPlotSettings2;

// QFrame has to stay the first base, because moc expects the QObject branch there. Q_INTERFACES
// lets qobject_cast find the TXML side of a plain QObject or QWidget pointer. The properties are
// reachable by name at run time, so setProperty("dotSize", 2.0) ends in setDotSize(); renaming one
// compiles but breaks callers that use the string. Objects that may be deleted elsewhere are
// mostly held in QPointers, which turn null by themselves, while raw pointer members do not.
class TPlotBase : public QFrame, public TXML, public TAspectRatioMixIn
{
    Q_OBJECT
    Q_INTERFACES(TXML)
    Q_PROPERTY(QFont axisLabelFont READ axisLabelFont WRITE setAxisLabelFont)
    Q_PROPERTY(QFont axisScaleFont READ axisScaleFont WRITE setAxisScaleFont)
    Q_PROPERTY(QPointF axisLabelInsets READ axisLabelInsets WRITE setAxisLabelInsets)
    Q_PROPERTY(double majorTickLength READ majorTickLength WRITE setMajorTickLength)
    Q_PROPERTY(double majorTickWidth READ majorTickWidth WRITE setMajorTickWidth)
    Q_PROPERTY(double minorTickLength READ minorTickLength WRITE setMinorTickLength)
    Q_PROPERTY(double minorTickWidth READ minorTickWidth WRITE setMinorTickWidth)
    Q_PROPERTY(double plotAreaFrameWidth READ plotAreaFrameWidth WRITE setPlotAreaFrameWidth)
    Q_PROPERTY(double graphFrameWidth READ graphFrameWidth WRITE setGraphFrameWidth)
    Q_PROPERTY(double dotSize READ dotSize WRITE setDotSize)
    Q_PROPERTY(QRectF plotRect READ plotRect)
    Q_PROPERTY(QString plotName READ plotName WRITE setPlotName)
    Q_PROPERTY(QString plotTitle READ plotTitle)
    Q_PROPERTY(bool axisLocked READ axisLocked WRITE setAxisLocked)
    Q_PROPERTY(QString xAxisLabel READ xAxisLabel WRITE setXAxisLabel)
    Q_PROPERTY(QString yAxisLabel READ yAxisLabel WRITE setYAxisLabel)

    friend class TAbstractPlotter;

public:
    enum GraphPart
    {
        inOther = 0,
        inPlotArea = 1,
        inXAxis = 2,
        inYAxis = 3,
        inXLabel = 4,
        inYLabel = 5
    };
    // Registers the enumerator names with the meta-object, so renaming one also changes the text
    // that QMetaEnum and qDebug give for it.
    Q_ENUM(GraphPart)

    TPlotBase(QWidget* parent = nullptr, TAssayManager* assayManager = nullptr, bool useBackingImage = false);
    ~TPlotBase() override;

    // The keys plot menus offer, in their order.
    static QStringList plotTypeList();
    // Point size of the corner labels' font for a plot area of this width.
    static int cornerLabelPointSize(double plotAreaWidth);

    QFont axisLabelFont() const { return mAxisLabelFont; }
    void setAxisLabelFont(const QFont& font);
    QFont axisScaleFont() const { return mAxisScaleFont; }
    void setAxisScaleFont(const QFont& font);
    QPointF axisLabelInsets() const { return mAxisLabelInsets; }
    void setAxisLabelInsets(const QPointF& insets);
    double majorTickLength() const { return mMajorTickLength; }
    void setMajorTickLength(double length);
    double majorTickWidth() const { return mMajorTickWidth; }
    void setMajorTickWidth(double width);
    double minorTickLength() const { return mMinorTickLength; }
    void setMinorTickLength(double length);
    double minorTickWidth() const { return mMinorTickWidth; }
    void setMinorTickWidth(double width);
    double plotAreaFrameWidth() const { return mPlotAreaFrameWidth; }
    void setPlotAreaFrameWidth(double width);
    double graphFrameWidth() const { return mGraphFrameWidth; }
    void setGraphFrameWidth(double width);
    double dotSize() const { return mDotSize; }
    void setDotSize(double size);
    // Has no setter, and its property is read-only too. The three rectangles are results of the
    // layout, not settings.
    QRectF plotRect() const { return mPlotRect; }
    QRectF xLabelRect() const { return mXLabelRect; }
    QRectF yLabelRect() const { return mYLabelRect; }
    QString plotName() const { return mPlotName; }
    // Not const, unlike the getters around it, so it can't be called through a const plot.
    QString plotTitle();
    bool axisLocked() const { return mAxisLocked; }
    bool showPlotNameInTitle() const { return mShowPlotNameInTitle; }
    bool showGateInTitle() const { return mShowGateInTitle; }
    bool regionsVisible() const { return mRegionsVisible; }
    bool snapTicksToPixels() const { return mSnapTicksToPixels; }

    QString xParameter() const { return mXParameter; }
    QString yParameter() const { return mYParameter; }
    QString rememberedYParameter() const { return mRememberedYParameter; }
    // Both indexes start at -1, so check for a negative value before using one to index a list.
    int xParameterIndex() const { return mXParameterIndex; }
    int yParameterIndex() const { return mYParameterIndex; }

    // Backed by a QPointer, so it yields null when no gate is set and also after the gate has been
    // destroyed. Test the result at each use and don't cache it.
    TGate* gate() const;
    void setGate(TGate* gate, bool notify = true);
    TGate* backgroundGate() const;
    void setBackgroundGate(TGate* gate);
    int histoCount() const { return mHistoCount; }
    void setHistoCount(int count, bool notify = true);

    QRectF worldRect() const;
    void setWorldRect(const QRectF& rect);
    // Recomputed first when stale.
    const QTransform& mapping() const;
    // Both mappings are returned by reference to members that a later recomputation overwrites.
    // Take a copy if the old transform is needed across a change of size, axis or world rectangle.
    const QTransform& inverseMapping() const;
    void updateMapping();

    // The width / height the plot keeps; the plotter may set it when it is installed.
    double aspectRatio() const { return mAspectRatio; }
    void setAspectRatio(double ratio);
    // Overrides the mix-in's query, which asks for the ratio at a given frame size. The overload
    // without an argument just reads the stored value.
    double aspectRatio(QSize frameSize) override;

    // Starts out null, so callers have to be ready for a plot that has no image.
    QImage* backingImage() const { return mBackingImage; }
    bool repaintPending() const { return mRepaintPending; }
    void setRepaintPending(bool pending) { mRepaintPending = pending; }
    // The backing image's picture, kept across a passing change of size and run (another run printed
    // through this plot), so that the screen is not drawn again afterwards when what it shows is the same.
    struct TShownPicture
    {
        // QImage is implicitly shared, so holding it here costs no pixel copy until one of the two
        // sides is painted on and detaches.
        QImage image;
        bool repaintPending = true;
        // A default QSize is -1 by -1, which no widget can have, so a snapshot that was never
        // filled matches no real plot size.
        QSize size;
        // A plain pointer that isn't cleared when the item is deleted. It serves to tell which run
        // the picture belongs to and shouldn't be dereferenced later.
        TGroupItem* item = nullptr;
    };
    // Returned by value, so the caller keeps the snapshot. Take it before the passing change and
    // hand it to restoreShownPicture() afterwards.
    TShownPicture shownPicture() const;
    // Puts the picture back when the plot is again at its size and run; otherwise it is drawn as usual.
    void restoreShownPicture(const TShownPicture& shown);
    bool isPolished() const { return mPolished; }

    // Hands out the list itself, not a copy, so callers change the plot's editors in place and no
    // setter runs. The entries are raw pointers: take an adapter out of the list before deleting
    // it.
    QList<TAbstractRegionAdapter*>& regionAdapters() { return mRegionAdapters; }
    TOverlayModel* attachedModel() const;
    TAssayManager* assayManager() const { return mAssayManager; }

    // The items shown together with the base group item (the wells selected on the plate); empty means none.
    QList<TGroupItem*> selection() const;
    void setSelection(const QList<TGroupItem*>& items);

    // The order is bottom left, bottom right, top left, top right, while the getters below begin
    // with the top. All four are strings, so swapped arguments compile without a warning.
    void setCornerLabels(const QString& bottomLeft, const QString& bottomRight, const QString& topLeft,
                         const QString& topRight, bool notify = true);
    QString topLeftLabel() const { return mTopLeftLabel; }
    QString topRightLabel() const { return mTopRightLabel; }
    QString bottomLeftLabel() const { return mBottomLeftLabel; }
    QString bottomRightLabel() const { return mBottomRightLabel; }

    bool isDetached() const { return mDetached; }
    void setDetached(bool detach, bool withSettingsPanel);
    void setDetachContainer(QWidget* container);
    QWidget* detachContainer() const { return mDetachContainer; }
    void setToolWidgetVisible(bool visible);
    void relayout();

    // QDom nodes are handles to shared data, so a child appended to the by-value parent does end
    // up in the caller's document.
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

    // Qt layouts ask for this only when the widget reports hasHeightForWidth(), which for a widget
    // without a layout of its own depends on its size policy.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    virtual QString plotType() const;
    virtual QString xAxisLabel() const { return mXAxisLabelText; }
    // Subclasses may supply another axis, so code that needs the effective one should call this
    // accessor and not read the member. The result is a reference, so an override has to return an
    // object that outlives the call.
    virtual const TPlotAxis& xAxis() const { return mXAxis; }
    virtual QString yAxisLabel() const { return mYAxisLabelText; }
    virtual const TPlotAxis& yAxis() const { return mYAxis; }
    virtual void setPlotName(const QString& name);
    virtual void setAxisLocked(bool locked);
    virtual void setShowPlotNameInTitle(bool show);
    virtual void setShowGateInTitle(bool show);
    virtual void setRegionsVisible(bool visible);
    virtual void setToolVisible(const QString& key, bool visible);
    virtual bool isToolVisible(const QString& key) const;
    virtual void setUndockButtonVisible(bool visible);
    virtual void setPlotTypeButtonVisible(bool visible);
    virtual void setPlotGateButtonVisible(bool visible);
    virtual void setNewRegionButtonVisible(bool visible);
    virtual void setNewStatButtonVisible(bool visible);
    virtual void setXAxisLabel(const QString& text);
    virtual void setXAxis(const TPlotAxis& axis);
    virtual void setXParameter(const QString& name);
    virtual void setYAxisLabel(const QString& text);
    virtual void setYAxis(const TPlotAxis& axis);
    virtual void setYParameter(const QString& name);
    virtual GraphPart graphPartAt(const QPointF& point) const;
    virtual void paintTo(QPainter* painter);
    // Null when no item is set and again once the item has been destroyed.
    virtual TGroupItem* baseGroupItem() const { return mBaseGroupItem; }
    virtual QAction* plotTypeAction(const QString& key) const;
    // Unlike setGate(), notify has no default here, so each caller decides explicitly whether the
    // change is announced.
    virtual void setPlotter(TAbstractPlotter* plotter, bool notify);
    virtual TAbstractPlotter* plotter() const;
    virtual void resetXAxis();
    virtual void resetYAxis();
    virtual void applySettings(TPlotSettings2* settings);
    virtual void setPlotProperties(const QVariantMap& properties);
    // Returns a copy: changing an entry in it leaves the plot as it was until the map goes back
    // through setPlotProperties(), or the single value through setPlotProperty().
    virtual QVariantMap plotProperties() const { return mPlotProperties; }
    virtual QVariant plotProperty(const QString& key, const QVariant& defaultValue);
    virtual void setPlotProperty(const QString& key, const QVariant& value);

public slots:
    virtual void polish();
    virtual void regionChanged();
    virtual void dataChanged();
    // The defaulted bool lets QAction::triggered(bool) connect directly, while code can still call
    // copyPlot() without arguments.
    virtual void copyPlot(bool checked = false);
    virtual void slotSetBaseGroupItem(TGroupItem* item);
    void slotToggleDetachState();
    virtual void redraw();

protected slots:
    virtual void slotPlotTypeActionHandler();

public:
    virtual void updateLayout();
    virtual QString chooseParameter(QMouseEvent* event, const QString& current);
    virtual TParameterSelector* openParameterSelector(QMouseEvent* event, const QString& current);
    virtual void drawGraphFrame(QPainter* painter);
    virtual void drawXLabel(QPainter* painter);
    virtual void drawYLabel(QPainter* painter);
    virtual void drawXAxis(QPainter* painter);
    virtual void drawYAxis(QPainter* painter);
    virtual void drawPlotAreaFrame(QPainter* painter);
    virtual void drawTitle(QPainter* painter);
    // divisions is an optional output and null by default, so an override has to test it before
    // writing.
    virtual double tickStep(double axisMax, int* divisions = nullptr) const;
    virtual void emitParameterChanged();
    virtual QAction* addPlotTypeAction(const QString& key, const QString& text);
    virtual TAbstractPlotter* createPlotter(const QString& key);

signals:
    // Declared for connections; the plotter runs the context menus.
    void contextMenuSignal(QContextMenuEvent* event, TPlotBase::GraphPart part);
    // The event is valid only while it is being delivered, so receivers need a direct connection;
    // a queued one would get a dangling pointer. The plot is passed along so that one receiver can
    // serve several plots.
    void xScaleContextSignal(TPlotBase* plot, QContextMenuEvent* event, TPlotBase::GraphPart part);
    void yScaleContextSignal(TPlotBase* plot, QContextMenuEvent* event, TPlotBase::GraphPart part);
    void xLabelContextSignal(TPlotBase* plot, QContextMenuEvent* event, TPlotBase::GraphPart part);
    void yLabelContextSignal(TPlotBase* plot, QContextMenuEvent* event, TPlotBase::GraphPart part);
    void plotAreaContextSignal(TPlotBase* plot, QContextMenuEvent* event, TPlotBase::GraphPart part);
    void xAxisChanged(TPlotBase* plot);
    void yAxisChanged(TPlotBase* plot);
    void signalPlotTypeChanged(TPlotBase* plot);
    void signalParameterChanged(TPlotBase* plot);
    void signalGateChanged(TPlotBase* plot);
    // Carries no plot pointer, so a receiver connected to several plots has to identify the sender
    // some other way.
    void signalMappingUpdated();
    void signalHistoCountScaleChanged(TPlotBase* plot);
    void signalPlotLabelsChanged(TPlotBase* plot);
    void signalPlotZoomChanged(TPlotBase* plot);
    void signalPlotPropertiesChanged(TPlotBase* plot);
    void signalDetachStateChanged(bool detached);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Key events arrive only while the plot has keyboard focus, so they depend on its focus
    // policy.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Qt delivers drag and drop events only to widgets with acceptDrops switched on, and a drop
    // follows only if the drag was accepted.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void computeMapping();
    // Setting a flag in place of computing at once lets several changes in a row cost one
    // computation, done when mapping() is next asked for.
    void markMappingStale();

    QString mPlotName;
    bool mShowPlotNameInTitle = true;
    bool mShowGateInTitle = true;
    bool mRegionsVisible = true;
    QVariantMap mPlotProperties;
    QString mXParameter;
    QString mYParameter;
    QString mRememberedYParameter;
    int mXParameterIndex = -1;
    int mYParameterIndex = -1;
    int mHistoCount = 100;
    QImage* mBackingImage = nullptr;
    bool mUseBackingImage = false;
    // Starts true because a new plot has no picture yet that could be reused.
    bool mRepaintPending = true;
    QPointer<TGroupItem> mBaseGroupItem;
    QPointer<TAbstractPlotter> mPlotter;
    QList<TAbstractRegionAdapter*> mRegionAdapters;
    QPointer<TGate> mGate;
    QPointer<TGate> mBackgroundGate;
    bool mPolished = false;
    bool mMappingStale = false;
    // A default QTransform is the identity, so until a mapping has been computed the point (10,
    // 20) maps to (10, 20).
    QTransform mMapping;
    QTransform mInverseMapping;
    // Keyed by the plot type key, the same kind of string that plotTypeAction() and
    // createPlotter() take.
    QMap<QString, QAction*> mPlotTypeActions;
    QFont mAxisScaleFont;
    QFont mAxisLabelFont;
    QPointF mAxisLabelInsets;
    // Starts as a 200 by 200 square and not empty, so a scale derived from its width or height
    // before the first layout doesn't divide by zero.
    QRectF mPlotRect{0.0, 0.0, 200.0, 200.0};
    // The label bands start as null rectangles, which contain no point, so a hit test against them
    // fails until they have been laid out.
    QRectF mXLabelRect;
    QRectF mYLabelRect;
    double mMajorTickLength = 4.0;
    double mMinorTickLength = 2.0;
    double mMajorTickWidth = 1.0;
    double mMinorTickWidth = 0.75;
    double mPlotAreaFrameWidth = 1.0;
    double mGraphFrameWidth = 1.0;
    double mDotSize = 1.0;
    // Width divided by height: 1.0 gives a square, and 1.5 would pair a width of 300 with a height
    // of 200.
    double mAspectRatio = 1.0;
    bool mAxisLocked = false;
    QString mTopLeftLabel;
    QString mTopRightLabel;
    QString mBottomLeftLabel;
    QString mBottomRightLabel;
    bool mSnapTicksToPixels = true;
    QString mXAxisLabelText;
    QString mYAxisLabelText;
    TPlotAxis mXAxis;
    TPlotAxis mYAxis;
    QWidget* mDetachContainer = nullptr;
    QWidget* mSavedParent = nullptr;
    bool mDetached = false;
    QPointer<TOverlayModel> mOverlayModel;
    // A plain pointer that isn't cleared if the manager is destroyed, unlike the QPointer members
    // nearby.
    TAssayManager* mAssayManager = nullptr;
    // When a selected item is deleted its entry turns null but stays in the list: with three items
    // selected and one deleted, the size is still 3. Code that walks the list has to skip nulls,
    // and the size alone doesn't tell how many items are left.
    QList<QPointer<TGroupItem>> mSelection;
};
