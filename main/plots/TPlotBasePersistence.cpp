// The plot widget's side towards the rest of the program: its "plot" element, settings records, the
// parameter pop-ups, drops of regions and group items, detaching into a floating panel and the copy.
#include "plots/TPlotBase.h"

#include "plots/TAbstractPlotter.h"
#include "plots/TParameterSelector.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>

void TPlotBase::writeXML(QDomDocument&, QDomNode, QVariant)
{
}

void TPlotBase::readXML(QDomDocument&, QDomElement, QVariant)
{
}

void TPlotBase::resolveXML(QDomDocument&, QDomElement, QVariant)
{
}

void TPlotBase::applySettings(TPlotSettings2*)
{
}

QString TPlotBase::chooseParameter(QMouseEvent*, const QString&)
{
    return QString();
}

TParameterSelector* TPlotBase::openParameterSelector(QMouseEvent*, const QString&)
{
    return nullptr;
}

void TPlotBase::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void TPlotBase::dropEvent(QDropEvent* event)
{
    event->ignore();
}

void TPlotBase::setDetached(bool, bool)
{
}

void TPlotBase::setDetachContainer(QWidget* container)
{
    mDetachContainer = container;
}

void TPlotBase::copyPlot(bool)
{
}
