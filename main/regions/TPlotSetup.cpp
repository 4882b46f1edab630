#include "regions/TPlotSetup.h"

// A method made without a workspace gets this base; keeping the element it read means such a method
// (tools, converters) writes its plots back instead of losing them.

TPlotSetup::TPlotSetup(QObject* parent)
    : QObject(parent)
{
}

TPlotSetup* TPlotSetup::clone(TGateManager* /*gateManager*/) const
{
    auto* copy = new TPlotSetup;
    copy->mStored = mStored.cloneNode(true).toDocument();
    return copy;
}

TPlotSetupV1* TPlotSetup::toV1()
{
    return nullptr;
}

void TPlotSetup::test()
{
}

void TPlotSetup::writeXML(QDomDocument& document, QDomNode parent, QVariant /*context*/)
{
    const QDomElement stored = mStored.documentElement();
    if (stored.isNull())
        parent.appendChild(document.createElement(QStringLiteral("plotSetup")));
    else
        parent.appendChild(document.importNode(stored, true));
}

// A deep copy: the source document may go away before the set-up is written.
void TPlotSetup::readXML(QDomDocument& /*document*/, QDomElement element, QVariant /*context*/)
{
    mStored = QDomDocument();
    mStored.appendChild(mStored.importNode(element, true));
}

void TPlotSetup::resolveXML(QDomDocument& /*document*/, QDomElement /*element*/, QVariant /*context*/)
{
}
