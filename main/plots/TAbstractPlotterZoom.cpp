// Zoom mode (band, full range, pan) for one gesture at a time, the plot-area cursor, the corner labels a
// plot has in a report workspace, and the tool bar's plot commands.
#include "plots/TAbstractPlotter.h"

#include "kit/TConstants.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "plots/TAssayManager.h"
#include "plots/TGateMenu.h"
#include "plots/TOverlayDialog.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotQuadLabelEditor.h"
#include "regions/TGateManager.h"
#include "regions/TStatTemplate.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace
{
// Lets callers pass a cursor pointer that may be null; the plain arrow then stands in.
QCursor sharedCursor(const QCursor* cursor)
{
    return cursor ? *cursor : QCursor(Qt::ArrowCursor);
}
} // namespace

// Zoom mode can be turned on only while the plot has a base group item; otherwise the request
// counts as one to turn it off. Switching on selects tool 1, the rubber band. Tool 2 restores the
// full range and tool 3 pans.
void TAbstractPlotter::setZoomMode(bool on)
{
    if (on && !(plot && plot->baseGroupItem()))
        on = false;
    if (on != zoomMode)
    {
        zoomMode = on;
        if (on)
        {
            setPlotCursor(sharedCursor(sZoomInCursor));
            zoomTool = 1;
        }
        else
        {
            setPlotCursor(QCursor(Qt::ArrowCursor));
            zoomDragging = false;
            zoomTool = 0;
        }
    }
    // Sent even when the mode did not change, with the value left by the check above, so a
    // listener hears false when switching on was refused.
    emit signalZoomStateChanged(on);
}

void TAbstractPlotter::slotZoom()
{
    setZoomMode(!zoomMode);
}

// The tool tip is kept across the change of icon.
void TAbstractPlotter::slotZoomStateChangeHandler(bool flag)
{
    if (!zoomButton || !zoomButton->defaultAction() || !sZoomCheckedIcon || !sZoomUncheckedIcon)
        return;
    // A QToolButton takes its tool tip over from its default action whenever that action changes,
    // so the text has to be read before setIcon and put back after it.
    const QString toolTip = zoomButton->toolTip();
    zoomButton->defaultAction()->setIcon(flag ? *sZoomCheckedIcon : *sZoomUncheckedIcon);
    zoomButton->setToolTip(toolTip);
}

// Returns true for every key while zoom mode is on and no band is being drawn, not just for
// Control and Shift. Control wins when both are held. During a band drag nothing happens, so the
// tool cannot change halfway.
bool TAbstractPlotter::zoomKeyPress(QKeyEvent* event)
{
    if (!zoomMode || zoomDragging)
        return false;
    const Qt::KeyboardModifiers held = event->modifiers();
    // When the modifier key itself is pressed, the event's modifiers may not contain it yet, so
    // key() is tested as well.
    if (held.testFlag(Qt::ControlModifier) || event->key() == Qt::Key_Control)
    {
        setPlotCursor(sharedCursor(sZoomOutCursor));
        zoomTool = 2;
    }
    else if (held.testFlag(Qt::ShiftModifier) || event->key() == Qt::Key_Shift)
    {
        setPlotCursor(QCursor(Qt::OpenHandCursor));
        zoomTool = 3;
    }
    return true;
}

bool TAbstractPlotter::zoomKeyRelease(QKeyEvent* event)
{
    if (!zoomMode || zoomDragging)
        return false;
    // The released key may still be among the event's modifiers.
    Qt::KeyboardModifiers held = event->modifiers();
    if (event->key() == Qt::Key_Control)
        held &= ~Qt::ControlModifier;
    if (event->key() == Qt::Key_Shift)
        held &= ~Qt::ShiftModifier;
    if (!held.testFlag(Qt::ControlModifier) && !held.testFlag(Qt::ShiftModifier))
    {
        setPlotCursor(sharedCursor(sZoomInCursor));
        zoomTool = 1;
    }
    return true;
}

bool TAbstractPlotter::zoomMousePress(QMouseEvent* event)
{
    if (!zoomMode)
        return false;
    const QPointF position = event->position();
    // A press outside the plot area is still reported as handled, but it leaves the stored points
    // and the tool alone.
    if (!plot->plotRect().contains(position))
        return true;
    zoomStart = position;
    zoomCurrent = position;
    switch (zoomTool)
    {
    case 1:
        zoomDragging = true;
        break;
    case 2:
        zoomToFullRange();
        break;
    case 3:
        setPlotCursor(QCursor(Qt::ClosedHandCursor));
        break;
    default:
        break;
    }
    return true;
}

bool TAbstractPlotter::zoomMouseMove(QMouseEvent* event)
{
    if (!zoomMode)
        return false;
    const QPointF position = event->position();
    // Positions outside the plot area are ignored, so the band's free corner stays at the last
    // point seen inside it.
    if (plot->plotRect().contains(position))
        zoomCurrent = position;
    if (zoomDragging)
        plot->update();
    else if (zoomTool == 3 &&
             (event->button() == Qt::LeftButton || event->buttons().testFlag(Qt::LeftButton)))
        pan();
    return true;
}

// Zoom mode lasts one gesture.
void TAbstractPlotter::zoomMouseRelease(QMouseEvent*)
{
    // The band must be applied before setZoomMode(false), which clears zoomMode and zoomDragging;
    // zoomToRubberBand returns at once if either is false.
    if (zoomMode && zoomDragging)
        zoomToRubberBand();
    setZoomMode(false);
    zoomDragging = false;
}

// Maps the two pixel corners of the drag to data coordinates and sorts them, since a drag can run
// in any direction. A band that is too small grows to the right and the top: with a minimum width
// of 5, a drag from x 20 to 22 gives right = max(22, 25) = 25. A click without movement goes the
// same way.
void TAbstractPlotter::zoomToRubberBand()
{
    if (!zoomMode || !zoomDragging || !plot || !plot->baseGroupItem())
        return;
    const QTransform& toData = plot->inverseMapping();
    const QPointF a = toData.map(zoomStart);
    const QPointF b = toData.map(zoomCurrent);
    const double left = qMin(a.x(), b.x());
    const double bottom = qMin(a.y(), b.y());
    const double right = qMax(qMax(a.x(), b.x()), left + minZoomSize.width());
    const double top = qMax(qMax(a.y(), b.y()), bottom + minZoomSize.height());
    QRectF band;
    band.setLeft(left);
    band.setRight(right);
    // The rectangle's top holds the larger data value, so its height is negative: with bottom 10
    // and top 50, height() is -40. Calling normalized() on it would swap the two edges.
    band.setTop(top);
    band.setBottom(bottom);
    plot->setWorldRect(band);
}

void TAbstractPlotter::zoomToFullRange()
{
    if (!zoomMode || !plot || !plot->baseGroupItem())
        return;
    plot->setWorldRect(fullRange);
}

// The data under the mouse moves with the mouse.
void TAbstractPlotter::pan()
{
    if (!zoomMode || zoomDragging || !plot || !plot->baseGroupItem())
        return;
    const QPointF delta = zoomCurrent - zoomStart;
    if (delta.isNull())
        return;
    // Each step starts where the last one ended. The world rectangle has already moved by then, so
    // measuring from the original press would apply the earlier movement again.
    zoomStart = zoomCurrent;
    const QRectF world = plot->worldRect();
    // The shift is subtracted because the window on the data has to move against the mouse. For a
    // drag of 10 pixels to the right, a left edge at pixel 50 becomes 40; mapped back and set as
    // the new edge, the data that was at 40 is drawn at 50.
    const QPointF topLeft = plot->mapping().map(world.topLeft()) - delta;
    const QPointF bottomRight = plot->mapping().map(world.bottomRight()) - delta;
    const QTransform& toData = plot->inverseMapping();
    plot->setWorldRect(QRectF(toData.map(topLeft), toData.map(bottomRight)));
}

void TAbstractPlotter::drawZoomRubberBand(QPainter* painter)
{
    if (!zoomMode || !zoomDragging || !painter)
        return;
    painter->save();
    painter->setPen(QColor(Qt::darkGray));
    painter->drawRect(QRectF(zoomStart, zoomCurrent).normalized());
    painter->restore();
}

// The cursor is remembered as well as applied, so that updatePlotCursor can choose it again once
// the mouse is back over the plot area.
void TAbstractPlotter::setPlotCursor(const QCursor& cursor)
{
    plotCursor = cursor;
    updatePlotCursor();
}

void TAbstractPlotter::updatePlotCursor()
{
    if (!plot)
        return;
    // The mouse position is asked for directly because the cursor can also change on a key press,
    // which brings no position with it.
    const QPoint position = plot->mapFromGlobal(QCursor::pos());
    if (plot->baseGroupItem() && plot->plotRect().contains(position))
        plot->setCursor(plotCursor);
    else
        plot->unsetCursor();
}

namespace
{
// The plot's analysis workspace leads to the main window, whose template workspace counts when it is one
// bound to analysed groups.
TPlotReportWorkspace* boundReportWorkspace(const TPlotBase* plot)
{
    if (!plot || !plot->assayManager())
        return nullptr;
    TMainWindowServices* window = TMainWindowServices::instance();
    return window ? qobject_cast<TPlotReportWorkspace*>(window->templateWorkspace()) : nullptr;
}
} // namespace

TTemplateWorkspaceForAnalyzedGroup* TAbstractPlotter::reportWorkspace() const
{
    TPlotReportWorkspace* workspace = boundReportWorkspace(plot);
    return workspace ? workspace->analysedGroupWorkspace() : nullptr;
}

TPlotLabelWorkspace* TAbstractPlotter::labelWorkspace() const
{
    TPlotReportWorkspace* workspace = boundReportWorkspace(plot);
    return workspace ? workspace->plotLabels() : nullptr;
}

void TAbstractPlotter::cornerLabels(QString& upperLeft, QString& upperRight, QString& lowerLeft,
                                    QString& lowerRight) const
{
    // Cleared first, so that callers get four empty strings when no label workspace is found;
    // hasCornerLabels then answers false.
    upperLeft.clear();
    upperRight.clear();
    lowerLeft.clear();
    lowerRight.clear();
    if (TPlotLabelWorkspace* workspace = labelWorkspace())
        workspace->plotCornerLabels(plot, upperLeft, upperRight, lowerLeft, lowerRight);
}

void TAbstractPlotter::setCornerLabels(const QString& upperLeft, const QString& upperRight,
                                       const QString& lowerLeft, const QString& lowerRight)
{
    if (TPlotLabelWorkspace* workspace = labelWorkspace())
        workspace->setPlotCornerLabels(plot, upperLeft, upperRight, lowerLeft, lowerRight);
}

bool TAbstractPlotter::hasCornerLabels() const
{
    QString upperLeft, upperRight, lowerLeft, lowerRight;
    cornerLabels(upperLeft, upperRight, lowerLeft, lowerRight);
    return !upperLeft.isEmpty() || !upperRight.isEmpty() || !lowerLeft.isEmpty() || !lowerRight.isEmpty();
}

// Builds a field from the suffixed name in double brackets and the template's text for it; without
// a template only the bracketed name is left. The two-argument arg() fills both places in one
// pass, so a %2 inside the name is not taken for a placeholder.
QString TAbstractPlotter::statFieldText(const QString& statName, int quadrantFlag) const
{
    const QString name = TStatTemplate::quadrantSuffixed(statName, quadrantFlag);
    const TStatTemplate* stats = statTemplate();
    const QString units = stats ? stats->statText(name) : QString();
    return QStringLiteral("[[%1]]%2").arg(name, units);
}

// Writes all four corners, with flags 1, 2, 4 and 8 standing for upper left, upper right, lower
// left and lower right. If only 1 and 8 are true, those two corners get a field and the others are
// emptied, so existing labels are replaced only after a question.
void TAbstractPlotter::setCornerLabelsFromQuadStat(const QString& statName, const QMap<int, bool>& quadrants)
{
    if (hasCornerLabels() &&
        !TMessageBox::question(plot, tr("Set Plot Corner Labels"),
                               tr("The plot already contains labels, do you want to overwrite them?")))
        return;
    QString texts[4];
    const int flags[4] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i)
    {
        if (quadrants.value(flags[i], false))
            texts[i] = statFieldText(statName, flags[i]);
    }
    setCornerLabels(texts[0], texts[1], texts[2], texts[3]);
}

void TAbstractPlotter::slotEditPlotCornerLabels(bool)
{
    TPlotLabelWorkspace* workspace = labelWorkspace();
    if (!workspace || !plot)
        return;
    TGroupItem* item = plot->baseGroupItem();
    if (!item || !item->runItem())
    {
        TMessageBox::critical(plot, tr("Edit Labels"), tr("No run is selected for the plot."));
        return;
    }
    TPlotQuadLabelEditor::Texts texts;
    cornerLabels(texts.topLeft, texts.topRight, texts.bottomLeft, texts.bottomRight);
    QStringList names;
    // Without a statistics model the editor gets no names at all, not even the two fixed ones.
    if (TStatItemModel* model = workspace->statItemModel())
        names = QStringList{QStringLiteral("{DILUTION}"), QStringLiteral("{ORIGINAL VOLUME}")} +
                model->statList();
    const auto edited = TPlotQuadLabelEditor::editTexts(workspace->workspaceWidget(), texts, names);
    if (edited)
        setCornerLabels(edited->topLeft, edited->topRight, edited->bottomLeft, edited->bottomRight);
}

void TAbstractPlotter::popupPlotType()
{
    if (!plot || !plotTypeMenu || isRestricted(TConstants::kDisablePlotTypeChange))
        return;
    // The same menu object serves each opening, so it is emptied and rebuilt for the plot's
    // current state.
    plotTypeMenu->clear();
    for (const QString& key : TPlotBase::plotTypeList())
    {
        if (QAction* action = plot->plotTypeAction(key))
            plotTypeMenu->addAction(action);
    }
    if (!plot->isDetached())
    {
        plotTypeMenu->addSeparator();
        plotTypeMenu->addAction(plotSettingsAction);
    }
    popupMenuAtButton(plotTypeMenu, plotTypeButton);
    if (plotTypeButton)
        plotTypeButton->setDown(false);
}

void TAbstractPlotter::slotPlotSettings(bool)
{
    // The restriction is tested again here, since popupPlotType tests it only when the menu opens.
    if (plot && !isRestricted(TConstants::kDisablePlotTypeChange))
        plot->setDetached(true, true);
}

// The menu opens without waiting; the chosen entry comes back through plotGateChosen.
void TAbstractPlotter::popupPlotGate()
{
    if (!plot || !plotGateMenu || isRestricted(TConstants::kDisableGateModification))
        return;
    TGroupItem* item = plot->baseGroupItem();
    TGateManager* gates = item ? item->gateManager() : nullptr;
    if (!gates)
        return;
    TGateMenu::fill(plotGateMenu, gates, plot->gate());
    popupMenuAtButton(plotGateMenu, plotGateButton);
    if (plotGateButton)
        plotGateButton->setDown(false);
}

// An entry names its gate by id; a gate deleted while the menu was open is not set.
void TAbstractPlotter::plotGateChosen(QAction* action)
{
    TGroupItem* item = plot ? plot->baseGroupItem() : nullptr;
    TGateManager* gates = item ? item->gateManager() : nullptr;
    if (!action || !gates)
        return;
    TGate* gate = TGateMenu::gateOf(gates, action);
    // A null gate has two causes, the ungated entry and a gate that is gone, and only the first
    // may reach setGate.
    if (!gate && !TGateMenu::isUngated(action))
        return;
    plot->setGate(gate, true);
}

// Overlays are wells of an analysed group: only such a plot opens the workspace's one dialog.
void TAbstractPlotter::slotShowOverlayDialog()
{
    TGroupItem* item = plot ? plot->baseGroupItem() : nullptr;
    TAnalysedGroup* group = item ? item->analysedGroup() : nullptr;
    TAssayManager* workspace = plot && plot->assayManager() ? plot->assayManager() : TAssayManager::instance();
    TOverlayDialog* dialog = workspace ? workspace->overlayDialog() : nullptr;
    if (!group || !group->analysisMethod() || !dialog)
        return;
    dialog->setPlot(plot);
    dialog->show();
    // The dialog may already be open behind other windows, where show() alone would not bring it
    // forward.
    dialog->raise();
    dialog->activateWindow();
}
