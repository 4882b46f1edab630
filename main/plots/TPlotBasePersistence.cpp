// The plot widget's links to the rest of the program: the "plot" element, settings records, the parameter
// pop-ups of the axis labels, gates made from dropped regions, the floating panel and the clipboard copy.
#include "plots/TPlotBase.h"

#include "kit/TAccessRights.h"
#include "kit/TAspectRatioWidget.h"
#include "kit/TClipboardVectorPainter.h"
#include "kit/TConstants.h"
#include "kit/TFloatingPanel.h"
#include "kit/TMessageBox.h"
#include "kit/TTemporaryResize.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupItemListMimeData.h"
#include "regions/TRegionMimeType.h"
#include "model/TRunItem.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TOverlayModel.h"
#include "stats/TParameterSelector.h"
#include "plots/TPlotSettings2.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>

namespace
{
bool gateCreationDisabled()
{
    return TAccessRights::appliesToCurrentUser(QString::fromLatin1(TConstants::kDisableGateCreation));
}

quint64 addressOf(const void* object)
{
    return quint64(quintptr(object));
}

// A drag names its plot by address. Qt gives the source widget of a drag inside this program; without it
// (a synthetic event) the address is looked up among the live widgets, never followed blindly.
TPlotBase* dragSourcePlot(const QDropEvent* event, const TRegionMimeType& payload)
{
    const quint64 named = payload.value(1);
    if (QObject* source = event->source())
    {
        auto* plot = qobject_cast<TPlotBase*>(source);
        return plot && addressOf(plot) == named ? plot : nullptr;
    }
    if (named == 0)
        return nullptr;
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
    {
        if (addressOf(widget) == named)
            return qobject_cast<TPlotBase*>(widget);
    }
    return nullptr;
}

// The plot a region payload names; 0 when it names none or is not readable here.
quint64 payloadPlot(const QMimeData* data)
{
    TRegionMimeType payload;
    payload.fromMimeData(data);
    return payload.value(1);
}
} // namespace

// The element keeps what a template or layout needs to rebuild the plot; gates are the settings record's.
void TPlotBase::writeXML(QDomDocument& document, QDomNode parent, QVariant /*context*/)
{
    QDomElement element = document.createElement(QStringLiteral("plot"));
    element.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    element.setAttribute(QStringLiteral("visible"), isVisible() ? QStringLiteral("true") : QStringLiteral("false"));
    element.setAttribute(QStringLiteral("type"), mPlotter ? plotType() : QString());
    element.setAttribute(QStringLiteral("xsPar"), mXParameter);
    element.setAttribute(QStringLiteral("xLabel"), mXAxisLabelText);
    element.setAttribute(QStringLiteral("ysPar"), mYParameter);
    element.setAttribute(QStringLiteral("yLabel"), mYAxisLabelText);
    element.setAttribute(QStringLiteral("histoCount"), QString::number(mHistoCount));
    element.setAttribute(QStringLiteral("gate"), mGate ? mGate->name() : QString());
    parent.appendChild(element);
}

// Attributes are applied in one fixed order, whatever the document's: a new plotter resets the axes from
// the parameters, and the labels read must come after both.
void TPlotBase::readXML(QDomDocument& /*document*/, QDomElement element, QVariant /*context*/)
{
    blockSignals(true);
    setXParameter(QString());
    setXAxisLabel(tr("X-axis"));
    setYParameter(QString());
    setYAxisLabel(tr("Y-axis"));
    mGate = nullptr;

    auto has = [&](const char* name) { return element.hasAttribute(QLatin1String(name)); };
    auto text = [&](const char* name) { return element.attribute(QLatin1String(name)); };
    if (has("type"))
    {
        if (QAction* action = plotTypeAction(text("type")))
            action->trigger();
    }
    if (has("xsPar"))
        setXParameter(text("xsPar"));
    if (has("ysPar"))
        setYParameter(text("ysPar"));
    if (has("xLabel"))
        setXAxisLabel(text("xLabel"));
    if (has("yLabel"))
        setYAxisLabel(text("yLabel"));
    if (has("histoCount"))
        mHistoCount = text("histoCount").toInt();
    if (has("gate"))
        mGate = nullptr;
}

void TPlotBase::resolveXML(QDomDocument& /*document*/, QDomElement /*element*/, QVariant /*context*/)
{
    blockSignals(false);
}

void TPlotBase::applySettings(TPlotSettings2* settings)
{
    if (!settings)
        return;
    mHistoCount = settings->histoCount();
    if (plotType() != settings->type())
    {
        if (TAbstractPlotter* plotter = createPlotter(settings->type()))
            setPlotter(plotter, false);
    }
    // A plot without parameters shows no run yet; the record's parameters and range wait for one.
    if (!mXParameter.isEmpty())
    {
        const QString x = settings->xsPar();
        setXParameter(!x.isEmpty() && x != mXParameter ? x : mXParameter);
        const QString y = settings->ysPar();
        setYParameter(!y.isEmpty() && y != mYParameter ? y : mYParameter);
        if (settings->worldRectValid() && worldRect() != settings->worldRect())
            setWorldRect(settings->worldRect());
    }
    if (mGate != settings->gate())
    {
        mGate = settings->gate();
        redraw();
    }
    if (mBackgroundGate != settings->backgroundGate())
    {
        mBackgroundGate = settings->backgroundGate();
        redraw();
    }
    setPlotProperties(settings->properties());
    if (mOverlayModel && settings->overlayModel())
    {
        mOverlayModel->copyOverlaysFrom(settings->overlayModel());
        mOverlayModel->updateSampleIds(mBaseGroupItem ? mBaseGroupItem->parentGroup() : nullptr);
    }
    redraw();
}

namespace
{
struct ParameterRows
{
    QStringList labels;
    QStringList linKeys;
    QStringList logKeys;
};

// One row per linear parameter of the run, its logarithmic partner beside it.
bool parameterRows(const TGroupItem* item, bool locked, ParameterRows& rows)
{
    TRunItem* run = item && !locked ? item->runItem() : nullptr;
    if (!run || run->parameterCount() <= 0)
        return false;
    const QStringList names = run->rawParameterNames(false);
    for (const QString& name : names)
    {
        const QString shortName = run->shortNameOf(name);
        rows.labels.append(shortName.isEmpty() || shortName == name ? name
                                                                     : QStringLiteral("%1 (%2)").arg(shortName, name));
        rows.linKeys.append(name);
        rows.logKeys.append(run->logPartnerName(name));
    }
    return !names.isEmpty();
}

QPoint globalPosition(const QMouseEvent* event)
{
    return event ? event->globalPosition().toPoint() : QCursor::pos();
}
} // namespace

QString TPlotBase::chooseParameter(QMouseEvent* event, const QString& current)
{
    ParameterRows rows;
    if (!parameterRows(mBaseGroupItem, mAxisLocked, rows))
        return {};
    return TParameterSelector::runParameterSelector(globalPosition(event), rows.labels, rows.linKeys, rows.logKeys,
                                                    current, this);
}

TParameterSelector* TPlotBase::openParameterSelector(QMouseEvent* event, const QString& current)
{
    ParameterRows rows;
    if (!parameterRows(mBaseGroupItem, mAxisLocked, rows))
        return nullptr;
    return TParameterSelector::showParameterSelector(globalPosition(event), rows.labels, rows.linKeys, rows.logKeys,
                                                     current, this);
}

namespace
{
// The payload holds addresses: the region, the plot, its gate and its group. Each is only compared with the
// objects the live source plot leads to, so a stale or forged payload makes nothing.
TGate* gateFromRegionDrop(TPlotBase* target, const QDropEvent* event)
{
    if (gateCreationDisabled())
        return nullptr;
    TRegionMimeType payload;
    payload.fromMimeData(event->mimeData());
    TPlotBase* source = dragSourcePlot(event, payload);
    if (!source || source == target)
        return nullptr;
    TGroupItem* sourceItem = source->baseGroupItem();
    TGroupItem* item = target->baseGroupItem();
    TAnalysisMethod* method = item ? item->analysisMethod() : nullptr;
    if (!sourceItem || !method || sourceItem->analysisMethod() != method)
        return nullptr;
    TGateManager* gates = method->gateManager();
    TRegionManager* regions = method->regionManager();
    if (!gates || !regions)
        return nullptr;

    TRegion* region = nullptr;
    for (int i = 0; i < regions->count() && !region; ++i)
    {
        TRegion* candidate = regions->regionAt(i);
        if (candidate && addressOf(candidate) == payload.value(0))
            region = candidate;
    }
    TGate* sourceGate = source->gate();
    bool gateKnown = !sourceGate;
    for (int i = 0; i < gates->gateCount() && !gateKnown; ++i)
        gateKnown = gates->gate(i) == sourceGate;
    const quint64 group = payload.value(3);
    const bool groupMatches = group != 0 && (group == addressOf(sourceItem->parentGroup()) ||
                                             group == addressOf(sourceItem->analysedGroup()));
    if (!region || !gateKnown || payload.value(2) != addressOf(sourceGate) || !groupMatches)
        return nullptr;

    const QString name = (sourceGate ? sourceGate->name() : source->plotName()) + QLatin1Char('.') + region->name();
    return gates->newGate(sourceGate, region, name);
}
} // namespace

void TPlotBase::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || gateCreationDisabled())
    {
        event->ignore();
        return;
    }
    if (data->hasFormat(TRegionMimeType::kFormat))
    {
        // A region dragged out of this plot would only make the gate it already shows.
        const bool fromHere = event->source() == this || payloadPlot(data) == addressOf(this);
        if (fromHere)
            event->ignore();
        else
            event->acceptProposedAction();
        return;
    }
    if (data->hasFormat(TGroupItemListMimeData::kFormat))
    {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void TPlotBase::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasFormat(TRegionMimeType::kFormat))
    {
        TGate* gate = gateFromRegionDrop(this, event);
        if (!gate)
        {
            event->ignore();
            return;
        }
        mGate = gate;
        redraw();
        emit signalGateChanged(this);
        event->acceptProposedAction();
        return;
    }
    if (data && data->hasFormat(TGroupItemListMimeData::kFormat) && mPlotter)
    {
        if (mPlotter->dropEvent(event))
            return;
    }
    event->ignore();
}

// The container and the old parent belong to others; a pointer to one that is gone is dropped at once.
void TPlotBase::setDetachContainer(QWidget* container)
{
    mDetachContainer = container;
    if (container)
        connect(container, &QObject::destroyed, this, [this, container] {
            if (mDetachContainer == container)
                mDetachContainer = nullptr;
        });
}

void TPlotBase::setDetached(bool detach, bool withSettingsPanel)
{
    if (detach == mDetached || !mDetachContainer || !mPlotter)
        return;
    auto* panel = qobject_cast<TFloatingPanel*>(mDetachContainer->parentWidget());
    if (!panel)
        return;
    auto* container = qobject_cast<TAspectRatioWidget*>(mDetachContainer);
    setToolWidgetVisible(!withSettingsPanel);
    if (detach)
    {
        mSavedParent = parentWidget();
        if (QWidget* saved = mSavedParent)
            connect(saved, &QObject::destroyed, this, [this, saved] {
                if (mSavedParent == saved)
                    mSavedParent = nullptr;
            });
        // The old frame would otherwise go on laying the plot out while it sits in the panel.
        if (auto* frame = qobject_cast<TAspectRatioWidget*>(mSavedParent); frame && frame->widget() == this)
            frame->setWidget(nullptr);
        if (container)
            container->setWidget(this);
        else
            setParent(mDetachContainer);
        connect(panel, &TFloatingPanel::signalCloseEvent, this, &TPlotBase::slotToggleDetachState);
        if (withSettingsPanel)
        {
            if (QGroupBox* settings = mPlotter->createSettingsPanel(panel))
            {
                settings->setObjectName(QStringLiteral("plotSettings"));
                panel->panelLayout()->addWidget(settings);
            }
        }
        show();
        panel->show();
        if (container)
            container->updateLayout();
        mDetachContainer->raise();
        mDetached = true;
    }
    else
    {
        if (container && container->widget() == this)
            container->setWidget(nullptr);
        setParent(mSavedParent);
        disconnect(panel, nullptr, this, nullptr);
        panel->hide();
        delete panel->findChild<QWidget*>(QStringLiteral("plotSettings"), Qt::FindDirectChildrenOnly);
        mDetached = false;
        // Without its old parent the plot would come back as a window of its own.
        if (mSavedParent)
        {
            if (auto* frame = qobject_cast<TAspectRatioWidget*>(mSavedParent))
                frame->setWidget(this);
            show();
        }
    }
    // The tool bar may have come or gone at an unchanged size, which no resize would lay out.
    updateLayout();
    emit signalDetachStateChanged(mDetached);
}

// The copy is drawn 250 pixels wide, without the outer frame and the tool bar.
void TPlotBase::copyPlot(bool /*checked*/)
{
    QWidget* tools = mPlotter ? mPlotter->toolWidget() : nullptr;
    const bool toolsShown = tools && !tools->isHidden();
    setToolWidgetVisible(false);
    const double frameWidth = mGraphFrameWidth;
    mGraphFrameWidth = 0.0;
    updateLayout();
    const int copyHeight = width() == 0 ? 0 : int(qint64(height()) * 250 / width());
    const QSize copySize(250, copyHeight);
    TTemporaryResize resize(this, copySize);
    // A hidden widget gets no resize event until shown.
    updateLayout();
    QString error;
    {
        TClipboardVectorPainter painter(copySize);
        paintTo(&painter);
        if (!painter.finish())
            error = painter.errorString();
    }
    resize.restore();
    mGraphFrameWidth = frameWidth;
    // The tool bar narrows the plot area, so it is back before the layout is; one hidden for the settings
    // panel stays hidden.
    if (toolsShown)
        setToolWidgetVisible(true);
    updateLayout();
    // A paste must not bring back an older picture unnoticed.
    if (!error.isEmpty())
        TMessageBox::critical(this, tr("Copy Plot to Clipboard"),
                              tr("The plot could not be copied to the clipboard.\n%1").arg(error));
}
