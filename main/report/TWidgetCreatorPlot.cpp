/*
 * Puts a plot inside an aspect ratio frame as the item's widget and carries the plot's settings to
 * and from the item as XML. createWidget() picks a plot, lends or copies it and connects its
 * change signals; registerItem() gives the item its default properties. Changes on the plot come
 * back through slotPersistCurrentSettings() to persistSettings(), while applyItemProperties()
 * pushes stored values into the plot. mBusy is raised during that push so that the signals it
 * causes are not saved as new changes. mUsedPlots lists the plots on show until destroyItem()
 * releases them.
 */
#include "report/TWidgetCreatorPlot.h"

#include "kit/TAspectRatioWidget.h"
#include "kit/TMainWindowServices.h"
#include "model/TGroupItem.h"
#include "plots/TAssayManager.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotSettings2.h"
#include "regions/TAnalysisMethod.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"

#include <QApplication>
#include <QDomDocument>
#include <QPainter>
#include <QResizeEvent>

namespace
{
const QString kPlotName = QStringLiteral("PlotName");
const QString kPlotSettings = QStringLiteral("PlotSettings");

struct ToolKey
{
    const char* key;
    const char* button;
};
// In the order their visibility is applied.
const ToolKey kTools[] = {
    {"ShowZoomTool.bool", "btnUndock"},       {"ShowPlotZoomTool.bool", "btnZoomIn"},
    {"ShowPlotTypeTool.bool", "btnPlotType"}, {"ShowGateTool.bool", "btnPlotGate"},
    {"ShowNewRegionTool.bool", "btnNewRegion"}, {"ShowStatTool.bool", "btnNewStat"},
    {"ShowOverlayTool.bool", "btnOverlay"},
};

// Resizing a widget that is not shown delivers no resize event; the plot lays itself out on one.
void resizePlot(TPlotBase* plot, const QSize& size)
{
    const QSize old = plot->size();
    if (old == size)
        return;
    plot->resize(size);
    if (!plot->isVisible())
    {
        QResizeEvent event(size, old);
        QApplication::sendEvent(plot, &event);
    }
}
} // namespace

TWidgetCreatorPlot::TWidgetCreatorPlot(TAssayManager* assayManager, QWidget* owner, const QString& displayName,
                                       bool copyPlots, bool printRendering)
    : TWidgetCreatorAbstract(owner, QStringLiteral("Plot"), displayName)
    , mAssayManager(assayManager)
    , mCopyPlots(copyPlots)
    , mPrintRendering(printRendering)
{
}

// The loop relies on destroyItem() taking the item out of items(). Inside a destructor the call
// reaches this class's version, not one of a subclass.
TWidgetCreatorPlot::~TWidgetCreatorPlot()
{
    // Copies are ours; the workspace's own plots go back to it.
    while (!items().isEmpty())
        destroyItem(items().last());
}

TPlotBase* TWidgetCreatorPlot::plotOf(TTemplateLayoutItem* item)
{
    auto* frame = item ? qobject_cast<TAspectRatioWidget*>(item->widget()) : nullptr;
    return frame ? qobject_cast<TPlotBase*>(frame->widget()) : nullptr;
}

TPlotBase* TWidgetCreatorPlot::findFreePlot(const TPropertyMap& properties) const
{
    if (!mAssayManager)
        return nullptr;
    // Compares names, not pointers: in copy mode mUsedPlots holds copies, which share the name but
    // not the address with the assay manager's plots.
    auto used = [this](TPlotBase* plot) {
        for (TPlotBase* shown : mUsedPlots)
            if (shown && shown->plotName() == plot->plotName())
                return true;
        return false;
    };
    // A requested name is binding: if that plot is missing or already shown, the result is null
    // and no other plot steps in. With plots A, B and C and A in use, asking for A gives null,
    // while giving no name yields B.
    const auto named = properties.constFind(kPlotName);
    if (named != properties.constEnd())
    {
        TPlotBase* plot = mAssayManager->findPlot(named.value());
        return plot && !used(plot) ? plot : nullptr;
    }
    for (TPlotBase* plot : mAssayManager->plotList())
        if (plot && !used(plot))
            return plot;
    return nullptr;
}

QWidget* TWidgetCreatorPlot::createWidget(const TPropertyMap& properties)
{
    mBusy = true;
    TPlotBase* plot = findFreePlot(properties);
    if (!plot)
    {
        mBusy = false;
        return nullptr;
    }
    QWidget* frame = nullptr;
    if (mCopyPlots)
    {
        auto* copy = new TPlotBase(nullptr, nullptr, !mPrintRendering);
        copy->setPlotName(plot->plotName());
        // A plot without parameters takes none, nor a range, from settings: the copy starts on the plot's
        // parameters and group, then takes its settings.
        mAssayManager->addPlotCopy(copy);
        copy->slotSetBaseGroupItem(plot->baseGroupItem());
        if (!plot->xParameter().isEmpty())
            copy->setXParameter(plot->xParameter());
        copy->setYParameter(plot->yParameter());
        TPlotSettings2 settings;
        settings.capture(plot);
        copy->applySettings(&settings);
        auto* holder = new TAspectRatioWidget(owner());
        holder->setWidget(copy);
        frame = holder;
        plot = copy;
    }
    else
    {
        frame = plot->parentWidget();
        if (!qobject_cast<TAspectRatioWidget*>(frame))
        {
            auto* holder = new TAspectRatioWidget(owner());
            holder->setWidget(plot);
            frame = holder;
        }
    }
    mUsedPlots.append(plot);
    frame->hide();
    frame->setFocusPolicy(Qt::NoFocus);
    // These signals carry the plot as argument, so one slot serves them. They are connected after
    // a copy has been set up, so its setup is not saved as a change.
    for (auto signal : {&TPlotBase::signalPlotLabelsChanged, &TPlotBase::signalPlotZoomChanged,
                        &TPlotBase::signalPlotTypeChanged, &TPlotBase::signalParameterChanged,
                        &TPlotBase::signalGateChanged, &TPlotBase::signalHistoCountScaleChanged,
                        &TPlotBase::signalPlotPropertiesChanged})
        connect(plot, signal, this, &TWidgetCreatorPlot::slotPersistCurrentSettings);
    // The slot for this signal has no plot argument and finds the plot through sender().
    if (TOverlayModel* overlays = plot->attachedModel())
        connect(overlays, &TOverlayModel::signalOverlaysUpdatedByUser, this, &TWidgetCreatorPlot::slotOverlaysChanged);
    mBusy = false;
    return frame;
}

void TWidgetCreatorPlot::registerItem(TTemplateLayoutItem* item)
{
    mBusy = true;
    TWidgetCreatorAbstract::registerItem(item);
    if (TPlotBase* plot = plotOf(item))
    {
        // findPlotItem() matches on this property, so it must be set before persistSettings()
        // below can find the item.
        item->setStringProperty(kPlotName, plot->plotName());
        item->setBoolProperty(QStringLiteral("AxisLocked.bool"), false);
        // ShowOverlayTool.bool is not set here, so where the item lacks it the fallback in
        // setToolButtons() decides: shown on a lent plot, hidden on a copy.
        for (const ToolKey& tool : kTools)
            if (QLatin1String(tool.key) != QLatin1String("ShowOverlayTool.bool"))
                item->setBoolProperty(QString::fromLatin1(tool.key), true);
        for (const char* corner : {"QuadLabelUL", "QuadLabelUR", "QuadLabelLL", "QuadLabelLR"})
            item->setStringProperty(QString::fromLatin1(corner), QString());
        if (plot->assayManager() && !mCopyPlots)
        {
            mBusy = false;
            persistSettings(plot);
        }
    }
    mBusy = false;
}

void TWidgetCreatorPlot::destroyItem(TTemplateLayoutItem* item)
{
    TPlotBase* plot = plotOf(item);
    // The frame is read before the base class destroys the item, because it is still needed
    // afterwards to delete a copy.
    QWidget* frame = item ? item->widget() : nullptr;
    if (plot)
    {
        if (plot->isDetached())
            plot->setDetached(false, false);
        if (TOverlayModel* overlays = plot->attachedModel())
            disconnect(overlays, nullptr, this, nullptr);
        disconnect(plot, nullptr, this, nullptr);
        // A lent plot goes back to the analysis workspace, so the report's corner labels must not
        // stay on it.
        plot->setCornerLabels(QString(), QString(), QString(), QString(), false);
        // Frees the name, so findFreePlot() can offer the plot again.
        mUsedPlots.removeAll(plot);
        if (mCopyPlots && mAssayManager)
            mAssayManager->removePlotCopy(plot);
        if (frame)
            frame->hide();
    }
    TWidgetCreatorAbstract::destroyItem(item);
    if (mCopyPlots && frame)
        frame->deleteLater();
}

bool TWidgetCreatorPlot::ownsItemWidgets() const
{
    // Copies go with their frame below; the workspace's own plots stay with it.
    return false;
}

void TWidgetCreatorPlot::setToolButtons(TTemplateLayoutItem* item, TPlotBase* plot)
{
    plot->setAxisLocked(item->boolProperty(QStringLiteral("AxisLocked.bool"), false));
    for (const ToolKey& tool : kTools)
    {
        const QString key = QString::fromLatin1(tool.key);
        // The fallback counts only for a key the item lacks. Without ShowGateTool.bool,
        // btnPlotGate is hidden on a copy and shown on a lent plot; btnPlotType is shown in both
        // cases.
        const bool fallback = key == QLatin1String("ShowPlotTypeTool.bool") ? true : !mCopyPlots;
        plot->setToolVisible(QString::fromLatin1(tool.button), item->boolProperty(key, fallback));
    }
}

void TWidgetCreatorPlot::applyItemProperties(TTemplateLayoutItem* item)
{
    TPlotBase* plot = plotOf(item);
    if (!plot)
        return;
    mBusy = true;
    if (auto* frame = qobject_cast<TAspectRatioWidget*>(item->widget()))
        frame->setAlignment(item->intProperty(QStringLiteral("FixedAspectRatioAlignment"), 33));
    QStringList labels;
    for (const char* corner : {"QuadLabelUL", "QuadLabelUR", "QuadLabelLL", "QuadLabelLR"})
    {
        // Fields are filled in for display only; the item keeps the raw text, so a later call can
        // fill it anew.
        QString text = item->stringProperty(QString::fromLatin1(corner), QString());
        if (TTemplateWorkspace* workspace = item->workspace())
        {
            auto* group = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(workspace);
            text = group ? group->fillTextFieldsWithStats(text) : workspace->fillTextFields(text);
        }
        labels.append(text);
    }
    // The list follows the order of the keys above, while setCornerLabels() takes the bottom pair
    // first, hence 2, 3, 0, 1.
    plot->setCornerLabels(labels.at(2), labels.at(3), labels.at(0), labels.at(1), false);
    // The plot of a selected item may be ahead of the stored text, which setItemSelected() renews
    // on deselection; applying the text now would undo those changes.
    if (!item->isSelected() && item->hasProperty(kPlotSettings))
        applyPlotSettingsText(plot, item->stringProperty(kPlotSettings));
    if (mPrintRendering)
    {
        plot->setToolWidgetVisible(false);
        // This method can run again for the same item, and without UniqueConnection each run would
        // add a further connection.
        connect(item, &TTemplateLayoutItem::signalGeometryChanged, this, &TWidgetCreatorPlot::slotItemGeometryChanged,
                Qt::UniqueConnection);
    }
    else
        setToolButtons(item, plot);
    mBusy = false;
}

void TWidgetCreatorPlot::refreshItem(TTemplateLayoutItem* item)
{
    applyItemProperties(item);
}

void TWidgetCreatorPlot::setItemEditMode(TTemplateLayoutItem* item, bool on)
{
    TWidgetCreatorAbstract::setItemEditMode(item, on);
    TPlotBase* plot = plotOf(item);
    if (!plot)
        return;
    // Leaving edit mode stores the plot's state in the item.
    if (!on)
        item->setStringProperty(kPlotSettings, plotSettingsText(plot));
    // During editing the plot type button is shown whatever the item's property says; afterwards
    // the property decides again.
    plot->setToolVisible(QStringLiteral("btnPlotType"),
                         on || item->boolProperty(QStringLiteral("ShowPlotTypeTool.bool"), true));
}

void TWidgetCreatorPlot::setItemSelected(TTemplateLayoutItem* item, bool selected)
{
    TWidgetCreatorAbstract::setItemSelected(item, selected);
    TPlotBase* plot = plotOf(item);
    if (!plot || selected)
        return;
    // Deselection puts back the item's own axis lock, then stores the settings the plot gained
    // while applyItemProperties() left it alone.
    plot->setAxisLocked(item->boolProperty(QStringLiteral("AxisLocked.bool"), false));
    item->setStringProperty(kPlotSettings, plotSettingsText(plot));
}

void TWidgetCreatorPlot::printItem(QPainter* painter, TTemplateLayoutItem* item)
{
    TPlotBase* shown = plotOf(item);
    if (!painter || !shown || !mAssayManager)
        return;
    // The item may show a copy, so the plot of that name is fetched from the assay manager.
    TPlotBase* live = mAssayManager->findPlot(shown->plotName());
    if (!live)
        return;
    // The geometry is relative to the frame: for a plot at 10, 5 sized 200 x 150 the painter moves
    // by 10, 5 and clips to 200 x 150. IntersectClip keeps a clip the caller has set.
    const QRect r = shown->geometry();
    painter->save();
    painter->translate(r.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), r.size()), Qt::IntersectClip);
    // The live plot draws with the item's corner labels.
    const QStringList own{live->bottomLeftLabel(), live->bottomRightLabel(), live->topLeftLabel(),
                          live->topRightLabel()};
    live->setCornerLabels(shown->bottomLeftLabel(), shown->bottomRightLabel(), shown->topLeftLabel(),
                          shown->topRightLabel(), false);
    renderPlot(painter, live, shown->baseGroupItem(), r.size());
    live->setCornerLabels(own.at(0), own.at(1), own.at(2), own.at(3), false);
    painter->restore();
}

void TWidgetCreatorPlot::renderPlot(QPainter* painter, TPlotBase* plot, TGroupItem* item, const QSize& size)
{
    if (!painter || !plot || size.width() < 1 || size.height() < 1)
        return;
    const QSize own = plot->size();
    TGroupItem* before = plot->baseGroupItem();
    // Taken before the first change, since both the resize and the group switch alter what the
    // plot shows. restoreShownPicture() comes last, once group and size are back.
    const TPlotBase::TShownPicture shown = plot->shownPicture();
    resizePlot(plot, size);
    if (item != before)
        plot->slotSetBaseGroupItem(item);
    plot->updateMapping();
    painter->save();
    plot->paintTo(painter);
    painter->restore();
    if (item != before)
        plot->slotSetBaseGroupItem(before);
    resizePlot(plot, own);
    // Back at its size and run the plot shows what it showed: the screen needs no new drawing.
    plot->restoreShownPicture(shown);
}

void TWidgetCreatorPlot::installItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::installItemEventFilters(item);
    if (TPlotBase* plot = plotOf(item))
    {
        // The item sees the plot's events first. With tracking off, Qt sends mouse moves only
        // while a button is held; removeItemEventFilters() turns tracking on again.
        plot->installEventFilter(item);
        plot->setMouseTracking(false);
    }
}

void TWidgetCreatorPlot::removeItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::removeItemEventFilters(item);
    if (TPlotBase* plot = plotOf(item))
    {
        plot->removeEventFilter(item);
        plot->setMouseTracking(true);
    }
}

QStringList TWidgetCreatorPlot::propertyNames(TTemplateLayoutItem*)
{
    return commonPropertyNames() << kPlotName << kPlotSettings;
}

QString TWidgetCreatorPlot::plotSettingsText(TPlotBase* plot)
{
    if (!plot)
        return QString();
    TPlotSettings2 settings;
    settings.capture(plot);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Root"));
    document.appendChild(root);
    settings.writeXML(document, root, QVariant());
    QDomElement version = document.createElement(QStringLiteral("plotSettingsVersion"));
    version.setAttribute(QStringLiteral("major"), QStringLiteral("2"));
    version.setAttribute(QStringLiteral("minor"), QStringLiteral("6"));
    root.appendChild(version);
    // persistSettings() compares this text with the stored one, so a change in its form makes
    // unchanged settings look new.
    return document.toString(1).trimmed();
}

bool TWidgetCreatorPlot::applyPlotSettingsText(TPlotBase* plot, const QString& text)
{
    if (!plot)
        return false;
    QString wrapped = text;
    // XML allows one top element, so plotSettings followed by plotSettingsVersion would not parse
    // unwrapped.
    if (!wrapped.contains(QLatin1String("<Root>")))
        wrapped = QStringLiteral("<Root>") + wrapped + QStringLiteral("</Root>");
    QDomDocument document;
    if (!document.setContent(wrapped.toUtf8(), true))
        return false;
    const QDomElement element = document.documentElement().firstChildElement(QStringLiteral("plotSettings"));
    if (element.isNull())
        return false;
    TPlotSettings2 settings;
    settings.readXML(document, element, QVariant());
    TGroupItem* item = plot->baseGroupItem();
    // Gates are resolved against the analysis method of the plot's group, and before the settings
    // are applied; a plot without a group or method skips this.
    if (TAnalysisMethod* method = item ? item->analysisMethod() : nullptr)
        settings.resolveGates(method);
    plot->applySettings(&settings);
    return true;
}

TTemplateLayoutItem* TWidgetCreatorPlot::findPlotItem(TPlotBase* plot)
{
    TAssayManager* owner = plot ? plot->assayManager() : nullptr;
    if (!owner)
        return nullptr;
    TMainWindowServices* window = TMainWindowServices::instance();
    QObject* host = window ? window->templateWorkspace() : nullptr;
    auto* workspace = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(host);
    if (!workspace || !workspace->templateLayout())
        return nullptr;
    // Searches from the end: with 3 items it tries 2, 1, 0, so of two items with the same PlotName
    // the later one is found.
    for (int i = workspace->templateLayout()->count() - 1; i >= 0; --i)
    {
        TTemplateLayoutItem* item = workspace->itemAt(i);
        if (item && item->stringProperty(kPlotName) == plot->plotName())
            return item;
    }
    return nullptr;
}

void TWidgetCreatorPlot::persistSettings(TPlotBase* plot)
{
    TTemplateLayoutItem* item = findPlotItem(plot);
    if (!item)
        return;
    const QString text = plotSettingsText(plot);
    // Unchanged settings stop here, so no itemPropertiesChanged is sent for them.
    if (item->stringProperty(kPlotSettings) == text)
        return;
    item->setStringProperty(kPlotSettings, text);
    if (TTemplateWorkspace* workspace = item->workspace())
        emit workspace->itemPropertiesChanged(item);
}

void TWidgetCreatorPlot::slotPersistCurrentSettings(TPlotBase* plot)
{
    // Signals raised while createWidget(), registerItem() or applyItemProperties() hold mBusy are
    // dropped.
    if (!mBusy)
        persistSettings(plot);
}

void TWidgetCreatorPlot::slotOverlaysChanged()
{
    // The loop goes on after a match, so plots sharing an overlay model are all saved; going
    // through slotPersistCurrentSettings() keeps the mBusy test.
    for (TPlotBase* plot : mUsedPlots)
        if (plot && plot->attachedModel() == sender())
            slotPersistCurrentSettings(plot);
}

void TWidgetCreatorPlot::slotItemGeometryChanged(TTemplateLayoutItem* item, const QRect&)
{
    if (auto* frame = item ? qobject_cast<TAspectRatioWidget*>(item->widget()) : nullptr)
        frame->updateLayout();
}

void TWidgetCreatorPlot::slotBaseGroupItemUpdated(TGroupItem* item)
{
    // With lent plots this switches the analysis workspace's own plots to the new group, with
    // copies only the copies.
    for (TPlotBase* plot : mUsedPlots)
        if (plot)
            plot->slotSetBaseGroupItem(item);
}
