// The report item kind "Plot": shows one of the analysis workspace's plots, keeps the plot's settings as
// XML text in the item so that the layout carries them, and paints the live plot when printed. Live mode
// lends the workspace's own plot widgets; copy mode (the print layout editor) and print rendering (the
// report printer) give each item a copy of its own.
#pragma once

#include "report/TTemplateWidgetCreator.h"

#include <QList>
#include <QPointer>
#include <QSize>

class QPainter;
class TAssayManager;
class TGroupItem;
class TPlotBase;

class TWidgetCreatorPlot : public TWidgetCreatorAbstract
{
    Q_OBJECT
public:
    TWidgetCreatorPlot(TAssayManager* assayManager, QWidget* owner, const QString& displayName, bool copyPlots,
                       bool printRendering);
    ~TWidgetCreatorPlot() override;

    QWidget* createWidget(const TPropertyMap& properties) override;
    void destroyItem(TTemplateLayoutItem* item) override;
    void registerItem(TTemplateLayoutItem* item) override;
    void setItemEditMode(TTemplateLayoutItem* item, bool on) override;
    void setItemSelected(TTemplateLayoutItem* item, bool selected) override;
    void applyItemProperties(TTemplateLayoutItem* item) override;
    void refreshItem(TTemplateLayoutItem* item) override;
    void printItem(QPainter* painter, TTemplateLayoutItem* item) override;
    void installItemEventFilters(TTemplateLayoutItem* item) override;
    void removeItemEventFilters(TTemplateLayoutItem* item) override;
    QStringList propertyNames(TTemplateLayoutItem* item) override;
    bool ownsItemWidgets() const override;

    // The plot an item shows; null for an item of another kind.
    static TPlotBase* plotOf(TTemplateLayoutItem* item);
    const QList<TPlotBase*>& usedPlots() const { return mUsedPlots; }

    // The plot's current settings as the text "PlotSettings" holds: <Root> with "plotSettings" and its version.
    static QString plotSettingsText(TPlotBase* plot);
    // A text without "<Root>" is wrapped first; one that does not parse, or lacks "plotSettings", changes nothing.
    static bool applyPlotSettingsText(TPlotBase* plot, const QString& text);
    // The item of the main window's group report workspace showing the plot; none for copies.
    static TTemplateLayoutItem* findPlotItem(TPlotBase* plot);
    // Draws the plot for the sample at the painter's origin at that size, then gives it back its own size
    // and sample. Nothing for a size below one unit.
    static void renderPlot(QPainter* painter, TPlotBase* plot, TGroupItem* item, const QSize& size);

public slots:
    virtual void slotOverlaysChanged();
    virtual void slotPersistCurrentSettings(TPlotBase* plot);
    virtual void slotItemGeometryChanged(TTemplateLayoutItem* item, const QRect& rect);
    virtual void slotBaseGroupItemUpdated(TGroupItem* item);
    virtual void persistSettings(TPlotBase* plot);

private:
    TPlotBase* findFreePlot(const TPropertyMap& properties) const;
    void setToolButtons(TTemplateLayoutItem* item, TPlotBase* plot);

    QList<TPlotBase*> mUsedPlots;
    QPointer<TAssayManager> mAssayManager;
    bool mCopyPlots = false;
    bool mPrintRendering = false;
    bool mBusy = false;
};
